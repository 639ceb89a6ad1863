/*
 * Registers one window for each configured reference editor, all of the same class, and the users
 * and rights editor beside them.
 */
#include "reference/window_registration.h"

#include "platform/windows/windows.h"
#include "reference/reference_data_editor.h"
#include "reference/users_rights_editor.h"

namespace vellidor::reference {

void register_reference_windows() {
    for (ReferenceEditor member : reference_editors()) {
        const ReferenceEditorConfig& config = reference_editor_config(member);
        // The factory keeps a reference to config beyond this loop, so the configuration must
        // outlive the registration.
        windows::register_window(config.window_name,
                                 windows::loaded([&config] { return new ReferenceDataEditor(config); }));
    }
    windows::register_window(QStringLiteral("sys_QXSZ"), windows::loaded([] { return new UsersRightsEditor; }));
}

}  // namespace vellidor::reference

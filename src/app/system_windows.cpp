/*
 * Ties two window names to factories that build a new window per call; Tool61 and Tool59 dispatch
 * to these names.
 */
#include "app/system_windows.h"

#include "app/about_box.h"
#include "app/server_settings.h"
#include "platform/windows/windows.h"

namespace vellidor::app {

void register_system_windows() {
    windows::register_window(QStringLiteral("frmODBCLogon"), [] { return new ServerSettingsDialog; });
    windows::register_window(QStringLiteral("frmAbout"), [] { return new AboutBox; });
}

}  // namespace vellidor::app

#include "reference/deletion_guard.h"

#include "common/editing.h"
#include "platform/dialogs/dialogs.h"

namespace vellidor::reference {

bool deletion_refused(QWidget* window, const std::function<std::optional<QString>()>& rule) {
    bool refused = true;
    guarded(window, [&] {
        const std::optional<QString> refusal = rule();
        if (!refusal) {
            refused = false;
            return;
        }
        dialogs::system_message(*refusal, dialogs::Icon::Exclamation, dialogs::Buttons::Ok, window);
    });
    return refused;
}

}  // namespace vellidor::reference

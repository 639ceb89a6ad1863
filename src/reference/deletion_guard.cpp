#include "reference/deletion_guard.h"

#include "platform/db/db_error.h"
#include "platform/dialogs/dialogs.h"

namespace vellidor::reference {

bool deletion_refused(QWidget* window, const std::function<std::optional<QString>()>& rule) {
    try {
        const std::optional<QString> refusal = rule();
        if (!refusal) return false;
        dialogs::system_message(*refusal, dialogs::Icon::Exclamation, dialogs::Buttons::Ok, window);
    } catch (const db::DbError& e) {
        dialogs::show_error_description(e.description(), window);
    }
    return true;
}

}  // namespace vellidor::reference

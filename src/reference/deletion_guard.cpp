#include "reference/deletion_guard.h"

#include "common/editing.h"
#include "platform/db/recordset.h"
#include "platform/dbfiles/db_error.h"
#include "platform/dialogs/dialogs.h"

namespace vellidor::reference {

bool deletion_refused(QWidget* window, db::Recordset& rs, const std::function<void()>& read_again,
                      const std::function<std::optional<QString>()>& rule) {
    bool refused = true;
    guarded(window, [&] {
        // The rule reads the row by its rowid: only while that is still the row read does it
        // judge the record the user means to delete.
        if (rs.has_current() && rs.current_standing() != db::Recordset::Standing::AsRead) {
            read_again();
            throw db::changed_elsewhere(QStringLiteral("删除记录"), rs.sql());
        }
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

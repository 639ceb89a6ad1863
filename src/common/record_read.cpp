#include "common/record_read.h"

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/recordset.h"

namespace vellidor {

void read_record_for_print(db::Recordset& rs, const std::function<void()>& shown_again,
                           const std::function<void()>& gone,
                           const std::function<void(db::Connection& conn, const QVariant& rowid)>& read) {
    if (rs.is_open() && rs.read_current_again()) shown_again();
    bool stands = false;
    if (rs.is_open() && rs.has_current()) {
        // The write lock lets no other station change the file between the check and the read.
        db::Transaction t(rs.connection());
        stands = rs.current_standing() != db::Recordset::Standing::Gone;
        if (stands) read(rs.connection(), rs.rowid());
        t.commit();
    }
    if (stands) return;
    const QString sql = rs.sql();
    gone();
    throw db::DbError(QStringLiteral("打印"), sql, QString::fromUtf8(db::kChangedElsewhereSentence));
}

}  // namespace vellidor

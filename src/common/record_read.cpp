#include "common/record_read.h"

#include "platform/db/db_error.h"
#include "platform/db/recordset.h"

namespace vellidor {

void require_record_read(db::Recordset& rs, const std::function<void()>& shown_again,
                         const std::function<void()>& gone) {
    if (rs.is_open() && rs.read_current_again()) shown_again();
    if (rs.is_open() && rs.has_current()) return;
    const QString sql = rs.sql();
    gone();
    throw db::DbError(QStringLiteral("打印"), sql, QString::fromUtf8(db::kChangedElsewhereSentence));
}

}  // namespace vellidor

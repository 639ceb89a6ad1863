/*
 * Decides right before a printout whether the record a window holds may still be printed. One
 * route compares header and rows with what was read and refuses on a difference; the other
 * refreshes the current row and refuses only when none stands. Both refusals end in one helper
 * that throws.
 */
#include "common/record_read.h"

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/recordset.h"

#include <utility>

namespace vellidor {

namespace {

[[noreturn]] void refuse_print(QString sql, const std::function<void()>& gone) {
    // Has to be callable: an empty std::function would throw std::bad_function_call here, and the
    // DbError would never be raised.
    gone();
    throw db::DbError(QStringLiteral("打印"), std::move(sql), QString::fromUtf8(db::kChangedElsewhereSentence));
}

}  // namespace

void require_record_as_shown(db::Recordset& header, db::Recordset& rows, const std::function<void()>& gone) {
    const bool header_as_read = header.is_open() && header.has_current() &&
                                header.current_standing() == db::Recordset::Standing::AsRead;
    if (!header_as_read) refuse_print(header.sql(), gone);
    if (rows.is_open() && !rows.take_changes_made_elsewhere().isEmpty()) refuse_print(rows.sql(), gone);
}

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
    // Tested outside the block, so the transaction is over before gone runs.
    if (!stands) refuse_print(rs.sql(), gone);
}

}  // namespace vellidor

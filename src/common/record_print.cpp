#include "common/record_print.h"

#include "common/printed_mark.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/dbfiles/db_error.h"

namespace vellidor {

namespace {

const QString kPrint = QStringLiteral("打印");

// Browsing: the list read again, and the user told so.
[[noreturn]] void refuse_print(const QString& sql, const std::function<void()>& gone) {
    if (gone) gone();
    throw db::changed_elsewhere(kPrint, sql);
}

// What a person is told where the paper is out and the mark was kept out by cause: printed, not
// marked, and what follows (the correction left to 确认).
QString printed_not_marked(const QString& cause, bool correcting) {
    return QStringLiteral("记录已打印，但%1，" VELLIDOR_NOT_MARKED "%2")
        .arg(cause, correcting ? QStringLiteral(VELLIDOR_CORRECTION_LEFT_OPEN) : QStringLiteral("。"));
}

}  // namespace

void require_record_as_shown(db::Recordset& header, db::Recordset& rows, const std::function<void()>& gone) {
    const bool header_as_read = header.is_open() && header.has_current() &&
                                header.current_standing() == db::Recordset::Standing::AsRead;
    if (!header_as_read) refuse_print(header.sql(), gone);
    if (rows.is_open() && !rows.take_changes_made_elsewhere().isEmpty()) refuse_print(rows.sql(), gone);
}

void RecordPrint::read(const std::function<void(db::Connection& conn, const QVariant& rowid)>& read) {
    db::Recordset& rs = w_.record;
    printed_ = {};
    as_printed_.clear();
    if (!w_.correcting && rs.is_open() && rs.read_current_again() && w_.shown_again) w_.shown_again();
    bool stands = false;
    if (rs.is_open() && rs.has_current()) {
        // The write lock lets no other station change the file between the check and the read.
        db::Transaction t(rs.connection());
        stands = rs.current_standing(&as_printed_) != db::Recordset::Standing::Gone;
        if (stands && !w_.correcting && rows_open()) w_.rows->take_changes_made_elsewhere();
        if (stands) read(rs.connection(), rs.rowid());
        t.commit();
    }
    if (stands) {
        printed_ = rs.bookmark();
        return;
    }
    // A correction open on the record is the user's until 确认 decides it: nothing is read again.
    if (w_.correcting) throw db::changed_elsewhere(kPrint, rs.sql(), QString::fromUtf8(kNotPrintedWhileCorrectingSentence));
    refuse_print(rs.sql(), w_.gone);
}

bool RecordPrint::rows_open() const { return w_.rows && w_.rows->is_open(); }

QVariant RecordPrint::printed_value(const QString& field) const {
    const int c = w_.record.field_index(field);
    return c < 0 ? QVariant() : as_printed_.value(c);
}

void RecordPrint::mark_printed() {
    try {
        // One transaction: no other station writes between the check of the rows and the mark.
        db::Transaction t(w_.record.connection());
        if (rows_open() && !w_.rows->take_changes_made_elsewhere().isEmpty())
            throw db::changed_elsewhere(kPrint, w_.rows->sql());
        w_.record.write_mark(printed_, kPrintedColumn, kPrintedMark, as_printed_);
        t.commit();
    } catch (const db::DbError& e) {
        // The paper is out: the words say it was printed and left unmarked, not to try again.
        if (e.busy()) throw db::DbError(kPrint, e.sql(), printed_not_marked(QStringLiteral(VELLIDOR_BUSY_CAUSE), w_.correcting));
        // The file's name no longer leads to it: what became of it, and what to do.
        if (e.moved())
            throw db::DbError(kPrint, e.sql(),
                              printed_not_marked(e.refused(), w_.correcting) + QStringLiteral("\n%1。").arg(e.remedy()));
        if (!e.changed_elsewhere()) throw;
        // The user printed, and saved nothing: the refusal is the print's. The mark is not shown
        // as stored where it is not: a browsing window reads what stands.
        if (w_.correcting)
            throw db::changed_elsewhere(kPrint, e.sql(), QString::fromUtf8(kNotMarkedWhileCorrectingSentence));
        if (w_.gone) w_.gone();
        throw db::changed_elsewhere(kPrint, e.sql(), QString::fromUtf8(kNotMarkedSentence));
    }
}

}  // namespace vellidor

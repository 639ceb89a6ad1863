#include "sheets/sheet_as_read.h"

#include "platform/db/recordset.h"
#include "platform/dbfiles/db_error.h"
#include "sheets/derived_rows.h"

namespace vellidor::sheets {

namespace {

// The stored rows whose result this station typed, by bookmark.
QList<db::Bookmark> results_typed(const db::Recordset& rows) {
    QList<db::Bookmark> typed;
    const int result = rows.field_index(result_field::kResult);
    for (int r = 0; result >= 0 && r < rows.record_count(); ++r) {
        const std::optional<QVector<QVariant>> read = rows.row_as_read(r);
        if (read && rows.value_at(r, result).toString() != read->value(result).toString()) typed << rows.bookmark_at(r);
    }
    return typed;
}

// A row's flag is its result's: where the result typed here gave way to the other station's, the
// flag this station gave it goes back to the one stored with that result.
void flags_follow_results(db::Recordset& rows, const QList<db::Bookmark>& typed) {
    const int result = rows.field_index(result_field::kResult);
    const int flag = rows.field_index(result_field::kFlag);
    if (result < 0 || flag < 0) return;
    for (int r = 0; r < rows.record_count(); ++r) {
        const std::optional<QVector<QVariant>> read = rows.row_as_read(r);
        if (read && typed.contains(rows.bookmark_at(r)) &&
            rows.value_at(r, result).toString() == read->value(result).toString())
            rows.set_value_at(r, flag, read->value(flag));
    }
}

}  // namespace

void check_sheet_as_read(db::Recordset& header, db::Recordset& rows) {
    // The printed mark is 打印's, not the sheet's: a sheet printed elsewhere meanwhile is the
    // editor's to refuse (to a user without the right to correct printed sheets); otherwise the
    // correction lands and the sheet shows as printed. Both are read again before the refusal, so
    // that the window shows all another station did.
    const bool header_changed = !header.take_changes_made_elsewhere(true).isEmpty();
    const QList<db::Bookmark> typed = results_typed(rows);
    const bool rows_changed = !rows.take_changes_made_elsewhere().isEmpty();
    flags_follow_results(rows, typed);
    if (header_changed || rows_changed)
        throw db::changed_elsewhere(QStringLiteral("保存记录"), rows_changed ? rows.sql() : header.sql());
}

}  // namespace vellidor::sheets

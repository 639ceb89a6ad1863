#include "sheets/sheet_as_read.h"

#include "platform/db/db_error.h"
#include "platform/db/recordset.h"

namespace vellidor::sheets {

void check_sheet_as_read(db::Recordset& header, db::Recordset& rows) {
    // The printed mark is 打印's, not the sheet's: a sheet printed elsewhere meanwhile is the
    // editor's to refuse (to a user without the right to correct printed sheets); otherwise the
    // correction lands and the sheet shows as printed. Both are read again before the refusal, so
    // that the window shows all another station did.
    const bool header_changed = !header.take_changes_made_elsewhere(true).isEmpty();
    const bool rows_changed = !rows.take_changes_made_elsewhere().isEmpty();
    if (header_changed || rows_changed)
        throw db::DbError(QStringLiteral("保存记录"), rows_changed ? rows.sql() : header.sql(),
                          QString::fromUtf8(db::kChangedElsewhereSentence));
}

}  // namespace vellidor::sheets

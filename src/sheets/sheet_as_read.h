#pragma once

#include <QString>

namespace vellidor::db {
class Connection;
class Recordset;
class TableName;
}

namespace vellidor::sheets {

// 确认's check of an edited sheet as one unit, inside its transaction and before anything of it is
// written: its header (the current row of header) and every one of its result rows, against what
// the file holds now. Where another station changed, deleted or added any of them since they
// were read, that is read again (db::Recordset::take_changes_made_elsewhere): the rest keeps what
// was typed into it, and the check throws db::DbError saying the sheet was read again, so the
// save rolls back and the next 确认 stores the sheet as it then stands, derived rows decided
// from the inputs as they will be stored. The header's printed mark prt alone is taken as stored
// without a refusal. A recordset that is not open is left alone.
void check_sheet_as_read(db::Recordset& header, db::Recordset& rows);

// Whether the sheet or register record that is the current row of header, in that table, is
// still stored: its rowid with the report time bgrq it was read with. No window changes bgrq
// once the record is added (its number may be typed over in a register), so a record deleted
// elsewhere, even where a new one took over its rowid or its number, is told from one that was
// corrected elsewhere. Throws db::DbError.
bool header_still_stored(db::Connection& conn, const db::TableName& table, const db::Recordset& header);

}  // namespace vellidor::sheets

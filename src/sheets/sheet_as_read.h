#pragma once

namespace vellidor::db {
class Recordset;
}

namespace vellidor::sheets {

// 确认's check of an edited sheet as one unit, inside its transaction and before anything of it is
// written: its header (the current row of header) and every one of its result rows, against what
// the file holds now. Where another station changed, deleted or added any of them since they
// were read, that is read again (db::Recordset::take_changes_made_elsewhere): a row or header
// changed there shows the other station's columns and keeps what was typed here into the columns
// it left alone (a flag going with its result: where the result shows theirs, so does the flag),
// the rest keeps what was typed into it, and the check throws db::DbError saying
// the sheet was read again, so the save rolls back and the next 确认 stores the sheet as it then
// stands, derived rows decided from the inputs as they will be stored. The header's marks (its printed mark, db::Query::marks)
// alone are taken as stored without a refusal. A recordset that is not open is left alone.
void check_sheet_as_read(db::Recordset& header, db::Recordset& rows);

}  // namespace vellidor::sheets

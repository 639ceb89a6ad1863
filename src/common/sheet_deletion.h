#pragma once

#include "platform/db/table_name.h"

#include <QString>
#include <QVariant>

namespace vellidor::db {
class Recordset;
}

namespace vellidor {

// Deleting a registered sheet, whichever window deletes it. What goes is all of the sheet: its
// result rows, its header row and the copy of that header in the consolidated table its test type
// copies into (examination_types.h, found by the header table), in one transaction (the caller's where
// one is open) or not at all. So no statistic or record query counts or lists a sheet that is
// gone, and a number given again is copied afresh, under its new patient. Table names come from
// the catalogues; every value is bound. Throws db::DbError; nothing is then deleted.

// The sheet whose header is the current row of header (a record set over the header table), only
// while that row is still the one read (db::Recordset::Standing, its printed mark aside): a sheet
// changed or deleted elsewhere, or a new one that took over its rowid or its number, stays, the
// row is read again, and DbError says the record was changed elsewhere. With it go the result
// rows under its number, in the result table.
void delete_sheet(db::Recordset& header, const db::TableName& result);

// The one record of a one-table register that is the current row of record (a register's numbers
// may repeat), with the copy of its number, only while it is still the one read, as above. A
// record of the same number that stays is copied again by the next copy (the consolidated table
// notes the numbers whose copy leaves it).
void delete_register_record(db::Recordset& record);

}  // namespace vellidor

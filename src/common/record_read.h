#pragma once

#include <functional>

namespace vellidor::db {
class Recordset;
}

namespace vellidor {

// Before 打印 and its printed mark, in every window that prints a record it has read: the current
// row of rs read again as the file holds it now (shown_again tells the window to show what
// changed). Where it is gone, even where another record took over its rowid or its number, or
// nothing is read at all, gone lets the window read its list again, and db::DbError says the
// record was changed or deleted elsewhere, so that nothing is printed or marked. Throws
// db::DbError.
void require_record_read(db::Recordset& rs, const std::function<void()>& shown_again,
                         const std::function<void()>& gone);

// Before a reprint from a window that only shows what it read (a case analysis), which prints the
// rows it holds: the current row of header and every row of rows (the record's rows under it),
// as the file holds them now. Where one is gone or changed (the marks aside), or a row came in,
// a record put back in an earlier form by a restore among them, what the window shows is not the
// record stored: nothing is printed, not even the record as it now stands, gone lets the window
// read its list again, and db::DbError says the record was changed or deleted elsewhere. Rows not
// open stand for none. Throws db::DbError.
void require_record_as_shown(db::Recordset& header, db::Recordset& rows, const std::function<void()>& gone);

}  // namespace vellidor

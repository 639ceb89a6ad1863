#pragma once

#include <QVariant>
#include <functional>

namespace vellidor::db {
class Connection;
class Recordset;
}  // namespace vellidor::db

namespace vellidor {

// 打印 in every window that prints a record it has read, once every question is answered and
// right before the preview: the current row of rs read again as the file holds it now
// (shown_again tells the window to show what changed), then read, handed rs's connection and the
// row's rowid, run in one transaction on that connection with the check that the row is still
// the record read. So what read lays out is that record as the file holds it, never another one
// that took over its rowid or its number meanwhile. Where it is gone (or nothing is read at
// all), read does not run, gone lets the window read its list again, and db::DbError says the
// record was changed or deleted elsewhere, so that nothing is printed or marked. read shows
// nothing: the transaction holds the file. Throws db::DbError.
void read_record_for_print(db::Recordset& rs, const std::function<void()>& shown_again,
                           const std::function<void()>& gone,
                           const std::function<void(db::Connection& conn, const QVariant& rowid)>& read);

// Before a reprint from a window that only shows what it read (a case analysis), which prints the
// rows it holds: the current row of header and every row of rows (the record's rows under it),
// as the file holds them now. Where one is gone or changed (the marks aside), or a row came in,
// a record put back in an earlier form by a restore among them, what the window shows is not the
// record stored: nothing is printed, not even the record as it now stands, gone lets the window
// read its list again, and db::DbError says the record was changed or deleted elsewhere. Rows not
// open stand for none. Throws db::DbError.
void require_record_as_shown(db::Recordset& header, db::Recordset& rows, const std::function<void()>& gone);

}  // namespace vellidor

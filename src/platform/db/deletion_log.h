#pragma once

#include <QString>

struct sqlite3;

namespace vellidor::db {

class Connection;

// The file's own record of deleted rows, which lets a rowid be an identity: SQLite hands the rowid
// of a deleted row to the next new row when it was the table's last, so a rowid alone cannot tell
// the row a window read from another patient's record entered under it a second later. Every
// table a record set may read logs each row it loses (by a trigger, so deletes by any program
// writing the file count), under a sequence that only grows; a row read at sequence S is still
// the row read while no deletion of its rowid after S is logged (db::Recordset asks this).
//
// The sequence is the record sets' clock, and a restore is the one event that would turn it back:
// the file put in place was written before, or elsewhere. So a restore logs that it replaced the
// file, under a sequence above the one the replaced file had reached (mark_file_replaced), and a
// row read before such an entry is the row read only while the file holds it exactly as read.
//
// Tables are logged under their names in lower case, as SQLite matches names whatever their
// case; tables whose rows only the program's own statements touch (number holds, the notes of
// numbers still to copy) are not logged, nor tables that cannot take a trigger (virtual ones).

// Makes the log the program's own in the file behind handle, in one transaction: a log table of
// another definition (or a sequence at its end) is replaced by the program's, the trigger of
// every logged table that lacks it or has another is made, and each table's trigger is made on
// its own, so a table that cannot take one stops no other from logging. Throws DbError when the
// file cannot be written now (nothing of it is then made).
void make_deletion_log(sqlite3* handle);

// What a connection does when it opens a file: make_deletion_log, asked only when the file's
// schema changed since this program last found its log whole, and given up when the file cannot
// be written now (read-only, full, held by another station past the wait): its rows are then
// known by what they hold alone until a later open makes the log, and a record set that read
// without the log starts to use it as soon as it is there. Throws DbError only where the file's
// catalogue cannot be read.
void keep_deletion_log(Connection& conn);

// The highest sequence the file's log has given: 0 where it has no log of the program's.
qint64 deletion_log_clock(sqlite3* handle);

// Logs, in the file behind handle, that the file was replaced: the log's earlier entries go (they
// tell another history) and one entry stands for every row of every table, under a sequence above
// both above and the file's own. For a file about to be put in place of a database whose clock
// stands at above, before any station opens it. Throws DbError.
void mark_file_replaced(sqlite3* handle, qint64 above);

// Whether the file has the log (so record sets can read its sequence). Throws DbError.
bool has_deletion_log(Connection& conn);

// The log's table, for statements that read it.
inline constexpr const char* kDeletionLog = "sys_row_deletions";

// The name a table's deletions are logged under: SQLite matches names with A to Z folded.
QString logged_table_name(const QString& table);

// Whether an index or trigger of a file is one the log makes (make_deletion_log makes them again
// wherever they are missing), by its type and name.
bool is_deletion_log_object(const QString& type, const QString& name);

}  // namespace vellidor::db

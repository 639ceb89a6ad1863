#pragma once

#include "platform/db/raw_database.h"

#include <QHash>
#include <QString>

struct sqlite3;

namespace vellidor::db {

// The file's own record of deleted rows, which db::Recordset reads to tell a row it read from
// another record put under its rowid (the rule of identity is stated there, once). Every table a
// record set may read logs each row it loses (by a trigger, so deletes by any program writing the
// file count), under a sequence that only grows.
//
// The highest sequence the log has given is the file's clock (deletion_log_clock_sql). Where the
// history a station read under goes no further, the log holds an entry saying that the file was
// replaced, above every clock a station may have read: a restore writes one into the file it puts
// in place (mark_file_replaced), and make_deletion_log one where it replaces a log that was not the
// program's or could not go on. Rows read while the file kept no log of the program's count as
// read before every entry.
//
// Tables are logged under their names in lower case, as SQLite matches names whatever their
// case; tables whose rows only the program's own statements touch (number holds, the notes of
// numbers still to copy) are not logged, nor tables that cannot take a trigger (virtual ones).

// Makes the log the program's own in the file behind handle: in one write transaction where it is
// a file of this station's own (Sharing::Alone: a database being made, a restore's working copy);
// in the program's database, in short ones (the log and its index, then the triggers a few at a
// time), so that no station waits long for it; each deciding what to make only once it holds the file's write lock, so two stations making it
// at once drop nothing the other made or logged: a log table of another definition, or one whose
// sequence cannot go on (at its end, or not a whole number), is replaced by the program's, the
// trigger of every logged table that lacks it or has another is made, and each table's trigger is
// made on its own, so a table that cannot take one stops no other from logging. A record set
// relies on the log for a table only once that table's trigger stands (logs_deletions_of). Throws
// DbError when the file cannot be written now (what was made before stands; the rest is made
// later).
void make_deletion_log(sqlite3* handle, Sharing sharing = Sharing::Alone);

// What a connection does when it opens file, on its handle: make_deletion_log (in short
// transactions, since other stations may be working on the file), asked only when the file's
// schema changed since this program last found its log whole, and given up when the file cannot
// be written now (read-only, held by another station past the wait). Record sets then read the
// file without the log until a later open makes it. Throws DbError where the file's catalogue
// cannot be read, or where the disk refuses the write (full, failing: DbError::write_failed).
void keep_deletion_log(sqlite3* handle, const QString& file);

// The file's clock, read on its own: 0 where the file has no log of the program's (no station
// reads a clock there). Throws DbError where the log cannot be read.
qint64 deletion_log_clock(sqlite3* handle);

// Logs, in the file behind handle, that the file was replaced: the log's earlier entries go (they
// tell another history) and one entry stands for every row of every table, under a sequence above
// both above and the file's own clock. For a file about to be put in place of a database whose
// clock stands at above, before any station opens it. Throws DbError.
void mark_file_replaced(sqlite3* handle, qint64 above);

// Whether the file behind handle (none: no file) has the program's log. Throws DbError.
bool has_deletion_log(sqlite3* handle);

// Whether the log of the file behind handle (none: no file) logs every deletion of table, so that
// a record set reading table may rely on it: the program's log stands, and so does table's
// trigger. The log is made in steps, the triggers after it, and a row deleted before its table's
// trigger stands is never logged; until then the table's rows are read as without a log. Throws
// DbError.
bool logs_deletions_of(sqlite3* handle, const QString& table);

// The log's table.
inline constexpr const char* kDeletionLog = "sys_row_deletions";

// The name a table's deletions are logged under: SQLite matches names with A to Z folded.
QString logged_table_name(const QString& table);

// Whether an index or trigger of a file is one the log makes (make_deletion_log makes them again
// wherever they are missing), by its type and name.
bool is_deletion_log_object(const QString& type, const QString& name);

// What a record set reads of the log, as expressions for its own statements, so that rows and
// what the log says of them are read from one state of the file:
// the file's clock, the highest sequence the log has given (0 while it has given none);
QString deletion_log_clock_sql();
// the latest replacement of the file logged (0 where none is);
QString file_replaced_sql();
// the last deletion logged of the row whose rowid the expression rowid gives, in the table whose
// logged name is bound in the place of the one parameter it takes (0 where none is).
QString last_deletion_sql(const QString& rowid);

// What the log holds after a sequence about one table: the last deletion logged of each of its
// rowids, and the latest replacement of the file.
struct LoggedSince {
    QHash<qint64, qint64> deleted;
    qint64 replaced = 0;
};
LoggedSince logged_since(sqlite3* handle, const QString& table, qint64 after);  // throws DbError

}  // namespace vellidor::db

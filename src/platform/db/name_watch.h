#pragma once

// Every save of the program asks, right before it writes, whether the name its database was opened
// by still leads to the file the connection holds (platform/dbfiles/held_file.h): a station whose
// file was renamed, moved to another disk or replaced while it works would otherwise write into a
// file that name no longer finds, and tell the user the sheet was saved. A save is refused then,
// nothing written. The log beside the old name holds commits of that one file, and the next file
// put at the name would read them: from the moment the station learns (a refused save, a window's
// opening, the close, the end) they go into the file where it still has a name, or, where it has
// none, into a new file the user is told of (saved_copy.h), and nothing of the log is left beside
// the name. Only where no copy can be made does the log stay there, as SQLite leaves it, so that
// putting the file back brings every commit back.

#include "platform/dbfiles/db_error.h"

#include <QString>
#include <QStringList>
#include <optional>

struct sqlite3;

namespace vellidor::db {

// From now until forget_name, every write transaction on h is checked against the name its main
// database was opened by (descriptor: the one SQLite's file layer gave it, where known, see
// take_descriptor_asked_on_this_thread): BEGIN through refuse_write_where_moved, every commit
// (an explicit COMMIT and a statement's own) by a commit hook that turns it into a rollback, and
// the automatic copy of the log into the file, which is made only while the name leads there.
void watch_name(sqlite3* h, int descriptor);
void forget_name(sqlite3* h);

// Throws the refusal (DbError::moved) where h's database name no longer leads to the file it
// holds, the log settled first as above.
void refuse_write_where_moved(sqlite3* h, const QString& doing);

// After a statement on h failed: where its commit was refused because the name no longer leads to
// the file, that refusal (taken; the log settled as above); else nothing.
std::optional<DbError> refused_where_moved(sqlite3* h, const QString& doing);

// Before h closes: where its database's name no longer leads to the file, the log is settled as
// above, and SQLite is kept from copying it anywhere, or removing anything beside the name, as it
// closes.
void leave_log_where_moved(sqlite3* h);

// Where a connection of this process holds the file an opening of file (as SQLite opens it,
// file_opened_as) would open, or holds a file it opened under that very name (the same folder, as
// the system reaches it, and the same last part), and its name no longer leads there (the file
// renamed or moved meanwhile): the refusal of that opening (an opening refusal), the log settled
// as above. Opened again, the file would be another, or none, beside the same log, or the same
// file beside a second log.
std::optional<DbError> moved_here(const QString& file, const QString& doing);

// What this process learned only as it closed its connections (no save or opening told it): a file
// with no name left, where its commits went and what to do, in the words to show once the windows
// are gone. Each is taken once.
QStringList take_moves_learned_at_close();

// The permission bits of the file h holds, asked of the file and not of its name; nothing where h
// is not watched or its file cannot be asked.
std::optional<unsigned> held_file_mode(sqlite3* h);

}  // namespace vellidor::db

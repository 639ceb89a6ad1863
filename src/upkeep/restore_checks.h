#pragma once

// The checks a file chosen for a restore passes before it may replace the database.

#include "upkeep/outcomes.h"
#include "upkeep/working_file.h"

#include <QString>
#include <QStringList>

namespace vellidor::upkeep {

// The tables every database of this program holds; a file without them is not restored.
const QStringList& system_tables();

// Reads file through SQLite (with the commits still in its write-ahead log, a symbolic link
// followed to the file and the log beside it, as SQLite follows it) into a working copy beside
// the database and checks the copy: it is a database, passes the integrity check, holds the
// system tables and defines every table of the bundled schema as the schema does (every
// statement split into tokens and names matched as SQLite does), and holds no index, view or
// trigger the schema lacks; those of the schema that it lacks are made in the copy. A file in
// another text encoding than the database's is refused (no station could go on with it); one of
// another page size is brought to the database's, every row under the rowid it had. The copy
// gets the program's deletion log and is then opened as the program opens its database
// (check_opens): a copy the program could not work on is refused now, before anything of the
// database changes. Returns the checked copy, which goes with the object; the chosen file is only
// read and nothing beside it is made or changed (a file with a log beside it is read from a copy
// of both beside the database). A file with the journal of an unfinished write beside it is
// torn, and refused as Unfinished.
// It works under the restore's lock (RestoreGuard), given up before it returns: while another
// station replaces the database it is refused as Restoring. Under the lock, it first clears away
// what stopped restores left beside the database (sweep_working_files), file spared.
// Throws RestoreRefused, or db::DbError when the copy cannot be made.
WorkingFile prepare_restore(const QString& database, const QString& file);

// Opens the checked copy as the program opens its database, and reads what a start reads of it,
// on a connection of its own: a copy the program could not work on is refused (RestoreRefused);
// a failure of the disk or of a right throws db::DbError.
void check_opens(const QString& checked_copy);

}  // namespace vellidor::upkeep

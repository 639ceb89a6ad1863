#pragma once

// The checks a file chosen for a restore passes before it may replace the database.

#include "upkeep/outcomes.h"

#include <QString>
#include <QStringList>

namespace vellidor::upkeep {

// The tables every database of this program holds; a file without them is not restored.
const QStringList& system_tables();

// Reads file through SQLite (with the commits still in its write-ahead log, a symbolic link
// followed to the file and the log beside it, as SQLite follows it) into a copy beside
// the database and checks the copy: it is a database, passes the integrity check, holds the
// system tables and defines every table of the bundled schema as the schema does (every
// statement split into tokens and names matched as SQLite does), and holds no index, view or
// trigger the schema lacks; those of the schema that it lacks are made in the copy. A file in
// another text encoding than the database's is refused (no station could go on with it); one of
// another page size is brought to the database's, every row under the rowid it had. Returns the
// checked copy's path; the chosen file is only read and nothing beside it is made or changed (a
// file with a log beside it is read from a copy of both beside the database).
// A file with the journal of an unfinished write beside it is torn, and refused as Unfinished.
// Throws RestoreRefused, or
// db::DbError when the copy cannot be made.
QString prepare_restore(const QString& database, const QString& file);

// Opens the checked copy as the program opens its database, and reads what a start reads of it,
// on a connection of its own: a copy the program could not work on is refused (RestoreRefused)
// before anything of the database changes; a failure of the disk or of a right throws
// db::DbError. The copy gets what the program makes in every file it opens (the deletion log's
// triggers), so no station's first opening of the restored database has to make it.
void check_opens(const QString& checked_copy);

}  // namespace vellidor::upkeep

#pragma once

// The checks a file chosen for a restore passes before it may replace the database.

#include "upkeep/outcomes.h"
#include "upkeep/sweep.h"
#include "upkeep/working_file.h"

#include <QString>
#include <QStringList>

namespace vellidor::upkeep {

// The tables every database of this program holds; a file without them is not restored.
const QStringList& system_tables();

// Reads file through SQLite (with the commits still in its write-ahead log, a symbolic link
// followed to the file and the log beside it, as SQLite follows it) into a working copy beside
// the database and checks the copy: it is a database, passes the integrity check, holds the
// system tables and passes the one check of a file's schema (check_against_schema), which makes
// in it what the program added to the schema since it was written. A file in another text
// encoding than the database's is refused (no station could go on with it); one of another page
// size is brought to the database's, every row under the rowid it had. The copy gets the
// program's deletion log and is then opened as the program opens its database (check_opens): a
// copy the program could not work on is refused now, before anything of the database changes.
// Returns the checked copy, which goes with the object. The chosen file is only read, before the
// restore's lock is taken (copy_of_chosen), and nothing beside it is made or changed. A file with
// the journal of an unfinished write beside it is torn, and refused as Unfinished. A file that is,
// or has beside it where SQLite reads its log, index or journal, a file of a database this process
// has open (db::database_file_in_use) is refused as InUse, in the words every road refuses such a
// file in, before anything else: the station's database under whatever name it has now, and any
// database open here under another name than the one chosen (a database open here under the very
// name chosen is read as its connections read it).
// The checks work under the restore's lock (RestoreGuard), given up before it returns: while
// another station replaces the database the restore is refused as Restoring. Under the lock, it
// first clears away what stopped restores left beside the database (sweep_working_files), file
// spared; the working files it could not judge go to left_untold, where given.
// Throws RestoreRefused, or db::DbError when the copy cannot be made.
WorkingFile prepare_restore(const QString& database, const QString& file, QList<LeftUntold>* left_untold = nullptr);

// Opens the checked copy as the program opens its database, and reads what a start reads of it,
// on a connection of its own: a copy the program could not work on is refused (RestoreRefused);
// a failure of the disk or of a right throws db::DbError.
void check_opens(const QString& checked_copy);

}  // namespace vellidor::upkeep

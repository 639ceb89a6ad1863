#pragma once

// The file a user chose to restore from, read into a working file of the restore's own before
// anything of the restore is locked.

#include "platform/dbfiles/database_file.h"
#include "upkeep/working_file.h"

#include <QString>
#include <functional>

struct sqlite3;

namespace vellidor::upkeep {

// Copies the chosen file that look looked at, as it stands at one moment, into a new working file
// beside database, with the database's permissions: the checks read the copy alone, so that nothing
// under the chosen names is opened while the restore holds its lock (a pipe put there would hold
// the restore, and every other station's restore with it, until something wrote into it), the
// chosen file is never changed, and it cannot change between the check and the restore. What is
// copied is one committed state of the file, whatever another program commits or checkpoints in it
// meanwhile: read through a connection in one read transaction where one can read it without making
// anything beside it; else (a file kept with a write-ahead log whose log or its index is not there,
// which no program has open under this name) copied as it lies, with its log and journal, under
// SQLite's shared lock, and refused as Changing where a program opened it meanwhile or wrote into
// it through any other name (the file's identity, size, times of change and number of names, and
// its log's and journal's, before the copy and after it, asked of its file system each time, never
// of a cache; the first look taken only once a later write must stamp a later time, on a disk that
// keeps whole seconds, or FAT's two, as on one that keeps nanoseconds), or where the chosen name no
// longer leads to the file held (a newer copy renamed over it) or its log is not the one looked at.
// A file a program keeps writing for longer than a station waits for a lock is refused as Changing
// too. The file is looked at again right before it is read: one that is no longer the file looked
// at (another file, a pipe, a link put in its place) is refused, naming it, before it is opened; so
// is a log, index or journal beside it that is a file of a database in use
// (refuse_database_files_in_use, asked again) or any other file this station holds (a working
// file). Where an opening or a read fails, what lies
// under the chosen names is looked at again, and a name swapped for a pipe is told as that (no
// opening waits for one). A file this user may not read is refused as not permitted, naming it.
// Throws RestoreRefused, or db::DbError where a copy cannot be made.
WorkingFile copy_of_chosen(const db::DatabaseFile& look, const QString& database, const QString& doing);

// Refuses the file chosen to restore database from (file, as the user named it) as InUse, in the
// words every road refuses such a file in (db::refusal_of_file_in_use), where it, or a file beside
// it that SQLite reads as its log, index or journal, is a file of a database this process has open
// (db::database_files_in_use): read under another name than the one SQLite has it open by, it
// would be read without its log (and its last commits) and locked apart from the connections that
// have it open; the station's own database is no backup of itself. A database open here under the
// very name chosen is read as its connections read it, sharing its log and its locks.
void refuse_database_files_in_use(const QString& database, const QString& file);

// Copies the pages of the chosen file (file, as the user named it), or of its copy, read at source,
// into destination (try_copy_pages, with passed): a file that SQLite does not read as a database or
// reads as damaged, or one with the journal of a write it never finished beside it, is refused as
// that (RestoreRefused naming file); one another program keeps writing as changing; another
// failure throws db::DbError.
void copy_chosen_pages(sqlite3* source, sqlite3* destination, const QString& file, const QString& doing,
                       const std::function<void()>& passed = {});

}  // namespace vellidor::upkeep

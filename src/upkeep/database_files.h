#pragma once

// The files a backup or a restore works with beside the database: names for working files, new
// files made like the database, whole copies of a database's pages, and a chosen file read
// without being changed.

#include "platform/db/raw_database.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

struct sqlite3;

namespace vellidor::upkeep {

// Working files of a restore beside the database: the checked copy of the chosen file and the
// kept contents while they are being written. A restore stopped midway leaves them; the next
// one removes them.
inline constexpr char kCheckedTag[] = ".restore-";
inline constexpr char kKeepingTag[] = ".keep-";
// A backup is written beside its target under this tag and renamed over it once complete.
inline constexpr char kPartTag[] = ".part-";
// The file whose lock a restore holds (RestoreGuard), beside the database.
inline constexpr char kGuardTag[] = ".restoring";

// True when path is the database file itself or one of the files SQLite keeps beside it
// (-wal, -shm, -journal): by name, following symbolic links, or by identity (device and inode),
// as a hard link is, whatever its name.
bool is_database_file(const QString& database, const QString& path);

// A name beside path that no file has yet.
QString unused_name(const QString& path, const QString& tag);

// Makes path, empty, with the database file's own permissions, before anything is copied into
// it: a copy of the laboratory's records is readable by no more accounts than the database
// itself, and SQLite gives the copy's journal the same. The owner keeps reading and writing it,
// which the copy needs. A file the disk refuses to make (full, failing) is a refused write, and
// one the folder does not let this user make is not permitted: nothing was written either way,
// and the system's words and the path are the details. Something under that name already is
// left as it is, and refused as a refused write.
void create_like(const QString& path, const QString& database, const QString& doing);

// Removes the file with the files SQLite keeps beside it.
void remove_with_companions(const QString& path);

// Copies every page of the source's main database into the destination's, in one write
// transaction on the destination (it rolls back on failure). Returns SQLITE_OK, or the failing
// code with its text in error.
int try_copy_pages(sqlite3* source, sqlite3* destination, QString& error);
// The same, throwing db::DbError with doing where it fails.
void copy_pages(sqlite3* source, sqlite3* destination, const QString& doing);

// Copies the file at from, whole, into a new file at to made like the database (create_like),
// through SQLite's file layer, and waits until the copy is on the disk. from is only read.
// Throws db::DbError; what was made of the copy is then removed.
void copy_file(const QString& from, const QString& to, const QString& database, const QString& doing);

// Opens a database file only to read it, leaving the file and what lies beside it as they were.
// A write-ahead log beside it is read too, so its last commits count; the connection does not
// checkpoint it into the file nor remove it when it closes. A file in WAL form without a log is
// complete in itself and is read as an unchanging file, so SQLite creates no log beside it; a
// file with a log beside it gets the log's index beside it where it has none (so a file the user
// chose is read from a copy, copy_file, with its log). The
// log is looked for where SQLite looks for it, beside the file a link leads to. A file, log or
// index this user may not read, or a folder in which the log's index cannot be made, is refused
// as not permitted, naming it.
std::unique_ptr<db::RawDatabase> open_read_only(const QString& name, const QString& doing);

}  // namespace vellidor::upkeep

#pragma once

// What a backup or a restore does with a database's files: tells the database's own files by
// name and identity, makes files like the database, copies a database's pages or a file whole, and
// reads a chosen file without changing it.

#include "platform/db/raw_database.h"

#include <QString>
#include <QStringList>
#include <memory>

struct sqlite3;

namespace vellidor::upkeep {

// The file whose lock a restore holds (RestoreGuard), beside the database.
inline constexpr char kGuardTag[] = ".restoring";

// True when path is the database file itself or one of the files SQLite keeps beside it
// (-wal, -shm, -journal): by name, following symbolic links, or by identity (device and inode),
// as a hard link is, whatever its name.
bool is_database_file(const QString& database, const QString& path);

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

// Copies the file at from, whole, into the empty file at to, through SQLite's file layer, and
// waits until the copy is on the disk. from is only read. Throws db::DbError.
void copy_file(const QString& from, const QString& to, const QString& doing);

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

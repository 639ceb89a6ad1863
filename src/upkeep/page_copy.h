#pragma once

// Copies of a database's pages, and of files whole, as a backup and a restore make them.

#include <QString>

struct sqlite3;

namespace vellidor::upkeep {

// Copies every page of the source's main database into the destination's, in one write
// transaction on the destination (it rolls back on failure). Returns SQLITE_OK, or the failing
// code with its text in error.
int try_copy_pages(sqlite3* source, sqlite3* destination, QString& error);
// The same, throwing db::DbError with doing where it fails.
void copy_pages(sqlite3* source, sqlite3* destination, const QString& doing);

// Copies the file at from, whole, into the empty file at to, through SQLite's file layer, and
// waits until the copy is on the disk. from is only read. Throws db::DbError.
void copy_file(const QString& from, const QString& to, const QString& doing);

}  // namespace vellidor::upkeep

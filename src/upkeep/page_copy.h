#pragma once

// Copies of a database's pages, and of files whole, as a backup and a restore make them.

#include <QString>
#include <functional>

struct sqlite3;

namespace vellidor::db {
class LayerFile;
}

namespace vellidor::upkeep {

// Copies every page of the source's main database into the destination's, in one write
// transaction on the destination (it rolls back on failure). Returns SQLITE_OK, or the failing
// code with its text in error. With passed, the pages are copied a megabyte at a time and passed
// runs once the copy has passed its first megabyte with more to come; the source is then to be
// read in one read transaction its connection holds (else a commit of another connection between
// two pieces starts the copy again).
int try_copy_pages(sqlite3* source, sqlite3* destination, QString& error, const std::function<void()>& passed = {});
// The same, throwing db::DbError with doing where it fails.
void copy_pages(sqlite3* source, sqlite3* destination, const QString& doing, const std::function<void()>& passed = {});

// Copies the file at from, whole, into the empty file at to, through SQLite's file layer, and
// waits until the copy is on the disk. from is only read. With passed, it runs once the copy has
// passed its first megabyte with more to come. Throws db::DbError.
void copy_file(const QString& from, const QString& to, const QString& doing);
void copy_file(const db::LayerFile& from, const QString& to, const QString& doing, const std::function<void()>& passed = {});

}  // namespace vellidor::upkeep

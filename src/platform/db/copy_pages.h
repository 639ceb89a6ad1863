#pragma once

// Copies of a database's pages from one handle to another: SQLite's own page copy, which reads the
// source as its connection sees it (the file and its log together).

#include <QString>
#include <functional>

struct sqlite3;

namespace vellidor::db {

// Copies every page of the source's main database into the destination's, in one write
// transaction on the destination (it rolls back on failure). Returns SQLITE_OK, or the failing
// code with its text in error. With passed, the pages are copied a megabyte at a time and passed
// runs once the copy has passed its first megabyte with more to come; the source is then to be
// read in one read transaction its connection holds (else a commit of another connection between
// two pieces starts the copy again).
int try_copy_pages(sqlite3* source, sqlite3* destination, QString& error, const std::function<void()>& passed = {});
// The same, throwing DbError with doing where it fails.
void copy_pages(sqlite3* source, sqlite3* destination, const QString& doing, const std::function<void()>& passed = {});

}  // namespace vellidor::db

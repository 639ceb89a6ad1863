#pragma once

// The names SQLite's file layer opened its descriptors by, kept from each opening to its closing.
// SQLite names a database's log, the log's index and its journal after the name it opened the
// database by, and goes on using those names whatever the database is called since (renamed, or
// the name removed while a second name, a hard link, stays): the descriptors alone show the name
// the database has now.

#include <QString>
#include <optional>

namespace vellidor::db {

// SQLite's file layer opened path as handle (system_calls.h gives it the opening that says so).
void note_name_opened(int handle, const char* path);
// SQLite's file layer closes handle.
void forget_name_opened(int handle);
// The name SQLite's file layer opened handle by, where it did and the descriptor still holds the
// file it opened then; nothing for a descriptor of anything else in the process.
std::optional<QString> name_opened(int handle);

}  // namespace vellidor::db

#pragma once

// Which of the files a name leads to are the database's, or in use in this process: asked of the
// system and of the process's own descriptors (/proc/self/fd), without opening anything.

#include <QString>
#include <optional>

namespace vellidor::db {

// Where path is the database file itself or one of the files SQLite keeps beside it (-wal, -shm,
// -journal), by name, following symbolic links, or by identity (device and inode), as a hard link
// is, whatever its name: that file, by the name the database gives it. Nothing for any other file.
std::optional<QString> database_file_named(const QString& database, const QString& path);
inline bool is_database_file(const QString& database, const QString& path) {
    return database_file_named(database, path).has_value();
}

// Where path is, as database_file_named tells it, a database this process has open (one a
// connection holds, a working copy) or the log, index or journal SQLite keeps beside one: that
// file, by the name the process has it open under (or its side file's). Nothing for any other.
std::optional<QString> database_file_in_use(const QString& path);

// Where the file path leads to (every link followed) is one that a descriptor of this process has
// open under another name (a hard link, a name since removed): that name. Nothing where the
// process has it open under path's own name alone, or not at all. SQLite shares what it opens of
// one file under one name among its connections; a file opened under a second name beside them is
// another file to it, which it would truncate, map or lock apart from the first.
std::optional<QString> open_here_by_another_name(const QString& path);

// Whether the file at path (the name itself, no link followed) is, by identity, one that a
// descriptor of this process has open under any name: a database a connection holds, its log, its
// index or journal, or a working file held. Such a file is none to clean up or write over. True
// too where the descriptors cannot be read.
bool open_in_this_process(const QString& path);

// Where path is (by identity, whatever its name: a hard link, a link followed) the log's index of
// a database this process has open, and so holds SQLite's locks on through a descriptor of its
// own and maps: that index, by the name SQLite gives it. Nothing for any other file.
std::optional<QString> index_held_here(const QString& path);

}  // namespace vellidor::db

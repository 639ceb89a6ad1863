#pragma once

#include "platform/db/db_error.h"

#include <QFileDevice>
#include <QString>
#include <optional>

namespace vellidor::db {

// What the operating system lets this user do with the files of a database, asked of SQLite's
// file layer, which every connection goes through: where the program makes a file or asks after
// a right it does so through that layer too, so that whatever stands in that layer's place
// answers for both alike.

// The file SQLite opens under a name, every symbolic link on the way followed: SQLite follows
// them, and looks for the file's log, the log's index and the journal beside the file they lead
// to, not beside the name.
QString file_opened_as(const QString& path);

// True when this user may read and write path: a file, or a folder in which files may be made.
bool may_write(const QString& path);

// Makes path, empty, with the given permissions, through SQLite's file layer; a file of that name
// is never opened. A file the folder does not let this user make is refused as not permitted,
// naming the folder; any other failure (a full disk, a folder that is not there) as a refused
// write, with the system's words and the path. Throws DbError.
void make_empty_file(const QString& path, QFileDevice::Permissions permissions, const QString& doing);

// The right the operating system refused this user where SQLite failed, with code and the
// system's error number it kept (sqlite3_system_errno), to open file or to read it for the first
// time once opened: the file itself it may not read; the log beside it, or the log's index, it
// may not read; the folder in which the index has to be made to read the log, or in which a new
// file was to be made, it may not write. A DbError of kind NotPermitted naming it, with doing and
// the engine's words; nothing where the failure is none of these.
std::optional<DbError> refused_right(const QString& file, bool opened, int code, int system_error, const QString& doing,
                                     const QString& engine_words);

// What is said of a folder in which this user may not make files.
QString folder_not_writable(const QString& folder);

}  // namespace vellidor::db

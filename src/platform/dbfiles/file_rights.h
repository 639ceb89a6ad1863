#pragma once

#include "platform/dbfiles/db_error.h"

#include <QFileDevice>
#include <QString>
#include <optional>

namespace vellidor::db {

// What the operating system lets this user do with the files of a database, asked of SQLite's
// file layer, which every connection goes through: where the program makes a file or asks after
// a right it does so through that layer too, so that whatever stands in that layer's place
// answers for both alike.

// True when this user may read and write path: a file, or a folder in which files may be made.
bool may_write(const QString& path);

// The folder on the way to path (its links followed) that this user may not enter, so that no
// file in it can be opened or even seen to be there; nothing where every folder on the way may
// be entered, or where one of them is not there.
std::optional<QString> folder_not_entered(const QString& path);

// Where SQLite failed on a database file: opening it, or reading it for the first time once
// opened (when it opens the log and the log's index beside it).
enum class FailedAt { Opening, FirstRead };

// The right the operating system refused this user where SQLite failed (at), with code and the
// system's error number it kept (sqlite3_system_errno), to open file or to read it for the first
// time once opened: the file itself it may not read, or a folder on the way to it it may not
// enter; the log beside it, or the log's index, it may not read (naming whose they are where
// they are another user's); the folder in which the log has to be made, or its index to read the
// log, or in which a new file was to be made, it may not write. A DbError of kind NotPermitted
// naming it, with doing, the engine's words and what the user can do about it (remedy());
// where no descriptor was left for the file, that (too_many_open_files); nothing where the
// failure is none of these.
std::optional<DbError> refused_right(const QString& file, FailedAt at, int code, int system_error, const QString& doing,
                                     const QString& engine_words);

// What SQLite opened for reading alone, without a word, where it may not write.
enum class OpenedReadOnly { DatabaseFile, LogFiles };

// The right this user lacks where SQLite opened file but refused to write it as read-only: the
// file itself (DatabaseFile), or else the log beside it or the log's index (naming whose they are
// where they are another user's). A DbError of kind NotPermitted naming them, with what to do
// about it.
DbError refused_writing(const QString& file, OpenedReadOnly which, const QString& doing, const QString& engine_words);

// The disk's refusal of what opening file writes (its log, the log's index), with code and the
// system's error number: a full disk told as full, any other failure as the disk's. A DbError of
// kind WriteFailed naming the folder, with what to do about it.
DbError refused_by_disk(const QString& file, int code, int system_error, const QString& doing,
                        const QString& engine_words);

// The refusal of an opening of file for which no descriptor was left (no_descriptor_left): that
// too many files are open, and to close windows or raise the limit. A DbError of the opening check
// (DbError::from_opening_check), with doing and the engine's or the system's words.
DbError too_many_open_files(const QString& file, const QString& doing, const QString& engine_words);

// What is said of a folder in which this user may not make files.
QString folder_not_writable(const QString& folder);

}  // namespace vellidor::db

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
// to, not beside the name. A file that cannot be reached (missing, or behind a folder this user
// may not enter) is named by the links that lead to it, as far as they can be read.
QString file_opened_as(const QString& path);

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
// nothing where the failure is none of these.
std::optional<DbError> refused_right(const QString& file, FailedAt at, int code, int system_error, const QString& doing,
                                     const QString& engine_words);

// The same where SQLite could not open file at all and kept no error number: the file is opened
// again, for reading and writing, through the file layer, to learn why (nothing is made).
std::optional<DbError> right_refused_at_opening(const QString& file, const QString& doing, const QString& engine_words);

// What SQLite opened for reading alone, without a word, where it may not write.
enum class OpenedReadOnly { DatabaseFile, LogFiles };

// The right this user lacks where SQLite opened file but refused to write it as read-only: the
// file itself (DatabaseFile), or else the log beside it or the log's index (naming whose they are
// where they are another user's). A DbError of kind NotPermitted naming them, with what to do
// about it.
DbError refused_writing(const QString& file, OpenedReadOnly which, const QString& doing, const QString& engine_words);

// What lies at the database's name, or beside it where its log files go, that cannot be a
// database's file, told before anything opens it, since SQLite would write beside it: a folder
// in place of the file or of its log, the log's index or journal; a file that is no SQLite
// database. A DbError naming the file and what it is, with what to do; nothing where the files
// are as a database's are, where the file is empty (a new database), or where it cannot be read
// (opening tells why).
std::optional<DbError> not_a_database(const QString& file, const QString& doing);

// A database file of no bytes (a copy that failed, a disk that filled) where one holding the
// program's data is to be opened: SQLite would take it for a new database and fill it. A DbError
// naming the file and what it is, with what to do; nothing for any other file.
std::optional<DbError> empty_database_file(const QString& file, const QString& doing);

// A database file that the program opened but that is not its own: without the program's tables
// (another program's database, or one emptied of them), or damaged so that its list of tables
// cannot be read. A DbError naming the file and what it is, with the engine's words and what to do.
DbError without_own_tables(const QString& file, const QString& doing, const QString& engine_words);
DbError tables_unreadable(const QString& file, const QString& doing, const QString& engine_words);

// Where the file system that file lies on is mounted for reading alone, so that no right can let
// this user write it: a DbError of kind NotPermitted naming the file and what to do; nothing
// otherwise.
std::optional<DbError> on_read_only_file_system(const QString& file, const QString& doing);

// True where the log or its index beside file, which refused this user a moment ago, may now
// or soon be written: each of them that lies there this user may write now, or is still being
// made (empty, and not yet given the database file's permissions, which SQLite gives them just
// after making them as another user's station opens the file); and each that no longer lies there
// (the station that made it has closed the file) the folder lets this user make.
bool log_files_settling(const QString& file);

// The disk's refusal of what opening file writes (its log, the log's index), with code and the
// system's error number: a full disk told as full, any other failure as the disk's. A DbError of
// kind WriteFailed naming the folder, with what to do about it.
DbError refused_by_disk(const QString& file, int code, int system_error, const QString& doing,
                        const QString& engine_words);

// What is said of a folder in which this user may not make files.
QString folder_not_writable(const QString& folder);

// Which of the files SQLite keeps beside a database file (file as opened, file_opened_as) lie
// there: its log (-wal) and the log's index (-shm).
struct LogFiles {
    bool log = false;
    bool index = false;
};
LogFiles log_files_of(const QString& file);
// Takes away what an opening of file that failed made beside it: the log's index, and an empty
// log, of those that were not there before it (before). Only while no connection has the file
// open, here or at another station (each holds a shared lock on it for as long as it is open),
// told by taking the file's exclusive lock without waiting, through the file layer; else they
// stay, for the connections that use them.
void remove_log_files_made(const QString& file, LogFiles before);

}  // namespace vellidor::db

#pragma once

#include <QString>

namespace vellidor::db {

// The files SQLite keeps beside a database file while it is open: its log (-wal) and the log's
// index (-shm), which the first station to open the file makes and the last to close it removes.

// Which of them lie beside file (file as opened, file_opened_as).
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

// True where the log or its index beside file, which refused this user a moment ago, may now
// or soon be written: each of them that lies there this user may write now, or is still being
// made (empty, and not yet given the database file's permissions, which SQLite gives them just
// after making them as another user's station opens the file); and each that no longer lies there
// (the station that made it has closed the file) the folder lets this user make. Each file is
// judged in one state: one that is gone, or another file, by the time its right is asked counts
// as gone (or as being made anew), never as refused.
bool log_files_settling(const QString& file);

}  // namespace vellidor::db

#pragma once

// Which of the files a name leads to are the database's, or in use in this process: asked of the
// system and of the process's own descriptors (/proc/self/fd), without opening anything.

#include <QList>
#include <QString>
#include <optional>

namespace vellidor::db {

// A file of a database this process has open (database_file_in_use).
struct FileInUse {
    enum class Part { Database, Log, Index, Journal };
    // The file, by the name the process has it open under now (a name since removed is the name it
    // had), or, where nothing holds it open, by the name SQLite makes it under.
    QString file;
    // The database it is or lies beside, by the name SQLite opened it under, which it goes on
    // naming its log, index and journal after whatever the database is called since.
    QString database;
    Part part = Part::Database;
};

// Where path is a file of a database this process has open (a connection's, a working copy's) or
// one SQLite keeps beside such a database (its log, the log's index, its journal): which, by the
// file's identity (device and inode), whatever it is called now, a hard link, a link followed, a
// name the database was renamed from, asked of the process's own descriptors without opening
// anything; for a side file not open now, where SQLite makes it, beside the name it opened the
// database under and beside the name the database has now (the next opening's). Nothing for any
// other file, nor where the descriptors cannot be read.
std::optional<FileInUse> database_file_in_use(const QString& path);

// A file a database named path would be (the file SQLite opens under that name, its log, index
// and journal) that is a file of a database this process has open: the name and that file.
struct NamedInUse {
    QString name;
    FileInUse in_use;
};
QList<NamedInUse> database_files_in_use(const QString& path);

// The words that refuse doing ("把报表打印到它上面") to path, the name as the user typed it, where
// in_use says path is a file of a database in use; where that is a file beside path (beside, the
// name SQLite would give it), the words name both. Every road that refuses such a file refuses it
// in these words.
QString refusal_of_file_in_use(const QString& path, const FileInUse& in_use, const QString& doing,
                               const QString& beside = {});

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
// The same, nothing where the descriptors cannot be read: for what may be removed only where it is
// known to be this process's own.
std::optional<bool> known_open_in_this_process(const QString& path);

}  // namespace vellidor::db

#pragma once

// platform/dbfiles: the database's files (the database file, its write-ahead log, the log's index,
// its journal, and the files a backup or a restore works with), below the connections
// (platform/db) and including nothing of them. SQLite's locks on these files are held on
// descriptions of their own (held_locks), so that no other code of the process lets go of them
// by closing a descriptor of the same file; what the program itself opens of them beside SQLite's
// connections is opened here all the same (LayerFile below, a new file's making in empty_file),
// where it is known which file is which; the rest of the folder looks at them without opening
// them (a name's kind and where it leads, the rights asked, the look at a database), reads them
// through LayerFile, and tells their failures (db_error, which the connections throw too).

#include "platform/dbfiles/db_error.h"
#include "platform/dbfiles/file_names.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

struct sqlite3_file;
struct sqlite3_vfs;

namespace vellidor::db {

// A file opened through SQLite's file layer, which every connection goes through: what the
// program reads or writes of a database's files outside a connection goes the same way, so a
// disk that fails, or a right refused, fails it as it would fail a connection. Every failure
// throws DbError with doing and the file's name, of the kind SQLite's code gives (a refused write
// is a refused write).
//
// The layer opens every file as SQLite opens a database, so that its locks are SQLite's own,
// kept with those of the connections of this process. A log's index is refused all the same:
// SQLite maps it and resets it by rules of its own, so the layer refuses to open a file that is
// the index of a database this process has open, by whatever name it is reached
// (database_file_in_use).
class LayerFile {
public:
    enum class Mode { Read, Write };
    // A file that exists, for reading alone or for reading and writing. The index of a database
    // this process has open is refused (DbError naming both).
    LayerFile(const QString& path, Mode mode, QString doing);
    // The same, tried: nothing is thrown, opened() says whether the file opened, and where it did
    // not, code() and system_error() say why, as the layer and the system gave it (SQLITE_CANTOPEN
    // and EBUSY for the index of a database this process has open).
    struct Trying {};
    LayerFile(const QString& path, Mode mode, Trying);
    ~LayerFile();
    LayerFile(const LayerFile&) = delete;
    LayerFile& operator=(const LayerFile&) = delete;

    qint64 size() const;
    // length bytes from offset; fewer where the file ends before.
    QByteArray read(qint64 offset, int length) const;
    // The system's error number where a read of length bytes from offset fails; 0 where it reads.
    int read_error(qint64 offset, int length) const;
    void write(qint64 offset, const QByteArray& bytes);
    void truncate(qint64 size);
    // Waits until what was written is on the disk.
    void sync();
    // True where the name it was opened by no longer leads to the file opened (removed, or
    // another file put there since).
    bool has_moved() const;
    // Which file the layer holds (its device and inode), asked of the descriptor it holds (fstat),
    // never of a name: what a name leads to now is compared with it, and a file put under the name
    // in the instant the layer opened it is told apart, also on another disk with the same inode
    // number. The descriptor is the one the layer asked the system about last as it opened the file
    // (take_descriptor_asked_on_this_thread), which it also gives where it opens nothing, handing
    // on one it kept of the same file. Nothing where the descriptor cannot be asked.
    std::optional<FilePlace> held_place() const;

    bool opened() const { return file_ != nullptr; }
    int code() const { return code_; }
    int system_error() const { return system_error_; }
    // Whether a lock on length bytes from first is held by anyone but this file (another process,
    // or another description of the file in this one), as the system tells it, taking none.
    bool locked_elsewhere(qint64 first, qint64 length) const;
    // Takes the file's exclusive lock as a connection takes it, without waiting: true where no
    // connection, here or at another station, has the file open (each holds a shared lock on it
    // for as long as it is open). Let go as the file closes.
    bool lock_exclusively();
    // Takes the file's shared lock as a connection reading the file takes it, without waiting:
    // true where no writer is committing to it now. While it is held no writer in rollback-journal
    // mode commits, and no connection leaving a file with a write-ahead log copies the log into it
    // and removes the log and its index. Let go as the file closes.
    bool lock_shared();

    // A lock of this file's own description on the one byte at (a byte no connection locks),
    // shared or exclusive, taken without waiting, never one of SQLite's: the close of this file,
    // or of any other descriptor of it in the process, lets go of none of SQLite's locks, and
    // SQLite's locks leave it alone. Let go by unmark, or as the file closes here.
    enum class Mark { Taken, HeldElsewhere, NotKept };  // NotKept: the disk keeps no such lock
    Mark mark(qint64 at, bool exclusive);
    void unmark();

private:
    [[noreturn]] void fail(int code) const;

    sqlite3_vfs* vfs_;
    std::vector<long long> space_;
    sqlite3_file* file_ = nullptr;
    int code_ = 0;
    int system_error_ = 0;
    int descriptor_ = -1;  // the layer's own, closed by it
    bool locked_ = false;
    std::optional<qint64> marked_;  // the byte mark took
    QByteArray name_;
    QString path_;
    QString doing_;
    std::optional<QString> index_;  // the open database's index this file is, refused
};

}  // namespace vellidor::db

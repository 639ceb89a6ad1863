#pragma once

// What lies beside a database file's name and belongs to a file held elsewhere, told before a
// database is opened or made at the name. SQLite keeps a file's log (-wal) and the log's index
// (-shm) beside the name a station opened it by. Where the file is renamed, moved or replaced while
// the station works, they stay beside the old name, in use by it; and a station opening the file
// by its new name would keep a second log of it. Either is refused before anything is made.
//
// A station between the steps of its opening or closing of a file (the shared lock taken, the log
// not yet made or the index not yet in use; or the index let go of, the shared lock not yet) looks,
// for a moment, like one holding the file under another name. No number of looks apart in time
// tells the two apart under load, so each connection marks the file while it is in those steps
// (OpeningMark, a shared lock on a byte of the file no connection locks), and a look holds the mark
// exclusively while it looks, once: no station is then in such a step on the file, by whatever
// name it opens it.

#include "platform/dbfiles/db_error.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vellidor::db {

struct DatabaseFile;
class LayerFile;

// The mark of a connection opening or closing the database file at path, held while it lives: a
// shared lock of a description of its own (LayerFile::mark), so that no close in the process lets
// go of SQLite's locks with it, nor of it. Waits while a look holds the mark, up to wait_ms (a look
// holds it for one look), then goes on without it; nothing is marked where the file cannot be
// opened (the opening tells why) or its disk keeps no such lock.
class OpeningMark {
public:
    OpeningMark(const QString& path, int wait_ms);
    ~OpeningMark();
    OpeningMark(const OpeningMark&) = delete;
    OpeningMark& operator=(const OpeningMark&) = delete;

private:
    std::unique_ptr<LayerFile> file_;
};

// Where the program's data at look cannot be opened for what lies beside its name, refused before
// anything opens it here (an opening refusal); nothing where nothing is seen:
// - the log's index beside the name is in use by another process while nobody holds the file at
//   the name (or no file lies there): the log and index of a file renamed, moved or replaced while
//   a station works, which an opening here would read into another file;
// - the file is held by another process (its shared lock) under another name: no log beside this
//   name and nobody using an index here. Only a file kept with a write-ahead log is asked about.
// A file this process has open is its own connections' to judge (moved_here), and its own locks
// would be told as another's. Where the first look sees either, it looks again holding the file's
// OpeningMark exclusively, waiting up to wait_ms for stations in their opening or closing, and
// refuses as busy once that has run out; where the disk keeps no such lock it looks once all the
// same.
std::optional<DbError> refusal_beside_name(const DatabaseFile& look, const QString& doing, int wait_ms);

// Where a new database cannot be made at look's name (where nothing lies) for what lies beside it:
// an index in use by another process (as above), or a log or index left by a file moved or deleted
// (stations killed after it went), which a database made here would read as its own. Nothing where
// neither lies there.
std::optional<DbError> refusal_to_make_beside(const DatabaseFile& look, const QString& doing);

namespace test_seam {
// Called once a look finds the mark held by a station in its opening or closing, before it waits
// for it (at most once a look). An empty function (the default, and the program's) is not called.
void set_mark_waited(std::function<void()> hook);
}  // namespace test_seam

}  // namespace vellidor::db

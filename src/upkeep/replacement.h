#pragma once

#include "platform/db/raw_database.h"
#include "upkeep/outcomes.h"

#include <QString>
#include <functional>

struct sqlite3_backup;

namespace vellidor::upkeep {

// The pages of the checked copy put in place of the database's, in one transaction on the
// database, while the other stations write before and after it:
// - lock() takes the database's write lock (waiting as long as the busy timeout allows; busy
//   throws db::DbError of that kind) and reads the file's clock under it, so that no deletion
//   falls between the clock read and the file replaced; a clock that cannot be read throws there.
//   From then on no other connection can write the database: their writes wait for the lock, and
//   are refused once their busy timeout runs out.
// - put_in_place() marks the copy as put in place of a file whose clock stood there (a mark that fails
//   throws before the database is written), copies it in and commits, which lets the other
//   stations write again.
// - empty_log() then copies the replaced pages from the database's write-ahead log into the file.
// Dropped before put_in_place() has committed, it rolls back: the database stays as it was.
class Replacement {
public:
    Replacement(const QString& database, const QString& checked_copy, const QString& doing);
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    void lock();
    void put_in_place();
    // The replaced pages stand in the log until a checkpoint copies them into the file; left
    // there, the next write at any station would pay for copying the whole file. They are copied
    // now, while the user of the restore waits anyway, by checkpoints that let the other stations
    // write meanwhile: one that kept them waiting would hold them up for as long again as the
    // copy that replaced the pages. A station reading a state from before the replacement keeps
    // the pages it may read from being copied, so the copy is tried again until it has read (as
    // long as a station waits for a lock at most). A last checkpoint then copies what the
    // stations wrote meanwhile and empties the log, waiting a moment for a station that writes or
    // reads. The replacement, committed already, stands whatever the checkpoints manage.
    // waiting, where given, is called each time the copy waits for such a station to read on.
    void empty_log(const std::function<void()>& waiting);

private:
    [[noreturn]] void fail(int code) const;

    QString database_;
    QString doing_;
    db::RawDatabase live_;
    db::RawDatabase working_;
    sqlite3_backup* backup_ = nullptr;
    qint64 clock_ = 0;
};

// Reads the database afresh after a restore's transaction failed, on a connection of its own
// opened once the restore's are closed. A commit whose frames reached the log before the disk
// refused to confirm them is replayed by whichever connection opens the file first, so the
// failing statement's answer says nothing for certain; and where another connection kept the
// log's index open, those frames are hidden from this one yet lie in the log for the next
// opening after a crash. So the log is first emptied into the file: with it empty, what this
// connection reads is what every later one will.
AfterFailedRestore read_after_failure(const QString& database, const QString& kept, const QString& restored);

}  // namespace vellidor::upkeep

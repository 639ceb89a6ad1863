#pragma once

// A disk that fails as a full or broken one does, under every SQLite connection this program
// opens from then on: the process's default file layer is replaced by one that hands each call
// to the system's own, until told to refuse writes, syncs, new files and removals with SQLite's
// code for the failure (SQLITE_FULL for a full disk, SQLITE_IOERR_* for a broken one). It also
// stands in for the rights of an OS user other than the tests' own (root, who has every right):
// files and folders that user may only read, or may not read.

#include <QString>
#include <functional>

namespace vellidor::test {

class FailingDisk {
public:
    enum Refused {
        Writes = 1,
        Syncs = 2,
        NewFiles = 4,
        Removals = 8,
        Everything = 15,
        // Not a failing disk but files the user may only read, whatever the code: a database file
        // without write permission opens for reading alone, as the system's layer opens it, and
        // a journal or log cannot be made where the folder may not be written.
        ReadOnlyFiles = 16,
        ReadOnlyFolder = 32,
        // The growth of a log's index, which a connection opening the file with no index yet
        // needs: the index is made, then not grown, as on a full disk (SQLITE_IOERR_SHMSIZE, with
        // the system's error number of a full disk when the code is SQLITE_FULL). Apart from
        // Writes, since connections opened before keep the index they have.
        IndexGrowth = 64,
    };

    // The one disk of the process, put in place at the first call: call it before the test's
    // connections are opened (in initTestCase), so that all of them go through it.
    static FailingDisk& instance();

    // From now on, what is named in refused fails with code, until heal().
    void fail(int refused, int code);
    // What this user may do with a file or folder, as the system's layer finds it for an OS user
    // without the right: a file it may only read opens for reading alone (a log's index is mapped
    // for reading alone); one it may not read does not open (error number EACCES); in a folder it
    // may only read no file is made (a log's index included); and asked whether it may write
    // path, the layer says no. Holds from now on for every connection that opens such a file or
    // maps such an index, until heal(); connections that had done so before keep what they have,
    // as another user's station does.
    // A folder this user may not enter (MayNotEnter): nothing in it opens (EACCES) and the layer
    // finds nothing in it, as the system's layer finds for a folder without the right to search it.
    enum class Right { MayOnlyRead, MayNotRead, MayNotEnter };
    void deny(const QString& path, Right right);
    // The sync of the write-ahead log at path that makes a commit's frames sure (the first after
    // a frame was written past the log's header) fails with code; with lasting, everything fails from
    // then on with SQLITE_IOERR, as a disk that has gone bad does, until heal(). Every other
    // call goes through until then.
    void fail_sync_of(const QString& path, int code, bool lasting = false);
    // act runs once, at the first write to the file at path from now on, just before the write:
    // a test may have another connection work then, in the middle of what writes the file, or
    // have that write fail. Until heal().
    void when_writing(const QString& path, std::function<void()> act);
    // act runs once, the next time the layer is asked whether this user may write the file at
    // path, before it answers: another station may close the file then, say, so that the file
    // asked about is gone by the time the answer is given. Until heal().
    void when_asked(const QString& path, std::function<void()> act);
    // act runs once, just before a connection of this process first opens the log's index of the
    // database file at path (at the first read that needs it): another station may close the
    // file then, or its log and index be removed, as the last station's closing removes them.
    // Until heal().
    void when_opening_index(const QString& path, std::function<void()> act);
    // act runs once, just before the layer next opens the file at path (as a database, a log, an
    // index or a journal, by a connection or by the program's own reading), before anything of the
    // file is opened: what lies under the name may be changed then. act may ask for the next
    // opening again. Until heal().
    void when_opening(const QString& path, std::function<void()> act);
    // The next times openings of the file at path fail as those of a file this user may not read
    // (error number EACCES): a disk or system that refuses a file for a while. Until heal().
    void refuse_opening(const QString& path, int times);
    void heal();
    // Runs act with what is named in refused failing with code, then heals the disk, also when
    // act throws; returns how many calls were refused meanwhile.
    int refusing(int refused, int code, const std::function<void()>& act);
    // How many calls were refused since the disk was last healed.
    int refusals() const;

private:
    FailingDisk();
};

}  // namespace vellidor::test

#pragma once

#include "platform/db/db_error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace vellidor::db {
class Connection;
}

namespace vellidor::reference {

// The tables every database of this program holds; a file without them is not restored.
const QStringList& system_tables();

// True when path is the database file itself or one of the files SQLite keeps beside it
// (-wal, -shm, -journal): by name, following symbolic links, or by identity (device and inode),
// as a hard link is, whatever its name.
bool is_database_file(const QString& database, const QString& path);

// A consistent copy of the open database (SQLite's online backup, not a file copy) written to
// target, replacing a file of that name only once the copy is complete. The copy has the
// database file's permissions. Partial copies of target that a stopped backup left are removed
// first; one that another station is writing now stays, and so does one of which that cannot be
// told (it cannot be opened, say): why is returned for each of these, for the user. Throws
// db::DbError.
QList<db::DbError> backup_database(db::Connection& conn, const QString& target);

// A file that is not a database of this program; what() is the reason, for the user.
class RestoreRefused : public std::runtime_error {
public:
    enum class Why {
        Unusable,    // not a database of this program, damaged, missing, or the database itself
        Unfinished,  // copied with the journal of a write it never finished: its pages are torn
    };
    explicit RestoreRefused(const QString& reason, Why why = Why::Unusable, QString details = {})
        : std::runtime_error(reason.toStdString()), reason_(reason), why_(why), details_(std::move(details)) {}
    const QString& reason() const { return reason_; }
    Why why() const { return why_; }
    // The engine's own words, where the reason is put plainly; else nothing.
    const QString& details() const { return details_; }

private:
    QString reason_;
    Why why_;
    QString details_;
};

// Reads file through SQLite (with the commits still in its write-ahead log, a symbolic link
// followed to the file and the log beside it, as SQLite follows it) into a copy beside
// the database and checks the copy: it is a database, passes the integrity check, holds the
// system tables and defines every table of the bundled schema as the schema does (every
// statement split into tokens and names matched as SQLite does), and holds no index, view or
// trigger the schema lacks; those of the schema that it lacks are made in the copy. A file in
// another text encoding than the database's is refused (no station could go on with it); one of
// another page size is brought to the database's, every row under the rowid it had. Returns the
// checked copy's path; the chosen file is opened read-only and it and its log stay as they were.
// A file with the journal of an unfinished write beside it is torn, and refused as Unfinished.
// First removes what a stopped restore left beside the database. Throws RestoreRefused, or
// db::DbError when the copy cannot be made.
QString prepare_restore(const QString& database, const QString& file);

// What the database holds after a restore that could not finish, as a connection opening it
// now reads it (SQLite replays a commit that reached the log even when the disk refused to
// confirm it, so what the failing statement said is not the answer).
enum class AfterFailedRestore {
    Unchanged,  // its contents from before the restore; the kept file is removed
    Restored,   // the chosen file's contents; the kept file stays
    Unknown,    // it could not be told for certain; the kept file stays
};

// A restore that failed after it had begun writing the database, with what the database holds
// and the file its contents from before were kept in (empty once removed).
class RestoreFailed : public db::DbError {
public:
    RestoreFailed(const db::DbError& cause, AfterFailedRestore state, QString kept)
        : db::DbError(cause), state_(state), kept_(std::move(kept)) {}
    AfterFailedRestore state() const { return state_; }
    const QString& kept() const { return kept_; }

private:
    AfterFailedRestore state_;
    QString kept_;
};

// Keeps the database's present contents beside it (database + ".bak-<time>", with the
// database's permissions, written under a working name and renamed once complete), then
// replaces them with the checked copy's in one transaction, so the database holds either the
// old rows or the new ones. The kept file holds the contents replaced: they are kept from one
// state of the database while the other stations go on writing, then the database's write lock
// is taken, and should any station have committed since that state they are kept again under
// the lock; the lock is held until the new contents are in place. Another connection's write
// lands before the lock (and is in the kept file) or after it (in the restored contents), or
// waits for the lock and is refused when its busy timeout runs out. Under the lock the checked
// copy is marked as put in place of the database as it stands then (db::mark_file_replaced), so
// every row a station read before counts as read before the replacement. Leaves the database
// checkpointed, once the lock is given up and while the stations write on: the restored pages are
// in the file, not in its log for the next write at any station to copy. Removes the checked
// copy. Returns the kept file's path.
// Throws db::DbError when it fails before it keeps the present contents (also when another
// station holds the write lock longer than the busy timeout), leaving the database as it was.
// Once the mark or the replacing transaction has failed, its own report does not say what the
// file holds: the database is read afresh, by a connection of its own after the restore's are
// closed, and RestoreFailed says what it holds; the kept file is removed only when that is the
// old contents and no commit is left in the log that a later opening could bring back.
QString replace_database(const QString& database, const QString& checked_copy);

// Puts contents kept by replace_database back into the database, as replace_database puts a
// checked copy in place: under the database's write lock, a copy of the kept contents is marked
// as put in place of the database as it stands then and replaces it in one transaction. Throws
// db::DbError, also when the mark cannot be written (the database is then as it was); the kept
// file is left as it is either way.
void put_back(const QString& database, const QString& kept);

// Removes a checked copy that will not be used, with SQLite's companion files.
void discard_copy(const QString& path);

// Test seam, for tests alone: a race with the restore cannot be tested without a moment between
// its two copies.
namespace test_seam {

// Called by replace_database and put_back with the kept file's path while they hold the
// database's write lock, before the contents that replace the database's are marked and copied
// in (in replace_database, once the present contents are kept): a test may try another
// connection's write then, or fail the disk. An empty function (the default, and the program's)
// is not called.
void set_between_copies(std::function<void(const QString& kept)> hook);
// Runs the function set, if any; replace_database's one call.
void between_copies(const QString& kept);

// The moments a restore holds no write lock of the database: once replace_database has kept the
// present contents and before it takes the lock, and once the chosen contents (in put_back the
// kept ones) are committed and before they are copied from the log into the file. A test may have
// another station write then, without waiting. An empty function (the default, and the
// program's) is not called.
enum class Unlocked { Kept, Replaced };
void set_unlocked(std::function<void(Unlocked moment)> hook);
// Runs the function set, if any.
void unlocked(Unlocked moment);

}  // namespace test_seam

}  // namespace vellidor::reference

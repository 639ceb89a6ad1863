#pragma once

// The backup of the database file while other stations work on it.

#include "platform/dbfiles/db_error.h"
#include "upkeep/sweep.h"

#include <QList>
#include <QString>
#include <stdexcept>

namespace vellidor::db {
class Connection;
}

namespace vellidor::upkeep {

// A backup refused before anything was written: reason() says why, for the user.
class BackupRefused : public std::runtime_error {
public:
    explicit BackupRefused(const QString& reason) : std::runtime_error(reason.toStdString()), reason_(reason) {}
    const QString& reason() const { return reason_; }

private:
    QString reason_;
};

// A consistent copy of the open database (SQLite's online backup, not a file copy) written to
// target, replacing a file of that name only once the copy is complete. The copy is written in a
// working file of its own beside target (WorkingFile), which it holds until the copy is renamed
// over target: another station's backup to the same file leaves it alone, writes its own, and the
// copy renamed last stands, whole. The copy has the database file's permissions. Partial copies
// of target that stopped backups left are removed first; one that another station is writing now
// stays, and so does one of which that cannot be told (this user may not read it, say): those are
// returned, with why, for the user. A target that is, or has beside it where SQLite keeps a log, an
// index or a journal, a file of a database this process has open (db::database_file_in_use: the
// live database under whatever name it has now, its log, index or journal) is refused
// (BackupRefused), in the words every road refuses such a file in; so is one of the program's
// working files, naming it. No log, index or journal of a database in use beside the target is
// ever removed as a leftover. Every refusal names the target in its plain words, never the working
// file the copy was being written in (the system's words, for the details, name what the system
// refused). A disk that keeps no permissions (a FAT stick) gets the copy all the same. A disk that
// fails once the working file is made (a stick pulled or failing as the copy is written or
// renamed) is told as one that fails before (db::failing_disk_of_new_file): the folder, the disk
// and where it is mounted, with what to do, never as a full disk. Its moments are heard through
// test_seam::set_backup_at (upkeep/restore_seam.h). Throws BackupRefused or db::DbError.
QList<LeftUntold> backup_database(db::Connection& conn, const QString& target);

}  // namespace vellidor::upkeep

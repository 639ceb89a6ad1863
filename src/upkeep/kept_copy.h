#pragma once

#include "platform/dbfiles/write_ahead_log.h"
#include "upkeep/working_file.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace vellidor::db {
class RawDatabase;
}

namespace vellidor::upkeep {

// The database's contents kept beside it, as they stand when a restore takes the database's
// write lock, while the other stations go on writing until then. The copy is written under a
// working name, with the database's permissions, and only name_kept() gives it its name: a kept
// file named as such always holds, whole, in itself and on the disk, what the database held when
// it was replaced. Dropped before name_kept(), the working file goes.
class KeptCopy {
public:
    KeptCopy(QString database, QString doing);
    ~KeptCopy();
    KeptCopy(const KeptCopy&) = delete;
    KeptCopy& operator=(const KeptCopy&) = delete;

    // Copies the database as it stands now, through a read of its own that stays open: the
    // stations write on meanwhile, and every page they commit from then on stays in the
    // database's write-ahead log while the read is open (SQLite copies a log into the file no
    // further than its oldest reader has read, and starts it afresh only where no reader is in
    // it). Throws db::DbError.
    void keep_present();
    // Once the caller holds the database's write lock: ends the read, and where a station has
    // committed since, brings the copy to the database as it stands now by writing into it the
    // pages the log holds committed, each where it belongs: the pages the stations wrote
    // meanwhile; only those committed after the state kept, where the log is the one the read
    // was made in, else every page of the log, however large the database. A log started afresh
    // since the read, with nothing committed in it, brings nothing. Throws db::DbError, also where
    // the log does not read as SQLite's, or does not read whole to the count of committed frames
    // SQLite keeps in its index of the log.
    void bring_to_lock();
    // Names the copy database + ".bak-<time>" and returns that name. Throws db::DbError.
    QString name_kept();

private:
    QString database_;
    QString doing_;
    WorkingFile keeping_;
    std::unique_ptr<db::RawDatabase> present_;
    QVariant version_;
    // Where the log stood for the read the copy was made from, where that could be told.
    std::optional<db::LogPoint> kept_at_;
};

}  // namespace vellidor::upkeep

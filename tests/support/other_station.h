#pragma once

// Another station working on the same file: a connection of its own that holds the write lock
// while this station tries to write, changes rows behind this station's back, and reads what the
// file holds.

#include "platform/db/connection.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace vellidor::test {

class OtherStation {
public:
    explicit OtherStation(const QString& path);
    ~OtherStation();
    OtherStation(const OtherStation&) = delete;
    OtherStation& operator=(const OtherStation&) = delete;

    // Takes the file's write lock (BEGIN IMMEDIATE) until release(): every write of this station
    // is refused meanwhile.
    void hold_write_lock();
    void release();

    void exec(const QString& sql, const QVariantList& params = {});
    // Each row of the query, its columns joined by '|', a NULL read as '~'.
    QStringList rows(const QString& sql, const QVariantList& params = {});
    // Every row of every table of the file, as rows() gives them, table by table in rowid order:
    // what the file holds, to be compared before and after a write that must change nothing.
    QStringList whole_file();

private:
    db::Connection conn_;
    bool holding_ = false;
};

// A station running a program that keeps no deletion log: its deletes log nothing, and its open
// makes no log. Its statements are the test's own, whole.
class StationWithoutTheLog {
public:
    explicit StationWithoutTheLog(const QString& path);
    ~StationWithoutTheLog();
    StationWithoutTheLog(const StationWithoutTheLog&) = delete;
    StationWithoutTheLog& operator=(const StationWithoutTheLog&) = delete;

    bool exec(const QString& sql);
    // The first column of each row.
    QStringList column(const QString& sql);
    // Every row of the table, each with its rowid, in rowid order.
    QStringList rows(const QString& table);
};

// Every connection this program has open gives up at once when another station holds the write
// lock, rather than waiting out its busy timeout: a refused write is then seen without a pause.
void give_up_at_once_when_locked();

}  // namespace vellidor::test

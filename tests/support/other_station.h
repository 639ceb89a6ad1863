#pragma once

// Another station working on the same file: a connection of its own that holds the write lock
// while this station tries to write, changes rows behind this station's back, and reads what the
// file holds.

#include "platform/db/connection.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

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

// While it lives: this program's opening of the file finds the write lock taken by another station
// just after its trial write, which the opening waits out: take (another station's BEGIN
// IMMEDIATE, which the test releases) runs as the opening starts its next statement, and the
// opening gives up making the deletion log at once and reads the file without it.
class OpenedWithoutTheLog {
public:
    explicit OpenedWithoutTheLog(std::function<void()> take);
    ~OpenedWithoutTheLog();
    OpenedWithoutTheLog(const OpenedWithoutTheLog&) = delete;
    OpenedWithoutTheLog& operator=(const OpenedWithoutTheLog&) = delete;

private:
    std::function<void()> take_;
    int busy_timeout_;
    bool taken_ = false;
};

// While it lives: change runs once, as this program starts its first statement after a print's
// preview has been shown (the test seam records it): another station acts while the user looks at
// the preview, before a printed mark is written. The statements change runs are not heard.
class WhileThePreviewShows {
public:
    explicit WhileThePreviewShows(std::function<void()> change);
    ~WhileThePreviewShows();
    WhileThePreviewShows(const WhileThePreviewShows&) = delete;
    WhileThePreviewShows& operator=(const WhileThePreviewShows&) = delete;

    // Whether change has run.
    bool done() const { return done_; }

private:
    std::function<void()> change_;
    qsizetype shown_before_ = 0;
    bool running_ = false;
    bool done_ = false;
};

// Runs press (a click on 打印, say) with change, another station's, made before it, or, where
// while_the_preview_shows, while the preview press shows is open (WhileThePreviewShows). False
// where change was to come while a preview shows and never came.
bool with_change_elsewhere(bool while_the_preview_shows, const std::function<void()>& change,
                           const std::function<void()>& press);

// Runs press (a click on 打印, say) with change, another station's, made as this program begins
// its first transaction (BEGIN IMMEDIATE) during press: after what press read and showed before
// it, before anything it reads or writes under the lock. False where no transaction began.
bool with_change_as_a_transaction_begins(const std::function<void()>& change, const std::function<void()>& press);

// Every connection this program has open gives up at once when another station holds the write
// lock, rather than waiting out its busy timeout: a refused write is then seen without a pause.
void give_up_at_once_when_locked();

}  // namespace vellidor::test

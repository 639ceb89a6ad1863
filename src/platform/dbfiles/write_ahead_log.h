#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

struct sqlite3;

namespace vellidor::db {

// What a database's write-ahead log holds committed, read from the log file itself as SQLite
// reads it when it recovers a log (the file format is SQLite's published one): the frames from
// the start that carry the header's salts and whose running checksums hold, up to the last one
// that ends a commit. It tells what the database holds only while the reader holds the
// database's write lock: no station can then add to the log nor start it afresh.
struct CommittedLog {
    int page_size = 0;
    // The database's size in pages after the last commit read; 0 where none was.
    quint32 database_pages = 0;
    // How many frames, from the log's start, up to the one that ends the last commit.
    quint32 frames = 0;
    // Each page the log holds, by number: where its latest committed content starts in the log.
    QHash<quint32, qint64> latest;
};

// A moment of the log: the salts its header carries (new each time it starts afresh) and how many
// frames SQLite counted committed then. Equal points tell the same log at the same commit.
struct LogPoint {
    quint32 salt1 = 0;
    quint32 salt2 = 0;
    quint32 frames = 0;
    bool operator==(const LogPoint&) const = default;
};

// The log beside the database, read through SQLite's file layer; nothing where there is no log,
// or it holds no commit. With after, a point of the same log, only the frames committed after it
// are read and held (the log's count of frames stays the whole log's; a log of no commit since
// holds no page and no database size); in another log (started afresh since) every frame is.
// Throws DbError where it cannot be read.
std::optional<CommittedLog> read_committed_log(const QString& database, const QString& doing,
                                              const std::optional<LogPoint>& after = std::nullopt);

// The log beside the database at this moment, read in one piece: the salts its header carries
// before and after the frames are counted, so that the count is that log's even where a station's
// commit starts the log afresh meanwhile. Nothing where there is no log, it holds no header, or
// it was started afresh at every reading. Throws DbError.
std::optional<LogPoint> log_point(const QString& database, const QString& doing);

// A passive checkpoint of h's main database, tried again while a station's own checkpoint runs
// (a passive one does not wait for it), for as long as a station waits for a lock. Returns
// SQLite's code, with the log's frames and those copied into the file in logged and copied.
int passive_checkpoint(sqlite3* h, int& logged, int& copied);

// How many frames of the database's write-ahead log SQLite counts as committed, from its index of
// the log (the count a passive checkpoint tells): the frames every connection reads, whether or
// not they all read whole from the log file. 0 where the log holds none. It is the log's count
// only while the caller holds the database's write lock. Throws DbError.
int committed_frames(const QString& database, const QString& doing);

// Writes each page of log, as the log holds it, into the database file at target at its place,
// cuts the file at the database's size and waits until it is on the disk; nothing where the log
// read no commit. target is a file of the caller's that no connection has open. Throws DbError.
void write_logged_pages(const QString& database, const CommittedLog& log, const QString& target, const QString& doing);

// Test seam, for tests alone: a station's commit while the log's point is read cannot be tested
// without its moments.
namespace test_seam {
// Called by log_point before it counts the log's committed frames (Counting) and once it has
// counted them (Counted): a test may have another station commit then. An empty function (the
// default, and the program's) is not called.
enum class LogPointMoment { Counting, Counted };
void set_log_point_turn(std::function<void(LogPointMoment moment)> hook);
}  // namespace test_seam

}  // namespace vellidor::db

#pragma once

// What SQLite counts of a database's write-ahead log, asked through a connection: where the log
// stands, and a passive checkpoint that tells it. (What the log file itself holds is read in the
// database's files, platform/dbfiles/write_ahead_log.)

#include "platform/dbfiles/write_ahead_log.h"

#include <QString>
#include <functional>
#include <optional>

struct sqlite3;

namespace vellidor::db {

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

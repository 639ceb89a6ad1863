#include "platform/db/log_checkpoint.h"

#include "platform/db/connection.h"
#include "platform/db/raw_database.h"

#include <QElapsedTimer>
#include <algorithm>
#include <utility>
#include <sqlite3.h>

namespace vellidor::db {

namespace {

// How often a checkpoint is tried again while a station's own runs.
constexpr int kCheckpointRetryMs = 20;
// How many times a point of the log is read where a commit started the log afresh meanwhile.
constexpr int kPointReadings = 3;

std::function<void(test_seam::LogPointMoment)>& log_point_turn() {
    static std::function<void(test_seam::LogPointMoment)> hook;
    return hook;
}

void log_point_at(test_seam::LogPointMoment moment) {
    if (log_point_turn()) log_point_turn()(moment);
}

}  // namespace

std::optional<LogPoint> log_point(const QString& database, const QString& doing) {
    // A station's commit may start the log afresh while its frames are counted, and the count is
    // then another log's: the header is read before and after the count, and a count between two
    // readings of one header is that log's. A log started afresh again and again gives no point.
    for (int reading = 0; reading < kPointReadings; ++reading) {
        const auto before = log_salts(database, doing);
        if (!before) return std::nullopt;
        log_point_at(test_seam::LogPointMoment::Counting);
        const int frames = committed_frames(database, doing);
        log_point_at(test_seam::LogPointMoment::Counted);
        if (log_salts(database, doing) == before) return LogPoint{before->first, before->second, quint32(frames)};
    }
    return std::nullopt;
}

int passive_checkpoint(sqlite3* h, int& logged, int& copied) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        logged = -1;
        copied = -1;
        const int code = sqlite3_wal_checkpoint_v2(h, "main", SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
        // Busy: a station's own checkpoint runs now, and a passive one does not wait for it.
        if ((code & 0xff) != SQLITE_BUSY || waited.elapsed() >= busy_timeout()) return code;
        sqlite3_sleep(kCheckpointRetryMs);
    }
}

int committed_frames(const QString& database, const QString& doing) {
    const RawDatabase counting(database, SQLITE_OPEN_READWRITE, doing);
    sqlite3* h = counting.handle();
    // Another connection may be the file's last to close before this one: the log stays as it is.
    sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The connection opens the log and its index at its first read; before, it counts nothing.
    counting.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    int logged = -1;
    int copied = -1;
    if (const int code = passive_checkpoint(h, logged, copied); code != SQLITE_OK)
        throw DbError(doing, {}, QString::fromUtf8(sqlite3_errstr(code)) + QStringLiteral("：") + counting.error(),
                      failure_kind(code));
    return std::max(logged, 0);
}

void test_seam::set_log_point_turn(std::function<void(LogPointMoment moment)> hook) { log_point_turn() = std::move(hook); }

}  // namespace vellidor::db

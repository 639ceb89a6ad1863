#include "upkeep/replacement.h"

#include "platform/db/connection.h"
#include "platform/db/deletion_log.h"
#include "platform/db/log_checkpoint.h"
#include "upkeep/database_digest.h"
#include "upkeep/read_only.h"

#include <QElapsedTimer>
#include <sqlite3.h>

namespace vellidor::upkeep {

using db::RawDatabase;

namespace {

// How long the last checkpoint waits for a station that writes or reads at that moment.
constexpr int kCheckpointWaitMs = 500;
// How often the copy into the file is tried again while a station reads an older state.
constexpr int kCheckpointRetryMs = 20;

}  // namespace

Replacement::Replacement(const QString& database, const QString& checked_copy, const QString& doing)
    : database_(database),
      doing_(doing),
      live_(database, SQLITE_OPEN_READWRITE, doing),
      working_(checked_copy, SQLITE_OPEN_READWRITE, doing) {
    backup_ = sqlite3_backup_init(live_.handle(), "main", working_.handle(), "main");
    if (!backup_) throw db::DbError(doing_, {}, live_.error());
}

Replacement::~Replacement() {
    if (backup_) sqlite3_backup_finish(backup_);
}

void Replacement::fail(int code) const {
    throw db::DbError(doing_, {}, QString::fromUtf8(sqlite3_errstr(code)) + QStringLiteral("：") + live_.error(),
                      db::failure_kind(code));
}

void Replacement::lock() {
    // A step of no pages takes the write lock and copies nothing.
    const int code = [this] {
        const db::StatementRun run(live_.handle());
        return sqlite3_backup_step(backup_, 0);
    }();
    if (code != SQLITE_OK) {
        if (db::failure_kind(code) == db::DbError::Kind::Busy)
            throw db::DbError(doing_, {}, QString::fromUtf8(sqlite3_errstr(code)), db::DbError::Kind::Busy);
        fail(code);
    }
    const RawDatabase present(database_, SQLITE_OPEN_READONLY, doing_);
    clock_ = db::deletion_log_clock(present.handle());
}

void Replacement::put_in_place() {
    db::mark_file_replaced(working_.handle(), clock_);
    const db::StatementRun run(live_.handle());
    const int step = sqlite3_backup_step(backup_, -1);
    const int finish = sqlite3_backup_finish(backup_);
    backup_ = nullptr;
    if (step != SQLITE_DONE) fail(step);
    if (finish != SQLITE_OK) fail(finish);
}

void Replacement::empty_log(const std::function<void()>& waiting) {
    sqlite3* h = live_.handle();
    // The frames of the log up to the replacement's last are its pages (and what stations wrote
    // before it); once the copy into the file has passed them, they are in the file. A station's
    // commit that starts the log afresh finds every frame copied.
    int replaced = -1;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        int logged = -1;
        int copied = -1;
        if (db::passive_checkpoint(h, logged, copied) != SQLITE_OK) break;
        if (replaced < 0) replaced = logged;
        if (copied >= replaced || logged < replaced) break;
        if (waited.elapsed() >= db::busy_timeout()) break;
        if (waiting) waiting();
        sqlite3_sleep(kCheckpointRetryMs);
    }
    sqlite3_busy_timeout(h, kCheckpointWaitMs);
    sqlite3_wal_checkpoint_v2(h, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

AfterFailedRestore read_after_failure(const QString& database, const QString& kept, const QString& restored) {
    const QString doing = QStringLiteral("检查恢复后的数据库");
    try {
        RawDatabase fresh(database, SQLITE_OPEN_READWRITE, doing);
        bool log_empty = false;
        try {
            const QList<QVariantList> done = fresh.rows(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            log_empty = !done.isEmpty() && done.first().value(0) == QVariant(qint64(0)) &&
                        done.first().value(1) == QVariant(qint64(0));
        } catch (const db::DbError&) {
            // The disk refused the write: the log stays as it is.
        }
        const QByteArray now = contents_digest(fresh);
        if (log_empty && now == contents_digest(*open_read_only(kept, doing))) return AfterFailedRestore::Unchanged;
        if (now == contents_digest(*open_read_only(restored, doing))) return AfterFailedRestore::Restored;
    } catch (const db::DbError&) {
        // The file or a copy cannot be read now: what it holds cannot be told.
    }
    return AfterFailedRestore::Unknown;
}

}  // namespace vellidor::upkeep

#include "upkeep/kept_copy.h"

#include "platform/dbfiles/db_error.h"
#include "platform/db/raw_database.h"
#include "platform/db/log_checkpoint.h"
#include "platform/dbfiles/write_ahead_log.h"
#include "platform/dbfiles/side_files.h"
#include "platform/system/clock.h"
#include "upkeep/page_copy.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <sqlite3.h>

namespace vellidor::upkeep {

using db::RawDatabase;

namespace {

// Counts the commits of other connections to the file, as read by the connection asking.
const char* const kDataVersion = "PRAGMA data_version";

}  // namespace

KeptCopy::KeptCopy(QString database, QString doing) : database_(std::move(database)), doing_(std::move(doing)) {}

KeptCopy::~KeptCopy() = default;

void KeptCopy::keep_present() {
    keeping_ = WorkingFile::make(database_, WorkingKind::Keeping, QFile::permissions(database_), doing_);
    // Read on a connection of its own: SQLite copies from no connection while it writes.
    present_ = std::make_unique<RawDatabase>(database_, SQLITE_OPEN_READONLY, doing_);
    // Where the log stands before the read begins: what was committed up to that point is in the
    // state read, whatever the stations commit meanwhile, so under the lock only what the log
    // holds after it is brought to the copy (what came between the point and the read is written
    // again, as it is). In a log started afresh since, every frame is.
    kept_at_ = db::log_point(database_, doing_);
    present_->exec(QStringLiteral("BEGIN"));
    // Its first read starts the state the copy is made from.
    version_ = present_->rows(QString::fromLatin1(kDataVersion)).value(0).value(0);
    const RawDatabase keep(keeping_.path(), SQLITE_OPEN_READWRITE, doing_);
    copy_pages(present_->handle(), keep.handle(), doing_);
}

void KeptCopy::bring_to_lock() {
    // Asked while the read is still open, so the checkpoint that tells the count copies into the
    // file nothing the kept state lacks.
    const int logged = db::committed_frames(database_, doing_);
    present_->exec(QStringLiteral("COMMIT"));
    const bool written_since = present_->rows(QString::fromLatin1(kDataVersion)).value(0).value(0) != version_;
    const int page_size = present_->rows(QStringLiteral("PRAGMA page_size")).value(0).value(0).toInt();
    present_.reset();
    // A log started afresh since the read holds no commit: nothing was written since.
    if (!written_since || logged == 0) return;
    // Every commit since the state kept is in the log, the read having kept it there.
    const std::optional<db::CommittedLog> log = db::read_committed_log(database_, doing_, kept_at_);
    // A frame that does not read whole (a bad sector) ends SQLite's reading of the log file, yet
    // the stations read it through the log's index: what they committed from there on would be
    // in no file.
    if (!log || int(log->frames) != logged)
        throw db::DbError(doing_, {},
                          QStringLiteral("数据库的日志文件不能完整读出（读出 %1 帧，应有 %2 帧），"
                                         "各工作站最后保存的内容不能保存到原来的数据库中。")
                              .arg(log ? log->frames : 0)
                              .arg(logged));
    if (log->page_size != page_size)
        throw db::DbError(doing_, {}, QStringLiteral("数据库的日志文件不是所预期的内容，不能保存原来的数据库。"));
    db::write_logged_pages(database_, *log, keeping_.path(), doing_);
}

QString KeptCopy::name_kept() {
    // Nothing of the copy may lie beside it, in a journal or log of its own.
    for (const QString& side : {db::journal_of(keeping_.path()), db::log_of(keeping_.path())})
        if (QFileInfo::exists(side))
            throw db::DbError(doing_, {}, QStringLiteral("原来的数据库没有完整保存：%1").arg(side), db::DbError::Kind::WriteFailed);
    const QString stamp = system::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString kept = database_ + QStringLiteral(".bak-") + stamp;
    // An earlier kept file of the same second is never replaced.
    for (int n = 2; !keeping_.rename_to(kept, WorkingFile::Existing::Keep, doing_); ++n)
        kept = database_ + QStringLiteral(".bak-%1-%2").arg(stamp).arg(n);
    return kept;
}

}  // namespace vellidor::upkeep

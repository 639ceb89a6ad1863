#include "upkeep/restore.h"

#include "platform/db/connection.h"
#include "platform/dbfiles/side_files.h"
#include "upkeep/kept_copy.h"
#include "upkeep/replacement.h"
#include "upkeep/restore_guard.h"

#include <optional>
#include <sqlite3.h>

namespace vellidor::upkeep {

QString replace_database(const QString& database, WorkingFile checked_copy, const RestoreSteps& steps) {
    const QString doing = QStringLiteral("恢复数据库");
    const auto tell = [&steps](const char* now) {
        if (steps.step) steps.step(QString::fromUtf8(now));
    };
    tell("正在保存恢复前的数据库……");
    RestoreGuard guard(database);
    KeptCopy keeping(database, doing);
    keeping.keep_present();
    test_seam::unlocked(test_seam::Unlocked::Kept);

    std::optional<db::DbError> failed;
    QString kept;
    {
        Replacement restoring(database, checked_copy.path(), doing);
        tell("正在用所选文件替换数据库……");
        // Nothing of the database is written before the restore is known to be the only one.
        guard.hold_on();
        restoring.lock();
        keeping.bring_to_lock();
        kept = keeping.name_kept();
        if (steps.replacing) steps.replacing();
        try {
            test_seam::between_copies(kept);
            restoring.put_in_place();
        } catch (const db::DbError& e) {
            failed = e;
        } catch (const std::exception& e) {
            failed = db::DbError(doing, {}, QString::fromLocal8Bit(e.what()));
        }
        if (!failed) {
            test_seam::unlocked(test_seam::Unlocked::Replaced);
            restoring.empty_log([&tell] { tell("正在等待其他工作站读完恢复前的数据……"); });
        }
    }
    if (failed) {
        // Every connection of the restore is closed now, so the one that reads the file next
        // sees what SQLite makes of it, a commit its log holds among it.
        const AfterFailedRestore state = read_after_failure(database, kept, checked_copy.path());
        if (state == AfterFailedRestore::Unchanged) {
            db::remove_with_side_files(kept);
            kept.clear();
        }
        throw RestoreFailed(*failed, state, kept);
    }
    return kept;
}

}  // namespace vellidor::upkeep

#include "upkeep/restore_guard.h"

#include "platform/db/raw_database.h"
#include "upkeep/database_files.h"
#include "upkeep/sweep.h"

#include <QFileInfo>
#include <sqlite3.h>

namespace vellidor::upkeep {

RestoreGuard::RestoreGuard(const QString& database, const QString& chosen) {
    const QString doing = QStringLiteral("恢复数据库");
    const QString path = database + QLatin1String(kGuardTag);
    if (!QFileInfo::exists(path)) create_like(path, database, doing);
    held_ = std::make_unique<db::RawDatabase>(path, SQLITE_OPEN_READWRITE, doing);
    try {
        held_->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    } catch (const db::DbError& e) {
        if (!e.busy()) throw;
        throw RestoreRefused(QStringLiteral("另一个工作站正在恢复数据库。"), RestoreRefused::Why::Restoring,
                             e.what_failed());
    }
    sweep_working_files(database, {QLatin1String(kCheckedTag), QLatin1String(kKeepingTag)},
                        [&chosen](const QString& file) { return !is_database_file(chosen, file); });
}

RestoreGuard::~RestoreGuard() = default;

}  // namespace vellidor::upkeep

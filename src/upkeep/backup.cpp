#include "upkeep/backup.h"

#include "platform/db/connection.h"
#include "platform/db/raw_database.h"
#include "upkeep/database_files.h"
#include "upkeep/sweep.h"
#include "upkeep/working_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace vellidor::upkeep {

using db::RawDatabase;

namespace {

std::function<void(const QString&)>& hook_backup_copied() {
    static std::function<void(const QString&)> hook;
    return hook;
}

}  // namespace

QList<db::DbError> backup_database(db::Connection& conn, const QString& target) {
    const QString doing = QStringLiteral("备份数据库");
    if (is_database_file(conn.path(), target))
        throw db::DbError(doing, {}, QStringLiteral("不能备份到正在使用的数据库文件上"));
    sqlite3* source = db::handle_of(conn.database());
    if (!source) throw db::DbError(doing, {}, QStringLiteral("数据库没有打开"));
    // What backups to target stopped midway left beside it; another station's backup to the same
    // file, still writing, keeps its own.
    QList<db::DbError> parts_left;
    for (const LeftUntold& left : sweep_working_files(target))
        parts_left.append(db::DbError(QStringLiteral("检查未完成的备份文件 %1").arg(QDir::toNativeSeparators(left.file)), {},
                                      left.why));
    // Written beside the target and renamed over it, so an existing file is only replaced by a
    // complete copy.
    WorkingFile part = WorkingFile::make(target, WorkingKind::Part, conn.path(), doing);
    {
        RawDatabase copy(part.path(), SQLITE_OPEN_READWRITE, doing);
        copy_pages(source, copy.handle(), doing);
    }
    if (hook_backup_copied()) hook_backup_copied()(part.path());
    // A log or journal left beside the old file would be replayed onto the new copy the next time
    // it is opened, and the copy would read as the old file.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const QString companion = target + QLatin1String(suffix);
        if (QFileInfo::exists(companion) && !QFile::remove(companion))
            throw db::DbError(doing, {}, QStringLiteral("不能删除旧的日志文件：%1").arg(companion));
    }
    part.rename_to(target, WorkingFile::Existing::Replace, doing);
    return parts_left;
}

void test_seam::set_backup_copied(std::function<void(const QString& part)> hook) { hook_backup_copied() = std::move(hook); }

}  // namespace vellidor::upkeep

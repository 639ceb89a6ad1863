#include "upkeep/backup.h"

#include "platform/db/connection.h"
#include "platform/db/raw_database.h"
#include "upkeep/database_files.h"
#include "upkeep/sweep.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <optional>
#include <sqlite3.h>

namespace vellidor::upkeep {

using db::RawDatabase;

namespace {

enum class Writing { No, Yes, Unknown };

// Whether another connection, here or at another station, is writing the database file now.
// Unknown, with the reason in why, when the probe cannot tell: the file cannot be opened, or
// its lock cannot be tried for another reason than someone holding it.
Writing being_written(const QString& path, std::optional<db::DbError>& why) {
    if (!QFileInfo::exists(path)) return Writing::No;
    const QString doing = QStringLiteral("检查未完成的备份文件 %1").arg(QDir::toNativeSeparators(path));
    try {
        RawDatabase probe(path, SQLITE_OPEN_READWRITE, doing);
        const int code = probe.try_write();
        if (code != SQLITE_OK && db::failure_kind(code) == db::DbError::Kind::Busy) return Writing::Yes;
        switch (code & 0xff) {
        case SQLITE_OK: return Writing::No;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            // Not a database SQLite could be writing: what a stopped copy left unfinished.
            return Writing::No;
        default:
            why = db::DbError(doing, {}, probe.error());
            return Writing::Unknown;
        }
    } catch (const db::DbError& e) {
        why = e;
        return Writing::Unknown;
    }
}

// Removes what backups to target that were stopped midway (killed, power cut) left beside it.
// A partial copy that another station is writing now holds SQLite's write lock and stays; so
// does one whose lock cannot be tried, and why is returned for it.
QList<db::DbError> remove_stale_parts(const QString& target) {
    QList<db::DbError> left;
    sweep_working_files(target, {QLatin1String(kPartTag)}, [&left](const QString& part) {
        std::optional<db::DbError> why;
        const Writing writing = being_written(part, why);
        if (writing == Writing::Unknown) left.append(*why);
        return writing == Writing::No;
    });
    return left;
}

std::filesystem::path native(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

QList<db::DbError> backup_database(db::Connection& conn, const QString& target) {
    const QString doing = QStringLiteral("备份数据库");
    if (is_database_file(conn.path(), target))
        throw db::DbError(doing, {}, QStringLiteral("不能备份到正在使用的数据库文件上"));
    sqlite3* source = db::handle_of(conn.database());
    if (!source) throw db::DbError(doing, {}, QStringLiteral("数据库没有打开"));
    // Written beside the target and renamed over it, so an existing file is only replaced by a
    // complete copy.
    const QList<db::DbError> parts_left = remove_stale_parts(target);
    const QString part = unused_name(target, QLatin1String(kPartTag));
    create_like(part, conn.path(), doing);
    try {
        {
            RawDatabase copy(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, doing);
            copy_pages(source, copy.handle(), doing);
        }
        // A log or journal left beside the old file would be replayed onto the new copy the
        // next time it is opened, and the copy would read as the old file.
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            const QString companion = target + QLatin1String(suffix);
            if (QFileInfo::exists(companion) && !QFile::remove(companion))
                throw db::DbError(doing, {}, QStringLiteral("不能删除旧的日志文件：%1").arg(companion));
        }
        std::error_code error;
        std::filesystem::rename(native(part), native(target), error);
        // A file of another user's in a folder that keeps each user's files to their owner.
        if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
            throw db::DbError(doing, {}, QString::fromLocal8Bit(error.message().c_str()) + "：" + target,
                              db::DbError::Kind::NotPermitted,
                              QStringLiteral("没有替换文件 %1 的权限").arg(QDir::toNativeSeparators(target)));
        if (error) throw db::DbError(doing, {}, QString::fromLocal8Bit(error.message().c_str()) + "：" + target);
    } catch (...) {
        remove_with_companions(part);
        throw;
    }
    return parts_left;
}

}  // namespace vellidor::upkeep

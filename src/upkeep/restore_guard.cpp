#include "upkeep/restore_guard.h"

#include "platform/db/empty_file.h"
#include "platform/db/file_rights.h"
#include "platform/db/raw_database.h"
#include "upkeep/database_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <sqlite3.h>

namespace vellidor::upkeep {

namespace {

const char* const kDoing = "恢复数据库";

// How often the lock is taken again where its file was removed or replaced in the moment it was
// being taken.
constexpr int kTakings = 5;

// What stands under the lock file's name where it cannot be the lock file: SQLite would fail on a
// folder or a link to nothing with the disk's words, and wait for ever on a named pipe.
std::optional<db::DbError> not_a_lock_file(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() ? info.isFile() : !info.isSymLink()) return std::nullopt;
    const QString shown = QDir::toNativeSeparators(path);
    const bool folder = info.isDir();
    return db::DbError(QString::fromUtf8(kDoing), path,
                       (folder ? QStringLiteral("is a directory：") : QStringLiteral("not a regular file：")) + shown,
                       db::DbError::Kind::Failed,
                       folder ? QStringLiteral("恢复数据库所用的锁文件 %1 的位置上是一个文件夹，不是文件").arg(shown)
                              : QStringLiteral("恢复数据库所用的锁文件 %1 不是普通文件").arg(shown),
                       folder ? QStringLiteral("请让系统管理员移走或改名该文件夹，程序会重新建立该文件")
                              : QStringLiteral("请让系统管理员移走或改名它，程序会重新建立该文件"))
        .as_opening_refusal();
}

bool has_moved(const db::RawDatabase& held) {
    int moved = 0;
    sqlite3_file_control(held.handle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved);
    return moved != 0;
}

}  // namespace

RestoreGuard::RestoreGuard(const QString& database) : path_(database + QLatin1String(kGuardTag)), database_(database) {
    take();
}

RestoreGuard::~RestoreGuard() = default;

void RestoreGuard::take() {
    const QString doing = QString::fromUtf8(kDoing);
    for (int taking = 1;; ++taking) {
        if (const auto odd = not_a_lock_file(path_)) throw *odd;
        // Made where nothing lies under the name; what another station made there a moment
        // before is the lock file all the same.
        db::make_empty_file(path_, QFile::permissions(database_) | QFileDevice::ReadOwner | QFileDevice::WriteOwner, doing);
        std::unique_ptr<db::RawDatabase> held;
        try {
            held = std::make_unique<db::RawDatabase>(path_, SQLITE_OPEN_READWRITE, doing);
        } catch (const db::DbError&) {
            // Removed between its making and its opening.
            if (!QFileInfo::exists(path_) && taking < kTakings) continue;
            throw;
        }
        // SQLite opens a file this user may not write for reading alone, without a word, and a
        // lock taken on it then holds nobody out.
        if (sqlite3_db_readonly(held->handle(), "main") == 1)
            throw db::refused_writing(path_, db::OpenedReadOnly::DatabaseFile, doing,
                                      QString::fromUtf8(sqlite3_errstr(SQLITE_READONLY)))
                .as_opening_refusal();
        try {
            held->exec(QStringLiteral("BEGIN EXCLUSIVE"));
        } catch (const db::DbError& e) {
            if (!e.busy()) throw;
            throw RestoreRefused(QStringLiteral("另一个工作站正在恢复数据库。"), RestoreRefused::Why::Restoring,
                                 e.what_failed());
        }
        // The file locked must be the one under the name, where every other station looks for it.
        if (!has_moved(*held)) {
            held_ = std::move(held);
            return;
        }
        if (taking >= kTakings)
            throw RestoreRefused(QStringLiteral("另一个工作站正在恢复数据库。"), RestoreRefused::Why::Restoring);
    }
}

void RestoreGuard::hold_on() {
    if (held_ && !has_moved(*held_)) return;
    held_.reset();
    take();
}

}  // namespace vellidor::upkeep

#include "upkeep/restore_guard.h"

#include "platform/db/raw_database.h"
#include "platform/dbfiles/database_file.h"
#include "platform/dbfiles/empty_file.h"
#include "platform/dbfiles/file_names.h"
#include "platform/dbfiles/file_rights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>

namespace vellidor::upkeep {

namespace {

const char* const kDoing = "恢复数据库";

// How often the lock is taken again where its file was removed or replaced in the moment it was
// being taken.
constexpr int kTakings = 5;

// The refusal of what lies in the lock file's place, said as what, with what to do.
db::DbError refused_lock_file(const QString& path, const QString& engine, const QString& what, bool folder) {
    const QString shown = QDir::toNativeSeparators(path);
    return db::DbError(QString::fromUtf8(kDoing), path, engine + QStringLiteral("：") + shown, db::DbError::Kind::Failed,
                       QStringLiteral("恢复数据库所用的锁文件 %1 %2").arg(shown, what),
                       folder ? QStringLiteral("请让系统管理员移走或改名该文件夹，程序会重新建立该文件")
                              : QStringLiteral("请让系统管理员移走或改名它，程序会重新建立该文件"))
        .as_opening_refusal();
}

// What stands under the lock file's name where it cannot be the lock file: SQLite would fail on a
// folder with the disk's words, wait for ever on a named pipe, and follow a link to whatever it
// leads to (the database itself, another program's file, whose log it would empty on closing);
// a second name of another file would lock that file.
std::optional<db::DbError> not_a_lock_file(const QString& path) {
    struct stat at {};
    if (::lstat(QFile::encodeName(path).constData(), &at) != 0) return std::nullopt;
    const db::FileKind kind = db::kind_of(at.st_mode);
    if (kind == db::FileKind::Link) {
        const QString leads_to = QDir::toNativeSeparators(db::where_name_leads(path).through.value(0));
        return refused_lock_file(path, QStringLiteral("a symbolic link"),
                                 QStringLiteral("是指向 %1 的符号链接，不是普通文件").arg(leads_to), false);
    }
    if (kind != db::FileKind::Regular)
        return refused_lock_file(path, kind == db::FileKind::Folder ? QStringLiteral("is a directory") : QStringLiteral("not a regular file"),
                                 kind == db::FileKind::Folder ? QStringLiteral("的位置上是一个文件夹，不是文件")
                                                              : QStringLiteral("是%1，不是普通文件").arg(db::kind_words(kind)),
                                 kind == db::FileKind::Folder);
    if (at.st_nlink > 1)
        return refused_lock_file(path, QStringLiteral("file has %1 names (hard links)").arg(at.st_nlink),
                                 QStringLiteral("另有 %1 个文件名（硬链接），它可能就是另一个文件").arg(at.st_nlink - 1), false);
    return std::nullopt;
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
        // before is the lock file all the same. Its descriptor goes at once, before SQLite opens it.
        db::make_empty_file(path_, QFile::permissions(database_) | QFileDevice::ReadOwner | QFileDevice::WriteOwner, doing);
        std::unique_ptr<db::RawDatabase> held;
        try {
            // A link put in its place since is not followed.
            held = std::make_unique<db::RawDatabase>(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, doing);
        } catch (const db::DbError&) {
            // Removed between its making and its opening, or a link put there.
            if (const auto odd = not_a_lock_file(path_)) throw *odd;
            if (!db::something_lies_at(path_) && taking < kTakings) continue;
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
            if (e.busy())
                throw RestoreRefused(QStringLiteral("另一个工作站正在恢复数据库。"), RestoreRefused::Why::Restoring,
                                     e.what_failed());
            // A file of something else put there: the program's lock file holds nothing but what
            // SQLite makes of an empty file.
            if ((sqlite3_extended_errcode(held->handle()) & 0xff) == SQLITE_NOTADB)
                throw refused_lock_file(path_, e.driver_text(), QStringLiteral("不是本程序建立的锁文件（其中有其他内容）"), false);
            throw;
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

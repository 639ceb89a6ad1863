#include "platform/db/file_rights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace vellidor::db {

namespace {

sqlite3_vfs* file_layer() { return sqlite3_vfs_find(nullptr); }

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

QString file_opened_as(const QString& path) {
    const QString followed = QFileInfo(path).canonicalFilePath();
    return followed.isEmpty() ? path : followed;
}

bool may_write(const QString& path) {
    sqlite3_vfs* vfs = file_layer();
    const QByteArray name = QFile::encodeName(file_opened_as(path));
    int yes = 0;
    return vfs->xAccess(vfs, name.constData(), SQLITE_ACCESS_READWRITE, &yes) == SQLITE_OK && yes;
}

QString folder_not_writable(const QString& folder) { return QStringLiteral("文件夹 %1 没有写入权限").arg(shown(folder)); }

void make_empty_file(const QString& path, QFileDevice::Permissions permissions, const QString& doing) {
    sqlite3_vfs* vfs = file_layer();
    // SQLite keeps the name it opens a file by until the file is closed.
    const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    std::vector<sqlite3_int64> space(std::size_t(vfs->szOsFile) / sizeof(sqlite3_int64) + 1);
    auto* file = reinterpret_cast<sqlite3_file*>(space.data());
    const int code = vfs->xOpen(vfs, name.constData(), file,
                                SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_MAIN_DB,
                                nullptr);
    const int system_error = errno;
    if (file->pMethods) file->pMethods->xClose(file);
    if (code == SQLITE_OK && QFile::setPermissions(path, permissions)) return;
    const QString engine = QString::fromUtf8(sqlite3_errstr(code)) + QStringLiteral("：") + shown(path);
    if (code == SQLITE_OK) QFile::remove(path);
    const QString folder = QFileInfo(path).absolutePath();
    // Refused a new file for want of the right, the system's layer tries to open it for reading
    // alone, and its error number is then that of a file not found: it says nothing here.
    if (code != SQLITE_OK && QFileInfo(folder).isDir() && !may_write(folder))
        throw DbError(doing, path, engine, DbError::Kind::NotPermitted, folder_not_writable(folder));
    const QString system_words = code != SQLITE_OK && system_error != 0
                                     ? QStringLiteral("（%1）").arg(QString::fromLocal8Bit(std::strerror(system_error)))
                                     : QString();
    throw DbError(doing, path, QString::fromUtf8(sqlite3_errstr(code)) + system_words + QStringLiteral("：") + shown(path),
                  DbError::Kind::WriteFailed);
}

std::optional<DbError> refused_right(const QString& file, bool opened, int code, int system_error, const QString& doing,
                                     const QString& engine_words) {
    if ((code & 0xff) != SQLITE_CANTOPEN) return std::nullopt;
    const QString path = file_opened_as(file);
    const auto refusal = [&](const QString& what) {
        return DbError(doing, file, engine_words, DbError::Kind::NotPermitted, what);
    };
    const bool denied = system_error == EACCES || system_error == EPERM;
    if (!opened) {
        if (denied) return refusal(QStringLiteral("文件 %1 没有读取权限").arg(shown(path)));
        return std::nullopt;
    }
    // Once the file is open, SQLite opens the log and the log's index beside it at the first read.
    const QString log = path + QStringLiteral("-wal");
    const QString index = path + QStringLiteral("-shm");
    if (denied && !QFileInfo::exists(index))
        return refusal(QStringLiteral("日志文件 %1 没有读取权限").arg(shown(log)));
    if (denied) return refusal(QStringLiteral("日志文件 %1 或 %2 没有读取权限").arg(shown(log), shown(index)));
    // The index of a log is made beside it by whoever reads the log first.
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo::exists(log) && !QFileInfo::exists(index) && !may_write(folder))
        return refusal(folder_not_writable(folder) +
                       QStringLiteral("，不能在其中建立读取日志文件 %1 所需的 %2").arg(shown(log), shown(index)));
    return std::nullopt;
}

}  // namespace vellidor::db

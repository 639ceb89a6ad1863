#include "platform/db/empty_file.h"

#include "platform/db/db_error.h"
#include "platform/db/file_rights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace vellidor::db {

void make_empty_file(const QString& path, QFileDevice::Permissions permissions, const QString& doing) {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    // SQLite keeps the name it opens a file by until the file is closed.
    const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    std::vector<sqlite3_int64> space(std::size_t(vfs->szOsFile) / sizeof(sqlite3_int64) + 1);
    auto* file = reinterpret_cast<sqlite3_file*>(space.data());
    const int code = vfs->xOpen(vfs, name.constData(), file,
                                SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_MAIN_DB,
                                nullptr);
    const int system_error = errno;
    if (file->pMethods) file->pMethods->xClose(file);
    const QString shown = QDir::toNativeSeparators(path);
    if (code == SQLITE_OK && QFile::setPermissions(path, permissions)) return;
    const QString engine = QString::fromUtf8(sqlite3_errstr(code)) + QStringLiteral("：") + shown;
    if (code == SQLITE_OK) QFile::remove(path);
    const QString folder = QFileInfo(path).absolutePath();
    // Refused a new file for want of the right, the system's layer tries to open it for reading
    // alone, and its error number is then that of a file not found: it says nothing here.
    if (code != SQLITE_OK && QFileInfo(folder).isDir() && !may_write(folder))
        throw DbError(doing, path, engine, DbError::Kind::NotPermitted, folder_not_writable(folder));
    const QString system_words = code != SQLITE_OK && system_error != 0
                                     ? QStringLiteral("（%1）").arg(QString::fromLocal8Bit(std::strerror(system_error)))
                                     : QString();
    throw DbError(doing, path, QString::fromUtf8(sqlite3_errstr(code)) + system_words + QStringLiteral("：") + shown,
                  DbError::Kind::WriteFailed);
}

}  // namespace vellidor::db

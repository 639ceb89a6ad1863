#include "platform/db/empty_file.h"

#include "platform/db/db_error.h"
#include "platform/db/file_rights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>
#include <vector>

namespace vellidor::db {

namespace {

// Whether anything lies under the name, a link to nothing included.
bool something_lies_at(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

}  // namespace

MadeFile make_empty_file(const QString& path, QFileDevice::Permissions permissions, const QString& doing) {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    // SQLite keeps the name it opens a file by until the file is closed.
    const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    std::vector<sqlite3_int64> space(std::size_t(vfs->szOsFile) / sizeof(sqlite3_int64) + 1);
    auto* file = reinterpret_cast<sqlite3_file*>(space.data());
    // Made only where nothing lies under the name. Where something does, the system's layer does
    // not fail: it opens that for reading alone and says so in the flags it opened with, which is
    // the only word that the file was not made here.
    int opened_with = 0;
    const int code = vfs->xOpen(vfs, name.constData(), file,
                                SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_MAIN_DB,
                                &opened_with);
    const int system_error = errno;
    if (file->pMethods) file->pMethods->xClose(file);
    if (code == SQLITE_OK && (opened_with & SQLITE_OPEN_READONLY)) return MadeFile::AlreadyThere;
    const QString shown = QDir::toNativeSeparators(path);
    if (code == SQLITE_OK) {
        // The file is this station's own, made a moment ago: only the permissions it was made
        // with are changed, and a failure leaves it for the caller's clean-up.
        if (QFile::setPermissions(path, permissions)) return MadeFile::New;
        throw DbError(doing, path, QStringLiteral("cannot set the permissions：") + shown, DbError::Kind::WriteFailed);
    }
    // A link to nothing, or something the layer may not open even for reading, was there.
    if (something_lies_at(path)) return MadeFile::AlreadyThere;
    const QString engine = QString::fromUtf8(sqlite3_errstr(code)) + QStringLiteral("：") + shown;
    const QString folder = QFileInfo(path).absolutePath();
    // Refused a new file for want of the right, the system's layer tries to open it for reading
    // alone, and its error number is then that of a file not found: it says nothing here.
    if (QFileInfo(folder).isDir() && !may_write(folder))
        throw DbError(doing, path, engine, DbError::Kind::NotPermitted, folder_not_writable(folder));
    const QString system_words =
        system_error != 0 ? QStringLiteral("（%1）").arg(QString::fromLocal8Bit(std::strerror(system_error))) : QString();
    throw DbError(doing, path, QString::fromUtf8(sqlite3_errstr(code)) + system_words + QStringLiteral("：") + shown,
                  DbError::Kind::WriteFailed);
}

}  // namespace vellidor::db

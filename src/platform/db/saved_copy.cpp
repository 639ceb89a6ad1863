#include "platform/db/saved_copy.h"

#include "platform/db/copy_pages.h"
#include "platform/db/raw_database.h"
#include "platform/dbfiles/empty_file.h"
#include "platform/dbfiles/layer_file.h"
#include "platform/dbfiles/side_files.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace vellidor::db {

namespace {

// The same for every station that holds the file, and for no other file: its disk, its number
// there and, where the disk keeps it, when it was made (a number is given again once a file has
// gone for good).
QString mark_of(const HeldFile& held) {
    QByteArray key = QByteArray::number(held.place.device) + ':' + QByteArray::number(held.place.inode);
    struct statx made {};
    if (held.descriptor >= 0 && ::statx(held.descriptor, "", AT_EMPTY_PATH, STATX_BTIME, &made) == 0 &&
        (made.stx_mask & STATX_BTIME))
        key += ':' + QByteArray::number(qint64(made.stx_btime.tv_sec)) + '.' + QByteArray::number(made.stx_btime.tv_nsec);
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(8));
}

QString saved_name(const QString& opened_as, const QString& mark) {
    const QFileInfo gone(opened_as);
    const QString suffix = gone.suffix();
    if (suffix.isEmpty()) return gone.fileName() + QStringLiteral("-找回-") + mark;
    return gone.completeBaseName() + QStringLiteral("-找回-") + mark + QLatin1Char('.') + suffix;
}

// Whether the file at path is a whole database: as long as its header says (a copy stopped midway
// is shorter, or empty once its journal is rolled back).
bool whole_database_at(const QString& path) {
    const LayerFile file(path, LayerFile::Mode::Read, LayerFile::Trying{});
    if (!file.opened()) return false;
    const QByteArray header = file.read(0, 100);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3"))) return false;
    const quint32 page_size = qFromBigEndian<quint16>(header.constData() + 16);
    const quint32 pages = qFromBigEndian<quint32>(header.constData() + 28);
    return pages > 0 && file.size() == qint64(page_size == 1 ? 65536 : page_size) * pages;
}

QString& program_folder() {
    static QString folder;
    return folder;
}

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// Why no copy could be made in folder: the disk's or the system's refusal in plain words.
QString refusal_in(const QString& folder, const DbError& e) {
    if (!e.refused().isEmpty()) return e.refused();
    return QStringLiteral("文件夹 %1：%2").arg(shown(folder), e.driver_text());
}
QString disk_refusal(const QString& folder, int code, int system_error) {
    if ((code & 0xff) == SQLITE_FULL || system_error == ENOSPC) return QStringLiteral("文件夹 %1 所在的磁盘已满").arg(shown(folder));
    const QString system_words =
        system_error != 0 ? QStringLiteral("（%1）").arg(QString::fromLocal8Bit(std::strerror(system_error))) : QString();
    return QStringLiteral("在文件夹 %1 中写入时磁盘出错%2").arg(shown(folder), system_words);
}

// Writes what h sees into a new file at path; nothing where it is written (or lies there whole
// already), else why not.
std::optional<QString> written_at(sqlite3* h, const QString& path, QFileDevice::Permissions permissions) {
    const QString doing = QStringLiteral("另存数据库");
    const QString folder = QFileInfo(path).absolutePath();
    try {
        std::optional<FileHandle> made = make_empty_file(path, permissions, doing);
        if (!made) {
            if (whole_database_at(path)) return std::nullopt;
            // Another file, or a copy that stopped midway: never written over.
            return QStringLiteral("文件夹 %1 中已有文件 %2").arg(shown(folder), QFileInfo(path).fileName());
        }
    } catch (const DbError& e) {
        return refusal_in(folder, e);
    }
    // The handle is closed: the copy opens the file through SQLite.
    std::optional<QString> why;
    try {
        const RawDatabase copy(path, SQLITE_OPEN_READWRITE, doing);
        QString error;
        if (const int code = try_copy_pages(h, copy.handle(), error); code != SQLITE_OK)
            why = disk_refusal(folder, code, sqlite3_system_errno(copy.handle()));
    } catch (const DbError& e) {
        why = refusal_in(folder, e);
    }
    if (why) remove_with_side_files(path);
    return why;
}

}  // namespace

SavedAs save_what_is_held(sqlite3* h, const HeldFile& held) {
    const QString name = saved_name(held.opened_as, mark_of(held));
    const std::optional<unsigned> mode = held_mode(held);
    const QFileDevice::Permissions permissions =
        mode ? permissions_of(*mode) : QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QString own = program_folder().isEmpty() ? QCoreApplication::applicationDirPath() : program_folder();
    std::optional<QString> why_not;
    for (const QString& folder : {QFileInfo(held.opened_as).absolutePath(), own}) {
        const QString path = QDir(folder).filePath(name);
        const std::optional<QString> why = written_at(h, path, permissions);
        if (!why) return {path, {}};
        if (!why_not) why_not = why;
    }
    return {{}, *why_not};
}

void test_seam::set_program_folder(QString folder) { program_folder() = std::move(folder); }

}  // namespace vellidor::db

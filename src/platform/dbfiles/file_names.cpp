#include "platform/dbfiles/file_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellidor::db {

NameLeads where_name_leads(const QString& name) {
    constexpr int kMostLinks = 40;
    NameLeads leads;
    const QFileInfo named(name);
    QString at = named.absoluteFilePath();
    QStringList seen{at};
    for (int i = 0; i < kMostLinks && QFileInfo(at).isSymLink(); ++i) {
        at = QDir::cleanPath(QFileInfo(at).symLinkTarget());
        leads.through << at;
        if (seen.contains(at)) {
            leads.circle = true;
            break;
        }
        seen << at;
    }
    leads.circle = leads.circle || QFileInfo(at).isSymLink();
    if (named.exists()) {
        leads.file = named.canonicalFilePath();
        return leads;
    }
    const QFileInfo last(at);
    const QString folder = QFileInfo(last.absolutePath()).canonicalFilePath();
    leads.file = folder.isEmpty() ? last.absoluteFilePath() : QDir(folder).filePath(last.fileName());
    return leads;
}

QString file_opened_as(const QString& name) { return where_name_leads(name).file; }

FileKind kind_of(unsigned mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Folder;
    if (S_ISLNK(mode)) return FileKind::Link;
    if (S_ISFIFO(mode)) return FileKind::Pipe;
    if (S_ISSOCK(mode)) return FileKind::Socket;
    if (S_ISCHR(mode)) return FileKind::CharacterDevice;
    if (S_ISBLK(mode)) return FileKind::BlockDevice;
    return FileKind::Other;
}

FileKind kind_at(const QString& path) {
    struct stat at {};
    if (::lstat(QFile::encodeName(path).constData(), &at) != 0) return FileKind::Missing;
    return kind_of(at.st_mode);
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool same_file(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           same_file(first, second);
}

bool still_named(int handle, const QString& name) {
    struct stat held {};
    struct stat named {};
    return ::fstat(handle, &held) == 0 && ::lstat(QFile::encodeName(name).constData(), &named) == 0 && same_file(held, named);
}

int rename_without_replacing(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return 0;
    }
    if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    if (something_lies_at(to)) return EEXIST;
    return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

}  // namespace vellidor::db

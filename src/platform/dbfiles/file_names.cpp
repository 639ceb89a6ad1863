/*
 * Turns file names into what the system reaches by them, and tells files apart by device and inode
 * instead of by spelling. Names are made absolute first, then where_name_leads walks the links one
 * by one, so that a name whose file is not there yet still gives the path it would be made at.
 * place_of falls back on that walk when stat finds no file, and same_place compares its results.
 * No state is kept between calls, so an answer holds only for the moment it was asked. The
 * renaming at the end reports by error number, 0 being success.
 */
#include "platform/dbfiles/file_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellidor::db {

namespace {

// Where the system reaches the folder or file path names, every link and ".." on the way taken as
// the system takes them; nothing where some part of it is not there.
std::optional<QString> reached(const QString& path) {
    // Given no buffer, realpath allocates the result itself, hence the free below once the text is
    // copied.
    char* real = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!real) return std::nullopt;
    const QString at = QFile::decodeName(real);
    std::free(real);
    return at;
}

// What the link at path holds, as written in it.
QString link_text(const QString& path) {
    // readlink writes no terminating zero, so the text is cut to the length it returns; a failed
    // read gives an empty string.
    QByteArray text(PATH_MAX, '\0');
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), text.data(), size_t(text.size()));
    return length > 0 ? QFile::decodeName(text.left(length)) : QString();
}

QString in_folder(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

}  // namespace

QString name_as_read(const QString& name) {
    // Trailing slashes go so that the last part is never empty for the callers that split at the
    // last slash; "/" alone stays.
    QString at = QDir::isAbsolutePath(name) ? name : QDir::currentPath() + QLatin1Char('/') + name;
    while (at.size() > 1 && at.endsWith(QLatin1Char('/'))) at.chop(1);
    return at;
}

QString folder_reached(const QString& name) {
    const QString at = name_as_read(name);
    const qsizetype slash = at.lastIndexOf(QLatin1Char('/'));
    // For "/a.db" the slash is at 0 and left(0) would be empty, so the root is named outright.
    const QString folder = slash == 0 ? QStringLiteral("/") : at.left(slash);
    return reached(folder).value_or(folder);
}

// Example: with /data/cur.db a link to /store/a.db, the first round finds the link and the second
// adds /store/a.db to through and stops, as it is no link.
NameLeads where_name_leads(const QString& name) {
    constexpr int kMostLinks = 40;
    NameLeads leads;
    QString at = name_as_read(name);
    const std::optional<QString> file = reached(at);
    QStringList links;
    // The name itself and each link it leads to in turn: its folder as the system reaches it,
    // then its last part, which is a link or the file.
    for (int followed = 0;; ++followed) {
        const qsizetype slash = at.lastIndexOf(QLatin1Char('/'));
        const QString last = at.mid(slash + 1);
        const std::optional<QString> folder = reached(slash == 0 ? QStringLiteral("/") : at.left(slash));
        if (!folder) {
            // Nothing can be made there: the name as far as it reads.
            leads.file = at;
            if (followed > 0) leads.through << at;
            break;
        }
        // A last part of "." or ".." names a folder elsewhere than its text suggests, so the
        // system is asked where it leads.
        const QString here = last == QLatin1String(".") || last == QLatin1String("..") ? reached(at).value_or(at)
                                                                                        : in_folder(*folder, last);
        leads.file = here;
        if (followed > 0) leads.through << here;
        if (kind_at(here) != FileKind::Link) break;
        // A link met twice can never end; the count also stops a chain at its 41st link, since
        // followed starts at 0.
        if (links.contains(here) || followed == kMostLinks) {
            leads.circle = true;
            break;
        }
        links << here;
        const QString target = link_text(here);
        if (target.isEmpty()) break;
        // A relative target is read from the folder the link lies in, not from the current one:
        // "../store/a.db" in /data becomes /data/../store/a.db, whose folder the next round
        // resolves.
        at = name_as_read(QDir::isAbsolutePath(target) ? target : in_folder(*folder, target));
    }
    // The system's own answer, where the file exists, takes precedence over the walk's.
    if (file) leads.file = *file;
    return leads;
}

QString file_opened_as(const QString& name) { return where_name_leads(name).file; }

std::optional<FilePlace> place_of(const QString& name) {
    struct stat at {};
    if (::stat(QFile::encodeName(name).constData(), &at) == 0) return place_of(at);
    const QString file = where_name_leads(name).file;
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || ::stat(QFile::encodeName(slash == 0 ? QStringLiteral("/") : file.left(slash)).constData(), &at) != 0 ||
        !S_ISDIR(at.st_mode))
        return std::nullopt;
    // A file not there yet is known by its folder's device and inode plus the name it would get
    // there.
    FilePlace place = place_of(at);
    place.made_as = file.mid(slash + 1);
    return place;
}

FilePlace place_of(const struct stat& file) { return FilePlace{quint64(file.st_dev), quint64(file.st_ino), {}}; }

bool same_place(const QString& a, const QString& b) {
    const std::optional<FilePlace> first = place_of(a);
    // The first test matters: two empty optionals compare equal, and two names without a place
    // must not count as the same one.
    return first && first == place_of(b);
}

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
    // lstat looks at a link itself. Missing covers every failure, a folder that may not be
    // searched included.
    if (::lstat(QFile::encodeName(path).constData(), &at) != 0) return FileKind::Missing;
    return kind_of(at.st_mode);
}

// Inode numbers are unique only within one device, so both are compared.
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
    // lstat makes a link put under the name count as another file, even where it leads to the held
    // one.
    return ::fstat(handle, &held) == 0 && ::lstat(QFile::encodeName(name).constData(), &named) == 0 && same_file(held, named);
}

int rename_without_replacing(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return 0;
    // EINVAL and ENOSYS mean that the file system or kernel cannot rename this way; any other
    // error, EEXIST included, is the answer.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // link refuses a name already taken, so nothing is replaced here either; the old name goes
    // only once the new one stands.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return 0;
    }
    if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    if (something_lies_at(to)) return EEXIST;
    return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

}  // namespace vellidor::db

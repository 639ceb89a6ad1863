#include "upkeep/working_file.h"

#include "platform/db/db_error.h"
#include "platform/db/empty_file.h"
#include "upkeep/database_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellidor::upkeep {

namespace {

const char* tag_of(WorkingKind kind) {
    switch (kind) {
    case WorkingKind::Checked: return ".restore-";
    case WorkingKind::Keeping: return ".keep-";
    case WorkingKind::Part: return ".part-";
    }
    return "";
}

// The check a working name carries of the file it lies beside, its tag and its random part: a
// name that a person types or copies by chance does not carry it.
QString check_of(const QString& beside_name, const QString& tag, const QString& random) {
    const QByteArray marked = QByteArrayLiteral("vellidor working file\n") + beside_name.toUtf8() + '\n' + tag.toUtf8() +
                              '\n' + random.toLatin1();
    return QString::fromLatin1(QCryptographicHash::hash(marked, QCryptographicHash::Sha256).left(4).toHex());
}

// The byte of a working file whose lock is the program's hold on it: far past any file's end and
// apart from the bytes SQLite locks, so that it stands in the way of nothing else.
constexpr off_t kHoldByte = off_t(1) << 40;

// Locks the hold's byte through handle, for reading (another's hold forbids it) or for writing
// (anyone else's lock forbids it), without waiting. The lock belongs to the open file: it is let
// go when handle is closed, and no other handle of this process on the file lets it go before.
int lock_hold(int handle, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kHoldByte;
    lock.l_len = 1;
    return ::fcntl(handle, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

bool taken_by_another(int error) { return error == EAGAIN || error == EACCES; }

QString system_words(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

WorkingFile WorkingFile::make(const QString& beside, WorkingKind kind, const QString& like, const QString& doing) {
    const QString tag = QLatin1String(tag_of(kind));
    const QString beside_name = QFileInfo(beside).fileName();
    const QFileDevice::Permissions permissions =
        QFile::permissions(like) | QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // A name found taken, or a file taken away by another station's clean-up in the moment between
    // its making and its hold, is given up for another.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString random = QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        const QString path = beside + tag + random + QLatin1Char('-') + check_of(beside_name, tag, random);
        if (db::make_empty_file(path, permissions, doing) == db::MadeFile::AlreadyThere) continue;
        const int handle = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (handle < 0) {
            if (errno == ENOENT) continue;
            throw db::DbError(doing, {}, system_words(errno) + QStringLiteral("：") + QDir::toNativeSeparators(path),
                              db::DbError::Kind::WriteFailed);
        }
        // A system that keeps no locks on this disk lets the file go unheld: another station's
        // clean-up then cannot tell it from a left one, and leaves it alone.
        const int locked = lock_hold(handle, F_WRLCK);
        if (taken_by_another(locked) || !still_named(handle, path)) {
            ::close(handle);
            continue;
        }
        return WorkingFile(path, handle);
    }
    throw db::DbError(doing, {}, QStringLiteral("没有可用的文件名：") + QDir::toNativeSeparators(beside + tag),
                      db::DbError::Kind::WriteFailed);
}

WorkingFile::WorkingFile(WorkingFile&& other) noexcept
    : path_(std::exchange(other.path_, {})), handle_(std::exchange(other.handle_, -1)) {}

WorkingFile& WorkingFile::operator=(WorkingFile&& other) noexcept {
    if (this != &other) {
        remove();
        path_ = std::exchange(other.path_, {});
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

WorkingFile::~WorkingFile() { remove(); }

void WorkingFile::remove() {
    // Removed before it is let go, so that no clean-up finds it unheld under its name.
    if (!path_.isEmpty()) remove_with_companions(path_);
    let_go();
}

bool WorkingFile::rename_to(const QString& name, Existing existing, const QString& doing) {
    const QByteArray from = QFile::encodeName(path_);
    const QByteArray to = QFile::encodeName(name);
    int done = existing == Existing::Replace ? ::rename(from.constData(), to.constData())
                                             : ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    // A disk whose system cannot rename without replacing: looked at first.
    if (done != 0 && existing == Existing::Keep && (errno == EINVAL || errno == ENOSYS)) {
        struct stat st {};
        if (::lstat(to.constData(), &st) == 0) return false;
        done = ::rename(from.constData(), to.constData());
    }
    if (done != 0) {
        const int error = errno;
        if (error == EEXIST && existing == Existing::Keep) return false;
        // A file of another user's in a folder that keeps each user's files to their owner.
        const bool refused = error == EACCES || error == EPERM;
        const bool disk = error == ENOSPC || error == EDQUOT || error == EIO;
        throw db::DbError(doing, {}, system_words(error) + QStringLiteral("：") + QDir::toNativeSeparators(name),
                          refused ? db::DbError::Kind::NotPermitted
                                  : (disk ? db::DbError::Kind::WriteFailed : db::DbError::Kind::Failed),
                          refused ? QStringLiteral("没有替换文件 %1 的权限").arg(QDir::toNativeSeparators(name)) : QString());
    }
    let_go();
    return true;
}

void WorkingFile::let_go() {
    if (handle_ >= 0) ::close(handle_);
    handle_ = -1;
    path_.clear();
}

std::optional<QString> working_file_named(const QString& beside, const QString& name) {
    const QFileInfo info(beside);
    static const QRegularExpression shape(
        QStringLiteral("^(.*)(\\.restore-|\\.keep-|\\.part-)([0-9a-f]{16})-([0-9a-f]{8})(?:-journal|-wal|-shm)?$"));
    const QRegularExpressionMatch match = shape.match(name);
    if (!match.hasMatch() || match.captured(1) != info.fileName() ||
        match.captured(4) != check_of(info.fileName(), match.captured(2), match.captured(3)))
        return std::nullopt;
    return info.dir().filePath(match.captured(1) + match.captured(2) + match.captured(3) + QLatin1Char('-') +
                               match.captured(4));
}

Held held_elsewhere(int handle) {
    const int locked = lock_hold(handle, F_RDLCK);
    if (locked == 0) return Held::No;
    return taken_by_another(locked) ? Held::Yes : Held::Unknown;
}

bool still_named(int handle, const QString& name) {
    struct stat held {};
    struct stat named {};
    return ::fstat(handle, &held) == 0 && ::lstat(QFile::encodeName(name).constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace vellidor::upkeep

#include "upkeep/working_file.h"

#include "platform/dbfiles/db_error.h"
#include "platform/dbfiles/empty_file.h"
#include "platform/dbfiles/file_names.h"
#include "platform/dbfiles/side_files.h"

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

std::function<void(const QString&)>& working_file_making() {
    static std::function<void(const QString&)> hook;
    return hook;
}

// A working file's name taken apart: the file it lies beside, its tag, its random part and its
// check; nothing where the name does not carry the check of the rest.
struct WorkingName {
    QString beside_name;
    QString tag;
    QString random;
};
std::optional<WorkingName> working_name(const QString& name) {
    static const QRegularExpression shape(
        QStringLiteral("^(.*)(\\.restore-|\\.keep-|\\.part-)([0-9a-f]{16})-([0-9a-f]{8})(?:-journal|-wal|-shm)?$"));
    const QRegularExpressionMatch match = shape.match(name);
    if (!match.hasMatch() || match.captured(4) != check_of(match.captured(1), match.captured(2), match.captured(3)))
        return std::nullopt;
    return WorkingName{match.captured(1), match.captured(2), match.captured(3)};
}

}  // namespace

WorkingFile::WorkingFile(QString path, db::FileHandle handle) : path_(std::move(path)), handle_(std::move(handle)) {}

WorkingFile WorkingFile::make(const QString& beside, WorkingKind kind, QFileDevice::Permissions like, const QString& doing) {
    const QString tag = QLatin1String(tag_of(kind));
    const QString beside_name = QFileInfo(beside).fileName();
    const QFileDevice::Permissions permissions = like | QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Held before it bears its name; a system that keeps no locks on this disk lets the file go
    // unheld, and another station's clean-up then cannot tell it from a left one and leaves it.
    QString path;
    const auto hold = [&path](int handle) {
        if (working_file_making()) working_file_making()(path);
        return !taken_by_another(lock_hold(handle, F_WRLCK));
    };
    // A name found taken, or (where the disk cannot make a file before naming it) a file taken away
    // by another station's clean-up in the moment between its making and its hold, is given up
    // for another.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString random = QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        path = beside + tag + random + QLatin1Char('-') + check_of(beside_name, tag, random);
        std::optional<db::FileHandle> made;
        try {
            made = db::make_empty_file(path, permissions, doing, hold);
        } catch (const db::DbError& e) {
            // A backup's copy is told of as the target the user chose.
            if (kind == WorkingKind::Part) throw e.told_of(path, beside);
            throw;
        }
        if (!made || !db::still_named(made->get(), path)) continue;
        return WorkingFile(path, std::move(*made));
    }
    throw db::DbError(doing, {}, QStringLiteral("没有可用的文件名：") + QDir::toNativeSeparators(beside + tag),
                      db::DbError::Kind::WriteFailed);
}

WorkingFile::WorkingFile(WorkingFile&& other) noexcept
    : path_(std::exchange(other.path_, {})), handle_(std::exchange(other.handle_, std::nullopt)) {}

WorkingFile& WorkingFile::operator=(WorkingFile&& other) noexcept {
    if (this != &other) {
        remove();
        path_ = std::exchange(other.path_, {});
        handle_ = std::exchange(other.handle_, std::nullopt);
    }
    return *this;
}

WorkingFile::~WorkingFile() { remove(); }

void WorkingFile::remove() {
    // Removed before it is let go, so that no clean-up finds it unheld under its name.
    if (!path_.isEmpty()) db::remove_with_side_files(path_);
    let_go();
}

bool WorkingFile::rename_to(const QString& name, Existing existing, const QString& doing) {
    const int error = existing == Existing::Replace
                          ? (::rename(QFile::encodeName(path_).constData(), QFile::encodeName(name).constData()) == 0 ? 0 : errno)
                          : db::rename_without_replacing(path_, name);
    if (error == EEXIST && existing == Existing::Keep) return false;
    if (error != 0) {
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
    handle_.reset();
    path_.clear();
}

bool is_working_file_name(const QString& path) { return working_name(QFileInfo(path).fileName()).has_value(); }

std::optional<QString> working_file_named(const QString& beside, const QString& name) {
    const QFileInfo info(beside);
    const std::optional<WorkingName> parts = working_name(name);
    if (!parts || parts->beside_name != info.fileName()) return std::nullopt;
    return QDir(db::folder_reached(beside))
        .filePath(parts->beside_name + parts->tag + parts->random + QLatin1Char('-') +
                  check_of(parts->beside_name, parts->tag, parts->random));
}

Held held_elsewhere(int handle) {
    const int locked = lock_hold(handle, F_RDLCK);
    if (locked == 0) return Held::No;
    return taken_by_another(locked) ? Held::Yes : Held::Unknown;
}


void test_seam::set_working_file_making(std::function<void(const QString& path)> hook) {
    working_file_making() = std::move(hook);
}

}  // namespace vellidor::upkeep

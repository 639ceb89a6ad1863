#include "platform/dbfiles/empty_file.h"

#include "platform/dbfiles/database_file.h"
#include "platform/dbfiles/db_error.h"
#include "platform/dbfiles/file_names.h"
#include "platform/dbfiles/file_rights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellidor::db {

namespace {

const std::pair<QFileDevice::Permission, mode_t> kPermissionBits[] = {
    {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
    {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
    {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH}};

mode_t mode_of(QFileDevice::Permissions permissions) {
    mode_t mode = 0;
    for (const auto& [permission, bit] : kPermissionBits)
        if (permissions.testFlag(permission)) mode |= bit;
    return mode;
}

QString system_words(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The failing disk under a new file in folder, as a person is told of it: the folder, and what to do.
QString failing_folder(const QString& folder) { return QStringLiteral("文件夹 %1").arg(QDir::toNativeSeparators(folder)); }
const QString kFailingDiskRemedy =
    QStringLiteral("请检查该磁盘（U 盘或移动硬盘）是否插好，拔下后重新连接再试，或改用其他磁盘");

// Why a new file could not be made in folder, told by the system's error number.
DbError not_made(const QString& path, int error, const QString& doing) {
    const QString folder = folder_reached(path);
    const QString shown_folder = QDir::toNativeSeparators(folder);
    const QString engine = system_words(error) + QStringLiteral("：") + QDir::toNativeSeparators(path);
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return DbError(doing, path, engine, DbError::Kind::Failed, QStringLiteral("文件夹 %1 不存在").arg(shown_folder),
                       QStringLiteral("请检查该文件夹的位置是否正确，移动磁盘是否已经插好"));
    case EACCES:
    case EPERM: return DbError(doing, path, engine, DbError::Kind::NotPermitted, folder_not_writable(folder));
    case EROFS:
        return DbError(doing, path, engine, DbError::Kind::NotPermitted,
                       QStringLiteral("文件夹 %1 所在的磁盘是只读的，不能写入").arg(shown_folder));
    case EIO:
        return disk_fails(failing_folder(folder), folder, doing, engine, kFailingDiskRemedy);
    case ENOSPC:
    case EDQUOT: return DbError(doing, path, engine, DbError::Kind::WriteFailed);
    default: return DbError(doing, path, engine, DbError::Kind::Failed);
    }
}

// Gives the file at handle the permissions asked, where the disk keeps permissions at all: a disk
// that keeps none (a FAT stick) refuses the change, saying it cannot (ENOSYS, EOPNOTSUPP), or shows
// a file this user has just made as another user's (mounted for every account). Throws DbError
// where the change is refused for another reason.
void set_permissions(int handle, mode_t mode, const QString& path, const QString& doing) {
    if (::fchmod(handle, mode) == 0) return;
    const int error = errno;
    if (error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP) return;
    struct stat made {};
    if (::fstat(handle, &made) == 0 && made.st_uid != ::geteuid()) return;
    throw DbError(doing, path, system_words(error) + QStringLiteral("：") + QDir::toNativeSeparators(path),
                  DbError::Kind::NotPermitted,
                  QStringLiteral("不能设置文件 %1 的权限（%2）").arg(QDir::toNativeSeparators(path), system_words(error)));
}

// The file made without a name and named once ready. Nothing where the disk cannot make a file
// without a name, or cannot give it one afterwards (the file is then made under its name), where
// something lies under the name, or where before_named gave the file up: done says that the
// making is over, in these last two cases.
std::optional<FileHandle> made_apart(const QString& path, mode_t mode, const QString& doing,
                                     const std::function<bool(int)>& before_named, bool& done) {
    done = false;
    const QByteArray folder = QFile::encodeName(folder_reached(path));
    FileHandle file(::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (file.get() < 0) {
        const int error = errno;
        if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL) return std::nullopt;
        throw not_made(path, error, doing);
    }
    set_permissions(file.get(), mode, path, doing);
    if (before_named && !before_named(file.get())) {
        done = true;
        return std::nullopt;
    }
    const QByteArray self = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(file.get());
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_FOLLOW) == 0) {
        done = true;
        return file;
    }
    // Something lies under the name: it stays as it is, and the nameless file goes with its
    // descriptor. Any other refusal (no /proc) leaves the making to the name.
    if (errno == EEXIST) done = true;
    return std::nullopt;
}

}  // namespace

QFileDevice::Permissions permissions_of(unsigned mode) {
    QFileDevice::Permissions permissions;
    for (const auto& [permission, bit] : kPermissionBits)
        if (mode & bit) permissions |= permission;
    return permissions;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        if (handle_ >= 0) ::close(handle_);
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

FileHandle::~FileHandle() {
    if (handle_ >= 0) ::close(handle_);
}

std::optional<FileHandle> make_empty_file(const QString& path, QFileDevice::Permissions permissions, const QString& doing,
                                          const std::function<bool(int handle)>& before_named) {
    const mode_t mode = mode_of(permissions);
    // Asked of the file layer, as every connection's right is: a folder this user may not write.
    const QString folder = folder_reached(path);
    if (QFileInfo(folder).isDir() && !may_write(folder))
        throw DbError(doing, path, system_words(EACCES) + QStringLiteral("：") + QDir::toNativeSeparators(path),
                      DbError::Kind::NotPermitted, folder_not_writable(folder));
    bool done = false;
    if (auto made = made_apart(path, mode, doing, before_named, done)) return made;
    if (done) return std::nullopt;
    // Made only where nothing lies under the name, a link not followed, nothing waited on.
    const QByteArray name = QFile::encodeName(path);
    FileHandle file(::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, S_IRUSR | S_IWUSR));
    if (file.get() < 0) {
        const int error = errno;
        if (error == EEXIST || error == ELOOP) return std::nullopt;
        throw not_made(path, error, doing);
    }
    // From here the file is this call's own: a failure takes it away again, while it is still the
    // file under the name.
    const auto take_away = [&] {
        if (still_named(file.get(), path)) ::unlink(name.constData());
    };
    try {
        set_permissions(file.get(), mode, path, doing);
    } catch (const DbError&) {
        take_away();
        throw;
    }
    if (before_named && !before_named(file.get())) {
        take_away();
        return std::nullopt;
    }
    return file;
}

std::optional<DbError> failing_disk_of_new_file(const QString& file, const QString& doing) {
    return failing_disk_under(file, failing_folder(folder_reached(file)), doing, kFailingDiskRemedy);
}

int make_new_file(const QString& path) {
    const int handle = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle < 0) return errno;
    ::close(handle);
    return 0;
}

std::optional<FileHandle> open_as_it_lies(const QString& path, int& error) {
    FileHandle file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    error = file.get() < 0 ? errno : 0;
    if (error != 0) return std::nullopt;
    return file;
}

}  // namespace vellidor::db

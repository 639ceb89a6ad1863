#include "platform/dbfiles/layer_file.h"

#include "platform/dbfiles/db_error.h"
#include "platform/dbfiles/file_names.h"
#include "platform/dbfiles/file_rights.h"
#include "platform/dbfiles/files_in_use.h"
#include "platform/dbfiles/system_calls.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vellidor::db {

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

LayerFile::LayerFile(const QString& path, Mode mode, Trying)
    : vfs_(sqlite3_vfs_find(nullptr)),
      // SQLite keeps the name it opens a file by until the file is closed; a ".." in it is the
      // system's to take, after any link before it.
      name_(QFile::encodeName(name_as_read(path))),
      path_(path) {
    replace_sqlite_system_calls();
    if (const std::optional<FileInUse> in_use = database_file_in_use(path);
        in_use && in_use->part == FileInUse::Part::Index) {
        index_ = in_use->file;
        code_ = SQLITE_CANTOPEN;
        system_error_ = EBUSY;
        return;
    }
    space_.resize(std::size_t(vfs_->szOsFile) / sizeof(long long) + 1);
    file_ = reinterpret_cast<sqlite3_file*>(space_.data());
    // Opened as a database is: the locks the layer takes are then SQLite's own, counted with
    // those of this process's connections of the file.
    const int flags = (mode == Mode::Read ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_MAIN_DB;
    take_descriptor_asked_on_this_thread();
    code_ = vfs_->xOpen(vfs_, name_.constData(), file_, flags, nullptr);
    const int asked = take_descriptor_asked_on_this_thread();
    if (code_ == SQLITE_OK) {
        descriptor_ = asked;
        return;
    }
    system_error_ = errno;
    if (file_->pMethods) file_->pMethods->xClose(file_);
    file_ = nullptr;
}

LayerFile::LayerFile(const QString& path, Mode mode, QString doing) : LayerFile(path, mode, Trying{}) {
    doing_ = std::move(doing);
    if (opened()) return;
    if (index_)
        throw DbError(doing_, {}, QStringLiteral("index of an open database：") + shown(path_), DbError::Kind::Failed,
                      *index_ == name_as_read(path_)
                          ? QStringLiteral("文件 %1 是正在使用的数据库的日志文件，不能另行打开").arg(shown(path_))
                          : QStringLiteral("文件 %1 是正在使用的数据库的日志文件 %2 的另一个文件名，不能另行打开")
                                .arg(shown(path_), shown(*index_)));
    // A file this user may not read, or in a folder it may not enter, is named as that.
    if (const auto refused = refused_right(path_, FailedAt::Opening, code_, system_error_, doing_,
                                           QString::fromUtf8(sqlite3_errstr(code_)) + QStringLiteral("：") + shown(path_)))
        throw *refused;
    fail(code_);
}

LayerFile::~LayerFile() {
    if (!file_ || !file_->pMethods) return;
    // Let go of first: the layer may keep the descriptor open past its close here, and hand it to
    // the next connection opening the file.
    unmark();
    if (locked_) file_->pMethods->xUnlock(file_, SQLITE_LOCK_NONE);
    file_->pMethods->xClose(file_);
}

bool LayerFile::locked_elsewhere(qint64 first, qint64 length) const {
    if (descriptor_ < 0) return false;
    struct flock asked {};
    const auto ask = [&](int command) {
        asked = {};
        asked.l_type = F_WRLCK;
        asked.l_whence = SEEK_SET;
        asked.l_start = first;
        asked.l_len = length;
        return ::fcntl(descriptor_, command, &asked);
    };
    // Locks of a description where the disk keeps them, else ordinary ones: each kind holds the
    // other out, and both are told.
    int done = ask(F_OFD_GETLK);
    if (done != 0 && errno == EINVAL) done = ask(F_GETLK);
    return done == 0 && asked.l_type != F_UNLCK;
}

bool LayerFile::lock_exclusively() { return lock_shared() && file_->pMethods->xLock(file_, SQLITE_LOCK_EXCLUSIVE) == SQLITE_OK; }

bool LayerFile::lock_shared() {
    locked_ = locked_ || file_->pMethods->xLock(file_, SQLITE_LOCK_SHARED) == SQLITE_OK;
    return locked_;
}

LayerFile::Mark LayerFile::mark(qint64 at, bool exclusive) {
    if (descriptor_ < 0) return Mark::NotKept;
    struct flock asked {};
    asked.l_type = exclusive ? F_WRLCK : F_RDLCK;
    asked.l_whence = SEEK_SET;
    asked.l_start = at;
    asked.l_len = 1;
    if (::fcntl(descriptor_, F_OFD_SETLK, &asked) == 0) {
        marked_ = at;
        return Mark::Taken;
    }
    // Another description's lock holds it; anything else (a disk that keeps no locks of a
    // description, a file opened for reading alone asked for a write lock) is a lock not kept.
    return errno == EAGAIN || errno == EACCES ? Mark::HeldElsewhere : Mark::NotKept;
}

void LayerFile::unmark() {
    if (!marked_) return;
    struct flock asked {};
    asked.l_type = F_UNLCK;
    asked.l_whence = SEEK_SET;
    asked.l_start = *std::exchange(marked_, std::nullopt);
    asked.l_len = 1;
    ::fcntl(descriptor_, F_OFD_SETLK, &asked);
}

void LayerFile::fail(int code) const {
    throw DbError(doing_, {},
                  QString::fromUtf8(sqlite3_errstr(code)) + QStringLiteral("：") + QDir::toNativeSeparators(path_),
                  failure_kind(code));
}

qint64 LayerFile::size() const {
    sqlite3_int64 size = 0;
    if (const int code = file_->pMethods->xFileSize(file_, &size); code != SQLITE_OK) fail(code);
    return size;
}

QByteArray LayerFile::read(qint64 offset, int length) const {
    const qint64 available = std::max<qint64>(0, std::min<qint64>(length, size() - offset));
    QByteArray bytes(int(available), Qt::Uninitialized);
    if (available == 0) return bytes;
    if (const int code = file_->pMethods->xRead(file_, bytes.data(), int(available), offset); code != SQLITE_OK)
        fail(code);
    return bytes;
}

int LayerFile::read_error(qint64 offset, int length) const {
    QByteArray bytes(length, Qt::Uninitialized);
    const int code = file_->pMethods->xRead(file_, bytes.data(), length, offset);
    if (code == SQLITE_OK || code == SQLITE_IOERR_SHORT_READ) return 0;
    int error = 0;
    file_->pMethods->xFileControl(file_, SQLITE_FCNTL_LAST_ERRNO, &error);
    return error != 0 ? error : EIO;
}

void LayerFile::write(qint64 offset, const QByteArray& bytes) {
    if (const int code = file_->pMethods->xWrite(file_, bytes.constData(), int(bytes.size()), offset); code != SQLITE_OK)
        fail(code);
}

void LayerFile::truncate(qint64 size) {
    if (const int code = file_->pMethods->xTruncate(file_, size); code != SQLITE_OK) fail(code);
}

void LayerFile::sync() {
    if (const int code = file_->pMethods->xSync(file_, SQLITE_SYNC_FULL); code != SQLITE_OK) fail(code);
}

bool LayerFile::has_moved() const {
    int moved = 0;
    return file_->pMethods->xFileControl(file_, SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved != 0;
}

std::optional<FilePlace> LayerFile::held_place() const {
    struct stat held {};
    if (!file_ || descriptor_ < 0 || ::fstat(descriptor_, &held) != 0) return std::nullopt;
    return place_of(held);
}

}  // namespace vellidor::db

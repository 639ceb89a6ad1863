#include "failing_disk.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <utility>

namespace vellidor::test {

namespace {

struct State {
    int refused = 0;
    int code = SQLITE_OK;
    QByteArray sync_path;  // the log whose commit's sync fails, when set
    bool frames_written = false;
    int sync_code = SQLITE_OK;
    bool lasting = false;
    int refusals = 0;
    QHash<QByteArray, FailingDisk::Right> denied;  // by the name SQLite gives the file or folder
    QList<QByteArray> not_entered;                  // folders this user may not enter
    QByteArray written_path;                        // the file whose first write runs on_write
    std::function<void()> on_write;
    QByteArray index_path;  // the database whose index's first opening runs on_index
    std::function<void()> on_index;
    QByteArray opened_path;  // the file whose next opening runs on_open
    std::function<void()> on_open;
    QByteArray asked_path;  // the file whose next question of rights runs on_asked
    std::function<void()> on_asked;
    QHash<QByteArray, int> openings_refused;  // by name: how many more openings fail
};

State& state() {
    static State s;
    return s;
}

sqlite3_vfs* g_real = nullptr;

// A write-ahead log begins with a header of this size, synced on its own before any frame.
constexpr sqlite3_int64 kLogHeader = 32;

// A file of the wrapping layer: its own header, then the system's file. SQLite keeps the name it
// opened the file by unchanged until the file is closed, so the path is that name, whatever its
// length; a file without a name (a temporary one) has none.
struct File {
    sqlite3_file base;
    sqlite3_file* real;
    const char* path;
    enum class Index { NotMapped, Writable, ReadOnly } index;  // the log's index of a database file
};

sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

// True when f is the log whose commit's sync is to fail.
bool is_sync_target(sqlite3_file* f) {
    const char* path = reinterpret_cast<File*>(f)->path;
    return path && !state().sync_path.isEmpty() && state().sync_path == path;
}

bool refused(int what) {
    State& s = state();
    if (!(s.refused & what)) return false;
    ++s.refusals;
    return true;
}

int refuse(int what) { return refused(what) ? state().code : SQLITE_OK; }

// SQLite names files by their full path with links followed; a folder by its own.
QByteArray sqlite_name(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir()) return QFile::encodeName(info.canonicalFilePath());
    return QFile::encodeName(QFileInfo(info.absolutePath()).canonicalFilePath() + QLatin1Char('/') + info.fileName());
}

bool denied(const QByteArray& name, FailingDisk::Right right) {
    State& s = state();
    const auto it = s.denied.constFind(name);
    if (it == s.denied.constEnd() || *it != right) return false;
    ++s.refusals;
    return true;
}

// Whether name lies in a folder this user may not enter.
bool behind_folder_not_entered(const char* name) {
    if (!name) return false;
    const QByteArray path(name);
    for (const QByteArray& folder : state().not_entered) {
        if (path.startsWith(folder + '/')) {
            ++state().refusals;
            return true;
        }
    }
    return false;
}

// Whether a file may be made beside name, in its folder.
bool folder_may_only_read(const QByteArray& name) {
    const qsizetype slash = name.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? name.left(slash) : QByteArray("/");
    return denied(folder, FailingDisk::Right::MayOnlyRead) || denied(folder, FailingDisk::Right::MayNotRead);
}

// The system's layer refuses a file it may not open with no more than SQLite's code; the reason is
// in the error number.
int refused_with(int code, int error_number) {
    errno = error_number;
    return code;
}

int x_close(sqlite3_file* f) {
    sqlite3_file* real = real_of(f);
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    return rc;
}
int x_read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    return real_of(f)->pMethods->xRead(real_of(f), buf, n, off);
}
int x_write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    State& s = state();
    if (s.on_write && reinterpret_cast<File*>(f)->path && s.written_path == reinterpret_cast<File*>(f)->path) {
        const std::function<void()> act = std::exchange(s.on_write, {});
        act();
    }
    if (const int rc = refuse(FailingDisk::Writes)) return rc;
    if (off >= kLogHeader && is_sync_target(f)) s.frames_written = true;
    return real_of(f)->pMethods->xWrite(real_of(f), buf, n, off);
}
int x_truncate(sqlite3_file* f, sqlite3_int64 size) {
    if (const int rc = refuse(FailingDisk::Writes)) return rc;
    return real_of(f)->pMethods->xTruncate(real_of(f), size);
}
int x_sync(sqlite3_file* f, int flags) {
    State& s = state();
    if (s.frames_written && is_sync_target(f)) {
        const int code = s.sync_code;
        s.sync_path.clear();
        s.frames_written = false;
        if (s.lasting) {
            s.refused = FailingDisk::Everything;
            s.code = SQLITE_IOERR;
        }
        ++s.refusals;
        return code;
    }
    if (const int rc = refuse(FailingDisk::Syncs)) return rc;
    return real_of(f)->pMethods->xSync(real_of(f), flags);
}
int x_file_size(sqlite3_file* f, sqlite3_int64* size) { return real_of(f)->pMethods->xFileSize(real_of(f), size); }
int x_lock(sqlite3_file* f, int level) { return real_of(f)->pMethods->xLock(real_of(f), level); }
int x_unlock(sqlite3_file* f, int level) { return real_of(f)->pMethods->xUnlock(real_of(f), level); }
int x_check_reserved(sqlite3_file* f, int* out) { return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out); }
int x_file_control(sqlite3_file* f, int op, void* arg) {
    return real_of(f)->pMethods->xFileControl(real_of(f), op, arg);
}
int x_sector_size(sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); }
int x_device(sqlite3_file* f) { return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f)); }
// The index is opened at the first mapping, as the system's layer opens it: one this user may only
// read is mapped for reading alone (SQLITE_READONLY with the region), one it may not read, or
// cannot make, is not opened.
int x_shm_map(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    File* file = reinterpret_cast<File*>(f);
    if (file->index == File::Index::NotMapped && file->path) {
        if (state().on_index && state().index_path == file->path) {
            const std::function<void()> act = std::exchange(state().on_index, {});
            act();
        }
        const QByteArray index = QByteArray(file->path) + "-shm";
        const bool exists = QFileInfo::exists(QFile::decodeName(index));
        if (exists && denied(index, FailingDisk::Right::MayNotRead)) return refused_with(SQLITE_CANTOPEN, EACCES);
        if (!exists && folder_may_only_read(index)) return refused_with(SQLITE_CANTOPEN, ENOENT);
        file->index = denied(index, FailingDisk::Right::MayOnlyRead) ? File::Index::ReadOnly : File::Index::Writable;
    }
    // A full disk lets the index be made but not grown: the system's layer opens it, then fails
    // to write past its end.
    if (extend && file->path && (state().refused & FailingDisk::IndexGrowth) &&
        QFileInfo(QFile::decodeName(QByteArray(file->path) + "-shm")).size() < qint64(region + 1) * size &&
        refused(FailingDisk::IndexGrowth)) {
        void volatile* none = nullptr;
        real_of(f)->pMethods->xShmMap(real_of(f), region, size, 0, &none);
        *out = nullptr;
        return refused_with(SQLITE_IOERR_SHMSIZE, state().code == SQLITE_FULL ? ENOSPC : EIO);
    }
    const int rc = real_of(f)->pMethods->xShmMap(real_of(f), region, size, extend, out);
    return rc == SQLITE_OK && file->index == File::Index::ReadOnly ? SQLITE_READONLY : rc;
}
int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
    return real_of(f)->pMethods->xShmLock(real_of(f), offset, n, flags);
}
void x_shm_barrier(sqlite3_file* f) { real_of(f)->pMethods->xShmBarrier(real_of(f)); }
int x_shm_unmap(sqlite3_file* f, int remove) { return real_of(f)->pMethods->xShmUnmap(real_of(f), remove); }
int x_fetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
    return real_of(f)->pMethods->xFetch(real_of(f), off, n, out);
}
int x_unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return real_of(f)->pMethods->xUnfetch(real_of(f), off, p); }

const sqlite3_io_methods kMethods = {3,           x_close,        x_read,          x_write,           x_truncate,
                                     x_sync,      x_file_size,    x_lock,          x_unlock,          x_check_reserved,
                                     x_file_control, x_sector_size, x_device,      x_shm_map,         x_shm_lock,
                                     x_shm_barrier, x_shm_unmap,  x_fetch,         x_unfetch};

int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
    File* file = reinterpret_cast<File*>(f);
    std::memset(file, 0, sizeof(File));
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->path = name;
    if (state().on_open && name && state().opened_path == name) {
        const std::function<void()> act = std::exchange(state().on_open, {});
        act();
    }
    if (behind_folder_not_entered(name)) return refused_with(SQLITE_CANTOPEN, EACCES);
    const bool is_new = !name || !QFileInfo::exists(QFile::decodeName(name));
    const bool journal = flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL);
    if (is_new && (flags & SQLITE_OPEN_CREATE)) {
        // With the system's error number of a full disk, or of a broken one.
        if (refuse(FailingDisk::NewFiles))
            return refused_with(SQLITE_CANTOPEN, state().code == SQLITE_FULL ? ENOSPC : EIO);
        // What the system's layer says of a journal or log it may not make in the folder, and of
        // any other file: it tries to open it for reading alone, which finds no file.
        if ((journal && refused(FailingDisk::ReadOnlyFolder)) || (name && folder_may_only_read(name)))
            return journal ? refused_with(SQLITE_READONLY_DIRECTORY, EACCES) : refused_with(SQLITE_CANTOPEN, ENOENT);
    }
    if (!is_new && name && denied(name, FailingDisk::Right::MayNotRead)) return refused_with(SQLITE_CANTOPEN, EACCES);
    if (name && (flags & SQLITE_OPEN_MAIN_DB)) {
        State& s = state();
        if (const auto it = s.openings_refused.find(name); it != s.openings_refused.end() && *it > 0) {
            --*it;
            ++s.refusals;
            return refused_with(SQLITE_CANTOPEN, EACCES);
        }
    }
    // The system's layer opens a file it may not write for reading alone.
    if (!is_new && (flags & SQLITE_OPEN_READWRITE) &&
        (((flags & SQLITE_OPEN_MAIN_DB) && refused(FailingDisk::ReadOnlyFiles)) ||
         (name && denied(name, FailingDisk::Right::MayOnlyRead))))
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    const int rc = g_real->xOpen(g_real, name, file->real, flags, out_flags);
    // SQLite closes a file it could not open through its methods only when they are set.
    file->base.pMethods = file->real->pMethods ? &kMethods : nullptr;
    return rc;
}

int x_delete(sqlite3_vfs*, const char* name, int sync_dir) {
    if (const int rc = refuse(FailingDisk::Removals)) return rc;
    return g_real->xDelete(g_real, name, sync_dir);
}
int x_access(sqlite3_vfs*, const char* name, int flags, int* out) {
    if (flags == SQLITE_ACCESS_READWRITE && name && state().on_asked && state().asked_path == name) {
        // Taken out first: act may heal the disk, which drops what the disk holds.
        const std::function<void()> act = std::exchange(state().on_asked, {});
        act();
    }
    if (behind_folder_not_entered(name)) {
        *out = 0;
        return SQLITE_OK;
    }
    if (flags == SQLITE_ACCESS_READWRITE &&
        (denied(name, FailingDisk::Right::MayOnlyRead) || denied(name, FailingDisk::Right::MayNotRead))) {
        *out = 0;
        return SQLITE_OK;
    }
    return g_real->xAccess(g_real, name, flags, out);
}
int x_full_pathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_real->xFullPathname(g_real, name, n, out);
}
void* x_dl_open(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void x_dl_error(sqlite3_vfs*, int n, char* out) { g_real->xDlError(g_real, n, out); }
void (*x_dl_sym(sqlite3_vfs*, void* h, const char* sym))(void) { return g_real->xDlSym(g_real, h, sym); }
void x_dl_close(sqlite3_vfs*, void* h) { g_real->xDlClose(g_real, h); }
int x_randomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int x_sleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int x_current_time(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int x_last_error(sqlite3_vfs*, int n, char* out) { return g_real->xGetLastError(g_real, n, out); }
int x_current_time64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }

sqlite3_vfs g_vfs;

}  // namespace

FailingDisk::FailingDisk() {
    g_real = sqlite3_vfs_find(nullptr);
    g_vfs = sqlite3_vfs{};
    g_vfs.iVersion = 2;
    g_vfs.szOsFile = int(sizeof(File)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "failing_disk";
    g_vfs.xOpen = x_open;
    g_vfs.xDelete = x_delete;
    g_vfs.xAccess = x_access;
    g_vfs.xFullPathname = x_full_pathname;
    g_vfs.xDlOpen = x_dl_open;
    g_vfs.xDlError = x_dl_error;
    g_vfs.xDlSym = x_dl_sym;
    g_vfs.xDlClose = x_dl_close;
    g_vfs.xRandomness = x_randomness;
    g_vfs.xSleep = x_sleep;
    g_vfs.xCurrentTime = x_current_time;
    g_vfs.xGetLastError = x_last_error;
    g_vfs.xCurrentTimeInt64 = x_current_time64;
    sqlite3_vfs_register(&g_vfs, 1);
}

FailingDisk& FailingDisk::instance() {
    static FailingDisk disk;
    return disk;
}

void FailingDisk::fail(int refused, int code) {
    State& s = state();
    s.refused = refused;
    s.code = code;
}

void FailingDisk::fail_sync_of(const QString& path, int code, bool lasting) {
    State& s = state();
    s.sync_path = sqlite_name(path);
    s.sync_code = code;
    s.lasting = lasting;
}

void FailingDisk::deny(const QString& path, Right right) {
    if (right == Right::MayNotEnter) state().not_entered << sqlite_name(path);
    else state().denied.insert(sqlite_name(path), right);
}

void FailingDisk::when_writing(const QString& path, std::function<void()> act) {
    State& s = state();
    s.written_path = sqlite_name(path);
    s.on_write = std::move(act);
}

void FailingDisk::when_opening_index(const QString& path, std::function<void()> act) {
    State& s = state();
    s.index_path = sqlite_name(path);
    s.on_index = std::move(act);
}

void FailingDisk::when_opening(const QString& path, std::function<void()> act) {
    State& s = state();
    s.opened_path = sqlite_name(path);
    s.on_open = std::move(act);
}

void FailingDisk::when_asked(const QString& path, std::function<void()> act) {
    State& s = state();
    s.asked_path = sqlite_name(path);
    s.on_asked = std::move(act);
}

void FailingDisk::refuse_opening(const QString& path, int times) { state().openings_refused.insert(sqlite_name(path), times); }

void FailingDisk::heal() { state() = State{}; }

int FailingDisk::refusing(int refused, int code, const std::function<void()>& act) {
    fail(refused, code);
    try {
        act();
    } catch (...) {
        // The disk is healed whatever the action does: a test that fails on its way out must not
        // leave the next one a failing disk.
        heal();
        throw;
    }
    const int count = refusals();
    heal();
    return count;
}

int FailingDisk::refusals() const { return state().refusals; }

}  // namespace vellidor::test

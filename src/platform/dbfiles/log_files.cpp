#include "platform/dbfiles/log_files.h"

#include "platform/dbfiles/file_names.h"
#include "platform/dbfiles/file_rights.h"
#include "platform/dbfiles/layer_file.h"
#include "platform/dbfiles/side_files.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace vellidor::db {

namespace {


// One state of a file, as one look at it finds it: whether it lies there, which file it is, its
// owner and permission bits and its size.
struct FileState {
    bool there = false;
    quint64 device = 0;
    quint64 inode = 0;
    uint owner = 0;
    uint group = 0;
    int mode = -1;
    qint64 size = 0;
    bool operator==(const FileState&) const = default;
};

FileState state_of(const QString& path) {
    FileState state;
#ifdef Q_OS_UNIX
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return state;
    state = {true, quint64(info.st_dev), quint64(info.st_ino), uint(info.st_uid), uint(info.st_gid),
             int(info.st_mode & 0777), qint64(info.st_size)};
#else
    const QFileInfo info(path);
    if (!info.exists()) return state;
    state = {true, 0, 0, info.ownerId(), info.groupId(), int(info.permissions()), info.size()};
#endif
    return state;
}

}  // namespace

LogFiles log_files_of(const QString& file) {
    const QString path = file_opened_as(file);
    return {QFileInfo::exists(log_of(path)), QFileInfo::exists(index_of(path))};
}

void remove_log_files_made(const QString& file, LogFiles before) {
    const QString path = file_opened_as(file);
    const LogFiles now = log_files_of(path);
    const bool made_log = !before.log && now.log;
    const bool made_index = !before.index && now.index;
    if (!made_log && !made_index) return;
    LayerFile db(path, LayerFile::Mode::Write, LayerFile::Trying{});
    if (!db.opened() || !db.lock_exclusively()) return;
    // No connection has the file open: the index holds nothing another would miss, and a log
    // that is empty holds no commit.
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (made_index) vfs->xDelete(vfs, QFile::encodeName(index_of(path)).constData(), 0);
    if (made_log && QFileInfo(log_of(path)).size() == 0) vfs->xDelete(vfs, QFile::encodeName(log_of(path)).constData(), 0);
}

bool log_files_settling(const QString& file) {
    const QString path = file_opened_as(file);
    const int db_mode = state_of(path).mode;
    const QString folder = QFileInfo(path).absolutePath();
    for (const QString& f : {log_of(path), index_of(path)}) {
        const FileState seen = state_of(f);
        if (seen.there) {
            // SQLite makes them with the maker's umask and then gives them the database file's
            // permissions while they are still empty.
            if (seen.size == 0 && seen.mode != db_mode) continue;
            if (may_write(f)) continue;
            // The right is asked a moment after the look: where the file is no longer as it was
            // looked at, the answer is not about it. One gone since counts as gone; one made anew
            // (or changed) is looked at again at the next turn, once the opening has tried it.
            const FileState now = state_of(f);
            if (now == seen) return false;
            if (now.there) continue;
        }
        // Gone (the station that made it has closed the file): this opening makes its own, where
        // the folder lets it.
        if (!may_write(folder)) return false;
    }
    return true;
}

}  // namespace vellidor::db

#include "platform/dbfiles/names_opened.h"

#include <QFile>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace vellidor::db {

namespace {

struct Opened {
    QString name;
    dev_t device = 0;
    ino_t inode = 0;
};

struct Names {
    std::mutex mutex;
    std::map<int, Opened> by_handle;
};

Names& names() {
    static Names* n = new Names;  // outlives every static object that may still close a file
    return *n;
}

}  // namespace

void note_name_opened(int handle, const char* path) {
    struct stat file {};
    if (handle < 0 || ::fstat(handle, &file) != 0) return;
    Names& n = names();
    const std::lock_guard guard(n.mutex);
    n.by_handle[handle] = Opened{QFile::decodeName(path), file.st_dev, file.st_ino};
}

void forget_name_opened(int handle) {
    Names& n = names();
    const std::lock_guard guard(n.mutex);
    n.by_handle.erase(handle);
}

std::optional<QString> name_opened(int handle) {
    struct stat file {};
    if (::fstat(handle, &file) != 0) return std::nullopt;
    Names& n = names();
    const std::lock_guard guard(n.mutex);
    const auto known = n.by_handle.find(handle);
    // A number closed by another road than SQLite's and given to another file since.
    if (known == n.by_handle.end() || known->second.device != file.st_dev || known->second.inode != file.st_ino)
        return std::nullopt;
    return known->second.name;
}

}  // namespace vellidor::db

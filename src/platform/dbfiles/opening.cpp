#include "platform/dbfiles/opening.h"

#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellidor::db {

namespace {

using Open = int (*)(const char*, int, int);

// SQLite's own opening, which this one goes through.
Open g_open = nullptr;

int open_without_waiting(const char* path, int flags, int mode) {
    const int fd = g_open(path, flags | O_NONBLOCK, mode);
    if (fd < 0) {
        // A regular file another program holds a lease on (a file server's) is waited for as an
        // ordinary opening waits, until the lease is given back.
        struct stat named {};
        if (errno == EWOULDBLOCK && !(flags & O_NONBLOCK) && ::stat(path, &named) == 0 && S_ISREG(named.st_mode))
            return g_open(path, flags, mode);
        return fd;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && S_ISFIFO(opened.st_mode)) {
        ::close(fd);
        errno = ENXIO;
        return -1;
    }
    if (!(flags & O_NONBLOCK)) {
        const int now = ::fcntl(fd, F_GETFL);
        if (now != -1) ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
    }
    return fd;
}

// Given to SQLite's file layer as the process loads, before any connection opens. The layer's
// variants share its system calls.
const bool g_installed = [] {
    sqlite3_vfs* layer = sqlite3_vfs_find("unix");
    if (!layer || layer->iVersion < 3 || !layer->xGetSystemCall || !layer->xSetSystemCall) return false;
    g_open = reinterpret_cast<Open>(layer->xGetSystemCall(layer, "open"));
    return g_open &&
           layer->xSetSystemCall(layer, "open", reinterpret_cast<sqlite3_syscall_ptr>(&open_without_waiting)) == SQLITE_OK;
}();

}  // namespace

bool openings_never_wait() { return g_installed; }

}  // namespace vellidor::db

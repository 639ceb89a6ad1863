#include "platform/dbfiles/opening.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellidor::db {

namespace {

// SQLite's own opening, which this one goes through.
OpenCall g_open = nullptr;

}  // namespace

void open_through(OpenCall own) { g_open = own; }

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

}  // namespace vellidor::db

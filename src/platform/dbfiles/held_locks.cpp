#include "platform/dbfiles/held_locks.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vellidor::db {

namespace {

struct FileId {
    dev_t device;
    ino_t inode;
    auto operator<=>(const FileId&) const = default;
};

// One file SQLite has locked: the description its locks are held on, and SQLite's own
// descriptors of the file that took part in locking, which close before the holder does.
struct Holder {
    int handle = -1;          // -1 where ordinary locks are taken instead (see ordinary_only)
    bool ordinary_only = false;  // the disk refused the file's first lock of a description
    bool description_locks = false;  // the system has taken one on it
    std::set<int> users;
};

struct State {
    std::mutex mutex;
    FcntlCall fcntl_call = nullptr;
    CloseCall close_call = nullptr;
    std::map<FileId, Holder> holders;
    std::map<int, FileId> user_file;
};

State& state() {
    static State* s = new State;  // outlives every static object that may still close a file
    return *s;
}

// A description of its own for the file open at handle, for reading and writing where the file
// lets this user write (a description opened for reading alone takes no write lock, and another
// connection of the process may write the file), else for reading as SQLite opened it.
int new_holder_handle(State& s, int handle) {
    char name[32];
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", handle);
    const int reopened = ::open(name, O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (reopened >= 0) {
        struct stat a {}, b {};
        if (::fstat(reopened, &a) == 0 && ::fstat(handle, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
            return reopened;
        s.close_call(reopened);
    }
    return s.fcntl_call(handle, F_DUPFD_CLOEXEC, 0);
}

void forget_user(State& s, int handle) {
    const auto known = s.user_file.find(handle);
    if (known == s.user_file.end()) return;
    const auto holder = s.holders.find(known->second);
    s.user_file.erase(known);
    if (holder == s.holders.end()) return;
    holder->second.users.erase(handle);
    if (!holder->second.users.empty()) return;
    // SQLite's last descriptor of the file goes: as with ordinary locks, every lock goes with it.
    if (holder->second.handle >= 0) s.close_call(holder->second.handle);
    s.holders.erase(holder);
}

// Why this thread's last lock was refused for want of a holder (lock_holder_refused).
thread_local int t_holder_refused = 0;

// The holder of the file open at handle, made at its first lock; nullptr, with errno saying why,
// where the file cannot be looked at or no description of it can be made (no descriptor left).
Holder* holder_for(State& s, int handle) {
    struct stat file {};
    if (::fstat(handle, &file) != 0) return nullptr;
    const FileId id{file.st_dev, file.st_ino};
    if (const auto known = s.user_file.find(handle); known != s.user_file.end() && known->second != id)
        forget_user(s, handle);  // a number SQLite closed by another road and opened again
    auto [entry, made] = s.holders.try_emplace(id);
    Holder& holder = entry->second;
    if (made && (holder.handle = new_holder_handle(s, handle)) < 0) {
        const int error = errno;
        s.holders.erase(entry);
        errno = error;
        return nullptr;
    }
    holder.users.insert(handle);
    s.user_file[handle] = id;
    return &holder;
}

int lock_call(int handle, int command, struct flock* lock) {
    State& s = state();
    std::unique_lock guard(s.mutex);
    Holder* holder = holder_for(s, handle);
    // An ordinary lock taken instead would be let go by the next close of the file anywhere in
    // the process: the lock is refused, and asked for again (a holder with it) next time.
    if (!holder) {
        t_holder_refused = errno;
        return -1;
    }
    if (holder->ordinary_only) {
        guard.unlock();
        return s.fcntl_call(handle, command, lock);
    }
    // As with ordinary locks, a write lock is taken only through a descriptor open for writing:
    // a connection that only reads never writes the file's log back into it as it closes.
    if (lock->l_type == F_WRLCK && command != F_GETLK && (s.fcntl_call(handle, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return -1;
    }
    struct flock asked = *lock;
    asked.l_pid = 0;  // the system asks it of a description's lock
    const int on = holder->handle;
    if (command == F_SETLKW) {
        // A lock waited for lets go of the list first: the lock that ends the wait may be let go
        // by another thread of the process.
        guard.unlock();
        return s.fcntl_call(on, F_OFD_SETLKW, &asked);
    }
    const int result = s.fcntl_call(on, command == F_SETLK ? F_OFD_SETLK : F_OFD_GETLK, &asked);
    if (result == 0) {
        holder->description_locks = true;
        if (command == F_GETLK) *lock = asked;
        return 0;
    }
    if ((errno != EINVAL && errno != ENOLCK && errno != EOPNOTSUPP) || holder->description_locks) return result;
    // A file system that keeps no locks of a description: the file's locks are ordinary ones for
    // as long as SQLite has it open, since the two kinds would hold each other out here.
    s.close_call(holder->handle);
    holder->handle = -1;
    holder->ordinary_only = true;
    guard.unlock();
    return s.fcntl_call(handle, command, lock);
}

}  // namespace

int fcntl_keeping_locks(int handle, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (command == F_SETLK || command == F_SETLKW || command == F_GETLK)
        return lock_call(handle, command, static_cast<struct flock*>(argument));
    return state().fcntl_call(handle, command, argument);
}

int close_keeping_locks(int handle) {
    State& s = state();
    {
        std::lock_guard guard(s.mutex);
        forget_user(s, handle);
    }
    return s.close_call(handle);
}

void keep_locks_through(FcntlCall own_fcntl, CloseCall own_close) {
    State& s = state();
    s.fcntl_call = own_fcntl;
    s.close_call = own_close;
}

int lock_holders_kept() {
    State& s = state();
    std::lock_guard guard(s.mutex);
    int kept = 0;
    for (const auto& [id, holder] : s.holders) kept += holder.handle >= 0;
    return kept;
}

int lock_holder_refused() { return std::exchange(t_holder_refused, 0); }

}  // namespace vellidor::db

#include "platform/dbfiles/system_calls.h"

#include "platform/dbfiles/held_locks.h"
#include "platform/dbfiles/names_opened.h"
#include "platform/dbfiles/opening.h"

#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <utility>

namespace vellidor::db {

namespace {

// The opening and the closing SQLite's file layer is given: each rule's own, with the name each
// descriptor was opened by kept meanwhile.
int open_as_sqlite_opens(const char* path, int flags, int mode) {
    const int handle = open_without_waiting(path, flags, mode);
    if (handle >= 0) note_name_opened(handle, path);
    return handle;
}

int close_as_sqlite_closes(int handle) {
    forget_name_opened(handle);
    return close_keeping_locks(handle);
}

using FstatCall = int (*)(int, struct stat*);
FstatCall own_fstat = nullptr;
// A call and what the layer asks for it are on one thread.
thread_local int asked_on_this_thread = -1;

int fstat_noting_descriptor(int handle, struct stat* file) {
    asked_on_this_thread = handle;
    return own_fstat(handle, file);
}

bool install() {
    sqlite3_initialize();
    // Every one of SQLite's file layers on this system shares the one table of system calls.
    sqlite3_vfs* layer = sqlite3_vfs_find("unix");
    if (!layer || layer->iVersion < 3 || !layer->xGetSystemCall || !layer->xSetSystemCall) return false;
    const auto own = [layer](const char* name) { return layer->xGetSystemCall(layer, name); };
    const sqlite3_syscall_ptr open = own("open"), close = own("close"), fcntl = own("fcntl"), fstat = own("fstat");
    if (!open || !close || !fcntl || !fstat) return false;
    // SQLite's own calls first, which the replacements go on to, then the replacements.
    open_through(reinterpret_cast<OpenCall>(open));
    keep_locks_through(reinterpret_cast<FcntlCall>(fcntl), reinterpret_cast<CloseCall>(close));
    own_fstat = reinterpret_cast<FstatCall>(fstat);
    const auto replace = [layer](const char* name, auto* call) {
        return layer->xSetSystemCall(layer, name, reinterpret_cast<sqlite3_syscall_ptr>(call)) == SQLITE_OK;
    };
    const bool opens = replace("open", &open_as_sqlite_opens);
    const bool asks = replace("fstat", &fstat_noting_descriptor);
    return replace("close", &close_as_sqlite_closes) && replace("fcntl", &fcntl_keeping_locks) && opens && asks;
}

// Before any code of the program, or of a library it loads, opens a database; every opening asks
// again, so that nothing rests on this object's being linked.
[[maybe_unused]] const bool installed_at_load = replace_sqlite_system_calls();

}  // namespace

int take_descriptor_asked_on_this_thread() { return std::exchange(asked_on_this_thread, -1); }

bool replace_sqlite_system_calls() {
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [] { installed = install(); });
    return installed;
}

}  // namespace vellidor::db

#pragma once

// SQLite's locks held by this process, whatever else in it opens and closes the same files.
//
// The system lets go of every ordinary (POSIX) lock a process holds on a file as soon as the
// process closes any descriptor of that file, by whatever name it was opened: a file dialog or a
// print dialog that looks into the database's folder, a library telling a file's type, a plain
// QFile, GLib through the desktop's own dialogs. No list of such places can be kept complete, so
// SQLite does not take such locks here at all: its file layer is given a lock call (with the
// program's other system calls, system_calls.h) that takes the same byte ranges as locks of an
// open file description, held on one description of each file kept for the purpose, which only
// SQLite's own last close of that file lets go. Other stations, and any program that takes
// ordinary locks, meet them: a lock of a description and an ordinary lock on the same bytes hold
// each other out as the locks of two processes do.
//
// Ordinary locks are taken only where the disk itself refuses locks of a description (the first
// asked of a file is refused as a lock the file system does not keep): there is nothing else to
// hold them with. Where the description cannot be made for any other reason (the process or the
// system has no descriptor left), the lock is refused, and SQLite refuses the opening or the
// statement that asked for it: a lock that the next close anywhere in the process would let go is
// never taken in its place.

namespace vellidor::db {

// How many descriptors this process now keeps to hold SQLite's locks on (one for each file SQLite
// has locked and not yet closed for the last time), to see that none is kept longer.
int lock_holders_kept();

// The system's error number for which a lock SQLite asked for in this thread was refused since the
// last call, because no description of the file could be made to hold it on (EMFILE where the
// process has no descriptor left, ENFILE where the system has none); 0 where none was. Each call
// starts again, so that an opening asks it once before it begins and once where it failed.
int lock_holder_refused();

using FcntlCall = int (*)(int, int, ...);
using CloseCall = int (*)(int);

// The lock call and the close above, which SQLite's file layer calls in place of its own; they go
// on to the layer's own calls, given first with keep_locks_through.
int fcntl_keeping_locks(int handle, int command, ...);
int close_keeping_locks(int handle);
void keep_locks_through(FcntlCall own_fcntl, CloseCall own_close);

}  // namespace vellidor::db

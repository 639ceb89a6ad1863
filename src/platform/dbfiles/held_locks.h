#pragma once

// SQLite's locks held by this process, whatever else in it opens and closes the same files.
//
// The system lets go of every ordinary (POSIX) lock a process holds on a file as soon as the
// process closes any descriptor of that file, by whatever name it was opened: a file dialog or a
// print dialog that looks into the database's folder, a library telling a file's type, a plain
// QFile, GLib through the desktop's own dialogs. No list of such places can be kept complete, so
// SQLite does not take such locks here at all: its file layer is given a lock call that takes the
// same byte ranges as locks of an open file description, held on one description of each file
// kept for the purpose, which only SQLite's own last close of that file lets go. Other stations,
// and any program that takes ordinary locks, meet them: a lock of a description and an ordinary
// lock on the same bytes hold each other out as the locks of two processes do.

namespace vellidor::db {

// Gives SQLite's file layer the lock call above, once for the whole process; every opening of a
// database calls it before SQLite opens anything, and the library does so as it is loaded.
void keep_locks_whatever_closes();

// How many descriptors this process now keeps to hold SQLite's locks on (one for each file SQLite
// has locked and not yet closed for the last time), to see that none is kept longer.
int lock_holders_kept();

}  // namespace vellidor::db

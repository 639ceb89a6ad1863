#pragma once

// The system calls of SQLite's file layer that this program replaces, for every file SQLite opens
// in this process (a database, its log, the log's index, its journal), each for a rule of its own:
// - close and fcntl: SQLite's locks are held whatever else in the process opens and closes the
//   same files, on a description of each file kept for them (held_locks.h);
// - open: no opening of a database's file waits on what lies under its name (opening.h);
// - open and close: the name each descriptor was opened by is kept until it closes (names_opened.h);
// - fstat: the descriptor the layer last asked about is noted, for this thread (below).
// They are given to the layer together, once for the whole process, before SQLite opens
// anything: every opening of a database asks for them first, and the library does so as it is
// loaded. No rule holds on the strength of an object that merely happens to be linked.

namespace vellidor::db {

// Gives SQLite's file layer the calls above, the first time it is called; true where the layer
// took them (SQLite's own file layer is the one this program is built with), false where SQLite
// offers no way to.
bool replace_sqlite_system_calls();

// The descriptor SQLite's file layer last asked the system about (fstat) on this thread since the
// last call, taken; -1 where none. Every opening of a file through the layer asks last about the
// descriptor it gives the file, to learn which file it holds, also where it gives one it kept of
// the same file (a connection's, closed while another held a lock on the file) and opens nothing:
// taken right after an opening, it is the descriptor the file opened holds.
int take_descriptor_asked_on_this_thread();

}  // namespace vellidor::db

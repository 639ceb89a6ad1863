#pragma once

// No opening of a database's file waits on what lies under its name.
//
// Every file SQLite opens in this process (a database, its log, the log's index, its journal,
// through a connection or through the file layer) is opened by a name that someone else may have
// put anything under since the program looked at it: a named pipe would hold the opening until a
// writer came, for ever, and every station waiting for the lock the opener holds with it. So each
// is opened without waiting: a pipe is refused (the opening fails as a file that cannot be opened,
// and the opener looks at the name again to say what lies there), and any other file is handed on
// as an ordinary opening would have made it. SQLite's file layer is given this opening with the
// program's other system calls (system_calls.h).

namespace vellidor::db {

using OpenCall = int (*)(const char*, int, int);

// The opening above, which SQLite's file layer calls in place of its own; it goes on to the
// layer's own opening, given first with open_through.
int open_without_waiting(const char* path, int flags, int mode);
void open_through(OpenCall own);

}  // namespace vellidor::db

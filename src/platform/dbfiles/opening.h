#pragma once

// No opening of a database's file waits on what lies under its name.
//
// Every file SQLite opens in this process (a database, its log, the log's index, its journal,
// through a connection or through the file layer) is opened by a name that someone else may have
// put anything under since the program looked at it: a named pipe would hold the opening until a
// writer came, for ever, and every station waiting for the lock the opener holds with it. So each
// is opened without waiting: a pipe is refused (the opening fails as a file that cannot be opened,
// and the opener looks at the name again to say what lies there), and any other file is handed on
// as an ordinary opening would have made it. It holds for the whole process from its start.

namespace vellidor::db {

// True where SQLite's openings go this way (SQLite's own file layer is the one this program is
// built with); false where SQLite offers no way to.
bool openings_never_wait();

}  // namespace vellidor::db

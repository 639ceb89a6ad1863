#pragma once

namespace vellidor::windows {

// While a statement waits for another station's lock, the program shows that it waits: the busy
// cursor over every window, from the wait's first sleep until its statement is over (it got the
// lock or was refused), so it is gone before what the statement's end brings is shown. Installed
// once, as the database layer's wait listener; only the thread that owns the screen shows it.
void install_wait_cursor();

}  // namespace vellidor::windows

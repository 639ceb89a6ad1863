#pragma once

// How long a test waits for what it has set going before it takes it as never coming: a window
// shown, exposed or made active, a list opened, the window manager's answer, another program's
// end. Every wait of the tests passes it (Qt's own defaults, 5 s for a window or a condition,
// are too short for a machine whose every core is busy with other work). A wait ends as soon as
// what it waits for is there, so only a test that fails waits the whole time.

namespace vellidor::test {

// Long enough for the sanitizer build at a load of five times the cores; whatever has not come by
// then never will.
inline constexpr int kWait = 60000;

}  // namespace vellidor::test

#pragma once

#include <functional>

namespace vellidor::app {

// Ends the program at once with the given status: no window is asked to close and no close
// handling of any window runs. Every event loop returns, so the start-up returns the status.
void end_program(int status);
// True once end_program has run (the start-up then stops where it stands).
bool program_ending();
int program_end_status();

// Tests replace the ending so that the test program goes on; nullptr restores the real one.
// Also clears the ending state.
void set_program_end_handler(std::function<void(int)> handler);

}  // namespace vellidor::app

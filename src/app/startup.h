#pragma once

namespace vellidor::app {

// The program: `--init-db` creates a new database beside the program; otherwise the desktop
// program starts on the database it finds there.
int run(int argc, char* argv[]);

}  // namespace vellidor::app

#pragma once

#include <QString>
#include <memory>

namespace vellidor::app {

class MainFrm;

struct StartupOptions {
    // How long the splash stays up after the database is open. A short fixed pause: long enough
    // to see the splash, not a count of empty rounds whose length depends on the machine.
    int busy_delay_ms = 1200;
};

struct Startup {
    std::unique_ptr<MainFrm> main;  // shown maximized; nullptr when the start-up failed
    QString error;                  // what went wrong, for the person starting the program
    QString details;                // the engine's or the system's own words, when error is plainer
};

// The start-up up to the login: splash shown, database opened, first row of sys_gsmc read, the
// busy delay, main window loaded, splash gone, main window shown maximized.
Startup start_up(const QString& database_path, const StartupOptions& options = {});

// The login that ends the start-up: frmLogin modal over the shown main window. True when a user
// logged in; the dialog is gone when it returns.
bool log_in(MainFrm& main);

// The end of a session the user closed: every window and the database closed, and then what the
// closing learned told (a database file removed or moved while the program worked, and where its
// saves went), since no save told of it.
void close_and_tell();

// The program: `--init-db` creates a new database beside the program; otherwise the desktop
// program starts on the database it finds there and ends in the login.
int run(int argc, char* argv[]);

}  // namespace vellidor::app

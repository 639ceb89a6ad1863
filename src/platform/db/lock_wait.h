#pragma once

// How every handle of the program waits for another connection's lock on the database: the one
// wait, its timeout and who hears of it.

#include <functional>

struct sqlite3;

namespace vellidor::db {

// How long a statement waits for another connection's lock before it is refused as busy, in
// milliseconds: ten seconds unless set (a test sets it short). Read at each wait.
void set_busy_timeout(int milliseconds);
int busy_timeout();
// Makes a handle wait for another connection's lock as every Connection does: in short sleeps up
// to the busy timeout, the wait told to the wait listener from its first sleep until the
// statement that waited ends (its StatementRun goes).
void wait_when_busy(sqlite3* handle);
// One turn of that wait for handle (turn counting from 0), as SQLite calls it while another
// connection holds the lock a statement needs: sleeps a little longer each turn, as SQLite's own
// timeout does, and returns 0 (give up) once the busy timeout has passed since the first turn. A
// statement SQLite refuses at once, without waiting, is tried again after each turn the same way.
int wait_for_lock(void* handle, int turn);

// Hears the waits for another connection's lock, for the layer that owns the screen to show
// them: started when a statement begins to wait, ended once that statement is over, whether it
// got the lock or was refused. Both are called on the thread whose statement waits, once each
// per wait; a statement run while one waits (on another connection) starts no second wait.
// Empty functions (the default) hear nothing.
struct WaitListener {
    std::function<void()> started;
    std::function<void()> ended;
};
void set_wait_listener(WaitListener listener);

// One run of a statement, a script or a page copy on a handle, from before its first step until
// it is done: when it waited for a lock, the wait ends as the guard goes, whether the run
// succeeded or threw. Every path that steps SQLite holds one, so every wait ends the same way.
class StatementRun {
public:
    explicit StatementRun(sqlite3* handle);
    ~StatementRun();
    StatementRun(const StatementRun&) = delete;
    StatementRun& operator=(const StatementRun&) = delete;

private:
    sqlite3* handle_;
};

// The system's error number of the failure a statement run on handle met: where a lock it asked
// for was refused for want of a descriptor to hold it on since its StatementRun began, that one
// (SQLite tells such a lock as an input/output error or a busy file, and may keep another number);
// else the one SQLite kept.
int statement_system_error(sqlite3* handle);

// Test seam: a wait for another connection's lock cannot be seen from outside, since it sleeps on
// the program's one thread.
namespace test_seam {
// Called at each turn of a wait (0 first), once the wait listener has heard it start and before
// the sleep: a test may look at the screen or release the other connection's lock then. An empty
// function (the default, and the program's) is not called.
void set_busy_wait_turn(std::function<void(int turn)> hook);
}  // namespace test_seam

}  // namespace vellidor::db

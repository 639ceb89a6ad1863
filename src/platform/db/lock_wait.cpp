#include "platform/db/lock_wait.h"

#include "platform/dbfiles/held_locks.h"

#include <QElapsedTimer>
#include <algorithm>
#include <iterator>
#include <utility>
#include <sqlite3.h>

namespace vellidor::db {

namespace {

int g_busy_timeout_ms = 10000;
// The handle whose statement waits on this thread, told to the wait listener; null when none does.
thread_local sqlite3* t_waiting = nullptr;

WaitListener& wait_listener() {
    static WaitListener listener;
    return listener;
}

std::function<void(int)>& busy_wait_turn() {
    static std::function<void(int)> hook;
    return hook;
}

}  // namespace

int wait_for_lock(void* handle, int turn) {
    thread_local QElapsedTimer since;
    if (turn == 0) {
        since.start();
        // A statement of another connection run while one waits (a test's turn hook) starts no
        // wait of its own.
        if (!t_waiting) {
            t_waiting = static_cast<sqlite3*>(handle);
            if (wait_listener().started) wait_listener().started();
        }
    }
    if (busy_wait_turn()) busy_wait_turn()(turn);
    const qint64 left = g_busy_timeout_ms - since.elapsed();
    if (left <= 0) return 0;
    static constexpr int kSteps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const int step = kSteps[std::min<int>(turn, int(std::size(kSteps)) - 1)];
    sqlite3_sleep(int(std::min<qint64>(step, left)));
    return 1;
}

void set_busy_timeout(int milliseconds) { g_busy_timeout_ms = milliseconds; }

int busy_timeout() { return g_busy_timeout_ms; }

void wait_when_busy(sqlite3* handle) { sqlite3_busy_handler(handle, &wait_for_lock, handle); }

void set_wait_listener(WaitListener listener) { wait_listener() = std::move(listener); }

StatementRun::StatementRun(sqlite3* handle) : handle_(handle) {
    lock_holder_refused();  // what an earlier run on this thread met
}

int statement_system_error(sqlite3* handle) {
    if (const int refused = lock_holder_refused()) return refused;
    return handle ? sqlite3_system_errno(handle) : 0;
}

StatementRun::~StatementRun() {
    if (!handle_ || handle_ != t_waiting) return;
    t_waiting = nullptr;
    if (wait_listener().ended) wait_listener().ended();
}

void test_seam::set_busy_wait_turn(std::function<void(int turn)> hook) { busy_wait_turn() = std::move(hook); }

}  // namespace vellidor::db

/*
 * Records that the program is ending and with what status, then passes that status to the
 * installed handler or, without one, to the application's event loop.
 */
#include "app/program_end.h"

#include <QCoreApplication>

namespace vellidor::app {

namespace {

struct EndState {
    std::function<void(int)> handler;
    bool ending = false;
    int status = 0;
};

EndState& state() {
    static EndState s;
    return s;
}

}  // namespace

void end_program(int status) {
    auto& s = state();
    // Both values are set before the handler runs, so whatever it calls already sees them.
    s.ending = true;
    s.status = status;
    if (s.handler) s.handler(status);
    else QCoreApplication::exit(status);
}

bool program_ending() { return state().ending; }

int program_end_status() { return state().status; }

void set_program_end_handler(std::function<void(int)> handler) {
    auto& s = state();
    s.handler = std::move(handler);
    // Installing a handler also forgets an earlier end.
    s.ending = false;
    s.status = 0;
}

}  // namespace vellidor::app

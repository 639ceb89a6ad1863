#pragma once

#include <QString>
#include <functional>

namespace vellidor::system {

// Starts another program, detached from this one, in its own window. Returns false when it
// could not be started (no such program, an empty name, not executable).
bool start_program(const QString& program);

// Tests put a recorder in place of the real start; an empty function restores it.
void set_program_starter(std::function<bool(const QString&)> starter);

}  // namespace vellidor::system

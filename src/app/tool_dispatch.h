#pragma once

#include <QString>
#include <span>

namespace vellidor::app {

// One name the main window's dispatch knows, in its comparison order. Where the window places
// itself is its own: each window's catalogue row, or its class, says so.
struct ToolDispatch {
    const char* tool;    // "Tool55"
    const char* window;  // the registered window name; empty for the exit tool
    bool modal;

    bool is_exit() const { return window[0] == '\0'; }
};

// The 77 names, in the order the dispatch compares them; the first equal name wins.
std::span<const ToolDispatch> tool_dispatch();
// The first row whose tool equals name exactly (letter case counts, nothing trimmed), or nullptr.
const ToolDispatch* find_dispatch(const QString& tool);
// The row that opens the named window, or nullptr.
const ToolDispatch* dispatch_for_window(const QString& window);

}  // namespace vellidor::app

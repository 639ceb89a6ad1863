#pragma once

#include <QString>
#include <span>

namespace vellidor::app {

// How the window of a tool places itself when it loads.
enum class Placement {
    WorkArea,         // over the main window's work area (place_in_work_area, with height_cut)
    ReferenceEditor,  // the reference editors' own placement over the work area
    ScreenCentre,     // a dialog at the centre of the screen
    None,             // the exit tool opens no window
};

// One name the main window's dispatch knows, in its comparison order.
struct ToolDispatch {
    const char* tool;    // "Tool55"
    const char* window;  // the registered window name; empty for the exit tool
    bool modal;
    Placement placement;
    int height_cut;      // twips taken off the work area's height (400 or 500); 0 when not placed there

    bool is_exit() const { return window[0] == '\0'; }
};

// The 77 names, in the order the dispatch compares them; the first equal name wins.
std::span<const ToolDispatch> tool_dispatch();
// The first row whose tool equals name exactly (letter case counts, nothing trimmed), or nullptr.
const ToolDispatch* find_dispatch(const QString& tool);
// The row that opens the named window, or nullptr.
const ToolDispatch* dispatch_for_window(const QString& window);

}  // namespace vellidor::app

#pragma once

class QWidget;

namespace vellidor::reference {

// Places a reference editor over the main window's work area, read once when it loads: left 15
// twips into the work area, its width less 30 twips, its height less 300 twips, and its top at
// two and a half tool-bar heights less 50 twips from the top of the screen (the top of the work
// area while no main window gives its tool bar). Top and left are those of the window's frame,
// so its caption bar sits below the main window's tool bar. Its size is then fixed, and kept on
// the screen with every control whole (windows::keep_on_screen).
void place_reference_editor(QWidget* window);

}  // namespace vellidor::reference

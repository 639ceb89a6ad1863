#pragma once

namespace vellidor::windows {

// Enter, and the keypad's Enter, on a focused and enabled push button press it, as Space does,
// in every window of the program: the convention its users type by. Qt already does this for the
// buttons of a dialog (they are auto-default there), and those are left to it, so nothing is
// pressed twice; Enter in a box, or on a dialog's other controls, is not touched. Installed once
// on the application; a second call does nothing.
void install_enter_on_buttons();

}  // namespace vellidor::windows

#pragma once

namespace vellidor::windows {

// Enter, and the keypad's Enter, on a focused and enabled push button press it, as Space does,
// in every window of the program: the convention its users type by. Qt already does this for the
// buttons of a dialog (they are auto-default there), and those are left to it, so nothing is
// pressed twice; Enter in a box, or on a dialog's other controls, is not touched.
//
// The default button's outline says which button Enter presses, so it follows the focus: in a
// window that has a default button (the login's 确认, the About box's 确定), a push button
// holding the focus is drawn as the default while it holds it, and the window's own default
// takes the outline back once the focus leaves the buttons. Qt does the same for the auto-default
// buttons of a dialog; this does it for every other button, so the outline never stands on one
// button while Enter presses another. A window without a default button gets none.
//
// Installed once on the application; a second call does nothing.
void install_enter_on_buttons();

}  // namespace vellidor::windows

#pragma once

namespace vellidor::app {

// Registers every window the main window's tools open, by its name; start-up calls it once.
void register_all_windows();
// The windows of the application shell itself (the version window frmSplash).
void register_app_windows();

}  // namespace vellidor::app

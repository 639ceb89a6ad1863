#pragma once

namespace vellidor::settings {

// Registers every item and fee list window and every section settings window under its window name.
void register_settings_windows();

}  // namespace vellidor::settings

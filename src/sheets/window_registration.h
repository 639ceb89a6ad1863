#pragma once

namespace vellidor::sheets {

// Registers every member of the result-sheet family and every register under its window name;
// start-up calls it once.
void register_sheet_windows();

}  // namespace vellidor::sheets

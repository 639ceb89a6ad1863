#pragma once

namespace vellidor::reports {

// Registers every report designer of this folder under its name; start-up calls it once.
void register_report_designers();

}  // namespace vellidor::reports

#pragma once

namespace vellidor::upkeep {

// Registers the database tidy-up (Sys_XTYh) and the backup and restore window (sYS_ReS_BaK).
void register_upkeep_windows();

}  // namespace vellidor::upkeep

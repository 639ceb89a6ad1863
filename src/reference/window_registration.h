#pragma once

namespace vellidor::reference {

// Registers the reference editors under their window names (sys_gzry, sys_bmsz, SyS_SjYs,
// sys_ylmc, Sys_YYsz, sys_QXSZ), for the main window's tools to open.
void register_reference_windows();

}  // namespace vellidor::reference

#pragma once

namespace vellidor::app {

// Registers the server-connection settings (frmODBCLogon) and the About box (frmAbout).
void register_system_windows();

}  // namespace vellidor::app

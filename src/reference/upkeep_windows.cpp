/*
 * Registers the upkeep windows under their names, each with a factory that makes a new window
 * whenever it is called.
 */
#include "reference/upkeep_windows.h"

#include "platform/windows/windows.h"
#include "reference/backup_restore.h"
#include "reference/tidy_up.h"

namespace vellidor::reference {

void register_upkeep_windows() {
    windows::register_window(QStringLiteral("Sys_XTYh"), [] { return new TidyUpWindow; });
    windows::register_window(QStringLiteral("sYS_ReS_BaK"), [] { return new BackupRestoreWindow; });
}

}  // namespace vellidor::reference

/*
 * Ties each window name to a factory; each call of a factory makes a new window, with no parent
 * passed.
 */
#include "upkeep/upkeep_windows.h"

#include "platform/windows/windows.h"
#include "upkeep/backup_restore_window.h"
#include "upkeep/tidy_up.h"

namespace vellidor::upkeep {

void register_upkeep_windows() {
    windows::register_window(QStringLiteral("Sys_XTYh"), [] { return new TidyUpWindow; });
    windows::register_window(QStringLiteral("sYS_ReS_BaK"), [] { return new BackupRestoreWindow; });
}

}  // namespace vellidor::upkeep

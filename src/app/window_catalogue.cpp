#include "app/window_catalogue.h"

#include "analysis/window_registration.h"
#include "app/rights.h"
#include "app/splash_window.h"
#include "app/system_windows.h"
#include "app/tool_dispatch.h"
#include "platform/windows/windows.h"
#include "reference/window_registration.h"
#include "upkeep/upkeep_windows.h"
#include "settings/window_registration.h"
#include "sheets/window_registration.h"

namespace vellidor::app {

void register_app_windows() {
    windows::register_window(QStringLiteral("frmSplash"), [] { return new SplashWindow; });
}

void register_all_windows() {
    register_app_windows();
    // One register_<area>_windows() call per area. A tool whose window is not registered yet
    // does nothing when clicked.
    register_system_windows();
    reference::register_reference_windows();
    upkeep::register_upkeep_windows();
    settings::register_settings_windows();
    sheets::register_sheet_windows();
    // The analysis windows check the right of their tool again when they are opened.
    analysis::register_analysis_windows([](const QString& window) {
        const ToolDispatch* entry = dispatch_for_window(window);
        return !entry || tool_right_granted(QLatin1String(entry->tool));
    });
}

}  // namespace vellidor::app

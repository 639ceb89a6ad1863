#include "app/window_catalogue.h"

#include "app/splash_window.h"
#include "platform/windows/windows.h"

namespace vellidor::app {

void register_app_windows() {
    windows::register_window(QStringLiteral("frmSplash"), [] { return new SplashWindow; });
}

void register_all_windows() {
    register_app_windows();
    // One register_<area>_windows() call per area. A tool whose window is not registered yet
    // does nothing when clicked.
}

}  // namespace vellidor::app

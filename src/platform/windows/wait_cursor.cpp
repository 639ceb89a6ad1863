#include "platform/windows/wait_cursor.h"

#include "platform/db/connection.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

namespace vellidor::windows {

namespace {

bool on_screen_thread() {
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

// Whether this program's wait put the cursor up; only the screen's thread reads or writes it.
bool g_shown = false;

}  // namespace

void install_wait_cursor() {
    db::set_wait_listener({
        [] {
            if (!on_screen_thread() || g_shown) return;
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            g_shown = true;
        },
        [] {
            if (!on_screen_thread() || !g_shown) return;
            g_shown = false;
            QGuiApplication::restoreOverrideCursor();
        },
    });
}

}  // namespace vellidor::windows

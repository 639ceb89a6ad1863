#include "platform/system/window_frame.h"

#include <QWidget>
#include <QWindow>

namespace vellidor::system {

std::optional<QMargins> window_frame(const QWidget* window) {
    // Asked of the window, not of the widget: the widget keeps the frame it last read until the
    // window next moves or is resized, a wrong one too.
    const QWindow* own = window->windowHandle();
    if (!own || !own->isVisible()) return std::nullopt;
    const QMargins frame = own->frameMargins();
    if (frame.isNull() || frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
        return std::nullopt;
    return frame;
}

QRect outer_geometry(const QWidget* window, const QMargins& allowance) {
    return window->geometry().marginsAdded(window_frame(window).value_or(allowance));
}

}  // namespace vellidor::system

/*
 * Compares two views of one window: the rectangle read back from the X server through x_desktop.h,
 * and the geometry Qt holds for it. The checks take both in the program's coordinates, and a place
 * the server cannot tell comes as an empty rectangle, which counts as a mismatch. The frame trick
 * and the message box checks build on the same readings. Where the window manager or Qt must catch
 * up, the code polls up to kWait.
 */
#include "window_place.h"

#include "platform/dialogs/dialogs.h"
#include "x_desktop.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <cstdlib>

namespace vellidor::test {

QString rect_text(const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

bool same_place(const QWidget* w, const QRect& x, const QRect& qt) {
    // Whole scales must match exactly. At 1.25 a server x of 101 is 80.8 and becomes 81, so each
    // edge may differ by one.
    const int rounding = w->screen()->devicePixelRatio() == std::floor(w->screen()->devicePixelRatio()) ? 0 : 1;
    return !x.isEmpty() && std::abs(x.left() - qt.left()) <= rounding && std::abs(x.top() - qt.top()) <= rounding &&
           std::abs(x.right() - qt.right()) <= rounding && std::abs(x.bottom() - qt.bottom()) <= rounding;
}

bool settled(const QWidget* w) { return same_place(w, frame_on_desktop(w), w->frameGeometry()); }

bool placed(const QWidget* w) { return !frame_on_desktop(w).isEmpty() && same_place(w, place_on_desktop(w), w->geometry()); }

bool tell_a_frame_smaller_than(QWidget* window) {
    const QString id = QString::number(window->winId());
    // In the server's pixels; _NET_FRAME_EXTENTS lists left, right, top, bottom.
    const QPoint size = on_x_screen(QPoint(window->width(), window->height()));
    // A CARDINAL is unsigned, so a negative side is written as its 32-bit wrap-around: -299 goes
    // out as 4294966997.
    const auto cardinal = [](int side) { return QString::number(static_cast<quint32>(side)); };
    // For a window 300 pixels wide the right side is 1 - 300 = -299, which leaves a frame one
    // pixel wide.
    const QString sides = QStringList{cardinal(0), cardinal(1 - size.x()), cardinal(0), cardinal(1 - size.y())}.join(", ");
    if (!run_x_tool("xprop", {"-id", id, "-f", "_NET_FRAME_EXTENTS", "32c", "-set", "_NET_FRAME_EXTENTS", sides})) return false;
    const auto taken = [window] {
        const QMargins frame = window->windowHandle()->frameMargins();
        return frame.right() < 0 && frame.bottom() < 0;
    };
    if (!QTest::qWaitFor(taken, kWait)) return false;
    // Moved and moved back to where it stood, so that the window ends where it was.
    const QRect place = place_on_desktop(window);
    // Each move must have reached Qt before the next, and the zero offset comes last to restore
    // the starting place.
    for (const QPoint by : {QPoint(10, 10), QPoint(0, 0)}) {
        const QPoint to = on_x_screen(place.topLeft() + by);
        if (!xdotool({"windowmove", "--sync", id, QString::number(to.x()), QString::number(to.y())})) return false;
        if (!QTest::qWaitFor([window] { return placed(window); }, kWait)) return false;
    }
    return QTest::qWaitFor([window] { return window->frameGeometry().width() < window->width(); }, kWait);
}

QStringList off_its_screen(const QMessageBox* box) {
    QStringList wrong;
    // At a scale of a fraction, a frame at the screen's edges comes back a pixel larger, by rounding.
    const qreal ratio = box->screen()->devicePixelRatio();
    const int rounding = ratio == std::floor(ratio) ? 0 : 1;
    const QRect available = box->screen()->availableGeometry().adjusted(-rounding, -rounding, rounding, rounding);
    const QRect frame = frame_on_desktop(box);
    const QPushButton* ok = box->defaultButton();
    const std::optional<QPoint> at = ok ? on_desktop(ok, QPoint(0, 0)) : std::nullopt;
    // An unknown place leaves this rectangle null; contains() is false for it, so the button is
    // reported.
    const QRect button = at ? QRect(*at, ok->size()) : QRect();
    if (!available.contains(frame)) wrong << "the frame " + rect_text(frame) + " lies outside " + rect_text(available);
    if (!ok || !ok->isVisible() || !available.contains(button) || !frame.contains(button))
        wrong << (ok ? ok->text() : QStringLiteral("the default button")) + " lies at " + rect_text(button);
    return wrong;
}

int look_at_boxes(const std::function<bool(const QString& text)>& wanted, const std::function<void(QMessageBox*)>& look,
                  const std::function<void()>& show) {
    int seen = 0;
    bool looking = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // look may run an event loop in which the timer fires again; looking keeps the same box
        // from being handed over twice.
        if (looking || !box || !box->isVisible() || !wanted(box->text())) return;
        const QScopedValueRollback<bool> busy(looking, true);
        ++seen;
        // look may close and delete the box, so it is touched afterwards only through this
        // pointer.
        const QPointer<QMessageBox> shown(box);
        look(box);
        if (shown && shown->isVisible()) shown->done(0);
    });
    // Started before show, which may block in a box's own event loop; the timer then fires inside
    // that loop.
    watch.start(50);
    dialogs::seam::show_message_boxes(true);
    show();
    dialogs::seam::show_message_boxes(false);
    return seen;
}

}  // namespace vellidor::test

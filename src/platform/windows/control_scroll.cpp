#include "platform/windows/control_scroll.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>

namespace vellidor::windows {

namespace {

// The room Qt's scroll area leaves round a text cursor it scrolls into view.
constexpr int kCursorRoom = 50;

// The widget that held a window's focus as the window was last made inactive.
const char* const kFocusLeft = "vellidor_focus_left";

// Scrolls the bar as little as shows the span [first, last] in a view seen long; of a span longer
// than the view, its start.
void show_span(QScrollBar* bar, int first, int last, int seen) {
    last = std::min(last, first + seen - 1);
    if (first < bar->value()) bar->setValue(first);
    else if (last >= bar->value() + seen) bar->setValue(last - seen + 1);
}

// Whether the focus came by a key or from the program. A click puts it where the user points, and
// a scroll then would move what is under the pointer; a popup or the menu bar closing gives it back
// where it was. A window made active again gives back the focus it had, in the view the user left
// (a click that activates it lands where it points); where the program gave it another focus
// meanwhile (as it opened, behind a message), that is shown.
bool follows(QWidget* focus, Qt::FocusReason reason) {
    switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        return false;
    case Qt::ActiveWindowFocusReason:
        return focus->window()->property(kFocusLeft).value<QPointer<QWidget>>() != focus;
    default:
        return true;
    }
}

ControlScroll* scroll_holding(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget())
        if (auto* scroll = dynamic_cast<ControlScroll*>(p)) return scroll;
    return nullptr;
}

// Follows every focus the application gives to a control in a scrolled area.
class FocusFollower : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) || !watched->isWidgetType())
            return false;
        auto* focus = static_cast<QWidget*>(watched);
        ControlScroll* scroll = scroll_holding(focus);
        if (!scroll) return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (event->type() == QEvent::FocusOut) {
            if (reason == Qt::ActiveWindowFocusReason)
                focus->window()->setProperty(kFocusLeft, QVariant::fromValue(QPointer<QWidget>(focus)));
            return false;
        }
        if (!follows(focus, reason)) return false;
        // At once, as the focus moves; and again once the event that moved it has been handled and
        // what it changed laid out (a list filled by the same key may widen the controls).
        scroll->show_whole(focus, ControlScroll::Layouts::AsTheyStand);
        QMetaObject::invokeMethod(
            scroll,
            [scroll = QPointer<ControlScroll>(scroll), focus = QPointer<QWidget>(focus)] {
                if (scroll && focus && focus->hasFocus()) scroll->show_whole(focus, ControlScroll::Layouts::Done);
            },
            Qt::QueuedConnection);
        return false;
    }
};

}  // namespace

ControlScroll::ControlScroll(QWidget* parent) : QScrollArea(parent) {
    // One follower for the application, made with its first scrolled area, gone with the application.
    [[maybe_unused]] static FocusFollower* follower = [] {
        auto* f = new FocusFollower(qApp);
        qApp->installEventFilter(f);
        return f;
    }();
}

bool ControlScroll::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

void ControlScroll::show_whole(QWidget* focus, Layouts layouts) {
    QWidget* content = widget();
    if (!content || !content->isAncestorOf(focus)) return;
    // A box's own text line may hold the focus for it: the box is what is shown whole.
    QWidget* control = focus;
    while (control->parentWidget() != content && control->parentWidget()->focusProxy() == control)
        control = control->parentWidget();
    // Laid out as it stands now (a list just filled may widen the controls), so that the bars reach
    // as far as the controls do.
    if (layouts == Layouts::Done) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // What of the control the widgets holding it show (a cell's editor inside its grid).
    QRect whole(control->mapTo(content, QPoint(0, 0)), control->size());
    for (QWidget* holder = control->parentWidget(); holder != content; holder = holder->parentWidget())
        whole &= QRect(holder->mapTo(content, QPoint(0, 0)), holder->size());
    if (whole.isEmpty()) return;
    // The text cursor, where the control has one of its own (Qt's default is the widget's middle).
    const QRect cursor_at = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QRect cursor = cursor_at != focus->QWidget::inputMethodQuery(Qt::ImCursorRectangle).toRect()
                             ? QRect(focus->mapTo(content, cursor_at.topLeft()), cursor_at.size())
                             : QRect(whole.topLeft(), QSize(1, 1));
    // Round the text cursor, the room Qt leaves round it as it scrolls to it, within the control
    // (its start, where the cursor lies where the control is not shown).
    QRect near = cursor.adjusted(-kCursorRoom, -kCursorRoom, kCursorRoom, kCursorRoom) & whole;
    if (near.isEmpty()) near = QRect(whole.topLeft(), QSize(1, 1));
    const QSize seen = viewport()->size();
    const QRect x = whole.width() <= seen.width() ? whole : near;
    const QRect y = whole.height() <= seen.height() ? whole : near;
    show_span(horizontalScrollBar(), x.left(), x.right(), seen.width());
    show_span(verticalScrollBar(), y.top(), y.bottom(), seen.height());
}

}  // namespace vellidor::windows

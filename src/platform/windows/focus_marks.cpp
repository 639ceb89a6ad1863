#include "platform/windows/focus_marks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace vellidor::windows {

namespace {

// Every window is shown as one whose focus a key has moved, which is what the style asks before
// it frames the widget holding the focus. Qt sets that state itself at the first Tab and never
// clears it; here the window has it before its first paint.
void show_focus_in(QWidget* window) { window->setAttribute(Qt::WA_KeyboardFocusChange); }

class FocusMarks : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow()) show_focus_in(widget);
        }
        return false;
    }
};

}  // namespace

void install_focus_marks() {
    static QPointer<QObject> filter;
    if (filter || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    filter = new FocusMarks(qApp);
    qApp->installEventFilter(filter);
    // And the windows shown already.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) show_focus_in(window);
}

void mark_focus_without_current(QAbstractItemView* view) {
    if (!view->hasFocus() || view->currentIndex().isValid()) return;
    QWidget* face = view->viewport();
    QPainter painter(face);
    QStyleOptionFocusRect frame;
    frame.initFrom(view);
    // Marked as a focused entry is, whatever the window's state: a view with nothing current is
    // marked nowhere else.
    frame.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    frame.rect = face->rect().adjusted(1, 1, -1, -1);
    frame.backgroundColor = view->palette().color(QPalette::Base);
    view->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, view);
}

}  // namespace vellidor::windows

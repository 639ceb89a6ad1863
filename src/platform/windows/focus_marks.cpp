#include "platform/windows/focus_marks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionFocusRect>

namespace vellidor::windows {

namespace {

// Every window is shown as one whose focus a key has moved, which is what the style asks before
// it frames the widget holding the focus. Qt sets that state itself at the first Tab and never
// clears it; here the window has it before its first paint.
void show_focus_in(QWidget* window) { window->setAttribute(Qt::WA_KeyboardFocusChange); }

// The button holding the focus carries a dotted frame inside its face. The platform's style marks
// the focus with the very outline it gives the default button, so in a window whose default
// button is another (or is the focused one) the user could not tell which button Enter presses.
class ButtonFocusStyle : public QProxyStyle {
public:
    // Over a style of the application's own kind, so that buttons look as they did.
    ButtonFocusStyle() : QProxyStyle(QStyleFactory::create(application_style_name())) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element != CE_PushButton || !(option->state & State_HasFocus) ||
            !(option->state & State_KeyboardFocusChange))
            return;
        painter->save();
        QPen dots(option->palette.color(QPalette::ButtonText), 1, Qt::DotLine);
        painter->setPen(dots);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(subElementRect(SE_PushButtonFocusRect, option, widget).adjusted(1, 1, -2, -2));
        painter->restore();
    }
};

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

QString application_style_name() {
    const QStyle* style = QApplication::style();
    while (const auto* proxy = qobject_cast<const QProxyStyle*>(style)) style = proxy->baseStyle();
    return style->name();
}

void install_focus_marks() {
    static QPointer<QObject> filter;
    if (filter || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    filter = new FocusMarks(qApp);
    qApp->installEventFilter(filter);
    QApplication::setStyle(new ButtonFocusStyle);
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

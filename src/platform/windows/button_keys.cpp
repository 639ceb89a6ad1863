#include "platform/windows/button_keys.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace vellidor::windows {

namespace {

// A button drawn as the default because it holds the focus.
const char* const kDefaultByFocus = "vellidor_default_by_focus";
// The window's own default button, standing aside while another button holds the focus.
const char* const kDefaultStandingAside = "vellidor_default_standing_aside";

QList<QPushButton*> buttons_of(QWidget* window) {
    QList<QPushButton*> buttons;
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->window() == window) buttons << button;
    return buttons;
}

// The focused button takes the outline from the window's default buttons, when it has any.
void take_default(QPushButton* focused) {
    if (focused->isDefault()) return;
    bool had_default = false;
    for (QPushButton* button : buttons_of(focused->window())) {
        if (button == focused || !button->isDefault()) continue;
        button->setProperty(kDefaultStandingAside, true);
        button->setDefault(false);
        had_default = true;
    }
    if (!had_default) return;
    focused->setProperty(kDefaultByFocus, true);
    focused->setDefault(true);
}

// The focus left the button: the window's own default takes the outline back.
void give_default_back(QPushButton* left) {
    if (!left->property(kDefaultByFocus).toBool()) return;
    left->setProperty(kDefaultByFocus, QVariant());
    left->setDefault(false);
    for (QPushButton* button : buttons_of(left->window())) {
        if (!button->property(kDefaultStandingAside).toBool()) continue;
        button->setProperty(kDefaultStandingAside, QVariant());
        button->setDefault(true);
    }
}

class EnterOnButtons : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            auto* button = qobject_cast<QPushButton*>(watched);
            // A dialog's auto-default buttons take the outline themselves; a pop-up (a button's
            // menu) takes the focus only for a moment.
            if (!button || button->autoDefault() ||
                static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
                return false;
            if (event->type() == QEvent::FocusIn) take_default(button);
            else give_default_back(button);
            return false;
        }
        case QEvent::KeyPress:
            return enter_pressed(watched, static_cast<QKeyEvent*>(event));
        default:
            return false;
        }
    }

private:
    static bool enter_pressed(QObject* watched, QKeyEvent* key) {
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if (key->modifiers() & ~Qt::KeypadModifier) return false;  // Ctrl+Enter and the like are not a press
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || !button->isEnabled()) return false;
        // A dialog's auto-default or default button takes Enter itself.
        if (button->autoDefault() || button->isDefault()) return false;
        if (!key->isAutoRepeat()) button->click();  // a held key presses once
        return true;
    }
};

}  // namespace

void install_enter_on_buttons() {
    static QPointer<QObject> filter;
    if (filter || !qApp) return;
    filter = new EnterOnButtons(qApp);
    qApp->installEventFilter(filter);
}

}  // namespace vellidor::windows

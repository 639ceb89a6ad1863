#include "platform/windows/button_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace vellidor::windows {

namespace {

class EnterOnButtons : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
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

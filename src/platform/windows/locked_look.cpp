#include "platform/windows/locked_look.h"

#include <QApplication>
#include <QColor>
#include <QVariant>
#include <QPalette>
#include <QWidget>

namespace vellidor::windows {

namespace {

const char* const kShownLocked = "vellidor_shown_locked";
// A locked box's own backgrounds, put back when it opens.
const char* const kOpenActive = "vellidor_open_active_base";
const char* const kOpenInactive = "vellidor_open_inactive_base";

constexpr const char* kInputClasses[] = {"QLineEdit", "QComboBox", "QAbstractSpinBox", "QPlainTextEdit", "QTextEdit"};

bool is_input_box(const QWidget* widget) {
    for (const char* input : kInputClasses)
        if (widget->inherits(input)) return true;
    return false;
}

}  // namespace

void install_locked_look() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;  // no windows to show
    QPalette look = QApplication::palette();
    // The text as typed text is; the background a shade darker than the window's face, so that a
    // locked box stands apart from an open one on a white or a coloured window alike.
    look.setColor(QPalette::Disabled, QPalette::Text, look.color(QPalette::Active, QPalette::Text));
    look.setColor(QPalette::Disabled, QPalette::ButtonText, look.color(QPalette::Active, QPalette::ButtonText));
    look.setColor(QPalette::Disabled, QPalette::Base, look.color(QPalette::Active, QPalette::Window).darker(110));
    for (const char* input : kInputClasses) QApplication::setPalette(look, input);
}

void show_locked(QWidget* box, bool locked) {
    if (!box || !is_input_box(box) || box->property(kShownLocked).toBool() == locked) return;
    box->setProperty(kShownLocked, locked);
    QPalette p = box->palette();
    if (locked) {
        box->setProperty(kOpenActive, p.color(QPalette::Active, QPalette::Base));
        box->setProperty(kOpenInactive, p.color(QPalette::Inactive, QPalette::Base));
        // The look of its class, not of the palette the box holds now: one not yet shown still
        // holds what it was made with.
        const QColor look = QApplication::palette(box).color(QPalette::Disabled, QPalette::Base);
        p.setColor(QPalette::Active, QPalette::Base, look);
        p.setColor(QPalette::Inactive, QPalette::Base, look);
    } else {
        p.setColor(QPalette::Active, QPalette::Base, box->property(kOpenActive).value<QColor>());
        p.setColor(QPalette::Inactive, QPalette::Base, box->property(kOpenInactive).value<QColor>());
    }
    box->setPalette(p);
}

void set_box_background(QWidget* box, const QColor& background) {
    if (box->property(kShownLocked).toBool()) {
        // Shown when the box opens.
        box->setProperty(kOpenActive, background);
        box->setProperty(kOpenInactive, background);
        return;
    }
    QPalette p = box->palette();
    // The locked (disabled) group is left to the look every box shares.
    p.setColor(QPalette::Active, QPalette::Base, background);
    p.setColor(QPalette::Inactive, QPalette::Base, background);
    box->setPalette(p);
}

}  // namespace vellidor::windows

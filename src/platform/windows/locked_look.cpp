#include "platform/windows/locked_look.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QWidget>

namespace vellidor::windows {

void install_locked_look() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;  // no windows to show
    QPalette look = QApplication::palette();
    // The text as typed text is; the background a shade darker than the window's face, so that a
    // locked box stands apart from an open one on a white or a coloured window alike.
    look.setColor(QPalette::Disabled, QPalette::Text, look.color(QPalette::Active, QPalette::Text));
    look.setColor(QPalette::Disabled, QPalette::ButtonText, look.color(QPalette::Active, QPalette::ButtonText));
    look.setColor(QPalette::Disabled, QPalette::Base, look.color(QPalette::Active, QPalette::Window).darker(110));
    for (const char* input : {"QLineEdit", "QComboBox", "QAbstractSpinBox", "QPlainTextEdit", "QTextEdit"})
        QApplication::setPalette(look, input);
}

void set_box_background(QWidget* box, const QColor& background) {
    QPalette p = box->palette();
    // The locked (disabled) group is left to the look every box shares.
    p.setColor(QPalette::Active, QPalette::Base, background);
    p.setColor(QPalette::Inactive, QPalette::Base, background);
    box->setPalette(p);
}

}  // namespace vellidor::windows

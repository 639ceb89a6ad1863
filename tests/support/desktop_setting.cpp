/*
 * Takes the screen size and font size of a test run from the environment, with a fallback for
 * each, and describes the screen and font in effect.
 */
#include "desktop_setting.h"

#include <QApplication>
#include <QByteArray>
#include <QFont>
#include <QScreen>

namespace vellidor::test {

QSize desktop_screen() {
    const QList<QByteArray> size = qgetenv("VELLIDOR_TEST_SCREEN").split('x');
    // An unset variable splits into one empty part and so ends here; "1366x768" splits into two
    // and passes.
    if (size.size() != 2) return {1280, 1024};
    return {size[0].toInt(), size[1].toInt()};
}

void use_desktop_font() {
    const QByteArray points = qgetenv("VELLIDOR_TEST_DESKTOP_POINTS");
    if (points.isEmpty()) return;
    QFont font = QApplication::font();
    font.setPointSizeF(points.toDouble());
    QApplication::setFont(font);
}

QString setting_text() {
    const QScreen* s = QGuiApplication::primaryScreen();
    return QStringLiteral("%1x%2 logical, %3 dpi, ratio %4, %5 pt")
        .arg(s->geometry().width())
        .arg(s->geometry().height())
        .arg(s->logicalDotsPerInch())
        .arg(s->devicePixelRatio())
        .arg(QApplication::font().pointSizeF());
}

}  // namespace vellidor::test

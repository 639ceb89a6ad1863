#pragma once

#include <QPixmap>
#include <QRectF>

class QPainter;

namespace vellidor::app {

// The program's own pictures, drawn in code: the mark (a test tube in a round badge) and the
// splash picture (the mark, the name "Vellidor" and the version), both scaled to any box.
void paint_mark(QPainter& p, const QRectF& box);
QPixmap mark_pixmap(int size);
void paint_splash(QPainter& p, const QRectF& box);

}  // namespace vellidor::app

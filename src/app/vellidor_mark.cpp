/*
 * Draws the program's mark and splash picture with vector operations, so both scale to any box.
 * paint_mark is the shared piece: mark_pixmap renders it onto a transparent square, and
 * paint_splash places it beside the name. Sizes derive from the box side or a grid unit, and both
 * painters restore the caller's painter state.
 */
#include "app/vellidor_mark.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vellidor::app {

namespace {

const QColor kDeep(11, 37, 69);
const QColor kTeal(19, 103, 123);
const QColor kLiquid(122, 222, 214);

}  // namespace

void paint_mark(QPainter& p, const QRectF& box) {
    const qreal side = std::min(box.width(), box.height());
    if (side <= 0) return;
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient badge(square.topLeft(), square.bottomRight());
    badge.setColorAt(0, kTeal);
    badge.setColorAt(1, kDeep);
    p.setPen(QPen(Qt::white, side * 0.04));
    p.setBrush(badge);
    // The inset of 0.03 exceeds half the pen width, 0.02, so the ring stays inside the square: at
    // side 100 its outer edge lies 1 from the border.
    p.drawEllipse(square.adjusted(side * 0.03, side * 0.03, -side * 0.03, -side * 0.03));

    // A test tube, tilted, a third full.
    p.translate(square.center());
    // From here the origin is the centre of the mark, and the liquid level tilts with the tube.
    p.rotate(25);
    const qreal w = side * 0.2;
    const qreal h = side * 0.62;
    QPainterPath tube;
    tube.moveTo(-w / 2, -h / 2);
    tube.lineTo(-w / 2, h / 2 - w / 2);
    // Continues from the left wall through the round bottom to the right wall; the top stays open.
    tube.arcTo(QRectF(-w / 2, h / 2 - w, w, w), 180, 180);
    tube.lineTo(w / 2, -h / 2);
    QPainterPath liquid;
    // Reaches below the tube on purpose; the intersection trims it to the rounded bottom. At side
    // 100 the tube spans -31 to 31 and the liquid starts at 6.2.
    liquid.addRect(QRectF(-w / 2, h * 0.1, w, h));
    p.setPen(Qt::NoPen);
    p.setBrush(kLiquid);
    p.drawPath(tube.intersected(liquid));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, side * 0.045, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tube);
    p.drawLine(QPointF(-w * 0.8, -h / 2), QPointF(w * 0.8, -h / 2));
    p.restore();
}

QPixmap mark_pixmap(int size) {
    QPixmap pm(size, size);
    // A new pixmap's content is undefined, so the corners outside the ring need clearing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint_mark(p, QRectF(0, 0, size, size));
    return pm;
}

void paint_splash(QPainter& p, const QRectF& box) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient sky(box.topLeft(), box.bottomRight());
    sky.setColorAt(0, kDeep);
    sky.setColorAt(1, kTeal);
    p.fillRect(box, sky);

    // Fits a 10 by 6 grid into the box: 510 by 316 gives min(51, 52.7) = 51.
    const qreal unit = std::min(box.width() / 10.0, box.height() / 6.0);
    if (unit > 0) {
        paint_mark(p, QRectF(box.left() + unit * 0.8, box.center().y() - unit * 1.6, unit * 3.2, unit * 3.2));
        const QRectF text_box(box.left() + unit * 4.6, box.top(), box.width() - unit * 5, box.height());
        QFont name_font = p.font();
        name_font.setBold(true);
        // As large as the room beside the mark allows.
        int px = std::max(1, qRound(unit * 1.4));
        for (; px > 1; --px) {
            name_font.setPixelSize(px);
            if (QFontMetricsF(name_font).horizontalAdvance(QStringLiteral("Vellidor")) <= text_box.width() * 0.95) break;
        }
        // Needed when the loop runs down to 1, a size it never sets itself.
        name_font.setPixelSize(px);
        p.setFont(name_font);
        p.setPen(Qt::white);
        p.drawText(text_box.adjusted(0, 0, 0, -unit * 0.6), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Vellidor"));
        QFont small = p.font();
        small.setBold(false);
        small.setPixelSize(std::max(1, qRound(unit * 0.45)));
        p.setFont(small);
        p.setPen(kLiquid);
        // Moving the top down by 1.5 units lowers the centred line by half that, placing it under
        // the name.
        p.drawText(text_box.adjusted(unit * 0.1, unit * 1.5, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("ZTQ_2003 VER+"));
        p.setPen(QColor(255, 255, 255, 170));
        p.drawText(box.adjusted(0, 0, -unit * 0.4, -unit * 0.3), Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("Morvane软件"));
    }
    p.restore();
}

}  // namespace vellidor::app

/*
 * Draws laid-out report pages with QPainter and looks up the texts on a page. paint_document()
 * scales the painter for each page so that item coordinates count as twips, 1440 to the inch, and
 * paint_page() then draws the items in list order. paint_page() sets no scale itself, so a caller
 * using it directly must do that first.
 */
#include "platform/report/document.h"

#include "platform/report/fonts.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

namespace vellidor::report {

QStringList Page::texts() const {
    QStringList out;
    for (const Item& it : items)
        if (it.kind == Item::Kind::Text) out << it.text;
    return out;
}

// The first match counts. A missing element and one with an empty text look alike here; texts_of()
// tells them apart.
QString Page::text_of(const QString& element) const {
    for (const Item& it : items)
        if (it.kind == Item::Kind::Text && it.element.compare(element, Qt::CaseInsensitive) == 0) return it.text;
    return {};
}

QStringList Page::texts_of(const QString& element) const {
    QStringList out;
    for (const Item& it : items)
        if (it.kind == Item::Kind::Text && it.element.compare(element, Qt::CaseInsensitive) == 0) out << it.text;
    return out;
}

namespace {

// Text sits in its box the way the layouts were measured: the first baseline 0.88 of the font
// size below the box's top, and wrapped lines 1.1 of the size apart. (The CJK fonts' own line
// height is nearly half as much again, which would push the text of a box sized for its lines
// out of its bottom.)
constexpr qreal kAscent = 0.88;
constexpr qreal kLineAdvance = 1.1;

Qt::Alignment qt_align(Align a) {
    switch (a) {
    case Align::Centre: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    case Align::Left: break;
    }
    return Qt::AlignLeft;
}

// Nothing is wrapped or clipped, so a text wider than its box runs out of it. In a box at 100 that
// is 200 wide, a text of 260 starts at 40 when right-aligned and at 70 when centred.
void draw_single_line(QPainter& p, const Item& it, const QFont& font) {
    const QFontMetricsF fm(font, p.device());
    const qreal width = fm.horizontalAdvance(it.text);
    qreal x = it.box.left();
    if (it.align == Align::Right) x = it.box.left() + it.box.width() - width;
    else if (it.align == Align::Centre) x = it.box.left() + (it.box.width() - width) / 2.0;
    // drawText() with a point takes the baseline, not the top. The font must be sized in pixels,
    // as pixelSize() is -1 for one sized in points.
    p.drawText(QPointF(x, it.box.top() + kAscent * font.pixelSize()), it.text);
}

void draw_wrapped(QPainter& p, const Item& it, const QFont& font) {
    QString text = it.text;
    // QTextLayout breaks at the line separator character, not at a newline. Folding the pairs
    // first leaves no stray carriage return.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font, p.device());
    QTextOption option(qt_align(it.align));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal em = font.pixelSize();
    layout.beginLayout();
    // With a size of 200 and a box 500 high, the second line needs 420 and is kept; the third
    // needs 640 and is left out.
    for (int i = 0;; ++i) {
        // Lines whose characters would reach below the box are left out; the first always shows.
        if (i > 0 && i * kLineAdvance * em + em > it.box.height()) break;
        QTextLine l = layout.createLine();
        if (!l.isValid()) break;
        l.setLineWidth(it.box.width());
        // A line is positioned by its top, so its ascent is taken off to put the baseline where it
        // belongs: at 176 and 396 for a size of 200.
        l.setPosition(QPointF(0, kAscent * em + i * kLineAdvance * em - l.ascent()));
    }
    layout.endLayout();
    layout.draw(&p, it.box.topLeft());
}

Qt::PenStyle qt_style(LineStyle s) {
    switch (s) {
    case LineStyle::Dash: return Qt::DashLine;
    case LineStyle::Dot: return Qt::DotLine;
    case LineStyle::DashDot: return Qt::DashDotLine;
    case LineStyle::DashDotDot: return Qt::DashDotDotLine;
    case LineStyle::Solid: break;
    }
    return Qt::SolidLine;
}

}  // namespace

void paint_page(QPainter& p, const Page& page) {
    // Without a brush drawRect() gives an outline only, so a box does not cover items drawn before
    // it.
    p.setBrush(Qt::NoBrush);
    for (const Item& it : page.items) {
        switch (it.kind) {
        case Item::Kind::Text: {
            if (it.text.isEmpty()) break;
            const QFont font = drawing_font(it.font);
            p.setFont(font);
            p.setPen(Qt::black);
            if (it.wrap) draw_wrapped(p, it, font);
            else draw_single_line(p, it, font);
            break;
        }
        case Item::Kind::Line:
            p.setPen(QPen(Qt::black, it.pen_twips, qt_style(it.style), Qt::FlatCap));
            p.drawLine(it.line);
            break;
        case Item::Kind::Box:
            p.setPen(QPen(Qt::black, it.pen_twips, qt_style(it.style), Qt::SquareCap, Qt::MiterJoin));
            p.drawRect(it.box);
            break;
        }
    }
}

bool paint_document(const Document& doc, QPagedPaintDevice& device) {
    QPainter p;
    if (!p.begin(&device)) return false;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal sx = device.logicalDpiX() / 1440.0;
    const qreal sy = device.logicalDpiY() / 1440.0;
    for (int i = 0; i < doc.pages.size(); ++i) {
        // begin() has already opened the first page, so a new one is asked for only from the
        // second on.
        if (i > 0 && !device.newPage()) return false;
        // Restored after each page, or the scales would multiply: a factor of 0.5 would be 0.25 on
        // the second page.
        p.save();
        p.scale(sx, sy);
        paint_page(p, doc.pages.at(i));
        p.restore();
    }
    return p.end();
}

}  // namespace vellidor::report

#pragma once

// What a button's caption puts on the screen, pixel by pixel, beside what the same text puts there
// drawn alone and unclipped: a caption cut at its rectangle's edge lacks rows or columns of ink.

#include <QRect>
#include <QSet>
#include <QString>
#include <functional>

class QPushButton;
class QWidget;

namespace vellidor::test {

// The pixels (of the widget's grab, in device pixels) that differ between two drawings of it:
// draw_as(false) sets up the one, draw_as(true) the other.
QSet<QPoint> drawn_by(QWidget* widget, const std::function<void(bool)>& draw_as);
QRect bounds_of(const QSet<QPoint>& pixels);

// The ink of a text: its pixels, counted from its top left ink pixel.
struct Ink {
    QSet<QPoint> pixels;
    QSize size;  // its columns and rows
};
Ink ink_of(const QSet<QPoint>& pixels);

// The ink of the button's caption as the button draws it (its text colour changed).
Ink caption_ink(QPushButton* button);

// Empty when the control's text shows as many rows and columns of ink in its face as in the same
// control given room to spare (twice as wide and as high); otherwise what it shows and what the
// whole text takes. A caption or a button shows its own text; a box (a line edit, an editable pick
// list) is given typed for the look, and given back what it held.
QString text_cut(QWidget* control, const QString& typed = {});

// Empty when the caption's ink has the rows and columns of the same text drawn alone and
// unclipped with the button's font on the button's screen, placed at the same sub-pixel offset;
// otherwise what was drawn and what the whole text takes.
QString caption_cut(QPushButton* button);

}  // namespace vellidor::test

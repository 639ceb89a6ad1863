#pragma once

#include <QSize>

class QWidget;

namespace vellidor::windows {

// The size a control placed by position needs so that what it shows is whole. Where it sets its
// text as one line in a room of its face (a caption, a plain button, a box), that is its size,
// larger by as much as the ink of the text (the pixels its characters cover) reaches beyond the
// room; the line's own height, taller than its characters where Chinese characters come from a
// fallback face, is no need. Every other control needs its minimum size hint.
QSize control_need(const QWidget* control);

// A box (a line edit, an editable pick list) lower than the line it centres its text on, whose text
// set at the top of its room shows whole where centred it would not, is set so.
void set_text_where_it_fits(QWidget* control);

}  // namespace vellidor::windows

#include "platform/windows/control_need.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace vellidor::windows {

namespace {

// What a box may be given to show: Chinese characters, Latin letters (a capital, letters and a mark
// reaching below the line), and both on one line.
const QStringList kBoxTexts{QStringLiteral(u"张宝国"), QStringLiteral("Agy_"), QStringLiteral(u"张宝国Agy_")};

// The text as it shows, its mnemonic marks taken out.
QString shown_text(const QString& text, int flags) {
    if (!(flags & Qt::TextShowMnemonic)) return text;
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

// The pixels the characters of a line of text cover, set in the room as the painter sets a text
// with those flags: the line aligned in the room, its glyphs on a whole pixel at the line's ascent
// (that of a fallback face, where its characters stand higher than the font's own). Empty for a
// text that covers none.
QRect ink_in(const QRect& room, int flags, const QString& text, const QFont& font, const QWidget* control) {
    auto* device = const_cast<QWidget*>(control);
    const QString shown = shown_text(text, flags);
    const QFontMetricsF metrics(font, device);
    const QRectF ink = metrics.tightBoundingRect(shown);
    if (ink.isEmpty()) return {};
    QTextLayout layout(shown, font, device);
    layout.beginLayout();
    const QTextLine first = layout.createLine();
    layout.endLayout();
    if (!first.isValid()) return {};
    const QRectF line = metrics.boundingRect(QRectF(room), flags, text);
    const int baseline = qRound(line.top() + first.ascent());
    return QRect(QPoint(qFloor(line.left() + ink.left()), baseline + qFloor(ink.top())),
                 QPoint(qCeil(line.left() + ink.right()) - 1, baseline + qCeil(ink.bottom()) - 1));
}

// How far the ink reaches out of the room, one way (first, last: the room's and the ink's edges).
int beyond(int room_first, int room_last, int ink_first, int ink_last) {
    return std::max(0, room_first - ink_first) + std::max(0, ink_last - room_last);
}

// The control's size, larger by as much as the room needs to hold the ink of the text set in it.
// As the room grows the line moves with its alignment, so it grows until the ink lies inside, or
// until growing brings it no nearer (a glyph reaching before a line set at the room's left edge).
QSize grown_for_ink(const QWidget* control, QRect room, int flags, const QString& text, const QFont& font) {
    QSize size = control->size();
    int across_before = INT_MAX;
    int down_before = INT_MAX;
    for (int step = 0; step < 64; ++step) {
        const QRect ink = ink_in(room, flags, text, font, control);
        if (ink.isEmpty()) break;
        const int across = beyond(room.left(), room.right(), ink.left(), ink.right());
        const int down = beyond(room.top(), room.bottom(), ink.top(), ink.bottom());
        const bool widen = across > 0 && across < across_before;
        const bool deepen = down > 0 && down < down_before;
        if (!widen && !deepen) break;
        if (widen) {
            room.setWidth(room.width() + across);
            size.rwidth() += across;
            across_before = across;
        }
        if (deepen) {
            room.setHeight(room.height() + down);
            size.rheight() += down;
            down_before = down;
        }
    }
    return size;
}

QSize label_need(const QLabel* label) {
    const QString text = label->text();
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (text.isEmpty() || rich || label->wordWrap() || text.contains(QLatin1Char('\n')) || !label->pixmap().isNull() ||
        label->movie())
        return label->minimumSizeHint();
    const int margin = label->margin();
    QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    int indent = label->indent();
    if (indent < 0) indent = label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    if (align & Qt::AlignLeft) room.setLeft(room.left() + indent);
    if (align & Qt::AlignRight) room.setRight(room.right() - indent);
    if (align & Qt::AlignTop) room.setTop(room.top() + indent);
    if (align & Qt::AlignBottom) room.setBottom(room.bottom() - indent);
    const int flags = int(align) | (label->buddy() ? int(Qt::TextShowMnemonic) : 0);
    return grown_for_ink(label, room, flags, text, label->font());
}

QSize button_need(const QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.features = QStyleOptionButton::None;
    if (button->isFlat()) option.features |= QStyleOptionButton::Flat;
    if (button->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    if (button->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
    const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    return grown_for_ink(button, room, Qt::AlignCenter | Qt::TextShowMnemonic, button->text(), button->font());
}

// The room a line edit of the size given sets its text in: its face inside the frame, less its text
// margins.
QRect typing_room(const QLineEdit* edit, const QSize& size) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = QRect(QPoint(0, 0), size);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    return edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).marginsRemoved(edit->textMargins());
}

// Whether a line edit of the size given shows each text a box may be given (and its own) whole, set
// at the vertical alignment given as a line edit sets its text: one line as high as the taller of
// the text's line and the font's own, in the room (a pixel in from the edge it is set at), the
// glyphs' baseline at the font's own ascent below the line's top. Characters of a fallback face
// stand higher than that ascent, and a taller line centred puts them higher still. spare: the
// pixels to be left free above and below the characters.
bool shows_whole(const QLineEdit* edit, const QSize& size, Qt::Alignment vertical, int spare = 0) {
    auto* device = const_cast<QLineEdit*>(edit);
    const QRect room = typing_room(edit, size);
    const QFontMetrics metrics(edit->font(), device);
    const QFontMetricsF exact(edit->font(), device);
    QStringList texts = kBoxTexts;
    if (!edit->displayText().isEmpty()) texts << edit->displayText();
    for (const QString& text : texts) {
        const int line = std::max(metrics.boundingRect(text).height(), metrics.height());
        int top = room.top() + (room.height() - line + 1) / 2;
        if (vertical & Qt::AlignTop) top = room.top() + 1;
        else if (vertical & Qt::AlignBottom) top = room.top() + room.height() - line - 1;
        const int baseline = top + metrics.ascent();
        const QRectF ink = exact.tightBoundingRect(text);
        if (baseline + qFloor(ink.top()) < room.top() + spare || baseline + qCeil(ink.bottom()) - 1 > room.bottom() - spare)
            return false;
    }
    return true;
}

// The typing line of a box (a line edit, or an editable pick list's own) and its size in the box.
struct TypingLine {
    QLineEdit* edit = nullptr;
    QSize size;
};

TypingLine typing_line_of(const QWidget* control) {
    if (auto* edit = qobject_cast<QLineEdit*>(const_cast<QWidget*>(control))) return {edit, edit->size()};
    auto* combo = qobject_cast<const QComboBox*>(control);
    if (!combo || !combo->isEditable() || !combo->lineEdit()) return {};
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = true;
    option.frame = combo->hasFrame();
    option.rect = combo->rect();
    // Its own geometry follows the box's only once the box is shown.
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    return {combo->lineEdit(), field.size()};
}

// A box needs, across, a few characters beside the rest of its face (its text scrolls); down, the
// least height at which it shows each text it may be given whole.
QSize box_need(const QWidget* box, const TypingLine& line) {
    const int across = box->width() - line.size.width() + line.edit->minimumSizeHint().width();
    const Qt::Alignment vertical = line.edit->alignment() & Qt::AlignVertical_Mask;
    const int spare = vertical & Qt::AlignVCenter ? 1 : 0;
    int deeper = 0;
    while (deeper < 64 && !shows_whole(line.edit, line.size + QSize(0, deeper), vertical, spare)) ++deeper;
    return {across, box->height() + deeper};
}

}  // namespace

QSize control_need(const QWidget* control) {
    if (auto* label = qobject_cast<const QLabel*>(control)) return label_need(label);
    // A plain button with a caption alone (a picture button lays out its picture and caption and
    // says what they need itself).
    if (auto* button = qobject_cast<const QPushButton*>(control);
        button && button->metaObject() == &QPushButton::staticMetaObject && !button->text().isEmpty() &&
        button->icon().isNull() && !button->menu())
        return button_need(button);
    if (const TypingLine line = typing_line_of(control); line.edit) return box_need(control, line);
    return control->minimumSizeHint();
}

void set_text_where_it_fits(QWidget* control) {
    // Centred, it is kept where it leaves a pixel free above and below the characters: on a scaled
    // screen they are set at another fraction of a pixel, and one with none to spare may lose a row.
    const TypingLine line = typing_line_of(control);
    if (!line.edit || !(line.edit->alignment() & Qt::AlignVCenter) ||
        shows_whole(line.edit, line.size, Qt::AlignVCenter, 1) || !shows_whole(line.edit, line.size, Qt::AlignTop))
        return;
    line.edit->setAlignment((line.edit->alignment() & ~Qt::AlignVertical_Mask) | Qt::AlignTop);
}

}  // namespace vellidor::windows

#include "platform/windows/picture_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace vellidor::windows {

namespace {

// Where the caption draws: Chinese characters drawn from a fallback face stand higher and lower
// than the button font's own ascent and descent, so its line height alone would cut them.
QRect caption_bounds(const QFontMetrics& metrics, const QString& caption) {
    return caption.isEmpty() ? QRect() : metrics.boundingRect(caption);
}

// The caption's line as the text layout sets it when it is drawn: its ascent is the tallest of
// the faces its characters come from (a fallback face's for Chinese characters), not the button
// font's own, and the baseline lies that far below the line's top.
struct CaptionLine {
    qreal ascent = 0;
    qreal height = 0;
    qreal width = 0;
};

CaptionLine caption_line(const QString& caption, const QFont& font, QPaintDevice* device) {
    QTextLayout layout(caption, font, device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) return {};
    return {line.ascent(), line.ascent() + line.descent(), line.naturalTextWidth()};
}

}  // namespace

QSize PictureButton::sizeHint() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect caption = caption_bounds(fontMetrics(), text());
    const QSize picture = icon().isNull() ? QSize(0, 0) : iconSize();
    const int around = style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this) +
                       2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    return {std::max(picture.width(), caption.width()) + around, picture.height() + caption.height() + around};
}

void PictureButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    const QIcon picture = option.icon;
    // The style draws the face, the outline and the focus frame with nothing in it; the picture
    // and the caption go in above each other.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);

    QStyle* s = style();
    const int margin = s->pixelMetric(QStyle::PM_ButtonMargin, &option, this) / 2;
    QRect inside = s->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(margin, margin, -margin, -margin);
    if (option.state & (QStyle::State_Sunken | QStyle::State_On))
        inside.translate(s->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                         s->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));

    const QSize picture_size = picture.isNull() ? QSize(0, 0) : option.iconSize;
    const QRect ink = caption_bounds(option.fontMetrics, caption);
    int top = inside.top() + (inside.height() - picture_size.height() - ink.height()) / 2;
    if (!picture.isNull()) {
        QIcon::Mode mode = QIcon::Normal;
        if (!(option.state & QStyle::State_Enabled)) mode = QIcon::Disabled;
        else if (option.state & QStyle::State_HasFocus) mode = QIcon::Active;
        const QIcon::State state = option.state & QStyle::State_On ? QIcon::On : QIcon::Off;
        const QRect at(inside.left() + (inside.width() - picture_size.width()) / 2, top, picture_size.width(),
                       picture_size.height());
        painter.drawPixmap(at, picture.pixmap(picture_size, devicePixelRatio(), mode, state));
        top += picture_size.height();
    }
    if (!caption.isEmpty()) {
        // Placed by where it draws: the baseline goes under the caption's highest point, and the
        // text rectangle is the line the layout sets there, whole (as wide as the text where the
        // button is narrower), so that nothing of it is clipped.
        const CaptionLine line = caption_line(caption, painter.font(), this);
        const int baseline = top - ink.top();
        const int width = std::max(inside.width(), int(std::ceil(line.width)));
        const QRect at(inside.left() + (inside.width() - width) / 2, baseline - qRound(line.ascent), width,
                       int(std::ceil(line.height)) + 1);
        s->drawItemText(&painter, at, Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextDontClip,
                        option.palette, option.state & QStyle::State_Enabled, caption, QPalette::ButtonText);
    }
}

}  // namespace vellidor::windows

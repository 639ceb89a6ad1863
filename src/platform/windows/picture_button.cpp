#include "platform/windows/picture_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace vellidor::windows {

namespace {

// Where the caption draws: Chinese characters drawn from a fallback face stand higher and lower
// than the button font's own ascent and descent, so its line height alone would cut them.
QRect caption_bounds(const QFontMetrics& metrics, const QString& caption) {
    return caption.isEmpty() ? QRect() : metrics.boundingRect(caption);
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
        // Placed by where it draws: the text rectangle's top lies where the font's ascent puts
        // the baseline under the caption's highest point, and reaches down past its lowest.
        const QFontMetrics& metrics = option.fontMetrics;
        const int baseline = top - ink.top();
        const QRect line(inside.left(), baseline - metrics.ascent(), inside.width(),
                         metrics.ascent() + std::max(metrics.descent(), ink.bottom() + 1));
        s->drawItemText(&painter, line, Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, option.palette,
                        option.state & QStyle::State_Enabled, caption, QPalette::ButtonText);
    }
}

}  // namespace vellidor::windows

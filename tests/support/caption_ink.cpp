#include "caption_ink.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace vellidor::test {

namespace {

// A text alone on a plain face, with room all round: nothing can cut it.
class TextAlone : public QWidget {
public:
    TextAlone(const QString& text, const QFont& font, QScreen* screen) : text_(text) {
        if (screen) setScreen(screen);
        setFont(font);
        const QFontMetricsF metrics(font, this);
        resize(int(std::ceil(metrics.horizontalAdvance(text) * 2)) + 40, int(std::ceil(metrics.height() * 3)) + 40);
    }
    void set(qreal offset, const QColor& colour) {
        offset_ = offset;
        colour_ = colour;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        p.setPen(colour_);
        p.setFont(font());
        // Set as a line at a whole pixel's top, as a caption is: the baseline's fraction is the
        // font's.
        p.drawText(QRectF(20 + offset_, 20, width() - 40, height() - 40), Qt::AlignLeft | Qt::AlignTop, text_);
    }

private:
    QString text_;
    qreal offset_ = 0;
    QColor colour_ = Qt::black;
};

// The ink of the text alone at each of the sub-pixel offsets text is placed at.
const QList<Ink>& alone(const QString& text, const QFont& font, QScreen* screen, qreal ratio) {
    static QHash<QString, QList<Ink>> made;
    const QString key = text + u'\x1f' + font.key() + u'\x1f' + QString::number(ratio) + u'\x1f' +
                        QString::number(quintptr(screen));
    auto found = made.constFind(key);
    if (found != made.constEnd()) return *found;
    TextAlone sample(text, font, screen);
    QList<Ink> inks;
    constexpr int kSteps = 16;
    for (int step = 0; step < kSteps; ++step) {
        const qreal offset = qreal(step) / kSteps / ratio;
        inks << ink_of(drawn_by(&sample, [&](bool second) { sample.set(offset, second ? Qt::white : Qt::black); }));
    }
    return *made.insert(key, inks);
}

QString size_text(const QSize& s) { return QStringLiteral("%1 columns x %2 rows").arg(s.width()).arg(s.height()); }

// More than the rounding of a blend apart: where a glyph's edge covers a pixel by a hair, the face
// under it decides whether the pixel changes at all.
bool differ(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) > 2;
}

}  // namespace

QSet<QPoint> drawn_by(QWidget* widget, const std::function<void(bool)>& draw_as) {
    draw_as(false);
    const QImage one = widget->grab().toImage();
    draw_as(true);
    const QImage other = widget->grab().toImage();
    QSet<QPoint> changed;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            if (differ(one.pixel(x, y), other.pixel(x, y))) changed.insert(QPoint(x, y));
    return changed;
}

QRect bounds_of(const QSet<QPoint>& pixels) {
    QRect r;
    for (const QPoint& p : pixels) r |= QRect(p, QSize(1, 1));
    return r;
}

Ink ink_of(const QSet<QPoint>& pixels) {
    const QRect r = bounds_of(pixels);
    Ink ink;
    ink.size = r.size();
    for (const QPoint& p : pixels) ink.pixels.insert(p - r.topLeft());
    return ink;
}

Ink caption_ink(QPushButton* button) {
    const QPalette own = button->palette();
    const QSet<QPoint> pixels = drawn_by(button, [&](bool second) {
        QPalette p = own;
        p.setColor(QPalette::ButtonText, second ? Qt::white : Qt::black);
        button->setPalette(p);
    });
    button->setPalette(own);
    return ink_of(pixels);
}

QString caption_cut(QPushButton* button) {
    const Ink drawn = caption_ink(button);
    // The sample placed as the caption is, at the same sub-pixel offset, is the one it differs
    // from least (the faintest edges of the glyphs blend differently over the button's face).
    const QList<Ink>& whole = alone(button->text(), button->font(), button->screen(), button->devicePixelRatioF());
    const auto apart = [&](const Ink& w) { return (w.pixels - drawn.pixels).size() + (drawn.pixels - w.pixels).size(); };
    const Ink& nearest = *std::min_element(whole.begin(), whole.end(),
                                           [&](const Ink& a, const Ink& b) { return apart(a) < apart(b); });
    if (nearest.size == drawn.size) return {};
    return QStringLiteral("%1 drawn, %2 alone").arg(size_text(drawn.size), size_text(nearest.size));
}

QString text_cut(QWidget* control, const QString& typed) {
    // Shows the text or none; returns what the control held, to be given back.
    std::function<void(bool)> show;
    std::function<void()> give_back;
    if (auto* label = qobject_cast<QLabel*>(control)) {
        const QString own = label->text();
        show = [=](bool on) { label->setText(on ? own : QString()); };
        give_back = [=] { label->setText(own); };
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        const QString own = button->text();
        show = [=](bool on) { button->setText(on ? own : QString()); };
        give_back = [=] { button->setText(own); };
    } else {
        QLineEdit* edit = qobject_cast<QLineEdit*>(control);
        if (auto* combo = qobject_cast<QComboBox*>(control)) edit = combo->lineEdit();
        if (!edit) return QStringLiteral("no text to look at");
        const QString own = edit->text();
        show = [=](bool on) { edit->setText(on ? typed : QString()); };
        give_back = [=] { edit->setText(own); };
    }
    // A box holding the focus draws its text cursor, as high as the line: the text alone is
    // looked at.
    QPointer<QWidget> focused = QApplication::focusWidget();
    const bool had_focus = focused && (focused == control || control->isAncestorOf(focused));
    if (had_focus) focused->clearFocus();
    const QSize own_size = control->size();
    const QSize drawn = ink_of(drawn_by(control, show)).size;
    // Three times as large, so that a centred text keeps the fraction of a pixel it is set at in
    // the control's own size, and only what the room cut off differs.
    control->resize(own_size * 3);
    const QSize whole = ink_of(drawn_by(control, show)).size;
    control->resize(own_size);
    give_back();
    if (had_focus && focused) focused->setFocus(Qt::OtherFocusReason);
    if (drawn == whole) return {};
    return QStringLiteral("%1 drawn, %2 whole").arg(size_text(drawn), size_text(whole));
}

}  // namespace vellidor::test

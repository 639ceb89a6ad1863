#include "app/tool_dispatch.h"
#include "common/editing.h"
#include "app/window_catalogue.h"
#include "caption_ink.h"
#include "platform/report/fonts.h"
#include "platform/windows/picture_button.h"
#include "platform/windows/windows.h"
#include "reports/register_reports.h"
#include "session_fixture.h"
#include "sheets/register_catalogue.h"
#include "sheets/sheet_catalogue.h"
#include "ui_driver.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>

#include <functional>

using namespace vellidor;

namespace {

// Where two drawings of a widget differ: what the one thing changed between them draws.
QRect drawn_by(QWidget* w, const std::function<void(bool)>& draw_as) { return test::bounds_of(test::drawn_by(w, draw_as)); }

QIcon solid_picture(const QSize& size, Qt::GlobalColor color) {
    QPixmap p(size);
    p.fill(color);
    return QIcon(p);
}

QString where(const QPushButton* b, const QString& what) {
    return QString("%1 %2 (%3): %4").arg(b->window()->objectName(), b->objectName(), b->text(), what);
}

QString size_text(const QSize& s) { return QString("%1 x %2").arg(s.width()).arg(s.height()); }

// What the style needs for a button's picture with its caption under it, its margins and frame.
QSize needed_for(const QPushButton* b) {
    QStyleOptionButton option;
    option.initFrom(b);
    const QStyle* style = b->style();
    const int around = style->pixelMetric(QStyle::PM_ButtonMargin, &option, b) +
                       2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, b);
    const QRect caption = QFontMetrics(b->font()).boundingRect(b->text());
    const QSize picture = b->icon().isNull() ? QSize(0, 0) : b->iconSize();
    return {std::max(picture.width(), caption.width()) + around, picture.height() + caption.height() + around};
}

}  // namespace

// The square picture buttons of the record windows, at the program's fonts: each draws its
// picture above its caption, both whole inside its face, and each label of the window shows its
// text whole.
class TestButtonCaptions : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    static void windows_with_picture_buttons() {
        QTest::addColumn<QString>("window");
        for (const sheets::SheetSpec& s : sheets::sheet_catalogue()) QTest::newRow(qPrintable(s.window)) << s.window;
        for (const sheets::RegisterSpec& r : sheets::register_catalogue()) QTest::newRow(qPrintable(r.window)) << r.window;
        // The reference editors' buttons have the same square form, with their captions alone.
        for (const char* editor : {"Sys_YYsz", "sys_QXSZ", "sys_gzry", "sys_bmsz", "SyS_SjYs", "sys_ylmc"})
            QTest::newRow(editor) << QString::fromLatin1(editor);
    }

    static QWidget* open(const QString& window) {
        const app::ToolDispatch* d = app::dispatch_for_window(window);
        QWidget* w = windows::open_window(window, d && d->modal);
        QCoreApplication::processEvents();
        return w;
    }

    // The picture buttons of the row's window, opened (those of the square form, and any with a
    // picture); none where it did not open.
    static QList<QPushButton*> picture_buttons_of_row() {
        QFETCH(QString, window);
        QList<QPushButton*> found;
        if (QWidget* w = open(window))
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if ((qobject_cast<windows::PictureButton*>(b) || !b->icon().isNull()) && b->isVisibleTo(w)) found << b;
        return found;
    }

private slots:
    void initTestCase() {
        report::load_report_fonts();
        app::register_all_windows();
        reports::register_report_designers();
    }
    void init() {
        f.start();
        test::grant_every_right();
    }
    void cleanup() {
        test::close_all_windows();
        f.finish();
    }

    // What the style needs for the picture, the caption under it, its margins and its frame fits
    // the button, which is the 615 x 610 twips the layout gives.
    void each_picture_button_holds_its_picture_and_caption_data() { windows_with_picture_buttons(); }
    void each_picture_button_holds_its_picture_and_caption() {
        const QList<QPushButton*> buttons = picture_buttons_of_row();
        QVERIFY2(buttons.size() >= 10, qPrintable(QString("%1 picture buttons; %2").arg(buttons.size()).arg(test::last_message())));
        for (QPushButton* b : buttons) {
            QCOMPARE(b->size(), QSize(windows::twips_to_pixels(615), windows::twips_to_pixels(610)));
            const QSize needed = needed_for(b);
            QVERIFY2(needed.width() <= b->width() && needed.height() <= b->height(),
                     qPrintable(where(b, size_text(needed) + " needed in " + size_text(b->size()))));
            // And what the button itself asks of the style for what it draws.
            const QSize asked = b->sizeHint();
            QVERIFY2(asked.width() <= b->width() && asked.height() <= b->height(),
                     qPrintable(where(b, size_text(asked) + " asked in " + size_text(b->size()))));
        }
    }

    // A desktop font too large for the layout's 615 x 610 twips makes the button as large as its
    // picture and caption need; the program's own fonts leave it at the layout's size.
    void a_large_font_enlarges_the_button_data() {
        QTest::addColumn<qreal>("points");
        QTest::addColumn<bool>("layout_size");
        QTest::newRow("the program's font") << QApplication::font().pointSizeF() << true;
        QTest::newRow("a large desktop font") << 20.0 << false;
    }
    void a_large_font_enlarges_the_button() {
        QFETCH(qreal, points);
        QFETCH(bool, layout_size);
        QWidget row;
        QFont font = row.font();
        font.setPointSizeF(points);
        const ButtonRow made = make_button_row(&row, new QHBoxLayout(&row), {shared_button("cmdqd", "首端")},
                                               {QSize(615, 610), 4, font});
        QPushButton* b = made.button("cmdqd");
        const QSize layout(windows::twips_to_pixels(615), windows::twips_to_pixels(610));
        const QSize needed = needed_for(b);
        QVERIFY2(needed.width() <= b->width() && needed.height() <= b->height(),
                 qPrintable(size_text(needed) + " needed in " + size_text(b->size())));
        QCOMPARE(b->size() == layout, layout_size);
    }

    // Drawn, the picture stands whole above the caption and both inside the button's frame, the
    // caption as wide as its characters: nothing runs into the frame or is cut off.
    void each_picture_button_draws_both_whole_data() { windows_with_picture_buttons(); }
    void each_picture_button_draws_both_whole() {
        const QList<QPushButton*> buttons = picture_buttons_of_row();
        QVERIFY2(buttons.size() >= 10, qPrintable(QString("%1 picture buttons; %2").arg(buttons.size()).arg(test::last_message())));
        for (QPushButton* b : buttons) {
            if (b->hasFocus()) b->clearFocus();
            QStyleOptionButton option;
            option.initFrom(b);
            const QRect face = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
            const QIcon own = b->icon();
            const QPalette palette = b->palette();
            const QRect caption = drawn_by(b, [&](bool second) {
                QPalette p = palette;
                p.setColor(QPalette::ButtonText, second ? Qt::white : Qt::black);
                b->setPalette(p);
            });
            b->setPalette(palette);
            QVERIFY2(face.contains(caption), qPrintable(where(b, "the caption runs into the frame")));
            const QString cut = test::caption_cut(b);
            QVERIFY2(cut.isEmpty(), qPrintable(where(b, cut)));
            if (own.isNull()) continue;
            const QRect picture = drawn_by(b, [&](bool second) {
                b->setIcon(solid_picture(b->iconSize(), second ? Qt::white : Qt::black));
            });
            b->setIcon(own);
            QVERIFY2(face.contains(picture), qPrintable(where(b, "the picture runs into the frame")));
            QCOMPARE(picture.size(), b->iconSize());
            QVERIFY2(picture.bottom() < caption.top(), qPrintable(where(b, "the picture is not above the caption")));
        }
    }

    // Every label of these windows shows its whole text at its font.
    void each_label_shows_its_text_whole_data() { windows_with_picture_buttons(); }
    void each_label_shows_its_text_whole() {
        QFETCH(QString, window);
        QWidget* w = open(window);
        QVERIFY2(w, qPrintable(test::last_message()));
        for (QLabel* label : w->findChildren<QLabel*>()) {
            if (label->text().isEmpty() || !label->isVisibleTo(w) || label->wordWrap()) continue;
            const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
            const QRect text = label->fontMetrics().boundingRect(label->text());
            QVERIFY2(room.width() >= text.width() && room.height() >= text.height(),
                     qPrintable(QString("%1 %2 (%3): %4 needed in %5")
                                    .arg(window, label->objectName(), label->text(), size_text(text.size()), size_text(room.size()))));
        }
    }
};

QTEST_MAIN(TestButtonCaptions)
#include "tst_button_captions.moc"

#include "platform/dialogs/dialogs.h"
#include "waits.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTest>

using namespace vellidor;
using dialogs::Buttons;
using dialogs::Icon;

// The message boxes as a person sees them, shown without being run.
class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    // A short message still leaves the window frame room for the whole title beside its buttons:
    // the title's width in the frame's bold font and at least three square buttons as high as a
    // title bar of two lines.
    void a_short_box_shows_its_title_whole_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::newRow("system, OK alone") << QString(dialogs::kSystemTitle) << "已保存" << int(Icon::None)
                                          << int(Buttons::Ok);
        QTest::newRow("system, a question") << QString(dialogs::kSystemTitle) << "是否真的删除当前记录 ？"
                                            << int(Icon::Question) << int(Buttons::YesNo);
        QTest::newRow("a caller's title") << "检验单号" << "SB0403120001" << int(Icon::None) << int(Buttons::Ok);
    }
    void a_short_box_shows_its_title_whole() {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, icon);
        QFETCH(int, buttons);
        const auto box = dialogs::make_message_box(title, text, Icon(icon), Buttons(buttons));
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get(), test::kWait));
        QFont font = QApplication::font("QMdiSubWindowTitleBar");
        font.setBold(true);
        const QFontMetrics metrics(font);
        const int frame_buttons = 3 * 2 * metrics.lineSpacing();
        QCOMPARE_GE(box->width(), metrics.horizontalAdvance(title) + frame_buttons);
        QCOMPARE(box->windowTitle(), title);
        QCOMPARE(box->text(), text);
    }

    // A long message keeps the width its text asks for.
    void a_long_box_is_as_wide_as_its_text() {
        const QString text(60, QChar(u'检'));
        const auto shorter = dialogs::make_message_box(QString(dialogs::kSystemTitle), "已保存", Icon::None, Buttons::Ok);
        const auto box = dialogs::make_message_box(QString(dialogs::kSystemTitle), text, Icon::None, Buttons::Ok);
        shorter->show();
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get(), test::kWait));
        QVERIFY(QTest::qWaitForWindowExposed(shorter.get(), test::kWait));
        QCOMPARE_GT(box->width(), shorter->width());
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"

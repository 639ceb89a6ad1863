/*
 * Opens a sheet window from the main window, starts an entry and then leaves the program by the
 * tool button or the close box, checking the question asked, the status handed over and what the
 * database still holds. init puts in a program end handler that only records the status in ended_,
 * so the test process lives on after Yes and can still look at windows and tables. The answer to
 * the question is queued before the action that raises it, and the checks then run straight on.
 */
#include "app/main_frm.h"
#include "app/program_end.h"
#include "app/window_catalogue.h"
#include "platform/bar/bar.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/windows/windows.h"
#include "reports/register_reports.h"
#include "session_fixture.h"
#include "ui_driver.h"
#include "waits.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>
#include <memory>

using namespace vellidor;

// Leaving the program from the main window while a sheet is being entered (新增, a name and a
// result typed): the question says that the sheet is not saved, and Yes gives up what 新增 held
// (the number and the rows stored under it ahead of 确认), as 取消 does; No leaves it all.
class TestExitWhileEntering : public QObject {
    Q_OBJECT

    test::SessionFixture f;
    std::unique_ptr<app::MainFrm> main_;
    // -1 means that the handler was not called. A Yes hands it 0, so the two outcomes cannot be
    // mistaken for each other.
    int ended_ = -1;

    int holds() { return f.count_rows("sys_jydh_hold"); }
    int rows_under(const QString& number) {
        return f.scalar("SELECT COUNT(*) FROM sh_ggjy_B WHERE jydh = ?", {number}).toInt();
    }

private slots:
    void initTestCase() {
        app::register_all_windows();
        reports::register_report_designers();
    }
    void init() {
        f.start();
        test::grant_every_right();
        ended_ = -1;
        app::set_program_end_handler([this](int status) { ended_ = status; });
        main_ = std::make_unique<app::MainFrm>();
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get(), test::kWait));
        // Two items, so that the sheet opened later has a row 0 to take a result. They are stored
        // before the tool opens the window.
        f.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, bsfh, jydj, dw, ts_yj) VALUES "
               "(1, '谷丙转氨酶', 'A', 10, 'U/L', '正常'), (2, '白蛋白', 'B', 0, 'g/L', '正常')");
    }
    // The handler goes last: it is still in place while the session ends and the main window is
    // destroyed, and it must not outlive this object, whose member it writes.
    void cleanup() {
        f.finish();
        main_.reset();
        app::set_program_end_handler(nullptr);
    }

    void a_sheet_being_entered_is_named_and_given_up_data() {
        QTest::addColumn<bool>("by_close_box");
        QTest::addColumn<bool>("yes");
        QTest::newRow("退出系统, 是") << false << true;
        QTest::newRow("退出系统, 否") << false << false;
        QTest::newRow("close box, 是") << true << true;
        QTest::newRow("close box, 否") << true << false;
    }
    void a_sheet_being_entered_is_named_and_given_up() {
        QFETCH(bool, by_close_box);
        QFETCH(bool, yes);
        main_->on_tool_clicked("Tool11");  // 肝功检验
        QPointer<QWidget> w = windows::instance("SH_GGJY_DJb");
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w, test::kWait));
        test::click(w, "Cmdadd");
        test::type(test::find<QLineEdit>(w, "Text1_1"), "李四");
        auto* results = test::find<grid::Grid>(w, "TDBGrid1");
        test::type_cell(results, 0, results->column_of_field("cdz"), "35");
        const QString number = test::find<QLineEdit>(w, "Text1_0")->text();
        QVERIFY(!number.isEmpty());
        QCOMPARE(holds(), 1);
        // Counted before leaving, because No must keep exactly this many rows, whatever number 新增
        // and the typing stored ahead.
        const int stored_ahead = rows_under(number);
        const int said = test::messages().size();

        test::answer_next_message(yes ? dialogs::Answer::Yes : dialogs::Answer::No);
        if (by_close_box) {
            main_->close();
        } else {
            // The sheet window was the active one while typing, so the main window is made active
            // again before its bar is clicked.
            main_->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(main_.get(), test::kWait));
            QTest::mouseClick(main_->bar().widget("Tool19"), Qt::LeftButton);
        }
        QCOMPARE(test::messages().size(), said + 1);
        QCOMPARE(test::last_message(), QString("“%1”窗口正在输入或修改记录，尚未确认，退出后输入的内容不会保存。\n"
                                               "是否真的退出系统？")
                                           .arg(w->windowTitle()));
        QCOMPARE(test::messages().last().buttons, dialogs::Buttons::YesNo);
        QCOMPARE(ended_, yes ? 0 : -1);
        if (yes) {
            QCOMPARE(holds(), 0);
            QCOMPARE(rows_under(number), 0);
            // No header row either: giving up the entry must not store the sheet half done.
            QCOMPARE(f.scalar("SELECT COUNT(*) FROM sh_ggjy_h"), QString("0"));
        } else {
            QVERIFY(w->isVisible());
            QVERIFY(test::find<QAbstractButton>(w, "CmdOK")->isEnabled());
            QCOMPARE(test::find<QLineEdit>(w, "Text1_1")->text(), QString("李四"));
            QCOMPARE(holds(), 1);
            QCOMPARE(rows_under(number), stored_ahead);
        }
    }

    // Nothing being entered: the question is the plain one, and nothing is closed on the way out.
    void with_nothing_entered_the_question_is_plain() {
        main_->on_tool_clicked("Tool11");
        QPointer<QWidget> w = windows::instance("SH_GGJY_DJb");
        QVERIFY(w);
        test::answer_next_message(dialogs::Answer::Yes);
        main_->close();
        QCOMPARE(test::last_message(), QString("是否真的退出系统？"));
        QCOMPARE(ended_, 0);
        // w is a QPointer, so it would be null here had the window been deleted on the way out.
        QVERIFY(w && w->isVisible());
    }
};

QTEST_MAIN(TestExitWhileEntering)
#include "tst_exit_while_entering.moc"

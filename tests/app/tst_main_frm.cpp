/*
 * Tests the main window without a login or any real work window: its bands, the dispatch from tool
 * to window, the exit question, keyboard access, the clock and date panes and the layout of the
 * work area. Fake windows are registered under the real window names and count how often they are
 * built and asked to close. init fills the session with every right, since the dispatch refuses a
 * tool whose right is missing. Message boxes are answered in advance through the dialogs seam, and
 * the clock can be replaced, so nothing waits for a user or for real time.
 */
#include "app/main_frm.h"
#include "app/main_tools.h"
#include "app/program_end.h"
#include "common/session.h"
#include "app/tool_dispatch.h"
#include "platform/bar/bar.h"
#include "platform/dialogs/dialogs.h"
#include "platform/system/clock.h"
#include "platform/windows/windows.h"
#include "waits.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>

using namespace vellidor;
namespace seam = dialogs::seam;

namespace {

// Counts the windows built under each registered name, which tells a window raised again from one
// built anew.
QHash<QString, int> created;
int close_events = 0;  // closes that reached a work window, whoever asked

// Takes the place of a work window. Setting editing makes it refuse a close by the user, as a
// window with an unconfirmed record does, and this is also what the exit question is expected to
// report.
class FakeWindow : public windows::WorkWindow {
public:
    bool editing = false;

protected:
    bool refuses_user_close() const override { return editing; }
    void closeEvent(QCloseEvent* event) override {
        // Counted before the base class decides, so a close that is then refused is counted too.
        ++close_events;
        WorkWindow::closeEvent(event);
    }
};

// The factory is called long after this function has returned, so it holds its own copy of the
// name. The line edit gives tests a place for text that must survive a second click.
void register_fake(const QString& name) {
    windows::register_window(name, [name] {
        ++created[name];
        auto* w = new FakeWindow;
        new QLineEdit(w);
        return w;
    });
}

void grant_every_right() {
    // Stands in for a login by a user with all rights, using the same keys, t1 to t44, that the
    // login stores.
    for (int i = 1; i <= 44; ++i) session::shared().granted_rights.insert(QString("t%1").arg(i));
}

// Clicks a tool as the user would: its button, or its entry in its dropped-down menu.
void click(app::MainFrm& main, const QString& tool) {
    bar::Bar& b = main.bar();
    // A band that has a menu is handled here. The menu must be on screen before the click, because
    // the entry is hit by its position inside it.
    if (QMenu* menu = b.menu(b.band_of(tool))) {
        menu->popup(main.mapToGlobal(QPoint(20, 20)));
        QVERIFY(QTest::qWaitForWindowExposed(menu, test::kWait));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(b.action(tool)).center());
        return;
    }
    QWidget* w = b.widget(tool);
    QVERIFY(w);
    // A tool box shows one section at a time, so the section of a side bar tool is opened before
    // its button is clicked. Tools in the tool bar fail the ancestor test and are clicked
    // directly.
    if (auto* box = qobject_cast<QToolBox*>(b.side_bar()); box && box->isAncestorOf(w))
        box->setCurrentWidget(b.section(b.band_of(tool)));
    QTest::mouseClick(w, Qt::LeftButton);
}

}  // namespace

class TestMainFrm : public QObject {
    Q_OBJECT

    // One tick of the main window's Timer1, as its second elapsing gives it.
    void tick() {
        QTimer* timer = main_->findChild<QTimer*>("Timer1");
        QVERIFY(timer);
        // timeout is a private signal that other classes cannot emit, so it is raised by name
        // through the meta-object. No test has to wait a second for it.
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    }

private slots:
    void initTestCase() {
        // The tests check a modal window right after the click that opens it, so showing one must
        // not hold up the call.
        windows::set_modal_blocking(false);
        for (const char* name : {"SH_GGJY_DJb", "SH_SGJY_DJB", "GY_ygwx_JYdj", "VS_Dj_Cx", "Sys_XTYh", "sys_gzry"})
            register_fake(name);
    }
    void init() {
        // The reset comes before the grant; the other way round, the rights just granted would be
        // wiped.
        session::reset_shared_state();
        grant_every_right();
        seam::activate();
        ended_ = -1;
        app::set_program_end_handler([this](int status) { ended_ = status; });
        // Built last, so that the rights, the message box seam and the end handler are in place.
        // It is not shown here; tests that need it on screen call show() themselves.
        main_ = std::make_unique<app::MainFrm>();
    }
    void cleanup() {
        // The clock goes back first: a test may have set one that refers to its own local
        // variable, which no longer exists, and the main window's timer could still ask for the
        // time.
        system::seam::set_clock({});
        main_.reset();
        windows::close_all_by_program();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        created.clear();
        // Zeroed after the windows are closed, since those closes are counted as well.
        close_events = 0;
        seam::deactivate();
        app::set_program_end_handler(nullptr);
    }

    void the_window_and_its_bands() {
        QCOMPARE(main_->objectName(), QString("main_FRM"));
        QCOMPARE(main_->windowTitle(), QString("Vellidor ZTQ_2003 VER+"));
        // Nine actions are the five titles checked below and four separators between them.
        QCOMPARE(main_->menuBar()->actions().size(), 9);
        QStringList titles;
        for (QAction* a : main_->menuBar()->actions())
            if (!a->isSeparator()) titles << a->text();
        QCOMPARE(titles, QString("【检验项目设置】 【生化分类设置】 【检验档案查询】 【检验项目统计】 【系统信息】").split(' '));
        QToolBox* side = main_->bar().side_bar();
        QCOMPARE(side->count(), 6);
        QStringList sections;
        for (int i = 0; i < side->count(); ++i) sections << side->itemText(i);
        QCOMPARE(sections, QString("免疫检验 生化检验 临床检验 微生物药敏 其它检验 系统设置").split(' '));
        QCOMPARE(main_->bar().tools_in_band("ChildBand2").size(), 12);
        QCOMPARE(main_->bar().caption("Tool19"), QString("退出系统"));
        QCOMPARE(main_->bar().caption("Tool63"), QString("InterNet 在线服务"));
        QCOMPARE(main_->bar().caption("Tool59"), QString("关于本系统..."));
        QCOMPARE(main_->bar().caption("Tool27"), QString());
        // The date pane shows the day the window loaded, in the form of its designed caption.
        const QDate shown = QDate::fromString(main_->bar().caption("Tool18"), "yyyy-MM-dd");
        QVERIFY(shown.isValid());
        // Midnight may pass between building the window and this check, so the day before is
        // accepted too.
        QVERIFY(shown.daysTo(QDate::currentDate()) >= 0 && shown.daysTo(QDate::currentDate()) <= 1);
        QCOMPARE(main_->bar().tool_bar()->actions().last()->objectName(), QString("Tool23"));
    }

    void a_click_opens_the_window_of_its_tool_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("modal");
        QTest::newRow("side bar, modeless") << "Tool11" << "SH_GGJY_DJb" << false;
        QTest::newRow("side bar, modal") << "Tool8" << "GY_ygwx_JYdj" << true;
        QTest::newRow("menu") << "Tool109" << "VS_Dj_Cx" << false;
        QTest::newRow("tool bar, modal") << "Tool5" << "Sys_XTYh" << true;
        // Tool56 is under no right; a_right_not_granted_opens_nothing opens it with all rights
        // removed.
        QTest::newRow("ungoverned editor") << "Tool56" << "sys_gzry" << true;
    }
    void a_click_opens_the_window_of_its_tool() {
        QFETCH(QString, tool);
        QFETCH(QString, window);
        QFETCH(bool, modal);
        main_->show();
        click(*main_, tool);
        QWidget* w = windows::instance(window);
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(created.value(window), 1);
        QCOMPARE(w->windowModality(), modal ? Qt::ApplicationModal : Qt::NonModal);
        // The window has a parent but is still a window of its own and not a widget embedded in
        // it.
        QVERIFY(w->isWindow());
        QCOMPARE(w->parentWidget(), main_.get());  // the main window's own, in front of it
    }

    void a_second_click_raises_the_open_window() {
        main_->show();
        click(*main_, "Tool11");
        QWidget* first = windows::instance("SH_GGJY_DJb");
        QVERIFY(first);
        first->findChild<QLineEdit*>()->setText("在编辑");
        first->move(60, 70);
        // A second window takes the activation away, so that finding the first one active at the
        // end proves that the click raised it.
        click(*main_, "Tool12");
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), windows::instance("SH_SGJY_DJB"), test::kWait);
        click(*main_, "Tool11");
        QCOMPARE(windows::instance("SH_GGJY_DJb"), first);
        QCOMPARE(created.value("SH_GGJY_DJb"), 1);
        // The text and the position set above are still there, so the window was shown again as it
        // stood and neither refilled nor placed anew.
        QCOMPARE(first->findChild<QLineEdit*>()->text(), QString("在编辑"));
        QCOMPARE(first->pos(), QPoint(60, 70));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), first, test::kWait);
    }

    void tools_that_open_nothing_data() {
        QTest::addColumn<QString>("tool");
        QTest::newRow("help") << "Tool7";
        QTest::newRow("online") << "Tool63";
        QTest::newRow("clock") << "Tool23";
        QTest::newRow("separator") << "Tool21";
        QTest::newRow("menu title") << "Tool0";
        QTest::newRow("status pane") << "Tool27";
        // Tool names are matched with their letter case: Tool11 opens a window, tool11 nothing.
        QTest::newRow("other letter case") << "tool11";
        QTest::newRow("window not built yet") << "Tool10";
    }
    void tools_that_open_nothing() {
        QFETCH(QString, tool);
        // The last row needs a window name that is not registered.
        // every_side_bar_tool_starts_by_keys registers whatever it finds missing and registrations
        // outlast a test, so this test has to stay ahead of it in the class.
        QVERIFY(!windows::is_registered("SH_Qxjy_dJ"));
        // Called directly, because separators, titles and panes offer no button to click.
        main_->on_tool_clicked(tool);
        QVERIFY(created.isEmpty());
        QVERIFY(seam::shown().isEmpty());
        QCOMPARE(ended_, -1);
    }

    void a_switched_off_tool_opens_nothing() {
        main_->show();
        main_->bar().set_enabled("Tool11", false);
        click(*main_, "Tool11");
        // The call goes past the disabled button, so the dispatch itself must check that the tool
        // is on.
        main_->on_tool_clicked("Tool11");
        QCOMPARE(windows::instance("SH_GGJY_DJb"), nullptr);
        QCOMPARE(created.value("SH_GGJY_DJb"), 0);
    }

    void a_right_not_granted_opens_nothing() {
        main_->show();
        // Only the session changes and the button stays on, so the refusal comes from the rights
        // as they are at the moment of the click.
        session::shared().granted_rights.remove("t6");
        click(*main_, "Tool11");
        QCOMPARE(created.value("SH_GGJY_DJb"), 0);
        // Tools that no right governs open for every user.
        session::shared().granted_rights.clear();
        click(*main_, "Tool56");
        QCOMPARE(created.value("sys_gzry"), 1);
    }

    void the_exit_question_data() {
        QTest::addColumn<bool>("by_close_box");
        QTest::addColumn<bool>("yes");
        QTest::newRow("exit tool, No") << false << false;
        QTest::newRow("exit tool, Yes") << false << true;
        QTest::newRow("close box, No") << true << false;
        QTest::newRow("close box, Yes") << true << true;
    }
    void the_exit_question() {
        QFETCH(bool, by_close_box);
        QFETCH(bool, yes);
        main_->show();
        // An open work window that browses is not asked to close, whichever the answer.
        click(*main_, "Tool11");
        // The cast holds because this name was registered with register_fake, whose factory builds
        // nothing but FakeWindow.
        auto* work = static_cast<FakeWindow*>(windows::instance("SH_GGJY_DJb"));
        close_events = 0;
        // The answer is given before the question comes up, because the box returns it at once.
        seam::answer(yes ? dialogs::Answer::Yes : dialogs::Answer::No);
        if (by_close_box) main_->close();
        else click(*main_, "Tool19");
        QCOMPARE(seam::shown().size(), 1);
        const seam::Shown& box = seam::shown().first();
        QCOMPARE(box.text, QString("是否真的退出系统？"));
        QCOMPARE(box.title, QString("系统提示"));
        QCOMPARE(box.icon, dialogs::Icon::Question);
        QCOMPARE(box.buttons, dialogs::Buttons::YesNo);
        QCOMPARE(ended_, yes ? 0 : -1);
        // True for Yes as well: the handler set in init only records the status, and the window
        // does not close itself. On No the close box is simply refused.
        QVERIFY(main_->isVisible());
        QVERIFY(work->isVisible());
        QCOMPARE(close_events, 0);
    }

    // Windows entering or correcting a record are named in the question, since what they hold
    // is not saved; their close guard does not hold the exit back. On Yes they are closed by the
    // program (which gives up what a record being added holds), the browsing ones are left
    // alone; on No every window stays as it was.
    void the_exit_question_names_the_windows_editing_data() { the_exit_question_data(); }
    void the_exit_question_names_the_windows_editing() {
        QFETCH(bool, by_close_box);
        QFETCH(bool, yes);
        main_->show();
        click(*main_, "Tool11");
        click(*main_, "Tool12");
        click(*main_, "Tool109");
        QPointer<FakeWindow> liver = static_cast<FakeWindow*>(windows::instance("SH_GGJY_DJb"));
        QPointer<FakeWindow> kidney = static_cast<FakeWindow*>(windows::instance("SH_SGJY_DJB"));
        QPointer<FakeWindow> query = static_cast<FakeWindow*>(windows::instance("VS_Dj_Cx"));
        liver->setWindowTitle("肝功");
        kidney->setWindowTitle("肾功");
        // From here both windows refuse a close by the user. The query window keeps editing at
        // false and must be neither named nor closed.
        liver->editing = true;
        kidney->editing = true;
        close_events = 0;
        seam::answer(yes ? dialogs::Answer::Yes : dialogs::Answer::No);
        if (by_close_box) main_->close();
        else click(*main_, "Tool19");
        QCOMPARE(seam::shown().size(), 1);
        QCOMPARE(seam::shown().first().text,
                 QString("“肝功”、“肾功”窗口正在输入或修改记录，尚未确认，退出后输入的内容不会保存。\n是否真的退出系统？"));
        QCOMPARE(seam::shown().first().buttons, dialogs::Buttons::YesNo);
        QCOMPARE(ended_, yes ? 0 : -1);
        // On Yes two closes arrive, for 肝功 and 肾功, and none for the query window. On No the
        // question alone must not try to close anything.
        QCOMPARE(close_events, yes ? 2 : 0);
        QCOMPARE(liver->isVisible(), !yes);
        QCOMPARE(kidney->isVisible(), !yes);
        QVERIFY(query->isVisible());
    }

    // At start the keys are in the side bar, on the open section's first tool.
    void the_keys_start_in_the_side_bar() {
        main_->show();
        // There is no focus widget while no window of the program is active, so the focus can be
        // read only after this wait.
        QVERIFY(QTest::qWaitForWindowActive(main_.get(), test::kWait));
        QCOMPARE(QApplication::focusWidget(), main_->bar().widget("Tool8"));
    }

    // Every tool of every section of the side bar, reached and started by keys alone from where
    // the keys start: Tab to its section's caption, Enter opens the section, Tab to the tool,
    // Enter (or Space) opens its window.
    void every_side_bar_tool_starts_by_keys_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("press");
        int n = 0;
        for (const bar::ToolSpec& t : app::main_tools()) {
            // The rows come from the tool table itself, so a button added to a side bar section is
            // tested without a change here.
            if (!t.band.startsWith("ChildBand") || t.kind != bar::ToolKind::Button) continue;
            // Space for every third, Enter for the others.
            const int press = ++n % 3 == 0 ? Qt::Key_Space : Qt::Key_Return;
            QTest::newRow(qPrintable(t.band + " " + t.name + " " + t.caption)) << t.name << press;
        }
    }
    void every_side_bar_tool_starts_by_keys() {
        QFETCH(QString, tool);
        QFETCH(int, press);
        const app::ToolDispatch* d = app::find_dispatch(tool);
        QVERIFY(d);
        const QString window = QString::fromLatin1(d->window);
        // A window that has no factory yet gets a fake one, so the test covers the way from the
        // key to the window name whether or not the window itself is registered.
        if (!windows::is_registered(window)) register_fake(window);
        main_->show();
        QVERIFY(QTest::qWaitForWindowActive(main_.get(), test::kWait));
        bar::Bar& b = main_->bar();
        const QString band = b.band_of(tool);
        // Presses Tab until the target has the focus. The limit of 60 ends the search with false
        // when the target cannot be reached, where the focus would otherwise go round forever.
        auto tab_to = [](QWidget* target) {
            for (int i = 0; i < 60 && QApplication::focusWidget() != target; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            return QApplication::focusWidget() == target;
        };
        QVERIFY(tab_to(b.section_caption(band)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(b.side_bar()->currentWidget(), b.section(band));
        QVERIFY(tab_to(b.widget(tool)));
        // Tabbing to the tool and opening its section must not start it; only the next key may.
        QCOMPARE(created.value(window), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(press));
        QCOMPARE(created.value(window), 1);
        QVERIFY(windows::instance(window));
        QVERIFY(windows::instance(window)->isVisible());
    }

    // Every tool of the tool bar, reached and started by keys alone from where the keys start:
    // Shift+Tab back from the side bar, or Tab on round the side bar, to its button, then Enter
    // or Space. The exit tool asks its question; the tool bar's content and order stay.
    void every_tool_bar_tool_starts_by_keys_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("press");
        for (const char* tool : {"Tool5", "Tool6", "Tool19"}) {
            QTest::newRow(qPrintable(QString("%1, Shift+Tab, Enter").arg(tool))) << tool << int(Qt::Key_Backtab)
                                                                                 << int(Qt::Key_Return);
            QTest::newRow(qPrintable(QString("%1, Tab, Space").arg(tool))) << tool << int(Qt::Key_Tab)
                                                                           << int(Qt::Key_Space);
        }
    }
    void every_tool_bar_tool_starts_by_keys() {
        QFETCH(QString, tool);
        QFETCH(int, step);
        QFETCH(int, press);
        const app::ToolDispatch* d = app::find_dispatch(tool);
        QVERIFY(d);
        const QString window = QString::fromLatin1(d->window);
        // The exit tool opens no window, so there is nothing to register for it.
        if (!d->is_exit() && !windows::is_registered(window)) register_fake(window);
        main_->show();
        QVERIFY(QTest::qWaitForWindowActive(main_.get(), test::kWait));
        bar::Bar& b = main_->bar();
        QWidget* target = b.widget(tool);
        QVERIFY(b.tool_bar()->isAncestorOf(target));
        // The same bounded walk in either direction. Backtab is sent with Shift held, as a
        // keyboard gives it.
        for (int i = 0; i < 60 && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(step),
                            step == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(QApplication::focusWidget(), target);
        // Passing over or landing on the exit tool must not bring up its question before the key
        // is pressed.
        QCOMPARE(seam::shown().size(), 0);
        // No is set before the key, so the question is answered at once and ended_ keeps its -1.
        if (d->is_exit()) seam::answer(dialogs::Answer::No);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(press));
        if (d->is_exit()) {
            QCOMPARE(seam::shown().size(), 1);
            QCOMPARE(seam::shown().first().text, QString("是否真的退出系统？"));
            QCOMPARE(ended_, -1);
        } else {
            QCOMPARE(created.value(window), 1);
            QVERIFY(windows::instance(window));
        }
        QStringList shown;
        for (QAction* a : b.tool_bar()->actions()) shown << a->objectName();
        // Compared by object name and in order, so a tool added, lost or moved to make the keys
        // work would show here.
        QCOMPARE(shown, (QStringList{"Tool21", "Tool5", "Tool20", "Tool6", "Tool22", "Tool7", "Tool25", "Tool19",
                                     "Tool24", "Tool23"}));
    }

    void clock_text_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("morning") << QTime(9, 5, 3) << "09:05:03";
        QTest::newRow("evening") << QTime(21, 5, 3) << "21:05:03";
        QTest::newRow("midnight") << QTime(0, 0, 0) << "00:00:00";
    }
    void clock_text() {
        QFETCH(QTime, time);
        QFETCH(QString, text);
        QCOMPARE(app::MainFrm::clock_text(time), text);
        // Timer1 runs each second and its tick writes the time into the clock tool.
        QTimer* timer = main_->findChild<QTimer*>("Timer1");
        QVERIFY(timer);
        // The timer runs from construction, since the window has not been shown in this test.
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        // Only the time of day matters here; the date is there to make up a full QDateTime.
        system::seam::set_clock([time] { return QDateTime(QDate(2004, 3, 12), time); });
        tick();
        QCOMPARE(main_->bar().caption("Tool23"), text);
        // The caption kept by the bar and the text on the button itself are both read, because one
        // could change without the other.
        QCOMPARE(qobject_cast<QToolButton*>(main_->bar().widget("Tool23"))->text(), text);
    }

    void the_date_pane_turns_at_midnight() {
        QDateTime now(QDate(2024, 2, 28), QTime(23, 59, 58));
        // The clock refers to now, so each addSecs below moves the window's time without setting
        // the clock again.
        system::seam::set_clock([&now] { return now; });
        tick();
        QCOMPARE(main_->bar().caption("Tool18"), QString("2024-02-28"));
        now = now.addSecs(1);
        tick();
        QCOMPARE(main_->bar().caption("Tool18"), QString("2024-02-28"));
        // 23:59:58 plus two seconds is 00:00:00 of the next day. 2024 is a leap year, so the pane
        // must show 29 February and not 1 March.
        now = now.addSecs(1);  // midnight
        tick();
        QCOMPARE(main_->bar().caption("Tool23"), QString("00:00:00"));
        QCOMPARE(main_->bar().caption("Tool18"), QString("2024-02-29"));
        QCOMPARE(app::MainFrm::date_text(QDate(2004, 3, 2)), QString("2004-03-02"));
    }

    void work_area_on_load() {
        const double h = main_->bar().band_height_twips("Band7");
        const double w = main_->bar().band_width_twips("Band8");
        QVERIFY(h > 0);
        QVERIFY(w > 0);
        const double outer_w = windows::pixels_to_twips(main_->frameGeometry().width());
        const double outer_h = windows::pixels_to_twips(main_->frameGeometry().height());
        // A twip is 1/1440 inch. At 96 dots per inch 15 of them make a pixel, so this size is 760
        // by 559 pixels, frame included.
        QCOMPARE(outer_w, 11400.0);
        QCOMPARE(outer_h, 8385.0);
        const QRectF area = main_->work_area_twips();
        // With a tool bar 600 twips high and a side bar 1500 wide, the area would start at 1030
        // from the top and 1504 from the left, and measure 9700 by 6385.
        QCOMPARE(area.top(), 1.7 * h + 10);
        QCOMPARE(area.left(), w + 4);
        QCOMPARE(area.width(), outer_w - w - 200);
        QCOMPARE(area.height(), outer_h - 3 * h - 200);
        QCOMPARE(main_->work_area_widget()->objectName(), QString("Picture1"));
        // The area is kept in fractional twips. Each value is rounded to a whole twip and then
        // turned into pixels, and the test follows the same order, since another one could differ
        // by a pixel.
        QCOMPARE(main_->work_area_widget()->geometry(),
                 QRect(windows::twips_to_pixels(qRound(area.left())), windows::twips_to_pixels(qRound(area.top())),
                       windows::twips_to_pixels(qRound(area.width())), windows::twips_to_pixels(qRound(area.height()))));
    }

    void work_area_on_resize_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wider") << QSize(1000, 700);
        QTest::newRow("a large screen") << QSize(1600, 950);
        QTest::newRow("narrower") << QSize(640, 480);
        QTest::newRow("too small") << QSize(1, 400);
    }
    // The whole work area follows the window, its height too: a window maximized after loading
    // gives its work windows the whole screen.
    void work_area_on_resize() {
        QFETCH(QSize, size);
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get(), test::kWait));
        main_->resize(size);
        // Qt does not shrink the window below its minimum size, so the larger of the two counts
        // for width and height separately: asked for 1 by 400, the window takes its minimum width.
        // The size may settle late, hence the wait.
        QTRY_COMPARE_WITH_TIMEOUT(main_->size(), size.expandedTo(main_->minimumSizeHint()), test::kWait);
        // Measured after the resize, so that the formulas use the bands as they are at the new
        // size.
        const double h = main_->bar().band_height_twips("Band7");
        const double w = main_->bar().band_width_twips("Band8");
        const double outer_w = windows::pixels_to_twips(main_->frameGeometry().width());
        const double outer_h = windows::pixels_to_twips(main_->frameGeometry().height());
        const QRectF area = main_->work_area_twips();
        QCOMPARE(area.top(), 1.7 * h + 10);
        QCOMPARE(area.left(), w + 4);
        // Kept from going negative: an outer width of 1500 with a side bar of 1400 would give
        // -100, and the area is then 0 wide.
        QCOMPARE(area.width(), std::max(0.0, outer_w - w - 200));
        if (outer_w < w + 200) QCOMPARE(main_->work_area_widget()->width(), 0);
        QCOMPARE(area.height(), std::max(0.0, outer_h - 3 * h - 200));
        QCOMPARE(main_->work_area_widget()->width(), windows::twips_to_pixels(qRound(area.width())));
        QCOMPARE(main_->work_area_widget()->height(), windows::twips_to_pixels(qRound(area.height())));
    }

    void work_windows_place_themselves_over_the_work_area() {
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get(), test::kWait));
        QWidget* picture = main_->work_area_widget();
        const QRect global(picture->mapToGlobal(QPoint(0, 0)), picture->size());
        // The main window makes its work area known in screen coordinates, because work windows
        // are windows of their own and are placed on the screen.
        QCOMPARE(windows::work_area(), global);
        QWidget w;
        // The 500 twips are taken off the height of the area. The corner is set in by 30 and 300
        // twips, which is 2 and 20 pixels at 15 twips to the pixel.
        windows::place_in_work_area(&w, 500);
        QCOMPARE(w.geometry().topLeft(), global.topLeft() + QPoint(windows::twips_to_pixels(30), windows::twips_to_pixels(300)));
        QCOMPARE(w.height(), global.height() - windows::twips_to_pixels(500));
        QCOMPARE(windows::tool_bar_height_twips(), main_->bar().band_height_twips("Band7"));
    }

private:
    std::unique_ptr<app::MainFrm> main_;
    // As in init, -1 means that the end handler has not been called.
    int ended_ = -1;
};

QTEST_MAIN(TestMainFrm)
#include "tst_main_frm.moc"

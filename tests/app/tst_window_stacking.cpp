// The work windows as a real window manager sees them: this program runs on an X server of its
// own (Xvfb) under openbox, clicks with xdotool as a person does, and reads from the X server
// what the window manager knows (xprop): whose window each one is, the stacking order, and the
// actions the title bar offers.

#include "app/main_frm.h"
#include "app/window_catalogue.h"
#include "platform/bar/bar.h"
#include "platform/windows/button_keys.h"
#include "platform/windows/windows.h"
#include "session_fixture.h"
#include "ui_driver.h"
#include "window_place.h"
#include "x_desktop.h"

#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QPointer>
#include <QStatusBar>
#include <QToolBox>
#include <QTest>

using namespace vellidor;

namespace {

using test::above;
using test::active_window;
using test::atoms_of;
using test::click_at;
using test::stacking;
using test::windows_of;
using test::x_property;
using test::xdotool;

using test::kWait;

bool key(const QString& name) { return test::press_key(name); }

QByteArray describe_stacking(WId main, WId work) {
    QStringList names;
    for (WId w : stacking()) names << (w == main ? "main" : w == work ? "work window" : QString::number(w, 16));
    return ("bottom to top: " + names.join(", ") + "; active: " +
            (active_window() == main ? "main" : active_window() == work ? "work window" : QString::number(active_window(), 16)))
        .toUtf8();
}

// A point of the widget, in global coordinates, that the other window does not cover.
QPoint uncovered(const QWidget* widget, const QWidget* other) {
    const QRect r = widget->rect();
    const QRect covered = test::frame_on_desktop(other);
    for (const QPoint p : {r.center(), r.topLeft() + QPoint(4, 4), r.bottomLeft() + QPoint(4, -4), r.topRight() + QPoint(-4, 4),
                           r.bottomRight() + QPoint(-4, -4)}) {
        const std::optional<QPoint> at = test::on_desktop(widget, p);
        if (at && !covered.isEmpty() && !covered.contains(*at)) return *at;
    }
    return {};
}

}  // namespace

class TestWindowStacking : public QObject {
    Q_OBJECT

    test::SessionFixture f;
    std::unique_ptr<app::MainFrm> main_;

    QWidget* open_by_click(const QString& tool, const QString& window) { return test::open_by_click(*main_, tool, window); }

private slots:
    void initTestCase() {
        app::register_all_windows();
        windows::install_enter_on_buttons();  // as the program does: Enter presses a focused button
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        // openbox has taken the screen once it names itself on the root window.
        QTRY_VERIFY_WITH_TIMEOUT(!windows_of("_NET_SUPPORTING_WM_CHECK").isEmpty(), kWait);
    }
    void init() {
        f.start();
        test::grant_every_right();
        main_ = std::make_unique<app::MainFrm>();
        main_->resize(1200, 900);
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get(), kWait));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), main_.get(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(active_window(), main_->winId(), kWait);
    }
    void cleanup() {
        main_.reset();
        f.finish();
    }

    // Whatever of the main window is used, a work window it opened stays in front of it: the
    // window manager knows the work window as the main window's own.
    void a_work_window_stays_in_front_of_the_main_window_data() {
        QTest::addColumn<QString>("use");
        QTest::newRow("title bar clicked") << "title bar";
        QTest::newRow("side bar clicked") << "side bar";
        QTest::newRow("status bar clicked") << "status bar";
        QTest::newRow("menu used") << "menu";
        QTest::newRow("main window activated") << "activate";
        QTest::newRow("record query closed, the sheet active again") << "query closed";
        QTest::newRow("record query returned, the sheet active again") << "query returned";
    }
    void a_work_window_stays_in_front_of_the_main_window() {
        QFETCH(QString, use);
        QWidget* sheet = open_by_click("Tool11", "SH_GGJY_DJb");
        QVERIFY(sheet);
        const WId main = main_->winId();
        const WId work = sheet->winId();
        QCOMPARE(windows_of("WM_TRANSIENT_FOR", work), QList<WId>{main});
        QVERIFY2(above(work, main), describe_stacking(main, work));

        if (use == "title bar") {
            QVERIFY2(test::place_on_desktop(main_.get()).top() - test::frame_on_desktop(main_.get()).top() > 4,
                     "the main window has no title bar");
            const std::optional<QPoint> at = test::caption_on_desktop(main_.get());
            QVERIFY(at);
            QVERIFY(!test::frame_on_desktop(sheet).contains(*at));
            QVERIFY(click_at(*at));
        } else if (use == "side bar") {
            // Its foot: a section's caption or nothing, not a tool that would open a window.
            const QWidget* side = main_->bar().side_bar();
            const std::optional<QPoint> at = test::on_desktop(side, QPoint(side->width() / 2, side->height() - 4));
            QVERIFY(at);
            QVERIFY(!test::frame_on_desktop(sheet).contains(*at));
            QVERIFY(click_at(*at));
        } else if (use == "status bar") {
            const QPoint at = uncovered(main_->statusBar(), sheet);
            QVERIFY(!at.isNull());
            QVERIFY(click_at(at));
        } else if (use == "menu") {
            QMenuBar* bar = main_->menuBar();
            QAction* first = bar->actions().value(0);
            QVERIFY(first);
            QVERIFY(test::click_on(bar, bar->actionGeometry(first).center()));
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget(), kWait);
            QVERIFY(key("Escape"));
            QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), kWait);
        } else if (use == "query closed" || use == "query returned") {
            // Closed from its title bar (the window manager's close) or by its 返回 pressed with
            // Enter, whereupon the program hands the activation to the work window left in
            // front, the sheet, with the keys.
            QWidget* query = open_by_click("Tool83", "ZH_JYjL_CXxG");
            QVERIFY(query);
            const WId gone = query->winId();
            if (use == "query closed") {
                QVERIFY(xdotool({"key", "alt+F4"}));
            } else {
                auto* ret = query->findChild<QPushButton*>("Cmdreturn");
                QVERIFY(ret);
                ret->setFocus();
                QVERIFY(xdotool({"key", "Return"}));
            }
            QTRY_VERIFY_WITH_TIMEOUT(!windows_of("_NET_CLIENT_LIST").contains(gone), kWait);
            QTRY_COMPARE_WITH_TIMEOUT(active_window(), work, kWait);
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), sheet, kWait);
            QVERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
            QVERIFY2(above(work, main), describe_stacking(main, work));
            return;
        } else {
            // As a task bar or pager asks the window manager.
            QVERIFY(xdotool({"windowactivate", QString::number(main)}));
        }
        QTRY_COMPARE_WITH_TIMEOUT(active_window(), main, kWait);
        QVERIFY2(above(work, main), describe_stacking(main, work));
        QVERIFY(sheet->isVisible());
    }

    // The title bar keeps the buttons the window asks for: a work window that can be minimised and
    // maximised still can, one that cannot still shows no such buttons.
    void a_work_window_keeps_its_own_title_bar_buttons_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("min_max");
        QTest::newRow("statistics with its buttons") << "Tool81" << "ZH_SfTj_RPT" << true;
        QTest::newRow("sheet without them") << "Tool11" << "SH_GGJY_DJb" << false;
        QTest::newRow("modal sheet") << "Tool8" << "GY_ygwx_JYdj" << false;
    }
    void a_work_window_keeps_its_own_title_bar_buttons() {
        QFETCH(QString, tool);
        QFETCH(QString, window);
        QFETCH(bool, min_max);
        QWidget* w = open_by_click(tool, window);
        QVERIFY(w);
        QCOMPARE(windows_of("WM_TRANSIENT_FOR", w->winId()), QList<WId>{main_->winId()});
        // The Motif hints: flags, functions, decorations. Minimise and maximise are functions 0x8
        // and 0x10, and decorations (the buttons) 0x20 and 0x40.
        const QString hints = x_property("_MOTIF_WM_HINTS", w->winId());
        const QStringList motif = hints.split(',');
        QVERIFY2(motif.size() == 5, qPrintable(hints));
        const uint functions = motif[1].trimmed().toUInt(nullptr, 16);
        const uint decorations = motif[2].trimmed().toUInt(nullptr, 16);
        QVERIFY2((bool(functions & 0x8) && bool(functions & 0x10)) == min_max, qPrintable(hints));
        QVERIFY2((bool(decorations & 0x20) && bool(decorations & 0x40)) == min_max, qPrintable(hints));
        QVERIFY(decorations & 0x8);  // a title bar
        // What the window manager then allows.
        const QStringList actions = atoms_of("_NET_WM_ALLOWED_ACTIONS", w->winId());
        QVERIFY2(actions.contains("_NET_WM_ACTION_CLOSE"), qPrintable(actions.join(' ')));
        if (min_max) {
            QVERIFY2(actions.contains("_NET_WM_ACTION_MINIMIZE"), qPrintable(actions.join(' ')));
            QVERIFY2(actions.contains("_NET_WM_ACTION_MAXIMIZE_HORZ"), qPrintable(actions.join(' ')));
            QVERIFY2(actions.contains("_NET_WM_ACTION_MAXIMIZE_VERT"), qPrintable(actions.join(' ')));
        }
    }

    // The version window, a tool window, opened by Enter on its tool takes the keys: the window
    // manager makes it the active window, and Esc typed there closes it and gives the keys back to
    // the main window.
    void the_version_window_takes_the_keys() {
        QWidget* tool = main_->bar().widget("Tool6");
        tool->setFocus();
        QVERIFY(key("Return"));
        QTRY_VERIFY_WITH_TIMEOUT(windows::instance("frmSplash") && windows::instance("frmSplash")->isVisible(), kWait);
        QPointer<QWidget> version = windows::instance("frmSplash");
        const WId shown = version->winId();
        QTRY_COMPARE_WITH_TIMEOUT(active_window(), shown, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), version.data(), kWait);
        QVERIFY(key("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(version.isNull() || !version->isVisible(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(active_window(), main_->winId(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), tool, kWait);
    }

    // A window the user moved (partly past the screen's edge) and resized keeps its place and size
    // when it is minimized and restored from the task bar, or the main window that owns it is: the
    // placement acts as the window first shows and where its controls need more, and nothing
    // asked for more here.
    void a_window_keeps_the_place_the_user_gave_it_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QSize>("resized");  // larger by this, by the window manager (empty: not)
        QTest::addColumn<bool>("itself");    // minimized itself, not with the main window
        QTest::newRow("sheet past the edge, the main window minimized") << "Tool11" << "SH_GGJY_DJb" << QSize() << false;
        QTest::newRow("record query resized, the main window minimized") << "Tool83" << "ZH_JYjL_CXxG" << QSize(120, 90) << false;
        QTest::newRow("statistics past the edge, minimized itself") << "Tool81" << "ZH_SfTj_RPT" << QSize() << true;
    }
    void a_window_keeps_the_place_the_user_gave_it() {
        QFETCH(QString, tool);
        QFETCH(QString, window);
        QFETCH(QSize, resized);
        QFETCH(bool, itself);
        QWidget* w = open_by_click(tool, window);
        QVERIFY(w);
        if (resized.isValid()) {
            const QSize larger = w->size() + resized;
            QVERIFY(xdotool({"windowsize", "--sync", QString::number(w->winId()), QString::number(larger.width()),
                             QString::number(larger.height())}));
            QTRY_COMPARE_WITH_TIMEOUT(w->size(), larger, kWait);
        }
        // Dragged by its caption bar, a third of it past the screen's right and bottom edges.
        const QRect frame = test::frame_on_desktop(w);
        const QRect screen = w->screen()->geometry();
        const QPoint to(screen.right() - frame.width() * 2 / 3, screen.bottom() - frame.height() * 2 / 3);
        const std::optional<QPoint> caption = test::caption_on_desktop(w);
        QVERIFY(caption);
        const QPoint grip = *caption;
        const QPoint by = to - frame.topLeft();
        QVERIFY(xdotool({"mousemove", QString::number(grip.x()), QString::number(grip.y())}));
        QVERIFY(xdotool({"mousedown", "1"}));
        QVERIFY(xdotool({"mousemove", QString::number(grip.x() + 20), QString::number(grip.y() + 20)}));
        QVERIFY(xdotool({"mousemove", QString::number(grip.x() + by.x()), QString::number(grip.y() + by.y())}));
        QVERIFY(xdotool({"mouseup", "1"}));
        QTRY_VERIFY_WITH_TIMEOUT(!screen.contains(w->frameGeometry()) && test::frame_on_desktop(w) == w->frameGeometry(), kWait);
        const QRect given = w->frameGeometry();

        const WId minimized = itself ? w->winId() : main_->winId();
        QVERIFY(xdotool({"windowminimize", QString::number(minimized)}));
        QTRY_VERIFY_WITH_TIMEOUT(atoms_of("_NET_WM_STATE", w->winId()).contains("_NET_WM_STATE_HIDDEN"), kWait);
        // Brought back as from a task bar.
        QVERIFY(xdotool({"windowactivate", QString::number(minimized)}));
        QTRY_VERIFY_WITH_TIMEOUT(!atoms_of("_NET_WM_STATE", w->winId()).contains("_NET_WM_STATE_HIDDEN"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible() && !w->isMinimized() && QApplication::activeWindow(), kWait);
        // What the program asked of the window manager as the window showed again has been asked,
        // and, by the time the window manager has handled a request made after it, done.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(w->frameGeometry(), given);
        QVERIFY(xdotool({"windowactivate", "--sync", QString::number(main_->winId())}));
        QCOMPARE(test::frame_on_desktop(w), given);
    }

    // A work window goes with the main window: minimised with it, closed by the program's close of
    // all windows, and gone with it.
    // The main window resized by the window manager while the window system tells a frame round
    // it smaller than the window (as Qt reads one while the window manager is still making the
    // frame): its work area, where the work windows open, follows the window's new size.
    void the_work_area_follows_the_main_window_whatever_frame_is_told() {
        QTRY_VERIFY_WITH_TIMEOUT(test::placed(main_.get()), kWait);
        QVERIFY(test::tell_a_frame_smaller_than(main_.get()));
        const QSize smaller = main_->size() - QSize(100, 80);
        QVERIFY(xdotool({"windowsize", "--sync", QString::number(main_->winId()), QString::number(smaller.width()),
                         QString::number(smaller.height())}));
        QTRY_COMPARE_WITH_TIMEOUT(main_->size(), smaller, kWait);
        const QRect area = windows::work_area();
        QVERIFY2(area.width() > smaller.width() / 2 && area.height() > smaller.height() / 2,
                 qPrintable(QStringLiteral("the work area %1 in a window of %2x%3")
                                .arg(test::rect_text(area))
                                .arg(smaller.width())
                                .arg(smaller.height())));
    }

    void a_work_window_goes_with_the_main_window() {
        QPointer<QWidget> sheet = open_by_click("Tool11", "SH_GGJY_DJb");
        QVERIFY(sheet);
        const WId main = main_->winId();
        const WId work = sheet->winId();
        QVERIFY(xdotool({"windowminimize", QString::number(main)}));
        QTRY_VERIFY_WITH_TIMEOUT(atoms_of("_NET_WM_STATE", main).contains("_NET_WM_STATE_HIDDEN"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(atoms_of("_NET_WM_STATE", work).contains("_NET_WM_STATE_HIDDEN"), kWait);
        // Brought back as from a task bar: the work window comes back with it, in front of it.
        QVERIFY(xdotool({"windowactivate", QString::number(main)}));
        QTRY_COMPARE_WITH_TIMEOUT(active_window(), main, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!atoms_of("_NET_WM_STATE", work).contains("_NET_WM_STATE_HIDDEN"), kWait);
        QVERIFY2(above(work, main), describe_stacking(main, work));

        windows::close_all_by_program();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!sheet);
        QTRY_VERIFY_WITH_TIMEOUT(!windows_of("_NET_CLIENT_LIST").contains(work), kWait);
        QVERIFY(windows_of("_NET_CLIENT_LIST").contains(main));

        sheet = open_by_click("Tool11", "SH_GGJY_DJb");
        QVERIFY(sheet);
        const WId reopened = sheet->winId();
        main_.reset();
        QVERIFY(!sheet);
        QCOMPARE(windows::instance("SH_GGJY_DJb"), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!windows_of("_NET_CLIENT_LIST").contains(reopened), kWait);
        QVERIFY(!windows_of("_NET_CLIENT_LIST").contains(main));
    }
};

int main(int argc, char** argv) { return test::exec_on_x_desktop<TestWindowStacking>(argc, argv, __FILE__); }

#include "tst_window_stacking.moc"

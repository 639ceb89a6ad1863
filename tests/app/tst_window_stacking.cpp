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

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QToolBox>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace vellidor;

namespace {

// Long enough for the sanitizer build; a window manager that has not acted by then never will.
constexpr int kWait = 20000;

// An X server and a window manager for this program alone. The server picks a free display
// itself, so test programs running side by side do not meet; both go when the program ends,
// however it ends.
class XDesktop {
public:
    XDesktop() = default;
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;
    ~XDesktop() {
        stop(wm_);
        stop(server_);
    }

    // The display's name (":7"), or an empty string with why in error().
    std::string start() {
        int fds[2];
        if (pipe(fds) != 0) return fail("no pipe");
        const std::string fd = std::to_string(fds[1]);
        server_ = spawn({"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, fds[0]);
        close(fds[1]);
        if (server_ <= 0) {
            close(fds[0]);
            return missing("Xvfb", spawn_error_, "xvfb");
        }
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return fail("Xvfb started but named no display");
        display_ = ":" + number;
        setenv("DISPLAY", display_.c_str(), 1);
        wm_ = spawn({"openbox", "--sm-disable"}, -1);
        if (wm_ <= 0) return missing("openbox", spawn_error_, "openbox");
        // The clicks and the window manager's view are read with these.
        for (const char* tool : {"xdotool", "xprop"})
            if (!on_path(tool)) return missing(tool, "not found on the PATH", tool == std::string("xprop") ? "x11-utils" : tool);
        return display_;
    }
    const std::string& error() const { return error_; }

private:
    std::string fail(const char* why) {
        error_ = why;
        return {};
    }
    // A program that could not be started: its name, why, and the package to install.
    std::string missing(const char* program, const std::string& why, const std::string& package) {
        error_ = std::string(program) + " could not be started (" + why + "); install the " + package + " package";
        return {};
    }
    static bool on_path(const char* program) {
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "";
        for (std::size_t start = 0; start <= dirs.size();) {
            const std::size_t end = std::min(dirs.find(':', start), dirs.size());
            const std::string file = (end > start ? dirs.substr(start, end - start) : ".") + "/" + program;
            if (access(file.c_str(), X_OK) == 0) return true;
            start = end + 1;
        }
        return false;
    }
    // Runs the program with its output silenced; it dies with this one. not_inherited: a
    // descriptor the child must not hold (the pipe's reading end). Returns its pid, or -1 with
    // the reason in spawn_error_ when it could not be started (not installed, say): the child
    // tells the exec's failure through a pipe that a successful exec closes.
    pid_t spawn(std::initializer_list<const char*> args, int not_inherited) {
        std::vector<char*> argv;
        for (const char* a : args) argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        int told[2];
        if (pipe2(told, O_CLOEXEC) != 0) {
            spawn_error_ = std::strerror(errno);
            return -1;
        }
        const pid_t pid = fork();
        if (pid < 0) {
            spawn_error_ = std::strerror(errno);
            close(told[0]);
            close(told[1]);
            return -1;
        }
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(told[0]);
            if (not_inherited >= 0) close(not_inherited);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execvp(argv[0], argv.data());
            const int error = errno;
            (void)!write(told[1], &error, sizeof error);
            _exit(127);
        }
        close(told[1]);
        int error = 0;
        ssize_t got;
        while ((got = read(told[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        close(told[0]);
        if (got <= 0) return pid;
        waitpid(pid, nullptr, 0);
        spawn_error_ = std::strerror(error);
        return -1;
    }
    static void stop(pid_t pid) {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }

    pid_t server_ = -1;
    pid_t wm_ = -1;
    std::string display_;
    std::string error_;
    std::string spawn_error_;
};

// Runs one of the X utilities; what it printed, or nothing when it failed.
std::optional<QString> run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(kWait) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Moves the pointer or presses keys as a person does, through the X server.
bool xdotool(const QStringList& args) { return run("xdotool", args).has_value(); }

// A property's value as xprop prints it, of the root window or of the given window.
QString x_property(const QString& name, WId window = 0) {
    QStringList args{"-notype"};
    args << (window ? QStringList{"-id", QString::number(window)} : QStringList{"-root"}) << name;
    const QString out = run("xprop", args).value_or(QString()).trimmed();
    const qsizetype at = out.indexOf(QRegularExpression("[:=]"));
    return at < 0 ? QString() : out.mid(at + 1).trimmed();
}

// The windows a property names, in its order.
QList<WId> windows_of(const QString& name, WId window = 0) {
    QList<WId> out;
    const QString value = x_property(name, window);
    if (!value.startsWith("window id #")) return out;
    for (const QString& id : value.mid(11).split(',', Qt::SkipEmptyParts)) out << id.trimmed().toULongLong(nullptr, 16);
    return out;
}

// The atoms a property lists (actions, states).
QStringList atoms_of(const QString& name, WId window) {
    QStringList out;
    for (const QString& a : x_property(name, window).split(',', Qt::SkipEmptyParts)) out << a.trimmed();
    return out;
}

WId active_window() {
    const QList<WId> active = windows_of("_NET_ACTIVE_WINDOW");
    return active.isEmpty() ? 0 : active.first();
}

// The managed windows from bottom to top, as the window manager stacks them.
QList<WId> stacking() { return windows_of("_NET_CLIENT_LIST_STACKING"); }

bool above(WId upper, WId lower) {
    const QList<WId> order = stacking();
    return order.contains(lower) && order.indexOf(upper) > order.indexOf(lower);
}

QByteArray describe_stacking(WId main, WId work) {
    QStringList names;
    for (WId w : stacking()) names << (w == main ? "main" : w == work ? "work window" : QString::number(w, 16));
    return ("bottom to top: " + names.join(", ") + "; active: " +
            (active_window() == main ? "main" : active_window() == work ? "work window" : QString::number(active_window(), 16)))
        .toUtf8();
}

// A click of the left button where a person would put the pointer, in global coordinates.
bool click_at(const QPoint& global) {
    return xdotool({"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

bool key(const QString& name) { return xdotool({"key", name}); }

// A point of the widget, in global coordinates, that the other window does not cover.
QPoint uncovered(const QWidget* widget, const QWidget* other) {
    const QRect r(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    for (const QPoint p : {r.center(), r.topLeft() + QPoint(4, 4), r.bottomLeft() + QPoint(4, -4), r.topRight() + QPoint(-4, 4),
                           r.bottomRight() + QPoint(-4, -4)})
        if (!other->frameGeometry().contains(p)) return p;
    return {};
}

}  // namespace

class TestWindowStacking : public QObject {
    Q_OBJECT

    test::SessionFixture f;
    std::unique_ptr<app::MainFrm> main_;

    // Opens the tool's window with clicks on its button in the main window's side bar, or on its
    // menu and entry, and waits until the window manager has made it the active window; nullptr
    // when it did not.
    QWidget* open_by_click(const QString& tool, const QString& window) {
        bar::Bar& b = main_->bar();
        if (QMenu* menu = b.menu(b.band_of(tool))) {
            QMenuBar* menus = main_->menuBar();
            if (!click_at(menus->mapToGlobal(menus->actionGeometry(menu->menuAction()).center()))) return nullptr;
            if (!QTest::qWaitFor([&] { return menu->isVisible(); }, kWait)) return nullptr;
            if (!click_at(menu->mapToGlobal(menu->actionGeometry(b.action(tool)).center()))) return nullptr;
        } else {
            QWidget* button = b.widget(tool);
            auto* box = qobject_cast<QToolBox*>(b.side_bar());
            if (!button || !box || !box->isAncestorOf(button)) qFatal("%s is no tool of a menu or the side bar", qPrintable(tool));
            box->setCurrentWidget(b.section(b.band_of(tool)));
            if (!QTest::qWaitFor([&] { return button->isVisible(); }, kWait)) return nullptr;
            if (!click_at(button->mapToGlobal(button->rect().center()))) return nullptr;
        }
        const auto opened = [&] { return windows::instance(window) && windows::instance(window)->isVisible(); };
        if (!QTest::qWaitFor(opened, kWait)) {
            qWarning("%s did not open: %s", qPrintable(window), qPrintable(test::last_message()));
            return nullptr;
        }
        // Active for the window manager and for the program alike: the program asks for the
        // activation once the window is mapped, and that request must be behind us before the
        // next click.
        QWidget* w = windows::instance(window);
        return QTest::qWaitFor([&] { return QApplication::activeWindow() == w && active_window() == w->winId(); }, kWait) ? w
                                                                                                                     : nullptr;
    }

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
        QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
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
            const QRect frame = main_->frameGeometry();
            const QPoint at(frame.center().x(), (frame.top() + main_->geometry().top()) / 2);
            QVERIFY2(main_->geometry().top() - frame.top() > 4, "the main window has no title bar");
            QVERIFY(!sheet->frameGeometry().contains(at));
            QVERIFY(click_at(at));
        } else if (use == "side bar") {
            // Its foot: a section's caption or nothing, not a tool that would open a window.
            const QWidget* side = main_->bar().side_bar();
            const QPoint at = side->mapToGlobal(QPoint(side->width() / 2, side->height() - 4));
            QVERIFY(!sheet->frameGeometry().contains(at));
            QVERIFY(click_at(at));
        } else if (use == "status bar") {
            const QPoint at = uncovered(main_->statusBar(), sheet);
            QVERIFY(!at.isNull());
            QVERIFY(click_at(at));
        } else if (use == "menu") {
            QMenuBar* bar = main_->menuBar();
            QAction* first = bar->actions().value(0);
            QVERIFY(first);
            QVERIFY(click_at(bar->mapToGlobal(bar->actionGeometry(first).center())));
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

    // A work window goes with the main window: minimised with it, closed by the program's close of
    // all windows, and gone with it.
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

int main(int argc, char** argv) {
    // The desktop is made before the application, which connects to it as it starts; the
    // offscreen platform the other tests use has no window manager to ask.
    XDesktop desktop;
    if (desktop.start().empty()) {
        std::fprintf(stderr, "FAIL: no X desktop for the test: %s\n", desktop.error().c_str());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestWindowStacking test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_stacking.moc"

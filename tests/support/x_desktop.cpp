#include "x_desktop.h"

#include "app/main_frm.h"
#include "platform/bar/bar.h"
#include "platform/windows/windows.h"
#include "ui_driver.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QMenuBar>
#include <QStyle>
#include <QToolBox>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vellidor::test {

namespace {

bool on_path(const char* program) {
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

// The desktop's settings of openbox (its package's), without the animation of minimizing; where
// the package has none, that setting alone.
std::string openbox_settings() {
    static constexpr char kAnimated[] = "<animateIconify>yes</animateIconify>";
    static constexpr char kStill[] = "<animateIconify>no</animateIconify>";
    QFile desktops(QStringLiteral("/etc/xdg/openbox/rc.xml"));
    if (desktops.open(QIODevice::ReadOnly)) {
        std::string settings = desktops.readAll().toStdString();
        if (const std::size_t at = settings.find(kAnimated); at != std::string::npos) {
            settings.replace(at, sizeof kAnimated - 1, kStill);
            return settings;
        }
    }
    return std::string("<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\"><theme>") + kStill +
           "</theme></openbox_config>\n";
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

}  // namespace

XDesktop::~XDesktop() {
    stop(wm_);
    stop(server_);
    if (!config_.empty()) unlink(config_.c_str());
}

std::string XDesktop::start(const QSize& screen) {
    int fds[2];
    if (pipe(fds) != 0) return fail("no pipe");
    const std::string fd = std::to_string(fds[1]);
    const std::string size = std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + "x24";
    server_ = spawn({"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size.c_str(), "-nolisten", "tcp"}, fds[0]);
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
    // The window manager's settings: the desktop's own (its mouse bindings: a double click on a
    // caption bar maximizes), minimizing and restoring without the animation that slides the frame
    // to and from the task bar, so that where the window manager has a window is where it stays,
    // not a frame of the slide.
    char config[] = "/tmp/vellidor-openbox-XXXXXX";
    const int made = mkstemp(config);
    if (made < 0) return fail("no file for the window manager's settings");
    const std::string settings = openbox_settings();
    const bool written = write(made, settings.data(), settings.size()) == ssize_t(settings.size());
    close(made);
    config_ = config;
    if (!written) return fail("the window manager's settings could not be written");
    wm_ = spawn({"openbox", "--sm-disable", "--config-file", config_.c_str()}, -1);
    if (wm_ <= 0) return missing("openbox", spawn_error_, "openbox");
    // The clicks and the window manager's view are read with these.
    for (const char* tool : {"xdotool", "xprop"})
        if (!on_path(tool)) return missing(tool, "not found on the PATH", tool == std::string("xprop") ? "x11-utils" : tool);
    return display_;
}

void XDesktop::stop_server() {
    stop(std::exchange(server_, -1));
}

std::string XDesktop::fail(const char* why) {
    error_ = why;
    return {};
}

std::string XDesktop::missing(const char* program, const std::string& why, const std::string& package) {
    error_ = std::string(program) + " could not be started (" + why + "); install the " + package + " package";
    return {};
}

// The child tells the exec's failure through a pipe that a successful exec closes.
pid_t XDesktop::spawn(std::initializer_list<const char*> args, int not_inherited) {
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
        const int null = ::open("/dev/null", O_RDWR);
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

std::optional<QString> run_x_tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(kDesktopWait) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool gtk3_theme_loaded() {
    return qEnvironmentVariable("VELLIDOR_TEST_THEME") != QLatin1String("gtk3") ||
           QApplication::style()->styleHint(QStyle::SH_DialogButtonLayout) == QDialogButtonBox::GnomeLayout;
}

bool xdotool(const QStringList& args) { return run_x_tool("xdotool", args).has_value(); }

QPoint on_x_screen(const QPoint& global) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? (QPointF(global) * screen->devicePixelRatio()).toPoint() : global;
}

bool click_at(const QPoint& global) {
    const QPoint at = on_x_screen(global);
    return xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

bool press_key(const QString& name) { return xdotool({"key", name}); }

QString x_property(const QString& name, WId window) {
    QStringList args{"-notype"};
    args << (window ? QStringList{"-id", QString::number(window)} : QStringList{"-root"}) << name;
    const QString out = run_x_tool("xprop", args).value_or(QString()).trimmed();
    const qsizetype at = out.indexOf(QRegularExpression("[:=]"));
    return at < 0 ? QString() : out.mid(at + 1).trimmed();
}

QList<WId> windows_of(const QString& name, WId window) {
    QList<WId> out;
    const QString value = x_property(name, window);
    if (!value.startsWith("window id #")) return out;
    for (const QString& id : value.mid(11).split(',', Qt::SkipEmptyParts)) out << id.trimmed().toULongLong(nullptr, 16);
    return out;
}

QStringList atoms_of(const QString& name, WId window) {
    QStringList out;
    for (const QString& a : x_property(name, window).split(',', Qt::SkipEmptyParts)) out << a.trimmed();
    return out;
}

WId active_window() {
    const QList<WId> active = windows_of("_NET_ACTIVE_WINDOW");
    return active.isEmpty() ? 0 : active.first();
}

QList<WId> stacking() { return windows_of("_NET_CLIENT_LIST_STACKING"); }

bool above(WId upper, WId lower) {
    const QList<WId> order = stacking();
    return order.contains(lower) && order.indexOf(upper) > order.indexOf(lower);
}

namespace {

// The window's own place as xwininfo names it and its frame's widths (_NET_FRAME_EXTENTS: left,
// right, top, bottom) in the X server's pixels; nothing where either is unknown.
std::optional<std::pair<QRect, QMargins>> place_and_frame(const QWidget* window) {
    const std::optional<QString> info = run_x_tool("xwininfo", {"-id", QString::number(window->winId())});
    if (!info) return std::nullopt;
    const auto value = [&](const QString& name) {
        const QRegularExpressionMatch m = QRegularExpression(name + QStringLiteral(":\\s*(-?\\d+)")).match(*info);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    const QRect own(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
    const QStringList extents = x_property("_NET_FRAME_EXTENTS", window->winId()).split(',', Qt::SkipEmptyParts);
    if (extents.size() != 4 || own.isEmpty()) return std::nullopt;
    return std::pair{own, QMargins(extents[0].trimmed().toInt(), extents[2].trimmed().toInt(), extents[1].trimmed().toInt(),
                                   extents[3].trimmed().toInt())};
}

// In the program's coordinates, as Qt scales the X server's pixels.
QRect in_program(const QWidget* window, const QRect& on_server) {
    const qreal ratio = window->screen()->devicePixelRatio();
    return {(QPointF(on_server.topLeft()) / ratio).toPoint(), (QSizeF(on_server.size()) / ratio).toSize()};
}

}  // namespace

QRect frame_on_desktop(const QWidget* window) {
    const auto found = place_and_frame(window);
    return found ? in_program(window, found->first.marginsAdded(found->second)) : QRect();
}

QRect place_on_desktop(const QWidget* window) {
    const auto found = place_and_frame(window);
    return found ? in_program(window, found->first) : QRect();
}

QWidget* open_by_click(app::MainFrm& main, const QString& tool, const QString& window) {
    bar::Bar& b = main.bar();
    if (QMenu* menu = b.menu(b.band_of(tool))) {
        QMenuBar* menus = main.menuBar();
        if (!click_at(menus->mapToGlobal(menus->actionGeometry(menu->menuAction()).center()))) return nullptr;
        if (!QTest::qWaitFor([&] { return menu->isVisible(); }, kDesktopWait)) return nullptr;
        if (!click_at(menu->mapToGlobal(menu->actionGeometry(b.action(tool)).center()))) return nullptr;
    } else {
        QWidget* button = b.widget(tool);
        auto* box = qobject_cast<QToolBox*>(b.side_bar());
        if (!button || !box || !box->isAncestorOf(button)) qFatal("%s is no tool of a menu or the side bar", qPrintable(tool));
        box->setCurrentWidget(b.section(b.band_of(tool)));
        if (!QTest::qWaitFor([&] { return button->isVisible(); }, kDesktopWait)) return nullptr;
        if (!click_at(button->mapToGlobal(button->rect().center()))) return nullptr;
    }
    const auto opened = [&] { return windows::instance(window) && windows::instance(window)->isVisible(); };
    if (!QTest::qWaitFor(opened, kDesktopWait)) {
        qWarning("%s did not open: %s", qPrintable(window), qPrintable(last_message()));
        return nullptr;
    }
    // Active for the window manager and for the program alike: the program asks for the
    // activation once the window is mapped, and that request must be behind us before the next
    // click.
    QWidget* w = windows::instance(window);
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == w && active_window() == w->winId(); }, kDesktopWait)
               ? w
               : nullptr;
}

}  // namespace vellidor::test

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

}  // namespace

XDesktop::~XDesktop() {
    if (!config_.empty()) unlink(config_.c_str());
}

std::string XDesktop::start(const QSize& screen, Screen kind) {
    const std::string size = std::to_string(screen.width()) + "x" + std::to_string(screen.height());
    if (!serve({"Xvfb", "-screen", "0", size + "x24"}, "xvfb")) return {};
    // A screen that can change its size: a nested X server in a window of the first, which takes
    // a size RandR sets (xrandr) as a monitor does.
    if (kind == Screen::Resizable && !serve({"Xephyr", "-resizeable", "-screen", size}, "xserver-xephyr")) return {};
    // The desktop's session bus, which GTK's theme, dconf and the window manager use. Without one
    // of the desktop's own, the first of them to ask starts one tied to the X server
    // (dbus-launch's autolaunch), and GLib ends the program with SIGTERM when its bus goes away
    // before the program has ended.
    const std::optional<std::string> address = start_telling(
        [](const std::string& fd) {
            return std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--print-address=" + fd};
        },
        "dbus-daemon");
    if (!address) return {};
    setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);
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
    if (spawn({"openbox", "--sm-disable", "--config-file", config_}, -1) <= 0)
        return missing("openbox", spawn_error_, "openbox");
    // The clicks and the window manager's view are read with these.
    for (const char* tool : {"xdotool", "xprop"})
        if (!on_path(tool)) return missing(tool, "not found on the PATH", tool == std::string("xprop") ? "x11-utils" : tool);
    if (kind == Screen::Resizable && !on_path("xrandr")) return missing("xrandr", "not found on the PATH", "x11-xserver-utils");
    return display_;
}

// The server tells its display's number through a pipe once it takes clients; DISPLAY then names it.
bool XDesktop::serve(std::vector<std::string> args, const std::string& package) {
    const std::optional<std::string> number = start_telling(
        [&](const std::string& fd) {
            args.insert(args.end(), {"-displayfd", fd, "-nolisten", "tcp"});
            return args;
        },
        package, &server_);
    if (!number) return false;
    display_ = ":" + *number;
    setenv("DISPLAY", display_.c_str(), 1);
    return true;
}

void XDesktop::stop_server() {
    const pid_t server = std::exchange(server_, -1);
    if (server <= 0) return;
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
}

std::string XDesktop::fail(const std::string& why) {
    error_ = why;
    return {};
}

std::string XDesktop::missing(const char* program, const std::string& why, const std::string& package) {
    error_ = std::string(program) + " could not be started (" + why + "); install the " + package + " package";
    return {};
}

std::optional<std::string> XDesktop::start_telling(const std::function<std::vector<std::string>(const std::string&)>& command,
                                                  const std::string& package, pid_t* started) {
    int fds[2];
    if (pipe(fds) != 0) {
        fail("no pipe");
        return std::nullopt;
    }
    const std::vector<std::string> args = command(std::to_string(fds[1]));
    const pid_t pid = spawn(args, fds[0]);
    close(fds[1]);
    if (pid <= 0) {
        close(fds[0]);
        missing(args.front().c_str(), spawn_error_, package);
        return std::nullopt;
    }
    if (started) *started = pid;
    std::string line;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    close(fds[0]);
    if (line.empty()) {
        fail(args.front() + " started but named nothing");
        return std::nullopt;
    }
    return line;
}

// The child tells the exec's failure through a pipe that a successful exec closes.
pid_t XDesktop::spawn(const std::vector<std::string>& args, int not_inherited) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int told[2];
    if (pipe2(told, O_CLOEXEC) != 0) {
        spawn_error_ = std::strerror(errno);
        return -1;
    }
    const pid_t self = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        spawn_error_ = std::strerror(errno);
        close(told[0]);
        close(told[1]);
        return -1;
    }
    if (pid == 0) {
        // Told to end once this program has ended; SIGTERM, so that each tidies up after itself
        // (the X server its lock file and socket). A program that ended before this line was
        // reached told nothing: the child ends at once.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != self) _exit(127);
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
    if (!p.waitForFinished(kWait) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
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

namespace {

bool click_on_server(const QPoint& at) {
    return xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// The window's own place (inside its frame) as the X server has it, in the server's pixels;
// nothing where it is unknown.
std::optional<QRect> own_place(const QWidget* window) {
    const std::optional<QString> info = run_x_tool("xwininfo", {"-id", QString::number(window->winId())});
    if (!info) return std::nullopt;
    const auto value = [&](const QString& name) {
        const QRegularExpressionMatch m = QRegularExpression(name + QStringLiteral(":\\s*(-?\\d+)")).match(*info);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    const QRect own(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
    if (own.isEmpty()) return std::nullopt;
    return own;
}

// The point of the widget where the X server shows it, in the server's pixels: its window's place
// asked of the server, not taken from Qt, which learns where the window manager has put a window
// from the server's notices, late on a busy desktop, and until then maps to global coordinates
// from where the window was before.
std::optional<QPoint> on_server(const QWidget* w, const QPoint& local) {
    const QWidget* window = w->window();
    const std::optional<QRect> own = own_place(window);
    if (!own) return std::nullopt;
    return own->topLeft() + (QPointF(w->mapTo(window, local)) * window->devicePixelRatio()).toPoint();
}

}  // namespace

bool click_at(const QPoint& global) { return click_on_server(on_x_screen(global)); }

bool click_on(const QWidget* w, const QPoint& local) {
    const std::optional<QPoint> at = on_server(w, local);
    return at && click_on_server(*at);
}

bool click_on(const QWidget* w) { return click_on(w, w->rect().center()); }

std::optional<QPoint> on_desktop(const QWidget* w, const QPoint& local) {
    const std::optional<QPoint> at = on_server(w, local);
    if (!at) return std::nullopt;
    return (QPointF(*at) / w->window()->devicePixelRatio()).toPoint();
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
    const std::optional<QRect> own = own_place(window);
    if (!own) return std::nullopt;
    const QStringList extents = x_property("_NET_FRAME_EXTENTS", window->winId()).split(',', Qt::SkipEmptyParts);
    if (extents.size() != 4) return std::nullopt;
    return std::pair{*own, QMargins(extents[0].trimmed().toInt(), extents[2].trimmed().toInt(), extents[1].trimmed().toInt(),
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

std::optional<QPoint> caption_on_desktop(const QWidget* window) {
    const auto found = place_and_frame(window);
    if (!found) return std::nullopt;
    const QRect frame = in_program(window, found->first.marginsAdded(found->second));
    const QRect own = in_program(window, found->first);
    return QPoint(frame.center().x(), (frame.top() + own.top()) / 2);
}

QWidget* open_by_click(app::MainFrm& main, const QString& tool, const QString& window) {
    bar::Bar& b = main.bar();
    if (QMenu* menu = b.menu(b.band_of(tool))) {
        QMenuBar* menus = main.menuBar();
        if (!click_on(menus, menus->actionGeometry(menu->menuAction()).center())) return nullptr;
        if (!QTest::qWaitFor([&] { return menu->isVisible(); }, kWait)) return nullptr;
        if (!click_on(menu, menu->actionGeometry(b.action(tool)).center())) return nullptr;
    } else {
        QWidget* button = b.widget(tool);
        auto* box = qobject_cast<QToolBox*>(b.side_bar());
        if (!button || !box || !box->isAncestorOf(button)) qFatal("%s is no tool of a menu or the side bar", qPrintable(tool));
        box->setCurrentWidget(b.section(b.band_of(tool)));
        if (!QTest::qWaitFor([&] { return button->isVisible(); }, kWait)) return nullptr;
        if (!click_on(button)) return nullptr;
    }
    const auto opened = [&] { return windows::instance(window) && windows::instance(window)->isVisible(); };
    if (!QTest::qWaitFor(opened, kWait)) {
        qWarning("%s did not open: %s", qPrintable(window), qPrintable(last_message()));
        return nullptr;
    }
    // Active for the window manager and for the program alike: the program asks for the
    // activation once the window is mapped, and that request must be behind us before the next
    // click.
    QWidget* w = windows::instance(window);
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == w && active_window() == w->winId(); }, kWait)
               ? w
               : nullptr;
}

}  // namespace vellidor::test

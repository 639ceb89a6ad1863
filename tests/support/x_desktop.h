#pragma once

// A desktop of the test program's own, for what only a real window system shows (the stacking of
// windows, a window manager's minimizing and restoring, the desktop's platform theme): an X server
// (Xvfb) and a window manager (openbox), clicks and keys given through the X server (xdotool) as a
// person gives them, and what the window manager knows read from the X server (xprop).

#include <QApplication>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "desktop_setting.h"
#include "waits.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vellidor::app {
class MainFrm;
}

namespace vellidor::test {

// An X server, a window manager and a session bus for this program alone. The server picks a free
// display itself, so test programs running side by side do not meet. They end once the program
// has ended, however it ends, and not before: whatever the program's own threads still do as it
// ends (GLib's and dconf's, which end the program when their bus goes) finds its desktop whole,
// so no test's outcome depends on the order the desktop is taken down in. Started from the
// program's main thread, whose end is the program's.
class XDesktop {
public:
    XDesktop() = default;
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;
    ~XDesktop();

    enum class Screen { Fixed, Resizable };
    // The display's name (":7"), or an empty string with why in error(); its one screen of the size
    // given, which xrandr can change where it is Resizable.
    std::string start(const QSize& screen, Screen kind = Screen::Fixed);
    const std::string& error() const { return error_; }
    // Stops the X server, as a logout, the end of a remote session or a server that stops does:
    // every program on the display loses its connection.
    void stop_server();

private:
    std::string fail(const std::string& why);
    // A program that could not be started: its name, why, and the package to install.
    std::string missing(const char* program, const std::string& why, const std::string& package);
    // Runs the program with its output silenced; it ends once this one has ended. not_inherited: a
    // descriptor the child must not hold (the pipe's reading end). Returns its pid, or -1 with
    // the reason in spawn_error_ when it could not be started (not installed, say).
    pid_t spawn(const std::vector<std::string>& args, int not_inherited);
    // Starts the program of the command made for the descriptor it is to name what it has made on
    // (a display, an address) in a line; that line, or nothing with why in error().
    // started, where given, takes its pid.
    std::optional<std::string> start_telling(const std::function<std::vector<std::string>(const std::string& fd)>& command,
                                             const std::string& package, pid_t* started = nullptr);
    // Starts the X server args name (a package's), whose display DISPLAY then names; false with
    // why in error().
    bool serve(std::vector<std::string> args, const std::string& package);

    pid_t server_ = -1;  // the server DISPLAY names
    std::string display_;
    std::string config_;  // the window manager's settings file
    std::string error_;
    std::string spawn_error_;
};

// Runs the test object on a desktop of its own: the desktop is made before the application, which
// connects to it as it starts (the offscreen platform the other tests use has no window manager to
// ask), under the desktop's platform theme named (none: Qt's own). The screen and the desktop's
// font are the run's (desktop_setting.h); Qt's scale factor, where the run gives one, applies.
template <class Test>
int exec_on_x_desktop(int argc, char** argv, const char* source_file, const char* theme = nullptr,
                      XDesktop::Screen screen = XDesktop::Screen::Fixed) {
    XDesktop desktop;
    if (desktop.start(desktop_screen(), screen).empty()) {
        std::fprintf(stderr, "FAIL: no X desktop for the test: %s\n", desktop.error().c_str());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (theme) qputenv("QT_QPA_PLATFORMTHEME", theme);
    else qunsetenv("QT_QPA_PLATFORMTHEME");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    use_desktop_font();
    Test test;
    QTest::setMainSourcePath(source_file);
    return QTest::qExec(&test, argc, argv);
}

// Runs the test object on the tests' screen, or, where VELLIDOR_TEST_THEME=gtk3, on a desktop of
// its own under the desktop's GTK theme (gtk3_theme_loaded() then tells whether it loaded).
template <class Test>
int exec_offscreen_or_under_gtk(int argc, char** argv, const char* source_file) {
    if (qEnvironmentVariable("VELLIDOR_TEST_THEME") == QLatin1String("gtk3"))
        return exec_on_x_desktop<Test>(argc, argv, source_file, "gtk3");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    Test test;
    QTest::setMainSourcePath(source_file);
    return QTest::qExec(&test, argc, argv);
}
// False where the run asks for the GTK theme and Qt did not load it (the qt6-gtk-platformtheme
// package is missing).
bool gtk3_theme_loaded();

// Runs one of the X utilities; what it printed, or nothing when it failed.
std::optional<QString> run_x_tool(const QString& program, const QStringList& args);
// Moves the pointer or presses keys as a person does, through the X server.
bool xdotool(const QStringList& args);
// The point of the program's global coordinates on the X server's screen (where Qt scales the
// program, the server's pixels are finer).
QPoint on_x_screen(const QPoint& global);
// A click of the left button where a person would put the pointer, in global coordinates.
bool click_at(const QPoint& global);
// A click of the left button on the point of the widget (its middle) where the X server shows it,
// wherever Qt last heard its window was.
bool click_on(const QWidget* w, const QPoint& local);
bool click_on(const QWidget* w);
// The point of the widget where the X server shows it, in the program's global coordinates.
std::optional<QPoint> on_desktop(const QWidget* w, const QPoint& local);
// A key pressed on the keyboard (xdotool's names: "Return", "alt+F4").
bool press_key(const QString& name);

// A property's value as xprop prints it, of the root window or of the given window.
QString x_property(const QString& name, WId window = 0);
// The windows a property names, in its order.
QList<WId> windows_of(const QString& name, WId window = 0);
// The atoms a property lists (actions, states).
QStringList atoms_of(const QString& name, WId window);
// The window the window manager has made active.
WId active_window();
// The managed windows from bottom to top, as the window manager stacks them.
QList<WId> stacking();
bool above(WId upper, WId lower);
// Where the window manager has put the window's frame, caption bar and all, in global coordinates
// (its own window's place widened by the frame it reports); an empty rectangle when unknown.
QRect frame_on_desktop(const QWidget* window);
// Where the window manager has put the window itself, inside its frame, likewise; an empty
// rectangle while the frame is unknown.
QRect place_on_desktop(const QWidget* window);
// The middle of the window's caption bar where the window manager has put it, in global
// coordinates, where a person takes hold of the window; nothing while its frame is unknown.
std::optional<QPoint> caption_on_desktop(const QWidget* window);

// Opens the tool's window with clicks on its button in the main window's side bar, or on its menu
// and entry, and waits until the window manager and the program have made it the active window;
// nullptr when they did not.
QWidget* open_by_click(app::MainFrm& main, const QString& tool, const QString& window);

}  // namespace vellidor::test

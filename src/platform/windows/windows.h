#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <type_traits>

class QCloseEvent;

namespace vellidor::windows {

// Lengths in the layouts are twips (1440 an inch); the screen's logical resolution converts them.
int twips_to_pixels(int twips);
int pixels_to_twips(int pixels);

// The height of the main window's tool bar, in twips (0 while no main window provides it); the
// reference editors place themselves by it.
void set_tool_bar_height_provider(std::function<int()> provider);
int tool_bar_height_twips();

// The main window's work area, in global coordinates; the main window provides it.
void set_work_area_provider(std::function<QRect()> provider);
QRect work_area();

// Whether the user may resize a placed window.
enum class Sizing { Free, Fixed };

// Keeps the window as large as its controls need (never squeezing one against or over another)
// and moved as far as needed to lie, frame and all, within the available area of its screen;
// where even that whole area is smaller than the controls need, they scroll inside the window.
// A window that fits stays as it is. It is kept so as its controls' needs change and as it shows.
void keep_on_screen(QWidget* window, Sizing sizing);
// The window's inner area at the rectangle given, kept on the screen.
void place_window(QWidget* window, const QRect& inner, Sizing sizing);
// Top + 300, left + 30, width - 60, height - height_cut (400, or 500 where a window says so)
// twips of the work area, read once when the window loads, kept on the screen.
void place_in_work_area(QWidget* window, int height_cut_twips = 400, Sizing sizing = Sizing::Free);
// Centred on the screen, at its size or as much larger as its controls need (keep_on_screen).
void center_on_screen(QWidget* window);

// A top-level work window: closing it by the user can be refused while it is editing (the
// close guard); a close requested by the program always passes. The active work window that
// closes or hides hands the activation, with the keys, to the work window active before it
// that is still shown (the one left in front), rather than to the main window behind them all.
class WorkWindow : public QWidget {
    Q_OBJECT
public:
    explicit WorkWindow(QWidget* parent = nullptr);
    void close_by_program();
    // True while the window is editing: what its close guard reports.
    bool is_editing() const { return refuses_user_close(); }

protected:
    // True while the window is editing and must not be closed by the user.
    virtual bool refuses_user_close() const { return false; }
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool closing_by_program_ = false;
};

// Every window exists once: the registry creates it on first opening and raises it afterwards.
// A factory that cannot read what its window shows throws db::DbError; the registry shows the
// failure, the same way for every window, and opens nothing.
using Factory = std::function<QWidget*()>;
void register_window(const QString& name, Factory factory);
bool is_registered(const QString& name);

// The factory of a window that reads its data in load() (throwing db::DbError when it cannot):
// make() creates it, load() reads, and a window that fails to load is deleted again.
template <class Make>
Factory loaded(Make make) {
    return [make]() -> QWidget* {
        std::unique_ptr<std::remove_pointer_t<decltype(make())>> window(make());
        window->load();
        return window.release();
    };
}

// Creates (on first use), shows and raises the named window; a modal one is shown application
// modal and the call returns when it is closed or hidden (unless modal blocking is off).
// Returns the instance, or nullptr when no window of that name is registered or it could not load.
// Given an owner (the main window), the window becomes the owner's child window: it stays in
// front of its owner, goes with it when it is minimized, and is deleted with it. It keeps its own
// title-bar buttons; its type becomes a dialog's, so that the window manager knows its owner.
QWidget* open_window(const QString& name, bool modal, QWidget* owner = nullptr);
QWidget* instance(const QString& name);  // the open instance, or nullptr
void close_all_by_program();
// The open work windows that are editing (their close guard holds), whose typed input closing
// them by the program would lose; sorted by caption.
QList<WorkWindow*> windows_in_edit_mode();
// Tests turn this off so that opening a modal window returns at once.
void set_modal_blocking(bool blocking);

}  // namespace vellidor::windows

#include "platform/windows/windows.h"

#include "platform/dbfiles/db_error.h"
#include "platform/dialogs/dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QHideEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>

namespace vellidor::windows {

namespace {

struct Registry {
    QHash<QString, Factory> factories;
    QHash<QString, QPointer<QWidget>> open;
    std::function<QRect()> work_area;
    std::function<int()> tool_bar_height;
    bool modal_blocking = true;
};

Registry& registry() {
    static Registry r;
    return r;
}

// Waits until the window is hidden or gone, with the rest of the program still painting. A close
// request is no end by itself (the window's close guard may refuse it), nor is being minimized
// (a hide the window system reports): only the hide that goes with an accepted close, or hide().
void wait_while_visible(QWidget* w) {
    QPointer<QWidget> guard(w);
    QEventLoop loop;
    struct Watcher : QObject {
        QEventLoop* loop;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Hide && !e->spontaneous()) loop->quit();
            return false;
        }
    } watcher;
    watcher.loop = &loop;
    w->installEventFilter(&watcher);
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (w->isVisible()) loop.exec();
    if (guard) guard->removeEventFilter(&watcher);
}

// A window stays a window of its own under its owner, with the title-bar buttons it had; what
// it shows and holds is kept. Its type becomes a dialog's, since on X11 only such windows tell
// the window manager whose they are (WM_TRANSIENT_FOR): a plain window would fall behind its
// owner whenever the owner is clicked.
Qt::WindowFlags owned_window_flags(Qt::WindowFlags flags) {
    const Qt::WindowType type = Qt::WindowType(int(flags & Qt::WindowType_Mask));
    if (type != Qt::Window && type != Qt::Widget) return flags;
    return (flags & ~Qt::WindowType_Mask) | Qt::Dialog;
}

}  // namespace

void set_tool_bar_height_provider(std::function<int()> provider) {
    registry().tool_bar_height = std::move(provider);
}

int tool_bar_height_twips() { return registry().tool_bar_height ? registry().tool_bar_height() : 0; }

void set_work_area_provider(std::function<QRect()> provider) { registry().work_area = std::move(provider); }

QRect work_area() {
    if (registry().work_area) return registry().work_area();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

namespace {

// The work windows in the order they were last active, the latest first.
QList<QPointer<WorkWindow>>& activation_order() {
    static QList<QPointer<WorkWindow>> order;
    return order;
}

// Counts the work windows shown or brought to the front: a window shown after another closed
// has the keys, and the closed one's hand-over gives way to it.
int& windows_brought_up() {
    static int count = 0;
    return count;
}

}  // namespace

WorkWindow::WorkWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
}

void WorkWindow::close_by_program() {
    closing_by_program_ = true;
    close();
    closing_by_program_ = false;
}

void WorkWindow::closeEvent(QCloseEvent* event) {
    if (!closing_by_program_ && refuses_user_close()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool WorkWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        auto& order = activation_order();
        order.removeIf([this](const QPointer<WorkWindow>& w) { return !w || w == this; });
        order.prepend(this);
    }
    return QWidget::event(event);
}

void WorkWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) ++windows_brought_up();
}

void WorkWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A window minimized is hidden by the window system; one closed or hidden by the program is
    // gone from the screen, and the window left in front takes the keys.
    if (event->spontaneous()) return;
    auto& order = activation_order();
    const bool was_last_active = !order.isEmpty() && order.first() == this;
    order.removeIf([this](const QPointer<WorkWindow>& w) { return !w || w == this; });
    // Only the window that had the keys hands them on: not one hidden behind another, nor while
    // the user has gone on to the main window. (The window system may have taken the activation
    // from this window already, as it hid: then none is active.)
    QWidget* active = QApplication::activeWindow();
    if (!was_last_active || (active && active != this)) return;
    QPointer<WorkWindow> next;
    for (const QPointer<WorkWindow>& w : order) {
        if (w && w->isVisible() && !w->isMinimized()) {
            next = w;
            break;
        }
    }
    if (!next) return;
    // Queued: the window system hands the activation on as the window goes (to its owner, the
    // main window); this request follows that.
    const int brought_up = windows_brought_up();
    QTimer::singleShot(0, next, [next, brought_up] {
        if (!next || !next->isVisible() || windows_brought_up() != brought_up) return;
        next->raise();
        next->activateWindow();
    });
}

void register_window(const QString& name, Factory factory) { registry().factories.insert(name, std::move(factory)); }

bool is_registered(const QString& name) { return registry().factories.contains(name); }

QWidget* instance(const QString& name) {
    const auto it = registry().open.constFind(name);
    return it == registry().open.constEnd() ? nullptr : it->data();
}

QWidget* open_window(const QString& name, bool modal, QWidget* owner) {
    auto& r = registry();
    QWidget* w = instance(name);
    if (!w) {
        const auto f = r.factories.constFind(name);
        if (f == r.factories.constEnd()) return nullptr;
        try {
            w = (*f)();
        } catch (const db::DbError& e) {
            dialogs::show_error_description(e.description(), QApplication::activeWindow(), e.details());
            return nullptr;
        }
        if (!w) return nullptr;
        w->setObjectName(name);
        r.open.insert(name, w);
    }
    if (owner && w != owner && w->parentWidget() != owner) w->setParent(owner, owned_window_flags(w->windowFlags()));
    if (modal) w->setWindowModality(Qt::ApplicationModal);
    ++windows_brought_up();
    w->show();
    w->raise();
    w->activateWindow();
    // A modal window waits for a person, which it must not do while the write lock is held; it
    // stays open without waiting then.
    const bool waits = modal && !dialogs::held_back(QStringLiteral("window"), name, w->windowTitle());
    if (waits && r.modal_blocking) {
        QPointer<QWidget> guard(w);
        wait_while_visible(w);
        return guard.data();
    }
    return w;
}

void close_all_by_program() {
    const auto open = registry().open;
    for (const QPointer<QWidget>& w : open) {
        if (!w) continue;
        if (auto* work = qobject_cast<WorkWindow*>(w.data())) work->close_by_program();
        else w->close();
    }
}

QList<WorkWindow*> windows_in_edit_mode() {
    // Every top-level window, not only the registry's: a window opened by another one may edit
    // too. A closed one waiting to be deleted is hidden and holds nothing any more.
    QList<WorkWindow*> editing;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* work = qobject_cast<WorkWindow*>(w); work && work->isVisible() && work->is_editing())
            editing.append(work);
    std::sort(editing.begin(), editing.end(),
              [](const WorkWindow* a, const WorkWindow* b) { return a->windowTitle() < b->windowTitle(); });
    return editing;
}

void set_modal_blocking(bool blocking) { registry().modal_blocking = blocking; }

}  // namespace vellidor::windows

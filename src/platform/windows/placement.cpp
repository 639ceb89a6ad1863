#include "platform/windows/windows.h"

#include "platform/system/window_frame.h"
#include "platform/windows/control_need.h"
#include "platform/windows/control_scroll.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace vellidor::windows {

namespace {

double logical_dpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : 96.0;
}

QMargins widest(const QMargins& a, const QMargins& b) {
    return {std::max(a.left(), b.left()), std::max(a.top(), b.top()), std::max(a.right(), b.right()),
            std::max(a.bottom(), b.bottom())};
}

// The frame the window system draws round the window: its own once the window system has put it
// on; before, the widest of the frames round the windows shown, and a border of a few pixels on
// each side (the maximized main window shows none), so that the frame reckoned with is never
// narrower than the one that comes. A window manager may take a window that reaches the screen's
// edges with a narrower frame for one meant to fill the screen, and drop its caption bar.
QMargins frame_of(const QWidget* window) {
    if (const std::optional<QMargins> own = system::window_frame(window)) return *own;
    constexpr int kBorder = 4;
    QMargins frame(kBorder, kBorder, kBorder, kBorder);
    for (const QWidget* shown : QApplication::topLevelWidgets())
        if (shown->isVisible() && shown->windowType() != Qt::Popup && shown->windowType() != Qt::ToolTip)
            frame = widest(frame, system::window_frame(shown).value_or(QMargins()));
    return frame;
}

// Where the window's inner area may lie: the available area of the screen at the point, less the
// window's frame.
QRect room_at(const QWidget* window, const QPoint& point) {
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    return available.marginsRemoved(frame_of(window));
}

// The rectangle moved (not resized) to lie inside room as far as it can, its top left kept
// inside where it is larger.
QRect moved_into(QRect r, const QRect& room) {
    if (r.right() > room.right()) r.moveRight(room.right());
    if (r.bottom() > room.bottom()) r.moveBottom(room.bottom());
    if (r.left() < room.left()) r.moveLeft(room.left());
    if (r.top() < room.top()) r.moveTop(room.top());
    return r;
}

// Keeps a placed window on its screen with every control whole: a window that its controls
// would make larger than it was placed grows, within the screen's available area; where the area
// is smaller than they need, they scroll inside the window; a maximized window stays as it is and
// its controls scroll inside it where they need more. It acts as the window is placed, as it
// first shows (when its frame is known), and whenever its controls come to need more than the
// window gives them and more than they needed before (a list filled, a text longer); never
// otherwise, so that a window the user moved or resized keeps its place and size through
// minimizing, restoring and every later showing.
class Placement : public QObject {
public:
    Placement(QWidget* window, Sizing sizing) : QObject(window), window_(window), sizing_(sizing) {
        setObjectName(QStringLiteral("placement"));
        window->installEventFilter(this);
    }

    static Placement* of(QWidget* window, Sizing sizing) {
        auto* p = window->findChild<Placement*>(QStringLiteral("placement"), Qt::FindDirectChildrenOnly);
        if (!p) p = new Placement(window, sizing);
        p->sizing_ = sizing;
        return p;
    }

    // The window where it stands, larger where its controls need more, and moved into the room
    // it has; left alone where it fits. A maximized window keeps the room it fills.
    void keep() {
        if (keeping_) return;
        if (!window_->layout() && !scroll_) grow_design();
        // The window's size is the placement's to give: its layout lays the controls out in it and
        // never enlarges it to their need, past the screen or out of its maximized state.
        if (QLayout* layout = window_->layout()) layout->setSizeConstraint(QLayout::SetNoConstraint);
        const QRect now = window_->geometry();
        const bool filling = window_->isMaximized() || window_->isFullScreen();
        const QRect room = filling ? now : room_at(window_, now.center());
        const QSize need = needed(now.width());
        kept_for_ = need;
        keeping_ = true;
        QSize size = now.size().expandedTo(need);
        if (!scroll_ && (need.width() > room.width() || need.height() > room.height())) scroll_content();
        if (scroll_) {
            // Scrolled one way, the bar takes room the other way.
            const int bar = window_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
            size = size.expandedTo(QSize(need.width() + (need.height() > room.height() ? bar : 0),
                                         need.height() + (need.width() > room.width() ? bar : 0)));
        }
        size = size.boundedTo(room.size());
        const QRect placed = moved_into(QRect(now.topLeft(), size), room);
        // The least size the user may give it: lowered before it is placed, raised once it is.
        const QSize least = least_size(size);
        if (sizing_ == Sizing::Fixed) window_->setFixedSize(size);
        else if (window_->layout()) window_->setMinimumSize(window_->minimumSize().boundedTo(least));
        // A window that stands where it fits keeps its place as it was given (a frame's corner).
        if (placed != now) window_->setGeometry(placed);
        if (sizing_ == Sizing::Free && window_->layout()) window_->setMinimumSize(least);
        keeping_ = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The window's layout (or, where its controls scroll, the scrolled content's) has laid the
        // controls out as the window stands before its filters see the request; what they need is
        // then compared with what the window gives them.
        const bool content = scroll_ && watched == scroll_->widget();
        if (watched != window_ && !content) return false;
        if (event->type() == QEvent::LayoutRequest) {
            if (needs_more()) keep();
            else if (sizing_ == Sizing::Free && window_->layout()) window_->setMinimumSize(least_size(window_->size()));
        } else if (event->type() == QEvent::Show && !shown_ && !content) {
            shown_ = true;
            keep();
            // Once shown it has its own frame, which may be wider than the one reckoned with.
            QTimer::singleShot(0, this, [this] { keep(); });
        }
        return false;
    }

private:
    // Whether the controls now need more, one way or the other, than the window gives them and
    // than they needed when it was last kept: a scrolled window's controls always need more than
    // it shows, and a window the user made smaller than it was placed stays so.
    bool needs_more() const {
        const QSize need = needed(window_->width());
        return (need.width() > window_->width() && need.width() > kept_for_.width()) ||
               (need.height() > window_->height() && need.height() > kept_for_.height());
    }

    // The least size a window of the size given may be made by the user: what its controls need,
    // or, where they scroll, what the scrolled area needs; never more than that size.
    QSize least_size(const QSize& size) const {
        return (scroll_ ? window_->layout()->totalMinimumSize() : needed(size.width())).boundedTo(size);
    }

    // What the window's controls need, at least: their layout's minimum, and the height its lines
    // take at that width where they wrap; a window laid out by positions, its design's size.
    QSize needed(int width) const {
        const QLayout* layout = scroll_ ? scroll_->widget()->layout() : window_->layout();
        if (!layout) return design_;
        QSize need = layout->totalMinimumSize();
        if (layout->hasHeightForWidth())
            need.setHeight(std::max(need.height(), layout->totalHeightForWidth(std::max(width, need.width()))));
        return need;
    }

    // The window's controls go into a scrolled area filling it, their layout with them.
    void scroll_content() {
        QLayout* layout = window_->layout();
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("scrolled_content"));
        // Widgets the layout does not place keep where they are, inside the content.
        QList<QWidget*> loose;
        for (QObject* child : window_->children())
            if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow() && (!layout || layout->indexOf(w) < 0))
                loose << w;
        if (layout) {
            // Inside the scrolled area the layout asks for the room its controls need again.
            layout->setSizeConstraint(QLayout::SetDefaultConstraint);
            content->setLayout(layout);
        }
        else content->setMinimumSize(design_);
        for (QWidget* w : loose) {
            const bool shown = !w->isHidden();
            w->setParent(content);
            w->setVisible(shown);
        }
        scroll_ = new ControlScroll(window_);
        scroll_->setObjectName(QStringLiteral("scrolled"));
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setFocusPolicy(Qt::NoFocus);  // Tab goes from control to control, never stopping on the scroll area
        scroll_->setWidgetResizable(true);
        scroll_->setWidget(content);
        content->installEventFilter(this);
        auto* outer = new QVBoxLayout(window_);
        outer->setSizeConstraint(QLayout::SetNoConstraint);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(scroll_);
    }

    // A window laid out by positions grows as a whole where a control needs more room than its
    // place gives it: every place, size and the window's own size in the same proportion, so that
    // each control gets what it needs and none runs into another.
    void grow_design() {
        if (design_.isValid()) return;
        double across = 1;
        double down = 1;
        for_each_placed(window_, [&](QWidget* control) {
            set_text_where_it_fits(control);
            const QSizePolicy policy = control->sizePolicy();
            const QSize need = control_need(control).expandedTo(control->minimumSize());
            if (need.width() > control->width() && !(policy.horizontalPolicy() & QSizePolicy::IgnoreFlag))
                across = std::max(across, (need.width() + 1.0) / std::max(1, control->width()));
            if (need.height() > control->height() && !(policy.verticalPolicy() & QSizePolicy::IgnoreFlag))
                down = std::max(down, (need.height() + 1.0) / std::max(1, control->height()));
        });
        // What the controls take, from the window's corner.
        const QRect taken = window_->childrenRect();
        design_ = taken.isValid() ? QSize(taken.right() + 1, taken.bottom() + 1) : QSize(0, 0);
        if (across == 1 && down == 1) return;
        const auto scaled = [&](const QRect& r) {
            const int left = qRound(r.left() * across);
            const int top = qRound(r.top() * down);
            return QRect(left, top, qRound((r.left() + r.width()) * across) - left,
                         qRound((r.top() + r.height()) * down) - top);
        };
        for_each_placed(window_, [&](QWidget* control) { control->setGeometry(scaled(control->geometry())); },
                        [&](QWidget* holder) { holder->setGeometry(scaled(holder->geometry())); });
        design_ = scaled(QRect(QPoint(0, 0), design_)).size();
        const QSize grown = scaled(QRect(QPoint(0, 0), window_->size())).size();
        if (sizing_ == Sizing::Fixed) window_->setFixedSize(grown);
        else window_->resize(grown);
    }

    // The controls placed by position in the widget, and (to holder) the frames holding more of them.
    template <class Control, class Holder = void (*)(QWidget*)>
    static void for_each_placed(QWidget* in, const Control& control, const Holder& holder = [](QWidget*) {}) {
        for (QObject* child : in->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (!w || w->isWindow()) continue;
            const QMetaObject* kind = w->metaObject();
            if (!w->layout() && (kind == &QWidget::staticMetaObject || kind == &QFrame::staticMetaObject)) {
                holder(w);
                for_each_placed(w, control, holder);
            } else {
                control(w);
            }
        }
    }

    QWidget* window_;
    Sizing sizing_;
    QSize design_;  // a window laid out by positions: what its controls take, grown
    QScrollArea* scroll_ = nullptr;
    QSize kept_for_;  // what the controls needed when the window was last kept
    bool shown_ = false;
    bool keeping_ = false;
};

}  // namespace

int twips_to_pixels(int twips) { return qRound(twips * logical_dpi() / 1440.0); }

int pixels_to_twips(int pixels) { return qRound(pixels * 1440.0 / logical_dpi()); }

void keep_on_screen(QWidget* window, Sizing sizing) { Placement::of(window, sizing)->keep(); }

void place_window(QWidget* window, const QRect& inner, Sizing sizing) {
    window->setGeometry(inner);
    keep_on_screen(window, sizing);
}

void place_in_work_area(QWidget* window, int height_cut_twips, Sizing sizing) {
    const QRect area = work_area();
    place_window(window,
                 QRect(area.left() + twips_to_pixels(30), area.top() + twips_to_pixels(300),
                       std::max(1, area.width() - twips_to_pixels(60)),
                       std::max(1, area.height() - twips_to_pixels(height_cut_twips))),
                 sizing);
}

void center_on_screen(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // Sized first (larger where the controls need it), then centred at that size.
    keep_on_screen(window, window->minimumSize() == window->maximumSize() ? Sizing::Fixed : Sizing::Free);
    QRect r = window->frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    window->move(r.topLeft());
}

}  // namespace vellidor::windows

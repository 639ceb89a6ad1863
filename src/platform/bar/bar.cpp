#include "platform/bar/bar.h"

#include "platform/windows/focus_marks.h"
#include "platform/windows/windows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionFocusRect>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace vellidor::bar {

namespace {

QFrame* make_line(QFrame::Shape shape, const QString& name, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The keys of the bar's buttons that take the focus: Enter (and the keypad's) clicks the button as
// Space does; along the bar (Down and Up in the side bar's column, Right and Left in the tool
// bar's row) the arrows step the focus on and back as Tab and Shift+Tab do.
class BarKeys : public QObject {
public:
    BarKeys(Qt::Orientation along, QObject* parent) : QObject(parent), along_(along) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button) return false;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A held key clicks once; a tool that opens a modal window returns only when it closes.
            if (!key->isAutoRepeat() && button->isEnabled()) button->click();
            return true;
        default:
            break;
        }
        const bool vertical = along_ == Qt::Vertical;
        const int on = vertical ? Qt::Key_Down : Qt::Key_Right;
        const int back = vertical ? Qt::Key_Up : Qt::Key_Left;
        if (key->key() != on && key->key() != back) return false;
        QKeyEvent tab(QEvent::KeyPress, key->key() == on ? Qt::Key_Tab : Qt::Key_Backtab, Qt::NoModifier);
        QApplication::sendEvent(button, &tab);
        return true;
    }

private:
    Qt::Orientation along_;
};

// The look of the side bar's section captions, with the focus frame the tools draw when they hold
// the focus: the style draws a caption without one, since a caption takes no focus of its own.
class CaptionStyle : public QProxyStyle {
public:
    // Over a style of the application's own kind, so the captions look as everything else does.
    explicit CaptionStyle(QObject* parent) : QProxyStyle(QStyleFactory::create(windows::application_style_name())) {
        setParent(parent);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element != CE_ToolBoxTab || !(option->state & State_HasFocus)) return;
        // Drawn as a focused tool button's: its frame, as far inside its edge.
        QStyleOptionFocusRect frame;
        frame.QStyleOption::operator=(*option);
        frame.rect = option->rect.adjusted(3, 3, -3, -3);
        frame.backgroundColor = option->palette.color(QPalette::Button);
        drawPrimitive(PE_FrameFocusRect, &frame, painter, widget);
    }
};

}  // namespace

Bar::Bar(QMainWindow* host, const QList<BandSpec>& bands, const QList<ToolSpec>& tools)
    : QObject(host), host_(host) {
    setObjectName(QStringLiteral("ActiveBar21"));
    // The bands first, so that menu titles find the drop-downs they open wherever they stand.
    for (const BandSpec& b : bands) {
        bands_.insert(b.name, b);
        QWidget* w = nullptr;
        switch (b.kind) {
        case BandKind::MenuBar: w = host->menuBar(); break;
        case BandKind::DropDown: w = new QMenu(host); break;
        case BandKind::ToolBar:
            tool_bar_ = host->addToolBar(b.name);
            tool_bar_->setMovable(false);
            tool_bar_->setFloatable(false);
            tool_bar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            w = tool_bar_;
            break;
        case BandKind::SideBar:
            side_bar_ = new QToolBox(host);
            w = side_bar_;
            break;
        case BandKind::Section: {
            w = new QWidget;
            auto* layout = new QVBoxLayout(w);
            layout->setContentsMargins(2, 2, 2, 2);
            layout->setSpacing(2);
            break;
        }
        case BandKind::StatusBar:
            status_bar_ = host->statusBar();
            status_bar_->setSizeGripEnabled(false);
            w = status_bar_;
            break;
        }
        w->setObjectName(b.name);
        band_widgets_.insert(b.name, w);
    }
    for (const BandSpec& b : bands) {
        if (b.kind == BandKind::Section && side_bar_) side_bar_->addItem(band_widget(b.name), b.caption);
    }
    for (const ToolSpec& t : tools) {
        const auto band = bands_.constFind(t.band);
        Q_ASSERT_X(band != bands_.constEnd(), "Bar", "tool in an unknown band");
        if (band == bands_.constEnd()) continue;
        add_tool(t, band->kind, band_widget(t.band));
    }
    for (const BandSpec& b : bands) {
        if (b.kind != BandKind::Section) continue;
        if (auto* layout = qobject_cast<QVBoxLayout*>(band_widget(b.name)->layout())) layout->addStretch(1);
    }
    // The side bar is as wide as its widest tool or section caption needs, and keeps that width.
    if (side_bar_) {
        int widest = 0;
        for (int i = 0; i < side_bar_->count(); ++i) {
            widest = std::max(widest, side_bar_->widget(i)->sizeHint().width());
            widest = std::max(widest, side_bar_->fontMetrics().horizontalAdvance(side_bar_->itemText(i)) + 40);
        }
        const int scroll = side_bar_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        side_bar_->setFixedWidth(widest + scroll + 2 * side_bar_->frameWidth() + 8);
    }
    make_keyable();
}

// Neither bar takes keys of its own: a tool bar's buttons never take the focus, and the tool
// box's captions are buttons the focus never stops on, while it stops on the scroll area of the
// open section, where the keys do nothing. The tool bar's buttons become stops, then the side
// bar's captions, each followed by its section's tools (so that Tab from a closed section's
// caption goes on to the next caption); the scroll areas do not. A tool whose caption the
// program writes (a clock) shows a text, and is no stop.
void Bar::make_keyable() {
    QList<QWidget*> order;
    const auto add_stop = [&order](QWidget* stop, QObject* keys) {
        stop->setFocusPolicy(Qt::TabFocus);
        stop->installEventFilter(keys);
        order << stop;
    };
    if (tool_bar_) {
        auto* keys = new BarKeys(Qt::Horizontal, this);
        for (const Tool& t : tools_)
            if (t.widget && t.spec.kind == ToolKind::Button && !t.spec.caption.isEmpty() &&
                bands_.value(t.spec.band).kind == BandKind::ToolBar)
                add_stop(t.widget, keys);
    }
    if (side_bar_) {
        auto* keys = new BarKeys(Qt::Vertical, this);
        for (QScrollArea* area : side_bar_->findChildren<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly))
            area->setFocusPolicy(Qt::NoFocus);
        // A child of the side bar made after its captions: they are destroyed before it.
        auto* caption_style = new CaptionStyle(side_bar_);
        for (int i = 0; i < side_bar_->count(); ++i) {
            QWidget* page = side_bar_->widget(i);
            QAbstractButton* caption = section_caption(page->objectName());
            if (!caption) continue;
            caption->setStyle(caption_style);
            add_stop(caption, keys);
            for (const Tool& t : tools_)
                if (t.spec.band == page->objectName() && t.spec.kind == ToolKind::Button && t.widget)
                    add_stop(t.widget, keys);
        }
    }
    for (qsizetype k = 0; k + 1 < order.size(); ++k) QWidget::setTabOrder(order.at(k), order.at(k + 1));
}

QWidget* Bar::band_widget(const QString& band) const { return band_widgets_.value(band).data(); }

void Bar::add_tool(const ToolSpec& spec, BandKind kind, QWidget* band) {
    Tool tool{spec, nullptr, nullptr, nullptr};
    const QString& name = spec.name;
    if (spec.kind == ToolKind::MenuTitle) {
        auto* menu = qobject_cast<QMenu*>(band_widget(spec.opens));
        Q_ASSERT_X(menu, "Bar", "menu title without its drop-down");
        if (!menu) return;
        menu->setTitle(spec.caption);
        tool.action = menu->menuAction();
        tool.action->setObjectName(name);
        tool.widget = band;
        static_cast<QMenuBar*>(band)->addMenu(menu);
    } else if (kind == BandKind::StatusBar) {
        if (spec.kind == ToolKind::Separator) {
            tool.widget = make_line(QFrame::VLine, name, band);
            status_bar_->addWidget(tool.widget);
        } else {
            tool.pane = new QLabel(spec.caption, band);
            tool.pane->setObjectName(name);
            tool.widget = tool.pane;
            // A pane that starts empty is a text the program writes later: it takes the spare width.
            status_bar_->addWidget(tool.pane, spec.caption.isEmpty() ? 1 : 0);
        }
    } else if (kind == BandKind::Section) {
        if (spec.kind == ToolKind::Separator) {
            tool.widget = make_line(QFrame::HLine, name, band);
        } else {
            tool.action = new QAction(spec.caption, band);
            tool.action->setObjectName(name);
            auto* button = new QToolButton(band);
            button->setObjectName(name);
            button->setDefaultAction(tool.action);
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setAutoRaise(true);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            tool.widget = button;
        }
        band->layout()->addWidget(tool.widget);
    } else {
        if (spec.kind == ToolKind::Separator) {
            if (auto* menu = qobject_cast<QMenu*>(band)) tool.action = menu->addSeparator();
            else if (auto* bar = qobject_cast<QMenuBar*>(band)) tool.action = bar->addSeparator();
            else if (auto* tb = qobject_cast<QToolBar*>(band)) tool.action = tb->addSeparator();
            if (tool.action) tool.action->setObjectName(name);
        } else {
            tool.action = new QAction(spec.caption, band);
            tool.action->setObjectName(name);
            band->addAction(tool.action);
        }
        if (auto* tb = qobject_cast<QToolBar*>(band)) {
            tool.widget = tb->widgetForAction(tool.action);
            if (tool.widget) tool.widget->setObjectName(name);
        } else {
            tool.widget = band;
        }
    }
    if (tool.action && spec.kind == ToolKind::Button)
        connect(tool.action, &QAction::triggered, this, [this, name] { emit tool_clicked(name); });
    index_.insert(name, tools_.size());
    tools_.append(tool);
}

const Bar::Tool* Bar::find(const QString& name) const {
    const auto it = index_.constFind(name);
    return it == index_.constEnd() ? nullptr : &tools_.at(*it);
}

bool Bar::has_tool(const QString& name) const { return find(name) != nullptr; }

QStringList Bar::tool_names() const {
    QStringList names;
    for (const Tool& t : tools_) names << t.spec.name;
    return names;
}

QString Bar::band_of(const QString& name) const {
    const Tool* t = find(name);
    return t ? t->spec.band : QString();
}

QStringList Bar::tools_in_band(const QString& band) const {
    QStringList names;
    for (const Tool& t : tools_)
        if (t.spec.band == band) names << t.spec.name;
    return names;
}

QString Bar::caption(const QString& name) const {
    const Tool* t = find(name);
    if (!t) return {};
    if (t->pane) return t->pane->text();
    if (t->action) return t->action->text();
    return {};
}

void Bar::set_caption(const QString& name, const QString& caption) {
    const Tool* t = find(name);
    if (!t) return;
    if (t->pane) t->pane->setText(caption);
    else if (t->action) t->action->setText(caption);
}

bool Bar::is_enabled(const QString& name) const {
    const Tool* t = find(name);
    if (!t) return false;
    if (t->action) return t->action->isEnabled();
    return t->widget && t->widget->isEnabled();
}

void Bar::set_enabled(const QString& name, bool enabled) {
    const Tool* t = find(name);
    if (!t) return;
    if (t->action) t->action->setEnabled(enabled);
    else if (t->widget) t->widget->setEnabled(enabled);
}

bool Bar::is_visible(const QString& name) const {
    const Tool* t = find(name);
    if (!t) return false;
    if (t->action) return t->action->isVisible();
    return t->widget && !t->widget->isHidden();
}

void Bar::set_visible(const QString& name, bool visible) {
    const Tool* t = find(name);
    if (!t) return;
    if (t->action) t->action->setVisible(visible);
    // Menus and the tool bar follow their actions; side-bar buttons and panes are shown directly.
    const BandKind kind = bands_.value(t->spec.band).kind;
    if (t->widget && (kind == BandKind::Section || kind == BandKind::StatusBar)) t->widget->setVisible(visible);
}

int Bar::band_height_twips(const QString& band) const {
    const QWidget* w = band_widget(band);
    if (!w) return 0;
    const int px = w->isVisible() ? w->height() : w->sizeHint().height();
    return windows::pixels_to_twips(px);
}

int Bar::band_width_twips(const QString& band) const {
    const QWidget* w = band_widget(band);
    if (!w) return 0;
    const int px = w->isVisible() ? w->width() : std::max(w->minimumWidth(), w->sizeHint().width());
    return windows::pixels_to_twips(px);
}

QAction* Bar::action(const QString& name) const {
    const Tool* t = find(name);
    return t ? t->action.data() : nullptr;
}

QWidget* Bar::widget(const QString& name) const {
    const Tool* t = find(name);
    return t ? t->widget.data() : nullptr;
}

QAbstractButton* Bar::section_caption(const QString& band) const {
    QWidget* page = section(band);
    if (!page || !side_bar_) return nullptr;
    const int index = side_bar_->indexOf(page);
    if (index < 0) return nullptr;
    // The tool box makes one caption button for each section, in the sections' order.
    const QList<QAbstractButton*> captions =
        side_bar_->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    return index < captions.size() ? captions.at(index) : nullptr;
}

void Bar::focus_side_bar() {
    if (!side_bar_ || side_bar_->count() == 0) return;
    QWidget* page = side_bar_->currentWidget();
    for (const Tool& t : tools_) {
        if (t.spec.band == page->objectName() && t.spec.kind == ToolKind::Button && t.widget &&
            t.widget->isEnabled() && !t.widget->isHidden()) {
            t.widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (QAbstractButton* caption = section_caption(page->objectName())) caption->setFocus(Qt::OtherFocusReason);
}

QMenu* Bar::menu(const QString& band) const { return qobject_cast<QMenu*>(band_widget(band)); }

QWidget* Bar::section(const QString& band) const {
    const auto it = bands_.constFind(band);
    return it != bands_.constEnd() && it->kind == BandKind::Section ? band_widget(band) : nullptr;
}

}  // namespace vellidor::bar

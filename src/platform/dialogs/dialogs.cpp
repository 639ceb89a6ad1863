#include "platform/dialogs/dialogs.h"

#include "platform/db/connection.h"
#include "platform/system/window_frame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QPushButton>
#include <QQueue>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace vellidor::dialogs {

namespace {

struct SeamState {
    bool active = false;
    bool boxes_shown = false;
    bool file_dialogs_shown = false;
    QQueue<std::function<Answer(const seam::Shown&)>> answers;
    QQueue<std::optional<QString>> inputs;
    QQueue<std::optional<QString>> files;
    QList<seam::Shown> shown;
    seam::BreachHandler breach;
};

SeamState& state() {
    static SeamState s;
    return s;
}

// Records a showing under the seam, telling the breach handler of one inside a write transaction.
void record(seam::Shown s) {
    s.write_lock_held = db::write_lock_held();
    state().shown.append(s);
    if (s.write_lock_held && state().breach) state().breach(s);
}

QMessageBox::Icon to_qt(Icon icon) {
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

Answer default_answer(Buttons b) {
    switch (b) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::OkCancel: return Answer::Cancel;
    case Buttons::YesNo: return Answer::No;
    case Buttons::YesNoCancel: return Answer::Cancel;
    }
    return Answer::Ok;
}

// The width the window frame needs to show title whole. The frame draws it in its own font beside
// its own buttons, neither of which the program can ask for, so the room is reckoned from the
// title bar's font, taken bold as most frames draw it: a bar about two lines high, four buttons
// (the window's icon, minimise, maximise, close) each one and a half bars wide, and one bar's
// height of room around the title.
int title_width(const QString& title) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int bar = 2 * metrics.lineSpacing();
    return metrics.horizontalAdvance(title) + 4 * (3 * bar / 2) + bar;
}

// The room the window frame takes around a box on the desktop, which the program cannot ask for
// before the box is shown: reckoned, as title_width reckons the title, from the title bar's
// font: a bar about two lines high above, a quarter of one at the other edges.
QMargins frame_allowance() {
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    const int bar = 2 * metrics.lineSpacing();
    const int edge = std::max(4, bar / 4);
    return {edge, bar, edge, edge};
}

// A message box that keeps within the available area of its screen, its buttons on it. The box
// sizes itself to its text, as high as the text needs: a text too long for the screen (the
// statements an administrator is to run, say, one line each) is shown instead in a read-only box
// as much of the screen as it needs, where it scrolls and where it can be selected and copied
// whole; the buttons stay below it. A box left standing is fitted again when its screen's
// available area changes (another resolution, a remote desktop resized) or it moves to another
// screen.
class ScreenBoundBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* e) override {
        QMessageBox::showEvent(e);
        follow_screen();
        fit();
    }
    // Tab and Shift+Tab go round in one order whatever order the desktop's theme lays the buttons
    // in (the button box would otherwise lead the keys through its buttons in its own order, and
    // past a text added to the box after it): the text where it scrolls, the details button and
    // the details, then the answers, the default one first.
    bool focusNextPrevChild(bool next) override {
        const QList<QWidget*> ring = tab_ring();
        const qsizetype at = ring.indexOf(focusWidget());
        if (at < 0) return QMessageBox::focusNextPrevChild(next);
        const qsizetype to = (at + (next ? 1 : ring.size() - 1)) % ring.size();
        ring[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    bool event(QEvent* e) override {
        const bool done = QMessageBox::event(e);
        // The box fixes its size to its text again, after it was placed, whenever its layout
        // changes (the text wrapped anew in the desktop's font) and whenever it sizes itself at
        // once without waiting for its layout (its details shown or hidden): it is then as large
        // as all it holds, and is fitted again as it is resized, before anything is drawn. The
        // window system's own resizes of it come here too.
        const bool resized = e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest;
        if (resized) refit();
        return done;
    }

private:
    QList<QWidget*> tab_ring() const {
        QList<QWidget*> answers;
        QAbstractButton* details_button = nullptr;
        for (QAbstractButton* b : buttons()) {
            if (buttonRole(b) == QMessageBox::ActionRole) details_button = b;
            else if (b == defaultButton()) answers.prepend(b);
            else answers.append(b);
        }
        QList<QWidget*> ring{scrolled_, details_button, findChild<QTextEdit*>()};
        ring += answers;
        ring.removeIf([](const QWidget* w) { return !w || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus); });
        return ring;
    }

    // Has the box fitted again whenever the screen it is on changes its size or its available
    // area, and whenever it moves to another screen.
    void follow_screen() {
        QWindow* window = windowHandle();
        if (!window) return;
        if (window != window_) {
            window_ = window;
            connect(window, &QWindow::screenChanged, this, [this](QScreen* now) {
                watch(now);
                refit();
            });
        }
        watch(window->screen());
    }
    void watch(QScreen* now) {
        if (now == screen_) return;
        for (const QMetaObject::Connection& c : screen_changes_) disconnect(c);
        screen_changes_.clear();
        screen_ = now;
        if (!now) return;
        screen_changes_ << connect(now, &QScreen::geometryChanged, this, &ScreenBoundBox::refit)
                        << connect(now, &QScreen::availableGeometryChanged, this, &ScreenBoundBox::refit);
    }
    void refit() {
        if (isVisible() && !fitting_) fit();
    }

    // Brings the box, its size and its place, within its screen's available area.
    void fit() {
        const QScreen* where = screen();
        if (!where) return;
        // Its own resizing and moving here come back to event() while it works.
        const QScopedValueRollback<bool> working(fitting_, true);
        const QRect available = where->availableGeometry();
        const QMargins frame = frame_allowance();
        const QSize room(available.width() - frame.left() - frame.right(),
                         available.height() - frame.top() - frame.bottom());
        if (scrolled_ || width() > room.width() || height() > room.height()) scroll_text(room);
        // Where the frame lies once the window manager has framed the box, else where it will.
        const QRect outer = system::outer_geometry(this, frame);
        if (available.contains(outer)) return;
        const QPoint to(std::clamp(outer.left(), available.left(), std::max(available.left(), available.right() + 1 - outer.width())),
                        std::clamp(outer.top(), available.top(), std::max(available.top(), available.bottom() + 1 - outer.height())));
        move(pos() + (to - outer.topLeft()));
    }

    // Shows the text in a box of its own that scrolls, the dialog within room.
    void scroll_text(const QSize& room) {
        if (!scrolled_) {
            auto* grid = qobject_cast<QGridLayout*>(layout());
            auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            const int at = grid && label ? grid->indexOf(label) : -1;
            if (at < 0) return;
            int row = 0, column = 0, rows = 1, columns = 1;
            grid->getItemPosition(at, &row, &column, &rows, &columns);
            scrolled_ = new QPlainTextEdit(this);
            scrolled_->setObjectName(QStringLiteral("message_text"));
            scrolled_->setReadOnly(true);
            scrolled_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            scrolled_->setPlainText(text());
            label->hide();
            grid->addWidget(scrolled_, row, column, rows, columns);
            // Shown now, not once the event loop comes round as a layout shows a widget added to
            // a box already shown: the sizes below are reckoned with it.
            scrolled_->show();
            // The box is as large as its whole text asks: the text box that keeps it so is the
            // text's own size, whether the details are shown or not.
            whole_text_ = text_box_for(size());
        }
        // As large as the whole text and what else the box shows now (its details, say) ask, as
        // much of it as the room holds.
        scrolled_->setMinimumSize(whole_text_);
        layout()->activate();
        const QSize wanted = layout()->totalMinimumSize().boundedTo(room);
        scrolled_->setMinimumSize(text_box_for(wanted));
        layout()->activate();
        setFixedSize(layout()->totalMinimumSize().boundedTo(wanted).expandedTo(QSize(1, 1)));
        // The layout was settled here: a request for it left by the text box's sizes above would
        // only make the box as large as all it holds again.
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    }

    // The least size of the text box that makes the dialog's least size wanted. The layout's
    // minimum grows with the text box's as much as the box's: one correction makes it so.
    QSize text_box_for(const QSize& wanted) {
        QSize inner(wanted.width() / 2, wanted.height() / 2);
        for (int pass = 0; pass < 2; ++pass) {
            scrolled_->setMinimumSize(inner);
            layout()->activate();
            const QSize need = layout()->totalMinimumSize();
            inner = QSize(std::max(1, inner.width() - (need.width() - wanted.width())),
                          std::max(1, inner.height() - (need.height() - wanted.height())));
        }
        return inner;
    }

    QPlainTextEdit* scrolled_ = nullptr;
    QSize whole_text_;
    bool fitting_ = false;
    QPointer<QWindow> window_;
    QPointer<QScreen> screen_;
    QList<QMetaObject::Connection> screen_changes_;
};

Answer show_box(const QString& title, const QString& text, Icon icon, Buttons buttons, QWidget* parent,
                const QString& details = {}) {
    if (state().active) {
        const seam::Shown shown{QStringLiteral("message"), title, text, icon, buttons, details};
        record(shown);
        if (!state().boxes_shown)
            return state().answers.isEmpty() ? default_answer(buttons) : state().answers.dequeue()(shown);
    }
    if (held_back(QStringLiteral("message"), title, text)) {
        if (buttons != Buttons::Ok) return default_answer(buttons);
        QPointer<QWidget> owner(parent);
        show_when_released([=] { show_box(title, text, icon, buttons, owner.data(), details); });
        return Answer::Ok;
    }
    const std::unique_ptr<QMessageBox> box = make_message_box(title, text, icon, buttons, parent);
    if (!details.isEmpty()) box->setDetailedText(details);
    switch (box->exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

// What a file dialog lists, told by the name alone: the kind of each file (its icon, and the
// type the detailed list shows) is read from its name, never from the file. Qt's own provider and
// the desktop's (GTK's dialog under its platform theme) open every file of the folder shown to
// look at its contents and close it again, and the closing of any descriptor of a file lets go of
// every lock this process holds on it: a dialog shown in the database's folder would take SQLite's
// locks on the database and its log's index from every connection of the station, cancelled or not.
class KindsByName : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override {
        const bool link = info.isSymLink();
        if (info.isDir()) return style_icon(link ? QStyle::SP_DirLinkIcon : QStyle::SP_DirIcon);
        return style_icon(link ? QStyle::SP_FileLinkIcon : QStyle::SP_FileIcon);
    }
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms");
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    static QIcon style_icon(QStyle::StandardPixmap which) { return QApplication::style()->standardIcon(which); }
};

// A file dialog as the program shows it: Qt's own (the desktop's would look into each file), the
// files' kinds told by their names, in dir (empty: the folder last shown), listing what filter
// lets through; nothing when the user cancels.
std::optional<QString> file_name(QFileDialog::AcceptMode mode, const QString& caption, const QString& dir,
                                 const QString& filter, QWidget* parent) {
    KindsByName kinds;
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&kinds);
    dialog.setAcceptMode(mode);
    if (mode == QFileDialog::AcceptOpen) {
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QString path = dialog.selectedFiles().value(0);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

// A file dialog under the seam: recorded, and answered from the queue unless the test has the
// dialogs shown (nothing where the seam answers and none is queued).
std::optional<std::optional<QString>> take_file(const QString& kind, const QString& caption) {
    record({kind, caption, {}, Icon::None, Buttons::Ok, {}});
    if (state().file_dialogs_shown) return std::nullopt;
    return state().files.isEmpty() ? std::optional<QString>() : state().files.dequeue();
}

}  // namespace

std::unique_ptr<QMessageBox> make_message_box(const QString& title, const QString& text, Icon icon, Buttons buttons,
                                              QWidget* parent) {
    std::unique_ptr<QMessageBox> box =
        std::make_unique<ScreenBoundBox>(to_qt(icon), title, text, QMessageBox::NoButton, parent);
    // What a box says can be selected and copied (a statement to run, a file's name).
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    switch (buttons) {
    case Buttons::Ok: box->setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box->setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    if (auto* b = box->button(QMessageBox::Ok)) b->setText(QStringLiteral("确定"));
    if (auto* b = box->button(QMessageBox::Yes)) b->setText(QStringLiteral("是(&Y)"));
    if (auto* b = box->button(QMessageBox::No)) b->setText(QStringLiteral("否(&N)"));
    if (auto* b = box->button(QMessageBox::Cancel)) b->setText(QStringLiteral("取消"));
    // The first button (是, or 确定) is the default and holds the focus as the box opens, whatever
    // order the desktop's theme lays the buttons in: the box would otherwise give both to the one
    // it lays first (否 under GNOME's), and Enter would answer that.
    const bool asks = buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel;
    auto* first = qobject_cast<QPushButton*>(box->button(asks ? QMessageBox::Yes : QMessageBox::Ok));
    box->setDefaultButton(first);
    first->setFocus(Qt::OtherFocusReason);
    // The box fixes its own size from its layout's minimum each time it is shown, allowing the
    // title only a little room; a row of that width under everything else widens it.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(title_width(title), 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                      1, grid->columnCount());
    return box;
}

Answer system_message(const QString& text, Icon icon, Buttons buttons, QWidget* parent, const QString& details) {
    return show_box(QString::fromUtf8(kSystemTitle), text, icon, buttons, parent, details);
}

void show_error_description(const QString& description, QWidget* parent, const QString& details) {
    show_box(QString::fromUtf8(kApplicationTitle), description, Icon::None, Buttons::Ok, parent, details);
}

void message(const QString& text, const QString& title, Icon icon, QWidget* parent) {
    show_box(title, text, icon, Buttons::Ok, parent);
}

std::optional<QString> input_box(const QString& prompt, const QString& title, const QString& initial,
                                 QWidget* parent) {
    if (state().active) {
        record({QStringLiteral("input"), title, prompt, Icon::None, Buttons::OkCancel, {}});
        return state().inputs.isEmpty() ? std::nullopt : state().inputs.dequeue();
    }
    if (held_back(QStringLiteral("input"), title, prompt)) return std::nullopt;
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok) return std::nullopt;
    return text;
}

std::optional<QString> open_file_name(const QString& caption, const QString& dir, const QString& filter,
                                      QWidget* parent) {
    if (state().active)
        if (auto answered = take_file(QStringLiteral("open"), caption)) return *answered;
    if (held_back(QStringLiteral("open"), caption, {})) return std::nullopt;
    return file_name(QFileDialog::AcceptOpen, caption, dir, filter, parent);
}

std::optional<QString> save_file_name(const QString& caption, const QString& dir, const QString& filter,
                                      QWidget* parent) {
    if (state().active)
        if (auto answered = take_file(QStringLiteral("save"), caption)) return *answered;
    if (held_back(QStringLiteral("save"), caption, {})) return std::nullopt;
    return file_name(QFileDialog::AcceptSave, caption, dir, filter, parent);
}

bool held_back(const QString& kind, const QString& title, const QString& text) {
    if (!db::write_lock_held()) return false;
    if (state().active) {
        // The dialogs here record their own showings; the other layers' are recorded here.
        if (kind == QLatin1String("preview") || kind == QLatin1String("window"))
            record({kind, title, text, Icon::None, Buttons::Ok, {}});
        return false;
    }
    qCritical("%s \"%s\" asked for while the database's write lock is held; not shown then", qPrintable(kind),
              qPrintable(text.isEmpty() ? title : text));
    return true;
}

void show_when_released(std::function<void()> show) {
    QTimer::singleShot(0, qApp, [show = std::move(show)] {
        if (db::write_lock_held()) show_when_released(show);
        else show();
    });
}

namespace seam {

void activate() { state().active = true; }
void deactivate() {
    clear();
    state().active = false;
    state().boxes_shown = false;
    state().file_dialogs_shown = false;
}
bool active() { return state().active; }
void answer(Answer a) {
    answer_with([a](const Shown&) { return a; });
}
void answer_with(std::function<Answer(const Shown&)> reply) { state().answers.enqueue(std::move(reply)); }
void answer_input(std::optional<QString> text) { state().inputs.enqueue(std::move(text)); }
void answer_file(std::optional<QString> path) { state().files.enqueue(std::move(path)); }
void show_message_boxes(bool shown) { state().boxes_shown = shown; }
void show_file_dialogs(bool shown) { state().file_dialogs_shown = shown; }
BreachHandler set_breach_handler(BreachHandler handler) { return std::exchange(state().breach, std::move(handler)); }
const QList<Shown>& shown() { return state().shown; }
QString last_text() { return state().shown.isEmpty() ? QString() : state().shown.last().text; }
void clear() {
    state().answers.clear();
    state().inputs.clear();
    state().files.clear();
    state().shown.clear();
}

}  // namespace seam

}  // namespace vellidor::dialogs

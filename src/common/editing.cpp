/*
 * Turns a window of inputs and buttons into an editing window: buttons built from specs, record
 * navigation, a mode that locks the inputs and switches the buttons, and Enter and arrow keys that
 * move the focus. make_button_row fills a ButtonRow, whose edit_buttons() and navigate() look the
 * buttons up by name for an EditSession and a RecordNavigator. EditSession::set_mode locks the
 * inputs through set_input_locked, which marks the widget with a dynamic property that LockFilter
 * reads as events arrive. Locking and Enter use one shared filter object apiece, while arrow_focus
 * makes one per array of boxes.
 */
#include "common/editing.h"

#include "platform/datacontrol/datacontrol.h"
#include "platform/dbfiles/db_error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/locked_look.h"
#include "platform/windows/picture_button.h"
#include "platform/windows/windows.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QHash>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>

namespace vellidor {

namespace {

int g_beeps = 0;

// Kept on the widget itself, so LockFilter and input_locked read the same state; a widget without
// the property reads as unlocked.
const char* const kLockedProperty = "vellidor_locked";
const char* const kArrowProperty = "vellidor_arrow_focus";

// Swallows what would change a locked input that has no read-only mode of its own.
class LockFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter stays installed when the input is opened again; the property alone decides
        // whether it acts.
        if (!watched->property(kLockedProperty).toBool()) return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Up and Down would step a combo box to another entry; they pass only to a box of an
            // input array, where they move the focus.
            if (key == Qt::Key_Up || key == Qt::Key_Down) return !watched->property(kArrowProperty).toBool();
            // Tab and Backtab must still leave the input, and Enter must get through to an
            // EnterToTab filter on the same box; a letter, say, is swallowed.
            return key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Return && key != Qt::Key_Enter;
        }
        // Focus and paint events pass here, so a locked input can still take the focus and show
        // its text.
        default:
            return false;
        }
    }
};

// A box of several lines shows neither a caret nor a frame while it takes no typing: locked, Tab and
// Enter pass it by, as they pass the printed marks (a click still reaches it, to read it through or
// copy from it); open, it is a stop again.
void pass_by_while_locked(QWidget* box, bool locked) {
    box->setFocusPolicy(locked ? Qt::ClickFocus : Qt::StrongFocus);
}

LockFilter* lock_filter() {
    // Made on first use and owned by qApp, so the application object must exist by then. It has to
    // be one object, since removeEventFilter takes off just the filter it is given.
    static auto* filter = new LockFilter(qApp);
    return filter;
}

// Swallows the Enter press and sends a Tab press in its place, so the focus follows the tab chain,
// including the order confirm_follows sets.
class EnterToTab : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        // Queued, as a Tab keystroke would be: it acts once the key handling has returned.
        QTimer::singleShot(0, qApp, [] {
            // The focus is read when the timer fires, not when Enter was pressed: the Tab goes to
            // whatever widget holds it by then, and is dropped if none does.
            if (QWidget* focus = QApplication::focusWidget()) {
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                QApplication::sendEvent(focus, &tab);
            }
        });
        return true;
    }
};

// Moves the focus by a box's index in the array, not by the tab chain. One filter serves the whole
// array and finds the current box by comparing it with the watched widget.
class ArrowFocus : public QObject {
public:
    ArrowFocus(const QList<QWidget*>& boxes, ArrowVariant variant, QObject* parent)
        : QObject(parent), variant_(variant) {
        for (QWidget* b : boxes) boxes_.append(b);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
        const int n = boxes_.size();
        int i = -1;
        for (int k = 0; k < n; ++k)
            if (boxes_[k] == watched) i = k;
        if (i < 0) return false;
        // -1 means stay. With three boxes, Down from index 2 gives 0 under Wrap and -1 under
        // StopAtEnd; Up from index 0 gives 2 under both.
        int target = -1;
        if (key == Qt::Key_Down) target = i + 1 < n ? i + 1 : (variant_ == ArrowVariant::Wrap ? 0 : -1);
        else target = i - 1 >= 0 ? i - 1 : n - 1;
        if (target >= 0 && boxes_[target]) boxes_[target]->setFocus(Qt::OtherFocusReason);
        // Swallowed even when the focus stays, so that a combo box in the array does not step to
        // another entry.
        return true;
    }

private:
    // A destroyed box turns null but keeps its place, so the indexes of the others do not shift.
    QList<QPointer<QWidget>> boxes_;
    ArrowVariant variant_;
};

}  // namespace

void report_failure(const db::DbError& error, QWidget* window) {
    dialogs::show_error_description(error.description(), window, error.details());
}

void system_beep() {
    ++g_beeps;
    QApplication::beep();
}

int beep_count() { return g_beeps; }

// Buttons passed as null are left unconnected. The window owns the navigator; data is held as a
// bare pointer and must outlive it.
RecordNavigator::RecordNavigator(DataControl* data, QPushButton* first, QPushButton* previous, QPushButton* next,
                                 QPushButton* last, QWidget* window)
    : QObject(window), data_(data), window_(window) {
    if (first) connect(first, &QPushButton::clicked, this, &RecordNavigator::first);
    if (previous) connect(previous, &QPushButton::clicked, this, &RecordNavigator::previous);
    if (next) connect(next, &QPushButton::clicked, this, &RecordNavigator::next);
    if (last) connect(last, &QPushButton::clicked, this, &RecordNavigator::last);
}

void RecordNavigator::first() {
    if (!may_move()) return;
    try {
        auto& rs = data_->recordset();
        // An empty set has no row to go to, so the click ends without a move or a beep.
        if (rs.record_count() <= 0) return;
        rs.move_first();
    } catch (const db::DbError& e) {
        report_failure(e, window_);
    }
}

void RecordNavigator::previous() {
    if (!may_move()) return;
    try {
        auto& rs = data_->recordset();
        // From the first row the step lands on bof, and the block below beeps and returns to that
        // row. Already at bof, the step is skipped but the return still happens; an empty set gets
        // neither beep nor return.
        if (!rs.bof()) rs.move_previous();
        if (rs.bof() && rs.record_count() > 0) {
            system_beep();
            rs.move_first();
        }
    } catch (const db::DbError& e) {
        report_failure(e, window_);
    }
}

void RecordNavigator::next() {
    if (!may_move()) return;
    try {
        auto& rs = data_->recordset();
        // The mirror of previous(): running past the last row reaches eof, then beeps and comes
        // back to the last row.
        if (!rs.eof()) rs.move_next();
        if (rs.eof() && rs.record_count() > 0) {
            system_beep();
            rs.move_last();
        }
    } catch (const db::DbError& e) {
        report_failure(e, window_);
    }
}

void RecordNavigator::last() {
    if (!may_move()) return;
    try {
        auto& rs = data_->recordset();
        if (rs.record_count() <= 0) return;
        // From past the end, one step back already lands on the last row.
        if (rs.eof()) rs.move_previous();
        else rs.move_last();
    } catch (const db::DbError& e) {
        report_failure(e, window_);
    }
}

void set_input_locked(QWidget* input, bool locked) {
    if (!input) return;
    // Set for each kind of input, also those with a read-only mode, because input_locked reads
    // nothing else.
    input->setProperty(kLockedProperty, locked);
    windows::show_locked(input, locked);
    if (auto* e = qobject_cast<QLineEdit*>(input)) e->setReadOnly(locked);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(input)) {
        p->setReadOnly(locked);
        pass_by_while_locked(p, locked);
    } else if (auto* t = qobject_cast<QTextEdit*>(input)) {
        t->setReadOnly(locked);
        pass_by_while_locked(t, locked);
    } else if (auto* s = qobject_cast<QAbstractSpinBox*>(input)) {
        s->setReadOnly(locked);
    } else {
        // Put back on, the filter is the last one installed and Qt runs it before the box's
        // others; it lets through the Enter and arrow keys they need.
        input->removeEventFilter(lock_filter());
        input->installEventFilter(lock_filter());
        // The line edit of an editable combo box is a child widget with events of its own, which a
        // filter on the box does not see.
        if (auto* c = qobject_cast<QComboBox*>(input); c && c->lineEdit()) c->lineEdit()->setReadOnly(locked);
    }
}

bool input_locked(const QWidget* input) { return input && input->property(kLockedProperty).toBool(); }

EditButtons ButtonRow::edit_buttons() const {
    using namespace button_name;
    // Filled by position, so the order must follow the fields of EditButtons; they share one type,
    // and the compiler would not notice a swap.
    return {button(kAdd), button(kEdit), button(kDelete), button(kReturn), button(kOk), button(kCancel)};
}

RecordNavigator* ButtonRow::navigate(DataControl* data, QWidget* window) const {
    using namespace button_name;
    // The indexed name wins where a row has both, cmdqd_0 before cmdqd.
    QPushButton* first = button(kFirst) ? button(kFirst) : button(kFirstOfSheet);
    QPushButton* next = button(kNext) ? button(kNext) : button(kNextOfSheet);
    return new RecordNavigator(data, first, button(kPrevious), next, button(kLast), window);
}

// A second button with the same name replaces the first in the lookup. Names are matched with
// their case.
void ButtonRow::insert(QPushButton* button) { buttons_.insert(button->objectName(), button); }

namespace {

// The style's standard pictures are decoded from image files each time they are asked for; a
// window's row of buttons asked for them at every opening. Each one is made once per style.
QIcon standard_icon(QStyle::StandardPixmap picture) {
    static const QStyle* made_by = nullptr;
    static QHash<int, QIcon> made;
    const QStyle* style = QApplication::style();
    // A change of the application's style drops the pictures made by the former one.
    if (style != made_by) {
        made.clear();
        made_by = style;
    }
    auto found = made.constFind(picture);
    if (found == made.constEnd()) found = made.insert(picture, style->standardIcon(picture));
    return *found;
}

}  // namespace

ButtonSpec shared_button(const QString& name, const QString& caption) {
    static const QHash<QString, int> pictures{
        {QStringLiteral("cmdqd"), QStyle::SP_MediaSkipBackward},
        {QStringLiteral("cmdxq"), QStyle::SP_MediaSeekBackward},
        {QStringLiteral("cmdnext"), QStyle::SP_MediaSeekForward},
        {QStringLiteral("cmdmd"), QStyle::SP_MediaSkipForward},
        {QStringLiteral("CmdFind"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("CmdPrint"), QStyle::SP_FileIcon},
        {QStringLiteral("Cmdadd"), QStyle::SP_FileDialogNewFolder},
        {QStringLiteral("Cmddelete"), QStyle::SP_TrashIcon},
        {QStringLiteral("Cmdedit"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("CmdOK"), QStyle::SP_DialogApplyButton},
        {QStringLiteral("Cmdcancel"), QStyle::SP_DialogCancelButton},
        {QStringLiteral("Cmdreturn"), QStyle::SP_DialogCloseButton},
    };
    // Cuts the array index off before the lookup: "cmdnext_1" becomes "cmdnext", and "cmdmd" stays
    // whole. A name not in the table gets -1, which make_button_row takes as no picture.
    return {name, caption, pictures.value(name.section(QLatin1Char('_'), 0, 0), -1)};
}

ButtonRow make_button_row(QWidget* parent, QBoxLayout* layout, const QList<ButtonSpec>& specs, const ButtonLook& look) {
    ButtonRow row;
    const bool picture_form = !look.picture_twips.isEmpty();
    for (const ButtonSpec& spec : specs) {
        if (spec.name.isEmpty()) {
            if (look.gap_pixels < 0) layout->addStretch(1);
            else layout->addSpacing(look.gap_pixels);
            continue;
        }
        QPushButton* b = picture_form ? new windows::PictureButton(spec.caption, parent) : new QPushButton(spec.caption, parent);
        if (spec.picture >= 0) b->setIcon(standard_icon(QStyle::StandardPixmap(spec.picture)));
        // Must come before row.insert, which files the button under its object name.
        b->setObjectName(spec.name);
        // In a dialog, push buttons are auto-default unless told otherwise, and Enter could then
        // click one.
        b->setAutoDefault(false);
        // Set before the size is worked out, since sizeHint() depends on the font. expandedTo
        // takes the larger width and the larger height separately: 60 by 50 pixels against a hint
        // of 72 by 44 gives 72 by 50.
        if (look.font) b->setFont(*look.font);
        // The layout's size; larger only where a desktop's font leaves the picture and caption
        // no room in it, so that neither is ever cut.
        if (picture_form)
            b->setFixedSize(QSize(windows::twips_to_pixels(look.picture_twips.width()),
                                  windows::twips_to_pixels(look.picture_twips.height()))
                                .expandedTo(b->sizeHint()));
        layout->addWidget(b);
        row.insert(b);
    }
    return row;
}

EditSession::EditSession(QObject* parent) : QObject(parent) {}

void EditSession::set_buttons(const EditButtons& b) {
    // Every switch of mode enables and disables the buttons in this order: the browse buttons
    // first, then 确认 and 取消. A focused button that is disabled hands the focus to the next
    // enabled control of the tab chain, so the order decides where the focus lands.
    for (QPushButton* button : {b.del, b.add, b.edit, b.ret}) set_button(button, Use::Browse);
    for (QPushButton* button : {b.ok, b.cancel}) set_button(button, Use::Editing);
}

void EditSession::set_button(QPushButton* button, Use use) {
    if (!button) return;
    // Adds to the list, whereas set_inputs replaces its own.
    buttons_.append({button, use});
    // Enabled when both sides agree: in Browse a Use::Browse button compares false with false and
    // is enabled, while in Adding it compares false with true and is disabled.
    button->setEnabled((use == Use::Editing) == editing());
}

void EditSession::set_inputs(const QList<QWidget*>& inputs, BrowseFocus focus) {
    inputs_.clear();
    for (QWidget* input : inputs) {
        // Null entries are kept; set_input_locked skips them, and set_mode tests the first one
        // before giving it the focus.
        inputs_.append(input);
        set_input_locked(input, !editing());
    }
    focus_ = focus;
}

void EditSession::set_mode(EditMode mode) {
    // Worked out before mode_ is overwritten, as editing() reads mode_. Going from Adding to
    // Editing does not count as leaving.
    const bool leaving = editing() && mode == EditMode::Browse;
    mode_ = mode;
    for (const QPointer<QWidget>& input : inputs_) set_input_locked(input, !editing());
    // Comes before apply_buttons: a focused 确认 or 取消 would otherwise be disabled first and hand
    // the focus to some other control.
    if (leaving && focus_ == BrowseFocus::FirstInput && !inputs_.isEmpty() && inputs_.first())
        inputs_.first()->setFocus(Qt::OtherFocusReason);
    apply_buttons();
    // Sent last, so receivers find the inputs, the focus and the buttons already switched. It is
    // sent even when the mode is the one already set.
    emit mode_changed(mode_);
}

void EditSession::apply_buttons() {
    for (const auto& [button, use] : buttons_)
        if (button) button->setEnabled((use == Use::Editing) == editing());
}

void confirm_follows(QWidget* last, QPushButton* ok, QPushButton* cancel) {
    if (!last || !ok) return;
    // ok must be in place before cancel is put behind it: a chain of last, navigation, ok, cancel
    // becomes last, ok, navigation, cancel and then last, ok, cancel, navigation.
    QWidget::setTabOrder(last, ok);
    if (cancel) QWidget::setTabOrder(ok, cancel);
}

void enter_to_tab(QWidget* box) {
    if (!box) return;
    static auto* filter = new EnterToTab(qApp);
    // However often a box is passed in, it holds the filter once, and one Enter sends one Tab.
    box->removeEventFilter(filter);
    box->installEventFilter(filter);
    // An editable combo box gets the filter on its line edit too, so Enter is caught whichever of
    // the two receives the key.
    if (auto* c = qobject_cast<QComboBox*>(box); c && c->lineEdit()) {
        c->lineEdit()->removeEventFilter(filter);
        c->lineEdit()->installEventFilter(filter);
    }
}

void enter_to_tab(const QList<QWidget*>& boxes) {
    for (QWidget* b : boxes) enter_to_tab(b);
}

void arrow_focus(const QList<QWidget*>& boxes, ArrowVariant variant) {
    if (boxes.isEmpty()) return;
    // The first box owns the filter, so the arrow keys work for the whole array just as long as
    // that box exists.
    auto* filter = new ArrowFocus(boxes, variant, boxes.first());
    for (QWidget* b : boxes) {
        if (!b) continue;
        // Tells LockFilter to let Up and Down through, without which the arrows would be dead on a
        // locked combo box.
        b->setProperty(kArrowProperty, true);
        b->installEventFilter(filter);
    }
}

void set_entries(QComboBox* box, const QStringList& entries, PickText text) {
    if (!box) return;
    // Read before clear(), which empties the text of the box.
    const QString kept = text == PickText::Keep ? box->currentText() : QString();
    box->clear();
    box->addItems(entries);
    // Comes last because filling an empty box selects its first entry; on an editable box this
    // puts back the kept text, even one missing from the new entries, or empties it.
    box->setEditText(kept);
}

bool confirm_delete(QWidget* parent) {
    return dialogs::system_message(QStringLiteral("是否真的删除当前记录 ？"), dialogs::Icon::Question,
                                   dialogs::Buttons::YesNo, parent) == dialogs::Answer::Yes;
}

}  // namespace vellidor

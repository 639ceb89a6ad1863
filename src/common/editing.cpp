#include "common/editing.h"

#include "platform/datacontrol/datacontrol.h"
#include "platform/dialogs/dialogs.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace vellidor {

namespace {

int g_beeps = 0;

const char* const kLockedProperty = "vellidor_locked";
const char* const kArrowProperty = "vellidor_arrow_focus";

// Swallows what would change a locked input that has no read-only mode of its own.
class LockFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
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
            return key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Return && key != Qt::Key_Enter;
        }
        default:
            return false;
        }
    }
};

LockFilter* lock_filter() {
    static auto* filter = new LockFilter(qApp);
    return filter;
}

class EnterToTab : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        // Queued, as a Tab keystroke would be: it acts once the key handling has returned.
        QTimer::singleShot(0, qApp, [] {
            if (QWidget* focus = QApplication::focusWidget()) {
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                QApplication::sendEvent(focus, &tab);
            }
        });
        return true;
    }
};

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
        int target = -1;
        if (key == Qt::Key_Down) target = i + 1 < n ? i + 1 : (variant_ == ArrowVariant::Wrap ? 0 : -1);
        else target = i - 1 >= 0 ? i - 1 : n - 1;
        if (target >= 0 && boxes_[target]) boxes_[target]->setFocus(Qt::OtherFocusReason);
        return true;
    }

private:
    QList<QPointer<QWidget>> boxes_;
    ArrowVariant variant_;
};

void set_enabled(QPushButton* b, bool on) {
    if (b) b->setEnabled(on);
}

}  // namespace

void system_beep() {
    ++g_beeps;
    QApplication::beep();
}

int beep_count() { return g_beeps; }

RecordNavigator::RecordNavigator(DataControl* data, QPushButton* first, QPushButton* previous, QPushButton* next,
                                 QPushButton* last, QWidget* window)
    : QObject(window), data_(data), window_(window) {
    if (first) connect(first, &QPushButton::clicked, this, &RecordNavigator::first);
    if (previous) connect(previous, &QPushButton::clicked, this, &RecordNavigator::previous);
    if (next) connect(next, &QPushButton::clicked, this, &RecordNavigator::next);
    if (last) connect(last, &QPushButton::clicked, this, &RecordNavigator::last);
}

void RecordNavigator::first() {
    try {
        auto& rs = data_->recordset();
        if (rs.record_count() <= 0) return;
        rs.move_first();
    } catch (const db::DbError& e) {
        dialogs::show_error_description(e.description(), window_);
    }
}

void RecordNavigator::previous() {
    try {
        auto& rs = data_->recordset();
        if (!rs.bof()) rs.move_previous();
        if (rs.bof() && rs.record_count() > 0) {
            system_beep();
            rs.move_first();
        }
    } catch (const db::DbError& e) {
        dialogs::show_error_description(e.description(), window_);
    }
}

void RecordNavigator::next() {
    try {
        auto& rs = data_->recordset();
        if (!rs.eof()) rs.move_next();
        if (rs.eof() && rs.record_count() > 0) {
            system_beep();
            rs.move_last();
        }
    } catch (const db::DbError& e) {
        dialogs::show_error_description(e.description(), window_);
    }
}

void RecordNavigator::last() {
    try {
        auto& rs = data_->recordset();
        if (rs.record_count() <= 0) return;
        if (rs.eof()) rs.move_previous();
        else rs.move_last();
    } catch (const db::DbError& e) {
        dialogs::show_error_description(e.description(), window_);
    }
}

void set_input_locked(QWidget* input, bool locked) {
    if (!input) return;
    input->setProperty(kLockedProperty, locked);
    if (auto* e = qobject_cast<QLineEdit*>(input)) e->setReadOnly(locked);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(input)) p->setReadOnly(locked);
    else if (auto* t = qobject_cast<QTextEdit*>(input)) t->setReadOnly(locked);
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(input)) s->setReadOnly(locked);
    else {
        input->removeEventFilter(lock_filter());
        input->installEventFilter(lock_filter());
        if (auto* c = qobject_cast<QComboBox*>(input); c && c->lineEdit()) c->lineEdit()->setReadOnly(locked);
    }
}

bool input_locked(const QWidget* input) { return input && input->property(kLockedProperty).toBool(); }

void enter_edit_mode(const EditButtons& b, const QList<QWidget*>& inputs) {
    set_enabled(b.del, false);
    set_enabled(b.add, false);
    set_enabled(b.edit, false);
    set_enabled(b.ret, false);
    set_enabled(b.ok, true);
    set_enabled(b.cancel, true);
    for (QWidget* w : inputs) set_input_locked(w, false);
}

void enter_browse_mode(const EditButtons& b, const QList<QWidget*>& inputs) {
    for (QWidget* w : inputs) set_input_locked(w, true);
    if (!inputs.isEmpty() && inputs.first()) inputs.first()->setFocus(Qt::OtherFocusReason);
    set_enabled(b.del, true);
    set_enabled(b.add, true);
    set_enabled(b.edit, true);
    set_enabled(b.ret, true);
    set_enabled(b.ok, false);
    set_enabled(b.cancel, false);
}

bool in_edit_mode(const EditButtons& b) {
    if (b.add) return !b.add->isEnabled();
    return b.edit && !b.edit->isEnabled();
}

void enter_to_tab(QWidget* box) {
    if (!box) return;
    static auto* filter = new EnterToTab(qApp);
    box->removeEventFilter(filter);
    box->installEventFilter(filter);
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
    auto* filter = new ArrowFocus(boxes, variant, boxes.first());
    for (QWidget* b : boxes) {
        if (!b) continue;
        b->setProperty(kArrowProperty, true);
        b->installEventFilter(filter);
    }
}

}  // namespace vellidor

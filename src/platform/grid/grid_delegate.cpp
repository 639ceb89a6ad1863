#include "platform/grid/grid_delegate.h"

#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/format/number_format.h"
#include "platform/grid/recordset_model.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

namespace vellidor::grid {

namespace {

const char* const kFilledProperty = "vellidor_editor_filled";
const char* const kNumberProperty = "vellidor_editor_number";
// Set once the editor's text has been handed to its cell: the combo box's own activation as the
// closing editor loses the focus is then no second pick.
const char* const kTakenProperty = "vellidor_editor_taken";
// Set while a line of the list is being taken through the combo box's activation.
const char* const kPickingProperty = "vellidor_editor_picking";
// The refused text the user was last told of in this editor.
const char* const kToldProperty = "vellidor_editor_told";

QString editor_text(const QWidget* editor) {
    if (const auto* combo = qobject_cast<const QComboBox*>(editor)) return combo->currentText();
    if (const auto* line = qobject_cast<const QLineEdit*>(editor)) return line->text();
    return {};
}

// Reports the keys typed into an editor without taking them.
class KeyWatch : public QObject {
public:
    explicit KeyWatch(GridDelegate* owner) : QObject(owner), owner_(owner) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(event);
            emit owner_->key_down(k->key(), k->modifiers());
        }
        return false;
    }

private:
    GridDelegate* owner_;
};

// A closed drop-down leaves the row keys and the wheel to the table: Up, Down, Page Up and Page
// Down move to another row, as in every other cell, instead of stepping the cell to another line
// of the list (which would count as a pick and fill the row from it). Alt+Down still opens it.
class ClosedDropDownKeys : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* combo = qobject_cast<QComboBox*>(watched);
        if (!combo || combo->view()->isVisible()) return false;
        if (event->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(event);
            const int key = k->key();
            if (k->modifiers() & Qt::AltModifier) return false;
            if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_PageUp && key != Qt::Key_PageDown)
                return false;
        } else if (event->type() != QEvent::Wheel) {
            return false;
        }
        event->ignore();  // passed on to the table
        return true;
    }
};

// An open list hands typed text on to its box: the list closes and the text is typed there, so
// that a list opened by a click still takes a name that is not on it.
class TypingGoesToTheBox : public QObject {
public:
    explicit TypingGoesToTheBox(QComboBox* combo) : QObject(combo), combo_(combo) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !combo_->lineEdit()) return false;
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->text().isEmpty() || !k->text().at(0).isPrint() ||
            (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        combo_->hidePopup();
        combo_->setFocus(Qt::OtherFocusReason);
        QKeyEvent typed(QEvent::KeyPress, k->key(), k->modifiers(), k->text());
        QCoreApplication::sendEvent(combo_->lineEdit(), &typed);
        return true;
    }

private:
    QComboBox* combo_;
};

// Keeps what the user has typed when the list under the drop-down is read anew (a list
// filtered on the typed text is refreshed while the user types).
void keep_text_through_resets(QComboBox* combo, QAbstractItemModel* list) {
    auto kept = std::make_shared<std::pair<QString, int>>();
    QObject::connect(list, &QAbstractItemModel::modelAboutToBeReset, combo, [combo, kept] {
        kept->first = combo->currentText();
        kept->second = combo->lineEdit() ? combo->lineEdit()->cursorPosition() : 0;
    });
    QObject::connect(list, &QAbstractItemModel::modelReset, combo, [combo, kept] {
        combo->setCurrentIndex(-1);
        combo->setEditText(kept->first);
        if (combo->lineEdit()) combo->lineEdit()->setCursorPosition(kept->second);
    });
}

}  // namespace

GridDelegate::GridDelegate(QObject* parent)
    : QStyledItemDelegate(parent), key_watch_(new KeyWatch(this)), closed_drop_down_keys_(new ClosedDropDownKeys(this)) {}

void GridDelegate::set_drop_down(int column, QAbstractItemModel* list, int text_column, const QString& name) {
    drop_downs_.insert(column, {list, text_column, name});
}

void GridDelegate::clear_drop_down(int column) { drop_downs_.remove(column); }

QAbstractItemModel* GridDelegate::drop_down_list(int column) const {
    const auto it = drop_downs_.constFind(column);
    return it == drop_downs_.constEnd() ? nullptr : it->list.data();
}

bool GridDelegate::picks_from_list(const QModelIndex& index) const {
    if (drop_down_list(index.column())) return true;
    const auto* rows = qobject_cast<const RecordsetModel*>(index.model());
    return rows && !rows->columns().value(index.column()).value_list.isEmpty();
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    auto* self = const_cast<GridDelegate*>(this);
    const int column = index.column();
    QWidget* editor = nullptr;
    QLineEdit* line = nullptr;
    const auto* rows = qobject_cast<const RecordsetModel*>(index.model());
    const QStringList values = rows ? rows->columns().value(column).value_list : QStringList();
    const auto dd = drop_downs_.constFind(column);
    if ((dd == drop_downs_.constEnd() || !dd->list) && !values.isEmpty()) {
        // A value list: one of its entries is chosen, nothing typed.
        auto* combo = new QComboBox(parent);
        combo->addItems(values);
        combo->setCurrentIndex(-1);
        // Its list made now: the editor's event filter asks for it, and making it lazily there
        // would raise the events that ask for it again.
        combo->view();
        combo->installEventFilter(self->closed_drop_down_keys_);
        combo->installEventFilter(key_watch_);
        connect(combo, &QComboBox::activated, self, [self, combo] {
            emit self->commitData(combo);
            emit self->closeEditor(combo, QAbstractItemDelegate::NoHint);
        });
        combo->setAccessibleName(index.model()->headerData(column, Qt::Horizontal).toString());
        open_editor_ = combo;
        return combo;
    }
    if (dd != drop_downs_.constEnd() && dd->list) {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(dd->name);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);  // what is typed stays as typed
        combo->setModel(dd->list);
        combo->setModelColumn(dd->text_column);
        {
            // A drop-down grid: its columns under their captions, one line per row of the list.
            auto* list_view = new QTableView(combo);
            list_view->setSelectionBehavior(QAbstractItemView::SelectRows);
            list_view->verticalHeader()->hide();
            list_view->verticalHeader()->setDefaultSectionSize(list_view->fontMetrics().height() + 6);
            list_view->horizontalHeader()->setStretchLastSection(true);
            list_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
            combo->setView(list_view);
            list_view->installEventFilter(new TypingGoesToTheBox(combo));
        }
        combo->setCurrentIndex(-1);
        combo->installEventFilter(self->closed_drop_down_keys_);
        keep_text_through_resets(combo, dd->list);
        connect(combo, &QComboBox::activated, self, [self, combo, column](int row) {
            if (!combo->property(kTakenProperty).toBool()) self->take_pick(combo, column, row);
        });
        line = combo->lineEdit();
        editor = combo;
    } else {
        line = new QLineEdit(parent);
        line->setFrame(false);
        editor = line;
    }
    if (const auto* model = qobject_cast<const RecordsetModel*>(index.model()))
        editor->setProperty(kNumberProperty, model->columns().value(column).number);
    // A cell editor is named for screen readers by its column's caption.
    editor->setAccessibleName(index.model()->headerData(column, Qt::Horizontal).toString());
    connect(line, &QLineEdit::textEdited, self, [self, column](const QString& text) { emit self->text_changed(column, text); });
    line->installEventFilter(key_watch_);
    open_editor_ = editor;
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // Filled once: a later change of the row (another cell written by a handler) must not
    // overwrite what the user is typing.
    if (editor->property(kFilledProperty).toBool()) return;
    editor->setProperty(kFilledProperty, true);
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && !combo->isEditable()) {
        combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    } else if (combo) {
        combo->setCurrentIndex(-1);
        combo->setEditText(text);
        if (combo->lineEdit()) combo->lineEdit()->selectAll();
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
    }
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (!qobject_cast<QComboBox*>(editor) && !qobject_cast<QLineEdit*>(editor)) return;
    if (refuses(editor)) return;  // what reaches here unchecked is still never stored
    const QString text = editor_text(editor);
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo) {
        // Typed text is handed in as typed, the same text again included; an editor left as it
        // was filled hands in nothing new. Handed in once: a later commit of the same editor
        // without more typing is the untouched case again.
        auto* line = qobject_cast<QLineEdit*>(editor);
        const bool typed = line->isModified();
        line->setModified(false);
        const bool ours = qobject_cast<RecordsetModel*>(model) != nullptr;
        model->setData(index, text, typed && ours ? RecordsetModel::TypedRole : int(Qt::EditRole));
        return;
    }
    if (!combo->isEditable()) {
        // A value list writes a chosen entry, once; with none chosen the cell keeps its text.
        if (combo->currentIndex() < 0 || combo->property(kTakenProperty).toBool()) return;
        combo->setProperty(kTakenProperty, true);
        model->setData(index, text, Qt::EditRole);
        return;
    }
    combo->setProperty(kTakenProperty, true);
    // A typed name of the list, handed in by any key or move, is a pick of its line, as Qt's
    // combo box reads it (exact text, letter case counting).
    const int column = index.column();
    const int row = combo->property(kPickingProperty).toBool()
                        ? -1
                        : combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    auto* self = const_cast<GridDelegate*>(this);
    if (row >= 0) emit self->pick_started(column, row);
    model->setData(index, text, Qt::EditRole);
    if (row >= 0) emit self->picked(column, row);
}

void GridDelegate::take_pick(QComboBox* combo, int column, int list_row) {
    if (!accept_text(combo, Refusal::SaidOnce)) return;
    combo->setProperty(kPickingProperty, true);
    emit pick_started(column, list_row);
    emit commitData(combo);
    emit closeEditor(combo, QAbstractItemDelegate::NoHint);
    emit picked(column, list_row);
}

bool GridDelegate::refuses(const QWidget* editor) const {
    if (!editor || !editor->property(kNumberProperty).toBool()) return false;
    const QString text = editor_text(editor).trimmed();
    return !text.isEmpty() && !format::read_number(text);
}

bool GridDelegate::accept_text(QWidget* editor, Refusal said) {
    if (!refuses(editor)) return true;
    if (telling_) return false;  // the message is up already
    if (const QVariant told = editor->property(kToldProperty);
        said == Refusal::SaidOnce && told.isValid() && told.toString() == editor_text(editor)) {
        editor->setFocus(Qt::OtherFocusReason);
        return false;  // said once for this text: the editor keeps it for correction
    }
    editor->setProperty(kToldProperty, editor_text(editor));
    telling_ = true;
    const QString caption = editor->accessibleName().simplified().remove(QLatin1Char(' '));
    const QPointer<QWidget> kept(editor);
    dialogs::system_message(QStringLiteral("%1只能填数字，请重新输入！").arg(caption), dialogs::Icon::Exclamation,
                            dialogs::Buttons::Ok, editor->window());
    telling_ = false;
    if (kept) kept->setFocus(Qt::OtherFocusReason);
    return false;
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    if (!editor) return QStyledItemDelegate::eventFilter(object, event);
    auto* combo = qobject_cast<QComboBox*>(editor);
    const bool list_open = combo && combo->view()->isVisible();
    if (event->type() == QEvent::KeyPress && !list_open) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // A refused text stays in its editor, which stays open; the keys that hand it in are
        // swallowed.
        if ((enter || key == Qt::Key_Tab || key == Qt::Key_Backtab) && !accept_text(editor, Refusal::SaidOnce)) return true;
        if (enter && combo) {
            // Enter hands a drop-down's text in here, once: left to the combo box and to the
            // base, the box's own activation would take a name of the list and then the base's
            // queued commit would hand in an editor already gone.
            emit commitData(combo);
            emit closeEditor(combo, QAbstractItemDelegate::SubmitModelCache);
            return true;
        }
    }
    // Losing the focus hands no refused text in: the editor keeps it, open, until the user
    // corrects it or drops it with Esc.
    if (event->type() == QEvent::FocusOut && refuses(editor)) return false;
    return QStyledItemDelegate::eventFilter(object, event);
}

void GridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    if (open_editor_ == editor) open_editor_ = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

}  // namespace vellidor::grid

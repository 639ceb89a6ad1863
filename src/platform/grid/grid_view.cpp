#include "platform/grid/grid_view.h"

#include "platform/db/recordset.h"
#include "platform/grid/grid_delegate.h"
#include "platform/grid/recordset_model.h"
#include "platform/windows/focus_marks.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <optional>

namespace vellidor::grid {

GridView::GridView(QWidget* parent) : QTableView(parent) {}

void GridView::set_grid_delegate(GridDelegate* delegate) {
    delegate_ = delegate;
    setItemDelegate(delegate);
}

QWidget* GridView::open_editor() const {
    if (!delegate_ || state() != QAbstractItemView::EditingState) return nullptr;
    return delegate_->open_editor();
}

bool GridView::is_editing() const { return open_editor() != nullptr; }

bool GridView::commit_open_editor(Refusal said) {
    QWidget* editor = open_editor();
    if (!editor) return true;
    if (!delegate_->accept_text(editor, said)) return false;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void GridView::discard_open_editor() {
    if (QWidget* editor = open_editor()) closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (turning_back_) {
        QTableView::currentChanged(current, previous);
        return;
    }
    QWidget* editor = open_editor();
    if (editor && current != previous && !delegate_->accept_text(editor, Refusal::SaidOnce)) {
        // The selection model has moved already: it is moved back, and nobody hears of either.
        const QScopedValueRollback<bool> back(turning_back_, true);
        selectionModel()->setCurrentIndex(previous, QItemSelectionModel::ClearAndSelect);
        editor->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The base hands an open editor's text to the cell it was typed in before anything moves.
    QTableView::currentChanged(current, previous);
    emit current_cell_changed(current, previous);
}

void GridView::mousePressEvent(QMouseEvent* event) {
    // A click on another cell while the open editor's text is refused: the press is not taken,
    // so neither the current cell nor the selection moves.
    const QModelIndex at = indexAt(event->position().toPoint());
    QWidget* editor = open_editor();
    if (editor && at.isValid() && at != currentIndex() && !delegate_->accept_text(editor, Refusal::SaidOnce)) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    // Opened once the click is complete, so that the list is not closed by the release.
    const QModelIndex at = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !at.isValid() || currentIndex() != at || is_editing() ||
        !opens_list_on_click(at))
        return;
    edit(at, QAbstractItemView::AllEditTriggers, nullptr);
    if (auto* combo = qobject_cast<QComboBox*>(open_editor())) combo->showPopup();
}

bool GridView::opens_list_on_click(const QModelIndex& index) const {
    if (!click_opens_list_ || !delegate_ || !(model()->flags(index) & Qt::ItemIsEditable)) return false;
    return delegate_->picks_from_list(index);
}

namespace {

bool is_enter(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & ~Qt::KeypadModifier);
}

// Ctrl+Tab (forward) and Ctrl+Shift+Tab (back): the keys that leave a widget whose Tab is its own.
std::optional<bool> leaving_forward(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (!(mods & Qt::ControlModifier) || (mods & ~(Qt::ControlModifier | Qt::ShiftModifier))) return std::nullopt;
    if (key->key() == Qt::Key_Backtab) return false;
    if (key->key() == Qt::Key_Tab) return !(mods & Qt::ShiftModifier);
    return std::nullopt;
}

}  // namespace

// The table keeps Tab to move among its cells, so that a list is typed cell after cell; the
// focus leaves it by Ctrl+Tab and Ctrl+Shift+Tab, with the open cell's text handed in first (a
// refused text keeps the focus in its cell).
void GridView::leave(bool forward) {
    if (!commit_open_editor(Refusal::SaidOnce)) return;
    QWidget::focusNextPrevChild(forward);
}

void GridView::keyPressEvent(QKeyEvent* event) {
    if (const std::optional<bool> forward = leaving_forward(event)) {
        leave(*forward);
        event->accept();
        return;
    }
    if (key_hook && key_hook(event)) {
        event->accept();
        return;
    }
    if (enter_acts() && is_enter(event)) {
        if (enter_column_ >= 0) enter_moves_on();
        else enter_walks_on();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool opened = QTableView::edit(index, trigger, event);
    // Installed after the delegate's own filter, so Enter and Ctrl+Tab are seen here first.
    if (QWidget* editor = open_editor(); opened && editor) {
        editor->removeEventFilter(this);
        editor->installEventFilter(this);
    }
    return opened;
}

bool GridView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == open_editor()) {
        if (const std::optional<bool> forward = leaving_forward(static_cast<QKeyEvent*>(event))) {
            leave(*forward);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && enter_acts() && watched == open_editor() &&
        is_enter(static_cast<QKeyEvent*>(event))) {
        // An open list takes Enter as the choice of its line.
        const auto* combo = qobject_cast<QComboBox*>(watched);
        if (!combo || !combo->view()->isVisible()) {
            if (enter_column_ >= 0) enter_moves_on();
            else enter_walks_on();
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

int GridView::row_count_of_records() const {
    const auto* rows = qobject_cast<const RecordsetModel*>(model());
    return rows ? rows->record_rows() : (model() ? model()->rowCount() : 0);
}

bool GridView::enter_moves_on() {
    if (!commit_open_editor(Refusal::SaidOnce)) return false;
    const QModelIndex cur = currentIndex();
    if (!cur.isValid() || enter_column_ >= model()->columnCount()) return true;
    if (cur.column() != enter_column_) {
        setCurrentIndex(model()->index(cur.row(), enter_column_));
        return true;
    }
    // The new-row line is no row to go on to: after the last record the focus leaves the table
    // for the next control (the table's own Tab handling would move through its cells).
    if (cur.row() + 1 < row_count_of_records()) setCurrentIndex(model()->index(cur.row() + 1, enter_column_));
    else QWidget::focusNextPrevChild(true);
    return true;
}

bool GridView::enter_walks_on() {
    if (!commit_open_editor(Refusal::SaidOnce)) return false;
    const QModelIndex cur = currentIndex();
    if (!cur.isValid()) return true;
    QList<int> shown;
    const auto* rows = qobject_cast<const RecordsetModel*>(model());
    for (int c = 0; c < model()->columnCount(); ++c)
        if (!isColumnHidden(c) && !(rows && rows->columns().value(c).locked)) shown << c;
    if (shown.isEmpty()) return true;
    const qsizetype at = shown.indexOf(cur.column());
    // Handing the text in may have turned the new-row line into a row: the line now follows it.
    if (at >= 0 && at + 1 < shown.size()) setCurrentIndex(model()->index(cur.row(), shown.at(at + 1)));
    else if (cur.row() + 1 < model()->rowCount()) setCurrentIndex(model()->index(cur.row() + 1, shown.first()));
    return true;
}

void GridView::focusInEvent(QFocusEvent* event) {
    if (enter_column_ >= 0 && enter_column_ < model()->columnCount() && row_count_of_records() > 0 &&
        (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)) {
        const QModelIndex cur = currentIndex();
        const int row = cur.isValid() && cur.row() < row_count_of_records() ? cur.row() : 0;
        if (!cur.isValid() || cur.column() != enter_column_) setCurrentIndex(model()->index(row, enter_column_));
    }
    QTableView::focusInEvent(event);
}

void GridView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    windows::mark_focus_without_current(this);
}

}  // namespace vellidor::grid

#include "platform/grid/grid_view.h"

#include "platform/grid/grid_delegate.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>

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

bool GridView::commit_open_editor() {
    QWidget* editor = open_editor();
    if (!editor) return true;
    if (!delegate_->accept_text(editor)) return false;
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
    if (editor && current != previous && !delegate_->accept_text(editor)) {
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
    if (editor && at.isValid() && at != currentIndex() && !delegate_->accept_text(editor)) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void GridView::keyPressEvent(QKeyEvent* event) {
    if (key_hook && key_hook(event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

}  // namespace vellidor::grid

#include "platform/grid/grid_view.h"

#include "platform/grid/grid_delegate.h"

#include <QKeyEvent>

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

void GridView::commit_open_editor() {
    if (QWidget* editor = open_editor()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void GridView::discard_open_editor() {
    if (QWidget* editor = open_editor()) closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The base hands an open editor's text to the cell it was typed in before anything moves.
    QTableView::currentChanged(current, previous);
    emit current_cell_changed(current, previous);
}

void GridView::keyPressEvent(QKeyEvent* event) {
    if (key_hook && key_hook(event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

}  // namespace vellidor::grid

#pragma once

#include "platform/grid/refusal.h"

#include <QTableView>
#include <functional>

namespace vellidor::grid {

class GridDelegate;

// The table part of a grid: tells its owner when the current cell moves and lets it see keys
// first, and can hand in or drop the cell editor that is open. Tab moves among the cells;
// Ctrl+Tab and Ctrl+Shift+Tab leave the table for the next or the previous control.
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);

    void set_grid_delegate(GridDelegate* delegate);
    GridDelegate* grid_delegate() const { return delegate_; }

    bool is_editing() const;
    QWidget* open_editor() const;
    // The typed text goes through the model like a user's change; false, with the editor left
    // open, when the delegate refuses the text (telling the user as said says).
    bool commit_open_editor(Refusal said);
    void discard_open_editor();  // the typed text is dropped

    // Sees every key pressed in the table (not in a cell editor) first; true swallows it.
    std::function<bool(QKeyEvent*)> key_hook;

    // The column Enter moves on to (-1, the default: Enter hands the text in and the cell stays).
    // Enter in a cell of that column hands its text in and makes the next row's cell of it
    // current, Enter in any other column makes that column's cell of the same row current; from
    // the last row the focus goes on to the next control. Coming into the table by Tab lands on
    // that column of the current row.
    void set_enter_column(int column) { enter_column_ = column; }
    // Enter moves on to the next cell of the row, from its last shown column to the first shown
    // column of the next row (the new-row line included), as a list is typed row by row. Enter
    // in the last cell of the last line stays. Off by default; set_enter_column takes precedence.
    void set_enter_walks_cells(bool on) { walk_cells_ = on; }
    // A click on a cell that picks from a list opens the list at once (off by default: a result
    // grid's click only makes the cell current, and typing there looks the name up).
    void set_click_opens_list(bool on) { click_opens_list_ = on; }

signals:
    void current_cell_changed(const QModelIndex& current, const QModelIndex& previous);

protected:
    // A move away from a cell whose editor holds a refused text is turned back: the cell stays
    // current and in edit.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // See set_click_opens_list.
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // A table holding the focus with no current cell (no rows yet) is marked all over.
    void paintEvent(QPaintEvent* event) override;
    using QTableView::edit;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enter as set_enter_column says; false when an open editor refused its text.
    bool enter_moves_on();
    // Enter as set_enter_walks_cells says; false when an open editor refused its text.
    bool enter_walks_on();
    bool enter_acts() const { return enter_column_ >= 0 || walk_cells_; }
    // Ctrl+Tab and Ctrl+Shift+Tab: the open cell's text handed in, the focus on to the next
    // (forward) or previous control; a refused text keeps it in its cell.
    void leave(bool forward);
    // A cell of a column that picks from a list, open to changes: a click opens its list.
    bool opens_list_on_click(const QModelIndex& index) const;
    int row_count_of_records() const;

    GridDelegate* delegate_ = nullptr;
    int enter_column_ = -1;
    bool walk_cells_ = false;
    bool click_opens_list_ = false;
    bool turning_back_ = false;
};

}  // namespace vellidor::grid

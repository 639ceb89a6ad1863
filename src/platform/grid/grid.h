#pragma once

#include "platform/grid/grid_column.h"
#include "platform/grid/refusal.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QKeyEvent;
class QLabel;
class QModelIndex;

namespace vellidor {
class DataControl;
namespace db {
class Recordset;
}
}  // namespace vellidor

namespace vellidor::grid {

class GridDelegate;
class GridView;
class RecordsetModel;

// A grid bound to a data control: a caption bar over a table of configured columns showing the
// data control's rows. The grid's current row is the recordset's current row, both ways: moving
// in the grid moves the recordset (writing the row it leaves), and a move of the recordset by
// code moves the grid.
//
// Permissions, switchable at any time: AllowAddNew (a new-row line follows the last row; typing
// into it adds a row through the recordset), AllowUpdate (cells of existing rows may be
// changed), AllowDelete (the user may delete the current row: its record selector clicked, then
// the Delete key). A row being added stays open to typing until it is written.
//
// Events of a user's change of a cell: cell_updating (before the value is taken: handlers may
// read the row, write other cells of it, or cancel), then cell_updated. Values written by code
// (set_value) raise no events.
class Grid : public QWidget {
    Q_OBJECT
public:
    explicit Grid(QWidget* parent = nullptr);
    ~Grid() override;

    void set_data_control(DataControl* data);
    DataControl* data_control() const { return data_.data(); }
    db::Recordset* recordset() const;  // nullptr before the data control is first refreshed

    void set_columns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const;
    int column_count() const;
    void set_column(int column, const GridColumn& config);
    int column_of_field(const QString& field) const;  // -1 when no column is bound to it

    void set_caption(const QString& caption);  // the caption bar; hidden while empty
    QString caption() const;

    void set_allow_add_new(bool on);
    void set_allow_delete(bool on);
    void set_allow_update(bool on);
    bool allow_add_new() const;
    bool allow_delete() const { return allow_delete_; }
    bool allow_update() const;
    // Right from the last column goes on to the first column of the next row, Left from the
    // first column back to the last column of the row before.
    void set_wrap_cell_pointer(bool on) { wrap_cell_pointer_ = on; }
    // Enter moves down this column (see GridView::set_enter_column); -1 turns it off.
    void set_enter_column(int column);
    // Enter moves on to the next cell, row after row (see GridView::set_enter_walks_cells).
    void set_enter_walks_cells(bool on);
    // A click on a cell that picks from a list opens the list (see GridView::set_click_opens_list).
    void set_click_opens_list(bool on);

    // The recordset's current row, -1 when it has none.
    int current_row() const;
    // The column of the current cell, -1 when no cell is current.
    int current_column() const;
    // Makes the row's cell in the column the current cell, as the user's move there does, and
    // leaves the focus where it is; nothing when the grid has no such row or shown column.
    void set_current_cell(int row, int column);
    // Cells of the current row by column index (no value when there is no current row).
    QVariant value(int column) const;
    QString text(int column) const;
    // Writes a cell of the current row, as code does: no cell events. Throws db::DbError.
    void set_value(int column, const QVariant& value);
    // A cell as the grid shows it (number formats applied).
    QString display_text(int row, int column) const;

    // Deletes the current row from its table at once; false when there is none or the delete
    // guard refused it, and then nothing changed (an open cell editor keeps its text). An open
    // cell editor's text is dropped with the row. The row after it (the one before it when it was the last) becomes
    // current. Throws db::DbError. Rights are the caller's to check, or the guard's.
    bool delete_current_row();
    // Asked before any row is deleted, by the user's Delete key or by delete_current_row(): false
    // keeps the row (the guard has said why). One guard; none by default.
    void set_delete_guard(std::function<bool()> guard) { delete_guard_ = std::move(guard); }
    bool is_editing() const;
    // An open cell editor's text is taken, with the cell events; false when a number column
    // refused it (the user was told, and the editor stays open with the text). An action of its
    // own (确认) tells the user every time; a move about the grid says it once for a text.
    bool commit_edit(Refusal said);
    void cancel_edit();  // an open cell editor's text is dropped
    void refresh_display();
    // Makes the column's cell of the current row (of the new-row line when the recordset stands
    // after its last row) the current cell and gives the grid the focus, so that what the user
    // types next goes into that cell.
    void focus_cell(int column);

    // A drop-down on a column, fed by its own data control: picking one of its lines moves that
    // data control to the line and writes the line's field into the cell (a user's change, with
    // the cell events), then raises row_picked; free typing stays possible. list_columns are the
    // columns the drop-down shows (by default the field alone, under the column's caption); name
    // is the drop-down's control name.
    void set_drop_down(int column, DataControl* list, const QString& field, const QList<GridColumn>& list_columns = {},
                       const QString& name = {});
    void clear_drop_down(int column);
    DataControl* drop_down(int column) const;

    GridView* view() const { return view_; }
    RecordsetModel* model() const { return model_; }
    QLabel* caption_bar() const { return caption_bar_; }

signals:
    void cell_updating(int column, const QString& new_text, bool* cancel);
    void cell_updated(int column);
    void current_row_event(int row);  // the current cell moved (to another row or column)
    void grid_key_down(int key, Qt::KeyboardModifiers modifiers);  // in the table or a cell editor
    void row_picked(int column, int list_row);
    void cell_text_changed(int column, const QString& text);  // as the user types in a cell

private:
    void watch_recordset(db::Recordset* rs);
    void sync_view_to_recordset();
    void on_current_cell_changed(const QModelIndex& current, const QModelIndex& previous);
    bool on_key(QKeyEvent* event);
    void show_failure(const QString& description);
    int first_visible_column() const;
    void apply_column_view(int column);
    void fit_columns_to_text();
    void spread_columns();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<DataControl> data_;
    QLabel* caption_bar_ = nullptr;
    GridView* view_ = nullptr;
    RecordsetModel* model_ = nullptr;
    GridDelegate* delegate_ = nullptr;
    QMetaObject::Connection rs_watch_;
    QHash<int, QPointer<DataControl>> drop_down_sources_;
    QHash<int, RecordsetModel*> drop_down_models_;
    QHash<int, int> designed_;  // layout widths in pixels of the columns that give none in twips
    QHash<int, int> needed_;    // what each column's caption and texts need, in pixels
    std::function<bool()> delete_guard_;
    int delete_requests_ = 0;  // rows asked to be deleted, so that one Delete key deletes one
    bool allow_delete_ = false;
    bool wrap_cell_pointer_ = false;
    bool syncing_ = false;
};

}  // namespace vellidor::grid

#pragma once

#include "platform/grid/grid_column.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

namespace vellidor {
class DataControl;
namespace db {
class Recordset;
}
}  // namespace vellidor

namespace vellidor::grid {

// The rows of a data control's recordset as a table of configured columns. Row i of the
// model is row i of the recordset; when adding is allowed a new-row line follows the last row,
// and typing into it adds a row through the recordset. The model follows the recordset's
// changes, whoever makes them, and stays valid when the data control replaces its recordset.
class RecordsetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordsetModel(QObject* parent = nullptr);

    // Follows the data control's recordset from its next refresh on (or now, when it is open).
    void set_data_control(DataControl* data);
    void set_recordset(db::Recordset* rs);
    db::Recordset* recordset() const { return rs_.data(); }

    void set_columns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return columns_; }
    void set_column(int column, const GridColumn& config);
    // Index of the recordset field bound to the column; -1 when unbound or unknown.
    int field_index(int column) const;
    int column_of_field(const QString& field) const;

    void set_allow_add_new(bool on);
    void set_allow_update(bool on);
    bool allow_add_new() const { return allow_add_new_; }
    bool allow_update() const { return allow_update_; }
    // The model row of the new-row line, or -1 when the grid shows none.
    int new_row() const { return new_row_shown_ ? rows_ : -1; }
    int record_rows() const { return rows_; }
    // True while views are being told of added, removed or re-read rows.
    bool structure_changing() const { return changing_ > 0; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The role in which a cell editor hands in a text the user typed. Typed text always raises
    // the cell events, even when it equals what the cell holds: the rules a cell's handlers run
    // may depend on more than its text (a result typed again is ranged for the patient as now
    // shown). Handed in under Qt::EditRole, a text equal to the cell's raises none (an editor
    // opened and left without typing).
    static constexpr int TypedRole = Qt::UserRole + 1;

    // A user's change of a cell: makes its row current (adding it from the new-row line), asks
    // cell_updating, writes the value into the row and tells cell_updated. An empty text is
    // stored as no value. A number column refuses a text that is not a finite number.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void recordset_attached(db::Recordset* rs);  // also with nullptr when it is gone
    void cell_updating(int column, const QString& text, bool* cancel);
    void cell_updated(int column);
    void write_failed(const QString& description);

private:
    void attach(db::Recordset* rs);
    void on_reset();
    void on_row_inserted(int row);
    void on_row_removed(int row);
    void on_row_changed(int row);
    void resolve_fields();
    void update_new_row();
    bool wants_new_row() const;
    int record_row(int model_row) const;  // -1 when the model row has no record row

    QPointer<DataControl> data_;
    QPointer<db::Recordset> rs_;
    QList<QMetaObject::Connection> rs_connections_;
    QList<GridColumn> columns_;
    QList<int> fields_;
    int rows_ = 0;              // record rows as last announced to views
    bool new_row_shown_ = false;
    bool allow_add_new_ = false;
    bool allow_update_ = false;
    int inserting_at_ = -1;     // record row being announced as inserted
    int removing_at_ = -1;      // record row being announced as removed
    int changing_ = 0;
};

}  // namespace vellidor::grid

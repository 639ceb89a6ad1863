/*
 * Presents a recordset as a Qt table model: it turns the recordset's signals into the begin and
 * end announcements views need, and writes a user's cell edits back. A recordset is bound in
 * attach(), which ends in on_reset() to recount the rows and bind the columns to fields. rows_ is
 * the count the views were last told, so it can differ from the recordset's own count while a
 * signal is being handled; record_row() bridges that gap. Code that changes the row count must do
 * so between the begin and end calls.
 */
#include "platform/grid/recordset_model.h"

#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/format/number_format.h"

namespace vellidor::grid {

RecordsetModel::RecordsetModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordsetModel::set_data_control(DataControl* data) {
    // The lambda below reads data_, not the control that sent the signal, so a former control left
    // connected would still make this model act on its refreshes.
    if (data_) disconnect(data_, nullptr, this, nullptr);
    data_ = data;
    if (!data) {
        attach(nullptr);
        return;
    }
    connect(data, &DataControl::refreshed, this, [this] {
        // A refresh may put another recordset object in place. When it is the same object, its
        // signals are already followed and nothing is attached again.
        if (data_ && &data_->recordset() != rs_.data()) attach(&data_->recordset());
    });
    attach(data->is_open() ? &data->recordset() : nullptr);
}

void RecordsetModel::set_recordset(db::Recordset* rs) {
    if (data_) disconnect(data_, nullptr, this, nullptr);
    data_ = nullptr;
    attach(rs);
}

void RecordsetModel::attach(db::Recordset* rs) {
    // The stored connection handles are used because rs_ is a QPointer and may already be empty
    // here.
    for (const auto& c : rs_connections_) disconnect(c);
    rs_connections_.clear();
    rs_ = rs;
    if (rs) {
        rs_connections_ << connect(rs, &db::Recordset::reset, this, &RecordsetModel::on_reset)
                        << connect(rs, &db::Recordset::row_inserted, this, &RecordsetModel::on_row_inserted)
                        << connect(rs, &db::Recordset::row_removed, this, &RecordsetModel::on_row_removed)
                        << connect(rs, &db::Recordset::row_changed, this, &RecordsetModel::on_row_changed)
                        << connect(rs, &QObject::destroyed, this, [this] {
                               // The data control dropped its rows (a new connection string).
                               ++changing_;
                               // rs_ is already empty when destroyed() is emitted, so nothing can
                               // be read from the recordset any more; the count and the new-row
                               // flag are cleared by hand inside the reset.
                               beginResetModel();
                               rs_connections_.clear();
                               rows_ = 0;
                               new_row_shown_ = false;
                               endResetModel();
                               --changing_;
                               emit recordset_attached(nullptr);
                           });
    }
    // Runs for a null recordset too, which brings the views down to no rows. The signal comes
    // after it, so listeners find the rows and fields already settled.
    on_reset();
    emit recordset_attached(rs);
}

void RecordsetModel::set_columns(const QList<GridColumn>& columns) {
    beginResetModel();
    columns_ = columns;
    resolve_fields();
    endResetModel();
}

// The column count stays the same, so announcing changed cells is enough; a model reset would cost
// the views their selection and current cell.
void RecordsetModel::set_column(int column, const GridColumn& config) {
    if (column < 0 || column >= columns_.size()) return;
    columns_[column] = config;
    resolve_fields();
    emit headerDataChanged(Qt::Horizontal, column, column);
    if (rowCount() > 0) emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

// fields_ runs parallel to columns_. A column without a field name, or without an open recordset,
// gets -1, which leaves its cells empty and not editable.
void RecordsetModel::resolve_fields() {
    fields_.clear();
    for (const GridColumn& c : columns_)
        fields_ << (rs_ && rs_->is_open() && !c.field.isEmpty() ? rs_->field_index(c.field) : -1);
}

int RecordsetModel::field_index(int column) const { return column >= 0 && column < fields_.size() ? fields_[column] : -1; }

int RecordsetModel::column_of_field(const QString& field) const {
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool RecordsetModel::wants_new_row() const { return allow_add_new_ && rs_ && rs_->is_open() && rs_->updatable(); }

// The new-row line sits at model row rows_: with 5 records it is row 5, whether it comes or goes.
// rows_ itself stays unchanged, as it counts records only.
void RecordsetModel::update_new_row() {
    const bool want = wants_new_row();
    if (want == new_row_shown_) return;
    ++changing_;
    if (want) {
        beginInsertRows({}, rows_, rows_);
        new_row_shown_ = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, rows_, rows_);
        new_row_shown_ = false;
        endRemoveRows();
    }
    --changing_;
}

void RecordsetModel::set_allow_add_new(bool on) {
    allow_add_new_ = on;
    update_new_row();
}

void RecordsetModel::set_allow_update(bool on) { allow_update_ = on; }

void RecordsetModel::on_reset() {
    ++changing_;
    beginResetModel();
    resolve_fields();
    rows_ = rs_ && rs_->is_open() ? rs_->record_count() : 0;
    new_row_shown_ = wants_new_row();
    endResetModel();
    --changing_;
}

void RecordsetModel::on_row_inserted(int row) {
    if (new_row_shown_ && row == rows_) {
        // An appended row takes the place of the new-row line, and a fresh line follows it, so
        // a cell being typed in the line stays where it is, now in the added row.
        ++changing_;
        // With 3 records the line is row 3. An append reports row 3, the insertion is announced at
        // row 4, and raising rows_ to 4 turns row 3 into a record and makes row 4 the line.
        beginInsertRows({}, rows_ + 1, rows_ + 1);
        ++rows_;
        endInsertRows();
        --changing_;
        return;
    }
    // The recordset already holds the row; until the views are told, the old rows keep their
    // model rows.
    ++changing_;
    // beginInsertRows() signals the views, which may read cells during the call, so record_row()
    // must know of the shift before it. Afterwards the plain mapping holds again and the marker is
    // cleared.
    inserting_at_ = row;
    beginInsertRows({}, row, row);
    inserting_at_ = -1;
    ++rows_;
    endInsertRows();
    --changing_;
}

void RecordsetModel::on_row_removed(int row) {
    ++changing_;
    removing_at_ = row;
    beginRemoveRows({}, row, row);
    removing_at_ = -1;
    --rows_;
    endRemoveRows();
    --changing_;
}

void RecordsetModel::on_row_changed(int row) {
    // A row equal to rows_ is turned away as well: it would be the new-row line, or a row not yet
    // announced.
    if (row < 0 || row >= rows_ || columns_.isEmpty()) return;
    emit dataChanged(index(row, 0), index(row, columns_.size() - 1));
}

// Maps a row as the views know it to the row the recordset holds now. While an insertion at 2 is
// being announced, model row 1 stays 1 and model row 2 reads record 3. While a removal at 2 is
// being announced, model row 2 has no record and model row 3 reads record 2.
int RecordsetModel::record_row(int model_row) const {
    if (model_row < 0 || model_row >= rows_) return -1;
    if (removing_at_ >= 0) {
        if (model_row == removing_at_) return -1;
        return model_row > removing_at_ ? model_row - 1 : model_row;
    }
    if (inserting_at_ >= 0 && model_row >= inserting_at_) return model_row + 1;
    return model_row;
}

int RecordsetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return rows_ + (new_row_shown_ ? 1 : 0);
}

int RecordsetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_.size(); }

QVariant RecordsetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !rs_ || index.column() >= columns_.size()) return {};
    const int r = record_row(index.row());
    const int field = field_index(index.column());
    const GridColumn& column = columns_[index.column()];
    switch (role) {
    case Qt::DisplayRole: {
        if (r < 0 || field < 0) return {};
        const QVariant v = rs_->value_at(r, field);
        if (v.isNull()) return {};
        return format_value(v, column.format);
    }
    // The editor starts from the unformatted value. A null value and the new-row line both give an
    // empty string.
    case Qt::EditRole: {
        if (r < 0 || field < 0) return QString();
        const QVariant v = rs_->value_at(r, field);
        return v.isNull() ? QString() : v.toString();
    }
    case Qt::TextAlignmentRole:
        if (column.format != NumberFormat::None) return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columns_.size()) return {};
        return columns_[section].caption;
    }
    if (section < 0 || section >= rowCount()) return {};
    return section == new_row() ? QStringLiteral("*") : QString();
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!rs_ || !rs_->is_open() || !rs_->updatable()) return f;
    if (index.column() >= columns_.size() || columns_[index.column()].locked || field_index(index.column()) < 0)
        return f;
    // Tested before record_row(), which gives -1 for the new-row line and would make it read-only.
    if (index.row() == new_row()) return allow_add_new_ ? f | Qt::ItemIsEditable : f;
    const int r = record_row(index.row());
    if (r < 0) return f;
    // A row being added stays open to typing until it is written, as long as adding is allowed.
    if (allow_update_ || (allow_add_new_ && rs_->is_added(r))) f |= Qt::ItemIsEditable;
    return f;
}

bool RecordsetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if ((role != Qt::EditRole && role != TypedRole) || !index.isValid() || !rs_) return false;
    if (!(flags(index) & Qt::ItemIsEditable)) return false;
    const int column = index.column();
    const int field = field_index(column);
    QString text = value.toString();
    if (columns_[column].number) {
        // A number column takes a finite number, as typed less the blanks around it, or nothing.
        text = text.trimmed();
        // Blanks alone have become an empty text by now and clear the cell. A refused text returns
        // before a row is added or made current.
        if (!text.isEmpty() && !format::read_number(text)) return false;
    }
    const QVariant stored = text.isEmpty() ? QVariant() : QVariant(text);
    try {
        // Noted before add_new(), because the insertion it causes can move the new-row line on by
        // one.
        const bool on_new_row = index.row() == new_row();
        if (on_new_row) {
            if (text.isEmpty()) return false;  // nothing typed: no row is added
            rs_->add_new();
        } else {
            const int r = record_row(index.row());
            const QVariant old = rs_->value_at(r, field);
            // Nullness is compared too, since a null and a stored empty string both read as an
            // empty text: clearing the first changes nothing, clearing the second writes a null.
            const bool unchanged = old.isNull() == stored.isNull() && old.toString() == text;
            if (unchanged && role != TypedRole) return true;
            // The edited row becomes current before cell_updating is emitted, so its handlers find
            // the record they are asked about.
            if (!rs_->has_current() || rs_->position() != r) rs_->move_to(r);
        }
        bool cancel = false;
        emit cell_updating(column, text, &cancel);
        if (cancel) {
            // Only a row this call added is taken back; an existing row keeps its other pending
            // changes.
            if (on_new_row && rs_->has_current() && rs_->is_added(rs_->position())) rs_->cancel_update();
            return false;
        }
        if (!rs_->has_current()) return false;
        // The position is asked for again, as handlers of cell_updating may have moved the current
        // row.
        rs_->set_value_at(rs_->position(), field, stored);
        emit cell_updated(column);
        return true;
    } catch (const db::DbError& e) {
        emit write_failed(e.description());
        return false;
    }
}

}  // namespace vellidor::grid

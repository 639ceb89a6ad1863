#include "sheets/item_picker.h"

#include "common/editing.h"
#include "common/text.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/db_error.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "sheets/result_sheet_window.h"
#include "sheets/sheet_catalogue.h"

#include <QStringList>

namespace vellidor::sheets {

namespace {

const QString kNumber = QStringLiteral("jydh");

// A typed text as a LIKE pattern that matches it anywhere, its own wildcards taken literally.
QString contains_pattern(const QString& typed) {
    QString escaped;
    for (const QChar c : typed) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_')) escaped += QLatin1Char('!');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

}  // namespace

ItemPicker::ItemPicker(ResultSheetWindow* window, RangeRule range)
    : QObject(window), window_(window), range_(std::move(range)) {
    const ItemPickerSpec& spec = window->spec().picker;
    list_ = new DataControl(window);
    list_->setObjectName(QStringLiteral("Ado_XMcX"));
    grid_ = new grid::Grid(window);
    grid_->setObjectName(QStringLiteral("TDBGrid2"));
    grid_->setAccessibleName(spec.caption);
    grid_->set_caption(spec.caption);
    grid_->set_columns(spec.columns);
    grid_->set_data_control(list_);
    window->set_header_overlay(grid_);

    grid::Grid* rows = window->result_grid();
    connect(rows, &grid::Grid::cell_text_changed, this, &ItemPicker::on_text_changed);
    connect(rows, &grid::Grid::grid_key_down, this, [this](int key, Qt::KeyboardModifiers) { on_key(key); });
    connect(rows, &grid::Grid::cell_updating, this, &ItemPicker::on_cell_updating);
    connect(window, &ResultSheetWindow::edit_closing, this, [this] { window_->show_header_overlay(false); });
    // A click on an item, or Enter on it, picks it.
    connect(grid_->view(), &QAbstractItemView::clicked, this, [this] {
        try {
            pick();
        } catch (const db::DbError& e) {
            report_failure(e, window_);
        }
    });
    connect(grid_, &grid::Grid::grid_key_down, this, [this](int key, Qt::KeyboardModifiers) {
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
        try {
            pick();
        } catch (const db::DbError& e) {
            report_failure(e, window_);
        }
    });
}

void ItemPicker::filter(const QString& typed) {
    const SheetSpec& spec = window_->spec();
    QStringList fields;
    for (const grid::GridColumn& c : spec.picker.columns) fields << c.field;
    for (const PickedField& f : spec.picker.copied)
        if (!fields.contains(f.item, Qt::CaseInsensitive)) fields << f.item;
    if (!list_->is_open()) list_->set_connection(window_->shared_connection());
    // The item number as plain decimal text holds the typed text anywhere.
    list_->set_record_source(QStringLiteral("SELECT %1 FROM %2 WHERE CAST(xc AS TEXT) LIKE ? ESCAPE '!' ORDER BY xc")
                                 .arg(fields.join(QStringLiteral(", ")), spec.item_table),
                             {contains_pattern(trim_blanks(typed))});
    list_->refresh();
}

bool ItemPicker::pick() {
    if (!window_->in_edit_mode() || !list_->is_open()) return false;
    grid::Grid* rows_grid = window_->result_grid();
    // A number still being typed is taken first: it makes the row that the item fills.
    if (!rows_grid->commit_edit()) return false;
    db::Recordset& item = list_->recordset();
    db::Recordset* rows = rows_grid->recordset();
    if (!item.has_current() || !rows || !rows->has_current()) return false;
    const ItemPickerSpec& spec = window_->spec().picker;
    for (const PickedField& f : spec.copied) rows->set_value(f.row, item.value(f.item));
    rows->set_value(kNumber, trim_blanks(window_->current_number()));
    for (const PickedValue& v : spec.values) rows->set_value(v.row, v.value);
    if (range_) range_(*rows);
    rows_grid->refresh_display();
    return true;
}

void ItemPicker::on_text_changed(int column, const QString& text) {
    if (!window_->in_edit_mode()) return;
    const QList<grid::GridColumn>& columns = window_->result_grid()->columns();
    if (column < 0 || column >= columns.size() || columns.at(column).field.compare(QStringLiteral("xc"), Qt::CaseInsensitive) != 0)
        return;
    window_->show_header_overlay(true);
    try {
        filter(text);
    } catch (const db::DbError& e) {
        report_failure(e, window_);
    }
}

void ItemPicker::on_key(int key) {
    // Delete typed inside a cell edits the cell's text, not the rows.
    if (key != Qt::Key_Delete || !window_->in_edit_mode() || window_->result_grid()->is_editing()) return;
    try {
        window_->result_grid()->delete_current_row();
    } catch (const db::DbError& e) {
        report_failure(e, window_);
    }
}

void ItemPicker::on_cell_updating() {
    // A new row is begun by whatever cell is typed first; it belongs to the sheet from then on.
    db::Recordset* rows = window_->result_grid()->recordset();
    if (!rows || !rows->has_current() || !rows->text(kNumber).isEmpty()) return;
    try {
        rows->set_value(kNumber, trim_blanks(window_->current_number()));
    } catch (const db::DbError& e) {
        report_failure(e, window_);
    }
}

}  // namespace vellidor::sheets

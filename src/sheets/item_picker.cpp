/*
 * Offers the master items in a grid laid over the header and writes the picked one into the
 * current result row. Typing in the result grid arrives at text_changed, which shows the grid and
 * has filter set a new record source; a click or Enter then runs pick on the list's current
 * record. Both ends go through the SheetSurface, which must outlive the picker, and both writing
 * and filtering from the grid depend on its edit mode.
 */
#include "sheets/item_picker.h"

#include "common/editing.h"
#include "common/text.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/dbfiles/db_error.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "sheets/sheet_behaviour.h"
#include "sheets/sheet_catalogue.h"

#include <QStringList>

namespace vellidor::sheets {

namespace {

const QString kNumber = QStringLiteral("jydh");

}  // namespace

ItemPicker::ItemPicker(SheetSurface& surface, RangeRule range)
    : QObject(surface.host()), surface_(surface), range_(std::move(range)) {
    const auto& spec = surface.spec().settings<ItemPickerSpec>();
    list_ = new DataControl(surface.host());
    list_->setObjectName(QStringLiteral("Ado_XMcX"));
    grid_ = new grid::Grid(surface.host());
    grid_->setObjectName(QStringLiteral("TDBGrid2"));
    grid_->setAccessibleName(spec.caption);
    grid_->set_caption(spec.caption);
    grid_->set_columns(spec.columns);
    grid_->set_data_control(list_);
    surface.set_header_overlay(grid_);

    // A click on an item, or Enter on it, picks it.
    connect(grid_->view(), &QAbstractItemView::clicked, this, [this] { guarded(surface_.host(), [this] { pick(); }); });
    connect(grid_, &grid::Grid::grid_key_down, this, [this](int key, Qt::KeyboardModifiers) {
        // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter; both pick.
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
        guarded(surface_.host(), [this] { pick(); });
    });
}

void ItemPicker::filter(const QString& typed) {
    const SheetSpec& spec = surface_.spec();
    const auto& picker = spec.settings<ItemPickerSpec>();
    QStringList fields;
    for (const grid::GridColumn& c : picker.columns) fields << c.field;
    // pick reads the copied fields from this same list, so those the grid does not show are
    // queried as well. The letter case is ignored to keep a field from being asked for twice.
    for (const PickedField& f : picker.copied)
        if (!fields.contains(f.item, Qt::CaseInsensitive)) fields << f.item;
    if (!list_->is_open()) list_->set_connection(surface_.shared_connection());
    list_->set_record_source(surface_.store().picker_items(fields, trim_blanks(typed)));
    list_->refresh();
}

// Every check comes before the first write, so a pick that returns false has copied nothing of the
// item.
bool ItemPicker::pick() {
    if (!surface_.in_edit_mode() || !list_->is_open()) return false;
    grid::Grid* rows_grid = surface_.result_grid();
    // A number still being typed is taken first: it makes the row that the item fills.
    if (!rows_grid->commit_edit(grid::Refusal::SaidEveryTime)) return false;
    db::Recordset& item = list_->recordset();
    db::Recordset* rows = rows_grid->recordset();
    if (!item.has_current() || !rows || !rows->has_current()) return false;
    const auto& spec = surface_.spec().settings<ItemPickerSpec>();
    // The order matters: the fixed values follow the copied fields and win where both name the
    // same field, and the range rule runs last, on a row that already holds the item and the
    // sheet's number.
    for (const PickedField& f : spec.copied) rows->set_value(f.row, item.value(f.item));
    rows->set_value(kNumber, trim_blanks(surface_.current_number()));
    for (const PickedValue& v : spec.values) rows->set_value(v.row, v.value);
    if (range_) range_();
    rows_grid->refresh_display();
    return true;
}

void ItemPicker::text_changed(int column, const QString& text) {
    if (!surface_.in_edit_mode()) return;
    const QList<grid::GridColumn>& columns = surface_.result_grid()->columns();
    // The column is checked against the list before it is used as an index, so a grid without a
    // current column (-1) ends here too.
    if (column < 0 || column >= columns.size() || columns.at(column).field.compare(QStringLiteral("xc"), Qt::CaseInsensitive) != 0)
        return;
    surface_.show_header_overlay(true);
    guarded(surface_.host(), [&] { filter(text); });
}

// A row that already has a number keeps it; only an empty one takes the sheet's.
void ItemPicker::number_new_row() {
    db::Recordset* rows = surface_.result_grid()->recordset();
    if (!rows || !rows->has_current() || !rows->text(kNumber).isEmpty()) return;
    guarded(surface_.host(), [&] { rows->set_value(kNumber, trim_blanks(surface_.current_number())); });
}

}  // namespace vellidor::sheets

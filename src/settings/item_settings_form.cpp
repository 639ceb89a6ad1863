#include "settings/item_settings_form.h"

#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"
#include "common/ranges.h"
#include "settings/settings_store.h"

#include <QPushButton>
#include <QStyle>

namespace vellidor::settings {

namespace {

const QList<ButtonSpec>& edit_only_buttons() {
    using namespace button_name;
    static const QList<ButtonSpec> buttons{
        {kEdit, "修改/添置", QStyle::SP_FileDialogDetailedView},
        {kDelete, "删除", QStyle::SP_TrashIcon},
        {},
        {kOk, "确认", QStyle::SP_DialogApplyButton},
        {kReturn, "返回", QStyle::SP_DialogCloseButton},
    };
    return buttons;
}

// What a picked master item fills in, each into the grid column of the same name.
const char* const kCopiedFields[] = {"bsfh",     "dw",       "jydj",      "zc_st",     "zc_en",   "woman_st",
                                     "woman_en", "oldman_st", "oldman_en", "child_st", "child_en"};

}  // namespace

ItemSettingsForm::ItemSettingsForm(const ItemListSpec& spec, QWidget* parent)
    : ItemListWindow(spec, edit_only_buttons(), parent) {
    // 删除 takes grid rows out while editing, to go with 确认; no list is deleted as a whole.
    make_editor({.deletes_grid_rows = true});
    connect(grid(), &grid::Grid::cell_updated, this, &ItemSettingsForm::trim_item_name);
    if (spec.pick_column) {
        master_ = new DataControl(this);
        master_->setObjectName(QStringLiteral("Ado_xmCX"));
        connect(grid(), &grid::Grid::cell_updated, this, &ItemSettingsForm::fill_from_master_list);
    }
}

void ItemSettingsForm::load() {
    place();
    const EditButtons b = buttons().edit_buttons();
    b.edit->setVisible(can_edit());
    b.del->setVisible(can_delete());
    data()->set_connection_string(conn_str());
    if (master_) {
        // One connection for both lists, as for every window with more than one data control.
        master_->set_connection(data()->shared_connection());
        const db::Query items = master_item_list_source();
        master_->set_record_source(items);
        master_->refresh();
        grid()->set_drop_down(grid()->column_of_field(QStringLiteral("jyxm")), master_, QStringLiteral("jyxm"), {},
                              QStringLiteral("T_down"));
    }
    data()->set_record_source(spec().record_source);
    data()->refresh();
}

bool ItemSettingsForm::has_current() const { return data()->is_open(); }

// Items are added on the empty last line: the cursor goes there.
void ItemSettingsForm::editing_begun(EditMode) {
    guarded(this, [this] {
        db::Recordset& rs = data()->recordset();
        rs.move_to(rs.record_count());
    });
}

// The list as the table holds it once the typed rows are in, another station's rows among them,
// is numbered and given its bases in a set of its own: the window's rows stay as typed until
// the commit, so that a rollback leaves them pending, to be written once by the next 确认.
bool ItemSettingsForm::save(bool) {
    write_pending();
    db::Recordset stored(data()->connection());
    stored.set_batch_mode(true);
    stored.open(spec().record_source);
    set_basis_and_numbers(stored, spec().range_basis, true);
    return true;
}

// The list read again, as numbered; the numbering pass ends after the last row.
void ItemSettingsForm::saved(bool) {
    guarded(this, [this] {
        data()->refresh();
        db::Recordset& rs = data()->recordset();
        rs.move_to(rs.record_count());
    });
}

void ItemSettingsForm::discard_edit(bool) {
    data()->recordset().cancel_batch();
    grid()->refresh_display();
}

void ItemSettingsForm::trim_item_name(int column) {
    const int item = grid()->column_of_field(QStringLiteral("jyxm"));
    if (item < 0 || column != item) return;
    const QString typed = grid()->text(column);
    const QString name = trim_blanks(typed);
    if (name == typed) return;
    guarded(this, [&] { grid()->set_value(column, name); });
}

void ItemSettingsForm::fill_from_master_list(int column) {
    if (!master_ || !master_->is_open() || column != grid()->column_of_field(QStringLiteral("jyxm"))) return;
    if (!in_edit_mode()) return;
    const QString name = trim_blanks(grid()->text(column));
    if (name.isEmpty()) return;
    const db::Recordset& list = master_->recordset();
    const int name_field = list.field_index(QStringLiteral("jyxm"));
    int item = -1;
    for (int row = 0; row < list.record_count() && item < 0; ++row)
        if (list.value_at(row, name_field).toString() == name) item = row;  // the first in xc order
    if (item < 0) return;
    for (const char* field : kCopiedFields) {
        const int target = grid()->column_of_field(QString::fromLatin1(field));
        const int source = list.field_index(QString::fromLatin1(field));
        if (target < 0 || source < 0) continue;
        // Each copy stands by itself: one that cannot be made is reported and leaves the others.
        guarded(this, [&] { grid()->set_value(target, list.value_at(item, source)); });
    }
}

}  // namespace vellidor::settings

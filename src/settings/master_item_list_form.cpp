#include "settings/master_item_list_form.h"

#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"
#include "settings/item_numbers.h"
#include "settings/navigating_buttons.h"

#include <QPushButton>

namespace vellidor::settings {

MasterItemListForm::MasterItemListForm(const ItemListSpec& spec, QWidget* parent)
    : ItemListWindow(spec, navigating_buttons(), parent) {
    make_editor({.navigation_rests_while_editing = false});
}

void MasterItemListForm::load() {
    place();
    const EditButtons b = buttons().edit_buttons();
    b.edit->setVisible(can_edit());
    b.add->setVisible(can_edit());
    // A deletion changes the list: it needs the right to change the list as well.
    b.del->setVisible(can_edit() && can_delete());
    data()->set_connection_string(conn_str());
    data()->set_record_source(spec().record_source);
    data()->refresh();
}

// 修改 opens the list, empty or not.
bool MasterItemListForm::has_current() const { return data()->is_open(); }

bool MasterItemListForm::may_remove() const { return can_edit() && has_current() && data()->recordset().has_current(); }

bool MasterItemListForm::may_add() { return can_edit() && data()->is_open(); }

void MasterItemListForm::begin_adding() {
    db::Recordset& rs = data()->recordset();
    QString last = QStringLiteral("0");
    if (rs.record_count() > 0) {
        rs.move_last();  // the last row in the list's present order, not the largest number
        last = rs.text(QStringLiteral("xc"));
    }
    rs.add_new();
    if (const auto number = next_item_number(last)) rs.set_value(QStringLiteral("xc"), *number);
}

void MasterItemListForm::adding_failed() { data()->recordset().cancel_batch(); }

bool MasterItemListForm::save(bool) {
    write_pending();
    if (spec().range_basis) set_basis_and_numbers(data()->recordset(), true, false);
    return true;
}

void MasterItemListForm::saved(bool) {
    if (!spec().range_basis) return;
    guarded(this, [this] {
        db::Recordset& rs = data()->recordset();
        if (rs.record_count() > 0) rs.move_to(rs.record_count());  // the pass ends after the last row
    });
}

void MasterItemListForm::discard_edit(bool) {
    data()->recordset().cancel_batch();
    grid()->refresh_display();
}

}  // namespace vellidor::settings

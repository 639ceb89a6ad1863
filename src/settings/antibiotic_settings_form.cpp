#include "settings/antibiotic_settings_form.h"

#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"
#include "settings/antibiotic_pick.h"
#include "settings/item_numbers.h"
#include "settings/settings_store.h"

#include <QPushButton>

namespace vellidor::settings {

AntibioticSettingsForm::AntibioticSettingsForm(const AntibioticListSpec& spec, QWidget* parent)
    : HeaderListWindow(spec.layout, parent), spec_(spec) {
    drop_down_ = new DataControl(this);
    drop_down_->setObjectName(QStringLiteral("Ado_XMcX"));
    use_editor(list(), {.navigation_rests_while_editing = false}, {.first_field = spec_.drop_down_field});
    connect(grid(), &grid::Grid::cell_updated, this, &AntibioticSettingsForm::on_cell_updated);
}

void AntibioticSettingsForm::load() {
    place();
    show_buttons_by_rights();
    open_connection();
    if (header()) {
        const db::Query headers = header_rows_source(spec_.layout);
        header()->set_record_source(headers);
        header()->refresh();
        ensure_header_row();
    }
    const db::Query rows = list_rows_source(spec_.layout);
    list()->set_record_source(rows);
    list()->refresh();
    drop_down_->set_connection(shared_connection());
    read_drop_down();
    grid()->set_drop_down(grid()->column_of_field(spec_.drop_down_field), drop_down_, spec_.drop_down_field, {},
                          QStringLiteral("TD"));
}

void AntibioticSettingsForm::read_drop_down() {
    drop_down_->set_record_source(spec_.drop_down);
    drop_down_->refresh();
}

// A group without a stored header shows the default one, which only 确认 stores.
void AntibioticSettingsForm::ensure_header_row() {
    if (header() && header()->recordset().record_count() == 0) begin_header_row();
}

bool AntibioticSettingsForm::has_current() const { return list()->is_open(); }

// A deletion changes the list too: it needs the right to change it as well.
bool AntibioticSettingsForm::may_remove() const {
    return can_edit() && list()->is_open() && list()->recordset().has_current();
}

void AntibioticSettingsForm::begin_adding() {
    ensure_header_row();
    db::Recordset& rs = list()->recordset();
    QString last = QStringLiteral("0");
    if (rs.record_count() > 0) {
        rs.move_last();  // the last row in the list's order, not the largest number
        last = rs.text(QStringLiteral("xc"));
    }
    rs.add_new();
    if (const auto number = next_item_number(last)) rs.set_value(QStringLiteral("xc"), *number);
}

void AntibioticSettingsForm::begin_editing() {
    guarded(this, [this] { ensure_header_row(); });
}

void AntibioticSettingsForm::on_cell_updated(int column) {
    if (!spec_.fill_class || !in_edit_mode() || column != grid()->column_of_field(QStringLiteral("kss"))) return;
    guarded(this, [this] { fill_class_from_master(grid(), drop_down_); });
}

bool AntibioticSettingsForm::save(bool) {
    if (header()) {
        take_header_boxes();
        header()->recordset().update_batch();
    }
    list()->recordset().update_batch();
    return true;
}

void AntibioticSettingsForm::saved(bool) {
    if (header()) header()->show_current();
    if (!spec_.reread_drop_down) return;
    guarded(this, [this] { read_drop_down(); });  // a class typed since is offered from now on
}

void AntibioticSettingsForm::discard_edit(bool) {
    list()->recordset().cancel_batch();
    if (header()) {
        // The header as stored: a default one not yet stored goes with the rest.
        header()->recordset().cancel_batch();
        header()->refresh();
    }
    grid()->refresh_display();
}

}  // namespace vellidor::settings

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
    use_session(make_session());
    drop_down_ = new DataControl(this);
    drop_down_->setObjectName(QStringLiteral("Ado_XMcX"));
    buttons().navigate(list(), this);
    const EditButtons b = buttons().edit_buttons();
    connect(b.add, &QPushButton::clicked, this, &AntibioticSettingsForm::add);
    connect(b.edit, &QPushButton::clicked, this, &AntibioticSettingsForm::edit);
    connect(b.del, &QPushButton::clicked, this, &AntibioticSettingsForm::remove);
    connect(b.ok, &QPushButton::clicked, this, &AntibioticSettingsForm::confirm);
    connect(b.cancel, &QPushButton::clicked, this, &AntibioticSettingsForm::cancel);
    connect(b.ret, &QPushButton::clicked, this, &AntibioticSettingsForm::close_by_program);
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

void AntibioticSettingsForm::add() {
    if (!can_edit() || in_edit_mode()) return;
    if (!grid()->commit_edit()) return;
    edit_session().begin_adding();
    set_grid_permissions(true, true, can_delete());
    guarded(this, [this] {
        ensure_header_row();
        db::Recordset& rs = list()->recordset();
        QString last = QStringLiteral("0");
        if (rs.record_count() > 0) {
            rs.move_last();  // the last row in the list's order, not the largest number
            last = rs.text(QStringLiteral("xc"));
        }
        rs.add_new();
        if (const auto number = next_item_number(last)) rs.set_value(QStringLiteral("xc"), *number);
    });
}

void AntibioticSettingsForm::edit() {
    if (!can_edit() || in_edit_mode()) return;
    edit_session().begin_editing();
    set_grid_permissions(true, true, can_delete());
    guarded(this, [this] { ensure_header_row(); });
}

void AntibioticSettingsForm::remove() {
    if (in_edit_mode() || !can_edit() || !can_delete()) return;
    db::Recordset& rs = list()->recordset();
    if (rs.record_count() <= 0 || !rs.has_current()) return;
    try {
        save([&] {
            grid()->delete_current_row();
            rs.update_batch();
        });
    } catch (const db::DbError& e) {
        rs.cancel_batch();  // the row is still stored, and shown again
        report_failure(e, this);
    }
}

void AntibioticSettingsForm::on_cell_updated(int column) {
    if (!spec_.fill_class || !in_edit_mode() || column != grid()->column_of_field(QStringLiteral("kss"))) return;
    guarded(this, [this] { fill_class_from_master(grid(), drop_down_); });
}

void AntibioticSettingsForm::confirm() {
    if (!in_edit_mode()) return;
    if (!grid()->commit_edit()) return;  // a refused cell stays open to be corrected
    if (!number_boxes_readable()) return;
    // A failure rolls back: everything is pending again, to be saved again or cancelled.
    if (!guarded(this, [this] {
            save([this] {
                if (header()) {
                    take_header_boxes();
                    header()->recordset().update_batch();
                }
                list()->recordset().update_batch();
            });
        }))
        return;
    edit_session().end();
    set_grid_permissions(false, false, false);
    if (header()) header()->show_current();
    if (!spec_.reread_drop_down) return;
    guarded(this, [this] { read_drop_down(); });  // a class typed since is offered from now on
}

void AntibioticSettingsForm::cancel() {
    if (!in_edit_mode()) return;
    grid()->cancel_edit();
    guarded(this, [this] {
        list()->recordset().cancel_batch();
        if (header()) {
            // The header as stored: a default one not yet stored goes with the rest.
            header()->recordset().cancel_batch();
            header()->refresh();
        }
    });
    edit_session().end();
    set_grid_permissions(false, false, false);
    grid()->refresh_display();
}

}  // namespace vellidor::settings

#include "settings/item_settings_form.h"

#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"
#include "common/ranges.h"

#include <QPushButton>
#include <QStyle>

namespace vellidor::settings {

namespace {

const QList<ItemListWindow::ButtonSpec>& edit_only_buttons() {
    static const QList<ItemListWindow::ButtonSpec> buttons{
        {"Cmdedit", "修改/添置", QStyle::SP_FileDialogDetailedView},
        {"Cmddelete", "删除", QStyle::SP_TrashIcon},
        {"", "", 0},
        {"CmdOK", "确认", QStyle::SP_DialogApplyButton},
        {"Cmdreturn", "返回", QStyle::SP_DialogCloseButton},
    };
    return buttons;
}

// What a picked master item fills in, each into the grid column of the same name.
const char* const kCopiedFields[] = {"bsfh",     "dw",       "jydj",      "zc_st",     "zc_en",   "woman_st",
                                     "woman_en", "oldman_st", "oldman_en", "child_st", "child_en"};

}  // namespace

ItemSettingsForm::ItemSettingsForm(const ItemListSpec& spec, QWidget* parent)
    : ItemListWindow(spec, edit_only_buttons(), parent) {
    cmdedit_ = button(QStringLiteral("Cmdedit"));
    cmddelete_ = button(QStringLiteral("Cmddelete"));
    cmdok_ = button(QStringLiteral("CmdOK"));
    cmdreturn_ = button(QStringLiteral("Cmdreturn"));
    if (spec.pick_column) {
        master_ = new DataControl(this);
        master_->setObjectName(QStringLiteral("Ado_xmCX"));
        connect(grid(), &grid::Grid::cell_updated, this, &ItemSettingsForm::fill_from_master_list);
    }
    connect(cmdedit_, &QPushButton::clicked, this, &ItemSettingsForm::edit);
    connect(cmddelete_, &QPushButton::clicked, this, &ItemSettingsForm::remove);
    connect(cmdok_, &QPushButton::clicked, this, &ItemSettingsForm::confirm);
    connect(cmdreturn_, &QPushButton::clicked, this, &ItemSettingsForm::close_by_program);
}

void ItemSettingsForm::load() {
    place();
    cmdedit_->setVisible(can_edit());
    cmddelete_->setVisible(can_delete());
    cmddelete_->setEnabled(false);
    cmdok_->setEnabled(false);
    if (master_) {
        master_->set_connection_string(conn_str());
        master_->set_record_source(QStringLiteral("SELECT * FROM sh_sf_ck_szb ORDER BY xc"));
        master_->refresh();
        grid()->set_drop_down(grid()->column_of_field(QStringLiteral("jyxm")), master_, QStringLiteral("jyxm"), {},
                              QStringLiteral("T_down"));
    }
    data()->set_connection_string(conn_str());
    data()->set_record_source(spec().record_source);
    data()->refresh();
    // New rows may be typed on the empty last line from the start, but only by a user who may
    // edit the list at all.
    set_grid_permissions(can_edit(), false, false);
}

bool ItemSettingsForm::in_edit_mode() const { return !cmdedit_->isEnabled(); }

bool ItemSettingsForm::refuses_user_close() const { return in_edit_mode(); }

void ItemSettingsForm::edit() {
    if (!can_edit() || in_edit_mode()) return;
    cmddelete_->setEnabled(true);
    set_grid_permissions(true, true, can_delete());
    cmdedit_->setEnabled(false);
    cmdreturn_->setEnabled(false);
    cmdok_->setEnabled(true);
}

void ItemSettingsForm::remove() {
    if (!can_delete() || !in_edit_mode() || !data()->is_open()) return;
    if (data()->recordset().record_count() <= 0) return;
    try {
        grid()->delete_current_row();
    } catch (const db::DbError& e) {
        show_error(e);
    }
}

void ItemSettingsForm::confirm() {
    if (!in_edit_mode()) return;
    bool numbering = false;
    try {
        write_pending();
        data()->refresh();
        numbering = true;
        set_basis_and_numbers(spec().range_basis, true);
    } catch (const db::DbError& e) {
        // Nothing is shown as saved: the window stays in edit mode with what the table holds.
        if (numbering) reread_after_failure();
        show_error(e);
        return;
    }
    cmddelete_->setEnabled(false);
    set_grid_permissions(false, false, false);
    cmdedit_->setEnabled(true);
    cmdreturn_->setEnabled(true);
    cmdok_->setEnabled(false);
    try {
        db::Recordset& rs = data()->recordset();
        rs.move_to(rs.record_count());  // the numbering pass ends after the last row
    } catch (const db::DbError& e) {
        show_error(e);
    }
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
        try {
            grid()->set_value(target, list.value_at(item, source));
        } catch (const db::DbError&) {
            // Each copy stands by itself: one that cannot be made leaves the others.
        }
    }
}

}  // namespace vellidor::settings

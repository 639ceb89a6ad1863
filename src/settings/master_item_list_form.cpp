#include "settings/master_item_list_form.h"

#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"
#include "common/ranges.h"
#include "settings/item_numbers.h"
#include "settings/navigating_buttons.h"

#include <QPushButton>
#include <optional>

namespace vellidor::settings {

MasterItemListForm::MasterItemListForm(const ItemListSpec& spec, QWidget* parent)
    : ItemListWindow(spec, navigating_buttons(), parent) {
    const EditButtons b = buttons().edit_buttons();
    edit_session().set_buttons(b);
    buttons().navigate(data(), this);
    connect(b.add, &QPushButton::clicked, this, &MasterItemListForm::add);
    connect(b.edit, &QPushButton::clicked, this, &MasterItemListForm::edit);
    connect(b.del, &QPushButton::clicked, this, &MasterItemListForm::remove);
    connect(b.ok, &QPushButton::clicked, this, &MasterItemListForm::confirm);
    connect(b.cancel, &QPushButton::clicked, this, &MasterItemListForm::cancel);
    connect(b.ret, &QPushButton::clicked, this, &MasterItemListForm::close_by_program);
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
    set_grid_permissions(false, false, false);
    connect(&data()->recordset(), &db::Recordset::row_removed, this, [this](int row) {
        if (row == added_row_) added_row_ = -1;
        else if (row < added_row_) --added_row_;
    });
}

void MasterItemListForm::add() {
    if (!can_edit() || in_edit_mode()) return;
    if (!grid()->commit_edit()) return;  // a refused cell stays open to be corrected
    edit_session().begin_adding();
    set_grid_permissions(true, true, can_delete());
    // Each step that fails is reported and the next still runs.
    std::optional<db::DbError> failure;
    db::Recordset& rs = data()->recordset();
    std::optional<QString> last;
    try {
        grid()->commit_edit();
        if (rs.record_count() <= 0) {
            last = QStringLiteral("0");
        } else {
            rs.move_last();  // the last row in the list's present order, not the largest number
            last = rs.text(QStringLiteral("xc"));
        }
    } catch (const db::DbError& e) {
        failure = e;
    }
    try {
        rs.add_new();
        added_row_ = rs.position();
        if (last) {
            if (const auto number = next_item_number(*last)) rs.set_value(QStringLiteral("xc"), *number);
        }
    } catch (const db::DbError& e) {
        if (!failure) failure = e;
    }
    if (failure) report_failure(*failure, this);
}

void MasterItemListForm::edit() {
    if (!can_edit() || in_edit_mode()) return;
    set_grid_permissions(true, true, can_delete());
    edit_session().begin_editing();
}

void MasterItemListForm::remove() {
    if (!can_edit() || !can_delete() || in_edit_mode() || !data()->is_open()) return;
    db::Recordset& rs = data()->recordset();
    if (rs.record_count() <= 0 || !rs.has_current()) return;
    guarded(this, [this] { grid()->delete_current_row(); });
}

QVariant MasterItemListForm::bookmark_of(int row) {
    db::Recordset& rs = data()->recordset();
    if (row < 0 || row >= rs.record_count()) return {};
    const QVariant here = rs.bookmark();
    const int position = rs.position();
    rs.move_to(row);
    const QVariant mark = rs.bookmark();
    if (!here.isValid() || !rs.set_bookmark(here)) rs.move_to(position);
    return mark;
}

int MasterItemListForm::row_of(const QVariant& bookmark) {
    db::Recordset& rs = data()->recordset();
    const QVariant here = rs.bookmark();
    const int row = rs.set_bookmark(bookmark) ? rs.position() : -1;
    if (here.isValid()) rs.set_bookmark(here);
    return row;
}

void MasterItemListForm::confirm() {
    if (!in_edit_mode()) return;
    if (!grid()->commit_edit()) return;  // a refused cell stays open to be corrected
    QVariant here;
    QVariant added;
    try {
        save([&] {
            // Where to come back to should the save fail; rows written before 确认 keep their identity.
            here = data()->recordset().bookmark();
            if (adding()) added = bookmark_of(added_row_);
            write_pending();
            if (spec().range_basis) set_basis_and_numbers(true, false);
        });
    } catch (const db::DbError& e) {
        // The window stays in edit mode, 新增's row still marked for 取消 if it was there before.
        if (data()->is_open()) {
            added_row_ = added.isValid() ? row_of(added) : -1;
            if (here.isValid()) data()->recordset().set_bookmark(here);
        }
        report_failure(e, this);
        return;
    }
    added_row_ = -1;
    set_grid_permissions(false, false, false);
    edit_session().end();
    if (spec().range_basis) {
        db::Recordset& rs = data()->recordset();
        if (rs.record_count() > 0) rs.move_to(rs.record_count());  // the pass ends after the last row
    }
}

void MasterItemListForm::cancel() {
    if (!in_edit_mode()) return;
    const bool adding = this->adding();
    edit_session().end();
    grid()->cancel_edit();
    std::optional<db::DbError> failure;
    db::Recordset& rs = data()->recordset();
    // A change of the current row not yet written is dropped (a row the user began on the
    // new-row line goes with it); rows already written stay as written.
    try {
        if (rs.has_current() && rs.position() != added_row_ && rs.is_pending(rs.position())) rs.cancel_update();
    } catch (const db::DbError& e) {
        failure = e;
    }
    if (adding && added_row_ >= 0 && added_row_ < rs.record_count()) {
        try {
            const int row = added_row_;
            // The row the user has gone on to stays current once the added row is gone.
            const QVariant here = rs.has_current() && rs.position() != row ? rs.bookmark() : QVariant();
            if (!(rs.has_current() && rs.position() == row)) rs.move_to(row);
            if (rs.is_added(row)) {
                rs.cancel_update();  // never written: it just goes
            } else {
                if (rs.is_pending(row)) rs.cancel_update();
                rs.delete_current();
            }
            if (here.isValid()) rs.set_bookmark(here);
        } catch (const db::DbError& e) {
            if (!failure) failure = e;
        }
    }
    added_row_ = -1;
    set_grid_permissions(false, false, false);
    grid()->refresh_display();
    if (failure) report_failure(*failure, this);
}

}  // namespace vellidor::settings

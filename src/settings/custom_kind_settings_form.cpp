#include "settings/custom_kind_settings_form.h"

#include "common/ranges.h"
#include "common/text.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "settings/antibiotic_pick.h"
#include "settings/settings_store.h"

#include <QLineEdit>
#include <QPushButton>

namespace vellidor::settings {

namespace {

const QString kCode = QStringLiteral("xmbh");

}  // namespace

CustomKindSettingsForm::CustomKindSettingsForm(const CustomKindSpec& spec, QWidget* parent)
    : HeaderListWindow(spec.layout, parent), spec_(spec) {
    if (spec_.antibiotics) {
        master_ = new DataControl(this);
        master_->setObjectName(QStringLiteral("Ado_XMcX"));
    }
    // The kinds are the records: the editor runs the buttons over the header rows. The cursor
    // goes to the kind's first box (editing_begun); the Delete key is the window's.
    use_editor(header(), {}, {.first_field = {}, .delete_key = false});
    connect(grid(), &grid::Grid::cell_updating, this, &CustomKindSettingsForm::tie_row_to_kind);
    connect(grid(), &grid::Grid::cell_updated, this, &CustomKindSettingsForm::on_row_updated);
    connect(grid(), &grid::Grid::grid_key_down, this, &CustomKindSettingsForm::on_item_key_down);
}

void CustomKindSettingsForm::load() {
    place();
    show_buttons_by_rights();
    open_connection();
    if (master_) {
        // Read once: antibiotics added to the master list later are offered when the window opens again.
        master_->set_connection(shared_connection());
        const db::Query source = antibiotic_master_source();
        master_->set_record_source(source);
        master_->refresh();
        grid()->set_drop_down(grid()->column_of_field(QStringLiteral("kss")), master_, QStringLiteral("kss"), {},
                              QStringLiteral("TD"));
    }
    const db::Query kinds = header_rows_source(spec_.layout);
    header()->set_record_source(kinds);
    header()->refresh();  // the editor shows the rows of the kind it stands on
}

QString CustomKindSettingsForm::current_code() const {
    const db::Recordset& rs = header()->recordset();
    return rs.has_current() ? trim_blanks(rs.text(kCode)) : QString();
}

// The rows of the current kind; none when no kind is current (nor for a kind without code,
// whose rows would be the leftovers of no kind). Throws db::DbError.
void CustomKindSettingsForm::load_rows() {
    shown_code_ = current_code();
    const db::Query rows = kind_rows_source(spec_.layout, shown_code_);
    list()->set_record_source(rows);
    list()->refresh();
}

bool CustomKindSettingsForm::has_current() const { return !current_code().isEmpty(); }

// A deletion changes the list too: it needs the right to change it as well. A kind without code
// may go like any other.
bool CustomKindSettingsForm::may_remove() const { return can_edit() && header()->recordset().has_current(); }

bool CustomKindSettingsForm::may_add() {
    if (!can_edit() || !grid()->commit_edit(grid::Refusal::SaidEveryTime)) return false;
    return guarded(this, [this] { new_code_ = free_kind_code(connection(), spec_.layout); });
}

// In adding mode already, so that the rows shown once the new row moves the list are those of
// the new code alone.
void CustomKindSettingsForm::begin_adding() {
    db::Recordset& head = header()->recordset();
    begin_header_row();
    head.set_value(kCode, new_code_);
    header()->show_current();
    remembered_ = head.bookmark();
    load_rows();
}

void CustomKindSettingsForm::adding_failed() { header()->recordset().cancel_batch(); }

void CustomKindSettingsForm::editing_begun(EditMode) {
    if (QLineEdit* first = box(1)) first->setFocus(Qt::OtherFocusReason);
}

// A row typed into the grid belongs to the kind from its first cell on, whichever cell that is.
void CustomKindSettingsForm::tie_row_to_kind(int, const QString&, bool* cancel) {
    if (!in_edit_mode() || !can_edit() || shown_code_.isEmpty()) {
        *cancel = true;
        return;
    }
    const int code = grid()->column_of_field(kCode);
    if (!guarded(this, [&] {
            if (grid()->text(code) != shown_code_) grid()->set_value(code, shown_code_);
        }))
        *cancel = true;
}

void CustomKindSettingsForm::on_row_updated(int column) {
    if (!master_ || !in_edit_mode() || column != grid()->column_of_field(QStringLiteral("kss"))) return;
    guarded(this, [this] { fill_class_from_master(grid(), master_); });
}

// Delete, while editing, takes the current row out of the kind; 确认 removes it from the table,
// 取消 brings it back. A key meant for a cell being typed is the cell's.
void CustomKindSettingsForm::on_item_key_down(int key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Delete || !in_edit_mode() || !can_delete() || grid()->is_editing()) return;
    if (!list()->is_open() || !list()->recordset().has_current()) return;
    guarded(this, [this] { grid()->delete_current_row(); });
}

// 确认's writes, inside its transaction: the kind, then its rows tied to it and numbered in list
// order (with their range basis), then the rows that belong to no kind go.
void CustomKindSettingsForm::write_kind() {
    db::Recordset& head = header()->recordset();
    take_header_boxes();
    if (editor().adding()) {
        // Another workstation may have stored a kind under this code since 新增.
        if (kind_code_stored(connection(), spec_.layout, shown_code_)) {
            const QString code = free_kind_code(connection(), spec_.layout);
            head.set_value(kCode, code);
            shown_code_ = code;
        }
    }
    head.update_batch();

    db::Recordset& rows = list()->recordset();
    const int code = rows.field_index(kCode);
    const int number = rows.field_index(QStringLiteral("xc"));
    for (int row = 0; row < rows.record_count(); ++row) {
        if (rows.value_at(row, code).toString() != shown_code_) rows.set_value_at(row, code, shown_code_);
        if (spec_.range_basis) set_range_basis(rows, row);
        if (rows.value_at(row, number).toString() != QString::number(row + 1)) rows.set_value_at(row, number, row + 1);
    }
    rows.update_batch();
    delete_rows_without_kind(connection(), spec_.layout);
}

bool CustomKindSettingsForm::check_before_saving() { return number_boxes_readable(); }

bool CustomKindSettingsForm::save(bool) {
    write_kind();
    return true;
}

void CustomKindSettingsForm::discard_edit(bool) {
    db::Recordset& head = header()->recordset();
    list()->recordset().cancel_batch();
    head.cancel_batch();  // a new kind goes; an edited one gets its stored values back
    // The kind the last 新增 began, when it still exists; the first kind when none was begun.
    if (remembered_.is_valid()) head.set_bookmark(remembered_);
    else if (head.record_count() > 0) head.move_first();
}

// The kind goes with all its rows, in one transaction.
void CustomKindSettingsForm::remove_along() {
    const QString code = current_code();
    if (!code.isEmpty()) delete_kind_rows(connection(), spec_.layout, code);
}

// The kind after it; the first when it was the last.
void CustomKindSettingsForm::removed() {
    db::Recordset& head = header()->recordset();
    head.move_next();
    if (head.eof() && head.record_count() > 0) head.move_first();
}

// The current kind's rows, once the window browses again; while a kind is edited the handlers
// say which rows are shown.
void CustomKindSettingsForm::show_record() {
    if (!in_edit_mode()) guarded(this, [this] { load_rows(); });
}

}  // namespace vellidor::settings

#include "settings/custom_kind_settings_form.h"

#include "common/codes.h"
#include "common/ranges.h"
#include "common/text.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "settings/antibiotic_pick.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace vellidor::settings {

namespace {

const QString kCodePrefix = QStringLiteral("XM");
const QString kCode = QStringLiteral("xmbh");

}  // namespace

CustomKindSettingsForm::CustomKindSettingsForm(const CustomKindSpec& spec, QWidget* parent)
    : HeaderListWindow(spec.layout, parent), spec_(spec) {
    if (spec_.antibiotics) {
        master_ = new DataControl(this);
        master_->setObjectName(QStringLiteral("Ado_XMcX"));
    }
    buttons().navigate(header(), this);
    for (const char* name : {button_name::kFirst, button_name::kPrevious, button_name::kNext, button_name::kLast})
        edit_session().set_button(button(QString::fromLatin1(name)), EditSession::Use::Browse);
    const EditButtons b = buttons().edit_buttons();
    connect(b.add, &QPushButton::clicked, this, &CustomKindSettingsForm::add);
    connect(b.edit, &QPushButton::clicked, this, &CustomKindSettingsForm::edit);
    connect(b.del, &QPushButton::clicked, this, &CustomKindSettingsForm::remove);
    connect(b.ok, &QPushButton::clicked, this, &CustomKindSettingsForm::confirm);
    connect(b.cancel, &QPushButton::clicked, this, &CustomKindSettingsForm::cancel);
    connect(b.ret, &QPushButton::clicked, this, &CustomKindSettingsForm::close_by_program);
    connect(grid(), &grid::Grid::cell_updating, this, &CustomKindSettingsForm::tie_row_to_kind);
    connect(grid(), &grid::Grid::cell_updated, this, &CustomKindSettingsForm::on_row_updated);
    connect(grid(), &grid::Grid::grid_key_down, this, &CustomKindSettingsForm::on_item_key_down);
}

void CustomKindSettingsForm::load() {
    open_window();
    if (master_) {
        // Read once: antibiotics added to the master list later are offered when the window opens again.
        master_->set_connection(shared_connection());
        const ListSource source = antibiotic_master_source();
        master_->set_record_source(source.sql, source.params);
        master_->refresh();
        grid()->set_drop_down(grid()->column_of_field(QStringLiteral("kss")), master_, QStringLiteral("kss"), {},
                              QStringLiteral("TD"));
    }
    header()->set_record_source(QStringLiteral("SELECT * FROM %1 ORDER BY xmbh").arg(spec_.layout.header_table));
    header()->refresh();
    load_rows();
    connect(header(), &DataControl::moved, this, &CustomKindSettingsForm::on_header_moved);
}

QString CustomKindSettingsForm::current_code() const {
    const db::Recordset& rs = header()->recordset();
    return rs.has_current() ? trim_blanks(rs.text(kCode)) : QString();
}

// The rows of the current kind; none when no kind is current (nor for a kind without code,
// whose rows would be the leftovers of no kind). Throws db::DbError.
void CustomKindSettingsForm::load_rows() {
    shown_code_ = current_code();
    list()->set_record_source(QStringLiteral("SELECT * FROM %1 WHERE xmbh = ? ORDER BY xc").arg(spec_.layout.list_table),
                              {shown_code_.isEmpty() ? QVariant() : QVariant(shown_code_)});
    list()->refresh();
}

void CustomKindSettingsForm::on_header_moved() {
    // While a kind is edited the handlers say which rows are shown.
    if (in_edit_mode()) return;
    try {
        load_rows();
    } catch (const db::DbError& e) {
        report_failure(e, this);
    }
}

// The next code: "XM" and the serial after the last code in text order, passing over every code
// in use by a kind or by leftover rows, so a new kind never takes over rows that are not its own.
QString CustomKindSettingsForm::free_code() {
    const QString& header_table = spec_.layout.header_table;
    const std::optional<QString> last =
        last_code(connection(), QStringLiteral("SELECT DISTINCT xmbh FROM %1 ORDER BY xmbh").arg(header_table));
    QSet<QString> taken;
    QSqlQuery q = connection().query(
        QStringLiteral("SELECT xmbh FROM %1 UNION SELECT xmbh FROM %2").arg(header_table, spec_.layout.list_table));
    while (q.next()) taken.insert(trim_blanks(q.value(0).toString()));
    return next_free_code(kCodePrefix, last, taken);
}

void CustomKindSettingsForm::add() {
    if (!can_edit() || in_edit_mode()) return;
    if (!grid()->commit_edit()) return;
    QString code;
    try {
        code = free_code();
    } catch (const db::DbError& e) {
        report_failure(e, this);
        return;
    }
    // Editing before the new row moves the list, so the rows shown are those of the new code alone.
    edit_session().begin_adding();
    db::Recordset& head = header()->recordset();
    try {
        begin_header_row();
        head.set_value(kCode, code);
        header()->show_current();
        remembered_ = head.bookmark();
        load_rows();
    } catch (const db::DbError& e) {
        report_failure(e, this);
        head.cancel_batch();
        edit_session().end();
        on_header_moved();
        return;
    }
    set_grid_permissions(true, true, false);
    if (QLineEdit* first = box(1)) first->setFocus(Qt::OtherFocusReason);
}

void CustomKindSettingsForm::edit() {
    if (!can_edit() || in_edit_mode() || current_code().isEmpty()) return;
    edit_session().begin_editing();
    set_grid_permissions(true, true, false);
    if (QLineEdit* first = box(1)) first->setFocus(Qt::OtherFocusReason);
}

// A row typed into the grid belongs to the kind from its first cell on, whichever cell that is.
void CustomKindSettingsForm::tie_row_to_kind(int, const QString&, bool* cancel) {
    if (!in_edit_mode() || !can_edit() || shown_code_.isEmpty()) {
        *cancel = true;
        return;
    }
    const int code = grid()->column_of_field(kCode);
    try {
        if (grid()->text(code) != shown_code_) grid()->set_value(code, shown_code_);
    } catch (const db::DbError& e) {
        *cancel = true;
        report_failure(e, this);
    }
}

void CustomKindSettingsForm::on_row_updated(int column) {
    if (!master_ || !in_edit_mode() || column != grid()->column_of_field(QStringLiteral("kss"))) return;
    try {
        fill_class_from_master(grid(), master_);
    } catch (const db::DbError& e) {
        report_failure(e, this);
    }
}

// Delete, while editing, takes the current row out of the kind; 确认 removes it from the table,
// 取消 brings it back. A key meant for a cell being typed is the cell's.
void CustomKindSettingsForm::on_item_key_down(int key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Delete || !in_edit_mode() || !can_delete() || grid()->is_editing()) return;
    if (!list()->is_open() || !list()->recordset().has_current()) return;
    try {
        grid()->delete_current_row();
    } catch (const db::DbError& e) {
        report_failure(e, this);
    }
}

// 确认's writes, inside its transaction: the kind, then its rows tied to it and numbered in list
// order (with their range basis), then the rows that belong to no kind go.
void CustomKindSettingsForm::write_kind() {
    db::Recordset& head = header()->recordset();
    take_header_boxes();
    const QString& header_table = spec_.layout.header_table;
    const QString& list_table = spec_.layout.list_table;
    if (adding()) {
        // Another workstation may have stored a kind under this code since 新增.
        const QVariant uses = connection().scalar(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE xmbh = ?").arg(header_table), {shown_code_});
        if (uses.toInt() > 0) {
            const QString code = free_code();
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
    connection().exec(QStringLiteral("DELETE FROM %1 WHERE xmbh IS NULL OR TRIM(xmbh) = ?").arg(list_table),
                      {QStringLiteral("")});
}

void CustomKindSettingsForm::confirm() {
    if (!in_edit_mode()) return;
    if (!grid()->commit_edit()) return;  // a refused cell stays open to be corrected
    if (!number_boxes_readable()) return;
    const bool was_adding = adding();
    try {
        save([this] { write_kind(); });
    } catch (const db::DbError& e) {
        // Rolled back: the kind and its rows are pending again, to be saved again or cancelled.
        report_failure(e, this);
        return;
    }
    edit_session().end();
    set_grid_permissions(false, false, false);
    // A stored row has its own bookmark, no longer the one it had while it was new.
    if (was_adding) remembered_ = header()->recordset().bookmark();
    header()->show_current();
    on_header_moved();
}

void CustomKindSettingsForm::cancel() {
    if (!in_edit_mode()) return;
    grid()->cancel_edit();
    db::Recordset& head = header()->recordset();
    try {
        list()->recordset().cancel_batch();
        head.cancel_batch();  // a new kind goes; an edited one gets its stored values back
        // The kind the last 新增 began, when it still exists; the first kind when none was begun.
        if (remembered_.isValid()) head.set_bookmark(remembered_);
        else if (head.record_count() > 0) head.move_first();
    } catch (const db::DbError& e) {
        report_failure(e, this);
    }
    edit_session().end();
    set_grid_permissions(false, false, false);
    header()->show_current();
    on_header_moved();
}

void CustomKindSettingsForm::remove() {
    if (in_edit_mode() || !can_edit() || !can_delete()) return;
    db::Recordset& head = header()->recordset();
    if (!head.has_current()) return;
    if (!confirm_delete(this)) return;
    const QString code = current_code();
    try {
        save([&] {
            if (!code.isEmpty())
                connection().exec(QStringLiteral("DELETE FROM %1 WHERE xmbh = ?").arg(spec_.layout.list_table), {code});
            head.delete_current();
            head.update_batch();
        });
    } catch (const db::DbError& e) {
        head.cancel_batch();  // the kind is still stored, and shown again with its rows
        report_failure(e, this);
        on_header_moved();
        return;
    }
    try {
        // The kind after it; the first when it was the last.
        head.move_next();
        if (head.eof() && head.record_count() > 0) head.move_first();
    } catch (const db::DbError& e) {
        report_failure(e, this);
    }
}

}  // namespace vellidor::settings

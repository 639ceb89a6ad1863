#include "sheets/register_windows.h"

#include "common/editing.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/db_error.h"
#include "platform/grid/grid.h"
#include "platform/windows/windows.h"
#include "sheets/custom_kind_sheet.h"
#include "sheets/item_picker.h"
#include "sheets/register_catalogue.h"
#include "sheets/register_window.h"
#include "sheets/result_entry.h"
#include "sheets/result_sheet_window.h"
#include "sheets/sheet_catalogue.h"
#include "sheets/susceptibility_sheet.h"

#include <memory>

namespace vellidor::sheets {

namespace {

// Qualitative results are chosen from the result cell's list: nothing is ranged, flagged or
// derived. The Delete key removes the current row while the sheet is edited (on a combination
// sheet its picker does that); 确认 writes the removal and the fee total of the rows left, 取消
// brings the row back.
void attach_qualitative(ResultSheetWindow* window) {
    if (window->spec().branch == SheetBranch::Combination) {
        new ItemPicker(window, nullptr);
        return;
    }
    EntryHooks hooks;
    hooks.key_down = [window](int key, Qt::KeyboardModifiers) {
        // Delete typed inside a cell edits the cell's text, not the rows.
        if (key != Qt::Key_Delete || !window->in_edit_mode() || window->result_grid()->is_editing()) return;
        try {
            window->result_grid()->delete_current_row();
        } catch (const db::DbError& e) {
            report_failure(e, window);
        }
    };
    window->set_entry_hooks(std::move(hooks));
}

// Ranges, flags and derived items follow the result grid of a member that has them. The entry is
// made on first use: the window's connection exists only once it has loaded.
void attach_result_entry(ResultSheetWindow* window) {
    const SheetSpec& spec = window->spec();
    if (spec.result_columns == ResultColumns::Qualitative) return attach_qualitative(window);
    const bool ranged_kind = spec.branch == SheetBranch::CustomKind && spec.result_columns == ResultColumns::Full;
    if (spec.branch != SheetBranch::Derived && spec.branch != SheetBranch::FlagOnly &&
        spec.branch != SheetBranch::Combination && !ranged_kind)
        return;
    auto entry = std::make_shared<std::unique_ptr<ResultEntry>>();
    auto with_entry = [window, entry](const std::function<void(ResultEntry&, db::Recordset&)>& act) {
        db::Recordset* rows = window->result_grid()->recordset();
        if (!rows) return;
        // An exception must not leave through a grid signal; the typed value stays either way.
        try {
            if (!*entry) {
                *entry = std::make_unique<ResultEntry>(window->connection(), window->spec(), [window] {
                    return PatientHeader{window->sex_text(), window->age_text(), window->age_unit_text()};
                });
            }
            act(**entry, *rows);
        } catch (const db::DbError& e) {
            report_failure(e, window);
        }
    };
    auto field_of = [window](int column) { return window->result_grid()->columns().value(column).field; };
    EntryHooks hooks;
    hooks.cell_updating = [=](int column, const QString&, bool*) {
        with_entry([&](ResultEntry& e, db::Recordset& rows) {
            e.on_result_editing(rows, field_of(column), window->in_edit_mode());
        });
    };
    hooks.cell_updated = [=](int column) {
        with_entry([&](ResultEntry& e, db::Recordset& rows) { e.on_result_updated(rows, field_of(column)); });
    };
    hooks.current_row = [=](int) {
        with_entry([&](ResultEntry& e, db::Recordset& rows) { e.compute_derived_items(rows, window->in_edit_mode()); });
    };
    // Inside the save: a failure here goes to 确认's own report and rolls the save back. No entry
    // yet means nothing was typed, so nothing to compute.
    hooks.saving = [window, entry] {
        db::Recordset* rows = window->result_grid()->recordset();
        if (*entry && rows) (*entry)->compute_every_derived_item(*rows, window->in_edit_mode());
    };
    hooks.reset = [entry] {
        if (*entry) (*entry)->reset();
    };
    window->set_entry_hooks(std::move(hooks));
    if (spec.branch == SheetBranch::Combination) {
        // A picked item takes its range for the patient at once; its flag waits for a result.
        new ItemPicker(window, [with_entry](db::Recordset&) {
            with_entry([](ResultEntry& e, db::Recordset& rows) { e.apply_range(rows); });
        });
    }
}

}  // namespace

void register_sheet_windows() {
    // One window class for every member; the catalogue's rows live as long as the program.
    for (const SheetSpec& spec : sheet_catalogue()) {
        windows::register_window(spec.window, windows::loaded([&spec] {
                                     auto* window = new ResultSheetWindow(spec);
                                     attach_result_entry(window);
                                     if (spec.branch == SheetBranch::Susceptibility) new SusceptibilitySheet(window);
                                     if (spec.branch == SheetBranch::CustomKind) new CustomKindSheet(window);
                                     return window;
                                 }));
    }
    // The registers: a window class of their own, one catalogue row per member.
    for (const RegisterSpec& spec : register_catalogue())
        windows::register_window(spec.window, windows::loaded([&spec] { return new RegisterWindow(spec); }));
}

}  // namespace vellidor::sheets

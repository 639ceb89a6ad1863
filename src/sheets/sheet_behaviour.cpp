/*
 * Carries the default steps of a sheet: storing a new one, removing a result row, totalling fees
 * and printing. Each step takes its settings, store and grid from the attached surface, so
 * attach() has to come before any call that uses spec(), host() or surface(). Adding runs from
 * add_sheet() into store_items(), which turns the store's answer into an outcome or a refusal.
 */
#include "sheets/sheet_behaviour.h"

#include "common/editing.h"
#include "common/examination_types.h"
#include "common/record_print.h"
#include "platform/db/recordset.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/grid/grid.h"
#include "reports/result_sheet_print.h"
#include "sheets/clinical_meaning.h"

namespace vellidor::sheets {

SheetBehaviour::~SheetBehaviour() = default;

const SheetSpec& SheetBehaviour::spec() const { return surface_->spec(); }

QWidget* SheetBehaviour::host() const { return surface_->host(); }

const QStringList& SheetBehaviour::header_columns() const { return header_table_columns(); }

AddOutcome SheetBehaviour::refused(const QString& message, dialogs::Icon icon) {
    return {.sheet = std::nullopt, .refusal = message, .refusal_icon = icon, .rows_stored = false};
}

AddOutcome SheetBehaviour::store_items(const QDateTime& now, std::optional<int> items_taken) {
    const NewSheet sheet = surface().store().add_sheet(now, items_taken);
    if (sheet.refused) return refused(spec().setup_message, spec().setup_icon);
    // A sheet stored without items still counts as added, but with rows_stored false.
    return {.sheet = sheet, .refusal = {}, .refusal_icon = {}, .rows_stored = !sheet.items.isEmpty()};
}

AddOutcome SheetBehaviour::add_sheet(const QDateTime& now) { return store_items(now, spec().items_taken); }

void SheetBehaviour::key_down(int key) {
    grid::Grid* rows = surface().result_grid();
    if (key != Qt::Key_Delete || !surface().in_edit_mode() || rows->is_editing()) return;
    guarded(host(), [rows] { rows->delete_current_row(); });
}

void SheetBehaviour::write_fee(db::Recordset& header, const QString& number) {
    std::optional<double> fees = surface().store().sum_fees(number);
    // No sum is kept apart from a sum of zero: without rows the total becomes 0.0 where the member
    // sets fee_zero_without_rows, otherwise an empty QVariant.
    if (!fees && spec().fee_zero_without_rows) fees = 0.0;
    header.set_value(QStringLiteral("sfzj"), fees ? QVariant(*fees) : QVariant());
}

bool SheetBehaviour::print(RecordPrint& print) {
    ClinicalMeaningLine meaning =
        ClinicalMeaningLine::ask(test_type(spec().type, "sheet print").clinical_meaning, host());
    auto what = print_of<reports::ResultSheetPrint>();
    report::RowSet rows;
    // Rows, clinical meaning and title are filled by reference within one read, so the preview
    // below needs no further query.
    print.read([&](db::Connection& conn, const QVariant& header) {
        rows = reports::read_result_sheet_rows(conn, what, header);
        meaning.read(conn, spec().header_table, spec().result_table, header);
        what.title = print_title(conn, print);
    });
    // The meaning can be taken only after the read has filled it; false ends here, before any
    // preview opens.
    if (!meaning.take(what.clinical_meaning, host())) return false;
    reports::print_result_sheet(host(), what, std::move(rows));
    return true;
}

std::optional<QString> SheetBehaviour::print_title(db::Connection&, const RecordPrint&) {
    return test_type(spec().type, "sheet print").print_title;
}

}  // namespace vellidor::sheets

#include "sheets/combination_sheet.h"

#include "sheets/item_picker.h"

namespace vellidor::sheets {

CombinationSheet::CombinationSheet(Results results)
    : RangedSheet(results == Results::Ranged ? std::optional(DerivedItems::Combination) : std::nullopt) {}

CombinationSheet::~CombinationSheet() = default;

void CombinationSheet::built() {
    RangedSheet::built();
    // A picked item takes its range for the patient at once; its flag waits for a result, unless
    // the row was another item's and keeps that item's result.
    ItemPicker::RangeRule range;
    if (RangedEntry* ranged = entry()) range = [ranged] { ranged->item_picked(); };
    picker_ = new ItemPicker(surface(), std::move(range));
}

// The rows are picked later: the new sheet holds its number only.
AddOutcome CombinationSheet::add_sheet(const QDateTime& now) { return store_items(now, 0); }

void CombinationSheet::cell_updating(int column, const QString& new_text) {
    RangedSheet::cell_updating(column, new_text);
    picker_->number_new_row();
}

void CombinationSheet::cell_text_changed(int column, const QString& text) { picker_->text_changed(column, text); }

void CombinationSheet::edit_closing() { surface().show_header_overlay(false); }

void CombinationSheet::rows_saved(const QString& number) { surface().store().renumber_rows(number); }

}  // namespace vellidor::sheets

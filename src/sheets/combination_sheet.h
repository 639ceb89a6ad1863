#pragma once

#include "sheets/ranged_entry.h"

namespace vellidor::sheets {

class ItemPicker;

// A combination sheet (SheetKind::Combination, SheetKind::QualitativeCombination): a new sheet
// starts without rows, and its number alone is held; rows are picked one by one with the item
// picker laid over the header boxes (ItemPicker), and reach the table with the header at 确认,
// which numbers them 1 .. N in the order of their items' numbers and stores their fee total (0
// without rows). Ranged results are ranged at the pick and flagged and derived as typed, by the
// combination sheet's rules; chosen results start as the member's fixed value. The Delete key
// removes the current row while the sheet is edited.
class CombinationSheet final : public RangedSheet {
public:
    explicit CombinationSheet(Results results);
    ~CombinationSheet() override;

    void built() override;
    AddOutcome add_sheet(const QDateTime& now) override;
    void cell_updating(int column, const QString& new_text) override;
    void cell_text_changed(int column, const QString& text) override;
    void edit_closing() override;
    void rows_saved(const QString& number) override;

private:
    ItemPicker* picker_ = nullptr;
};

}  // namespace vellidor::sheets

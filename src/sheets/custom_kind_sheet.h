#pragma once

#include "sheets/ranged_entry.h"

namespace vellidor::sheets {

// The sheet of a user-defined kind (SheetKind::CustomKind, SheetKind::QualitativeCustomKind): a
// new sheet starts without rows, and a kind picked in the kind box Combo(7) while it is being
// added gives it one row per item of the kind, in item order. Picking again while adding
// replaces the rows, results typed into them included; while a saved sheet is edited a pick
// changes only the kind's name. A kind without items cancels the new sheet after the member's
// set-up message; a name that no kind has any more (renamed or deleted since the list was read)
// is refused, and the box goes back to the kind the rows came from, as it does after a pick
// whose rows could not be stored (the file busy or full). 确认 of a new sheet refuses a kind
// name that is not the one its rows came from. The report title of the kind the sheet read for
// the print names heads the print (kind_print_title).
//
// Ranged results are ranged and flagged as typed, nothing derived. The Delete key removes the
// current row of the result grid while the sheet is edited; 确认 writes the removal, 取消 brings
// the row back.
class CustomKindSheet final : public RangedSheet {
public:
    explicit CustomKindSheet(Results results);
    ~CustomKindSheet() override;

    SheetHeader header() const override;
    void loaded() override;
    AddOutcome add_sheet(const QDateTime& now) override;
    void sheet_added() override;
    void kept_as_new_sheet() override;
    // The pick of the kind the box shows.
    void extra_box_picked() override;
    bool checks_passed() override;

protected:
    std::optional<QString> print_title(db::Connection& conn, const RecordPrint& print) override;

private:
    // The kind a pick stored the new sheet's rows from; empty until one did.
    QString rows_kind_;
};

}  // namespace vellidor::sheets

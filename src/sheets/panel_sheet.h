#pragma once

#include "sheets/ranged_entry.h"

namespace vellidor::sheets {

// A panel sheet (SheetKind::Derived, SheetKind::FlagOnly): 新增 copies the panel's items; a
// typed result takes the item's range for the patient and is flagged against it; on a panel
// with derived items the derived rows are computed from the input rows of the sheet (see
// ResultEntry). The grid's record selector, not the Delete key, removes a row.
class PanelSheet final : public RangedSheet {
public:
    explicit PanelSheet(DerivedItems derived) : RangedSheet(derived) {}

    void key_down(int) override {}
};

}  // namespace vellidor::sheets

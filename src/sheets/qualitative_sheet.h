#pragma once

#include "sheets/sheet_behaviour.h"

namespace vellidor::sheets {

// A qualitative sheet (SheetKind::Qualitative): the family's way throughout. 新增 copies the
// member's items with a negative result each; results are chosen from the result cell's list,
// neither ranged, flagged nor derived; the Delete key removes the current row while the sheet is
// edited; the hepatitis sheets ask for their line of clinical meaning at 打印.
class QualitativeSheet final : public SheetBehaviour {};

}  // namespace vellidor::sheets

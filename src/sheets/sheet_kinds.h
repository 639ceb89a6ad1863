#pragma once

#include "sheets/sheet_catalogue.h"

#include <memory>

namespace vellidor::sheets {

class SheetBehaviour;

// The behaviour of a member of that kind: the one place where a kind is turned into behaviour,
// kept apart from the base class so that the base knows none of its kinds.
std::unique_ptr<SheetBehaviour> make_sheet_behaviour(SheetKind kind);

}  // namespace vellidor::sheets

#pragma once

// How a restore ends where it does not end restored, as the restore's steps name it: the refusal
// of a chosen file is shared with the check of a file against the schema, which lives lower down.

#include "reference/restore_outcomes.h"

namespace vellidor::upkeep {

using reference::AfterFailedRestore;
using reference::RestoreFailed;
using reference::RestoreRefused;

}  // namespace vellidor::upkeep

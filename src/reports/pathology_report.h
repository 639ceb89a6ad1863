#pragma once

#include "platform/report/layout.h"

namespace vellidor::reports {

// The pathology diagnosis sheet: one record of the pathology register under the hospital's name
// (the caller hands it in as l_gsmc; there is no telephone), with the diagnosis and the remark
// in boxes. Its title L_BT and result caption L_JYJG keep their designed texts; the report start
// writes the submission and report times of the record as the result sheets do.
inline constexpr const char* kPathologySheetReport = "Qt_BLzd_Rpt";

report::Layout pathology_sheet_layout();

}  // namespace vellidor::reports

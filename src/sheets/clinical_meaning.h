#pragma once

#include "common/hbv_interpretation.h"

#include <QString>
#include <optional>

class QWidget;

namespace vellidor::sheets {

enum class ClinicalMeaning;

// The line of clinical meaning (Ls_YY) of a print, as far as the user decides it before the
// sheet is read: a print asks its question first and reads the sheet after, with the rows it lays
// out (read_record_for_print).
struct ClinicalMeaningAnswer {
    std::optional<QString> text;  // the line where no reading decides it; none: the designer has no such line
    // The user asked for the interpretation: the line is read from the sheet's results, so counted.
    std::optional<HbvRowCount> interpret;
};

// A member's line: an empty line (one blank) where the member prints one without asking; on the
// hepatitis sheets the question "是否打印临床意义？ " first: No gives the empty line, whatever the
// rows hold, Yes the interpretation of the sheet's first five rows.
ClinicalMeaningAnswer ask_clinical_meaning(ClinicalMeaning member, QWidget* parent);

// The line once the sheet's results were read for an interpretation asked for: its text; or,
// where the sheet has the wrong number of rows or a result that is Null, nothing, the user told
// why (critical message) and the print stopped.
std::optional<QString> interpreted_line(const HbvReading& reading, QWidget* parent);

}  // namespace vellidor::sheets

#pragma once

#include "common/report_text.h"
#include "platform/report/layout.h"

#include <QLine>
#include <QRect>
#include <QString>
#include <QVector>
#include <optional>

namespace vellidor::reports {

// The result-sheet reports: one layout (title, laboratory, test line, patient block, one line per
// result row, then the two times and the two signatures) whose members differ by a row of
// result_sheet_members(). The window that prints hands in everything shown beyond the rows
// (laboratory name, telephone, a title of its own) through labels; the designers read no
// program state.

// The biochemistry result sheet, through which the panel sheets print.
inline constexpr const char* kBiochemistrySheetReport = "SH_SHXL_JY_RPT";
// The full biochemistry panel's result sheet; the combination sheet is reprinted through it too.
inline constexpr const char* kFullPanelSheetReport = "SH_QXJY_RPT";

// One printed column of the result lines: its heading in the page header and its field.
struct ResultColumn {
    QString heading;  // empty: the field stands under the heading before it (an upper bound)
    QRect heading_box;
    QString field;   // element name
    QString column;  // source column
    QRect box;       // in the detail band
    report::Align align = report::Align::Left;
};

// The captions of the patient block whose inner blanks differ between members.
struct PatientCaptions {
    QString sex = QStringLiteral("性       别:");
    QString age = QStringLiteral("年       龄:");
    QString case_number = QStringLiteral("病  例  号:");
    QString bed_number = QStringLiteral("病  床  号:");
};

// What a member does to each result line just before it prints (only the print changes).
enum class LineRule {
    None,             // the line prints as stored
    ResultSheet,      // format_result_row: the transaminase ratio, the albumin ratio, the leading 0
    LeadingZeroOnly,  // only the leading 0 of a result below 1
};

struct ResultSheetMember {
    QString designer;  // registry name
    QString caption;   // title of the preview window
    QString title;     // designed caption of L_BT; a caller may replace it for one print
    PatientCaptions captions;
    QVector<ResultColumn> columns;  // left to right
    std::optional<QLine> range_dash;  // Line36, between the two bounds
    LineRule line_rule = LineRule::None;
    ZeroBefore zero_before = ZeroBefore::TrimmedResult;
    // A sheet without result rows prints its header row alone; false: it prints the bare layout,
    // header fields and both times empty, as the empty print query gives it.
    bool header_without_rows = true;
};

const QVector<ResultSheetMember>& result_sheet_members();
// The member registered under that name (any letter case), or nullptr.
const ResultSheetMember* find_result_sheet_member(const QString& designer);

// A member's whole layout with its handlers: the report start writes the two times of the first
// row (L_sjrq by the submission rule, L_bgrq by the report rule); each result line goes through
// the member's line rule. A row that carries no result columns (the header alone of a sheet
// without result rows) prints no line, not even the dash.
report::Layout result_sheet_layout(const ResultSheetMember& member);

}  // namespace vellidor::reports

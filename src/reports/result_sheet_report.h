#pragma once

#include "common/report_text.h"
#include "platform/report/layout.h"

#include <QLine>
#include <QRect>
#include <QString>
#include <QStringList>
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
// The serum calcium, iron, zinc and phosphorus sheet.
inline constexpr const char* kMineralSheetReport = "XJ_GTXL_BG_RPT";
// The blood-routine sheet, with the power of ten of each unit.
inline constexpr const char* kBloodRoutineSheetReport = "Xj_XCG_BG_rPt";
// The coagulation sheet.
inline constexpr const char* kCoagulationSheetReport = "XJ_XnJy_BG_RPT";
// The hepatitis sheets (five items, series, combination), with the line of the clinical meaning.
inline constexpr const char* kHepatitisSheetReport = "GY_Ygwx_Rpt";
// The other qualitative sheets (rheumatism, immunology user-defined tests), with the test type.
inline constexpr const char* kQualitativeSheetReport = "QT_FSJY_RPT";
// The single text result of the fungal-culture and secretion registers (one register row).
inline constexpr const char* kTextResultSheetReport = "QT_ZdY_TSJY_Rpt";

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
    PowerOfTen,       // "×10" in L_10 before a power of ten in F_B (beishu); nothing without one
};

// What follows "检验项目:" on the test-number line: the value of a source column or a fixed
// text; with neither, the line has no "检验项目:" at all.
struct TestName {
    QString column;
    QString text;
};

// The order of the printed result lines.
enum class RowOrder {
    Item,    // by xc
    Stored,  // as the sheet's rows were written
};

// The frame of the qualitative sheets (item, symbol, result), in centimetres; their members
// differ only in these positions, in the test line and in the line of the clinical meaning.
struct QualitativeFrame {
    double page_header_height = 7.06;
    double number_width = 4.0;  // jydh, from 2.75
    double phone_caption_x = 9.75;
    double phone_x = 10.75;
    double phone_width = 4.75;
    report::Align phone_align = report::Align::Right;
    double caption_x[3] = {1.00, 5.50, 11.00};  // the patient block's three columns
    double value_x[3] = {3.00, 7.75, 12.75};
    double detail_height = 0.87;
    bool clinical_meaning = true;  // Ls_YY, between the rule and the times
    double footer_height = 3.02;
    double times_top = 2.00;  // the submission-time row; the report-time row 0.5 below
    double footer_caption_x[2] = {1.00, 10.25};
    double time_x = 3.00;
    double time_width = 6.25;
    double signer_x = 12.25;
    double footer_rule_top = 0.25;
    // A register's single text result in place of the result lines: no column heads and no rule
    // under them; the result label L_JYJG, designed with this caption, and the result box jyjg.
    std::optional<QString> text_result = std::nullopt;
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
    TestName test_name{.column = QStringLiteral("jyxm_ms"), .text = {}};
    // L_10's box in the detail band (PowerOfTen); F_B stands raised over its right end.
    std::optional<QRect> power_of_ten = std::nullopt;
    // The print rows: the result-table columns beside the header's, and their order.
    QStringList result_columns = {"JYxM", "BsFH",    "Cdz",   "Dw",    "Dj", "BQTS",
                                  "TS_YJ", "JyXm_Sm", "BZ_St", "BZ_En", "xc", "beishu"};
    RowOrder order = RowOrder::Item;
    // The qualitative frame in place of the numeric one.
    std::optional<QualitativeFrame> qualitative = std::nullopt;
};

const QVector<ResultSheetMember>& result_sheet_members();
// The member registered under that name (any letter case), or nullptr.
const ResultSheetMember* find_result_sheet_member(const QString& designer);

// A member's whole layout with its handlers: the report start writes the two times of the first
// row (L_sjrq by the submission rule, L_bgrq by the report rule); each result line goes through
// the member's line rule. A row that carries no result columns (the header alone of a sheet
// without result rows) prints no line, not even the dash or "×10". The captions a caller may
// set: L_BT (the title), l_gsmc and L_phone, and Ls_YY where the frame has it.
report::Layout result_sheet_layout(const ResultSheetMember& member);

}  // namespace vellidor::reports

/*
 * Describes eight result sheets as data and turns each description into a printable layout. A
 * member with a qualitative frame gets the three-column layout in centimetres, any other the
 * numeric layout with units, flags and reference ranges. Both share the handler that writes the
 * report times, and both leave labels such as the laboratory's name empty for prepare_result_sheet
 * to fill. On numeric sheets a second handler may adjust each detail line as it is formatted.
 * Layout and handlers meet only through item names, so a name changed in one place must be changed
 * in the other.
 */
#include "reports/result_sheet_report.h"

#include "common/text.h"
#include "platform/report/engine.h"

#include <algorithm>
#include <iterator>

namespace vellidor::reports {

using report::Align;
using report::Band;
using report::cm;
using report::cm_box;
using report::Font;
using report::font;
using report::label;
using report::field;

namespace {

Font song(double points) { return font(QStringLiteral("宋体"), points); }

Font ming() { return font(QStringLiteral("細明體"), 11.25); }

// These three items are added in numeric_layout and addressed again in line_rule; the shared
// constants keep both sides on the same names.
const QString kDash = QStringLiteral("Line36");
const QString kTimes = QStringLiteral("L_10");
const QString kPower = QStringLiteral("F_B");

// The columns of the numeric sheets: item, symbol, result, unit, flag and the range's two bounds.
// The result box ends a little before the unit's, so a right-aligned value never runs into its unit.
QVector<ResultColumn> numeric_columns() {
    // The result box ends at 3827 + 879 = 4706 and the unit starts at 4819. The last column has an
    // empty heading because the one before it, 参考范围, stands over both bounds; the page header
    // skips empty headings.
    return {
        {"检验项目", {709, 3969, 1842, 283}, "Field25", "jyxm", {709, 0, 2126, 283}, Align::Left},
        {"符号", {2976, 3969, 709, 283}, "Field27", "bsfh", {2835, 0, 1134, 283}, Align::Centre},
        {"测定值", {3969, 3969, 708, 283}, "Field29", "cdz", {3827, 0, 879, 283}, Align::Right},
        {"单位", {4961, 3969, 567, 283}, "Field52", "dw", {4819, 0, 992, 283}, Align::Left},
        {"提示", {5811, 3969, 567, 283}, "Field51", "bqts", {5811, 0, 567, 283}, Align::Centre},
        {"参考范围", {6803, 3969, 1843, 283}, "Field53", "bz_st", {6520, 0, 992, 283}, Align::Left},
        {"", {}, "Field54", "bz_en", {7512, 0, 1275, 283}, Align::Right},
    };
}

// The numeric columns with room between the result and the unit for "×10" and its power.
QVector<ResultColumn> blood_routine_columns() {
    // The indexes rely on the order in numeric_columns: 2 is the result, 3 the unit. The result
    // now ends at 3686 + 850 = 4536, where the member's power_of_ten box begins, and the unit
    // moves right to 5125. Inserting a column before these would shift the wrong boxes.
    QVector<ResultColumn> c = numeric_columns();
    c[2].box = {3686, 0, 850, 283};  // cdz
    c[3].box = {5125, 0, 686, 283};  // dw
    c[3].heading_box = {5125, 3969, 567, 283};
    return c;
}

// "检验项目:" and the test type after it, where the member prints one.
struct TestNameBoxes {
    QRect caption;
    Font caption_font;
    Align caption_align;
    QRect value;
    Font value_font;
};

// A column takes precedence over a fixed text, and with neither the caption is left out too, so no
// caption stands without a value.
void add_test_name(Band& ph, const TestName& name, const TestNameBoxes& at) {
    if (name.column.isEmpty() && name.text.isEmpty()) return;
    ph.add(label("Label88", "检验项目:", at.caption, at.caption_font, at.caption_align));
    if (!name.column.isEmpty()) ph.add(field("Field57", name.column, at.value, at.value_font));
    else ph.add(report::text(name.text, at.value, at.value_font));
}

void add_page_header(Band& ph, const ResultSheetMember& m) {
    ph.height = 4485;
    // The designed title, which prepare_result_sheet replaces only when the print brings its own.
    // The laboratory's name and the telephone below start empty and are set for each print.
    ph.add(label("L_BT", m.title, {425, 992, 8504, 567}, song(21.75), Align::Centre));
    ph.add(label("l_gsmc", {}, {425, 1701, 8504, 283}, song(12), Align::Centre));
    ph.add(label("Label94", "检验单号:", {567, 2409, 1134, 284}, song(9.75)));
    ph.add(field("Field46", "jydh", {1701, 2409, 1559, 284}, song(9.75)));
    add_test_name(ph, m.test_name, {{3260, 2409, 992, 284}, song(9), Align::Left, {4110, 2409, 1843, 284}, song(9.75)});
    ph.add(label("Label86", "电话:", {5953, 2409, 567, 284}, song(9)));
    ph.add(label("L_phone", {}, {6378, 2409, 2551, 284}, song(9), Align::Right));
    ph.add(report::line("Line1", {425, 2693}, {8929, 2693}));

    // The patient block: three rows of caption and value.
    struct Pair {
        const char* caption_name;
        QString caption;
        const char* field_name;
        const char* column;
        QRect caption_box;
        QRect field_box;
        Align align;
    };
    // Only sex, age, case number and bed number have captions that vary by member, as the blood
    // routine sheet uses; the other five are the same on each numeric sheet.
    const PatientCaptions& c = m.captions;
    const Pair pairs[] = {
        {"Label30", "患者姓名:", "Field20", "hzxm", {709, 2835, 1134, 283}, {1843, 2835, 1275, 283}, Align::Left},
        {"Label32", "病区名称:", "Field40", "bmmc", {3260, 2835, 1134, 283}, {4394, 2835, 1984, 283}, Align::Left},
        {"Label34", "送检材料:", "Field43", "sjcl", {6378, 2835, 1134, 283}, {7228, 2835, 1418, 283}, Align::Right},
        {"Label33", c.sex, "Field22", "xb", {709, 3118, 1134, 284}, {1843, 3118, 425, 284}, Align::Left},
        {"Label90", c.case_number, "Field41", "blh", {3260, 3118, 1134, 284}, {4394, 3118, 1417, 284}, Align::Left},
        {"Label92", "临床诊断:", "Field44", "lczd", {6378, 3118, 1134, 284}, {7228, 3118, 1418, 284}, Align::Right},
        {"Label89", c.age, "Field38", "nl", {709, 3402, 1134, 283}, {1843, 3402, 425, 283}, Align::Left},
        {"Label91", c.bed_number, "Field42", "bch", {3260, 3402, 1134, 283}, {4394, 3402, 1417, 283}, Align::Left},
        {"Label93", "送检医师:", "Field45", "sjys", {6378, 3402, 1134, 283}, {7512, 3402, 1134, 283}, Align::Right},
    };
    for (const Pair& p : pairs) {
        ph.add(label(p.caption_name, p.caption, p.caption_box, ming()));
        ph.add(field(p.field_name, p.column, p.field_box, ming(), p.align));
    }
    // Placed at 1843 + 425 = 2268, right against the end of the age field, so widening the age
    // field means moving this one.
    ph.add(field("Field39", "sy", {2268, 3402, 283, 283}, ming()));

    // The column headings between two heavier rules.
    ph.add(report::line("Line34", {425, 3827}, {8929, 3827}).styled(report::LineStyle::Solid, 30));
    for (const ResultColumn& col : m.columns)
        if (!col.heading.isEmpty()) ph.add(report::text(col.heading, col.heading_box, ming(), Align::Centre));
    ph.add(report::line("Line2", {425, 4394}, {8929, 4394}).styled(report::LineStyle::Solid, 30));
}

// The source column's field among the member's columns; empty when the member prints none.
QString field_of(const ResultSheetMember& m, const char* column) {
    // Maps a data column to the name of the layout item that prints it, for example cdz to
    // Field29, because the handler reads and writes items by layout name. Case is ignored, as
    // column names are spelled in mixed case in this file.
    for (const ResultColumn& col : m.columns)
        if (col.column.compare(QLatin1String(column), Qt::CaseInsensitive) == 0) return col.field;
    return {};
}

// Builds the handler for one detail line. Everything it needs from the member is resolved here and
// captured by value, so the handler keeps no reference to the member and does not search the
// columns again for each line.
report::Handler line_rule(const ResultSheetMember& m) {
    struct Fields {
        QString item, result, flag, lower, upper;
    };
    const Fields f{field_of(m, "jyxm"), field_of(m, "cdz"), field_of(m, "bqts"), field_of(m, "bz_st"),
                   field_of(m, "bz_en")};
    const bool dash = m.range_dash.has_value();
    const LineRule rule = m.line_rule;
    const ZeroBefore where = m.zero_before;
    return [f, dash, rule, where](report::FormatContext& c) {
        // A print-data row always carries the item column, null or not; the header alone of a
        // sheet without result rows does not.
        const bool result_line = c.value(QStringLiteral("jyxm")).isValid();
        // A header row printed alone must not show a dash between two bounds that are not there,
        // so the dash starts from whether this is a result line, and the rule below can only take
        // it away.
        bool dash_shown = result_line;
        if (rule == LineRule::ResultSheet) {
            // The five printed texts are judged together and four are written back; the item is
            // only read. All five are read before the first is overwritten, so the rule sees the
            // stored values.
            const ResultLine line = format_result_row(
                {c.text(f.item), c.text(f.result), c.text(f.flag), c.text(f.lower), c.text(f.upper)}, where);
            c.set_text(f.result, line.result);
            c.set_text(f.flag, line.flag);
            c.set_text(f.lower, line.lower);
            c.set_text(f.upper, line.upper);
            dash_shown = dash_shown && line.dash_shown;
        } else if (rule == LineRule::LeadingZeroOnly) {
            // Flag and bounds stay as stored here, and the dash stays on for each result line.
            c.set_text(f.result, result_with_leading_zero(c.text(f.result), where));
        } else if (rule == LineRule::PowerOfTen) {
            // The unit's power of ten stands raised after "×10"; a row without one prints none.
            c.set_text(kTimes, trim_blanks(c.text(kPower)).isEmpty() ? QStringLiteral(" ") : QStringLiteral("×10"));
        }
        // Set on each line, to true as well as to false, so that a line's dash depends on its own
        // values and not on the line before.
        if (dash) c.set_visible(kDash, dash_shown);
    };
}

// The two time labels stay empty here and are filled at report start by write_report_times; the
// signers are plain fields.
void add_group_footer(Band& gf) {
    gf.height = 960;
    gf.add(report::line("Line37", {425, 142}, {8929, 142}));
    gf.add(label("Label103", "送检时间:", {705, 285, 1275, 285}, song(11.25), Align::Centre));
    gf.add(label("L_sjrq", {}, {1843, 283, 3118, 284}, song(11.25)));
    gf.add(label("Label105", "检验者:", {5669, 283, 1134, 284}, song(11.25), Align::Centre));
    gf.add(field("Field56", "jyz", {6803, 283, 992, 284}, song(11.25)));
    gf.add(label("Label102", "报告时间:", {705, 570, 1275, 285}, song(11.25), Align::Centre));
    gf.add(label("L_bgrq", {}, {1843, 567, 3118, 283}, song(11.25)));
    gf.add(label("Label104", "校对者:", {5669, 567, 1134, 283}, song(11.25), Align::Centre));
    gf.add(field("Field55", "jdz", {6803, 567, 992, 283}, song(11.25)));
}

// The times of the first row; with no row both stay empty.
void write_report_times(report::FormatContext& c) {
    // The numeric and the qualitative footers use the same two label names, which is why one
    // handler serves both layouts.
    c.set_text(QStringLiteral("L_sjrq"), report_time_label(c.value(QStringLiteral("sjrq")), ReportTimeRule::Submission));
    c.set_text(QStringLiteral("L_bgrq"), report_time_label(c.value(QStringLiteral("bgrq")), ReportTimeRule::Report));
}

// Detail items are added before the handler is attached, and the dash and the power only where the
// member has them. The handler checks the same settings, so it does not address an item that was
// left out.
report::Layout numeric_layout(const ResultSheetMember& member) {
    report::Layout l;
    l.caption = member.caption;
    l.print_width = 9105;
    add_page_header(l.page_header, member);

    l.detail.height = 315;
    for (const ResultColumn& col : member.columns) l.detail.add(field(col.field, col.column, col.box, song(11.25), col.align));
    if (member.range_dash) l.detail.add(report::line(kDash, member.range_dash->p1(), member.range_dash->p2()));
    if (member.power_of_ten) {
        // The power, half a line high in smaller type, overlaps the right end of "×10".
        const QRect times = *member.power_of_ten;
        // With the blood routine box at 4536 and 397 wide, QRect::right() is 4932, so the power
        // starts at 4910. Its 200 units end at 5110, just short of the unit at 5125.
        l.detail.add(label(kTimes, {}, times, song(11.25), Align::Right));
        l.detail.add(field(kPower, QStringLiteral("beishu"), {times.right() - 22, times.top(), 200, times.height() / 2},
                           song(8.25)));
    }
    // A dash alone is reason enough for the handler: the coagulation sheet has LineRule::None but
    // keeps its range dash, which must still be hidden when only the header row is printed.
    if (member.range_dash || member.line_rule != LineRule::None) l.detail.on_format = line_rule(member);

    add_group_footer(l.group1.footer);
    l.report_start = write_report_times;
    return l;
}

// ---- the qualitative frame: item, symbol and result, positions in centimetres

void add_qualitative_page_header(Band& ph, const ResultSheetMember& m, const QualitativeFrame& q) {
    ph.height = cm(q.page_header_height);
    ph.add(label("L_BT", m.title, cm_box(0.75, 1.00, 15.00, 1.00), song(21.75), Align::Centre));
    ph.add(label("l_gsmc", {}, cm_box(0.75, 2.25, 15.00, 0.50), song(12), Align::Centre));
    ph.add(label("Label94", "检验单号:", cm_box(0.75, 3.50, 2.00, 0.50), song(9.75), Align::Centre));
    ph.add(field("Field46", "jydh", cm_box(2.75, 3.50, q.number_width, 0.50), song(9.75)));
    // The value's box is whatever lies between 7.50 and the telephone caption: with the caption at
    // 10.75 it is 3.25 cm wide. A frame must therefore keep phone_caption_x above 7.50.
    add_test_name(ph, m.test_name,
                  {cm_box(5.50, 3.50, 2.00, 0.50), song(9.75), Align::Centre,
                   cm_box(7.50, 3.50, q.phone_caption_x - 7.50, 0.50), song(9.75)});
    ph.add(label("Label86", "电话:", cm_box(q.phone_caption_x, 3.50, q.phone_x - q.phone_caption_x, 0.50), song(9)));
    ph.add(label("L_phone", {}, cm_box(q.phone_x, 3.50, q.phone_width, 0.50), song(9), q.phone_align));
    ph.add(report::hline("Line1", cm(0.75), cm(4.00), cm(15.00)));

    // The patient block: three rows of three caption-and-value pairs; the third column's values
    // stand right-aligned in boxes 2.5 cm wide.
    const PatientCaptions& c = m.captions;
    // Indexed by column first and row second, so each inner list reads down the page. The columns
    // table below must keep the same arrangement, or captions and values no longer match.
    const QString captions[3][3] = {{"患者姓名:", c.sex, c.age},
                                    {"病区名称:", c.case_number, c.bed_number},
                                    {"送检材料:", "临床诊断:", "送检医师:"}};
    const char* columns[3][3] = {{"hzxm", "xb", "nl"}, {"bmmc", "blh", "bch"}, {"sjcl", "lczd", "sjys"}};
    // The first two columns of values reach to the next column's caption. In the 抗"O" sheet's
    // frame that gives 6.00 - 3.00 = 3.00 and 11.50 - 8.00 = 3.50 cm.
    const double value_width[3] = {q.caption_x[1] - q.value_x[0], q.caption_x[2] - q.value_x[1], 2.50};
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row) {
            const double top = 4.25 + 0.50 * row;
            ph.add(report::text(captions[col][row], cm_box(q.caption_x[col], top, q.value_x[col] - q.caption_x[col], 0.50),
                                ming()));
            // The age leaves room for its unit beside it.
            const double width = col == 0 && row == 2 ? 0.75 : value_width[col];
            ph.add(field(QStringLiteral("F_") + QLatin1String(columns[col][row]), QLatin1String(columns[col][row]),
                         cm_box(q.value_x[col], top, width, 0.50), ming(), col == 2 ? Align::Right : Align::Left));
        }
    }
    // Continues the age: 0.75 to the right is the narrowed width of the age field, and 5.25 is the
    // top of the third row, 4.25 + 2 × 0.50.
    ph.add(field("F_sy", "sy", cm_box(q.value_x[0] + 0.75, 5.25, 1.00, 0.50), ming()));
    ph.add(report::hline("Line2", cm(0.75), cm(6.00), cm(15.00)));
    for (const ResultColumn& col : m.columns)
        if (!col.heading.isEmpty()) ph.add(report::text(col.heading, col.heading_box, ming(), Align::Centre));
    // A text result takes the place of the result lines. The return skips Line3, which at 7.00
    // would run along the top edge of the result box; that box ends at 10.00, so the page header
    // must be higher than that.
    if (q.text_result) {
        ph.add(label("L_JYJG", *q.text_result, cm_box(1.00, 6.50, 4.00, 0.50), ming()));
        ph.add(field("F_jyjg", "jyjg", cm_box(2.75, 7.00, 12.00, 3.00), song(18)).wrapped());
        return;
    }
    ph.add(report::hline("Line3", cm(0.75), cm(7.00), cm(15.00)));
}

// Positions come from the frame, because the rule and the times move up when there is no line for
// the clinical meaning. That label exists only in frames that ask for it; prepare_result_sheet
// gives it its text.
void add_qualitative_group_footer(Band& gf, const QualitativeFrame& q) {
    gf.height = cm(q.footer_height);
    gf.add(report::hline("Line37", cm(0.75), cm(q.footer_rule_top), cm(15.00)));
    // Printed as the caller hands it in: empty or one blank is an empty line.
    if (q.clinical_meaning) gf.add(label("Ls_YY", {}, cm_box(1.00, 0.50, 14.50, 1.00), song(9.75)).wrapped());
    const struct {
        double top;
        const char* time_caption;
        const char* time_label;
        const char* signer_caption;
        const char* signer;
    } rows[] = {{q.times_top, "送检时间:", "L_sjrq", "检验者:", "jyz"},
                {q.times_top + 0.50, "报告时间:", "L_bgrq", "校对者:", "jdz"}};
    // Each row pairs a time with a signer, the second 0.50 below the first. With times_top at 1.25
    // the rows stand at 1.25 and 1.75 and end at 2.25, inside a footer of 2.41.
    for (const auto& r : rows) {
        gf.add(report::text(r.time_caption, cm_box(q.footer_caption_x[0], r.top, 2.00, 0.50), song(11.25), Align::Centre));
        gf.add(label(r.time_label, {}, cm_box(q.time_x, r.top, q.time_width, 0.50), song(11.25)));
        gf.add(report::text(r.signer_caption, cm_box(q.footer_caption_x[1], r.top, 2.00, 0.50), song(11.25), Align::Centre));
        gf.add(field(QStringLiteral("F_") + QLatin1String(r.signer), QLatin1String(r.signer),
                     cm_box(q.signer_x, r.top, 2.50, 0.50), song(11.25)));
    }
}

report::Layout qualitative_layout(const ResultSheetMember& member) {
    // The frame must be present, since reading an empty optional is undefined; result_sheet_layout
    // checks it before coming here.
    const QualitativeFrame& q = *member.qualitative;
    report::Layout l;
    l.caption = member.caption;
    l.print_width = cm(16.50);
    add_qualitative_page_header(l.page_header, member, q);
    l.detail.height = cm(q.detail_height);
    // No on_format handler is attached, so these sheets print the stored values unchanged, without
    // zero rules or flags.
    for (const ResultColumn& col : member.columns) l.detail.add(field(col.field, col.column, col.box, song(11.25), col.align));
    add_qualitative_group_footer(l.group1.footer, q);
    l.report_start = write_report_times;
    return l;
}

// Item, symbol and result: the column heads at 6.25 cm in the page header, the fields 0.25 cm
// into the detail line.
QVector<ResultColumn> qualitative_columns(const double head_x[3], const double head_width[3], const double x[3],
                                          const double width[3]) {
    // Entry i of all these arrays describes the same column. The array parameters are plain
    // pointers to the compiler, so each caller must pass three elements itself. The headings run
    // from 6.25 to 6.75, between the rules at 6.00 and 7.00.
    const char* headings[3] = {"检验项目", "表示符号", "检验结果"};
    const char* fields[3] = {"Field25", "Field27", "Field29"};
    const char* columns[3] = {"jyxm", "bsfh", "cdz"};
    QVector<ResultColumn> out;
    for (int i = 0; i < 3; ++i)
        out.append({headings[i], cm_box(head_x[i], 6.25, head_width[i], 0.50), fields[i], columns[i],
                    cm_box(x[i], 0.25, width[i], 0.50), i == 0 ? Align::Left : Align::Centre});
    return out;
}

}  // namespace

// Built once on first use and constant afterwards, so references and pointers to members stay
// valid; the registered designers and find_result_sheet_member rely on that. Most members start as
// a copy of another and change what differs, so an edit to the biochemistry or hepatitis sheet
// carries over to its copies wherever they do not override it.
const QVector<ResultSheetMember>& result_sheet_members() {
    static const QVector<ResultSheetMember> members = [] {
        // The dash from 7228 to 7795 crosses 7512, where the box of the lower bound ends and that
        // of the upper begins. The bounds are aligned to the outer sides, which leaves the middle
        // to the dash.
        const ResultSheetMember biochemistry{
            .designer = kBiochemistrySheetReport,
            .caption = QStringLiteral("生化系列检验报告单"),
            .title = QStringLiteral("临床化学检验报告单"),
            .captions = {},
            .columns = numeric_columns(),
            .range_dash = QLine(7228, 142, 7795, 142),
            .line_rule = LineRule::ResultSheet,
            .zero_before = ZeroBefore::TrimmedResult,
        };
        // Laid out and ruled as the biochemistry sheet; a sheet without result rows prints no
        // patient and no times, only what the layout holds.
        ResultSheetMember full_panel = biochemistry;
        full_panel.designer = kFullPanelSheetReport;
        full_panel.caption = QStringLiteral("生化全项检验报告单");
        // With this off, read_result_sheet_rows returns the empty set at once instead of reading
        // the header row alone.
        full_panel.header_without_rows = false;

        // The clinical numeric sheets: the biochemistry layout and times, their own lines.
        const QStringList clinical_columns = {"JYxM", "BsFH",    "Cdz",   "Dw",   "Dj",
                                              "BQTS", "TS_YJ", "JyXm_Sm", "BZ_St", "BZ_En"};
        // The title is not overridden, so the sheet prints the biochemistry title under its own
        // caption.
        ResultSheetMember minerals = biochemistry;
        minerals.designer = kMineralSheetReport;
        minerals.caption = QStringLiteral("血清钙铁锌磷检验");
        minerals.line_rule = LineRule::LeadingZeroOnly;
        minerals.zero_before = ZeroBefore::StoredResult;
        minerals.test_name = {.column = {}, .text = QStringLiteral("钙铁锌磷等检验")};
        minerals.result_columns = clinical_columns;
        // Makes the print query sort by the result table's rowid; RowOrder::Item would sort by xc.
        minerals.order = RowOrder::Stored;

        // Result columns, row order and range dash are kept from the biochemistry sheet; only the
        // look and the line rule change.
        ResultSheetMember blood = biochemistry;
        blood.designer = kBloodRoutineSheetReport;
        blood.caption = QStringLiteral("血常规检验报告单");
        blood.title = QStringLiteral("血常规检验报告单");
        blood.captions = {.sex = QStringLiteral("性    别:"),
                          .age = QStringLiteral("年    龄:"),
                          .case_number = QStringLiteral("病 例 号:"),
                          .bed_number = QStringLiteral("病 床 号:")};
        blood.columns = blood_routine_columns();
        blood.line_rule = LineRule::PowerOfTen;
        blood.test_name = {};
        // Starts at 4536, the right end of the narrowed result box in blood_routine_columns, and
        // ends before the unit at 5125; the three must be moved together.
        blood.power_of_ten = QRect(4536, 0, 397, 283);

        ResultSheetMember coagulation = biochemistry;
        coagulation.designer = kCoagulationSheetReport;
        coagulation.caption = QStringLiteral("血凝检验报告单");
        coagulation.title = QStringLiteral("临 床 检 验 报 告 单");
        coagulation.line_rule = LineRule::None;
        // The test name comes from the result rows, through JyXm_Sm in clinical_columns, so a
        // header row printed alone has no value for it.
        coagulation.test_name = {.column = QStringLiteral("jyxm_sm"), .text = {}};
        coagulation.result_columns = clinical_columns;
        coagulation.order = RowOrder::Stored;

        // The qualitative sheets: item, symbol and result as stored, in the order written.
        const double hepatitis_heads[3] = {1.50, 6.00, 11.75};
        const double hepatitis_head_widths[3] = {3.00, 3.75, 3.25};
        const double hepatitis_fields[3] = {1.00, 5.75, 11.50};
        const double hepatitis_widths[3] = {4.50, 4.00, 3.25};
        const ResultSheetMember hepatitis{
            .designer = kHepatitisSheetReport,
            .caption = QStringLiteral("乙肝五项检验报告单"),
            .title = QStringLiteral("乙肝五项检验报告单"),
            .captions = {},
            .columns = qualitative_columns(hepatitis_heads, hepatitis_head_widths, hepatitis_fields, hepatitis_widths),
            .range_dash = std::nullopt,
            .line_rule = LineRule::None,
            .zero_before = ZeroBefore::TrimmedResult,
            .header_without_rows = true,
            .test_name = {},
            .power_of_ten = std::nullopt,
            .result_columns = {"xc", "JYxM", "BsFH", "Cdz"},
            .order = RowOrder::Stored,
            .qualitative = QualitativeFrame{},
        };

        const double other_heads[3] = {1.25, 8.00, 12.25};
        const double other_head_widths[3] = {3.00, 2.75, 3.25};
        const double other_fields[3] = {1.25, 8.00, 12.25};
        const double other_widths[3] = {6.50, 2.75, 3.25};
        // Starts from the frame's default values; what is not assigned below, such as time_x and
        // footer_rule_top, keeps its default.
        QualitativeFrame other_frame;
        other_frame.page_header_height = 7.14;
        other_frame.number_width = 2.75;
        other_frame.phone_caption_x = 10.75;
        other_frame.phone_x = 11.50;
        other_frame.phone_width = 4.25;
        other_frame.phone_align = Align::Left;
        const double other_captions[3] = {1.00, 6.00, 11.50};
        const double other_values[3] = {3.00, 8.00, 13.00};
        // Built-in arrays cannot be assigned, hence the copies; source and target both hold one
        // value for each of the three columns.
        std::copy(std::begin(other_captions), std::end(other_captions), other_frame.caption_x);
        std::copy(std::begin(other_values), std::end(other_values), other_frame.value_x);
        other_frame.detail_height = 0.93;
        other_frame.clinical_meaning = false;
        other_frame.footer_height = 2.41;
        other_frame.times_top = 1.25;
        other_frame.footer_caption_x[1] = 10.00;
        other_frame.time_width = 5.00;
        other_frame.signer_x = 12.00;
        ResultSheetMember qualitative = hepatitis;
        qualitative.designer = kQualitativeSheetReport;
        qualitative.caption = QStringLiteral("抗\"O\"类风湿免疫检验报告单");
        qualitative.title = QStringLiteral("临床化学检验报告单");
        qualitative.columns = qualitative_columns(other_heads, other_head_widths, other_fields, other_widths);
        // Unlike jyxm_sm, this column is among the header columns of the print query, so the test
        // name also prints when the sheet has no result rows.
        qualitative.test_name = {.column = QStringLiteral("jyxm_ms"), .text = {}};
        qualitative.qualitative = other_frame;

        // The registers' single text result: the frame of the qualitative sheet with the result
        // box in place of the lines, and the times right under the rule.
        ResultSheetMember text_result = qualitative;
        text_result.designer = kTextResultSheetReport;
        text_result.caption = QStringLiteral("真菌检验—报表输出");
        // Without columns there are no headings and no detail fields; the result is printed by the
        // jyjg field in the page header.
        text_result.columns = {};
        text_result.result_columns = {};
        // Copied from the qualitative frame, so the telephone and number positions carry over; the
        // assignments below replace only what the text result moves.
        QualitativeFrame text_frame = other_frame;
        text_frame.page_header_height = 10.21;
        const double text_captions[3] = {1.00, 5.75, 11.50};
        const double text_values[3] = {3.00, 7.75, 13.00};
        std::copy(std::begin(text_captions), std::end(text_captions), text_frame.caption_x);
        std::copy(std::begin(text_values), std::end(text_values), text_frame.value_x);
        // The detail line has nothing to print, so it takes no room and the footer follows the
        // result box directly.
        text_frame.detail_height = 0;
        text_frame.footer_height = 1.24;
        text_frame.footer_rule_top = 0.00;
        text_frame.times_top = 0.25;
        text_frame.footer_caption_x[0] = 0.75;
        text_frame.footer_caption_x[1] = 10.50;
        text_frame.time_x = 2.75;
        text_frame.signer_x = 12.50;
        // Setting this text is what switches the page header to the result box; it also serves as
        // the designed caption L_JYJG.
        text_frame.text_result = QStringLiteral("培养结果：");
        text_result.qualitative = text_frame;

        return QVector<ResultSheetMember>{biochemistry, full_panel, minerals, blood, coagulation, hepatitis, qualitative,
                                          text_result};
    }();
    return members;
}

// Surrounding blanks and case in the given name are ignored. Returns nullptr for a designer
// outside the family, so callers must check; print_member in result_sheet_print.cpp then falls
// back to the biochemistry sheet.
const ResultSheetMember* find_result_sheet_member(const QString& designer) {
    for (const ResultSheetMember& m : result_sheet_members())
        if (m.designer.compare(designer.trimmed(), Qt::CaseInsensitive) == 0) return &m;
    return nullptr;
}

// The presence of a frame alone decides the kind of layout, so a copy of a qualitative member
// stays qualitative unless its frame is cleared.
report::Layout result_sheet_layout(const ResultSheetMember& member) {
    return member.qualitative ? qualitative_layout(member) : numeric_layout(member);
}

}  // namespace vellidor::reports

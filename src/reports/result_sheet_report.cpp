#include "reports/result_sheet_report.h"

#include "platform/report/engine.h"

namespace vellidor::reports {

using report::Align;
using report::Band;
using report::Font;
using report::font;
using report::label;
using report::field;

namespace {

Font song(double points) { return font(QStringLiteral("宋体"), points); }

Font ming() { return font(QStringLiteral("細明體"), 11.25); }

const QString kDash = QStringLiteral("Line36");

// The columns of the numeric sheets: item, symbol, result, unit, flag and the range's two bounds.
QVector<ResultColumn> numeric_columns() {
    return {
        {"检验项目", {709, 3969, 1842, 283}, "Field25", "jyxm", {709, 0, 2126, 283}, Align::Left},
        {"符号", {2976, 3969, 709, 283}, "Field27", "bsfh", {2835, 0, 1134, 283}, Align::Centre},
        {"测定值", {3969, 3969, 708, 283}, "Field29", "cdz", {3827, 0, 992, 283}, Align::Right},
        {"单位", {4961, 3969, 567, 283}, "Field52", "dw", {4819, 0, 992, 283}, Align::Left},
        {"提示", {5811, 3969, 567, 283}, "Field51", "bqts", {5811, 0, 567, 283}, Align::Centre},
        {"参考范围", {6803, 3969, 1843, 283}, "Field53", "bz_st", {6520, 0, 992, 283}, Align::Left},
        {"", {}, "Field54", "bz_en", {7512, 0, 1275, 283}, Align::Right},
    };
}

void add_page_header(Band& ph, const ResultSheetMember& m) {
    ph.height = 4485;
    ph.add(label("L_BT", m.title, {425, 992, 8504, 567}, song(21.75), Align::Centre));
    ph.add(label("l_gsmc", {}, {425, 1701, 8504, 283}, song(12), Align::Centre));
    ph.add(label("Label94", "检验单号:", {567, 2409, 1134, 284}, song(9.75)));
    ph.add(field("Field46", "jydh", {1701, 2409, 1559, 284}, song(9.75)));
    ph.add(label("Label88", "检验项目:", {3260, 2409, 992, 284}, song(9)));
    ph.add(field("Field57", "jyxm_ms", {4110, 2409, 1843, 284}, song(9.75)));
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
    ph.add(field("Field39", "sy", {2268, 3402, 283, 283}, ming()));

    // The column headings between two heavier rules.
    ph.add(report::line("Line34", {425, 3827}, {8929, 3827}).styled(report::LineStyle::Solid, 30));
    for (const ResultColumn& col : m.columns)
        if (!col.heading.isEmpty()) ph.add(report::text(col.heading, col.heading_box, ming(), Align::Centre));
    ph.add(report::line("Line2", {425, 4394}, {8929, 4394}).styled(report::LineStyle::Solid, 30));
}

// The source column's field among the member's columns; empty when the member prints none.
QString field_of(const ResultSheetMember& m, const char* column) {
    for (const ResultColumn& col : m.columns)
        if (col.column.compare(QLatin1String(column), Qt::CaseInsensitive) == 0) return col.field;
    return {};
}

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
        bool dash_shown = result_line;
        if (rule == LineRule::ResultSheet) {
            const ResultLine line = format_result_row(
                {c.text(f.item), c.text(f.result), c.text(f.flag), c.text(f.lower), c.text(f.upper)}, where);
            c.set_text(f.result, line.result);
            c.set_text(f.flag, line.flag);
            c.set_text(f.lower, line.lower);
            c.set_text(f.upper, line.upper);
            dash_shown = dash_shown && line.dash_shown;
        } else if (rule == LineRule::LeadingZeroOnly) {
            c.set_text(f.result, result_with_leading_zero(c.text(f.result), where));
        }
        if (dash) c.set_visible(kDash, dash_shown);
    };
}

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
    c.set_text(QStringLiteral("L_sjrq"), report_time_label(c.value(QStringLiteral("sjrq")), ReportTimeRule::Submission));
    c.set_text(QStringLiteral("L_bgrq"), report_time_label(c.value(QStringLiteral("bgrq")), ReportTimeRule::Report));
}

}  // namespace

const QVector<ResultSheetMember>& result_sheet_members() {
    static const QVector<ResultSheetMember> members = [] {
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
        full_panel.header_without_rows = false;
        return QVector<ResultSheetMember>{biochemistry, full_panel};
    }();
    return members;
}

const ResultSheetMember* find_result_sheet_member(const QString& designer) {
    for (const ResultSheetMember& m : result_sheet_members())
        if (m.designer.compare(designer.trimmed(), Qt::CaseInsensitive) == 0) return &m;
    return nullptr;
}

report::Layout result_sheet_layout(const ResultSheetMember& member) {
    report::Layout l;
    l.caption = member.caption;
    l.print_width = 9105;
    add_page_header(l.page_header, member);

    l.detail.height = 315;
    for (const ResultColumn& col : member.columns) l.detail.add(field(col.field, col.column, col.box, song(11.25), col.align));
    if (member.range_dash) l.detail.add(report::line(kDash, member.range_dash->p1(), member.range_dash->p2()));
    if (member.range_dash || member.line_rule != LineRule::None) l.detail.on_format = line_rule(member);

    add_group_footer(l.group1.footer);
    l.report_start = write_report_times;
    return l;
}

}  // namespace vellidor::reports

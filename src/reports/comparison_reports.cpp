/*
 * Lays out two comparison reports, one numeric and one qualitative, and fills them for a print.
 * Each layout function builds its bands with the shared helpers, giving them its own positions,
 * and register_comparison_designers ties it to a report name. That registration has to come first,
 * since prepare_comparison looks the designer up by this name, sets its labels and hands it the
 * connection and the query. Labels are found by name and fields by column name, so the names in
 * the helpers, in prepare_comparison and in the query must agree.
 */
#include "reports/comparison_reports.h"

#include "platform/report/designer.h"
#include "platform/report/engine.h"
#include "platform/report/registry.h"
#include "reports/statistics_reports.h"

namespace vellidor::reports {

using report::Align;
using report::Band;
using report::Font;
using report::field;
using report::hline;
using report::label;
using report::page_count;
using report::text;

namespace {

Font song(double points, bool bold = false) { return report::font(QStringLiteral("宋体"), points, bold); }
Font ming() { return report::font(QStringLiteral("細明體"), 11.25); }

const QString kSubmissionFormat = QStringLiteral("m/d/yyyy h:mm");

// The page header: title, laboratory, telephone and fax, the period and the count.
struct HeaderPlace {
    // Both layouts fill this by position with twenty numbers in the order declared. All are int,
    // so a swapped pair still compiles and shows only in the printed page. Note that to_w comes
    // before to, while the other widths follow their left.
    int height, left, title_top, lab_top, phone_top, period_top, rule_top;
    int phone_caption, phone, fax_caption, fax;
    int from_caption, from, from_w, to_caption, to_w, to, count_caption, count, count_w;
};

void add_page_header(Band& ph, const HeaderPlace& p) {
    ph.height = p.height;
    // The labels are made with an empty text and get it by name from prepare_comparison; the text
    // elements beside them are fixed captions.
    ph.add(label(QStringLiteral("L_BT"), {}, {p.left, p.title_top, 8787, 567}, song(18, true), Align::Centre));
    ph.add(label(QStringLiteral("l_gsmc"), {}, {p.left, p.lab_top, 8787, 284}, song(10.5), Align::Centre));
    ph.add(text(QStringLiteral("电话:"), {p.phone_caption, p.phone_top, 567, 284}, song(9.75)));
    ph.add(label(QStringLiteral("L_phone"), {}, {p.phone, p.phone_top, 1701, 284}, song(9.75)));
    ph.add(text(QStringLiteral("传真:"), {p.fax_caption, p.phone_top, 567, 284}, song(9.75)));
    ph.add(label(QStringLiteral("l_fax"), {}, {p.fax, p.phone_top, 1559, 284}, song(9.75)));
    ph.add(text(QStringLiteral("统计日期:自"), {p.from_caption, p.period_top, 1134, 284}, song(9.75)));
    ph.add(label(QStringLiteral("QSRQ"), {}, {p.from, p.period_top, p.from_w, 284}, song(9.75)));
    ph.add(text(QStringLiteral("至:"), {p.to_caption, p.period_top, p.to_w, 284}, song(9.75)));
    ph.add(label(QStringLiteral("JzRQ"), {}, {p.to, p.period_top, 1417, 284}, song(9.75)));
    ph.add(text(QStringLiteral("检验次数："), {p.count_caption, p.period_top, 1134, 284}, song(9.75)));
    ph.add(label(QStringLiteral("L_CS"), {}, {p.count, p.period_top, p.count_w, 284}, song(9.75)));
    // The rule sets the right edge of the page: 142 + 8929 = 9071 in the numeric layout and 567 +
    // 8929 = 9496 in the qualitative one, both within their print widths of 9720 and 10650.
    ph.add(hline({}, p.left, p.rule_top, 8929));
}

// The patient block of labels at three lefts and fields at three lefts.
void add_patient_block(Band& b, const int captions[3], const int values[3], int unit_left) {
    // Adds one row of three captions, each with its field. Only the first field takes a width of
    // its own, so that the last row has room for one more field after it. The alignment given
    // applies to the third field alone.
    auto row = [&](int top, int height, const char* c0, const char* f0, int w0, const char* c1, const char* f1,
                   const char* c2, const char* f2, Align a2) {
        b.add(text(QString::fromUtf8(c0), {captions[0], top, 1134, height}, ming()));
        // The element is named after its column with "F_" before it, so hzxm gives F_hzxm. The
        // captions are Chinese and need fromUtf8, while the column names are plain ASCII.
        b.add(field(QStringLiteral("F_") + QLatin1String(f0), QLatin1String(f0), {values[0], top, w0, height}, ming()));
        b.add(text(QString::fromUtf8(c1), {captions[1], top, 1134, height}, ming()));
        b.add(field(QStringLiteral("F_") + QLatin1String(f1), QLatin1String(f1), {values[1], top, 1417, height}, ming()));
        b.add(text(QString::fromUtf8(c2), {captions[2], top, 1134, height}, ming()));
        b.add(field(QStringLiteral("F_") + QLatin1String(f2), QLatin1String(f2), {values[2], top, 1417, height}, ming(), a2));
    };
    // The rows meet without a gap: 0 + 283 = 283, 283 + 284 = 567 and 567 + 283 = 850, which is
    // where both layouts draw the rule below the block. A change of one height moves everything
    // after it.
    row(0, 283, "患者姓名:", "hzxm", 992, "病区名称:", "bmmc", "送检材料:", "sjcl", Align::Right);
    row(283, 284, "性    别:", "xb", 426, "病 例 号:", "blh", "临床诊断:", "lczd", Align::Right);
    row(567, 283, "年    龄:", "nl", 426, "病 床 号:", "bch", "送检医师:", "sjys", Align::Right);
    // Stands right after the age on the same row: in the numeric layout the age starts at 1417 and
    // is 426 wide, which gives the 1843 passed as unit_left.
    b.add(field(QStringLiteral("F_sy"), QStringLiteral("sy"), {unit_left, 567, 425, 283}, ming()));
}

// The sheet heading: its number and submission time.
void add_sheet_heading(Band& b, int rule_left, int rule_length, int number_caption, int number, int time_caption,
                       int time) {
    // The rule on top parts this sheet from the rows of the one before.
    b.add(hline({}, rule_left, 0, rule_length));
    b.add(text(QStringLiteral("检验单号:"), {number_caption, 142, 1134, 283}, song(9.75)));
    b.add(field(QStringLiteral("F_jydh"), QStringLiteral("jydh"), {number, 142, 1559, 283}, song(9.75)));
    b.add(text(QStringLiteral("送检时间:"), {time_caption, 142, 1134, 283}, song(9.75), Align::Centre));
    b.add(field(QStringLiteral("F_sjrq"), QStringLiteral("sjrq"), {time, 142, 1701, 283}, song(9.75), Align::Left,
                kSubmissionFormat));
}

// The closing block after the last row: user, print time, page number and page count.
void add_closing(Band& b, int rule_left, const int lefts[7], int user_w) {
    b.add(hline({}, rule_left, 0, 8929));
    // lefts holds the positions in the order the elements are added here: caption, user, print
    // time, current page, then the caption, number and unit of the page total.
    b.add(text(QStringLiteral("统计制表："), {lefts[0], 142, 1134, 283}, song(9.75)));
    b.add(label(QStringLiteral("L_Zb"), {}, {lefts[1], 142, user_w, 283}, song(9.75)));
    b.add(label(QStringLiteral("L_DATE"), {}, {lefts[2], 142, 3685, 283}, song(9.75), Align::Right));
    b.add(label(QStringLiteral("l_CUR_Page"), {}, {lefts[3], 142, 992, 283}, song(9.75)));
    b.add(text(QStringLiteral("共计："), {lefts[4], 142, 708, 283}, song(9.75)));
    b.add(page_count(QStringLiteral("Field_pages"), {lefts[5], 142, 425, 283}, song(9.75)));
    b.add(text(QStringLiteral("页"), {lefts[6], 142, 283, 283}, song(9.75)));
    // The print time and the page number are known only once the band is formatted, so they are
    // set then and not by prepare_comparison. The function captures nothing, as lefts is a local
    // array of the caller and is gone by that time.
    b.on_format = [](report::FormatContext& c) {
        c.set_text(QStringLiteral("L_DATE"), print_time_text(c.now()));
        c.set_text(QStringLiteral("l_CUR_Page"), page_number_text(c.page()));
    };
}

// The transaminase ratio prints no flag and no range; the albumin ratio's upper bound reads "2.5:1".
void numeric_line(report::FormatContext& c) {
    // Trimmed, so that blanks around a stored item name do not defeat the comparisons below.
    const QString item = c.value(QStringLiteral("jyxm")).toString().trimmed();
    const bool ratio = item == QStringLiteral("谷草/谷丙");
    // Visibility is set to true as well as to false, so that a row after the ratio does not depend
    // on what the ratio's row left behind.
    for (const char* e : {"F_bqts", "F_bz_st", "F_bz_en", "Line36"}) c.set_visible(QLatin1String(e), !ratio);
    // Adds to the text the element already has from its column; the lower bound stays as stored.
    if (item == QStringLiteral("白蛋白/球蛋白"))
        c.set_text(QStringLiteral("F_bz_en"), c.text(QStringLiteral("F_bz_en")) + QStringLiteral(":1"));
}

}  // namespace

report::Layout numeric_comparison_layout() {
    report::Layout l;
    l.caption = QStringLiteral("生化系列临床检验_对照分析表");
    l.print_width = 9720;
    // The period line is built so that its parts adjoin: the start date at 1417 is 1276 wide and
    // ends at 2693, where the next caption begins, and that caption is 425 wide and ends at 3118,
    // where the end date begins.
    add_page_header(l.page_header, {1725, 142, 142, 709, 992, 1417, 1701, 2551, 3118, 4819, 5386, 283, 1417, 1276, 2693,
                                    425, 3118, 6378, 7937, 850});

    // Unlike the qualitative layout, this one names no column for group1, so the patient block is
    // not tied to a change of hzxm.
    Band& patient = l.group1.header;
    patient.height = 1305;
    const int captions[3] = {283, 3260, 6661};
    const int values[3] = {1417, 4394, 7512};
    add_patient_block(patient, captions, values, 1843);
    patient.add(hline({}, 142, 850, 8929));
    patient.add(text(QStringLiteral("检验项目"), {142, 992, 1984, 284}, ming(), Align::Centre));
    patient.add(text(QStringLiteral("符号"), {2409, 992, 709, 284}, ming(), Align::Centre));
    patient.add(text(QStringLiteral("测定值"), {3543, 992, 709, 284}, ming(), Align::Centre));
    patient.add(text(QStringLiteral("单位"), {4677, 992, 567, 284}, ming(), Align::Centre));
    patient.add(text(QStringLiteral("提示"), {5669, 992, 567, 284}, ming(), Align::Centre));
    patient.add(text(QStringLiteral("参考范围"), {6945, 992, 1842, 284}, ming(), Align::Centre));

    // A change of jydh starts a new sheet heading, so the query has to list the rows of one sheet
    // together, or the heading repeats.
    l.group2.column = QStringLiteral("jydh");
    l.group2.header.height = 450;
    add_sheet_heading(l.group2.header, 142, 8929, 283, 1276, 3118, 4252);

    Band& d = l.detail;
    d.height = 315;
    // numeric_line reaches F_bqts, F_bz_st, F_bz_en and Line36 by name, so a rename here has to be
    // made there too.
    d.add(field(QStringLiteral("F_jyxm"), QStringLiteral("jyxm"), {283, 0, 1985, 283}, song(11.25)));
    d.add(field(QStringLiteral("F_bsfh"), QStringLiteral("bsfh"), {2126, 0, 992, 283}, song(11.25), Align::Centre));
    d.add(field(QStringLiteral("F_cdz"), QStringLiteral("cdz"), {3118, 0, 992, 283}, song(11.25), Align::Right));
    d.add(field(QStringLiteral("F_dw"), QStringLiteral("dw"), {4252, 0, 992, 283}, song(11.25)));
    d.add(field(QStringLiteral("F_bqts"), QStringLiteral("bqts"), {5528, 0, 566, 283}, song(11.25), Align::Centre));
    d.add(field(QStringLiteral("F_bz_st"), QStringLiteral("bz_st"), {6520, 0, 850, 283}, song(11.25)));
    // Serves as the dash between the two bounds and fills the gap exactly: the lower bound ends at
    // 6520 + 850 = 7370, and 7370 + 567 = 7937 is where the upper one starts. At 142 it lies about
    // halfway down the 283 high fields.
    d.add(hline(QStringLiteral("Line36"), 7370, 142, 567));
    d.add(field(QStringLiteral("F_bz_en"), QStringLiteral("bz_en"), {7937, 0, 850, 283}, song(11.25), Align::Right));
    d.on_format = numeric_line;

    // The closing block belongs to the group footer and not to the page footer, so it follows the
    // last row instead of standing at the foot of each page.
    l.group1.footer.height = 465;
    const int closing[7] = {283, 1417, 2693, 6520, 7512, 8079, 8504};
    add_closing(l.group1.footer, 142, closing, 1134);
    l.page_footer.height = 30;
    return l;
}

report::Layout qualitative_comparison_layout() {
    report::Layout l;
    l.caption = QStringLiteral("肝炎系列_患者检验值_对照分析表");
    l.print_width = 10650;
    add_page_header(l.page_header, {2430, 567, 850, 1417, 1701, 2126, 2409, 2976, 3543, 5244, 5811, 709, 1701, 1275, 2976,
                                    426, 3402, 6803, 8362, 851});

    // One block per patient name; the window hands in one patient.
    l.group1.column = QStringLiteral("hzxm");
    Band& patient = l.group1.header;
    patient.height = 1290;
    const int captions[3] = {709, 3685, 7087};
    const int values[3] = {1843, 4819, 7937};
    add_patient_block(patient, captions, values, 2268);
    patient.add(hline({}, 567, 850, 8929));
    patient.add(text(QStringLiteral("检验项目"), {850, 992, 2268, 284}, ming(), Align::Centre));
    patient.add(text(QStringLiteral("表示符号"), {3969, 992, 2125, 284}, ming(), Align::Centre));
    patient.add(text(QStringLiteral("检验结果"), {7370, 992, 1984, 284}, ming(), Align::Centre));

    l.group2.column = QStringLiteral("jydh");
    l.group2.header.height = 405;
    add_sheet_heading(l.group2.header, 850, 8504, 850, 1984, 3543, 4677);

    // A qualitative result has no unit, flag or range here, so three columns are enough and no
    // on_format is needed to hide anything.
    Band& d = l.detail;
    d.height = 285;
    d.add(field(QStringLiteral("F_jyxm"), QStringLiteral("jyxm"), {850, 0, 2268, 283}, song(11.25)));
    d.add(field(QStringLiteral("F_bsfh"), QStringLiteral("bsfh"), {3975, 0, 2130, 285}, song(11.25), Align::Centre));
    d.add(field(QStringLiteral("F_cdz"), QStringLiteral("cdz"), {7512, 0, 1842, 283}, song(11.25), Align::Centre));

    l.group1.footer.height = 555;
    const int closing[7] = {709, 1843, 3118, 6945, 7937, 8504, 8929};
    add_closing(l.group1.footer, 567, closing, 1133);
    l.page_footer.height = 540;
    return l;
}

void register_comparison_designers() {
    // The layout functions are handed over, not their results, so when a layout is built is left
    // to the registry.
    report::register_designer(QString::fromLatin1(kNumericComparisonReport), numeric_comparison_layout);
    report::register_designer(QString::fromLatin1(kQualitativeComparisonReport), qualitative_comparison_layout);
}

report::Designer& prepare_comparison(const ComparisonPrint& what) {
    // The designer comes by reference and outlives this call. Each label that the header and the
    // closing block take from outside is therefore set, even when its text is empty, so that no
    // text of an earlier print can remain.
    report::Designer& d = report::designer(what.report);
    d.set_label(QStringLiteral("L_BT"), what.title);
    d.set_label(QStringLiteral("QSRQ"), what.start_text);
    d.set_label(QStringLiteral("JzRQ"), what.end_text);
    d.set_label(QStringLiteral("L_CS"), what.count_text);
    d.set_label(QStringLiteral("l_gsmc"), what.lab_name);
    d.set_label(QStringLiteral("L_phone"), what.telephone);
    d.set_label(QStringLiteral("l_fax"), what.fax);
    d.set_label(QStringLiteral("L_Zb"), what.login_name);
    // Only the subject uses the trimmed dates; the labels above show the texts as given. A period
    // from 2024-01-01 to 2024-01-31 gives "2024-01-01-2024-01-31".
    d.set_subject(what.start_text.trimmed() + QStringLiteral("-") + what.end_text.trimmed());
    d.set_connection_string(what.conn_str);
    // The query must deliver the columns the fields are bound to. Both layouts read the patient
    // and sheet columns and jyxm, bsfh and cdz; the numeric one also needs dw, bqts, bz_st and
    // bz_en.
    d.set_record_source(what.sql, what.params);
    return d;
}

// Asks for the preview only; nothing is sent to a printer from here.
void print_comparison(QWidget* parent, const ComparisonPrint& what) { prepare_comparison(what).show_preview(parent); }

}  // namespace vellidor::reports

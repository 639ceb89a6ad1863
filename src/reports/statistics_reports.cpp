/*
 * Lays out six printed statistics tables and registers the function that builds each one under its
 * report name. A builder fills the bands of a new Layout with fixed texts, named labels that get
 * their captions from prepare_statistics_print, fields that read a source column, and sums over a
 * group or over all rows. The print time and page number are written by on_format handlers, which
 * find their label by its element name. Small helpers share the fonts, the money format and the
 * row with the user and page count. Registration has to come before the first print.
 */
#include "reports/statistics_reports.h"

#include "platform/report/engine.h"
#include "platform/report/registry.h"

namespace vellidor::reports {

using report::Align;
using report::Band;
using report::Font;
using report::SumOver;
using report::field;
using report::hline;
using report::label;
using report::page_count;
using report::sum;
using report::text;

namespace {

// Used for amounts only: 1234.5 prints as 1,234.50 and zero as 0.00. The sums of counts are given
// no format.
const QString kMoney = QStringLiteral("#,##0.00");

Font song(double points, bool bold = false) { return report::font(QStringLiteral("宋体"), points, bold); }
// Used for the block of ward, doctor and patient values in the page headers of the two detail
// tables; the rest is set in song().
Font ming() { return report::font(QStringLiteral("細明體"), 11.25); }

// Every page header stamps the moment it is laid out.
void stamp_print_time(report::FormatContext& c) { c.set_text(QStringLiteral("L_DATE"), print_time_text(c.now())); }

// The band that holds the page-number label writes the page it falls on.
report::Handler write_page_number(const QString& element) {
    // The name is captured by value because the handler runs long after this call has returned; a
    // captured reference would dangle by then.
    return [element](report::FormatContext& c) { c.set_text(element, page_number_text(c.page())); };
}

// "制表:" and the user, "共计：", the page count and "页", from the given tops and lefts.
struct FrameRow {
    // Filled by position: top, height, five lefts, five widths, then the alignment. In {1276, 283,
    // 6236, 6803, 8079, 8504, 8929, 567, 1134, 708, 425, 284} the first text starts at 6236 and is
    // 567 wide, so the user's name begins right after it at 6803. A field inserted in the middle
    // would shift the values of each call.
    int top, height;
    int made_by, user, total, count, pages;  // lefts
    // Widths, in the same order as the lefts above.
    int made_by_w, user_w, total_w, count_w, pages_w;
    Align pages_align = Align::Left;
};
// The element names L_Zb and Field_pages are fixed here, so a layout takes this row once. Most
// tables put it in the page header, the pathology table in the page footer.
void add_frame_row(Band& b, const FrameRow& r) {
    b.add(text(QStringLiteral("制表:"), {r.made_by, r.top, r.made_by_w, r.height}, song(9.75)));
    // Designed empty; the login name of the print request becomes its caption.
    b.add(label(QStringLiteral("L_Zb"), {}, {r.user, r.top, r.user_w, r.height}, song(9.75)));
    b.add(text(QStringLiteral("共计："), {r.total, r.top, r.total_w, r.height}, song(9.75)));
    // The number of pages in the whole print, not the page at hand, which write_page_number
    // supplies.
    b.add(page_count(QStringLiteral("Field_pages"), {r.count, r.top, r.count_w, r.height}, song(9.75)));
    b.add(text(QStringLiteral("页"), {r.pages, r.top, r.pages_w, r.height}, song(9.75), r.pages_align));
}

void add_centred(Band& b, const QString& caption, QRect box, double points = 11.25) {
    b.add(text(caption, box, song(points), Align::Centre));
}

}  // namespace

// Month first, with two blanks between date and time: 5 March 2024, 14:07:09 gives
// "打印时间:03-05-2024  14:07:09". An invalid time leaves only the prefix and the blanks, since Qt
// formats it as empty text.
QString print_time_text(const QDateTime& when) {
    return QStringLiteral("打印时间:") + when.toString(QStringLiteral("MM-dd-yyyy")) + QStringLiteral("  ") +
           when.toString(QStringLiteral("HH:mm:ss"));
}

// One blank stands before the number and none after it: page 3 gives "第 3页".
QString page_number_text(int page) { return QStringLiteral("第 ") + QString::number(page) + QStringLiteral("页"); }

// Fees per doctor within each ward. Nothing is placed in the detail band, so the source rows show
// only through the sums in the two group footers: one line for a doctor, then one for the ward.
report::Layout ward_doctor_fee_layout() {
    report::Layout l;
    l.caption = QStringLiteral("送检医生—收费简明统计表");
    l.print_width = 9420;
    Band& ph = l.page_header;
    ph.height = 2160;
    // The title has no designed text, so it stays blank unless the print request passes a caption
    // for L_BT. The same holds for the other labels created with an empty caption.
    ph.add(label(QStringLiteral("L_BT"), {}, {425, 283, 8788, 567}, song(18, true), Align::Centre));
    ph.add(label(QStringLiteral("l_gsmc"), {}, {425, 850, 8788, 426}, song(12), Align::Centre));
    add_frame_row(ph, {1276, 283, 6236, 6803, 8079, 8504, 8929, 567, 1134, 708, 425, 284});
    // stamp_print_time writes to exactly this name; a renamed label would no longer receive the
    // time.
    ph.add(label(QStringLiteral("L_DATE"), {}, {6236, 1559, 2977, 284}, song(9.75)));
    ph.add(text(QStringLiteral("送检医生"), {425, 1843, 992, 283}, song(11.25, true)));
    ph.add(text(QStringLiteral("检验费"), {1984, 1843, 1134, 283}, song(11.25, true), Align::Centre));
    // A plain label, not a sum: the caller works out its text and hands it in, so it does not
    // follow from the rows printed below.
    ph.add(label(QStringLiteral("L_ZJjE"), {}, {5386, 1843, 3827, 283}, song(11.25, true), Align::Right));
    // Left, top and width: the rule runs from 425 to 9213, the same span as the title box, and
    // lies at 2126, where the column captions (1843 plus 283) end.
    ph.add(hline({}, 425, 2126, 8788));
    ph.on_format = stamp_print_time;

    l.group1.column = QStringLiteral("bmmc");
    l.group1.header.height = 300;
    l.group1.header.add(hline({}, 425, 0, 8788));
    l.group1.header.add(field(QStringLiteral("Field_bmmc"), QStringLiteral("bmmc"), {425, 0, 8788, 283}, song(14.25, true),
                              Align::Centre));
    // The doctor group has no header of its own; its name and its total share one line in the
    // footer.
    l.group2.column = QStringLiteral("sjys");

    Band& doctor = l.group2.footer;
    doctor.height = 285;
    doctor.add(field(QStringLiteral("Field_sjys"), QStringLiteral("sjys"), {425, 0, 1418, 283}, song(11.25)));
    // Adds up zje over this doctor's rows inside the current ward: rows of 10 and 15.5 print as
    // 25.50.
    doctor.add(sum(QStringLiteral("Sum_doctor"), QStringLiteral("zje"), SumOver::Group2, {1843, 0, 992, 283}, song(11.25),
                   Align::Right, kMoney));

    Band& ward = l.group1.footer;
    ward.height = 330;
    // Right-aligned in a box that ends at 5953 (2976 plus 2977), exactly where the next text
    // begins, so ward name and caption read as one phrase whatever the length of the name.
    ward.add(field(QStringLiteral("Field_ward"), QStringLiteral("bmmc"), {2976, 0, 2977, 283}, song(10.5, true),
                   Align::Right));
    ward.add(text(QStringLiteral("本期检验费总计："), {5953, 0, 1984, 283}, song(11.25, true)));
    // Spans the doctors of the ward, so it equals the sum of the doctor lines printed above it.
    ward.add(sum(QStringLiteral("Sum_ward"), QStringLiteral("zje"), SumOver::Group1, {8079, 0, 1134, 283}, song(11.25),
                 Align::Right, kMoney));
    ward.add(hline({}, 425, 283, 8788));

    l.page_footer.height = 405;
    l.page_footer.add(label(QStringLiteral("L_cur_Page"), {}, {4394, 0, 1134, 283}, song(9.75), Align::Centre));
    // The handler belongs to the band that holds the label, and both must use the same element
    // name.
    l.page_footer.on_format = write_page_number(QStringLiteral("L_cur_Page"));
    return l;
}

// One line per row with a count and an amount. Group1 is given no column here: its header serves
// to hold the column captions and its footer the grand totals.
report::Layout test_summary_layout() {
    report::Layout l;
    l.caption = QStringLiteral("项目检验_统计报表_输出");
    l.print_width = 9375;
    Band& ph = l.page_header;
    ph.height = 3300;
    ph.add(label(QStringLiteral("L_BT"), {}, {283, 1559, 8788, 567}, song(18, true), Align::Centre));
    ph.add(label(QStringLiteral("l_gsmc"), {}, {283, 2126, 8788, 425}, song(12), Align::Centre));
    ph.add(label(QStringLiteral("L_SJYS"), {}, {283, 2551, 8788, 284}, song(11.25), Align::Centre));
    ph.add(label(QStringLiteral("L_DATE"), {}, {283, 2976, 2977, 284}, song(9.75)));
    // Shares its top, 2976, with the print time on the left, whose box ends at 3260, well before
    // this row starts at 3827.
    add_frame_row(ph, {2976, 284, 3827, 4394, 7654, 8079, 8504, 567, 1134, 566, 425, 283});
    ph.add(hline({}, 283, 3260, 8788));
    ph.on_format = stamp_print_time;

    Band& head = l.group1.header;
    head.height = 405;
    add_centred(head, QStringLiteral("检验项目"), {425, 0, 2268, 283});
    add_centred(head, QStringLiteral("检验总次数"), {4110, 0, 1559, 283});
    add_centred(head, QStringLiteral("项目收费"), {7087, 0, 1559, 283});
    head.add(hline({}, 283, 283, 8788));

    l.detail.height = 480;
    l.detail.add(field(QStringLiteral("Field_jyxm_ms"), QStringLiteral("jyxm_ms"), {567, 0, 3260, 283}, song(11.25)));
    l.detail.add(field(QStringLiteral("Field_zjcs"), QStringLiteral("zjcs"), {4110, 0, 1418, 283}, song(11.25), Align::Right));
    l.detail.add(field(QStringLiteral("Field_zje"), QStringLiteral("zje"), {6803, 0, 1984, 283}, song(11.25), Align::Right,
                       kMoney));

    Band& foot = l.group1.footer;
    foot.height = 840;
    foot.add(hline({}, 567, 0, 8787));
    foot.add(text(QStringLiteral("总计："), {567, 142, 709, 283}, song(11.25)));
    // Runs over all rows rather than a group, and has no money format because zjcs is a count.
    foot.add(sum(QStringLiteral("Sum_zjcs"), QStringLiteral("zjcs"), SumOver::AllRows, {4535, 142, 1134, 283}, song(11.25)));
    foot.add(sum(QStringLiteral("Sum_zje"), QStringLiteral("zje"), SumOver::AllRows, {6661, 142, 2268, 283}, song(11.25),
                 Align::Right, kMoney));
    foot.add(label(QStringLiteral("L_cur_Page"), {}, {7937, 567, 992, 283}, song(9.75), Align::Right));
    // The page number sits in the group footer beside the totals, so the handler hangs there too
    // and writes the page on which the totals fall. The page footer below stays empty.
    foot.on_format = write_page_number(QStringLiteral("L_cur_Page"));

    l.page_footer.height = 15;
    return l;
}

// The charges of one patient, row by row. The patient's name appears only in the page header and
// not in the rows, so rows of several patients in one print would stand under the name of
// whichever comes first on the page.
report::Layout patient_detail_layout() {
    report::Layout l;
    l.caption = QStringLiteral("患者检验明细统计表");
    l.print_width = 10155;
    Band& ph = l.page_header;
    ph.height = 4515;
    ph.add(label(QStringLiteral("L_BT"), {}, {425, 2126, 8362, 567}, song(18, true), Align::Centre));
    ph.add(label(QStringLiteral("l_gsmc"), {}, {425, 2693, 8362, 425}, song(10.5, true), Align::Centre));
    ph.add(label(QStringLiteral("L_DATE"), {}, {425, 3260, 3402, 283}, song(9.75)));
    // The last value right-aligns "页", which then ends at 8787 (8362 plus 425) instead of
    // following the count closely.
    add_frame_row(ph, {3260, 283, 3827, 4394, 7512, 7937, 8362, 567, 1134, 850, 425, 425, Align::Right});
    ph.add(hline({}, 425, 3543, 8504));
    // The patient block: the values of the first row of each page.
    ph.add(text(QStringLiteral("病区名称:"), {709, 3685, 1134, 284}, ming()));
    ph.add(field(QStringLiteral("Field_bmmc"), QStringLiteral("bmmc"), {1843, 3685, 2126, 284}, ming()));
    ph.add(text(QStringLiteral("送检医师:"), {6378, 3685, 1134, 284}, ming()));
    ph.add(field(QStringLiteral("Field_sjys"), QStringLiteral("sjys"), {7087, 3685, 1417, 284}, ming(), Align::Right));
    ph.add(text(QStringLiteral("患者姓名:"), {709, 3969, 1134, 283}, ming()));
    ph.add(field(QStringLiteral("Field_hzxm"), QStringLiteral("hzxm"), {1843, 3969, 992, 283}, ming()));
    ph.add(text(QStringLiteral("性   别:"), {3827, 3969, 1134, 283}, ming(), Align::Centre));
    ph.add(field(QStringLiteral("Field_xb"), QStringLiteral("xb"), {4961, 3969, 425, 283}, ming()));
    ph.add(text(QStringLiteral("年    龄:"), {6378, 3969, 1134, 283}, ming()));
    ph.add(field(QStringLiteral("Field_nl"), QStringLiteral("nl"), {7512, 3969, 425, 283}, ming()));
    // Starts at 7937, where the nl box ends (7512 plus 425), so the two values read together as
    // one.
    ph.add(field(QStringLiteral("Field_sy"), QStringLiteral("sy"), {7937, 3969, 425, 283}, ming()));
    ph.add(hline({}, 420, 4395, 8505));
    ph.on_format = stamp_print_time;

    Band& head = l.group1.header;
    head.height = 465;
    add_centred(head, QStringLiteral("检验项目"), {709, 0, 1275, 283});
    add_centred(head, QStringLiteral("检验单号"), {3118, 0, 992, 283});
    add_centred(head, QStringLiteral("项目收费"), {4961, 0, 1417, 283});
    add_centred(head, QStringLiteral("报告日期"), {7795, 0, 992, 283});
    head.add(hline({}, 420, 420, 8505));

    l.detail.height = 435;
    l.detail.add(field(QStringLiteral("Field_jyxm_ms"), QStringLiteral("jyxm_ms"), {567, 0, 2268, 283}, song(11.25)));
    l.detail.add(field(QStringLiteral("Field_jydh"), QStringLiteral("jydh"), {2835, 0, 1700, 283}, song(11.25), Align::Right));
    l.detail.add(field(QStringLiteral("Field_sfzj"), QStringLiteral("sfzj"), {4819, 0, 1559, 283}, song(11.25), Align::Right,
                       kMoney));
    l.detail.add(field(QStringLiteral("Field_bgrq"), QStringLiteral("bgrq"), {6520, 0, 2409, 283}, song(11.25), Align::Right));

    Band& foot = l.group1.footer;
    foot.height = 555;
    foot.add(hline({}, 425, 0, 8504));
    foot.add(text(QStringLiteral("总计："), {709, 142, 708, 283}, song(11.25)));
    // Has the same left and width as the sfzj field in the detail band, so the total stands
    // right-aligned under the amounts it adds up.
    foot.add(sum(QStringLiteral("Sum_sfzj"), QStringLiteral("sfzj"), SumOver::AllRows, {4819, 142, 1559, 283}, song(11.25),
                 Align::Right, kMoney));
    // Its text comes from the caller; the layout counts no rows itself.
    foot.add(label(QStringLiteral("L_zjCS"), {}, {7370, 142, 1559, 283}, song(11.25), Align::Right));

    l.page_footer.height = 480;
    l.page_footer.add(label(QStringLiteral("L_cur_Page"), {}, {3969, 0, 992, 283}, song(9.75)));
    l.page_footer.on_format = write_page_number(QStringLiteral("L_cur_Page"));
    return l;
}

// The counterpart of patient_detail_layout for one doctor: ward and doctor stand in the page
// header, while the patient's name moves into each row because it changes from row to row.
report::Layout doctor_detail_layout() {
    report::Layout l;
    l.caption = QStringLiteral("医生送检验明细统计表");
    l.print_width = 9780;
    Band& ph = l.page_header;
    ph.height = 3060;
    ph.add(label(QStringLiteral("L_BT"), {}, {142, 992, 8929, 567}, song(18, true), Align::Centre));
    ph.add(label(QStringLiteral("l_gsmc"), {}, {142, 1559, 8929, 425}, song(10.5, true), Align::Centre));
    ph.add(label(QStringLiteral("L_DATE"), {}, {425, 2126, 3402, 283}, song(9.75)));
    // The same positions as in the patient table, only with the top moved to 2126.
    add_frame_row(ph, {2126, 283, 3827, 4394, 7512, 7937, 8362, 567, 1134, 850, 425, 425, Align::Right});
    ph.add(hline({}, 142, 2409, 8929));
    // Ward and doctor of the first row of each page.
    ph.add(text(QStringLiteral("病区名称:"), {425, 2551, 1134, 284}, ming()));
    ph.add(field(QStringLiteral("Field_bmmc"), QStringLiteral("bmmc"), {1559, 2551, 2126, 284}, ming()));
    ph.add(text(QStringLiteral("送检医师:"), {6661, 2551, 1134, 284}, ming()));
    ph.add(field(QStringLiteral("Field_sjys"), QStringLiteral("sjys"), {7370, 2551, 1417, 284}, ming(), Align::Right));
    ph.add(hline({}, 142, 2976, 8929));
    ph.on_format = stamp_print_time;

    Band& head = l.group1.header;
    head.height = 465;
    add_centred(head, QStringLiteral("检验项目"), {709, 0, 1275, 283});
    add_centred(head, QStringLiteral("检验单号"), {2835, 0, 992, 283});
    add_centred(head, QStringLiteral("患者姓名"), {4252, 0, 992, 283});
    add_centred(head, QStringLiteral("项目收费"), {5528, 0, 1275, 283});
    add_centred(head, QStringLiteral("报告日期"), {7795, 0, 992, 283});
    head.add(hline({}, 142, 425, 8929));

    l.detail.height = 315;
    l.detail.add(field(QStringLiteral("Field_jyxm_ms"), QStringLiteral("jyxm_ms"), {142, 0, 2126, 283}, song(11.25)));
    l.detail.add(field(QStringLiteral("Field_jydh"), QStringLiteral("jydh"), {2268, 0, 1559, 283}, song(11.25), Align::Right));
    l.detail.add(field(QStringLiteral("Field_hzxm"), QStringLiteral("hzxm"), {3827, 0, 1134, 283}, song(11.25), Align::Right));
    l.detail.add(field(QStringLiteral("Field_sfzj"), QStringLiteral("sfzj"), {5102, 0, 1276, 283}, song(11.25), Align::Right,
                       kMoney));
    l.detail.add(field(QStringLiteral("Field_bgrq"), QStringLiteral("bgrq"), {6661, 0, 2410, 283}, song(11.25), Align::Right));

    Band& foot = l.group1.footer;
    foot.height = 855;
    foot.add(hline({}, 142, 0, 8929));
    foot.add(text(QStringLiteral("总计："), {425, 142, 1418, 283}, song(11.25)));
    foot.add(sum(QStringLiteral("Sum_sfzj"), QStringLiteral("sfzj"), SumOver::AllRows, {4961, 142, 1559, 283}, song(11.25),
                 Align::Right, kMoney));
    foot.add(label(QStringLiteral("L_zjCS"), {}, {7370, 142, 1559, 283}, song(11.25), Align::Right));
    // Spelled with a small p, unlike the label in the other tables; the handler below is given the
    // same spelling, and the two have to change together.
    foot.add(label(QStringLiteral("L_cur_page"), {}, {7370, 567, 1559, 283}, song(11.25), Align::Right));
    foot.on_format = write_page_number(QStringLiteral("L_cur_page"));
    return l;
}

// Tests per doctor within each ward, with the result rows set in two columns side by side. Totals
// follow at two levels, first for the doctor and then for the ward.
report::Layout ward_doctor_test_layout() {
    report::Layout l;
    l.caption = QStringLiteral("送检医生定期统计表");
    l.print_width = 11265;
    Band& ph = l.page_header;
    ph.height = 1290;
    ph.add(label(QStringLiteral("L_BT"), {}, {142, 0, 10913, 567}, song(18, true), Align::Centre));
    ph.add(label(QStringLiteral("l_gsmc"), {}, {142, 567, 10913, 425}, song(12), Align::Centre));
    ph.add(label(QStringLiteral("L_DATE"), {}, {142, 992, 2976, 284}, song(9.75)));
    add_frame_row(ph, {992, 284, 4252, 4819, 8929, 9354, 9780, 567, 1134, 567, 426, 283});
    ph.add(hline({}, 142, 1276, 10913));
    ph.on_format = stamp_print_time;

    l.group1.column = QStringLiteral("bmmc");
    l.group1.header.height = 435;
    l.group1.header.add(field(QStringLiteral("Field_bmmc"), QStringLiteral("bmmc"), {142, 0, 10913, 425},
                              song(15.75, true), Align::Centre));
    l.group1.header.add(hline({}, 142, 425, 10913));

    // The doctor's heading carries the column captions of both detail columns.
    l.group2.column = QStringLiteral("sjys");
    Band& doctor = l.group2.header;
    doctor.height = 585;
    doctor.add(field(QStringLiteral("Field_sjys"), QStringLiteral("sjys"), {142, 0, 4819, 283}, song(12, true)));
    doctor.add(hline({}, 142, 283, 10913));
    doctor.add(text(QStringLiteral("检验项目"), {142, 283, 2976, 284}, song(11.25)));
    add_centred(doctor, QStringLiteral("检验次数"), {2976, 283, 1418, 284});
    add_centred(doctor, QStringLiteral("项目收费"), {4252, 283, 1134, 284});
    // The second set of captions, for the right-hand detail column. Its count caption stands 5670
    // to the right of the first (8646 against 2976), so moving a caption in one set calls for the
    // same move in the other.
    doctor.add(text(QStringLiteral("检验项目"), {5953, 283, 2693, 284}, song(11.25)));
    add_centred(doctor, QStringLiteral("检验次数"), {8646, 283, 1417, 284});
    add_centred(doctor, QStringLiteral("项目收费"), {9921, 283, 1134, 284});

    l.detail.height = 300;
    // The detail boxes are placed once, for the left column, and the engine repeats them for the
    // right one. They end at 5386 (4110 plus 1276), short of the right-hand captions at 5953;
    // wider boxes would run into that column.
    l.detail_columns = 2;
    l.detail.add(field(QStringLiteral("Field_jyxm_ms"), QStringLiteral("jyxm_ms"), {142, 0, 2976, 283}, song(11.25)));
    l.detail.add(field(QStringLiteral("Field_zjcs"), QStringLiteral("zjcs"), {2976, 0, 993, 283}, song(11.25), Align::Right));
    l.detail.add(field(QStringLiteral("Field_zje"), QStringLiteral("zje"), {4110, 0, 1276, 283}, song(11.25), Align::Right,
                       kMoney));

    Band& doctor_foot = l.group2.footer;
    doctor_foot.height = 420;
    // Ends at 6661, where the caption starts, the same joining of name and text as in the fee
    // table.
    doctor_foot.add(field(QStringLiteral("Field_doctor"), QStringLiteral("sjys"), {5244, 0, 1417, 283}, song(10.5, true),
                          Align::Right));
    doctor_foot.add(text(QStringLiteral("本期送检统计："), {6661, 0, 1701, 283}, song(11.25)));
    // A count over this doctor's rows in the ward, so it takes no money format, unlike the fee
    // beside it.
    doctor_foot.add(sum(QStringLiteral("Sum_doctor_zjcs"), QStringLiteral("zjcs"), SumOver::Group2, {8504, 0, 992, 283},
                        song(11.25)));
    doctor_foot.add(sum(QStringLiteral("Sum_doctor_zje"), QStringLiteral("zje"), SumOver::Group2, {9638, 0, 1275, 283},
                        song(11.25), Align::Right, kMoney));
    doctor_foot.add(hline({}, 142, 283, 10913));

    Band& ward_foot = l.group1.footer;
    ward_foot.height = 285;
    ward_foot.add(field(QStringLiteral("Field_ward"), QStringLiteral("bmmc"), {3969, 0, 2692, 283}, song(12, true),
                        Align::Right));
    ward_foot.add(text(QStringLiteral("送检本期总计："), {6661, 0, 1701, 283}, song(12, true)));
    // Stands at the same left as the doctor's count, 8504, so the figures line up. Doctors with 3
    // and 5 tests give 8 here.
    ward_foot.add(sum(QStringLiteral("Sum_ward_zjcs"), QStringLiteral("zjcs"), SumOver::Group1, {8504, 0, 992, 283},
                      song(12, true)));
    ward_foot.add(sum(QStringLiteral("Sum_ward_zje"), QStringLiteral("zje"), SumOver::Group1, {9638, 0, 1275, 283},
                      song(12, true), Align::Right, kMoney));

    l.page_footer.height = 510;
    l.page_footer.add(label(QStringLiteral("L_cur_Page"), {}, {9354, 142, 1276, 283}, song(9.75), Align::Centre));
    l.page_footer.on_format = write_page_number(QStringLiteral("L_cur_Page"));
    return l;
}

// Counts per doctor under each submitting unit, again in two detail columns. No amounts are
// printed, and the user and page count go into the page footer instead of the header.
report::Layout pathology_count_layout() {
    report::Layout l;
    l.caption = QStringLiteral("送检单位送检病理查询统计表");
    l.print_width = 10590;
    Band& ph = l.page_header;
    ph.height = 1890;
    ph.add(label(QStringLiteral("L_BT"), {}, {142, 283, 10346, 567}, song(18, true), Align::Centre));
    ph.add(label(QStringLiteral("l_gsmc"), {}, {142, 992, 10346, 425}, song(12, true), Align::Centre));
    // Set at the right: the box ends at 10488 (7370 plus 3118), as do the title and the rule.
    ph.add(label(QStringLiteral("L_DATE"), {}, {7370, 1559, 3118, 284}, song(9.75)));
    ph.add(hline({}, 142, 1843, 10346));
    ph.on_format = stamp_print_time;

    l.group1.column = QStringLiteral("bmmc");
    Band& unit = l.group1.header;
    unit.height = 975;
    unit.add(field(QStringLiteral("Field_bmmc"), QStringLiteral("bmmc"), {142, 142, 10346, 425}, song(14.25, true),
                   Align::Centre));
    unit.add(hline({}, 142, 567, 10346));
    unit.add(text(QStringLiteral("送检医师"), {142, 709, 1559, 283}, song(11.25)));
    unit.add(text(QStringLiteral("送检次数"), {3260, 709, 1275, 283}, song(11.25)));
    // Repeats the two captions for the right-hand detail column.
    unit.add(text(QStringLiteral("送检医师"), {5528, 709, 1559, 283}, song(11.25)));
    unit.add(text(QStringLiteral("送检次数"), {8504, 709, 1559, 283}, song(11.25)));

    l.detail.height = 450;
    // As in the ward and doctor table, the boxes describe one column only; they end at 4110,
    // before the second captions at 5528.
    l.detail_columns = 2;
    l.detail.add(field(QStringLiteral("Field_sjys"), QStringLiteral("sjys"), {142, 142, 1701, 283}, song(11.25)));
    l.detail.add(field(QStringLiteral("Field_zjcs"), QStringLiteral("zjcs"), {2835, 142, 1275, 283}, song(11.25), Align::Right));

    Band& foot = l.group1.footer;
    foot.height = 555;
    foot.add(hline({}, 142, 0, 10346));
    // The wide box puts the unit's name, right-aligned, directly before the total caption at 7370.
    foot.add(field(QStringLiteral("Field_unit"), QStringLiteral("bmmc"), {142, 142, 7228, 283}, song(11.25, true),
                   Align::Right));
    foot.add(text(QStringLiteral("送检单位总计:"), {7370, 142, 1843, 283}, song(11.25, true)));
    // Adds the counts of the unit's doctors; left-aligned, so the figure follows its caption
    // closely.
    foot.add(sum(QStringLiteral("Sum_unit"), QStringLiteral("zjcs"), SumOver::Group1, {8929, 142, 1417, 283},
                 song(11.25, true), Align::Left));

    Band& pf = l.page_footer;
    pf.height = 315;
    // Top 0, since positions are relative to the band that holds the row, here the page footer.
    add_frame_row(pf, {0, 283, 142, 709, 7370, 8079, 8504, 567, 1134, 1134, 425, 283});
    pf.add(label(QStringLiteral("L_cur_Page"), {}, {9213, 0, 992, 283}, song(9.75), Align::Right));
    pf.on_format = write_page_number(QStringLiteral("L_cur_Page"));
    return l;
}

// Must run before prepare_statistics_print asks for one of these names, because a designer never
// registered raises std::logic_error. The builders are passed as functions under the constants of
// the header; a new table needs both its constant and a line here.
void register_statistics_designers() {
    report::register_designer(QString::fromLatin1(kTestSummaryReport), test_summary_layout);
    report::register_designer(QString::fromLatin1(kPatientDetailReport), patient_detail_layout);
    report::register_designer(QString::fromLatin1(kDoctorDetailReport), doctor_detail_layout);
    report::register_designer(QString::fromLatin1(kWardDoctorTestReport), ward_doctor_test_layout);
    report::register_designer(QString::fromLatin1(kWardDoctorFeeReport), ward_doctor_fee_layout);
    report::register_designer(QString::fromLatin1(kPathologyCountReport), pathology_count_layout);
}

}  // namespace vellidor::reports

/*
 * Builds the layout of the pathology sheet. The layout is fixed: the page header holds the title,
 * the patient block and the diagnosis, and the bands of group 1 hold the remark, the times and the
 * doctor. Fields name the column of the record they print, while labels are filled from outside by
 * name. The submission and report times go a third way: the report start handler turns the
 * record's stored times into label text. Renaming a label here therefore means renaming it
 * wherever it is set.
 */
#include "reports/pathology_report.h"

#include "common/report_text.h"
#include "platform/report/engine.h"

namespace vellidor::reports {

using report::Align;
using report::cm;
using report::cm_box;
using report::field;
using report::font;
using report::label;

namespace {

report::Font song(double points, bool bold = false) { return font(QStringLiteral("宋体"), points, bold); }
report::Font ming() { return font(QStringLiteral("細明體"), 11.25); }

// Runs at report start, through l.report_start. Both target labels are laid out empty below, so
// the names here must match theirs exactly for the times to appear.
void write_report_times(report::FormatContext& c) {
    c.set_text(QStringLiteral("L_sjrq"), report_time_label(c.value(QStringLiteral("sjrq")), ReportTimeRule::Submission));
    c.set_text(QStringLiteral("L_bgrq"), report_time_label(c.value(QStringLiteral("bgrq")), ReportTimeRule::Report));
}

// A caption and the field after it on one line of the patient block.
void pair(report::Band& band, const char* caption, double caption_x, const char* column, double x, double top,
          double width, const report::Font& f) {
    // The caption's box ends where the field begins, so its width is the difference of the two
    // positions: a caption at 11.00 with its field at 13.00 gets 2.00 cm. Moving x alone also
    // widens or narrows the caption.
    band.add(report::text(QString::fromUtf8(caption), cm_box(caption_x, top, x - caption_x, 0.50), f));
    band.add(field(QStringLiteral("F_") + QLatin1String(column), QLatin1String(column), cm_box(x, top, width, 0.50), f));
}

}  // namespace

report::Layout pathology_sheet_layout() {
    report::Layout l;
    l.caption = QStringLiteral("病理诊断登记表");
    l.print_width = cm(16.50);

    report::Band& ph = l.page_header;
    // The height must hold the diagnosis box, the lowest item of the band: it starts at 10.00 and
    // is 4.25 high, so it ends at 14.25.
    ph.height = cm(14.26);
    ph.add(label("L_BT", "病 理 诊 断 报 告 单", cm_box(0.75, 2.75, 15.00, 1.00), song(21.75, true), Align::Centre));
    ph.add(label("l_gsmc", {}, cm_box(0.75, 4.00, 15.00, 0.50), song(14.25), Align::Centre));
    // Five characters and a colon at 11.25 points take 2 cm: the number and the doctor stand a
    // quarter centimetre further right than 12.75, so that no value runs into its caption.
    pair(ph, "病理编号：", 11.00, "jydh", 13.00, 4.75, 2.75, song(11.25));
    pair(ph, "送检单位：", 1.00, "sjdw", 3.25, 5.75, 7.25, ming());
    pair(ph, "送检医师：", 11.00, "sjys", 13.00, 5.75, 2.75, ming());
    ph.add(report::hline("Line1", cm(0.75), cm(6.50), cm(15.00)));
    pair(ph, "病人姓名：", 1.00, "hzxm", 3.00, 7.00, 1.75, ming());
    pair(ph, "性别：", 4.75, "xb", 6.00, 7.00, 1.00, ming());
    pair(ph, "年龄：", 7.00, "nl", 8.00, 7.00, 0.75, ming());
    // Starts at 8.75, exactly where the age field (8.00 plus 0.75) ends, so the two read as one
    // value.
    ph.add(field("F_sy", "sy", cm_box(8.75, 7.00, 1.00, 0.50), ming()));
    ph.add(report::text(QStringLiteral("送检标本："), cm_box(9.75, 7.00, 2.00, 0.50), ming()));
    ph.add(field("F_sjcl", "sjcl", cm_box(11.75, 7.00, 3.75, 0.50), song(11.25)));
    pair(ph, "住  院  号：", 1.00, "zyh", 3.00, 7.75, 1.75, ming());
    pair(ph, "病房：", 4.75, "bfh", 6.00, 7.75, 1.00, ming());
    pair(ph, "床号：", 7.00, "bch", 8.00, 7.75, 1.75, ming());
    ph.add(report::text(QStringLiteral("送检日期:"), cm_box(9.75, 7.75, 2.00, 0.50), song(11.25)));
    ph.add(label("L_sjrq", {}, cm_box(11.75, 7.75, 3.75, 0.50), song(11.25)));
    ph.add(report::hline("Line2", cm(0.75), cm(8.75), cm(15.00)));
    ph.add(label("L_JYJG", "病理诊断：", cm_box(1.00, 9.25, 4.00, 0.50), ming()));
    ph.add(field("F_jyjg", "jyjg", cm_box(3.00, 10.00, 12.00, 4.25), song(15.75)).wrapped());

    report::Band& gh = l.group1.header;
    gh.height = cm(2.28);
    gh.add(report::text(QStringLiteral("备       注："), cm_box(1.00, 0.00, 3.00, 0.50), ming()));
    gh.add(field("F_beizhu", "beizhu", cm_box(2.00, 0.50, 13.00, 1.75), song(12)).wrapped());

    // The sheet has no repeating lines: the one record is printed entirely by the page header and
    // the group's header and footer.
    l.detail.height = 0;

    report::Band& gf = l.group1.footer;
    gf.height = cm(1.88);
    gf.add(report::text(QStringLiteral("（送检标本保留两周，有疑问请速查询）"), cm_box(1.25, 0.00, 7.50, 0.50), song(9.75)));
    gf.add(report::hline("Line3", cm(0.75), cm(0.75), cm(15.00)));
    gf.add(report::text(QStringLiteral("报告时间:"), cm_box(1.00, 1.25, 2.00, 0.50), song(11.25), Align::Centre));
    gf.add(label("L_bgrq", {}, cm_box(3.00, 1.25, 6.75, 0.50), song(11.25)));
    gf.add(report::text(QStringLiteral("主治医师:"), cm_box(9.75, 1.25, 2.00, 0.50), song(11.25), Align::Centre));
    gf.add(field("F_jyz", "jyz", cm_box(11.75, 1.25, 2.00, 0.50), song(11.25)));

    l.report_start = write_report_times;
    return l;
}

}  // namespace vellidor::reports

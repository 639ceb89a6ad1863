/*
 * Builds two report layouts, a laboratory result sheet and a table of tests and fees by ward and
 * doctor, and checks their print by reading the pages back as text. A layout function returns
 * bands of placed elements plus format hooks; initTestCase registers both functions, and the tests
 * fetch a designer by name, give it rows or a query, then print or preview it. Hooks reach
 * elements by name, so a name in a layout and in its hook must change together. Expected lines
 * also draw on shared state: the session values, the fixed clock and one database file.
 */
#include "report_pdf_text.h"

#include "common/session.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/report.h"
#include "platform/system/clock.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vellidor;
using namespace vellidor::report;

namespace {

// ---- the biochemistry result sheet, as its layout gives it ----------------------------------

// Year, month, day, hour and minute, each with one blank before it; the full hour as "时整", and
// a submission time at midnight as the date alone.
QString report_time(const QVariant& value, bool submission) {
    // Seconds are dropped, and a value that cannot be read as a date gives an empty string, so the
    // label it fills prints blank.
    const auto dt = read_date_time(value);
    if (!dt) return {};
    auto n = [](int x) { return " " + QString::number(x); };
    const QDate d = dt->date();
    const QTime t = dt->time();
    const QString date = n(d.year()) + "年" + n(d.month()) + "月" + n(d.day()) + "日";
    // The minutes are tested before the midnight case, so a submission at 00:30 keeps its time and
    // ends in " 0时 30分"; only 00:00 is cut down to the date.
    if (t.minute() != 0) return date + n(t.hour()) + "时" + n(t.minute()) + "分";
    if (submission && t.hour() == 0) return date;
    // 09:00 ends in " 9时整". A report time at midnight also lands here and ends in " 0时整", because
    // the shortcut above is for submission times.
    return date + n(t.hour()) + "时整";
}

// The report start every result sheet shares.
void result_sheet_start(FormatContext& c) {
    // The session is read when a print starts, not when the layout is built, so later changes to
    // the lab name or phone show on the next print.
    c.set_text("l_gsmc", session::shared().lab_name);
    c.set_text("L_phone", session::shared().hospital_phone.toString());
    // The two times come from the report's rows by column name. The case of the name does not
    // matter: one test supplies them as SJRQ and BGRQ.
    c.set_text("L_sjrq", report_time(c.value("sjrq"), true));
    c.set_text("L_bgrq", report_time(c.value("bgrq"), false));
}

// The result-line rule: no flag, bounds or dash for the ratio of the two transaminases, ":1"
// after the albumin ratio's upper bound, a 0 before a bare fraction.
void format_result_row(FormatContext& c) {
    // Stored names can carry blanks around them, as " 谷草/谷丙 " does in the test, and without the
    // trim the comparisons below would miss them.
    const QString item = c.text("Field25").trimmed();
    const bool ratio = item == "谷草/谷丙";
    if (ratio) {
        for (const char* f : {"Field51", "Field53", "Field54"}) c.set_text(f, "");
    }
    // Set in both directions on each row, so a line after the transaminase ratio gets its dash
    // whatever the row before it did.
    c.set_visible("Line36", !ratio);
    // An upper bound of "2.5" prints as "2.5:1"; the lower bound is left as stored.
    if (item == "白蛋白/球蛋白") c.set_text("Field54", c.text("Field54") + ":1");
    const QString r = c.text("Field29").trimmed();
    bool ok = false;
    const double v = r.toDouble(&ok);
    // " .8" is trimmed, reads as 0.8 and becomes "0.8". Text that is not a plain number, such as
    // "<0.5", fails the conversion and stays as stored, as do values that already start with 0 or
    // lie outside 0 to 1.
    if (!r.startsWith('0') && ok && v > 0 && v < 1) c.set_text("Field29", "0" + r);
}

// Puts the patient block and the column captions into the page header, so they repeat on each
// page, and one result per detail row. The signatures and times sit in the footer of group 1,
// which has no column here and therefore closes the report once, after the last row. Elements that
// the hooks or tests address, such as Field29, Line36 or L_sjrq, need their exact names.
Layout biochemistry_sheet() {
    const Font song9 = font("宋体", 9);
    const Font song975 = font("宋体", 9.75);
    const Font song = font("宋体", 11.25);
    const Font ming = font("細明體", 11.25);
    Layout l;
    l.caption = "生化系列检验报告单";
    l.print_width = 9105;
    Band& ph = l.page_header;
    ph.height = 4485;
    // The text given here is the default title; a caller can replace it for a single print through
    // set_label("L_BT", ...).
    ph.add(label("L_BT", "临床化学检验报告单", {425, 992, 8504, 567}, font("宋体", 21.75), Align::Centre));
    ph.add(label("l_gsmc", "", {425, 1701, 8504, 283}, font("宋体", 12), Align::Centre));
    ph.add(text("检验单号:", {567, 2409, 1134, 284}, song975));
    ph.add(field("Field46", "jydh", {1701, 2409, 1559, 284}, song975));
    ph.add(text("检验项目:", {3260, 2409, 992, 284}, song9));
    ph.add(field("Field57", "jyxm_ms", {4110, 2409, 1843, 284}, song975));
    ph.add(text("电话:", {5953, 2409, 567, 284}, song9));
    ph.add(label("L_phone", "", {6378, 2409, 2551, 284}, song9, Align::Right));
    ph.add(line("Line1", {425, 2693}, {8929, 2693}));
    // One caption and the field to its right, sharing top and height. The alignment applies to the
    // field alone.
    struct Pair {
        const char* caption;
        const char* column;
        int left, top, caption_width, field_left, field_width, height;
        Align align;
    };
    // Three rows of three pairs, stacked without gaps: 2835 + 283 = 3118 and 3118 + 284 = 3402. In
    // the first two columns the field starts where its caption box ends, for example 709 + 1134 =
    // 1843. The column name serves as the element name too.
    for (const Pair& p : {Pair{"患者姓名:", "hzxm", 709, 2835, 1134, 1843, 1275, 283, Align::Left},
                          Pair{"病区名称:", "bmmc", 3260, 2835, 1134, 4394, 1984, 283, Align::Left},
                          Pair{"送检材料:", "sjcl", 6378, 2835, 1134, 7228, 1418, 283, Align::Right},
                          Pair{"性       别:", "xb", 709, 3118, 1134, 1843, 425, 284, Align::Left},
                          Pair{"病  例  号:", "blh", 3260, 3118, 1134, 4394, 1417, 284, Align::Left},
                          Pair{"临床诊断:", "lczd", 6378, 3118, 1134, 7228, 1418, 284, Align::Right},
                          Pair{"年       龄:", "nl", 709, 3402, 1134, 1843, 425, 283, Align::Left},
                          Pair{"病  床  号:", "bch", 3260, 3402, 1134, 4394, 1417, 283, Align::Left},
                          Pair{"送检医师:", "sjys", 6378, 3402, 1134, 7512, 1134, 283, Align::Right}}) {
        ph.add(text(p.caption, {p.left, p.top, p.caption_width, p.height}, ming));
        ph.add(field(p.column, p.column, {p.field_left, p.top, p.field_width, p.height}, ming, p.align));
    }
    // The unit of the age starts where the age box ends, 1843 + 425 = 2268, so the two read
    // together as "45 岁".
    ph.add(field("Field39", "sy", {2268, 3402, 283, 283}, ming));
    ph.add(line("Line34", {425, 3827}, {8929, 3827}));
    ph.add(text("检验项目", {709, 3969, 1842, 283}, ming, Align::Centre));
    ph.add(text("符号", {2976, 3969, 709, 283}, ming, Align::Centre));
    ph.add(text("测定值", {3969, 3969, 708, 283}, ming, Align::Centre));
    ph.add(text("单位", {4961, 3969, 567, 283}, ming, Align::Centre));
    ph.add(text("提示", {5811, 3969, 567, 283}, ming, Align::Centre));
    ph.add(text("参考范围", {6803, 3969, 1843, 283}, ming, Align::Centre));
    ph.add(line("Line2", {425, 4394}, {8929, 4394}));

    l.detail.height = 315;
    // format_result_row looks the test name up as Field25, so this element must keep that name and
    // show the jyxm column, or the special lines are no longer recognised.
    l.detail.add(field("Field25", "jyxm", {709, 0, 2126, 283}, song));
    l.detail.add(field("Field27", "bsfh", {2835, 0, 1134, 283}, song, Align::Centre));
    // The box ends at 3827 + 992 = 4819, exactly where the unit's box begins. With the value
    // aligned right and the unit after it, the printed text runs together as "45U/L".
    l.detail.add(field("Field29", "cdz", {3827, 0, 992, 283}, song, Align::Right));
    l.detail.add(field("Field52", "dw", {4819, 0, 992, 283}, song));
    l.detail.add(field("Field51", "bqts", {5811, 0, 567, 283}, song, Align::Centre));
    l.detail.add(field("Field53", "bz_st", {6520, 0, 992, 283}, song));
    // The dash between the bounds runs from 7228 to 7795, across 7512, where the lower bound's box
    // ends and the upper bound's begins. It is a separate element, so the hook has to hide it as
    // well as clear the bounds.
    l.detail.add(line("Line36", {7228, 142}, {7795, 142}));
    l.detail.add(field("Field54", "bz_en", {7512, 0, 1275, 283}, song, Align::Right));
    l.detail.on_format = format_result_row;

    Band& gf = l.group1.footer;
    gf.height = 960;
    gf.add(line("Line37", {425, 142}, {8929, 142}));
    gf.add(text("送检时间:", {705, 285, 1275, 285}, song, Align::Centre));
    // Left empty here and filled by result_sheet_start, like L_bgrq below.
    gf.add(label("L_sjrq", "", {1843, 283, 3118, 284}, song));
    gf.add(text("检验者:", {5669, 283, 1134, 284}, song, Align::Centre));
    gf.add(field("Field56", "jyz", {6803, 283, 992, 284}, song));
    gf.add(text("报告时间:", {705, 570, 1275, 285}, song, Align::Centre));
    gf.add(label("L_bgrq", "", {1843, 567, 3118, 283}, song));
    gf.add(text("校对者:", {5669, 567, 1134, 283}, song, Align::Centre));
    gf.add(field("Field55", "jdz", {6803, 567, 992, 283}, song));
    l.report_start = result_sheet_start;
    return l;
}

// ---- the statistics table of tests and fees by ward and doctor -----------------------------

void stamp_user_and_time(FormatContext& c) {
    // Attached to the page header, so the login name and the time are set again whenever that band
    // is formatted.
    c.set_text("L_Zb", session::shared().login_name);
    // In this format "nn" stands for minutes, while the leading "mm" is the month. The time comes
    // from the context's clock, which the tests hold fixed.
    c.set_text("L_DATE", "打印时间:" + format_value(c.now(), "mm-dd-yyyy  hh:nn:ss"));
}

// Nests two groups, ward outside and doctor inside, around a detail band printed in two columns.
// The rows must arrive ordered by ward and then doctor, as the query in the test delivers them, so
// that each group stays in one piece. Elements with an empty name are those no hook or caller
// addresses.
Layout ward_doctor_statistics() {
    const Font small = font("宋体", 9.75);
    const Font body = font("宋体", 11.25);
    const Font total = font("宋体", 12, true);
    Layout l;
    l.caption = "送检医生定期统计表";
    l.print_width = 11265;
    Band& ph = l.page_header;
    ph.height = 1290;
    // Has no default title; the caller supplies one with the period in it through set_label before
    // printing.
    ph.add(label("L_BT", "", {142, 0, 10913, 567}, font("宋体", 18, true), Align::Centre));
    ph.add(label("l_gsmc", "", {142, 567, 10913, 425}, font("宋体", 12), Align::Centre));
    ph.add(label("L_DATE", "", {142, 992, 2976, 284}, small));
    ph.add(text("制表:", {4252, 992, 567, 284}, small));
    ph.add(label("L_Zb", "", {4819, 992, 1134, 284}, small));
    ph.add(text("共计：", {8929, 992, 567, 284}, small));
    // Prints the total number of pages, not the current one, which the page footer shows. The test
    // finds the same total on each page.
    ph.add(page_count("pages", {9354, 992, 426, 284}, small));
    ph.add(text("页", {9780, 992, 283, 284}, small));
    ph.add(hline("", 142, 1276, 10913));
    ph.on_format = stamp_user_and_time;

    l.group1.column = "bmmc";
    l.group1.header.height = 435;
    l.group1.header.add(field("", "bmmc", {142, 0, 10913, 425}, font("宋体", 15.75, true), Align::Centre));
    l.group1.header.add(hline("", 142, 425, 10913));

    l.group2.column = "sjys";
    Band& gh2 = l.group2.header;
    gh2.height = 585;
    gh2.add(field("", "sjys", {142, 0, 4819, 283}, total));
    gh2.add(hline("", 142, 283, 10913));
    // The three captions stand twice because the detail band prints two rows side by side; the
    // second set belongs to the right-hand column.
    gh2.add(text("检验项目", {142, 283, 2976, 284}, body));
    gh2.add(text("检验次数", {2976, 283, 1418, 284}, body, Align::Centre));
    gh2.add(text("项目收费", {4252, 283, 1134, 284}, body, Align::Centre));
    gh2.add(text("检验项目", {5953, 283, 2693, 284}, body));
    gh2.add(text("检验次数", {8646, 283, 1417, 284}, body, Align::Centre));
    gh2.add(text("项目收费", {9921, 283, 1134, 284}, body, Align::Centre));

    // Rows fill across before down: three tests print as two on the first line and the third alone
    // below it on the left. The group footer then starts on a new line under both columns.
    l.detail_columns = 2;
    l.detail.height = 300;
    l.detail.add(field("", "jyxm_ms", {142, 0, 2976, 283}, body));
    l.detail.add(field("", "zjcs", {2976, 0, 993, 283}, body, Align::Right));
    l.detail.add(field("", "zje", {4110, 0, 1276, 283}, body, Align::Right, "#,##0.00"));

    Band& gf2 = l.group2.footer;
    gf2.height = 420;
    // Aligned right in a box ending at 5244 + 1417 = 6661, where the caption starts, so name and
    // caption read as one phrase. The ward footer below meets its caption at the same point, 3969
    // + 2692 = 6661.
    gf2.add(field("", "sjys", {5244, 0, 1417, 283}, font("宋体", 10.5, true), Align::Right));
    gf2.add(text("本期送检统计：", {6661, 0, 1701, 283}, body));
    // Restricted to the current doctor: counts of 2, 1 and 1 give 4, and fees of 20, 1234.5 and 7
    // give 1,261.50. The ward footer uses SumOver::Group1 and so adds up all doctors of the ward.
    gf2.add(sum("", "zjcs", SumOver::Group2, {8504, 0, 992, 283}, body));
    gf2.add(sum("", "zje", SumOver::Group2, {9638, 0, 1275, 283}, body, Align::Right, "#,##0.00"));
    gf2.add(hline("", 142, 283, 10913));

    Band& gf1 = l.group1.footer;
    gf1.height = 285;
    gf1.add(field("", "bmmc", {3969, 0, 2692, 283}, total, Align::Right));
    gf1.add(text("送检本期总计：", {6661, 0, 1701, 283}, total));
    gf1.add(sum("", "zjcs", SumOver::Group1, {8504, 0, 992, 283}, total));
    gf1.add(sum("", "zje", SumOver::Group1, {9638, 0, 1275, 283}, total, Align::Right, "#,##0.00"));

    l.page_footer.height = 510;
    l.page_footer.add(label("L_cur_Page", "", {9354, 142, 1276, 283}, small, Align::Centre));
    // Page numbers start at 1. The text is made in a hook because the number changes from page to
    // page.
    l.page_footer.on_format = [](FormatContext& c) {
        c.set_text("L_cur_Page", "第 " + QString::number(c.page()) + "页");
    };
    l.report_start = [](FormatContext& c) { c.set_text("l_gsmc", session::shared().lab_name); };
    return l;
}

}  // namespace

// Two real designers laid out from their own numbers, filled and shown the way their callers
// do it, and read back from the printed pages.
class TestReportDesigners : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Lies inside dir_, whose destructor removes the directory and the database with it. The
    // session's connection string is set to this same path.
    QString db_path_;

private slots:
    // QtTest runs this once before the tests. The lookup names given here are what designer() is
    // asked for later, and its lookup ignores case: one test asks for "sh_shxl_jy_rpt".
    void initTestCase() {
        QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(), "pdftotext (poppler-utils) is needed");
        register_designer("SH_SHXL_JY_RPT", biochemistry_sheet);
        register_designer("SJXM_ZhTj_RPt", ward_doctor_statistics);
        db_path_ = dir_.filePath("data_link.db");
        QFile f(db_path_);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        db::Connection conn(db_path_);
        // Dates are kept as text in year-month-day order, which lets the statistics query compare
        // them as plain strings.
        conn.exec("CREATE TABLE sh_ggjy_h (jydh TEXT, jyxm_ms TEXT, hzxm TEXT, nl TEXT, sy TEXT, xb TEXT, "
                  "bmmc TEXT, sjys TEXT, blh TEXT, bch TEXT, sjrq TEXT, bgrq TEXT, jyz TEXT, lczd TEXT, sjcl TEXT, "
                  "jdz TEXT, prt TEXT)");
        conn.exec("CREATE TABLE sh_ggjy_b (jydh TEXT, xc INTEGER, jyxm TEXT, bsfh TEXT, cdz TEXT, dw TEXT, "
                  "dj REAL, bqts TEXT, ts_yj TEXT, jyxm_sm TEXT, bz_st TEXT, bz_en TEXT, beishu TEXT)");
        conn.exec("CREATE TABLE hz_sftj_rpt (bmmc TEXT, sjys TEXT, jyxm_ms TEXT, sfzj REAL, bgrq TEXT)");
        session::shared().conn_str = db_path_;
        session::shared().lab_name = "城东医院检验科";
        session::shared().hospital_phone = "0571-8765432";
        session::shared().login_name = "admin";
        // Without a fixed clock the printed time stamp would differ on each run, and the exact
        // comparison with "03-12-2004  09:05:03" could not hold.
        system::seam::set_clock([] { return QDateTime(QDate(2004, 3, 12), QTime(9, 5, 3)); });
    }

    // Takes the fixed time away again, since the clock is set for the whole process and not for
    // one test.
    void cleanupTestCase() { system::seam::set_clock({}); }

    // Runs before each test. Clearing the recorded previews is what lets a test demand exactly one
    // after its own show_preview.
    void init() {
        dialogs::seam::activate();
        seam::clear();
    }
    void cleanup() { dialogs::seam::deactivate(); }

    void biochemistry_sheet_prints_its_layout() {
        db::Connection conn(db_path_);
        conn.exec("DELETE FROM sh_ggjy_h");
        conn.exec("DELETE FROM sh_ggjy_b");
        conn.exec("INSERT INTO sh_ggjy_h VALUES ('SH0403120001', '肝功能', '张三', '45', '岁', '男', '内科', "
                  "'李医生', '12345', '12', '2004-03-12', '2004-03-12 09:00', '王检', '肝炎', '血清', '赵校', '')");
        // Each row tries one case of format_result_row: an ordinary result, the transaminase ratio
        // that loses its flag and bounds and gains a 0, the albumin ratio that gets ":1", and a
        // result that is no number and stays untouched.
        const QList<QVariantList> rows = {{1, "谷丙转氨酶", "ALT", "45", "U/L", "↑", "0", "40"},
                                          {2, " 谷草/谷丙 ", "", " .8", "", "↓", "1", "2"},
                                          {3, "白蛋白/球蛋白", "A/G", "1.5", "", "", "1.2", "2.5"},
                                          {4, "总胆红素", "TBIL", "<0.5", "μmol/L", "", "1.7", "17.1"}};
        for (const QVariantList& r : rows)
            conn.exec("INSERT INTO sh_ggjy_b (jydh, xc, jyxm, bsfh, cdz, dw, bqts, bz_st, bz_en) "
                      "VALUES ('SH0403120001', ?, ?, ?, ?, ?, ?, ?, ?)",
                      r);

        // What the print button does.
        Designer& d = designer("SH_SHXL_JY_RPT");
        d.set_connection_string(session::shared().conn_str);
        // The join repeats the patient's columns on each result row, and xc fixes the order of the
        // lines. The mixed case of names such as b.JYxM is harmless, since the layout finds its
        // columns regardless of case.
        d.set_record_source("SELECT h.jydh, h.jyxm_ms, h.hzxm, h.nl, h.sy, h.xb, h.bmmc, h.sjys, h.blh, h.bch, "
                            "h.sjrq, h.bgrq, h.jyz, h.lczd, h.sjcl, h.jdz, b.JYxM, b.BsFH, b.Cdz, b.Dw, b.Dj, "
                            "b.BQTS, b.TS_YJ, b.JyXm_Sm, b.BZ_St, b.BZ_En, b.xc, b.beishu "
                            "FROM sh_ggjy_h h INNER JOIN sh_ggjy_b b ON h.jydh = b.jydh WHERE b.jydh = ? "
                            "ORDER BY b.xc",
                            {"SH0403120001"});
        d.show_preview();
        QCOMPARE(seam::shown().size(), 1);
        QCOMPARE(seam::shown().at(0).caption, QString("生化系列检验报告单"));
        const Document& doc = seam::shown().at(0).document;

        const QStringList pages = test::document_pages(doc);
        QCOMPARE(pages.size(), 1);
        // Squeezing folds runs of blanks into one, so "性       别:" appears here as "性 别:"; the
        // exact spacing is checked afterwards on the document itself.
        QCOMPARE(test::squeezed_lines(pages.at(0)),
                 (QStringList{"临床化学检验报告单",
                              "城东医院检验科",
                              "检验单号: SH0403120001 检验项目: 肝功能 电话: 0571-8765432",
                              "患者姓名: 张三 病区名称: 内科 送检材料: 血清",
                              "性 别: 男 病 例 号: 12345 临床诊断: 肝炎",
                              "年 龄: 45 岁 病 床 号: 12 送检医师: 李医生",
                              "检验项目 符号 测定值 单位 提示 参考范围",
                              "谷丙转氨酶 ALT 45U/L ↑ 0 40",  // the result ends where the unit begins,
                              "谷草/谷丙 0.8",
                              "白蛋白/球蛋白 A/G 1.5 1.2 2.5:1",
                              "总胆红素 TBIL <0.5μmol/L 1.7 17.1",
                              "送检时间: 2004年 3月 12日 检验者: 王检",
                              "报告时间: 2004年 3月 12日 9时整 校对者: 赵校"}));
        // The captions keep their inner blanks; the dash between the bounds is left out on the
        // transaminase ratio's line only.
        QVERIFY(doc.pages.at(0).texts().contains("性       别:"));
        QCOMPARE(doc.pages.at(0).text_of("L_sjrq"), QString(" 2004年 3月 12日"));
        int dashes = 0;
        // A hidden element leaves no item on the page, so four rows with one transaminase ratio
        // give three dashes.
        for (const Item& it : doc.pages.at(0).items) dashes += it.element == "Line36" ? 1 : 0;
        QCOMPARE(dashes, 3);
    }

    // Hands over rows directly instead of a query, enough of them to spill onto a second page.
    // Columns the row set lacks, such as jyxm_ms or bmmc, print as blanks rather than failing.
    void biochemistry_sheet_on_many_rows_repeats_its_header() {
        QVector<QVariantList> rows;
        for (int i = 1; i <= 60; ++i)
            rows << QVariantList{"SH0403120002", "李四", "2004-03-12 00:30", "2004-03-12 08:05", QString("项目%1").arg(i),
                                 "1", "王检"};
        Designer& d = designer("sh_shxl_jy_rpt");
        d.set_label("L_BT", "生化自定义检验报告单");  // a title for this print only
        d.set_rows(RowSet({"JYDH", "HZXM", "SJRQ", "BGRQ", "JYXM", "CDZ", "JYZ"}, rows));
        const QStringList pages = test::designer_pages(d);
        QCOMPARE(pages.size(), 2);
        for (int p = 0; p < pages.size(); ++p) {
            const QStringList lines = test::squeezed_lines(pages.at(p));
            QCOMPARE(lines.value(0), QString("生化自定义检验报告单"));
            QCOMPARE(lines.value(2), QString("检验单号: SH0403120002 检验项目: 电话: 0571-8765432"));
            QCOMPARE(lines.value(3), QString("患者姓名: 李四 病区名称: 送检材料:"));
            // The page header must appear on both pages, but the closing block with the times
            // belongs to the second page alone.
            QCOMPARE(pages.at(p).count("送检时间:"), p == 1 ? 1 : 0);
        }
        const QStringList last = test::squeezed_lines(pages.last());
        // Counted from the end: the last result row, then the two lines of the closing block.
        QCOMPARE(last.value(last.size() - 3), QString("项目60 1"));
        QCOMPARE(last.value(last.size() - 2), QString("送检时间: 2004年 3月 12日 0时 30分 检验者: 王检"));
        QCOMPARE(last.value(last.size() - 1), QString("报告时间: 2004年 3月 12日 8时 5分 校对者:"));

        // The next print has the designed title again; an empty source still gives its page.
        d.set_rows(RowSet({"jydh"}, {}));
        QCOMPARE(test::squeezed_lines(test::designer_pages(d).value(0)).mid(0, 3),
                 (QStringList{"临床化学检验报告单", "城东医院检验科", "检验单号: 检验项目: 电话: 0571-8765432"}));
    }

    void statistics_table_by_ward_and_doctor() {
        db::Connection conn(db_path_);
        conn.exec("DELETE FROM hz_sftj_rpt");
        const QList<QVariantList> sheets = {{"内科", "张医生", "肝功", 10, "2004-03-01 09:00"},
                                            {"内科", "张医生", "肝功", 10, "2004-03-02 09:00"},
                                            {"内科", "张医生", "肾功", 1234.5, "2004-03-02 10:00"},
                                            {"内科", "张医生", "血糖", 7, "2004-03-03 10:00"},
                                            {"内科", "李医生", "肝功", 5, "2004-03-04 10:00"},
                                            {"外科", "", "离子", 20, "2004-03-05 10:00"},
                                            {"外科", "王医生", "离子", 99, "2004-04-01 09:00"}};  // after the period
        for (const QVariantList& s : sheets) conn.exec("INSERT INTO hz_sftj_rpt VALUES (?, ?, ?, ?, ?)", s);
        // Enough wards to need more pages.
        for (int w = 1; w <= 14; ++w)
            conn.exec("INSERT INTO hz_sftj_rpt VALUES (?, '赵医生', '肝功', 1, '2004-03-20 10:00')",
                      {QString("病区%1").arg(w, 2, 10, QChar('0'))});

        // What the doctor summary button does.
        Designer& d = designer("SJXM_ZhTj_RPt");
        d.set_label("L_BT", "自 2004/03/01 至 2004/03/31 送检统计简明表");
        d.set_connection_string(session::shared().conn_str);
        // The upper limit is the day after the period and is excluded, so times on 31 March count
        // in full. The sheet of "2004-04-01 09:00" sorts after "2004-04-01" as text and drops out,
        // which is why its fee of 99 appears nowhere.
        d.set_record_source("SELECT bmmc, sjys, jyxm_ms, count(*) AS zjcs, sum(sfzj) AS zje FROM hz_sftj_rpt "
                            "WHERE bgrq >= ? AND bgrq < ? GROUP BY bmmc, sjys, jyxm_ms ORDER BY bmmc, sjys, jyxm_ms",
                            {"2004-03-01", "2004-04-01"});
        d.show_preview();
        QCOMPARE(seam::shown().size(), 1);
        QCOMPARE(seam::shown().at(0).caption, QString("送检医生定期统计表"));
        const Document& doc = seam::shown().at(0).document;
        const QStringList pages = test::document_pages(doc);
        // One of the added wards takes 435 + 585 + 300 + 420 + 285 = 2025 of height, so the
        // fourteen need 28350 between them.
        QVERIFY(pages.size() >= 2);
        for (int p = 0; p < pages.size(); ++p) {
            const QStringList lines = test::squeezed_lines(pages.at(p));
            QCOMPARE(lines.value(0), QString("自 2004/03/01 至 2004/03/31 送检统计简明表"));
            QCOMPARE(lines.value(1), QString("城东医院检验科"));
            // "共计：" is wider than its box, so the count after it reads as a line of its own.
            QCOMPARE(lines.value(2), QString("打印时间:03-12-2004 09:05:03 制表: admin 共计："));
            QCOMPARE(lines.value(3), QString("%1 页").arg(pages.size()));
            QCOMPARE(doc.pages.at(p).text_of("pages"), QString::number(pages.size()));
            QCOMPARE(doc.pages.at(p).text_of("L_DATE"), QString("打印时间:03-12-2004  09:05:03"));
            QCOMPARE(lines.last(), QString("第 %1页").arg(p + 1));
        }
        const QStringList first = test::squeezed_lines(pages.at(0));
        // The doctor's name ends where the total's caption begins.
        QCOMPARE(first.mid(4, 17), (QStringList{"内科",
                                                "张医生",
                                                "检验项目 检验次数 项目收费 检验项目 检验次数 项目收费",
                                                "肝功 2 20.00 肾功 1 1,234.50",
                                                "血糖 1 7.00",  // alone in the left column
                                                "张医生本期送检统计： 4 1,261.50",
                                                "李医生",  // on a new line
                                                "检验项目 检验次数 项目收费 检验项目 检验次数 项目收费",
                                                "肝功 1 5.00",
                                                "李医生本期送检统计： 1 5.00",
                                                "内科送检本期总计： 5 1,266.50",
                                                "外科",
                                                "检验项目 检验次数 项目收费 检验项目 检验次数 项目收费",
                                                "离子 1 20.00",  // the doctor without a name
                                                "本期送检统计： 1 20.00",
                                                "外科送检本期总计： 1 20.00",
                                                "病区01"}));
        // The ward numbers are padded to two digits, so text order equals number order and ward 14
        // comes last. Its total stands just above the page number, the final line.
        const QStringList last = test::squeezed_lines(pages.last());
        QCOMPARE(last.value(last.size() - 2), QString("病区14送检本期总计： 1 1.00"));
    }
};

// The test class is defined in this source file, so its generated moc code has to be included
// after it.
QTEST_MAIN(TestReportDesigners)
#include "tst_report_designers.moc"

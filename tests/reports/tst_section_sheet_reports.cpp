/*
 * Stores sheets in a scratch database, prints them through the registered report designers and
 * compares the text read back with what a patient's form should show. A test inserts a header row
 * and result rows, builds a SheetPrint from the same database path, and then takes one of two
 * routes: printed_lines for the squeezed text of the pages, or show, whose document is picked up
 * from report::seam::shown(). Rows have to be stored before the print is built from them. The
 * seam's list of shown reports is shared by the whole program and is cleared before each test, so
 * the indexes into it count from 0.
 */
#include "print_rows.h"
#include "report_pdf_text.h"
#include "test_db.h"

#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/report.h"
#include "reports/register_reports.h"
#include "reports/result_sheet_print.h"

#include <QtTest>

using namespace vellidor;
using namespace vellidor::reports;

namespace {

// The expected lines below spell this number out, so changing it means changing them too.
const char* const kSheet = "XB0403120001";
const char* const kOther = "XB0403120002";

// One result row as the sheet stored it: column name to value, only the columns its table has.
using Row = QVariantMap;

// The values fixed here are the ones kPatient and kNumericFoot expect; change them together. Only
// the sheet number, the test name and the patient vary, and kPatient holds just for the default
// patient.
void add_header(db::Connection& conn, const QString& table, const QString& jydh, const QString& test,
                const QString& patient = "张三") {
    // A table name cannot be bound as a parameter in SQL, so it is joined into the text; the
    // values go through the placeholders.
    conn.exec("INSERT INTO " + table +
                  " (jydh, jyxm_ms, hzxm, nl, sy, xb, bmmc, sjys, blh, bch, sjrq, bgrq, jyz, lczd, sjcl, jdz, sfzj, prt) "
                  "VALUES (?, ?, ?, '45', '岁', '男', '内科', '李医生', 'B123', '12', '2004-03-12 08:30:00', "
                  "'2004-03-12 10:00:00', '王检', '发热', '全血', '赵校', 30, '')",
              {jydh, test, patient});
}

// Inserts one statement per row, in list order. That order matters: several sheets print their
// results as written and not by xc.
void add_rows(db::Connection& conn, const QString& table, const QString& jydh, const QList<Row>& rows) {
    for (const Row& r : rows) {
        QStringList names{"jydh"};
        QVariantList values{jydh};
        // Names and values are gathered in the same pass, so they stay paired whatever the key
        // order of the map.
        for (auto it = r.constBegin(); it != r.constEnd(); ++it) {
            names << it.key();
            values << it.value();
        }
        // One "?" per column name, jydh included: a qualitative row has five entries and so gets
        // six placeholders. Columns a row does not name are left to the table's default.
        conn.exec("INSERT INTO " + table + " (" + names.join(", ") + ") VALUES (" +
                      QStringList(QList<QString>(names.size(), "?")).join(", ") + ")",
                  values);
    }
}

// Numbers travel as text, so a test can store ".05" or " .5" exactly as typed. A flag of " "
// stands for no mark and leaves nothing in the squeezed line: Ca prints as "2.3 mmol/L 2.1 2.6".
Row numeric(int xc, const QString& item, const QString& symbol, const QString& result, const QString& unit,
            const QString& flag, const QString& lower, const QString& upper, const QString& panel) {
    return {{"xc", xc},       {"jyxm", item},   {"bsfh", symbol}, {"cdz", result},   {"dw", unit},
            {"bqts", flag},   {"bz_st", lower}, {"bz_en", upper}, {"jyxm_sm", panel}, {"dj", 5}};
}

// Sets no unit, flag, limits or panel, so it can also be stored in tables that lack those columns.
Row qualitative(int xc, const QString& item, const QString& symbol, const QString& result) {
    return {{"xc", xc}, {"jyxm", item}, {"bsfh", symbol}, {"cdz", result}, {"dj", 10}};
}

using test::prepare;
using test::printed_lines;
using test::SheetPrint;
using test::show;

// What a sheet's window hands in for its own sheet.
SheetPrint sheet_print(const QString& db, const QString& report, const QString& header, const QString& result,
                       const QString& jydh = kSheet) {
    // Title and clinical meaning stay unset here, which asks for the designed caption; tests that
    // need their own set them on the returned print's "what".
    ResultSheetPrint p;
    p.report = report;
    p.header_table = header;
    p.result_table = result;
    p.lab_name = "城东医院检验科";
    p.telephone = "0571-8765432";
    return test::with_rows(db, p, jydh);
}

// Finds an element by name regardless of case and returns null when the page has too few of them.
// The pointer leads into page.items, so the page has to outlive it.
const report::Item* item_of(const report::Page& page, const QString& element, int occurrence = 0) {
    // The count goes down only on a name match, because && stops at the first false operand. With
    // occurrence 1 the first match lowers it to 0 and the second is returned.
    for (const report::Item& it : page.items)
        if (it.element.compare(element, Qt::CaseInsensitive) == 0 && occurrence-- == 0) return &it;
    return nullptr;
}

// The blocks every numeric sheet prints around its lines, with the given captions.
QStringList numeric_head(const QString& title, const QString& test_line, const QStringList& patient) {
    // The order is that of the printed page: title, laboratory, number line, three patient lines,
    // column captions. The lists are compared whole, so a moved line fails.
    return QStringList{title, "城东医院检验科", test_line} + patient +
           QStringList{"检验项目 符号 测定值 单位 提示 参考范围"};
}
const QStringList kPatient = {"患者姓名: 张三 病区名称: 内科 送检材料: 全血", "性 别: 男 病 例 号: B123 临床诊断: 发热",
                              "年 龄: 45 岁 病 床 号: 12 送检医师: 李医生"};
// Made from the times in add_header: 08:30:00 reads "8时 30分", while the full hour 10:00:00 reads
// "10时整" with no minutes.
const QStringList kNumericFoot = {"送检时间: 2004年 3月 12日 8时 30分 检验者: 王检",
                                  "报告时间: 2004年 3月 12日 10时整 校对者: 赵校"};
// The same patient lines as kPatient, followed by the three column captions of the qualitative
// sheets instead of the six numeric ones.
const QStringList kQualitativeHead = {"患者姓名: 张三 病区名称: 内科 送检材料: 全血",
                                      "性 别: 男 病 例 号: B123 临床诊断: 发热",
                                      "年 龄: 45 岁 病 床 号: 12 送检医师: 李医生", "检验项目 表示符号 检验结果"};

}  // namespace

// The result-sheet designers of the clinical and immunology sheets, read from the database through
// the sheet's header row, laid out and read back from the printed pages.
class TstSectionSheetReports : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. When it fails, Qt Test skips them all, so a machine without
    // pdftotext gives one clear message instead of a failure per sheet.
    void initTestCase() {
        QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(), "pdftotext (poppler-utils) is needed");
        register_report_designers();
    }
    // Qt Test calls this before each data row as well as each plain test, so a row never sees
    // reports shown by the row before it.
    void init() {
        dialogs::seam::activate();
        report::seam::clear();
    }
    // Runs after a failed test too, so the dialog seam does not stay active beyond the test that
    // needed it.
    void cleanup() { dialogs::seam::deactivate(); }

    void designers_print_their_sheets_data();
    void designers_print_their_sheets();
    void power_of_ten_stands_raised_after_times_ten();
    void clinical_meaning_line_data();
    void clinical_meaning_line();
    void captions_of_one_print_do_not_stick();
    void sheet_without_result_rows_data();
    void sheet_without_result_rows();
    void hepatitis_rows_under_an_empty_header_still_print();
};

// Some report names are in odd letter case on purpose of the lookup: "Xj_XCG_BG_rPt" here and
// "XJ_XCG_BG_RPT" in the power test have to reach the same designer.
void TstSectionSheetReports::designers_print_their_sheets_data() {
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("test");
    QTest::addColumn<QList<Row>>("rows");
    // The caption of the shown report is separate from the title on the page: serum minerals has
    // 血清钙铁锌磷检验 as caption but 临床化学检验报告单 as title.
    QTest::addColumn<QString>("caption");
    // Whole print, top to bottom, with blanks squeezed. Only serum minerals puts a 0 before a
    // result that starts with the point: ".05" gives "0.05" and " .5" gives "0 .5", its blank
    // kept, while "<.5" and the limit ".08" stay as stored.
    QTest::addColumn<QStringList>("lines");

    // Stored out of item order: the minerals, coagulation and qualitative sheets print in the
    // order the rows were written, the blood routine in item order.
    QTest::newRow("serum minerals")
        << "XJ_GTXL_BG_RPT" << "XJ_GTXL_jyH" << "XJ_GTXL_jyB" << "血清成分检验"
        << QList<Row>{numeric(3, "血清锌", "Zn", ".05", "mmol/L", "↓", ".08", ".12", "钙铁锌磷"),
                      numeric(1, "血清钙", "Ca", "2.3", "mmol/L", " ", "2.1", "2.6", "钙铁锌磷"),
                      numeric(2, "血清铁", "Fe", " .5", "μmol/L", "↓", "9", "27", "钙铁锌磷"),
                      numeric(4, "血清磷", "P", "<.5", "mmol/L", " ", "0.8", "1.5", "钙铁锌磷")}
        << "血清钙铁锌磷检验"
        << numeric_head("临床化学检验报告单", "检验单号: XB0403120001 检验项目: 钙铁锌磷等检验 电话: 0571-8765432",
                        kPatient) +
               QStringList{"血清锌 Zn 0.05 mmol/L ↓ .08 .12", "血清钙 Ca 2.3 mmol/L 2.1 2.6",
                           "血清铁 Fe 0 .5 μmol/L ↓ 9 27", "血清磷 P <.5 mmol/L 0.8 1.5"} +
               kNumericFoot;
    // Written as 2, 1, 3 and expected as 1, 2, 3, which shows the sorting by xc. The result ".25"
    // gets no leading 0 here, and the empty unit and blank flag of LY leave no gap.
    QTest::newRow("blood routine")
        << "Xj_XCG_BG_rPt" << "XJ_XCG_JyH" << "XJ_XCG_Jyb" << "血常规检验"
        << QList<Row>{numeric(2, "红细胞", "RBC", "4.5", "/L", " ", "4.0", "5.5", "血常规"),
                      numeric(1, "血红蛋白", "HGB", "130", "g/L", " ", "120", "160", "血常规"),
                      numeric(3, "淋巴细胞", "LY", ".25", "", " ", ".2", ".4", "血常规")}
        << "血常规检验报告单"
        << numeric_head("血常规检验报告单", "检验单号: XB0403120001 电话: 0571-8765432", kPatient) +
               QStringList{"血红蛋白 HGB 130 g/L 120 160", "红细胞 RBC 4.5 /L 4.0 5.5", "淋巴细胞 LY .25 .2 .4"} +
               kNumericFoot;
    // The item name in the number line is the panel of the result rows, 凝血象, and not the header's
    // test name 血凝检验. Results stay in written order, 2 before 1, and ".9" stays without a 0.
    QTest::newRow("coagulation")
        << "XJ_XnJy_BG_RPT" << "XJ_XnJy_jyH" << "XJ_XnJy_jyB" << "血凝检验"
        << QList<Row>{numeric(2, "凝血酶时间", "TT", "18", "秒", "↑", "11", "17", "凝血象"),
                      numeric(1, "凝血酶原时间", "PT", ".9", "秒", "↓", "11", "14", "凝血象")}
        << "血凝检验报告单"
        << numeric_head("临床检验报告单", "检验单号: XB0403120001 检验项目: 凝血象 电话: 0571-8765432",
                        kPatient) +
               QStringList{"凝血酶时间 TT 18 秒 ↑ 11 17", "凝血酶原时间 PT .9 秒 ↓ 11 14"} + kNumericFoot;
    // The number line carries no item name on this sheet. The rows are written as 2, 1, 3 and have
    // to come out that way.
    QTest::newRow("hepatitis B five items")
        << "GY_Ygwx_Rpt" << "gy_ygwx_h" << "gy_ygwx_b" << "乙肝五项检验"
        << QList<Row>{qualitative(2, "乙肝表面抗体", "HBsAb", "阳性（＋）"),
                      qualitative(1, "乙肝表面抗原", "HBsAg", "阴性（－）"),
                      qualitative(3, "乙肝e抗原", "HBeAg", "弱阳（±）")}
        << "乙肝五项检验报告单"
        << QStringList{"乙肝五项检验报告单", "城东医院检验科", "检验单号: XB0403120001 电话: 0571-8765432"} +
               kQualitativeHead +
               QStringList{"乙肝表面抗体 HBsAb 阳性（＋）", "乙肝表面抗原 HBsAg 阴性（－）", "乙肝e抗原 HBeAg 弱阳（±）"} +
               kNumericFoot;
    // Here the item name in the number line comes from the header row's test name, unlike
    // coagulation, which takes it from its result rows.
    QTest::newRow("rheumatism")
        << "QT_FSJY_RPT" << "QT_FSJY_H" << "QT_FSJY_B" << "风湿系列"
        << QList<Row>{qualitative(2, "类风湿因子", "RF", "阴性（－）"), qualitative(1, "抗O", "ASO", "阳性（＋）")}
        << "抗\"O\"类风湿免疫检验报告单"
        << QStringList{"临床化学检验报告单", "城东医院检验科",
                       "检验单号: XB0403120001 检验项目: 风湿系列 电话:0571-8765432"} +
               kQualitativeHead + QStringList{"类风湿因子 RF 阴性（－）", "抗O ASO 阳性（＋）"} + kNumericFoot;
    // Same designer as rheumatism on another pair of tables: the test name follows the header row,
    // while title and caption stay as designed because no title is set.
    QTest::newRow("immunology user-defined")
        << "qt_fsjy_rpt" << "MY_Zdy_JYH" << "MY_Zdy_JYB" << "免疫自定义检验"
        << QList<Row>{qualitative(1, "抗核抗体", "ANA", "阴性（－）")} << "抗\"O\"类风湿免疫检验报告单"
        << QStringList{"临床化学检验报告单", "城东医院检验科",
                       "检验单号: XB0403120001 检验项目: 免疫自定义检验 电话:0571-8765432"} +
               kQualitativeHead + QStringList{"抗核抗体 ANA 阴性（－）"} + kNumericFoot;
}

void TstSectionSheetReports::designers_print_their_sheets() {
    QFETCH(QString, report);
    QFETCH(QString, header);
    QFETCH(QString, result);
    QFETCH(QString, test);
    QFETCH(QList<Row>, rows);
    QFETCH(QString, caption);
    QFETCH(QStringList, lines);
    // Declared before the connection, so the connection is destroyed first and the database
    // outlives it.
    test::TestDatabase tdb;
    db::Connection conn(tdb.path());
    add_header(conn, header, kSheet, test);
    add_rows(conn, result, kSheet, rows);
    // Another sheet in the same tables is not printed.
    add_header(conn, header, kOther, test, "李四");
    // Repeats a row of the first sheet under the second number. Were the sheets mixed, the line
    // would appear twice and the comparison of the whole list would fail.
    add_rows(conn, result, kOther, {rows.first()});

    const SheetPrint what = sheet_print(tdb.path(), report, header, result);
    QCOMPARE(printed_lines(what), lines);
    show(what);
    // One entry, although the sheet was printed twice: printed_lines adds nothing to the shown
    // reports, only show does.
    QCOMPARE(report::seam::shown().size(), 1);
    QCOMPARE(report::seam::shown().at(0).caption, caption);
    // The times keep their leading blank.
    const report::Page& page = report::seam::shown().at(0).document.pages.at(0);
    // Read from the laid-out item, since the squeezed lines compared above cannot show a leading
    // blank.
    QCOMPARE(page.text_of("L_sjrq"), QString(" 2004年 3月 12日 8时 30分"));
    QCOMPARE(page.text_of("L_bgrq"), QString(" 2004年 3月 12日 10时整"));
}

void TstSectionSheetReports::power_of_ten_stands_raised_after_times_ten() {
    test::TestDatabase tdb;
    db::Connection conn(tdb.path());
    add_header(conn, "XJ_XCG_JyH", kSheet, "血常规检验");
    // numeric() sets no beishu, so each row adds its own: "9", "12", two blanks, and for the last
    // row no such column at all.
    Row white = numeric(1, "白细胞", "WBC", "6.5", "/L", " ", "4", "10", "血常规");
    white.insert("beishu", "9");
    Row red = numeric(2, "红细胞", "RBC", "4.5", "/L", " ", "4.0", "5.5", "血常规");
    red.insert("beishu", "12");
    Row blank = numeric(3, "血红蛋白", "HGB", "130", "g/L", " ", "120", "160", "血常规");
    blank.insert("beishu", "  ");
    Row none = numeric(4, "红细胞压积", "HCT", ".42", "", " ", ".37", ".5", "血常规");
    add_rows(conn, "XJ_XCG_Jyb", kSheet, {white, red, blank, none});

    // Run directly and kept in a local variable, because the item pointers taken below lead into
    // this document.
    const report::Document doc = prepare(sheet_print(tdb.path(), "XJ_XCG_BG_RPT", "XJ_XCG_JyH", "XJ_XCG_Jyb")).run();
    const report::Page& page = doc.pages.at(0);
    // "×10" only where a power is stored; a blank power prints nothing at all.
    QCOMPARE(page.texts_of("L_10"), (QStringList{"×10", "×10", " ", " "}));
    // Four rows but three texts: the row stored without a power gives no F_B entry, while the
    // blank power gives one holding its two blanks. L_10 has an entry for all four.
    QCOMPARE(page.texts_of("F_B"), (QStringList{"9", "12", "  "}));
    // The power is half a line high at the top of its line, in smaller type, and begins over
    // the end of "×10", before the unit.
    const report::Item* times = item_of(page, "L_10");
    const report::Item* power = item_of(page, "F_B");
    const report::Item* result = item_of(page, "Field29");
    const report::Item* unit = item_of(page, "Field52");
    QVERIFY(times && power && result && unit);
    QCOMPARE(power->box.top(), times->box.top());
    QVERIFY(power->box.height() * 2 <= times->box.height());
    QVERIFY(power->font.points < times->font.points);
    QVERIFY(power->box.left() < times->box.right());
    QVERIFY(power->box.left() > times->box.left());
    // Right alignment puts the end of "×10" at the right edge of its box, the edge the power's box
    // overlaps.
    QCOMPARE(times->align, report::Align::Right);
    QVERIFY(result->box.right() <= times->box.left());
    QVERIFY(power->box.right() <= unit->box.left());

    // On paper: the result, ×10 with its power, then the unit; nothing between 130 and g/L.
    const QStringList lines = test::document_pages(doc).isEmpty()
                                  ? QStringList{}
                                  : test::squeezed_lines(test::document_pages(doc).at(0));
    // Extracted text loses the raised position, so 6.5×10 to the 9th reads "6.5×109" and to the
    // 12th "×1012". If no page was read the list is empty, and the check fails with a message
    // instead of indexing an empty list.
    QVERIFY2(lines.contains("白细胞 WBC 6.5×109 /L 4 10"), qPrintable(lines.join('|')));
    QVERIFY2(lines.contains("红细胞 RBC 4.5×1012 /L 4.0 5.5"), qPrintable(lines.join('|')));
    QVERIFY2(lines.contains("血红蛋白 HGB 130 g/L 120 160"), qPrintable(lines.join('|')));
    QVERIFY2(lines.contains("红细胞压积 HCT .42 .37 .5"), qPrintable(lines.join('|')));
}

// The line of the clinical meaning under the results of the hepatitis sheets prints what the
// window hands in: the text of the marker pattern, or nothing when the user declined it (" "),
// when no pattern matched ("") or when the window sets none (the combination sheet).
void TstSectionSheetReports::clinical_meaning_line_data() {
    // Tells a field never assigned from one assigned an empty text; both have to print nothing.
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("meaning");
    QTest::addColumn<int>("lines");  // printed between the last result and the times
    QTest::newRow("pattern text") << true << "提示：乙肝病毒携带者，传染性强。" << 1;
    // Where the two lines break depends on the font; they read as the whole text.
    QTest::newRow("two lines")
        << true
        << "乙肝表面抗原、e抗原及核心抗体阳性，俗称“大三阳”，提示体内乙肝病毒复制活跃，传染性强，应及时就医复查肝功能。"
        << 2;
    QTest::newRow("declined: one blank") << true << " " << 0;
    QTest::newRow("no pattern matched") << true << "" << 0;
    QTest::newRow("not set") << false << "" << 0;
}

void TstSectionSheetReports::clinical_meaning_line() {
    QFETCH(bool, set);
    QFETCH(QString, meaning);
    QFETCH(int, lines);
    test::TestDatabase tdb;
    db::Connection conn(tdb.path());
    add_header(conn, "gy_ygwx_h", kSheet, "乙肝五项检验");
    add_rows(conn, "gy_ygwx_b", kSheet, {qualitative(1, "乙肝表面抗原", "HBsAg", "阳性（＋）")});
    SheetPrint what = sheet_print(tdb.path(), "GY_Ygwx_Rpt", "gy_ygwx_h", "gy_ygwx_b");
    // Assigned only when the row asks for it; otherwise the print keeps the state sheet_print left
    // it in.
    if (set) what.what.clinical_meaning = meaning;

    const QStringList printed = printed_lines(what);
    const int result = printed.indexOf("乙肝表面抗原 HBsAg 阳性（＋）");
    const int times = printed.indexOf(kNumericFoot.first());
    // indexOf gives -1 for a line that is not found, so this has to hold before the positions are
    // used to cut the list.
    QVERIFY2(result > 0 && times > result, qPrintable(printed.join('|')));
    // Lines strictly between the two. With seven head lines the result is at 7; a one-line meaning
    // puts the times at 9, and mid(8, 1) returns just that line.
    const QStringList between = printed.mid(result + 1, times - result - 1);
    QCOMPARE(between.size(), lines);
    // Joined without a separator, the broken lines give the whole text again wherever the font
    // broke them. Trimming makes the declined " " equal to no line.
    QCOMPARE(between.join(QString()), meaning.trimmed());
    // The rest of the print has to be the two closing lines and nothing after them.
    QCOMPARE(printed.mid(times), kNumericFoot);

    // The line stands in the closing block, between its rule and the times.
    show(what);
    const report::Page& page = report::seam::shown().at(0).document.pages.at(0);
    // Compared untrimmed, unlike the printed lines: the single blank of a declined meaning is
    // still in the item.
    QCOMPARE(page.text_of("Ls_YY"), meaning);
    // A lone blank is not empty, so the position of the declined line is checked as well.
    if (!meaning.isEmpty()) {
        const report::Item* line = item_of(page, "Ls_YY");
        QVERIFY(line->box.top() > item_of(page, "Line37")->line.y1());
        QVERIFY(line->box.bottom() < item_of(page, "L_sjrq")->box.top());
    }
}

// One designer serves several windows: a title or a clinical meaning one print sets is gone at
// the next print, which shows the designed caption unless it sets its own.
void TstSectionSheetReports::captions_of_one_print_do_not_stick() {
    test::TestDatabase tdb;
    db::Connection conn(tdb.path());
    add_header(conn, "gy_xljy_h", kSheet, "肝炎系列检验");
    add_rows(conn, "gy_xljy_b", kSheet, {qualitative(1, "甲肝抗体", "HAV", "阴性（－）")});
    add_header(conn, "gy_ygwx_h", kOther, "乙肝五项检验", "李四");
    add_rows(conn, "gy_ygwx_b", kOther, {qualitative(1, "乙肝表面抗原", "HBsAg", "阴性（－）")});
    add_header(conn, "GY_ZhJy_H", kSheet, "肝炎系列组合检验", "王五");
    add_rows(conn, "GY_ZhJy_B", kSheet, {qualitative(1, "丙肝抗体", "HCV", "阴性（－）")});

    // The four prints alternate between setting a title and meaning and setting neither, all
    // through one designer, so each plain print directly follows one that could leave something
    // behind.
    SheetPrint series = sheet_print(tdb.path(), "GY_Ygwx_Rpt", "gy_xljy_h", "gy_xljy_b");
    series.what.title = "肝炎系列检验报告单";
    series.what.clinical_meaning = "提示：既往感染过乙肝病毒，现已恢复。";
    show(series);
    show(sheet_print(tdb.path(), "GY_Ygwx_Rpt", "gy_ygwx_h", "gy_ygwx_b", kOther));
    SheetPrint combination = sheet_print(tdb.path(), "GY_Ygwx_Rpt", "GY_ZhJy_H", "GY_ZhJy_B");
    combination.what.title = "肝炎系列检验报告单";
    combination.what.clinical_meaning = " ";
    show(combination);
    show(sheet_print(tdb.path(), "GY_Ygwx_Rpt", "gy_ygwx_h", "gy_ygwx_b", kOther));

    const auto& shown = report::seam::shown();
    QCOMPARE(shown.size(), 4);
    // Returns the page by value; each call copies it, which is fine for the few texts read here.
    const auto page = [&](int i) { return shown.at(i).document.pages.at(0); };
    QCOMPARE(page(0).text_of("L_BT"), QString("肝炎系列检验报告单"));
    QCOMPARE(page(0).text_of("Ls_YY"), QString("提示：既往感染过乙肝病毒，现已恢复。"));
    // The patient name shows that the data changed along with the captions: the same sheet number
    // is stored in two header tables under different patients, and the plain prints use the second
    // number.
    QCOMPARE(page(0).text_of("F_hzxm"), QString("张三"));
    QCOMPARE(page(1).text_of("L_BT"), QString("乙肝五项检验报告单"));
    QCOMPARE(page(1).text_of("Ls_YY"), QString());
    QCOMPARE(page(1).text_of("F_hzxm"), QString("李四"));
    QCOMPARE(page(2).text_of("L_BT"), QString("肝炎系列检验报告单"));
    QCOMPARE(page(2).text_of("Ls_YY"), QString(" "));
    QCOMPARE(page(3).text_of("L_BT"), QString("乙肝五项检验报告单"));
    QCOMPARE(page(3).text_of("Ls_YY"), QString());
    // A title set by the window changes the page only; the caption of the shown report stays the
    // designer's own.
    for (int i = 0; i < 4; ++i) QCOMPARE(shown.at(i).caption, QString("乙肝五项检验报告单"));

    // The kind's title of an immunology user-defined print does not carry over to rheumatism.
    add_header(conn, "MY_Zdy_JYH", kSheet, "免疫自定义检验");
    add_rows(conn, "MY_Zdy_JYB", kSheet, {qualitative(1, "抗核抗体", "ANA", "阴性（－）")});
    add_header(conn, "QT_FSJY_H", kSheet, "风湿系列");
    add_rows(conn, "QT_FSJY_B", kSheet, {qualitative(1, "类风湿因子", "RF", "阴性（－）")});
    SheetPrint custom = sheet_print(tdb.path(), "QT_FSJY_RPT", "MY_Zdy_JYH", "MY_Zdy_JYB");
    custom.what.title = "自身抗体检验报告单";
    // value(0) gives an empty string when nothing was printed, so the comparison fails cleanly
    // instead of indexing an empty list.
    QCOMPARE(printed_lines(custom).value(0), QString("自身抗体检验报告单"));
    QCOMPARE(printed_lines(sheet_print(tdb.path(), "QT_FSJY_RPT", "QT_FSJY_H", "QT_FSJY_B")).value(0),
             QString("临床化学检验报告单"));
}

// A sheet whose result rows are missing prints its header, times and signatures without a
// line; a header row no longer stored prints the bare layout. Neither fails.
void TstSectionSheetReports::sheet_without_result_rows_data() {
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("result");
    // "head" is expected when the header row exists but has no results, and is followed by the
    // closing lines. "bare" is the complete print without a header row, so it ends at the column
    // captions.
    QTest::addColumn<QStringList>("head");
    QTest::addColumn<QStringList>("bare");

    // The captions are part of the layout and stay; only the values from the header row are gone.
    const QStringList numeric_bare = {"患者姓名: 病区名称: 送检材料:", "性 别: 病 例 号: 临床诊断:",
                                      "年 龄: 病 床 号: 送检医师:", "检验项目 符号 测定值 单位 提示 参考范围"};
    const QStringList qualitative_bare = {"患者姓名: 病区名称: 送检材料:", "性 别: 病 例 号: 临床诊断:",
                                          "年 龄: 病 床 号: 送检医师:", "检验项目 表示符号 检验结果"};
    QTest::newRow("serum minerals")
        << "XJ_GTXL_BG_RPT" << "XJ_GTXL_jyH" << "XJ_GTXL_jyB"
        << numeric_head("临床化学检验报告单", "检验单号: XB0403120001 检验项目: 钙铁锌磷等检验 电话: 0571-8765432",
                        kPatient)
        << QStringList{"临床化学检验报告单", "城东医院检验科", "检验单号: 检验项目: 钙铁锌磷等检验 电话: 0571-8765432"} +
               numeric_bare;
    QTest::newRow("blood routine") << "Xj_XCG_BG_rPt" << "XJ_XCG_JyH" << "XJ_XCG_Jyb"
                                   << numeric_head("血常规检验报告单", "检验单号: XB0403120001 电话: 0571-8765432",
                                                   kPatient)
                                   << QStringList{"血常规检验报告单", "城东医院检验科", "检验单号: 电话: 0571-8765432"} +
                                          numeric_bare;
    // The item name is already empty in "head", since this sheet takes it from its result rows.
    // Serum minerals keeps 钙铁锌磷等检验 even in "bare", as it depends on neither row.
    QTest::newRow("coagulation")
        << "XJ_XnJy_BG_RPT" << "XJ_XnJy_jyH" << "XJ_XnJy_jyB"
        << numeric_head("临床检验报告单", "检验单号: XB0403120001 检验项目: 电话: 0571-8765432", kPatient)
        << QStringList{"临床检验报告单", "城东医院检验科", "检验单号: 检验项目: 电话: 0571-8765432"} + numeric_bare;
    QTest::newRow("hepatitis") << "GY_Ygwx_Rpt" << "gy_ygwx_h" << "gy_ygwx_b"
                               << QStringList{"乙肝五项检验报告单", "城东医院检验科",
                                              "检验单号: XB0403120001 电话: 0571-8765432"} +
                                      kQualitativeHead
                               << QStringList{"乙肝五项检验报告单", "城东医院检验科", "检验单号: 电话: 0571-8765432"} +
                                      qualitative_bare;
    // The item name is present in "head" and gone in "bare", because it comes from the header row.
    QTest::newRow("rheumatism") << "QT_FSJY_RPT" << "QT_FSJY_H" << "QT_FSJY_B"
                                << QStringList{"临床化学检验报告单", "城东医院检验科",
                                               "检验单号: XB0403120001 检验项目: 风湿系列 电话:0571-8765432"} +
                                       kQualitativeHead
                                << QStringList{"临床化学检验报告单", "城东医院检验科",
                                               "检验单号: 检验项目: 电话:0571-8765432"} +
                                       qualitative_bare;
}

void TstSectionSheetReports::sheet_without_result_rows() {
    QFETCH(QString, report);
    QFETCH(QString, header);
    QFETCH(QString, result);
    QFETCH(QStringList, head);
    QFETCH(QStringList, bare);
    test::TestDatabase tdb;
    db::Connection conn(tdb.path());
    // The same test name is stored for all the sheets; of these five only rheumatism prints it, so
    // the others are not affected.
    add_header(conn, header, kSheet, "风湿系列");
    // Another sheet's rows are not this sheet's.
    add_header(conn, header, kOther, "风湿系列", "李四");
    // A qualitative row is enough for the numeric tables too, as it names only columns that both
    // kinds of row use.
    add_rows(conn, result, kOther, {qualitative(1, "类风湿因子", "RF", "阳性（＋）")});

    QCOMPARE(printed_lines(sheet_print(tdb.path(), report, header, result)), head + kNumericFoot);
    show(sheet_print(tdb.path(), report, header, result));
    const report::Page& page = report::seam::shown().at(0).document.pages.at(0);
    // The page has no such element when there is no result line.
    QCOMPARE(item_of(page, "Line36"), nullptr);

    SheetPrint none = sheet_print(tdb.path(), report, header, result);
    // One above the highest rowid matches no stored header: with 2 as the highest it asks for 3.
    // The rows read with it replace those sheet_print had put in.
    none.rows = read_result_sheet_rows(conn, none.what, conn.scalar("SELECT MAX(rowid) + 1 FROM " + header));
    QVERIFY(none.rows.empty());
    QCOMPARE(printed_lines(none), bare);
    show(none);
    // The first entry is the print with a header from above, so the bare one is at index 1.
    QCOMPARE(report::seam::shown().size(), 2);
    // Without a header row the time is wholly empty, without even the leading blank a stored time
    // has.
    QCOMPARE(report::seam::shown().at(1).document.pages.at(0).text_of("L_bgrq"), QString());
}

// The hepatitis and qualitative sheets print every result row of a sheet whose header row holds
// its number alone; its other header fields and times print empty.
void TstSectionSheetReports::hepatitis_rows_under_an_empty_header_still_print() {
    test::TestDatabase tdb;
    db::Connection conn(tdb.path());
    // Only the number is stored, so the other header columns are left to the table's default,
    // unlike in add_header.
    conn.exec("INSERT INTO gy_ygwx_h (jydh) VALUES (?)", {kSheet});
    add_rows(conn, "gy_ygwx_b", kSheet,
             {qualitative(1, "乙肝表面抗原", "HBsAg", "阴性（－）"), qualitative(2, "乙肝表面抗体", "HBsAb", "阳性（＋）")});
    const QStringList lines = printed_lines(sheet_print(tdb.path(), "GY_Ygwx_Rpt", "gy_ygwx_h", "gy_ygwx_b"));
    // Skips title and laboratory name. Compared with a print that has no header row, the number,
    // the results and the two closing lines with their captions are there, though the values
    // beside those captions are empty.
    QCOMPARE(lines.mid(2), (QStringList{"检验单号: XB0403120001 电话: 0571-8765432", "患者姓名: 病区名称: 送检材料:",
                                        "性 别: 病 例 号: 临床诊断:", "年 龄: 病 床 号: 送检医师:",
                                        "检验项目 表示符号 检验结果", "乙肝表面抗原 HBsAg 阴性（－）",
                                        "乙肝表面抗体 HBsAb 阳性（＋）", "送检时间: 检验者:", "报告时间: 校对者:"}));
}

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc code has to be included
// after it; without that include its meta-object would be undefined at link time.
QTEST_MAIN(TstSectionSheetReports)
#include "tst_section_sheet_reports.moc"

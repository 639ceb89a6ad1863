/*
 * Checks laboratory result sheets from the stored rows to the printed page. The helpers insert a
 * header row and its result rows and build a SheetPrint, which pairs the settings of the print
 * with the rows read for it. The tests then compare the text read back from the page, the elements
 * of the laid-out document, or the prints recorded when a sheet is shown. Each test that needs
 * stored rows makes its own database, but the designers are registered once and shared, so several
 * tests print twice to see that nothing carries over.
 */
#include "print_rows.h"
#include "report_pdf_text.h"
#include "test_db.h"

#include "platform/db/connection.h"
#include "platform/dbfiles/db_error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/report.h"
#include "reports/register_reports.h"
#include "reports/result_sheet_print.h"
#include "waits.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QtTest>

using namespace vellidor;
using namespace vellidor::reports;

namespace {

// Reused from test to test without clashes, since each has its own database. A number is not
// unique within a header table: one test stores two headers under this one.
const char* const kSheet = "GG0403120001";

// Filled by position, so the order of the fields matters. The values are strings because blanks
// and missing zeros are part of what is tested: " .75" must reach the table exactly so.
struct Row {
    int xc;
    QString item, symbol, result, unit, flag, lower, upper;
};

// The times are stored as given, even empty or typed month first, so the print has to interpret
// them. Of the fixed values, sfzj and prt do not appear among the columns the print query selects.
void add_header(db::Connection& conn, const QString& jydh, const QString& patient, const QString& sjrq,
                const QString& bgrq, const QString& table = "sh_ggjy_h", const QString& test = "肝功检验") {
    conn.exec("INSERT INTO " + table +
                  " (jydh, jyxm_ms, hzxm, nl, sy, xb, bmmc, sjys, blh, bch, sjrq, bgrq, jyz, lczd, sjcl, jdz, sfzj, prt) "
                  "VALUES (?, ?, ?, '45', '岁', '男', '内科', '李医生', 'B123', '12', ?, ?, '王检', '肝炎', '血清', "
                  "'赵校', 30, '')",
              {jydh, test, patient, sjrq, bgrq});
}

// Inserts in list order, not in the order of xc; tests pass shuffled lists to prove that the print
// sorts. The columns fixed here are the same for each row.
void add_rows(db::Connection& conn, const QString& jydh, const QList<Row>& rows, const QString& table = "sh_ggjy_B") {
    for (const Row& r : rows)
        conn.exec("INSERT INTO " + table +
                      " (jydh, xc, jyxm, bsfh, cdz, dw, dj, bqts, ts_yj, jyxm_sm, bz_st, bz_en) "
                      "VALUES (?, ?, ?, ?, ?, ?, 5, ?, '正常', '肝功检验', ?, ?)",
                  {jydh, r.xc, r.item, r.symbol, r.result, r.unit, r.flag, r.lower, r.upper});
}

using test::prepare;
using test::printed_lines;
using test::SheetPrint;
using test::show;

// The print of sheet jydh on the designer from its tables, as the sheet's window hands it in.
SheetPrint sheet_print(const QString& db, const QString& jydh, const QString& designer, const QString& header_table,
                       const QString& result_table) {
    // The title stays unset, which makes the layout's own title print. A test that wants another
    // sets it afterwards in the what part of the returned print, without reading the rows again.
    ResultSheetPrint p;
    p.report = designer;
    p.header_table = header_table;
    p.result_table = result_table;
    p.lab_name = "城东医院检验科";
    p.telephone = "0571-8765432";
    return test::with_rows(db, p, jydh);
}

// What the liver-function sheet hands in for its own sheet.
SheetPrint liver_print(const QString& db, const QString& jydh, const QString& designer = kBiochemistrySheetReport) {
    return sheet_print(db, jydh, designer, "sh_ggjy_h", "sh_ggjy_B");
}

// What the full-panel sheet, or the record query reprinting a full-panel or combination sheet,
// hands in: no title of its own.
SheetPrint full_panel_print(const QString& db, const QString& jydh, const QString& header_table,
                            const QString& result_table) {
    return sheet_print(db, jydh, kFullPanelSheetReport, header_table, result_table);
}

// The dashes between the bounds, by the line they stand on (the top of that line's item field).
QList<int> dash_lines(const report::Page& page) {
    // The dash stands 142 below the top of its line's item field, so subtracting 142 gives a value
    // that can be compared with line_top(): a dash at 1142 belongs to the line starting at 1000.
    // If the layout moves the dash, this offset must follow.
    QList<int> out;
    for (const report::Item& it : page.items)
        if (it.element == "Line36") out << it.line.y1() - 142;
    return out;
}
// Compares the name exactly, with any blanks it was stored with, and returns the first match. For
// two lines of the same item that is the upper one; -1 means that the item is not on the page.
int line_top(const report::Page& page, const QString& item) {
    for (const report::Item& it : page.items)
        if (it.element == "Field25" && it.text == item) return it.box.top();
    return -1;
}

}  // namespace

// The biochemistry result sheet as the panel sheets print it: read from the database through the
// sheet's header row, laid out and read back from the printed pages.
class TstResultSheetReport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The tests compare text that pdftotext extracts, so its absence is reported once here and
        // not as a series of odd mismatches.
        QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(), "pdftotext (poppler-utils) is needed");
        register_report_designers();
    }
    // Qt Test calls this before each test and, for a test with a _data slot, before each data row,
    // so the count of shown prints starts at 0 every time.
    void init() {
        dialogs::seam::activate();
        report::seam::clear();
    }
    void cleanup() { dialogs::seam::deactivate(); }

    void prints_the_sheet_with_its_rows_in_item_order();
    // Qt Test calls the _data slot first and then runs the slot of the same name once for each row
    // it added.
    void times_by_their_rules_data();
    void times_by_their_rules();
    void sheet_without_result_rows_prints_its_header();
    void number_with_a_quote_prints_its_own_sheet_only();
    void prints_the_header_row_named_not_another_of_its_number();
    void preview_and_a_title_for_one_print();
    void unreadable_rows_show_nothing();
    void print_query_keeps_its_columns_data();
    void print_query_keeps_its_columns();
    void print_query_joins_each_row_with_its_header_in_item_order();
    void member_line_rules_data();
    void member_line_rules();
    void full_panel_prints_its_sheet_data();
    void full_panel_prints_its_sheet();
    void full_panel_without_result_rows_prints_the_bare_layout();
    void results_stand_in_their_column_apart_from_their_units();
};

void TstResultSheetReport::prints_the_sheet_with_its_rows_in_item_order() {
    test::TestDatabase tdb;
    db::Connection conn(tdb.path());
    add_header(conn, kSheet, "张三", "2004-03-12", "2004-03-12 00:00:00");
    // Stored out of order: the print follows xc.
    add_rows(conn, kSheet,
             {{4, "白蛋白/球蛋白", "A/G", "1.5", "", "", "1.2", "2.5"},
              {1, "谷丙转氨酶", "ALT", "45", "U/L", "↑", "0", "40"},
              {3, " 谷草/谷丙 ", "", " .75", "", "↓", "1", "2"},
              {2, "总蛋白", "TP", "50", "g/L", "↓", "60", "80"},
              {5, "间接胆红素", "IBIL", " .8", "μmol/L", " ", "0", "13"}});
    add_header(conn, "GG0403120002", "李四", "2004-03-12", "2004-03-12 00:00:00");
    // This result under another number would add a second 谷丙转氨酶 line with 99 if the print were not
    // limited to its own sheet.
    add_rows(conn, "GG0403120002", {{1, "谷丙转氨酶", "ALT", "99", "U/L", "↑", "0", "40"}});

    QCOMPARE(printed_lines(liver_print(tdb.path(), kSheet)),
             (QStringList{"临床化学检验报告单",
                          "城东医院检验科",
                          "检验单号: GG0403120001 检验项目: 肝功检验 电话: 0571-8765432",
                          "患者姓名: 张三 病区名称: 内科 送检材料: 血清",
                          "性 别: 男 病 例 号: B123 临床诊断: 肝炎",
                          "年 龄: 45 岁 病 床 号: 12 送检医师: 李医生",
                          "检验项目 符号 测定值 单位 提示 参考范围",
                          "谷丙转氨酶 ALT 45 U/L ↑ 0 40",
                          "总蛋白 TP 50 g/L ↓ 60 80",
                          "谷草/谷丙 0.75",
                          "白蛋白/球蛋白 A/G 1.5 1.2 2.5:1",
                          "间接胆红素 IBIL 0.8 μmol/L 0 13",
                          "送检时间: 2004年 3月 12日 检验者: 王检",
                          "报告时间: 2004年 3月 12日 0时整 校对者: 赵校"}));

    // The captions keep their inner blanks and the times their leading one; the dash stands on
    // every line but the transaminase ratio's.
    const report::Document doc = prepare(liver_print(tdb.path(), kSheet)).run();
    QCOMPARE(doc.pages.size(), 1);
    const report::Page& page = doc.pages.at(0);
    QCOMPARE(page.text_of("Label33"), QString("性       别:"));
    QCOMPARE(page.text_of("Label90"), QString("病  例  号:"));
    QCOMPARE(page.text_of("L_sjrq"), QString(" 2004年 3月 12日"));
    QCOMPARE(page.text_of("L_bgrq"), QString(" 2004年 3月 12日 0时整"));
    // The ratio is recognised without its outer blanks but still printed with them.
    QCOMPARE(page.texts_of("Field25"),
             (QStringList{"谷丙转氨酶", "总蛋白", " 谷草/谷丙 ", "白蛋白/球蛋白", "间接胆红素"}));
    // Four dashes for five lines. Comparing positions and not just the count also proves that the
    // missing one is the ratio's.
    QCOMPARE(dash_lines(page), (QList<int>{line_top(page, "谷丙转氨酶"), line_top(page, "总蛋白"),
                                           line_top(page, "白蛋白/球蛋白"), line_top(page, "间接胆红素")}));
    // The stored rows keep their own texts.
    QCOMPARE(conn.scalar("SELECT cdz FROM sh_ggjy_B WHERE jydh = ? AND xc = 3", {kSheet}).toString(), QString(" .75"));
}

void TstResultSheetReport::times_by_their_rules_data() {
    QTest::addColumn<QString>("sjrq");
    QTest::addColumn<QString>("bgrq");
    QTest::addColumn<QString>("submission");
    QTest::addColumn<QString>("report");
    // The two times follow different rules: at 00:00 the submission time prints the date alone,
    // while the report time still prints 0时整.
    QTest::newRow("both at midnight") << "2004-03-12 00:00:00" << "2004-03-12 00:00:00" << " 2004年 3月 12日"
                                      << " 2004年 3月 12日 0时整";
    // Only exact midnight drops the submission time, so 00:30 keeps its hour 0 and prints 0时 30分.
    // A full hour ends in 整 in place of the minutes.
    QTest::newRow("half past midnight, full hour") << "2004-03-12 00:30:00" << "2004-03-12 09:00:00"
                                                   << " 2004年 3月 12日 0时 30分" << " 2004年 3月 12日 9时整";
    // A typed time is read month first, 03-12-2004 being 12 March, and its single-digit hour is
    // accepted.
    QTest::newRow("typed submission time") << "03-12-2004 9:00" << "2004-11-28 23:59:00" << " 2004年 3月 12日 9时整"
                                           << " 2004年 11月 28日 23时 59分";
    // An empty time prints as an empty text, without even the leading blank. Minutes carry no
    // leading zero: 08:05 becomes 8时 5分.
    QTest::newRow("no submission time") << "" << "2004-03-12 08:05:00" << "" << " 2004年 3月 12日 8时 5分";
}

void TstResultSheetReport::times_by_their_rules() {
    QFETCH(QString, sjrq);
    QFETCH(QString, bgrq);
    QFETCH(QString, submission);
    QFETCH(QString, report);
    test::TestDatabase tdb;
    db::Connection conn(tdb.path());
    add_header(conn, kSheet, "张三", sjrq, bgrq);
    add_rows(conn, kSheet, {{1, "总蛋白", "TP", "70", "g/L", " ", "60", "80"}});
    // The two texts are taken from the document because their leading blank is part of the
    // expected value.
    const report::Document doc = prepare(liver_print(tdb.path(), kSheet)).run();
    QCOMPARE(doc.pages.at(0).text_of("L_sjrq"), submission);
    QCOMPARE(doc.pages.at(0).text_of("L_bgrq"), report);
}

void TstResultSheetReport::sheet_without_result_rows_prints_its_header() {
    test::TestDatabase tdb;
    db::Connection conn(tdb.path());
    // A header without results still gives one row to print, with its item empty, which is why the
    // patient block and the closing times appear.
    add_header(conn, kSheet, "张三", "2004-03-12 09:30:00", "2004-03-12 10:00:00");
    // Another sheet's rows are not this sheet's.
    add_header(conn, "GG0403120002", "李四", "2004-03-12", "2004-03-12 00:00:00");
    add_rows(conn, "GG0403120002", {{1, "谷丙转氨酶", "ALT", "99", "U/L", "↑", "0", "40"}});

    QCOMPARE(printed_lines(liver_print(tdb.path(), kSheet)),
             (QStringList{"临床化学检验报告单",
                          "城东医院检验科",
                          "检验单号: GG0403120001 检验项目: 肝功检验 电话: 0571-8765432",
                          "患者姓名: 张三 病区名称: 内科 送检材料: 血清",
                          "性 别: 男 病 例 号: B123 临床诊断: 肝炎",
                          "年 龄: 45 岁 病 床 号: 12 送检医师: 李医生",
                          "检验项目 符号 测定值 单位 提示 参考范围",
                          "送检时间: 2004年 3月 12日 9时 30分 检验者: 王检",
                          "报告时间: 2004年 3月 12日 10时整 校对者: 赵校"}));
    const report::Document doc = prepare(liver_print(tdb.path(), kSheet)).run();
    // The one row has no item, so no line is drawn for it and no dash either.
    QCOMPARE(dash_lines(doc.pages.at(0)), QList<int>{});

    // A header row no longer stored gives the bare layout, without failing.
    SheetPrint gone = liver_print(tdb.path(), kSheet);
    // One more than the highest rowid names no header. Unlike the header without results above,
    // this gives no row at all, so the patient fields stay empty while title and telephone still
    // come from the print's settings.
    gone.rows = read_result_sheet_rows(conn, gone.what, conn.scalar("SELECT MAX(rowid) + 1 FROM sh_ggjy_h"));
    QVERIFY(gone.rows.empty());
    const QStringList none = printed_lines(gone);
    // value() returns an empty string when the index is past the end, so a page with too few lines
    // fails the comparison and does not abort the run.
    QCOMPARE(none.value(0), QString("临床化学检验报告单"));
    QCOMPARE(none.value(2), QString("检验单号: 检验项目: 电话: 0571-8765432"));
}

void TstResultSheetReport::number_with_a_quote_prints_its_own_sheet_only() {
    test::TestDatabase tdb;
    db::Connection conn(tdb.path());
    // A number is only a value: joined into a statement's text, this one would select every
    // sheet's rows.
    const QString odd = "GG' OR xc <> '";
    // Both helpers bind the number, so the quote is stored as it stands. Put between quotes in a
    // statement it would read jydh = 'GG' OR xc <> '', which also holds for the rows of the other
    // sheet stored below.
    add_header(conn, odd, "王五", "2004-03-12", "2004-03-12 00:00:00");
    add_rows(conn, odd, {{1, "总蛋白", "TP", "70", "g/L", " ", "60", "80"}});
    add_header(conn, kSheet, "张三", "2004-03-12", "2004-03-12 00:00:00");
    add_rows(conn, kSheet, {{1, "谷丙转氨酶", "ALT", "99", "U/L", "↑", "0", "40"}});

    const QStringList lines = printed_lines(liver_print(tdb.path(), odd));
    QCOMPARE(lines.value(2), QString("检验单号: GG' OR xc <> ' 检验项目: 肝功检验 电话: 0571-8765432"));
    QCOMPARE(lines.value(3), QString("患者姓名: 王五 病区名称: 内科 送检材料: 血清"));
    // From the column headings on, a single result line may stand before the closing block; the
    // line with 99 belongs to the other sheet.
    QCOMPARE(lines.mid(6), (QStringList{"检验项目 符号 测定值 单位 提示 参考范围", "总蛋白 TP 70 g/L 60 80",
                                        "送检时间: 2004年 3月 12日 检验者: 王检",
                                        "报告时间: 2004年 3月 12日 0时整 校对者: 赵校"}));
}

// The print is of the header row the window names: another header row under the same number (the
// sheet entered again at another station) is not printed with it, nor in its place, whether the
// sheet has result rows or not.
void TstResultSheetReport::prints_the_header_row_named_not_another_of_its_number() {
    test::TestDatabase tdb;
    db::Connection conn(tdb.path());
    add_header(conn, kSheet, "张三", "2004-03-12", "2004-03-12 00:00:00");
    add_header(conn, kSheet, "李四", "2004-03-13", "2004-03-13 00:00:00");
    const QVariant first = conn.scalar("SELECT rowid FROM sh_ggjy_h WHERE hzxm = '张三'");
    const QVariant second = conn.scalar("SELECT rowid FROM sh_ggjy_h WHERE hzxm = '李四'");
    // Only the settings are kept here. The rows are read again below by rowid, because the number
    // alone cannot tell the two headers apart.
    const ResultSheetPrint what = liver_print(tdb.path(), kSheet).what;
    // Reads the rows anew at each call, so the same lambda shows the state before and after the
    // results are stored. Each entry is patient:item, and "张三:" stands for a header row without an
    // item.
    const auto patients = [&](const QVariant& header) {
        const report::RowSet rows = read_result_sheet_rows(conn, what, header);
        QStringList out;
        for (int r = 0; r < rows.size(); ++r)
            out << rows.value(r, "hzxm").toString() + ":" + rows.value(r, "jyxm").toString();
        return out;
    };
    // Without result rows, each prints its own header alone.
    QCOMPARE(patients(first), QStringList{"张三:"});
    QCOMPARE(patients(second), QStringList{"李四:"});
    // With them, each prints the number's rows once, under its own header.
    add_rows(conn, kSheet,
             {{2, "总蛋白", "TP", "70", "g/L", " ", "60", "80"}, {1, "谷丙转氨酶", "ALT", "45", "U/L", "↑", "0", "40"}});
    // The results belong to the number, so either header gets both of them, sorted by xc although
    // 2 was stored before 1. A join on the number alone would give four rows, two headers times
    // two results.
    QCOMPARE(patients(second), (QStringList{"李四:谷丙转氨酶", "李四:总蛋白"}));
    QCOMPARE(patients(first), (QStringList{"张三:谷丙转氨酶", "张三:总蛋白"}));
}

void TstResultSheetReport::preview_and_a_title_for_one_print() {
    test::TestDatabase tdb;
    db::Connection conn(tdb.path());
    add_header(conn, kSheet, "张三", "2004-03-12", "2004-03-12 00:00:00");
    add_rows(conn, kSheet, {{1, "总蛋白", "TP", "70", "g/L", " ", "60", "80"}});

    // The custom print comes first and the plain one second, on the same designer: a title or an
    // empty telephone left behind by the first would show in the second.
    SheetPrint custom = liver_print(tdb.path(), kSheet);
    custom.what.title = "生化自定义检验报告单";
    custom.what.telephone.clear();
    show(custom);
    show(liver_print(tdb.path(), kSheet));

    const auto& shown = report::seam::shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).designer, QString("SH_SHXL_JY_RPT"));
    // The window caption stays that of the designer even when the sheet's title is replaced for
    // the print.
    QCOMPARE(shown.at(0).caption, QString("生化系列检验报告单"));
    QCOMPARE(shown.at(0).document.pages.at(0).text_of("L_BT"), QString("生化自定义检验报告单"));
    // An empty telephone prints as empty, unlike an unset title, which falls back to the designed
    // one.
    QCOMPARE(shown.at(0).document.pages.at(0).text_of("L_phone"), QString());
    // The next print has the designed title and its own telephone again.
    QCOMPARE(shown.at(1).document.pages.at(0).text_of("L_BT"), QString("临床化学检验报告单"));
    QCOMPARE(shown.at(1).document.pages.at(0).text_of("L_phone"), QString("0571-8765432"));
    QCOMPARE(shown.at(1).document.pages.at(0).text_of("l_gsmc"), QString("城东医院检验科"));
    // Saved to a file, each sheet is proposed under its own number and the day, in the documents
    // folder where there is one.
    const QString documents = report::proposed_pdf_folder();
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    // The proposed name is built from the caption, the sheet number and the day. The first print's
    // own title, 生化自定义检验报告单, does not enter it.
    QCOMPARE(shown.at(0).pdf_path, QDir(documents).filePath("生化系列检验报告单_GG0403120001_" + today + ".pdf"));
    add_header(conn, "GG0403120002", "李四", "2004-03-12", "2004-03-12 00:00:00");
    show(liver_print(tdb.path(), "GG0403120002"));
    QCOMPARE(report::seam::shown().at(2).pdf_path,
             QDir(documents).filePath("生化系列检验报告单_GG0403120002_" + today + ".pdf"));
}

// Rows that cannot be read stop the print before anything is shown.
void TstResultSheetReport::unreadable_rows_show_nothing() {
    test::TestDatabase tdb;
    db::Connection conn(tdb.path());
    add_header(conn, kSheet, "张三", "2004-03-12", "2004-03-12 00:00:00");
    add_rows(conn, kSheet, {{1, "总蛋白", "TP", "70", "g/L", " ", "60", "80"}});

    ResultSheetPrint broken = liver_print(tdb.path(), kSheet).what;
    broken.result_table = "sh_ggjy_gone";  // not in the file
    // Set only to leave a trace: if the failed print had reached the designer, this title could
    // turn up in the print that follows.
    broken.title = "生化自定义检验报告单";
    // The header does exist, so the failure can only come from reading the results.
    const QVariant header = test::header_rowid(conn, broken.header_table, kSheet);
    // The rows are read as an argument of the print call, so the exception leaves before
    // print_result_sheet() is entered and no window is shown.
    QVERIFY_THROWS_EXCEPTION(db::DbError,
                             print_result_sheet(nullptr, broken, read_result_sheet_rows(conn, broken, header)));
    QCOMPARE(report::seam::shown().size(), 0);
    // Nothing of the failed print stays for the next one.
    show(liver_print(tdb.path(), kSheet));
    QCOMPARE(report::seam::shown().at(0).document.pages.at(0).text_of("L_BT"), QString("临床化学检验报告单"));
}

// A member's print query reads that member's tables: the 16 header columns, then the member's
// result columns (a qualitative member's tables have no unit, flag, basis or bounds).
void TstResultSheetReport::print_query_keeps_its_columns_data() {
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("header_table");
    QTest::addColumn<QString>("result_table");
    QTest::addColumn<QStringList>("result_columns");
    // The order counts as well as the names, because the test compares whole lists: here xc comes
    // near the end, in the qualitative query it comes first.
    QTest::newRow("biochemistry") << kBiochemistrySheetReport << "SH_lzJY_H" << "SH_lzJY_B"
                                  << QStringList{"jyxm", "bsfh", "cdz",   "dw",    "dj", "bqts",
                                                 "ts_yj", "jyxm_sm", "bz_st", "bz_en", "xc", "beishu"};
    QTest::newRow("qualitative") << kHepatitisSheetReport << "gy_ygwx_h" << "gy_ygwx_b"
                                 << QStringList{"xc", "jyxm", "bsfh", "cdz"};
}

void TstResultSheetReport::print_query_keeps_its_columns() {
    QFETCH(QString, report);
    QFETCH(QString, header_table);
    QFETCH(QString, result_table);
    QFETCH(QStringList, result_columns);
    // The lookup gives a pointer that is used without a check, so the data rows must name
    // designers that have a member.
    const ResultSheetMember& member = *find_result_sheet_member(report);
    test::TestDatabase tdb;
    db::Connection conn(tdb.path());
    // The tables hold no rows and the bound rowid 1 matches nothing; the record of a SELECT still
    // describes its columns. Names are lowered below so that their case in the schema does not
    // matter.
    QSqlQuery q = conn.query(result_sheet_print_query(member, db::TableName(header_table), db::TableName(result_table)), {1});
    QStringList names;
    for (int c = 0; c < q.record().count(); ++c) names << q.record().fieldName(c).toLower();
    QCOMPARE(names, (QStringList{"jydh", "jyxm_ms", "hzxm", "nl", "sy",   "xb",   "bmmc", "sjys",
                                 "blh",  "bch",     "sjrq", "bgrq", "jyz", "lczd", "sjcl", "jdz"} +
                     result_columns));
    // Table names become part of the statement's text, so anything beyond a plain name must be
    // refused; this one would add a second table to the query. An empty name is refused too, but
    // with std::invalid_argument.
    QVERIFY_THROWS_EXCEPTION(db::DbError,
                             result_sheet_print_query(member, "sh_ggjy_h x,sqlite_master", "sh_ggjy_B"));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, result_sheet_print_query(member, "sh_ggjy_h", ""));
}

void TstResultSheetReport::print_query_joins_each_row_with_its_header_in_item_order() {
    test::TestDatabase tdb;
    db::Connection conn(tdb.path());
    conn.exec("INSERT INTO sh_ggjy_h (jydh, jyxm_ms, hzxm, nl, sy, xb, bmmc, sjys, blh, bch, sjrq, bgrq, jyz, lczd, "
              "sjcl, jdz, sfzj, prt) VALUES ('SB0403120001', '肝功检验', '李四', '45', '岁', '女', '内科', '王医生', "
              "'B12', '7', '03-12-2004', '2004-03-12 09:30:00', '赵检', '肝炎', '血清', '钱校', 22.5, '')");
    // Item 2 is stored before item 1, and the third row belongs to a number that has no header.
    // The result must therefore be two rows in the order 总蛋白, 白蛋白.
    conn.exec("INSERT INTO sh_ggjy_B (jydh, xc, jyxm, bsfh, cdz, dw, dj, bqts, ts_yj, jyxm_sm, bz_st, bz_en) VALUES "
              "('SB0403120001', 2, '白蛋白', 'ALB', '30', 'g/L', 12.5, '↓', '正常', '肝功检验', '35', '55'), "
              "('SB0403120001', 1, '总蛋白', 'TP', '70', 'g/L', 10, ' ', '正常', '肝功检验', '60', '80'), "
              "('SB0403120002', 1, '总蛋白', 'TP', '70', 'g/L', 10, ' ', '正常', '肝功检验', '60', '80')");
    const QString sql =
        result_sheet_print_query(*find_result_sheet_member(kBiochemistrySheetReport), "sh_ggjy_h", "sh_ggjy_B");
    const QVariant header = conn.scalar("SELECT rowid FROM sh_ggjy_h WHERE jydh = 'SB0403120001'");
    // The only value bound is the header's rowid; the results are found through the number that
    // this header carries.
    QSqlQuery q = conn.query(sql, {header});
    const report::RowSet rows = report::RowSet::from_query(q);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.value(0, "jyxm").toString(), QString("总蛋白"));
    QCOMPARE(rows.value(1, "jyxm").toString(), QString("白蛋白"));
    // The header's columns are repeated on each result row, so the second row also names the
    // patient and the checker.
    QCOMPARE(rows.value(1, "hzxm").toString(), QString("李四"));
    QCOMPARE(rows.value(1, "jdz").toString(), QString("钱校"));
    QCOMPARE(rows.value(1, "bz_st").toString(), QString("35"));
    // Rows whose header is missing are not printed: no header row names them.
    QSqlQuery orphans = conn.query(sql, {header.toLongLong() + 1});
    QVERIFY(!orphans.next());
}

// The rules a member row may choose, on a member made here from the biochemistry sheet's row.
void TstResultSheetReport::member_line_rules_data() {
    // The rule travels through the data table as an int, a type Qt Test can store without further
    // declaration, and is turned back into a LineRule in the test.
    QTest::addColumn<int>("rule");
    QTest::addColumn<QStringList>("lines");
    // With the whole rule, .75 gets its zero, the ratio loses ↓, 1 and 2, and the albumin/globulin
    // bound 2.5 becomes 2.5:1.
    QTest::newRow("whole rule") << int(LineRule::ResultSheet)
                                << QStringList{"谷草/谷丙 0.75", "白蛋白/球蛋白 A/G 1.5 1.2 2.5:1"};
    // Here the zero is added, but flag and bounds stay and no ":1" follows. The last rule leaves
    // even .75 as it is.
    QTest::newRow("leading zero only") << int(LineRule::LeadingZeroOnly)
                                       << QStringList{"谷草/谷丙 0.75 ↓ 1 2", "白蛋白/球蛋白 A/G 1.5 1.2 2.5"};
    QTest::newRow("as stored") << int(LineRule::None) << QStringList{"谷草/谷丙 .75 ↓ 1 2", "白蛋白/球蛋白 A/G 1.5 1.2 2.5"};
}

void TstResultSheetReport::member_line_rules() {
    QFETCH(int, rule);
    QFETCH(QStringList, lines);
    // A copy, so that changing the rule does not touch the member the real sheet uses. The new
    // designer name keeps the registered biochemistry designer in place as well.
    ResultSheetMember member = *find_result_sheet_member("sh_shxl_jy_rpt");
    member.designer = "TEST_RULE_RPT";
    member.line_rule = LineRule(rule);
    // The lambda holds its own copy of the member because the registration outlives this function.
    // Each data row registers the same name again, and the expected lines hold only if the latest
    // registration is the one used.
    report::register_designer(member.designer, [member] { return result_sheet_layout(member); });

    test::TestDatabase tdb;
    db::Connection conn(tdb.path());
    add_header(conn, kSheet, "张三", "2004-03-12", "2004-03-12 00:00:00");
    add_rows(conn, kSheet, {{1, "谷草/谷丙", "", " .75", "", "↓", "1", "2"},
                            {2, "白蛋白/球蛋白", "A/G", "1.5", "", "", "1.2", "2.5"}});
    const QStringList printed = printed_lines(liver_print(tdb.path(), kSheet, member.designer));
    QCOMPARE(printed.mid(7, 2), lines);
}

// The full-panel designer, through which the full-panel sheet prints and the record query
// reprints full-panel and combination sheets.
void TstResultSheetReport::full_panel_prints_its_sheet_data() {
    QTest::addColumn<QString>("header_table");
    QTest::addColumn<QString>("result_table");
    QTest::addColumn<QString>("test");
    QTest::newRow("full panel") << "sh_shqx_jyh" << "sh_shqx_jyb" << "生化全项检验";
    QTest::newRow("combination reprint") << "SH_ZHJY_H" << "SH_ZHJY_B" << "生化组合检验";
}

void TstResultSheetReport::full_panel_prints_its_sheet() {
    QFETCH(QString, header_table);
    QFETCH(QString, result_table);
    QFETCH(QString, test);
    test::TestDatabase tdb;
    db::Connection conn(tdb.path());
    add_header(conn, kSheet, "张三", "2004-03-12 08:00:00", "2004-03-12 10:05:00", header_table, test);
    // Stored out of order: the print follows xc. The ratio was written by the sheet without its 0.
    add_rows(conn, kSheet,
             {{6, "白蛋白/球蛋白", "A/G", "1.5", "", " ", "1.2", "2.5"},
              {2, "谷草转氨酶", "AST", "38", "U/L", " ", "0", "40"},
              {3, " 谷草/谷丙 ", "", " .75", "", "↓", "1", "2"},
              {1, "谷丙转氨酶", "ALT", "51", "U/L", "↑", "0", "40"},
              {4, "总蛋白", "TP", "50", "g/L", "↓", "60", "80"},
              {5, "白蛋白/球蛋白", "A/G", "1", "", "↓", "1.2", ""}},
             result_table);
    // Another sheet in the same tables is not printed.
    add_header(conn, "GG0403120002", "李四", "2004-03-12", "2004-03-12 00:00:00", header_table, test);
    // A result under the other number in the same table, which would appear as a line with 99 if
    // it were picked up.
    add_rows(conn, "GG0403120002", {{1, "谷丙转氨酶", "ALT", "99", "U/L", "↑", "0", "40"}}, result_table);

    const SheetPrint what = full_panel_print(tdb.path(), kSheet, header_table, result_table);
    QCOMPARE(printed_lines(what),
             (QStringList{"临床化学检验报告单",
                          "城东医院检验科",
                          "检验单号: GG0403120001 检验项目: " + test + " 电话: 0571-8765432",
                          "患者姓名: 张三 病区名称: 内科 送检材料: 血清",
                          "性 别: 男 病 例 号: B123 临床诊断: 肝炎",
                          "年 龄: 45 岁 病 床 号: 12 送检医师: 李医生",
                          "检验项目 符号 测定值 单位 提示 参考范围",
                          "谷丙转氨酶 ALT 51 U/L ↑ 0 40",
                          "谷草转氨酶 AST 38 U/L 0 40",
                          "谷草/谷丙 0.75",
                          "总蛋白 TP 50 g/L ↓ 60 80",
                          "白蛋白/球蛋白 A/G 1 ↓ 1.2 :1",
                          "白蛋白/球蛋白 A/G 1.5 1.2 2.5:1",
                          "送检时间: 2004年 3月 12日 8时整 检验者: 王检",
                          "报告时间: 2004年 3月 12日 10时 5分 校对者: 赵校"}));

    show(what);
    const auto& shown = report::seam::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).designer, QString("SH_QXJY_RPT"));
    QCOMPARE(shown.at(0).caption, QString("生化全项检验报告单"));
    const report::Page& page = shown.at(0).document.pages.at(0);
    // The 0 goes before the result trimmed of its blanks; the captions keep their inner blanks.
    QCOMPARE(page.texts_of("Field29"), (QStringList{"51", "38", "0.75", "50", "1", "1.5"}));
    // Five upper bounds for six lines, as the transaminase ratio prints none.
    QCOMPARE(page.texts_of("Field54"), (QStringList{"40", "40", "80", ":1", "2.5:1"}));
    QCOMPARE(page.text_of("Label33"), QString("性       别:"));
    QCOMPARE(page.text_of("Label89"), QString("年       龄:"));
    QCOMPARE(page.text_of("Label91"), QString("病  床  号:"));
    // line_top() finds only the upper of the two lines named 白蛋白/球蛋白, so the lower one is reached
    // by adding 315, the distance from one line to the next.
    QCOMPARE(dash_lines(page), (QList<int>{line_top(page, "谷丙转氨酶"), line_top(page, "谷草转氨酶"),
                                           line_top(page, "总蛋白"), line_top(page, "白蛋白/球蛋白"),
                                           line_top(page, "白蛋白/球蛋白") + 315}));
    // The stored rows keep their own texts.
    QCOMPARE(conn.scalar("SELECT cdz FROM " + result_table + " WHERE jydh = ? AND xc = 3", {kSheet}).toString(),
             QString(" .75"));
}

void TstResultSheetReport::full_panel_without_result_rows_prints_the_bare_layout() {
    test::TestDatabase tdb;
    db::Connection conn(tdb.path());
    // The header is stored, yet this designer prints nothing of it without results. The
    // biochemistry sheet differs here: it prints the patient and the closing block in the same
    // situation.
    add_header(conn, kSheet, "张三", "2004-03-12 09:30:00", "2004-03-12 10:00:00", "sh_shqx_jyh", "生化全项");
    add_header(conn, "GG0403120002", "李四", "2004-03-12", "2004-03-12 00:00:00", "sh_shqx_jyh", "生化全项");
    add_rows(conn, "GG0403120002", {{1, "谷丙转氨酶", "ALT", "99", "U/L", "↑", "0", "40"}}, "sh_shqx_jyb");

    // No patient, no line and no closing block (it follows the last line): only what the layout
    // and the window hand in.
    const SheetPrint what = full_panel_print(tdb.path(), kSheet, "sh_shqx_jyh", "sh_shqx_jyb");
    QCOMPARE(printed_lines(what), (QStringList{"临床化学检验报告单",
                                               "城东医院检验科",
                                               "检验单号: 检验项目: 电话: 0571-8765432",
                                               "患者姓名: 病区名称: 送检材料:",
                                               "性 别: 病 例 号: 临床诊断:",
                                               "年 龄: 病 床 号: 送检医师:",
                                               "检验项目 符号 测定值 单位 提示 参考范围"}));
    show(what);
    QCOMPARE(report::seam::shown().size(), 1);
    const report::Page& page = report::seam::shown().at(0).document.pages.at(0);
    QCOMPARE(page.text_of("L_sjrq"), QString());
    QCOMPARE(page.text_of("L_bgrq"), QString());
    QCOMPARE(dash_lines(page), QList<int>{});

    // The next print of a sheet with rows writes the times again.
    const SheetPrint other = full_panel_print(tdb.path(), "GG0403120002", "sh_shqx_jyh", "sh_shqx_jyb");
    // The same designer has just printed empty times, so this would fail if the empty texts stayed
    // on it.
    QCOMPARE(prepare(other).run().pages.at(0).text_of("L_bgrq"), QString(" 2004年 3月 12日 0时整"));
}

// Typed and derived results (stored " 25", " 1.8", " .75") end at the same right edge on the
// saved page, and every unit stands clear of its value.
void TstResultSheetReport::results_stand_in_their_column_apart_from_their_units() {
    test::TestDatabase tdb;
    db::Connection conn(tdb.path());
    add_header(conn, kSheet, "张三", "2004-03-12", "2004-03-12 00:00:00");
    // The results differ in width and in stored blanks, so their right edges can agree only if the
    // column is aligned to the right. None of the printed results equals a bound, because the
    // search below takes the first word with the wanted text.
    add_rows(conn, kSheet,
             {{1, "总蛋白", "TP", "70", "g/L", " ", "60", "80"},
              {2, "白蛋白", "ALB", "42", "g/L", " ", "35", "55"},
              {3, "球蛋白", "GLB", " 25", "g/L", " ", "20", "30"},
              {4, "白蛋白/球蛋白", "A/G", " 1.8", "", " ", "1.2", "2.5"},
              {5, "谷草/谷丙", "", " .75", "", " ", "", ""},
              {6, "总胆红素", "TBIL", "125.5", "umol/L", "↑", "0", "21"},
              {7, "间接胆红素", "IBIL", " 8.5", "umol/L", " ", "0", "13"}});
    // The directory is deleted together with this object, so it must live until pdftotext has read
    // the file.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("sheet.pdf");
    QVERIFY(prepare(liver_print(tdb.path(), kSheet)).render_pdf(pdf));
    QProcess p;
    // With -bbox pdftotext writes each word with the corners of its box in points, and the final
    // "-" sends this to standard output. The process must have finished before the output is read,
    // or words could be missing.
    p.start(QStandardPaths::findExecutable("pdftotext"), {"-bbox", "-enc", "UTF-8", pdf, "-"});
    QVERIFY(p.waitForFinished(test::kWait));
    struct Word {
        double left, right, top;
        QString text;
    };
    QList<Word> words;
    // The raw string needs the delimiter re because the pattern itself contains a parenthesis
    // followed by a quote, which would end a plain one. The groups are left, top, right and text;
    // the bottom edge is matched but not captured.
    static const QRegularExpression word_re(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
    for (auto it = word_re.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        // Word takes left, right, top, while the groups arrive as left, top, right, hence the
        // order 1, 3, 2.
        words.append({m.captured(1).toDouble(), m.captured(3).toDouble(), m.captured(2).toDouble(), m.captured(4)});
    }
    // Stays 0 if the heading is not found, and the check after the loop then fails before any
    // position is compared.
    double heading = 0;  // the result lines stand below the column headings
    for (const Word& w : words)
        if (w.text == "测定值") heading = w.top;
    QVERIFY(heading > 0);
    // Words above the headings are skipped, since the sheet and patient data may hold the same
    // text. A word that is not found comes back with right = -1, which the callers test for before
    // using its position.
    const auto find = [&](const QString& text) {
        for (const Word& w : words)
            if (w.text == text && w.top > heading) return w;
        return Word{-1, -1, -1, text};
    };
    // The first result serves as the reference edge; the others may differ from it by less than
    // half a point.
    const Word first = find("70");
    QVERIFY(first.right > 0);
    for (const char* result : {"42", "25", "1.8", "0.75", "125.5", "8.5"}) {
        const Word w = find(result);
        QVERIFY2(w.right > 0, qPrintable(result));
        QVERIFY2(qAbs(w.right - first.right) < 0.5, qPrintable(QString(result) + QString(" ends at %1, not %2").arg(w.right).arg(first.right)));
    }
    // At least 1 mm (2.8 pt) between a value and its unit on the same line.
    for (const QString unit : {"g/L", "umol/L"}) {
        // If a unit touched its value, pdftotext would join the two into one word such as
        // 125.5umol/L, and the unit would not be found by itself.
        QVERIFY2(find(unit).right > 0, qPrintable(unit + " runs into its value"));
        for (const Word& u : words) {
            if (u.text != unit) continue;
            // Picks the words on the unit's line, with tops less than 1 point apart, that end at
            // or just past its left edge and less than 30 points away. The limit of 30 keeps words
            // further left out of the comparison.
            for (const Word& v : words)
                if (qAbs(v.top - u.top) < 1 && v.right <= u.left + 0.1 && u.left - v.right < 30)
                    QVERIFY2(u.left - v.right >= 2.8, qPrintable(v.text + " " + unit));
        }
    }
}

// The test class is declared in this source file, so its meta-object code has to be included here
// after the class; without it the slots could not be found and run.
QTEST_MAIN(TstResultSheetReport)
#include "tst_result_sheet_report.moc"

/*
 * Checks the laid-out pages of the statistics tables against literal expected texts and positions.
 * Each test builds its rows in memory and hands them to run, which fills one print, lays it out
 * and returns a Document; the assertions then look up texts or boxes in that Document by element
 * name, and one test goes on to write a PDF and read its text back. The designers have to be
 * registered and the clock pinned before the first print, because the printed time is compared
 * down to the second. Both are done once for the whole class, so the tests share them.
 */
#include "report_pdf_text.h"

#include "platform/report/report.h"
#include "platform/system/clock.h"
#include "reports/register_reports.h"
#include "reports/statistics_print.h"
#include "reports/statistics_reports.h"

#include <QtTest>

using namespace vellidor;
using namespace vellidor::reports;
using report::Document;
using report::Item;
using report::Page;
using report::RowSet;

namespace {

// Every occurrence of an element over the whole print, in print order.
QStringList texts_of(const Document& doc, const QString& element) {
    QStringList out;
    for (const Page& p : doc.pages) out << p.texts_of(element);
    return out;
}

// The pointers lead into page.items, so the page, and the Document that owns it, must outlive the
// returned list. Element names match without regard to case.
QList<const Item*> items_of(const Page& page, const QString& element) {
    QList<const Item*> out;
    for (const Item& it : page.items)
        if (it.element.compare(element, Qt::CaseInsensitive) == 0) out << &it;
    return out;
}

// Without labels the print carries only its rows, the lab name and the login name, which lets a
// test check what an unset label leaves on the page.
Document run(const char* designer, RowSet rows, const QList<QPair<QString, QString>>& labels = {}) {
    StatisticsPrint p;
    p.report = designer;
    p.lab_name = "城东医院检验科";
    p.login_name = "王检";
    p.labels = labels;
    p.rows = std::move(rows);
    return prepare_statistics_print(p).run();
}

RowSet fee_rows(const QList<QVariantList>& rows) {
    return RowSet({"bmmc", "sjys", "zje"}, QVector<QVariantList>(rows.begin(), rows.end()));
}

// These are the fee columns plus the test name and its count, so the same rows can also feed the
// fee report, which one test does.
RowSet test_rows(const QList<QVariantList>& rows) {
    return RowSet({"bmmc", "sjys", "jyxm_ms", "zjcs", "zje"}, QVector<QVariantList>(rows.begin(), rows.end()));
}

// n sheets of one patient, as the patient tab lists them.
RowSet patient_sheets(int n) {
    // The sheet number is padded to four digits, so i = 1 gives SB0403120001 and i = 120 gives
    // SB0403120120. The other columns are the same in each row, which keeps the patient and the
    // amount predictable on whichever page a row lands.
    QVector<QVariantList> rows;
    for (int i = 1; i <= n; ++i)
        rows << QVariantList{"张三",   "男", "45", "岁", "内科", "李医生", "肝功检验", QString("SB040312%1").arg(i, 4, 10, QChar('0')),
                             1234.5, "2004-03-12 08:05:00"};
    return RowSet({"hzxm", "xb", "nl", "sy", "bmmc", "sjys", "jyxm_ms", "jydh", "sfzj", "bgrq"}, rows);
}

}  // namespace

// The statistics tables as they lay out: groups and their sums, the two-column detail, page
// numbers and counts, the print time, money.
class TstStatisticsReports : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this once, before the first test. The fixed moment, 12 March 2004 at 09:05:03,
    // is what the expected "03-12-2004  09:05:03" texts rest on; with a running clock they could
    // not be compared literally.
    void initTestCase() {
        register_report_designers();
        system::seam::set_clock([] { return QDateTime(QDate(2004, 3, 12), QTime(9, 5, 3)); });
    }
    // The substitute clock is taken out again with an empty function once the last test has run.
    void cleanupTestCase() { system::seam::set_clock({}); }

    void a_ward_with_one_doctor_totals_as_its_doctor();
    void sums_restart_at_each_group();
    void an_odd_count_leaves_a_lone_left_cell_before_the_total();
    void twelve_pages_number_each_page_and_repeat_the_total();
    void page_number_once_under_the_totals_data();
    void page_number_once_under_the_totals();
    void labels_of_one_print_do_not_outlive_it();
    void every_table_prints_its_frame_data();
    void every_table_prints_its_frame();
};

// The first ward has a single doctor, so both sums read 12.50. The second adds 30 and 1234.5 to
// 1,264.50, which shows that the ward sum starts afresh and that the thousands separator appears.
void TstStatisticsReports::a_ward_with_one_doctor_totals_as_its_doctor() {
    const Document doc = run(kWardDoctorFeeReport, fee_rows({{"儿科", "周医生", 12.5},
                                                             {"内科", "李医生", 30},
                                                             {"内科", "孙医生", 1234.5}}),
                             {{"L_BT", "自2004/03/01至2004/03/31送检统计简明表"}});
    QCOMPARE(doc.pages.size(), 1);
    QCOMPARE(texts_of(doc, "Field_bmmc"), QStringList({"儿科", "内科"}));
    QCOMPARE(texts_of(doc, "Field_sjys"), QStringList({"周医生", "李医生", "孙医生"}));
    QCOMPARE(texts_of(doc, "Sum_doctor"), QStringList({"12.50", "30.00", "1,234.50"}));
    QCOMPARE(texts_of(doc, "Sum_ward"), QStringList({"12.50", "1,264.50"}));
    // The general window sets no total line: the place stays empty.
    QCOMPARE(texts_of(doc, "L_ZJjE"), QStringList());
    // The ward's heading, its doctor's line, then its total line, in that order down the page.
    const Page& page = doc.pages.first();
    // The first item of each element belongs to the first ward, 儿科, which has one doctor, so the
    // three positions compared come from the same group.
    const int heading = items_of(page, "Field_bmmc").first()->box.top();
    const int doctor = items_of(page, "Field_sjys").first()->box.top();
    const int total = items_of(page, "Sum_ward").first()->box.top();
    QVERIFY(heading < doctor);
    QVERIFY(doctor < total);
}

// Two levels of sums are traced here. The first doctor has 2 + 1 = 3 tests for 60 + 20 = 80; the
// second has 3 for 90, so their ward shows 6 and 170. The next ward must begin again from zero and
// show 4 + 1 = 5 and 1,030, not 11 and 1,200.
void TstStatisticsReports::sums_restart_at_each_group() {
    const Document doc = run(kWardDoctorTestReport, test_rows({{"内科", "李医生", "肝功检验", 2, 60},
                                                               {"内科", "李医生", "肾功检验", 1, 20},
                                                               {"内科", "孙医生", "肝功检验", 3, 90},
                                                               {"外科", "赵医生", "血常规检验", 4, 1000},
                                                               {"外科", "赵医生", "肝功检验", 1, 30}}));
    QCOMPARE(texts_of(doc, "Field_sjys"), QStringList({"李医生", "孙医生", "赵医生"}));
    QCOMPARE(texts_of(doc, "Sum_doctor_zjcs"), QStringList({"3", "3", "5"}));
    QCOMPARE(texts_of(doc, "Sum_doctor_zje"), QStringList({"80.00", "90.00", "1,030.00"}));
    QCOMPARE(texts_of(doc, "Sum_ward_zjcs"), QStringList({"6", "5"}));
    QCOMPARE(texts_of(doc, "Sum_ward_zje"), QStringList({"170.00", "1,030.00"}));
}

// The first doctor has three tests, an odd number for two columns, and a second doctor follows in
// the same ward. That makes both the half-filled line and the restart after it visible.
void TstStatisticsReports::an_odd_count_leaves_a_lone_left_cell_before_the_total() {
    const Document doc = run(kWardDoctorTestReport, test_rows({{"内科", "李医生", "肝功检验", 2, 60},
                                                               {"内科", "李医生", "肾功检验", 1, 20},
                                                               {"内科", "李医生", "血常规检验", 1, 15},
                                                               {"内科", "孙医生", "离子检验", 1, 25}}));
    const Page& page = doc.pages.first();
    const QList<const Item*> tests = items_of(page, "Field_jyxm_ms");
    QCOMPARE(tests.size(), 4);
    // The first test's cell is the reference for the positions below; the assertions depend on
    // distances from it, not on where the detail starts on the page.
    const int left = tests.at(0)->box.left();
    const int line = tests.at(0)->box.top();
    // Across, then down: the third test alone on the second line, in the left column.
    QVERIFY(tests.at(1)->box.left() > left);
    QCOMPARE(tests.at(1)->box.top(), line);
    QCOMPARE(tests.at(2)->box.left(), left);
    QCOMPARE(tests.at(2)->box.top(), line + 300);
    // The count column is checked as well as the name: a second item at this height would mean
    // that the empty right-hand cell had printed something.
    int on_second_line = 0;
    for (const Item* it : items_of(page, "Field_zjcs")) on_second_line += it->box.top() == line + 300 ? 1 : 0;
    QCOMPARE(on_second_line, 1);
    // The doctor's total line follows that lone cell's line, across the page.
    const QList<const Item*> totals = items_of(page, "Field_doctor");
    // Three tests take two lines of 300, at offsets 0 and 300, so the total comes at 600.
    QCOMPARE(totals.first()->box.top(), line + 600);
    // The next doctor begins on a line of its own, in the left column.
    QCOMPARE(tests.at(3)->box.left(), left);
    QVERIFY(tests.at(3)->box.top() > totals.first()->box.top());
}

// The rows are increased until the print reaches twelve pages, so the test doesn't depend on how
// many lines fit on one. Two-digit page numbers are covered this way too.
void TstStatisticsReports::twelve_pages_number_each_page_and_repeat_the_total() {
    Document doc;
    int n = 0;
    // The document starts with no pages, so the first pass lays out ten rows. Each pass builds the
    // print anew with a total label that matches its row count. A step that could add two pages
    // might jump from 11 to 13, and the exact comparison after the loop would fail.
    while (doc.pages.size() < 12) {  // ten more lines never fill more than one more page
        n += 10;
        doc = run(kPatientDetailReport, patient_sheets(n), {{"L_zjCS", "共计：" + QString::number(n) + "次"}});
    }
    QCOMPARE(doc.pages.size(), 12);
    for (int i = 0; i < 12; ++i) {
        const Page& page = doc.pages.at(i);
        QCOMPARE(page.text_of("Field_pages"), QString("12"));
        QCOMPARE(page.text_of("L_cur_Page"), QString("第 %1页").arg(i + 1));
        QCOMPARE(page.text_of("L_DATE"), QString("打印时间:03-12-2004  09:05:03"));
        QCOMPARE(page.text_of("L_Zb"), QString("王检"));
        QCOMPARE(page.text_of("Field_hzxm"), QString("张三"));
    }
    QCOMPARE(texts_of(doc, "Field_sfzj").first(), QString("1,234.50"));
    // What the twelfth page shows a reader.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("t.pdf");
    QVERIFY(report::write_pdf(doc, pdf));
    const QStringList pages = test::pdf_pages(pdf);
    QCOMPARE(pages.size(), 12);
    // Squeezing reduces runs of spaces to one, which is why the time is expected here with a
    // single space between date and hour while the Document text has two.
    const QString last = test::squeezed_lines(pages.last()).join("\n");
    QVERIFY2(last.contains("第 12页"), qPrintable(last));
    QVERIFY2(last.contains("打印时间:03-12-2004 09:05:03"), qPrintable(last));
    QVERIFY2(last.contains("1,234.50"), qPrintable(last));
}

// QtTest pairs this slot with the test of the same name through the _data suffix and runs that
// test once for each row added here.
void TstStatisticsReports::page_number_once_under_the_totals_data() {
    QTest::addColumn<int>("rows");
    QTest::newRow("one page") << 3;
    QTest::newRow("several pages") << 60;
}

void TstStatisticsReports::page_number_once_under_the_totals() {
    QFETCH(int, rows);
    QVector<QVariantList> tests;
    for (int i = 0; i < rows; ++i) tests << QVariantList{QString("检验%1").arg(i), 2, 1234.5};
    const Document doc = run(kTestSummaryReport, RowSet({"jyxm_ms", "zjcs", "zje"}, tests));
    // Comparing the whole list proves two things at once: the element occurs a single time in the
    // entire print, and its number equals the page count.
    QCOMPARE(texts_of(doc, "L_cur_Page"), QStringList({QString("第 %1页").arg(doc.pages.size())}));
    // Each row counts 2, so 60 rows must give 120 on the last page, which shows that the sum runs
    // on across page breaks.
    QCOMPARE(doc.pages.last().text_of("Sum_zjcs"), QString::number(2 * rows));
    QVERIFY(!doc.pages.last().text_of("L_cur_Page").isEmpty());
    for (const Page& p : doc.pages) QCOMPARE(p.text_of("Field_pages"), QString::number(doc.pages.size()));
}

// The same designer is printed twice in a row, first with a total label and then without. Text
// left behind in the shared designer by the first print would show up in the second.
void TstStatisticsReports::labels_of_one_print_do_not_outlive_it() {
    const RowSet rows = test_rows({{"内科", "李医生", "杆菌试敏", 2, 42.5}});
    QCOMPARE(run(kWardDoctorFeeReport, rows, {{"L_ZJjE", "本期检验费总计：42.5元"}}).pages.first().text_of("L_ZJjE"),
             QString("本期检验费总计：42.5元"));
    QCOMPARE(run(kWardDoctorFeeReport, rows).pages.first().text_of("L_ZJjE"), QString());
}

// The page number element is spelled L_cur_page in the doctor detail and L_cur_Page in the other
// tables, so its name travels with each row.
void TstStatisticsReports::every_table_prints_its_frame_data() {
    QTest::addColumn<QString>("designer");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("page_label");
    QTest::newRow("by test") << kTestSummaryReport << "项目检验_统计报表_输出" << "L_cur_Page";
    QTest::newRow("patient detail") << kPatientDetailReport << "患者检验明细统计表" << "L_cur_Page";
    QTest::newRow("doctor detail") << kDoctorDetailReport << "医生送检验明细统计表" << "L_cur_page";
    QTest::newRow("ward, doctor, test") << kWardDoctorTestReport << "送检医生定期统计表" << "L_cur_Page";
    QTest::newRow("ward and doctor fees") << kWardDoctorFeeReport << "送检医生—收费简明统计表" << "L_cur_Page";
    QTest::newRow("pathology") << kPathologyCountReport << "送检单位送检病理查询统计表" << "L_cur_Page";
}

void TstStatisticsReports::every_table_prints_its_frame() {
    QFETCH(QString, designer);
    QFETCH(QString, caption);
    // A single row keeps each print to one page and makes each sum equal to the row's own value.
    // The expected "2" of the pathology table matches the row's zjcs.
    QFETCH(QString, page_label);
    // One row with every column any of the tables reads.
    const RowSet rows({"bmmc", "sjys", "jyxm_ms", "zjcs", "zje", "hzxm", "xb", "nl", "sy", "jydh", "sfzj", "bgrq"},
                      {{"内科", "李医生", "肝功检验", 2, 1234.5, "张三", "男", "45", "岁", "SB0403120001", 1234.5,
                        "2004-03-12 08:05:00"}});
    const Document doc = run(qPrintable(designer), rows, {{"L_BT", "自2004/03/01至2004/03/31统计表"}});
    QCOMPARE(doc.caption, caption);
    QCOMPARE(doc.pages.size(), 1);
    const Page& page = doc.pages.first();
    QCOMPARE(page.text_of("L_BT"), QString("自2004/03/01至2004/03/31统计表"));
    QCOMPARE(page.text_of("l_gsmc"), QString("城东医院检验科"));
    QCOMPARE(page.text_of("L_Zb"), QString("王检"));
    QCOMPARE(page.text_of("L_DATE"), QString("打印时间:03-12-2004  09:05:03"));
    QCOMPARE(page.text_of(page_label), QString("第 1页"));
    QCOMPARE(page.text_of("Field_pages"), QString("1"));
    // Money in the thousands form; the pathology table counts requests and shows no money.
    if (designer == kPathologyCountReport) QCOMPARE(page.text_of("Sum_unit"), QString("2"));
    else QVERIFY2(page.texts().contains("1,234.50"), qPrintable(page.texts().join(" | ")));
}

// The test class is declared in this source file, so the moc output has to be included here as
// well; without it the class's meta-object would be undefined at link time.
QTEST_MAIN(TstStatisticsReports)
#include "tst_statistics_reports.moc"

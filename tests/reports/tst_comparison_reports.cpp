/*
 * Runs the numeric and the qualitative comparison report on small hand-made row sets and compares
 * the texts that named elements print. run() looks a designer up by name, hands it the title and
 * the rows and lays them out; printed() then gathers one element's texts over the pages. The
 * lookup by name relies on the registration done once before the first test.
 */
#include "platform/report/designer.h"
#include "platform/report/registry.h"
#include "reports/comparison_reports.h"

#include <QtTest>

using namespace vellidor;
using report::RowSet;

namespace {

// The texts come in page order, and the list does not show where one page ends and the next
// begins.
QStringList printed(const report::Document& d, const QString& element) {
    QStringList out;
    for (const report::Page& p : d.pages) out << p.texts_of(element);
    return out;
}

report::Document run(const char* name, RowSet rows) {
    report::Designer& d = report::designer(QString::fromLatin1(name));
    d.set_label(QStringLiteral("L_BT"), QStringLiteral("肝功检验_患者检验对照分析表"));
    d.set_rows(std::move(rows));
    return d.run();
}

}  // namespace

// The comparison tables on their own: the patient block, a heading per sheet, the line rules of
// the numeric table and the closing block once after the last row.
class TstComparisonReports : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { reports::register_comparison_designers(); }

    void numeric_lines_follow_their_item();
    void qualitative_table_keeps_one_block_per_patient();
};

void TstComparisonReports::numeric_lines_follow_their_item() {
    const QStringList columns{"jydh", "hzxm", "sjrq", "jyxm", "bqts", "bz_st", "bz_en"};
    // Blanks around an item name are ignored, blanks inside it are not: " 谷草/谷丙 " loses its ↑, 1
    // and 2, while "谷草 /谷丙" keeps ↓, 3 and 4. The albumin/globulin line gets ":1" after its upper
    // bound, so 2.5 prints as 2.5:1.
    const RowSet rows(columns, {{"SB1", "张三", "2004-03-12 10:05:00", " 谷草/谷丙 ", "↑", "1", "2"},
                                {"SB1", "张三", "2004-03-12 10:05:00", "白蛋白/球蛋白", "", "1.2", "2.5"},
                                {"SB2", "张三", "2004-03-15 08:00:00", "谷草 /谷丙", "↓", "3", "4"}});
    const report::Document d = run(reports::kNumericComparisonReport, rows);
    // The transaminase ratio has no flag and no range; a name differing inside is another item.
    QCOMPARE(printed(d, "F_bqts"), QStringList({"↓"}));
    QCOMPARE(printed(d, "F_bz_st"), QStringList({"1.2", "3"}));
    QCOMPARE(printed(d, "F_bz_en"), QStringList({"2.5:1", "4"}));
    QCOMPARE(printed(d, "F_jydh"), QStringList({"SB1", "SB2"}));
    // Month, day and hour print without a leading zero and the seconds are dropped: 08:00:00
    // becomes 8:00.
    QCOMPARE(printed(d, "F_sjrq"), QStringList({"3/12/2004 10:05", "3/15/2004 8:00"}));
    QCOMPARE(printed(d, "F_hzxm"), QStringList({"张三"}));
    QCOMPARE(printed(d, "l_CUR_Page"), QStringList({"第 1页"}));
}

void TstComparisonReports::qualitative_table_keeps_one_block_per_patient() {
    const RowSet rows({"jydh", "hzxm", "sjrq", "jyxm", "cdz"},
                      {{"GA1", "张三", "2004-03-12 10:05:00", "HBsAg", "阳性（＋）"},
                       {"GA1", "张三", "2004-03-12 10:05:00", "抗-HBs", "阴性（－）"},
                       {"GA2", "张三", "2004-03-20 10:05:00", "HBsAg", "阴性（－）"}});
    const report::Document d = run(reports::kQualitativeComparisonReport, rows);
    QCOMPARE(printed(d, "F_hzxm"), QStringList({"张三"}));
    QCOMPARE(printed(d, "F_jydh"), QStringList({"GA1", "GA2"}));
    // Three rows give three results but only two sheet numbers, as GA1 heads both of its rows
    // once.
    QCOMPARE(printed(d, "F_cdz").size(), 3);
    QCOMPARE(printed(d, "l_CUR_Page"), QStringList({"第 1页"}));
}

QTEST_MAIN(TstComparisonReports)
#include "tst_comparison_reports.moc"

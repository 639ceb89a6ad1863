/*
 * Checks from tables of rows how a time is worded under two rules, how a stored value turns into
 * such a label, and how the five texts of a result row change for print. Each slot ending in _data
 * fills the table for the slot named without that ending, which Qt Test then calls once per row.
 * The column names and types set there must therefore match the QFETCH lines of the partner. The
 * last test needs no table and compares the two ways of adding a zero directly.
 */
#include "common/report_text.h"

#include <QTest>

using namespace vellidor;

// The two times of a printed sheet and the line rule of its result rows.
class TstReportText : public QObject {
    Q_OBJECT
private slots:
    void report_times_data();
    void report_times();
    void stored_times_as_labels_data();
    void stored_times_as_labels();
    void result_lines_data();
    void result_lines();
    void leading_zero_before_the_stored_text();
};

void TstReportText::report_times_data() {
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("submission");
    QTest::addColumn<QString>("report");
    const QDate d(2004, 3, 12);
    // Numbers are not padded: 8:05 gives 8时 5分. Each number has one blank before it, the year
    // included, so the whole text starts with a blank.
    QTest::newRow("minutes") << QDateTime(d, QTime(8, 5)) << " 2004年 3月 12日 8时 5分" << " 2004年 3月 12日 8时 5分";
    QTest::newRow("full hour") << QDateTime(d, QTime(8, 0)) << " 2004年 3月 12日 8时整" << " 2004年 3月 12日 8时整";
    QTest::newRow("nine o'clock") << QDateTime(d, QTime(9, 0)) << " 2004年 3月 12日 9时整" << " 2004年 3月 12日 9时整";
    // The two rules part only at midnight: Submission drops the time and leaves the date, Report
    // writes 0时整.
    QTest::newRow("midnight") << QDateTime(d, QTime(0, 0)) << " 2004年 3月 12日" << " 2004年 3月 12日 0时整";
    // One minute past the full hour of 0 is enough to bring the time back under Submission, so the
    // hour alone must not decide.
    QTest::newRow("half past midnight") << QDateTime(d, QTime(0, 30)) << " 2004年 3月 12日 0时 30分"
                                        << " 2004年 3月 12日 0时 30分";
    // Seconds are cut, not rounded: 00:00:59 still counts as midnight, so Submission drops the
    // time here too.
    QTest::newRow("seconds never shown") << QDateTime(d, QTime(0, 0, 59)) << " 2004年 3月 12日"
                                         << " 2004年 3月 12日 0时整";
    QTest::newRow("two-digit numbers") << QDateTime(QDate(2004, 11, 28), QTime(23, 59)) << " 2004年 11月 28日 23时 59分"
                                       << " 2004年 11月 28日 23时 59分";
}

void TstReportText::report_times() {
    QFETCH(QDateTime, when);
    QFETCH(QString, submission);
    QFETCH(QString, report);
    QCOMPARE(format_report_time(when, ReportTimeRule::Submission), submission);
    QCOMPARE(format_report_time(when, ReportTimeRule::Report), report);
}

void TstReportText::stored_times_as_labels_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("label");
    // The rule goes through the table as an int and is cast back in the test, so the column needs
    // no meta type for the enum.
    const int sub = int(ReportTimeRule::Submission);
    const int rep = int(ReportTimeRule::Report);
    // Text with dashes and the year last is read month first: 03-12-2004 is 12 March. It carries
    // no time, which counts as midnight, so Submission prints the date alone.
    QTest::newRow("proposed submission date") << QVariant("03-12-2004") << sub << " 2004年 3月 12日";
    QTest::newRow("typed submission time") << QVariant("03-12-2004 9:30") << sub << " 2004年 3月 12日 9时 30分";
    // With slashes the year comes first and has two digits: 04/03/12 is 12 March 2004, the same
    // day as above.
    QTest::newRow("combination sheet date") << QVariant("04/03/12") << sub << " 2004年 3月 12日";
    QTest::newRow("stored report time") << QVariant("2004-03-12 08:05:00") << rep << " 2004年 3月 12日 8时 5分";
    QTest::newRow("stored report time at midnight") << QVariant("2004-03-12 00:00:00") << rep << " 2004年 3月 12日 0时整";
    QTest::newRow("a date value") << QVariant(QDate(2004, 3, 12)) << sub << " 2004年 3月 12日";
    // A null value and a text of blanks both give the empty text, not a date.
    QTest::newRow("no value") << QVariant() << sub << "";
    QTest::newRow("blanks") << QVariant("  ") << sub << "";
    // Text that cannot be read as a date comes back unchanged, so what was typed still reaches the
    // paper.
    QTest::newRow("not a date prints as stored") << QVariant("上午") << sub << "上午";
}

void TstReportText::stored_times_as_labels() {
    QFETCH(QVariant, stored);
    QFETCH(int, rule);
    QFETCH(QString, label);
    QCOMPARE(report_time_label(stored, ReportTimeRule(rule)), label);
}

void TstReportText::result_lines_data() {
    // item, result, flag, lower, upper as stored; then as printed, and whether the dash shows
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<bool>("dash");
    QTest::newRow("ordinary line") << QStringList{"总蛋白", "70", " ", "60", "80"}
                                   << QStringList{"总蛋白", "70", " ", "60", "80"} << true;
    // This item loses flag, bounds and dash, yet its result still gets the zero: the blank of "
    // .75" gives way and "0.75" is printed.
    QTest::newRow("AST/ALT: no flag, bounds or dash") << QStringList{"谷草/谷丙", " .75", "↓", "1", "2"}
                                                      << QStringList{"谷草/谷丙", "0.75", "", "", ""} << false;
    // The name is compared without its outer blanks but printed with them.
    QTest::newRow("AST/ALT with blanks around its name") << QStringList{" 谷草/谷丙 ", " 1.2", "↑", "1", "1"}
                                                         << QStringList{" 谷草/谷丙 ", " 1.2", "", "", ""} << false;
    QTest::newRow("A/G ratio: :1 after the upper bound") << QStringList{"白蛋白/球蛋白", " 1.8", " ", "1.5", "2.5"}
                                                         << QStringList{"白蛋白/球蛋白", " 1.8", " ", "1.5", "2.5:1"} << true;
    // The ":1" is added even to an empty upper bound, which then prints as ":1" alone.
    QTest::newRow("A/G ratio without upper bound") << QStringList{"白蛋白/球蛋白", " .8", "↓", "1.5", ""}
                                                   << QStringList{"白蛋白/球蛋白", "0.8", "↓", "1.5", ":1"} << true;
    QTest::newRow("name with more text is another item") << QStringList{"谷草/谷丙比值", " .75", "↓", "1", "2"}
                                                         << QStringList{"谷草/谷丙比值", "0.75", "↓", "1", "2"} << true;
    QTest::newRow("typed below one without zero") << QStringList{"胆碱酯酶", ".8", " ", "", ""}
                                                  << QStringList{"胆碱酯酶", "0.8", " ", "", ""} << true;
    QTest::newRow("typed with zero") << QStringList{"胆碱酯酶", "0.8", " ", "", ""}
                                     << QStringList{"胆碱酯酶", "0.8", " ", "", ""} << true;
    QTest::newRow("one and more") << QStringList{"总蛋白", " 1.2", " ", "", ""}
                                  << QStringList{"总蛋白", " 1.2", " ", "", ""} << true;
    QTest::newRow("zero") << QStringList{"球蛋白", " 0", " ", "", ""} << QStringList{"球蛋白", " 0", " ", "", ""} << true;
    // An empty result stays empty; it must not turn into a lone "0".
    QTest::newRow("empty result") << QStringList{"总蛋白", "", " ", "", ""}
                                  << QStringList{"总蛋白", "", " ", "", ""} << true;
    // The zero is added only when the point is the first character after the blanks, so a sign or
    // "<" before it leaves the text as stored.
    QTest::newRow("negative fraction") << QStringList{"球蛋白", "-.5", "↓", "", ""}
                                       << QStringList{"球蛋白", "-.5", "↓", "", ""} << true;
    QTest::newRow("less-than sign") << QStringList{"总蛋白", "<.5", " ", "", ""}
                                    << QStringList{"总蛋白", "<.5", " ", "", ""} << true;
}

void TstReportText::result_lines() {
    QFETCH(QStringList, stored);
    QFETCH(QStringList, printed);
    QFETCH(bool, dash);
    // dash_shown starts as false, so a true in the table can come only from format_result_row.
    ResultLine line{stored[0], stored[1], stored[2], stored[3], stored[4], false};
    line = format_result_row(line);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE((QStringList{line.item, line.result, line.flag, line.lower, line.upper}), printed);
    QCOMPARE(line.dash_shown, dash);
}

void TstReportText::leading_zero_before_the_stored_text() {
    // The full-panel and coagulation sheets put the zero before the result as stored.
    QCOMPARE(result_with_leading_zero(" .75", ZeroBefore::StoredResult), QString("0 .75"));
    // StoredResult puts the zero before the whole text, blank included, so only a text without a
    // blank gives a joined "0.75". Without the second argument the blank is dropped first.
    QCOMPARE(result_with_leading_zero(".75", ZeroBefore::StoredResult), QString("0.75"));
    QCOMPARE(result_with_leading_zero(" .75"), QString("0.75"));
    QCOMPARE(result_with_leading_zero(" 0.75", ZeroBefore::StoredResult), QString(" 0.75"));
}

QTEST_MAIN(TstReportText)
#include "tst_report_text.moc"

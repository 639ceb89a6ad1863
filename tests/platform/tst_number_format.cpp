/*
 * Puts the same value and format name through the grid's formatter and the report's, and holds
 * both to one expected text, so neither can drift from the other. A second table of values checks,
 * again through two readers, what counts as a number at all. Qt Test calls the slot ending in
 * _data first and then runs the test of that name once for each row it made.
 */
#include "platform/format/number_format.h"
#include "platform/grid/grid_column.h"
#include "platform/report/format.h"

#include <QtTest>
#include <limits>

using namespace vellidor;

// The named number formats read the same in a grid's column and in a report's field.
class TestNumberFormat : public QObject {
    Q_OBJECT

private slots:
    void grid_and_report_agree_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("standard groups thousands") << QVariant(1234567.891) << "Standard" << "1,234,567.89";
        QTest::newRow("standard below a thousand") << QVariant(999.5) << "Standard" << "999.50";
        QTest::newRow("standard negative") << QVariant(-1234.5) << "Standard" << "-1,234.50";
        // The double nearest 2.675 lies slightly below it, so rounding the stored binary value
        // would give 2.67. Expecting 2.68 holds the formats to rounding the decimal digits a user
        // sees; 1.005 below is the same case.
        QTest::newRow("standard half away from zero") << QVariant(2.675) << "Standard" << "2.68";
        QTest::newRow("fixed has no separators") << QVariant(1234.5) << "0.00" << "1234.50";
        QTest::newRow("fixed by name") << QVariant("3") << "Fixed" << "3.00";
        QTest::newRow("fixed half away from zero") << QVariant(1.005) << "0.00" << "1.01";
        // -0.125 is exact in binary, a true tie: rounding half to even would give -0.12, half away
        // from zero gives -0.13.
        QTest::newRow("fixed negative half") << QVariant(-0.125) << "0.00" << "-0.13";
        // The sign has to be decided after rounding; taken from the value itself it would leave
        // "-0.00".
        QTest::newRow("a tiny negative shows no sign") << QVariant(-0.001) << "0.00" << "0.00";
        QTest::newRow("currency") << QVariant(1234.5) << "Currency" << QString::fromUtf8("¥1,234.50");
        QTest::newRow("currency negative") << QVariant(-5) << "Currency" << QString::fromUtf8("¥-5.00");
        QTest::newRow("currency of text") << QVariant(" 25 ") << "Currency" << QString::fromUtf8("¥25.00");
        QTest::newRow("percent") << QVariant(0.256) << "Percent" << "25.60%";
        QTest::newRow("general number") << QVariant("3.50") << "General Number" << "3.5";
        QTest::newRow("general number of a real") << QVariant(1234.5) << "General Number" << "1234.5";
        // Text that is no finite number comes back as stored, without currency mark, decimals or
        // separators, so a result typed as words or as "<0.5" is not altered.
        QTest::newRow("infinity text is no number") << QVariant("inf") << "Currency" << "inf";
        QTest::newRow("NaN text is no number") << QVariant("NaN") << "Standard" << "NaN";
        // The largest double is about 1.8e308, so this text has digits only yet cannot be held as
        // a finite number.
        QTest::newRow("overflowing text is no number") << QVariant("1e309") << "0.00" << "1e309";
        QTest::newRow("an infinite real is no number") << QVariant(inf) << "Standard" << "inf";
        QTest::newRow("text is shown as stored") << QVariant("<0.5") << "Standard" << "<0.5";
        QTest::newRow("grouped text is no number") << QVariant("1,234") << "Standard" << "1,234";
        QTest::newRow("no value is blank") << QVariant() << "Currency" << "";
    }
    void grid_and_report_agree() {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        // An unknown name maps to None, so this catches a misspelt format before the comparisons,
        // where rows expecting their text unchanged might hide it.
        QVERIFY(grid::number_format_from_name(format) != grid::NumberFormat::None);
        QCOMPARE(grid::format_value(value, grid::number_format_from_name(format)), expected);
        QCOMPARE(report::format_value(value, format), expected);
    }

    void non_finite_values_are_not_numbers_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("number");
        QTest::newRow("1e309") << QVariant("1e309") << false;
        QTest::newRow("-1e309") << QVariant("-1e309") << false;
        QTest::newRow("inf") << QVariant("inf") << false;
        QTest::newRow("NaN") << QVariant("NaN") << false;
        QTest::newRow("infinite real") << QVariant(std::numeric_limits<double>::infinity()) << false;
        QTest::newRow("NaN real") << QVariant(std::numeric_limits<double>::quiet_NaN()) << false;
        // A comma is accepted neither as a thousands separator nor as a decimal point, so "1,5" is
        // refused rather than read as 15 or 1.5.
        QTest::newRow("comma") << QVariant(",") << false;
        QTest::newRow("decimal comma") << QVariant("1,5") << false;
        QTest::newRow("blank") << QVariant("  ") << false;
        QTest::newRow("exponent") << QVariant("1e3") << true;
        QTest::newRow("padded") << QVariant(" 7 ") << true;
        QTest::newRow("integer") << QVariant(12) << true;
    }
    void non_finite_values_are_not_numbers() {
        QFETCH(QVariant, value);
        QFETCH(bool, number);
        QCOMPARE(format::read_number(value).has_value(), number);
        QCOMPARE(report::read_number(value).has_value(), number);
    }
};

QTEST_MAIN(TestNumberFormat)
#include "tst_number_format.moc"

/*
 * Checks how a stored value and a format string become printed text, and which installed font
 * family stands in for a requested face. Three table-driven tests each pair a _data slot with a
 * slot of the same name, which QtTest runs once per row. Numbers and dates go through the same
 * format_value call, so the format and the value together decide how the text is read. The last
 * test loads the report fonts and needs them present on the machine.
 */
#include "platform/report/fonts.h"
#include "platform/report/format.h"

#include <QFontDatabase>
#include <QtTest>

using namespace vellidor::report;

// Number and date formats of report fields, and the faces reports are drawn with.
class TestReportFormat : public QObject {
    Q_OBJECT

private slots:
    // The column names must match the QFETCH names in numbers(), and each row streams its cells in
    // the order the columns were added.
    void numbers_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("thousands two decimals") << QVariant(1234.5) << "#,##0.00" << "1,234.50";
        // Database columns may hold numbers as text, so text that reads as a number is formatted
        // like one, even with blanks around it as in the next row.
        QTest::newRow("stored as text") << QVariant("1234.5") << "#,##0.00" << "1,234.50";
        QTest::newRow("text with blanks") << QVariant(" 88 ") << "#,##0.00" << "88.00";
        QTest::newRow("millions") << QVariant(1234567.891) << "#,##0.00" << "1,234,567.89";
        // Rounding comes before grouping: 999.999 rounds up to 1000.00 and so gains a separator.
        QTest::newRow("below a thousand") << QVariant(999.999) << "#,##0.00" << "1,000.00";
        QTest::newRow("zero") << QVariant(0) << "#,##0.00" << "0.00";
        QTest::newRow("negative") << QVariant(-1234.5) << "#,##0.00" << "-1,234.50";
        // 0.125 is exact in binary, so this is a true tie; rounding halves to even would give 0.12
        // instead.
        QTest::newRow("half rounds away from zero") << QVariant(0.125) << "0.00" << "0.13";
        QTest::newRow("integer of a sum") << QVariant(12) << "0.00" << "12.00";
        QTest::newRow("no decimals") << QVariant(1234.5) << "#,##0" << "1,235";
        // "#" prints no digit for a zero whole part, whereas a "0" in that place would give "0.5".
        QTest::newRow("optional digits") << QVariant(0.5) << "#.##" << ".5";
        QTest::newRow("percent") << QVariant(0.256) << "0.0%" << "25.6%";
        QTest::newRow("literal suffix") << QVariant(12.5) << "0.00\"元\"" << "12.50元";
        // The second section takes over for negative values and gets the magnitude, so no minus
        // sign appears beside the brackets. A third section, as in the next row, is for zero.
        QTest::newRow("negative section") << QVariant(-5) << "0.00;(0.00)" << "(5.00)";
        QTest::newRow("zero section") << QVariant(0) << "0.00;-0.00;\"无\"" << "无";
        QTest::newRow("general number") << QVariant(1234.5) << "General Number" << "1234.5";
        QTest::newRow("general number of text") << QVariant("0012") << "General Number" << "12";
        QTest::newRow("standard") << QVariant(1234.5) << "Standard" << "1,234.50";
        QTest::newRow("fixed") << QVariant(3) << "Fixed" << "3.00";
        // With an empty format, text passes through unchanged, so ".5" gains no leading 0 here;
        // the result sheet adds that in its own hook.
        QTest::newRow("no format keeps text") << QVariant(".5") << "" << ".5";
        QTest::newRow("no format double") << QVariant(1234.5) << "" << "1234.5";
        // A result such as "<0.5" must not be lost or turned into 0, so text that is no number
        // ignores the format.
        QTest::newRow("not a number prints as stored") << QVariant("<0.5") << "#,##0.00" << "<0.5";
        QTest::newRow("empty prints nothing") << QVariant("") << "#,##0.00" << "";
        QTest::newRow("null prints nothing") << QVariant() << "#,##0.00" << "";
    }
    void numbers() {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(format_value(value, format), expected);
    }

    void dates_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("m/d/yyyy h:mm") << QVariant("2004-03-12 10:05:00") << "m/d/yyyy h:mm" << "3/12/2004 10:05";
        QTest::newRow("single digits") << QVariant("2004-03-02 08:05:09") << "m/d/yyyy h:mm" << "3/2/2004 8:05";
        // A date without a time counts as midnight, which prints as "0:00".
        QTest::newRow("date alone") << QVariant("2004-03-12") << "m/d/yyyy h:mm" << "3/12/2004 0:00";
        QTest::newRow("yyyy-mm-dd") << QVariant("2004-03-02 08:05:09") << "yyyy-mm-dd" << "2004-03-02";
        QTest::newRow("yyyy/mm/dd") << QVariant("2004-3-2") << "yyyy/mm/dd" << "2004/03/02";
        QTest::newRow("mm-dd-yyyy hh:nn:ss") << QVariant("2004-03-12 09:05:03") << "mm-dd-yyyy  hh:nn:ss"
                                             << "03-12-2004  09:05:03";
        // "mm" has two meanings: minutes directly after hours or before seconds, as in this row
        // and the next, and otherwise the month, as in "yyyy-mm-dd".
        QTest::newRow("minutes after hours") << QVariant("2004-03-12 09:07:03") << "hh:mm:ss" << "09:07:03";
        QTest::newRow("minutes before seconds") << QVariant("2004-03-12 09:07:03") << "mm:ss" << "07:03";
        // The AM/PM mark switches the hours to twelve: 15:07 prints as 3:07.
        QTest::newRow("twelve-hour") << QVariant("2004-03-12 15:07:00") << "h:nn AM/PM" << "3:07 PM";
        QTest::newRow("chinese literals") << QVariant("2004-03-12 09:07:00") << "yyyy年m月d日" << "2004年3月12日";
        QTest::newRow("quoted literal") << QVariant("2004-03-12") << "yyyy\"年度\"" << "2004年度";
        QTest::newRow("slash date stored") << QVariant("2004/3/12 9:07") << "yyyy-mm-dd hh:nn" << "2004-03-12 09:07";
        QTest::newRow("date value") << QVariant(QDate(2004, 3, 12)) << "yyyy-mm-dd" << "2004-03-12";
        QTest::newRow("datetime value") << QVariant(QDateTime(QDate(2004, 3, 12), QTime(7, 8))) << "m/d/yyyy h:mm"
                                        << "3/12/2004 7:08";
        QTest::newRow("short date") << QVariant("2004-03-12 10:05:00") << "Short Date" << "2004-3-12";
        QTest::newRow("general date") << QVariant("2004-03-12 10:05:00") << "General Date" << "2004-3-12 10:05:00";
        QTest::newRow("not a date prints as stored") << QVariant("明天") << "yyyy-mm-dd" << "明天";
        // Month 13 makes the date invalid, and the stored text comes back whole instead of being
        // rolled over into the next year.
        QTest::newRow("bad month prints as stored") << QVariant("2004-13-01") << "yyyy-mm-dd" << "2004-13-01";
    }
    void dates() {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(format_value(value, format), expected);
    }

    void faces_data() {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("family");
        QTest::newRow("宋体") << "宋体" << kSerifFamily;
        QTest::newRow("細明體") << "細明體" << kSerifFamily;
        QTest::newRow("华文中宋") << "华文中宋" << kSerifFamily;
        QTest::newRow("楷体_GB2312") << "楷体_GB2312" << kSerifFamily;
        // The lookup ignores case, and a face it does not know falls back to the serif family, as
        // the last row shows.
        QTest::newRow("SimSun any case") << "SIMSUN" << kSerifFamily;
        QTest::newRow("黑体") << "黑体" << kSansFamily;
        QTest::newRow("Arial") << "Arial" << kSansFamily;
        QTest::newRow("unknown face") << "No Such Face" << kSerifFamily;
    }
    void faces() {
        QFETCH(QString, face);
        QFETCH(QString, family);
        QCOMPARE(installed_family(face), family);
    }

    void mapped_families_are_installed() {
        // Comes first because the checks below need the fonts loaded; the message names the
        // packages that provide them.
        QVERIFY2(load_report_fonts(), "the build's report fonts (fonts-noto-cjk, python3-fonttools) are needed for printing");
        QVERIFY(QFontDatabase::hasFamily(kSerifFamily));
        QVERIFY(QFontDatabase::hasFamily(kSansFamily));
        const QFont f = drawing_font(font("宋体", 11.25, true));
        // A point is 20 twips, so 11.25 * 20 = 225: the font is sized in whole pixels with one
        // pixel to the twip.
        QCOMPARE(f.pixelSize(), 225);  // 11.25 pt in twips
        QVERIFY(f.bold());
        QCOMPARE(f.families().value(0), QString(kSerifFamily));
    }
};

QTEST_MAIN(TestReportFormat)
#include "tst_report_format.moc"

/*
 * Fixes how typed dates are read, how dates are written back as text, and which stored texts a
 * day's range selects. Typed text goes through read_typed_date(), and its result is compared in
 * the form stored_date_time_text() gives it, so the reading tests rely on that form as well. The
 * proposed forms are checked in both directions, from date to text and back. The range tests
 * compare plain strings, which works because stored dates run from year to second with fixed
 * widths.
 */
#include "common/date_text.h"

#include <QTest>

using namespace vellidor;

// The stored and typed forms of dates, and the range a day list selects.
class TstDateText : public QObject {
    Q_OBJECT
private slots:
    void typed_forms_are_read_data();
    void typed_forms_are_read();
    void proposed_forms_read_back_data();
    void proposed_forms_read_back();
    void stored_forms();
    void day_range_holds_exactly_the_day_data();
    void day_range_holds_exactly_the_day();
    void day_range_crosses_months_and_years();
};

void TstDateText::typed_forms_are_read_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("read");  // "yyyy-MM-dd HH:mm:ss", or "-" for no date
    QTest::newRow("month-day-year") << "03-12-2004" << "2004-03-12 00:00:00";
    // One-digit months and days are accepted beside a four-digit year.
    QTest::newRow("month-day-year, one digit") << "3-5-2004" << "2004-03-05 00:00:00";
    QTest::newRow("month/day/year") << "03/12/2004" << "2004-03-12 00:00:00";
    QTest::newRow("short year first") << "04/03/12" << "2004-03-12 00:00:00";
    // A two-digit year is placed in the 2000s, so 30 is 2030 and not 1930.
    QTest::newRow("short year, year 2030") << "30/01/05" << "2030-01-05 00:00:00";
    QTest::newRow("year first") << "2004/03/12" << "2004-03-12 00:00:00";
    QTest::newRow("stored") << "2004-03-12 08:05:00" << "2004-03-12 08:05:00";
    QTest::newRow("stored with T") << "2004-03-12T08:05:07" << "2004-03-12 08:05:07";
    QTest::newRow("year first with minutes") << "2004/03/12 08:05" << "2004-03-12 08:05:00";
    // The hour may have one digit, but the minutes need two: "8:5" further down is no date.
    QTest::newRow("typed with one-digit hour") << "03-12-2004 9:30" << "2004-03-12 09:30:00";
    QTest::newRow("short year with time") << "04/03/12 23:59:59" << "2004-03-12 23:59:59";
    QTest::newRow("blanks around") << "  03-12-2004  " << "2004-03-12 00:00:00";
    QTest::newRow("29 February of a leap year") << "02-29-2004" << "2004-02-29 00:00:00";
    QTest::newRow("29 February otherwise") << "02-29-2003" << "-";
    QTest::newRow("month 13") << "13-12-2004" << "-";
    QTest::newRow("day 32") << "2004/01/32" << "-";
    QTest::newRow("hour 24") << "2004/03/12 24:00" << "-";
    QTest::newRow("minute of one digit") << "2004/03/12 8:5" << "-";
    // Without a four-digit year to mark its place, the first number is the year even between
    // dashes: 03-12-04 is 4 December 2003, while 03-12-2004 is 12 March 2004.
    QTest::newRow("two digits everywhere: year first") << "03-12-04" << "2003-12-04 00:00:00";
    QTest::newRow("three-digit year") << "204/03/12" << "-";
    QTest::newRow("one-digit year first") << "4/3/12" << "-";
    // Four digits at both ends leave no day, so the text is refused.
    QTest::newRow("year in both places") << "2004/03/2004" << "-";
    QTest::newRow("words") << "昨天" << "-";
    QTest::newRow("empty") << "" << "-";
    QTest::newRow("time alone") << "08:05" << "-";
    QTest::newRow("chinese date") << "2004年3月12日" << "-";
    // Full-width digits are refused here, although results in the derived items are read with
    // them.
    QTest::newRow("full-width digits") << QString::fromUtf8("２００４/03/12") << "-";
}

void TstDateText::typed_forms_are_read() {
    QFETCH(QString, text);
    QFETCH(QString, read);
    const std::optional<QDateTime> when = read_typed_date(text);
    // An empty optional becomes "-", which no stored form can equal, so refused text and read
    // dates share one column.
    QCOMPARE(when ? stored_date_time_text(*when) : QString("-"), read);
}

void TstDateText::proposed_forms_read_back_data() {
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("text");
    QTest::newRow("panel sheets") << int(TypedDateForm::MonthDayYear) << "01-05-2004";
    QTest::newRow("combination sheet") << int(TypedDateForm::ShortYearMonthDay) << "04/01/05";
    QTest::newRow("period boxes") << int(TypedDateForm::YearMonthDay) << "2004/01/05";
}

void TstDateText::proposed_forms_read_back() {
    QFETCH(int, form);
    QFETCH(QString, text);
    // Month and day are single digits and differ, so a missing leading zero or a swap of the two
    // would change the text.
    const QDate day(2004, 1, 5);
    QCOMPARE(typed_date_text(day, TypedDateForm(form)), text);
    // If the text is not read, value_or() supplies an invalid date, and the comparison fails
    // without touching an empty optional.
    QCOMPARE(read_typed_date(text).value_or(QDateTime()).date(), day);
}

void TstDateText::stored_forms() {
    const QDateTime when(QDate(2004, 3, 12), QTime(8, 5, 42));
    QCOMPARE(stored_date_time_text(when), QString("2004-03-12 08:05:42"));
    // The seconds are cut off, not rounded: 42 seconds past 08:05 stays 08:05:00.
    QCOMPARE(adding_time_text(when), QString("2004-03-12 08:05:00"));
}

void TstDateText::day_range_holds_exactly_the_day_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("on_the_day");  // 12 March 2004
    QTest::newRow("midnight") << "2004-03-12 00:00:00" << true;
    QTest::newRow("last second") << "2004-03-12 23:59:59" << true;
    // Some stored values have no time. Such a text equals range.from and so belongs to the day.
    QTest::newRow("the date alone") << "2004-03-12" << true;
    QTest::newRow("the day before, 23:59") << "2004-03-11 23:59:00" << false;
    QTest::newRow("next midnight") << "2004-03-13 00:00:00" << false;
    QTest::newRow("next date alone") << "2004-03-13" << false;
}

void TstDateText::day_range_holds_exactly_the_day() {
    QFETCH(QString, stored);
    QFETCH(bool, on_the_day);
    const DayRange range = day_range(QDate(2004, 3, 12));
    QCOMPARE(range.from, QString("2004-03-12"));
    QCOMPARE(range.until, QString("2004-03-13"));
    // Half-open string comparison. "2004-03-12" is a prefix of "2004-03-12 00:00:00" and sorts
    // before it, so midnight is inside; "2004-03-13" equals until and is outside. With dates alone
    // as bounds, values with and without a time both fall on the right day.
    QCOMPARE(stored >= range.from && stored < range.until, on_the_day);
}

void TstDateText::day_range_crosses_months_and_years() {
    // 2004 is a leap year, so the day after 29 February is 1 March.
    QCOMPARE(day_range(QDate(2004, 2, 29)).until, QString("2004-03-01"));
    QCOMPARE(day_range(QDate(2004, 12, 31)).until, QString("2005-01-01"));
}

QTEST_MAIN(TstDateText)
#include "tst_date_text.moc"

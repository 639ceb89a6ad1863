/*
 * Checks that day, month and year periods become half-open text ranges, with from included and
 * until excluded, which plain string comparison can apply to stored date-times. A second test
 * covers the text form of a single day.
 */
#include "analysis/periods.h"

#include <QTest>

using namespace vellidor::analysis;

// Report periods as ranges on the stored date-time text.
class TstPeriods : public QObject {
    Q_OBJECT
private slots:
    // Month and year rows leave last invalid, as only days_period receives it.
    void periods_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("until");
        QTest::newRow("one day") << "days" << QDate(2004, 3, 12) << QDate(2004, 3, 12) << "2004-03-12" << "2004-03-13";
        QTest::newRow("over a year's end") << "days" << QDate(2003, 12, 30) << QDate(2003, 12, 31) << "2003-12-30"
                                           << "2004-01-01";
        // until is still the day after last, here 2004-03-12, which sorts before from, so no text
        // can lie in the range.
        QTest::newRow("start after end holds nothing") << "days" << QDate(2004, 3, 13) << QDate(2004, 3, 11)
                                                       << "2004-03-13" << "2004-03-12";
        QTest::newRow("leap February") << "month" << QDate(2004, 2, 29) << QDate() << "2004-02-01" << "2004-03-01";
        QTest::newRow("December") << "month" << QDate(2004, 12, 31) << QDate() << "2004-12-01" << "2005-01-01";
        QTest::newRow("year") << "year" << QDate(2004, 7, 1) << QDate() << "2004-01-01" << "2005-01-01";
    }
    void periods() {
        QFETCH(QString, kind);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, from);
        QFETCH(QString, until);
        const Period p = kind == "days" ? days_period(first, last) : kind == "month" ? month_period(first) : year_period(first);
        QCOMPARE(p.from, from);
        QCOMPARE(p.until, until);
        // The last second of the last day lies inside, midnight after it outside.
        if (p.from < p.until) {
            // For until 2005-01-01 this gives 2004-12-31 23:59:59.
            const QString last_second = QDate::fromString(until, "yyyy-MM-dd").addDays(-1).toString("yyyy-MM-dd") + " 23:59:59";
            QVERIFY(last_second >= p.from && last_second < p.until);
            // The midnight text begins with until and is longer, so it sorts after it and falls
            // outside.
            QVERIFY(!(until + " 00:00:00" < p.until));
        }
    }
    // Slashes here, unlike the dashes of the range bounds, so this text cannot serve as a bound.
    void day_text() { QCOMPARE(period_day_text(QDate(2004, 3, 2)), QString("2004/03/02")); }
};

QTEST_GUILESS_MAIN(TstPeriods)
#include "tst_periods.moc"

/*
 * Checks how a test number is formed and where its serial comes from. next_test_number is tried
 * alone with a given last number, then together with last_test_number_of_day, which reads that
 * last number from a header table for one date. The two are joined by an optional string: no value
 * means the day has no sheet yet. Dates are fixed, so the results do not depend on the clock.
 */
#include "common/examination_numbers.h"

#include "platform/db/connection.h"
#include "test_db.h"

#include <QTest>

using namespace vellidor;

// Test numbers: prefix, yymmdd and the serial of the day, the day decided by the report time.
class TstTestNumbers : public QObject {
    Q_OBJECT
private slots:
    void number_follows_last_of_the_day_data();
    void number_follows_last_of_the_day();
    void numbering_reads_the_sheets_of_the_day_data();
    void numbering_reads_the_sheets_of_the_day();
    void header_table_is_the_callers();
};

void TstTestNumbers::number_follows_last_of_the_day_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("last");  // "~": the day has no sheet
    QTest::addColumn<QString>("number");
    // Gives the middle part 040312: two digits each for year, month and day. The time of day does
    // not show in the number.
    const QDateTime march12(QDate(2004, 3, 12), QTime(8, 5));
    QTest::newRow("first of the day") << "SB" << march12 << "~" << "SB0403120001";
    QTest::newRow("third of the day") << "SB" << march12 << "SB0403120002" << "SB0403120003";
    QTest::newRow("after 0009") << "SB" << march12 << "SB0403120009" << "SB0403120010";
    QTest::newRow("after 0099") << "SB" << march12 << "SB0403120099" << "SB0403120100";
    QTest::newRow("after 0999") << "SB" << march12 << "SB0403120999" << "SB0403121000";
    // Four digits are a minimum width, not a limit. After 9999 the serial becomes 10000 and the
    // number grows from 12 to 13 characters after a two-letter prefix with eleven following
    // digits.
    QTest::newRow("after 9999") << "SB" << march12 << "SB0403129999" << "SB04031210000";
    QTest::newRow("January the 5th") << "SF" << QDateTime(QDate(2010, 1, 5), QTime(0, 0)) << "~" << "SF1001050001";
    // Only the serial is taken from the last number. Its prefix SF is not compared, so 0007 leads
    // to SB with 0008.
    QTest::newRow("last of another prefix counts") << "SB" << march12 << "SF0403120007" << "SB0403120008";
    // Without digits at the end there is no serial to continue, and counting starts at 0001
    // instead of failing.
    QTest::newRow("last ends in letters") << "SB" << march12 << "SBABCD" << "SB0403120001";
    QTest::newRow("last has no number") << "SB" << march12 << "" << "SB0403120001";
}

void TstTestNumbers::number_follows_last_of_the_day() {
    QFETCH(QString, prefix);
    QFETCH(QDateTime, now);
    QFETCH(QString, last);
    QFETCH(QString, number);
    // Only "~" becomes an absent value. The empty string is passed on as a last number that
    // exists, and it must also give 0001.
    QCOMPARE(next_test_number(prefix, now, last == "~" ? std::nullopt : std::optional<QString>(last)), number);
}

void TstTestNumbers::numbering_reads_the_sheets_of_the_day_data() {
    QTest::addColumn<QStringList>("sheets");  // "jydh|bgrq" rows of the liver header table
    QTest::addColumn<QString>("number");      // of a sheet added on 12 March 2004 at 09:30
    QTest::newRow("first of the day, earlier days present")
        << QStringList{"SB0403110005|2004-03-11 10:00:00", "SB0403100001|2004-03-10 08:00:00"} << "SB0403120001";
    QTest::newRow("after 0009")
        << QStringList{"SB0403120009|2004-03-12 09:00:00", "SB0403120008|2004-03-12 08:00:00"} << "SB0403120010";
    // The higher number has the earlier report time and was inserted first, so neither the latest
    // time nor the latest row decides; the greatest number does.
    QTest::newRow("after 0999, text order not insertion order")
        << QStringList{"SB0403120999|2004-03-12 07:00:00", "SB0403120998|2004-03-12 08:00:00"} << "SB0403121000";
    // Both edges of the day are tried: 23:59 on the 11th and midnight opening the 13th lie
    // outside, so 0050 is passed over and 0003 leads to 0004.
    QTest::newRow("another day's sheets ignored")
        << QStringList{"SB0403120003|2004-03-12 08:00:00", "SB0403110050|2004-03-11 23:59:00",
                       "SB0403130001|2004-03-13 00:00:00"}
        << "SB0403120004";
    // The number says the 12th but bgrq says the 11th. The report time wins, so 0020 is ignored
    // and the day starts at 0001.
    QTest::newRow("yesterday 23:59 with today's number ignored")
        << QStringList{"SB0403120020|2004-03-11 23:59:00"} << "SB0403120001";
    // As text a bare date sorts before the same date with 00:00:00, so a lower bound written with
    // a time would miss this sheet.
    QTest::newRow("report time holding the date alone counts")
        << QStringList{"SB0403120004|2004-03-12"} << "SB0403120005";
    QTest::newRow("same number twice") << QStringList{"SB0403120002|2004-03-12 08:00:00",
                                                      "SB0403120002|2004-03-12 08:01:00"}
                                       << "SB0403120003";
    // The sheet without a number must not be taken as the last one; 0006 still leads to 0007.
    QTest::newRow("a sheet without number sorts first")
        << QStringList{"~|2004-03-12 08:00:00", "SB0403120006|2004-03-12 08:01:00"} << "SB0403120007";
}

void TstTestNumbers::numbering_reads_the_sheets_of_the_day() {
    QFETCH(QStringList, sheets);
    QFETCH(QString, number);
    test::TestDatabase db;
    db::Connection conn(db.path());
    for (const QString& sheet : sheets) {
        const QStringList parts = sheet.split('|');
        // "~" is stored as Null. The report time goes in as the text given, which is how the bare
        // date gets into the table.
        conn.exec("INSERT INTO sh_ggjy_h (jydh, bgrq) VALUES (?, ?)",
                  {parts[0] == "~" ? QVariant() : QVariant(parts[0]), parts[1]});
    }
    const QDateTime now(QDate(2004, 3, 12), QTime(9, 30));
    QCOMPARE(next_test_number("SB", now, last_test_number_of_day(conn, "sh_ggjy_h", now.date())), number);
}

void TstTestNumbers::header_table_is_the_callers() {
    // Each sheet type counts its own header table only.
    test::TestDatabase db;
    db::Connection conn(db.path());
    conn.exec("INSERT INTO sh_ggjy_h (jydh, bgrq) VALUES ('SB0403120005', '2004-03-12 08:00:00')");
    QCOMPARE(last_test_number_of_day(conn, "sh_ggjy_h", QDate(2004, 3, 12)), std::optional<QString>("SB0403120005"));
    // A sheet on the same day in the other table does not count: the result is an absent value,
    // not an empty string.
    QCOMPARE(last_test_number_of_day(conn, "sh_sgjy_h", QDate(2004, 3, 12)), std::optional<QString>());
    // A table that does not exist raises an error, so it cannot be mistaken for a day without
    // sheets, which would restart the serial at 0001.
    QVERIFY_THROWS_EXCEPTION(db::DbError, last_test_number_of_day(conn, "no_such_table", QDate(2004, 3, 12)));
}

QTEST_MAIN(TstTestNumbers)
#include "tst_examination_numbers.moc"

/*
 * Checks how the next code is derived from the last one stored. The serial is read from the end of
 * the last code, raised by one and put behind a prefix; one variant goes on counting until it
 * meets a code that is not taken. The tests that use a database install a temporary one as the
 * shared connection, and the shared state is reset after each test.
 */
#include "common/session.h"
#include "common/codes.h"
#include "test_db.h"

#include <QTest>

using namespace vellidor;

class TstCodes : public QObject {
    Q_OBJECT
private slots:
    void next_serial4_follows_last_code_data();
    void next_serial4_follows_last_code();
    void department_numbers_follow_greatest_code_data();
    void department_numbers_follow_greatest_code();
    void last_code_of_query();
    void next_free_code_skips_taken_codes_data();
    void next_free_code_skips_taken_codes();
    void cleanup();
};

// Qt Test calls this after each test and each data row, so the shared connection doesn't outlast
// the temporary database it was opened on.
void TstCodes::cleanup() { session::reset_shared_state(); }

void TstCodes::next_serial4_follows_last_code_data() {
    QTest::addColumn<bool>("has_code");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("serial");
    QTest::newRow("none") << false << QString() << "0001";
    // The last four characters are read as a number up to the first character that is neither
    // digit nor blank, then one is added and zeros fill up to four places. B12AB gives 12AB, so 12
    // and then 0013.
    QTest::newRow("0041") << true << "B0041" << "0042";
    QTest::newRow("0009") << true << "CL0009" << "0010";
    QTest::newRow("0999") << true << "B0999" << "1000";
    // Four places are a minimum, not a limit, so the serial grows to five digits here. In the next
    // row only 0000 of B10000 is read, and counting starts again at 0001.
    QTest::newRow("9999") << true << "B9999" << "10000";
    QTest::newRow("only the last four count") << true << "B10000" << "0001";
    QTest::newRow("non-digit tail") << true << "BABCD" << "0001";
    QTest::newRow("digits then letters") << true << "B12AB" << "0013";
    QTest::newRow("blanks skipped") << true << "B 0 12" << "0013";
    QTest::newRow("shorter than four") << true << "7" << "0008";
    QTest::newRow("empty code") << true << "" << "0001";
    QTest::newRow("test number of the day") << true << "GG2401150041" << "0042";
}

void TstCodes::next_serial4_follows_last_code() {
    QFETCH(bool, has_code);
    QFETCH(QString, last);
    QFETCH(QString, serial);
    // No code at all and an empty code are different inputs that both lead to 0001.
    QCOMPARE(next_serial4(has_code ? std::optional<QString>(last) : std::nullopt), serial);
}

void TstCodes::department_numbers_follow_greatest_code_data() {
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("empty table") << QStringList{} << "B0001";
    QTest::newRow("after B0041") << QStringList{"B0041", "B0002"} << "B0042";
    QTest::newRow("after B0999") << QStringList{"B0999"} << "B1000";
    QTest::newRow("after B9999") << QStringList{"B9999", "B0001"} << "B10000";
    // Letters sort after digits, so BABCD is the last row although B0007 holds the only readable
    // serial. ABCD reads as 0, which gives B0001.
    QTest::newRow("greatest BABCD") << QStringList{"B0007", "BABCD"} << "B0001";
    // Only the serial of the last code counts, not its prefix: C0001 gives 1, and the proposal is
    // B0002 although B0005 exists.
    QTest::newRow("C0001 sorts last") << QStringList{"C0001", "B0005"} << "B0002";
}

void TstCodes::department_numbers_follow_greatest_code() {
    QFETCH(QStringList, numbers);
    QFETCH(QString, proposed);
    test::TestDatabase db;
    db.make_shared();
    for (const QString& n : numbers)
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES (?, ?, '无')", {n, "科" + n});
    QCOMPARE(next_code_number(session::conn(), "B", "SELECT bmbh FROM sys_bmsz ORDER BY bmbh"), proposed);
}

void TstCodes::last_code_of_query() {
    test::TestDatabase db;
    db.make_shared();
    // Sorted by rowid, the last row is the one added last, not the greatest code. With CL0007 and
    // then CL0003 stored, the next number is CL0004.
    const QString sql = "SELECT clbh FROM SYS_CLSZ ORDER BY rowid";
    // An empty table gives no value, which differs from the empty text returned further down for a
    // row whose code is NULL.
    QCOMPARE(last_code(session::conn(), sql), std::optional<QString>());
    session::conn().exec("INSERT INTO SYS_CLSZ (clbh, clmc) VALUES ('CL0007', '血'), ('CL0003', '尿')");
    QCOMPARE(last_code(session::conn(), sql), std::optional<QString>("CL0003"));
    QCOMPARE(next_code_number(session::conn(), "CL", sql), QString("CL0004"));
    // A last row without a code counts as a code that reads 0.
    session::conn().exec("INSERT INTO SYS_CLSZ (clmc) VALUES ('痰')");
    QCOMPARE(last_code(session::conn(), sql), std::optional<QString>(""));
    QCOMPARE(next_code_number(session::conn(), "CL", sql), QString("CL0001"));
    // Parameters are bound.
    QCOMPARE(last_code(session::conn(), "SELECT clbh FROM SYS_CLSZ WHERE clmc = ? ORDER BY rowid", {"血"}),
             std::optional<QString>("CL0007"));
}

void TstCodes::next_free_code_skips_taken_codes_data() {
    QTest::addColumn<QString>("last");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("code");
    QTest::newRow("free") << "B0041" << QStringList{"B0041"} << "B0042";
    // Counting starts at B0042, passes B0042 and B0043 as taken and stops at B0044. The gap is
    // used even though B0045 is taken too.
    QTest::newRow("taken twice") << "B0041" << QStringList{"B0042", "B0043", "B0045"} << "B0044";
    // The count must go on from 10000 to 10001. Reading the last four characters of B10000 again
    // would fall back to 0001.
    QTest::newRow("past four digits") << "B9998" << QStringList{"B9999", "B10000"} << "B10001";
    QTest::newRow("another prefix is no clash") << "B0001" << QStringList{"CL0002"} << "B0002";
    QTest::newRow("odd serial taken") << "B01.5" << QStringList{"B02.5", "B0001"} << "B0002";
}

void TstCodes::next_free_code_skips_taken_codes() {
    QFETCH(QString, last);
    QFETCH(QStringList, taken);
    QFETCH(QString, code);
    // The set holds whole codes with their prefix, so CL0002 doesn't block B0002.
    QCOMPARE(next_free_code("B", last, QSet<QString>(taken.begin(), taken.end())), code);
}

QTEST_MAIN(TstCodes)
#include "tst_codes.moc"

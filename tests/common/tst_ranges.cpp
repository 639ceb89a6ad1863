/*
 * Checks which of four pairs of bounds gives a range its label, and which blanks are trimmed. A
 * basis row lists eight bounds, which the test puts into a hash and offers to range_basis through
 * a lookup callback. The answer is an optional, empty when no pair has both bounds filled.
 */
#include "common/ranges.h"

#include <QHash>
#include <QtTest>

using namespace vellidor;

// The range-basis rule: the label of the last filled pair in the order 正常, 女值, 老年, 儿童.
class TestRangeBasis : public QObject {
    Q_OBJECT

private slots:
    void basis_data() {
        QTest::addColumn<QStringList>("bounds");  // zc, woman, oldman, child: lower, upper each; "~" is no value
        QTest::addColumn<QString>("expected");    // "~": no pair filled, the stored value stays
        // A braced list cannot be an operand of <<, so the lambda gives it the type QStringList.
        const auto row = [](QStringList b) { return b; };
        QTest::newRow("normal only") << row({"1", "2", "~", "~", "~", "~", "~", "~"}) << "正常";
        QTest::newRow("normal and child") << row({"1", "2", "~", "~", "~", "~", "3", "4"}) << "儿童";
        QTest::newRow("normal, female and elderly") << row({"1", "2", "1", "2", "1", "2", "~", "~"}) << "老年";
        QTest::newRow("female only") << row({"~", "~", "1", "2", "~", "~", "~", "~"}) << "女值";
        // The elderly pair has a lower bound of 5 but no upper one, so it is passed over and the
        // complete female pair before it decides.
        QTest::newRow("elderly half filled does not count")
            << row({"1", "2", "1", "2", "5", "~", "~", "~"}) << "女值";
        QTest::newRow("half filled pairs only") << row({"1", "~", "~", "2", "3", "", "", "4"}) << "~";
        QTest::newRow("blank-only bounds are empty") << row({"  ", "2", "1", " ", "~", "~", "~", "~"}) << "~";
        QTest::newRow("blanks around a bound are trimmed") << row({" 1 ", " 2", "~", "~", "~", "~", "~", "~"})
                                                           << "正常";
        QTest::newRow("letters count as filled") << row({"a", "b", "~", "~", "~", "~", "~", "~"}) << "正常";
        QTest::newRow("a tab is not a blank") << row({"\t", "2", "~", "~", "~", "~", "~", "~"}) << "正常";
        QTest::newRow("none filled") << row({"~", "~", "~", "~", "~", "~", "~", "~"}) << "~";
    }
    void basis() {
        QFETCH(QStringList, bounds);
        QFETCH(QString, expected);
        static const char* const fields[] = {"zc_st", "zc_en", "woman_st", "woman_en",
                                             "oldman_st", "oldman_en", "child_st", "child_en"};
        QHash<QString, QVariant> row;
        // "~" becomes an invalid QVariant while "" stays an empty string, so both kinds of missing
        // bound are tried.
        for (int i = 0; i < 8; ++i) row.insert(fields[i], bounds[i] == "~" ? QVariant() : QVariant(bounds[i]));
        const auto basis = range_basis([&](const QString& f) { return row.value(f); });
        if (expected == "~") QVERIFY(!basis.has_value());
        else QCOMPARE(basis.value_or("(none)"), expected);
    }

    void trimming_removes_ordinary_blanks_only() {
        QCOMPARE(vellidor::trim_blanks("  a b  "), QString("a b"));
        QCOMPARE(vellidor::trim_blanks(QString::fromUtf8("\u3000a\t")), QString::fromUtf8("\u3000a\t"));
        // QString treats null and empty as equal, so either result passes.
        QCOMPARE(vellidor::trim_blanks("   "), QString());
    }
};

QTEST_MAIN(TestRangeBasis)
#include "tst_ranges.moc"

/*
 * Tests the liver-function items calculated from other rows of a sheet: globulin, the
 * albumin/globulin ratio, AST/ALT and indirect bilirubin. derived_value() finds the inputs by name
 * and gives a number or nothing, and derived_result_text() turns the number into the stored text.
 * derived_inputs_changed() compares the inputs now with those first read, and decide_derived_row()
 * settles whether a row gets a computed value or holds an existing one. The tables write rows as
 * "name=result" text, which sheet() turns into the lists those functions take.
 */
#include "common/derived_items.h"

#include <QTest>

using namespace vellidor;

// The four derived liver-function items, the one rule of what a derived row holds, and the text
// a value is stored as.
class TstDerivedItems : public QObject {
    Q_OBJECT
private slots:
    void derived_values_data();
    void derived_values();
    void result_text_data();
    void result_text();
    void inputs_changed_data();
    void inputs_changed();
    void derived_row_decided_from_the_rows_data();
    void derived_row_decided_from_the_rows();
};

// Rows given as "name=result"; "name" alone is a row without a result.
static QList<ItemResult> sheet(const QStringList& rows) {
    QList<ItemResult> out;
    for (const QString& row : rows) {
        // Splits at the first '=', so "总蛋白=>100" keeps ">100" as its result. A name alone gets a
        // null result, while "name=" gets an empty one; the test of changed inputs relies on
        // having both.
        const qsizetype eq = row.indexOf('=');
        out.append({eq < 0 ? row : row.left(eq), eq < 0 ? QString() : row.mid(eq + 1)});
    }
    return out;
}

void TstDerivedItems::derived_values_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("result");  // stored text, "~" when there is no value
    // 70 - 45 = 25. The leading blank stands where a negative number has its minus sign.
    QTest::newRow("globulin") << QStringList{"总蛋白=70", "白蛋白=45"} << "球蛋白" << " 25";
    // The divisor is the globulin, not the total protein: 45 / (70 - 45) = 1.8.
    QTest::newRow("A/G ratio") << QStringList{"总蛋白=70", "白蛋白=45"} << "白蛋白/球蛋白" << " 1.8";
    QTest::newRow("AST/ALT ratio below one") << QStringList{"谷草转氨酶=30", "谷丙转氨酶=40"} << "谷草/谷丙" << " .75";
    // 1 / 8 = 0.125 lies exactly between two hundredths and goes to the even one, .12. In the next
    // row 3 / 8 = 0.375 goes up to .38 by the same rule.
    QTest::newRow("AST/ALT exact half to even") << QStringList{"谷草转氨酶=1", "谷丙转氨酶=8"} << "谷草/谷丙" << " .12";
    QTest::newRow("AST/ALT half to even up") << QStringList{"谷草转氨酶=3", "谷丙转氨酶=8"} << "谷草/谷丙" << " .38";
    QTest::newRow("AST/ALT without ALT") << QStringList{"谷草转氨酶=30"} << "谷草/谷丙" << "~";
    QTest::newRow("AST/ALT with ALT 0") << QStringList{"谷草转氨酶=30", "谷丙转氨酶=0"} << "谷草/谷丙" << "~";
    QTest::newRow("AST/ALT without AST") << QStringList{"谷丙转氨酶=40"} << "谷草/谷丙" << "~";
    QTest::newRow("negative globulin") << QStringList{"总蛋白=40", "白蛋白=45"} << "球蛋白" << "-5";
    // 45 / (40 - 45) = -9: a negative globulin is still a usable divisor.
    QTest::newRow("negative A/G ratio") << QStringList{"总蛋白=40", "白蛋白=45"} << "白蛋白/球蛋白" << "-9";
    // A globulin of 0 is a value and is written; as the divisor in the next row it leaves the
    // ratio without one.
    QTest::newRow("globulin 0") << QStringList{"总蛋白=45", "白蛋白=45"} << "球蛋白" << " 0";
    QTest::newRow("A/G with zero divisor") << QStringList{"总蛋白=45", "白蛋白=45"} << "白蛋白/球蛋白" << "~";
    QTest::newRow("globulin without albumin") << QStringList{"总蛋白=70"} << "球蛋白" << "~";
    // An input of 0 counts as missing, so the outcome is no value and not -45.
    QTest::newRow("globulin with total protein 0") << QStringList{"总蛋白=0", "白蛋白=45"} << "球蛋白" << "~";
    QTest::newRow("globulin with albumin not a number") << QStringList{"总蛋白=70", "白蛋白=未测"} << "球蛋白" << "~";
    // Every sheet: the ratio, too, needs both inputs holding numbers that are not 0.
    QTest::newRow("A/G with albumin alone") << QStringList{"白蛋白=40"} << "白蛋白/球蛋白" << "~";
    QTest::newRow("A/G with total protein alone") << QStringList{"总蛋白=70"} << "白蛋白/球蛋白" << "~";
    QTest::newRow("A/G with total protein haemolysed") << QStringList{"总蛋白=溶血", "白蛋白=40"} << "白蛋白/球蛋白"
                                                       << "~";
    QTest::newRow("A/G with total protein letters") << QStringList{"总蛋白=abc", "白蛋白=40"} << "白蛋白/球蛋白" << "~";
    QTest::newRow("A/G with total protein empty") << QStringList{"总蛋白", "白蛋白=40"} << "白蛋白/球蛋白" << "~";
    QTest::newRow("A/G with albumin no number") << QStringList{"总蛋白=70", "白蛋白=溶血"} << "白蛋白/球蛋白" << "~";
    QTest::newRow("indirect bilirubin") << QStringList{"总胆红素=17.1", "直接胆红素=6.8"} << "间接胆红素" << " 10.3";
    // A number beyond a double's range is no number: neither the difference nor the ratio.
    QTest::newRow("globulin with total protein beyond a double") << QStringList{"总蛋白=1e309", "白蛋白=40"} << "球蛋白"
                                                                << "~";
    QTest::newRow("A/G with total protein beyond a double") << QStringList{"总蛋白=1e309", "白蛋白=40"} << "白蛋白/球蛋白"
                                                           << "~";
    QTest::newRow("AST/ALT with ALT beyond a double") << QStringList{"谷草转氨酶=30", "谷丙转氨酶=-1e400"} << "谷草/谷丙"
                                                      << "~";
    // The ratio's divisor is the globulin: where that has no value, neither has the ratio.
    QTest::newRow("globulin beyond a double downwards") << QStringList{"总蛋白=-1e308", "白蛋白=1e308"} << "球蛋白"
                                                       << "~";
    // Dividing 1e308 by an infinite globulin would give zero, which would be stored as a result,
    // so the globulin has to be checked before the division.
    QTest::newRow("A/G with a globulin beyond a double downwards")
        << QStringList{"总蛋白=-1e308", "白蛋白=1e308"} << "白蛋白/球蛋白" << "~";
    QTest::newRow("globulin beyond a double upwards") << QStringList{"总蛋白=1e308", "白蛋白=-1e308"} << "球蛋白" << "~";
    QTest::newRow("A/G with a globulin beyond a double upwards")
        << QStringList{"总蛋白=1e308", "白蛋白=-1e308"} << "白蛋白/球蛋白" << "~";
    // 1e308 + 5e307 = 1.5e308 is still finite, and -5e307 / 1.5e308 rounds to -.33. Large inputs
    // are refused only where a number really overflows.
    QTest::newRow("A/G with a globulin near the limit") << QStringList{"总蛋白=1e308", "白蛋白=-5e307"}
                                                       << "白蛋白/球蛋白" << "-.33";
    QTest::newRow("indirect bilirubin without direct") << QStringList{"总胆红素=17.1"} << "间接胆红素" << "~";
    // Decimal fractions such as 70.3 and 45.1 are not exact in binary, so the difference has to be
    // rounded before it reads 25.2.
    QTest::newRow("decimal difference rounded") << QStringList{"总蛋白=70.3", "白蛋白=45.1"} << "球蛋白" << " 25.2";
    QTest::newRow("ratio rounded") << QStringList{"总蛋白=72", "白蛋白=42"} << "白蛋白/球蛋白" << " 1.4";
    QTest::newRow("ratio of thirds") << QStringList{"谷草转氨酶=20", "谷丙转氨酶=30"} << "谷草/谷丙" << " .67";
    QTest::newRow("item name with blanks") << QStringList{"总蛋白=70", "白蛋白=45"} << " 球蛋白 " << " 25";
    QTest::newRow("input names with blanks") << QStringList{" 总蛋白 =70", "白蛋白  =45"} << "球蛋白" << " 25";
    // Blanks around an input's name are ignored, but otherwise the name must match in full.
    QTest::newRow("input name with anything added") << QStringList{"总蛋白=70", "白蛋白(ALB)=45"} << "球蛋白" << "~";
    // With two rows of total protein the first is used: 70 - 45 = 25, not 80 - 45 = 35.
    QTest::newRow("the first row of an input counts") << QStringList{"总蛋白=70", "白蛋白=45", "总蛋白=80"}
                                                      << "球蛋白" << " 25";
    QTest::newRow("full-width slash is no derived item")
        << QStringList{"总蛋白=70", "白蛋白=45"} << "白蛋白／球蛋白" << "~";
    // Full-width digits and the full-width point are read as numbers: 70 - 45.5 = 24.5.
    QTest::newRow("full-width digits") << QStringList{"总蛋白=７０", "白蛋白=４５．５"} << "球蛋白" << " 24.5";
    // A result with a comparison sign is a bound, not a number, and nothing is calculated from it.
    QTest::newRow("globulin from a total protein above a bound")
        << QStringList{"总蛋白=>100", "白蛋白=45"} << "球蛋白" << "~";
    QTest::newRow("ratio from an albumin below a bound") << QStringList{"总蛋白=70", "白蛋白=<5"} << "白蛋白/球蛋白" << "~";
    QTest::newRow("AST/ALT from a full-width comparison")
        << QStringList{"谷草转氨酶=30", "谷丙转氨酶=＜＝５"} << "谷草/谷丙" << "~";
    // Each input fits a double, but the quotient would be 1e600, so the ratio itself must be
    // checked too.
    QTest::newRow("beyond a double") << QStringList{"谷草转氨酶=1E300", "谷丙转氨酶=1E-300"} << "谷草/谷丙" << "~";
    QTest::newRow("an input is not derived") << QStringList{"总蛋白=70", "白蛋白=45"} << "总蛋白" << "~";
    QTest::newRow("a glucose item is not derived") << QStringList{"总蛋白=70", "白蛋白=45"} << "葡萄糖" << "~";
}

void TstDerivedItems::derived_values() {
    QFETCH(QStringList, rows);
    QFETCH(QString, item);
    QFETCH(QString, result);
    const std::optional<double> value = derived_value(item, sheet(rows));
    // "~" stands for an empty optional, which keeps "no value" apart from a calculated zero, " 0".
    QCOMPARE(value ? derived_result_text(*value) : QString("~"), result);
}

void TstDerivedItems::result_text_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 25.0 << " 25";
    QTest::newRow("below one") << 0.75 << " .75";
    QTest::newRow("negative") << -5.0 << "-5";
    // The tie goes to the even hundredth for negative numbers as well. The minus takes the place
    // of the leading blank, and no zero is written before the point.
    QTest::newRow("negative below one") << -0.125 << "-.12";
    QTest::newRow("zero") << 0.0 << " 0";
    // A value that rounds to zero loses its sign, so "-0" is never stored for it.
    QTest::newRow("rounded to zero from below") << -0.004 << " 0";
    QTest::newRow("long fraction") << 1.0 / 7.0 << " .14";
    QTest::newRow("trailing zero dropped") << 2.5 << " 2.5";
    // The double nearest to 0.995 lies just below it, yet the expected text treats it as the
    // decimal half: 99.5 hundredths become 100, and the carry leaves no decimals to write.
    QTest::newRow("carry") << 0.995 << " 1";
}

void TstDerivedItems::result_text() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(derived_result_text(value), text);
}

void TstDerivedItems::inputs_changed_data() {
    QTest::addColumn<QStringList>("as_read");
    QTest::addColumn<QStringList>("now");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("changed");
    const QStringList stored{"总蛋白=70", "白蛋白=40", "球蛋白= 30", "谷丙转氨酶=20"};
    QTest::newRow("nothing changed") << stored << stored << "球蛋白" << false;
    // The item's own row is not one of its inputs, so editing it does not count as a change.
    QTest::newRow("the derived row itself changed") << stored
                                                    << QStringList{"总蛋白=70", "白蛋白=40", "球蛋白=31", "谷丙转氨酶=20"}
                                                    << "球蛋白" << false;
    // ALT feeds the AST/ALT ratio but not the globulin.
    QTest::newRow("another item's input changed")
        << stored << QStringList{"总蛋白=70", "白蛋白=40", "球蛋白= 30", "谷丙转氨酶=25"} << "球蛋白" << false;
    QTest::newRow("retyped as it was") << stored << stored << "白蛋白/球蛋白" << false;
    QTest::newRow("retyped") << stored << QStringList{"总蛋白=75", "白蛋白=40", "球蛋白= 30", "谷丙转氨酶=20"}
                             << "球蛋白" << true;
    QTest::newRow("emptied") << stored << QStringList{"总蛋白", "白蛋白=40", "球蛋白= 30", "谷丙转氨酶=20"} << "球蛋白"
                             << true;
    // The ratio depends on the total protein itself, so removing that row counts even though the
    // globulin row is still there.
    QTest::newRow("removed") << stored << QStringList{"白蛋白=40", "球蛋白= 30", "谷丙转氨酶=20"} << "白蛋白/球蛋白"
                             << true;
    // Re-picking gives the row another item's name; the value 70 remains, but the total protein is
    // gone.
    QTest::newRow("re-picked") << stored << QStringList{"尿素=70", "白蛋白=40", "球蛋白= 30", "谷丙转氨酶=20"}
                               << "球蛋白" << true;
    QTest::newRow("added") << QStringList{} << QStringList{"谷丙转氨酶=20"} << "谷草/谷丙" << true;
    // A second albumin row counts as a change although the calculation uses the first one and
    // would still give 70 - 40 = 30.
    QTest::newRow("a row of the input added") << stored
                                              << QStringList{"总蛋白=70", "白蛋白=40", "球蛋白= 30", "谷丙转氨酶=20",
                                                             "白蛋白=41"}
                                              << "球蛋白" << true;
    // A null and an empty result are the same for this comparison, so reading one and later
    // holding the other is no edit.
    QTest::newRow("an empty result read and now no value alike")
        << QStringList{"总蛋白="} << QStringList{"总蛋白"} << "球蛋白" << false;
    // An item that is not derived has no inputs, so it reports no change even when all the rows
    // have vanished.
    QTest::newRow("not derived") << stored << QStringList{} << "总蛋白" << false;
}

void TstDerivedItems::inputs_changed() {
    QFETCH(QStringList, as_read);
    QFETCH(QStringList, now);
    QFETCH(QString, item);
    QFETCH(bool, changed);
    // The current rows go in first and the rows as read second, the reverse of the column order in
    // the table.
    QCOMPARE(derived_inputs_changed(item, sheet(now), sheet(as_read)), changed);
}

void TstDerivedItems::derived_row_decided_from_the_rows_data() {
    QTest::addColumn<QStringList>("as_read");
    QTest::addColumn<QStringList>("now");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("row_as_read");  // "result|flag" of the row as read
    QTest::addColumn<QString>("typed");        // "result|flag" typed by hand, "" when nothing was
    QTest::addColumn<QString>("outcome");      // the text computed, or "[result|flag]" held

    // A new liver sheet: every row stored by 新增 without a result.
    const QStringList fresh{"总蛋白", "白蛋白", "球蛋白", "白蛋白/球蛋白", "总胆红素", "直接胆红素", "间接胆红素"};
    QTest::newRow("new sheet, both typed") << fresh << QStringList{"总蛋白=70", "白蛋白=40", "球蛋白", "白蛋白/球蛋白"}
                                           << "球蛋白" << "|" << "" << " 30";
    QTest::newRow("new sheet, nothing typed") << fresh << fresh << "球蛋白" << "|" << "" << "[|]";
    // The inputs are back as they were read, so the 1.33 shown in the row is a leftover of this
    // edit. The outcome follows the row as read, which held nothing.
    QTest::newRow("new sheet, typed and emptied again")
        << fresh << QStringList{"总蛋白", "白蛋白", "球蛋白= 30", "白蛋白/球蛋白= 1.33"} << "白蛋白/球蛋白" << "|" << ""
        << "[|]";
    // One input changed but the pair gives no value, so the 30 still in the row must not survive.
    QTest::newRow("new sheet, one typed") << fresh << QStringList{"总蛋白=70", "白蛋白", "球蛋白= 30"} << "球蛋白"
                                          << "|" << "" << "[|]";
    QTest::newRow("total protein removed") << fresh << QStringList{"白蛋白=40", "球蛋白= 30"} << "球蛋白" << "|" << ""
                                           << "[|]";
    QTest::newRow("total protein re-picked") << fresh << QStringList{"尿素=70", "白蛋白=40", "球蛋白= 30"} << "球蛋白"
                                             << "|" << "" << "[|]";
    QTest::newRow("total protein haemolysed") << fresh << QStringList{"总蛋白=溶血", "白蛋白=40", "白蛋白/球蛋白=-1"}
                                              << "白蛋白/球蛋白" << "|" << "" << "[|]";
    QTest::newRow("total protein beyond a double") << fresh << QStringList{"总蛋白=1e309", "白蛋白=40"}
                                                   << "白蛋白/球蛋白" << "|" << "" << "[|]";
    QTest::newRow("A/G with a globulin beyond a double")
        << fresh << QStringList{"总蛋白=-1e308", "白蛋白=1e308", "球蛋白", "白蛋白/球蛋白"} << "白蛋白/球蛋白" << "|"
        << "" << "[|]";
    // When nothing can be calculated, a value typed by hand stays, together with its flag.
    QTest::newRow("A/G with a globulin beyond a double, typed by hand")
        << fresh << QStringList{"总蛋白=-1e308", "白蛋白=1e308", "白蛋白/球蛋白=1"} << "白蛋白/球蛋白" << "|" << "1| "
        << "[1| ]";
    QTest::newRow("A/G zero divisor") << fresh << QStringList{"总蛋白=40", "白蛋白=40", "白蛋白/球蛋白= 1"}
                                      << "白蛋白/球蛋白" << "|" << "" << "[|]";
    // A stored sheet corrected.
    const QStringList stored{"总胆红素=17.1", "直接胆红素=6.8", "间接胆红素= 10.3", "谷草转氨酶=30", "谷草/谷丙= 1.5",
                             "谷丙转氨酶=20"};
    QTest::newRow("stored, nobody typed") << stored << stored << "间接胆红素" << " 10.3| " << "" << "[ 10.3| ]";
    // The row still shows 12.1 from an earlier step of the edit, but the inputs match those read,
    // so the stored 10.3 and its flag come back.
    QTest::newRow("stored, direct typed back, earlier value left in the row")
        << stored << QStringList{"总胆红素=17.1", "直接胆红素=6.8", "间接胆红素= 12.1"} << "间接胆红素" << " 10.3|↑" << ""
        << "[ 10.3|↑]";
    // One changed input is enough to calculate anew: 20.0 - 6.8 = 13.2.
    QTest::newRow("stored, total corrected, direct as stored")
        << stored << QStringList{"总胆红素=20.0", "直接胆红素=6.8", "间接胆红素= 10.3"} << "间接胆红素" << " 10.3| "
        << "" << " 13.2";
    QTest::newRow("stored, another item corrected")
        << stored << QStringList{"总胆红素=17.1", "直接胆红素=6.8", "间接胆红素= 10.3", "谷草转氨酶=40", "谷丙转氨酶=20"}
        << "间接胆红素" << " 10.3| " << "" << "[ 10.3| ]";
    // The stored 1.5 rested on an ALT row that is gone, so result and flag are both cleared rather
    // than held.
    QTest::newRow("stored, ALT removed") << stored << QStringList{"谷草转氨酶=30", "谷草/谷丙= 1.5"} << "谷草/谷丙"
                                         << " 1.5| " << "" << "[|]";
    // A value the user typed into the derived row in this edit.
    QTest::newRow("typed by hand, inputs give a value")
        << fresh << QStringList{"总蛋白=70", "白蛋白=40", "球蛋白=29"} << "球蛋白" << "|" << "29|↑" << " 30";
    QTest::newRow("typed by hand, an input gives none")
        << fresh << QStringList{"总蛋白", "白蛋白=40", "球蛋白=29"} << "球蛋白" << "|" << "29|↑" << "[29|↑]";
    QTest::newRow("typed by hand, no input changed")
        << fresh << QStringList{"总蛋白", "白蛋白", "球蛋白= 30"} << "球蛋白" << "|" << "29|↑" << "[29|↑]";
    // The inputs would give 10.3, but none of them changed, so the typed 9 stands.
    QTest::newRow("typed by hand on a stored sheet, inputs as read")
        << stored << stored << "间接胆红素" << " 10.3| " << "9| " << "[9| ]";
    // For an item that is not derived, the row as read is handed back, although its result differs
    // between the two lists.
    QTest::newRow("not derived") << fresh << QStringList{"总蛋白=70", "白蛋白=40"} << "总蛋白" << "70| " << ""
                                 << "[70| ]";
}

// "result|flag", an empty part standing for no value.
static ResultAndFlag result_and_flag(const QString& text) {
    const QStringList parts = text.split('|');
    // An empty part becomes a null QVariant, while a single blank, as in " 10.3| ", is a real flag
    // value and is kept.
    const auto value = [](const QString& part) { return part.isEmpty() ? QVariant() : QVariant(part); };
    return {value(parts.value(0)), value(parts.value(1))};
}

void TstDerivedItems::derived_row_decided_from_the_rows() {
    QFETCH(QStringList, as_read);
    QFETCH(QStringList, now);
    QFETCH(QString, item);
    QFETCH(QString, row_as_read);
    QFETCH(QString, typed);
    QFETCH(QString, outcome);
    // An empty column means nothing was typed and must become nullopt; passing it through
    // result_and_flag() would instead claim that an empty result had been typed.
    const std::optional<ResultAndFlag> by_hand =
        typed.isEmpty() ? std::nullopt : std::optional<ResultAndFlag>(result_and_flag(typed));
    // The rows above give this order: changed inputs that yield a value are calculated; failing
    // that, a typed value is held; failing that, unchanged inputs keep the row as read and changed
    // ones clear it.
    const DerivedOutcome o = decide_derived_row(item, sheet(now), sheet(as_read), result_and_flag(row_as_read), by_hand);
    // Brackets mark a held row, so a held " 30" could not pass for a calculated one.
    const QString got = o.computed ? derived_result_text(*o.computed)
                                   : QStringLiteral("[%1|%2]").arg(o.held.result.toString(), o.held.flag.toString());
    QCOMPARE(got, outcome);
    // toString() gives the same text for null and empty, so the comparison can't tell them apart.
    // This checks that a held row with a null result has a null flag too.
    if (!o.computed && o.held.result.isNull()) QVERIFY(o.held.flag.isNull());
}

QTEST_MAIN(TstDerivedItems)
#include "tst_derived_items.moc"

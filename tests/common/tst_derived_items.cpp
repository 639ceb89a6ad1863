#include "common/derived_items.h"

#include <QHash>
#include <QTest>

using namespace vellidor;

// The four derived liver-function items, their guards and the text they are stored as.
class TstDerivedItems : public QObject {
    Q_OBJECT
private slots:
    void derived_results_data();
    void derived_results();
    void result_text_data();
    void result_text();
    void inputs_are_kept_by_exact_name_data();
    void inputs_are_kept_by_exact_name();
    void last_typed_value_wins_and_clear_forgets();
    void a_forgotten_input_is_read_from_the_sheet_again();
    void combination_ratio_needs_only_a_non_zero_globulin_data();
    void combination_ratio_needs_only_a_non_zero_globulin();
    void an_input_not_typed_counts_as_the_sheet_holds_it_data();
    void an_input_not_typed_counts_as_the_sheet_holds_it();
};

// Inputs typed as "name=result" pairs, in the order typed.
static DerivedInputs typed(const QStringList& rows) {
    DerivedInputs in;
    for (const QString& row : rows) {
        const QStringList p = row.split('=');
        in.keep(p.value(0), p.value(1));
    }
    return in;
}

void TstDerivedItems::derived_results_data() {
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("result");  // stored text, "~" when the row is left as it is
    QTest::newRow("globulin") << QStringList{"总蛋白=70", "白蛋白=45"} << "球蛋白" << " 25";
    QTest::newRow("A/G ratio") << QStringList{"总蛋白=70", "白蛋白=45"} << "白蛋白/球蛋白" << " 1.8";
    QTest::newRow("AST/ALT ratio below one") << QStringList{"谷草转氨酶=30", "谷丙转氨酶=40"} << "谷草/谷丙" << " .75";
    QTest::newRow("AST/ALT exact half to even") << QStringList{"谷草转氨酶=1", "谷丙转氨酶=8"} << "谷草/谷丙" << " .12";
    QTest::newRow("AST/ALT half to even up") << QStringList{"谷草转氨酶=3", "谷丙转氨酶=8"} << "谷草/谷丙" << " .38";
    QTest::newRow("AST/ALT without ALT") << QStringList{"谷草转氨酶=30"} << "谷草/谷丙" << "~";
    QTest::newRow("AST/ALT with ALT 0") << QStringList{"谷草转氨酶=30", "谷丙转氨酶=0"} << "谷草/谷丙" << "~";
    QTest::newRow("AST/ALT without AST") << QStringList{"谷丙转氨酶=40"} << "谷草/谷丙" << "~";
    QTest::newRow("negative globulin") << QStringList{"总蛋白=40", "白蛋白=45"} << "球蛋白" << "-5";
    QTest::newRow("negative A/G ratio") << QStringList{"总蛋白=40", "白蛋白=45"} << "白蛋白/球蛋白" << "-9";
    QTest::newRow("globulin 0") << QStringList{"总蛋白=45", "白蛋白=45"} << "球蛋白" << " 0";
    QTest::newRow("A/G with zero divisor") << QStringList{"总蛋白=45", "白蛋白=45"} << "白蛋白/球蛋白" << "~";
    QTest::newRow("globulin without albumin") << QStringList{"总蛋白=70"} << "球蛋白" << "~";
    QTest::newRow("globulin with total protein 0") << QStringList{"总蛋白=0", "白蛋白=45"} << "球蛋白" << "~";
    QTest::newRow("globulin with albumin not a number") << QStringList{"总蛋白=70", "白蛋白=未测"} << "球蛋白" << "~";
    QTest::newRow("indirect bilirubin") << QStringList{"总胆红素=17.1", "直接胆红素=6.8"} << "间接胆红素" << " 10.3";
    QTest::newRow("indirect bilirubin without direct") << QStringList{"总胆红素=17.1"} << "间接胆红素" << "~";
    QTest::newRow("decimal difference rounded") << QStringList{"总蛋白=70.3", "白蛋白=45.1"} << "球蛋白" << " 25.2";
    QTest::newRow("ratio rounded") << QStringList{"总蛋白=72", "白蛋白=42"} << "白蛋白/球蛋白" << " 1.4";
    QTest::newRow("ratio of thirds") << QStringList{"谷草转氨酶=20", "谷丙转氨酶=30"} << "谷草/谷丙" << " .67";
    QTest::newRow("item name with blanks") << QStringList{"总蛋白=70", "白蛋白=45"} << " 球蛋白 " << " 25";
    QTest::newRow("full-width slash is no derived item")
        << QStringList{"总蛋白=70", "白蛋白=45"} << "白蛋白／球蛋白" << "~";
    QTest::newRow("full-width digits") << QStringList{"总蛋白=７０", "白蛋白=４５．５"} << "球蛋白" << " 24.5";
    QTest::newRow("globulin from a total protein above a bound")
        << QStringList{"总蛋白=>100", "白蛋白=45"} << "球蛋白" << "~";
    QTest::newRow("ratio from an albumin below a bound") << QStringList{"总蛋白=70", "白蛋白=<5"} << "白蛋白/球蛋白" << "~";
    QTest::newRow("AST/ALT from a full-width comparison")
        << QStringList{"谷草转氨酶=30", "谷丙转氨酶=＜＝５"} << "谷草/谷丙" << "~";
    QTest::newRow("an input is not derived") << QStringList{"总蛋白=70", "白蛋白=45"} << "总蛋白" << "~";
    QTest::newRow("a glucose item is not derived") << QStringList{"总蛋白=70", "白蛋白=45"} << "葡萄糖" << "~";
}

void TstDerivedItems::derived_results() {
    QFETCH(QStringList, inputs);
    QFETCH(QString, item);
    QFETCH(QString, result);
    QCOMPARE(derived_result(item, typed(inputs)).value_or("~"), result);
}

void TstDerivedItems::result_text_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 25.0 << " 25";
    QTest::newRow("below one") << 0.75 << " .75";
    QTest::newRow("negative") << -5.0 << "-5";
    QTest::newRow("negative below one") << -0.125 << "-.12";
    QTest::newRow("zero") << 0.0 << " 0";
    QTest::newRow("rounded to zero from below") << -0.004 << " 0";
    QTest::newRow("long fraction") << 1.0 / 7.0 << " .14";
    QTest::newRow("trailing zero dropped") << 2.5 << " 2.5";
    QTest::newRow("carry") << 0.995 << " 1";
}

void TstDerivedItems::result_text() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(derived_result_text(value), text);
}

void TstDerivedItems::inputs_are_kept_by_exact_name_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("kept");
    QTest::newRow("total protein") << "总蛋白" << true;
    QTest::newRow("albumin") << "白蛋白" << true;
    QTest::newRow("total bilirubin") << "总胆红素" << true;
    QTest::newRow("direct bilirubin") << "直接胆红素" << true;
    QTest::newRow("AST") << "谷草转氨酶" << true;
    QTest::newRow("ALT") << "谷丙转氨酶" << true;
    QTest::newRow("blanks around") << "  白蛋白 " << true;
    QTest::newRow("abbreviation added") << "白蛋白(ALB)" << false;
    QTest::newRow("derived item") << "球蛋白" << false;
    QTest::newRow("tab is not a blank") << "白蛋白\t" << false;
}

void TstDerivedItems::inputs_are_kept_by_exact_name() {
    QFETCH(QString, item);
    QFETCH(bool, kept);
    DerivedInputs in;
    QCOMPARE(in.keep(item, "12.5"), kept);
    const double total = in.total_protein + in.albumin + in.total_bilirubin + in.direct_bilirubin + in.ast + in.alt;
    QCOMPARE(total, kept ? 12.5 : 0.0);
}

void TstDerivedItems::a_forgotten_input_is_read_from_the_sheet_again() {
    // 总蛋白 70 typed, then its row became 白蛋白 (keeping 70): the sheet holds no 总蛋白.
    DerivedInputs in = typed({"总蛋白=70"});
    QVERIFY(in.forget("总蛋白 "));
    const QHash<QString, QString> sheet{{"白蛋白", "70"}};
    const auto from_sheet = [&](const QString& name) { return sheet.value(name); };
    QVERIFY(!current_inputs("球蛋白", in, from_sheet));
    QVERIFY(!current_inputs("白蛋白/球蛋白", in, from_sheet));
    // Typed again afterwards, it counts once more.
    in.keep("总蛋白", "75");
    const std::optional<DerivedInputs> current = current_inputs("球蛋白", in, from_sheet);
    QVERIFY(current);
    QCOMPARE(derived_result("球蛋白", *current).value_or("~"), QString(" 5"));
    QVERIFY(!in.forget("葡萄糖"));
}

void TstDerivedItems::last_typed_value_wins_and_clear_forgets() {
    DerivedInputs in = typed({"总蛋白=70", "白蛋白=45", "白蛋白=50"});
    QCOMPARE(derived_result("球蛋白", in).value_or("~"), QString(" 20"));
    in.keep("白蛋白", "");  // an emptied result keeps 0
    QCOMPARE(derived_result("球蛋白", in).value_or("~"), QString("~"));
    in = typed({"总蛋白=70", "白蛋白=45"});
    in.clear();
    QCOMPARE(derived_result("球蛋白", in).value_or("~"), QString("~"));
    QCOMPARE(derived_value("白蛋白/球蛋白", typed({"总蛋白=70", "白蛋白=45"})).value_or(0), 1.8);
}


void TstDerivedItems::combination_ratio_needs_only_a_non_zero_globulin_data() {
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("result");  // "~": the row is left as it is
    QTest::newRow("albumin alone") << QStringList{"白蛋白=40"} << "白蛋白/球蛋白" << "-1";
    QTest::newRow("total protein alone") << QStringList{"总蛋白=70"} << "白蛋白/球蛋白" << " 0";
    QTest::newRow("both") << QStringList{"总蛋白=70", "白蛋白=40"} << "白蛋白/球蛋白" << " 1.33";
    QTest::newRow("equal") << QStringList{"总蛋白=40", "白蛋白=40"} << "白蛋白/球蛋白" << "~";
    QTest::newRow("globulin still needs both") << QStringList{"白蛋白=40"} << "球蛋白" << "~";
    QTest::newRow("AST/ALT still needs both") << QStringList{"谷草转氨酶=30"} << "谷草/谷丙" << "~";
    QTest::newRow("indirect still needs both") << QStringList{"总胆红素=17"} << "间接胆红素" << "~";
    QTest::newRow("albumin above a bound") << QStringList{"总蛋白=70", "白蛋白=>40"} << "白蛋白/球蛋白" << "~";
}

void TstDerivedItems::combination_ratio_needs_only_a_non_zero_globulin() {
    QFETCH(QStringList, inputs);
    QFETCH(QString, item);
    QFETCH(QString, result);
    QCOMPARE(derived_result(item, typed(inputs), RatioGuard::NonZeroGlobulin).value_or("~"), result);
}

void TstDerivedItems::an_input_not_typed_counts_as_the_sheet_holds_it_data() {
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("result");  // "~": the row is left as it is
    // The sheet holds 总蛋白 70, 白蛋白 45, 总胆红素 17.1, 谷草转氨酶 30, 谷丙转氨酶 52, no 直接胆红素.
    QTest::newRow("nothing typed") << QStringList{} << "谷草/谷丙" << "~";
    QTest::newRow("ALT corrected") << QStringList{"谷丙转氨酶=38"} << "谷草/谷丙" << " .79";
    QTest::newRow("AST corrected") << QStringList{"谷草转氨酶=26"} << "谷草/谷丙" << " .5";
    QTest::newRow("albumin corrected: globulin") << QStringList{"白蛋白=40"} << "球蛋白" << " 30";
    QTest::newRow("albumin corrected: ratio") << QStringList{"白蛋白=40"} << "白蛋白/球蛋白" << " 1.33";
    QTest::newRow("total protein corrected") << QStringList{"总蛋白=75"} << "球蛋白" << " 30";
    QTest::newRow("another item's input typed") << QStringList{"白蛋白=40"} << "谷草/谷丙" << "~";
    QTest::newRow("the typed value wins over the sheet's") << QStringList{"谷草转氨酶=26", "谷丙转氨酶=26"}
                                                           << "谷草/谷丙" << " 1";
    QTest::newRow("partner missing from the sheet") << QStringList{"总胆红素=20"} << "间接胆红素" << "~";
    QTest::newRow("input typed as 0") << QStringList{"谷丙转氨酶=0"} << "谷草/谷丙" << "~";
    QTest::newRow("not derived") << QStringList{"白蛋白=40"} << "总蛋白" << "~";
}

void TstDerivedItems::an_input_not_typed_counts_as_the_sheet_holds_it() {
    QFETCH(QStringList, typed);
    QFETCH(QString, item);
    QFETCH(QString, result);
    const QHash<QString, QString> sheet{{"总蛋白", "70"}, {"白蛋白", "45"}, {"总胆红素", "17.1"},
                                        {"谷草转氨酶", "30"}, {"谷丙转氨酶", "52"}};
    const std::optional<DerivedInputs> current =
        current_inputs(item, ::typed(typed), [&](const QString& name) { return sheet.value(name); });
    const std::optional<QString> text = current ? derived_result(item, *current) : std::nullopt;
    QCOMPARE(text.value_or("~"), result);
}

QTEST_MAIN(TstDerivedItems)
#include "tst_derived_items.moc"

/*
 * Checks the steps from a patient and an item to the mark beside a result. choose_reference_range
 * picks a labelled pair of bounds from basis, sex, age and unit, or none. pair_bounds reads that
 * pair's two fields through a lookup function handed in by the caller, and flag_result compares a
 * result text with the two bound texts. Its answer is an up arrow, a down arrow or a single blank,
 * so "no flag" is a blank and not the empty text.
 */
#include "common/result_flags.h"

#include <QHash>
#include <QTest>

using namespace vellidor;

// The range a result row takes from its item and the patient, and the flag of its result.
class TstResultFlags : public QObject {
    Q_OBJECT
private slots:
    void range_follows_basis_sex_and_age_data();
    void range_follows_basis_sex_and_age();
    void bounds_are_copied_trimmed_filled_or_not();
    void flag_data();
    void flag();
};

void TstResultFlags::range_follows_basis_sex_and_age_data() {
    QTest::addColumn<QString>("basis");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("pair");  // label of the chosen pair, "~" for none
    QTest::newRow("正常 whoever") << "正常" << "女" << "70" << "岁" << "正常";
    QTest::newRow("女值, woman") << "女值" << "女" << "30" << "岁" << "女值";
    QTest::newRow("女值, woman with blanks") << "女值" << " 女 " << "30" << "岁" << "女值";
    // Only 女, after trimming, selects the women's pair. A man, a blank or the longer 女性 falls back
    // to 正常 rather than to no range.
    QTest::newRow("女值, man") << "女值" << "男" << "30" << "岁" << "正常";
    QTest::newRow("女值, blank sex") << "女值" << "" << "30" << "岁" << "正常";
    QTest::newRow("女值, other text") << "女值" << "女性" << "30" << "岁" << "正常";
    // The limit of 60 is included and the age is not rounded first: 60 is old, 59.9 is not.
    QTest::newRow("老年 at 60") << "老年" << "男" << "60" << "岁" << "老年";
    QTest::newRow("老年 at 59.9") << "老年" << "男" << "59.9" << "岁" << "正常";
    QTest::newRow("老年 at 85, unit with blanks") << "老年" << "男" << "85" << " 岁 " << "老年";
    // The age limit holds for years only, so 70 months or 900 days never reach the pair for the
    // old.
    QTest::newRow("老年, 70 months") << "老年" << "男" << "70" << "月" << "正常";
    QTest::newRow("老年, 900 days") << "老年" << "男" << "900" << "天" << "正常";
    QTest::newRow("老年, blank age") << "老年" << "男" << "" << "岁" << "正常";
    // The number at the start of the age counts and the text after it is ignored: "65岁" is read as
    // 65.
    QTest::newRow("老年, age with text after it") << "老年" << "男" << "65岁" << "岁" << "老年";
    // 12 years is still a child and 12.5 is not, so the age must not be cut to a whole number
    // before the comparison.
    QTest::newRow("儿童 at 12") << "儿童" << "男" << "12" << "岁" << "儿童";
    QTest::newRow("儿童 at 12.5") << "儿童" << "男" << "12.5" << "岁" << "正常";
    QTest::newRow("儿童, 30 years") << "儿童" << "男" << "30" << "岁" << "正常";
    // An age in months or days makes a child whatever its number: 30 months and 400 days both
    // pass, though both numbers are above 12. A blank unit acts the same way.
    QTest::newRow("儿童, 30 months") << "儿童" << "男" << "30" << "月" << "儿童";
    QTest::newRow("儿童, 400 days") << "儿童" << "男" << "400" << "天" << "儿童";
    // A blank or unreadable age in years behaves like 0: it is within the child limit here, while
    // under 老年 it falls back to 正常.
    QTest::newRow("儿童, blank age in years") << "儿童" << "男" << "" << "岁" << "儿童";
    QTest::newRow("儿童, blank unit") << "儿童" << "男" << "40" << "" << "儿童";
    QTest::newRow("儿童, age not a number") << "儿童" << "男" << "不详" << "岁" << "儿童";
    QTest::newRow("老年, full-width age") << "老年" << "男" << "６５" << "岁" << "老年";
    QTest::newRow("儿童, full-width age") << "儿童" << "男" << "３０" << "岁" << "正常";
    QTest::newRow("basis empty") << "" << "女" << "70" << "岁" << "~";
    // Sex and unit are trimmed but the basis is not: one blank after 正常 already means that no
    // range is chosen.
    QTest::newRow("basis with blanks is no basis") << "正常 " << "女" << "70" << "岁" << "~";
    QTest::newRow("unknown basis") << "男值" << "男" << "30" << "岁" << "~";
}

void TstResultFlags::range_follows_basis_sex_and_age() {
    QFETCH(QString, basis);
    QFETCH(QString, sex);
    QFETCH(QString, age);
    QFETCH(QString, unit);
    QFETCH(QString, pair);
    const std::optional<RangePair> chosen = choose_reference_range(basis, sex, age, unit);
    // "~" stands for an empty optional; it differs from each label in the table, so "none" cannot
    // be mistaken for a pair.
    QCOMPARE(chosen ? QString::fromUtf8(chosen->label) : QString("~"), pair);
}

void TstResultFlags::bounds_are_copied_trimmed_filled_or_not() {
    // The women's lower bound is present but null, which makes that pair half-filled while the 正常
    // pair is complete.
    const QHash<QString, QVariant> item{{"zc_st", " 3.5 "}, {"zc_en", "40"}, {"woman_st", QVariant()},
                                        {"woman_en", "35"}};
    const auto value_of = [&](const QString& f) { return item.value(f); };
    // The optional is dereferenced unchecked, which holds because 正常 and 女值 both yield a pair for
    // these patients.
    const ReferenceBounds normal = pair_bounds(*choose_reference_range("正常", "男", "30", "岁"), value_of);
    QCOMPARE(normal.lower, QString("3.5"));
    QCOMPARE(normal.upper, QString("40"));
    // A half-filled pair is copied as it is: the missing bound becomes the empty text.
    const ReferenceBounds female = pair_bounds(*choose_reference_range("女值", "女", "30", "岁"), value_of);
    // The 3.5 of the 正常 pair must not step in for the missing bound. QString counts a null and an
    // empty text as equal, so either would pass here.
    QCOMPARE(female.lower, QString(""));
    QCOMPARE(female.upper, QString("35"));
}

void TstResultFlags::flag_data() {
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("flag");
    QTest::newRow("inside") << "20" << "10" << "40" << " ";
    QTest::newRow("above") << "50" << "10" << "40" << "↑";
    QTest::newRow("below") << "5" << "10" << "40" << "↓";
    // Both bounds belong to the range, so a result equal to one of them has no flag.
    QTest::newRow("on the lower bound") << "10" << "10" << "40" << " ";
    QTest::newRow("on the upper bound") << "40" << "10" << "40" << " ";
    QTest::newRow("just above the upper bound") << "40.01" << "10" << "40" << "↑";
    QTest::newRow("just below the lower bound") << "9.99" << "10" << "40" << "↓";
    QTest::newRow("decimal bounds") << "3.5" << "3.5" << "5.5" << " ";
    // Blanks are trimmed and a number may start with its point: .75 is below .8.
    QTest::newRow("derived text with a blank") << " .75" << ".8" << "1.5" << "↓";
    QTest::newRow("bounds with blanks") << "45" << " 10 " << " 40 " << "↑";
    QTest::newRow("empty upper bound is open") << "1000" << "10" << "" << " ";
    QTest::newRow("empty upper bound, below the lower") << "5" << "10" << "" << "↓";
    QTest::newRow("half-filled: inside") << "30" << "" << "40" << " ";
    // An empty lower bound is open and is not read as 0, so -1 has no flag. With a stored "0" the
    // same result is flagged below.
    QTest::newRow("half-filled: negative") << "-1" << "" << "40" << " ";
    QTest::newRow("half-filled: above") << "50" << "" << "40" << "↑";
    QTest::newRow("both bounds empty") << "45" << "" << "" << " ";
    QTest::newRow("both bounds blanks") << "45" << "  " << " " << " ";
    QTest::newRow("both bounds empty, negative result") << "-3" << "" << "" << " ";
    QTest::newRow("emptied result is not flagged") << "" << "3.5" << "5.5" << " ";
    QTest::newRow("blank result is not flagged") << "  " << "3" << "10" << " ";
    QTest::newRow("text result is not flagged") << "阴性" << "3" << "10" << " ";
    QTest::newRow("see attached page is not flagged") << "见附页" << "3" << "10" << " ";
    QTest::newRow("sign alone is not flagged") << "-" << "3" << "10" << " ";
    // A comparison is flagged only if each value it allows lies outside: more than 100 is surely
    // above 40.
    QTest::newRow("above a bound above the range") << ">100" << "0" << "40" << "↑";
    QTest::newRow("above the upper bound itself") << ">40" << "0" << "40" << "↑";
    // At least 40 allows 40 itself, which is in the range, so there is no flag, while more than 40
    // has one.
    QTest::newRow("at least the upper bound") << ">=40" << "0" << "40" << " ";
    QTest::newRow("at least above the upper bound") << "≥41" << "0" << "40" << "↑";
    // More than 5 may be 6 or 20, inside or above 3 to 10, so nothing is claimed.
    QTest::newRow("above a bound inside the range") << ">5" << "3" << "10" << " ";
    QTest::newRow("above a bound below the range") << ">1" << "3" << "10" << " ";
    QTest::newRow("below a bound below the range") << "<0.5" << "3" << "10" << "↓";
    QTest::newRow("below the lower bound itself") << "<3" << "3" << "10" << "↓";
    QTest::newRow("at most the lower bound") << "<=3" << "3" << "10" << " ";
    QTest::newRow("at most below the lower bound") << "≤2.9" << "3" << "10" << "↓";
    // Less than 5 may be 4 or 1, so it stays unflagged, just as ">5" does.
    QTest::newRow("below a bound inside the range") << "<5" << "3" << "10" << " ";
    QTest::newRow("below a bound inside, decimal range") << "<5" << "3.5" << "5.5" << " ";
    QTest::newRow("below a bound above the range") << "<20" << "3" << "10" << " ";
    QTest::newRow("full-width above") << "＞１００" << "0" << "40" << "↑";
    QTest::newRow("full-width at most") << "＜＝２" << "3" << "10" << "↓";
    QTest::newRow("full-width at least inside") << "＞＝５" << "3" << "10" << " ";
    QTest::newRow("blanks around the comparison") << " > 100" << "0" << "40" << "↑";
    QTest::newRow("comparison with no number") << ">" << "3" << "10" << " ";
    QTest::newRow("comparison before text") << "<阴性" << "3" << "10" << " ";
    QTest::newRow("above with an open upper end") << ">100" << "0" << "" << " ";
    QTest::newRow("full-width digits") << "４５" << "0" << "40" << "↑";
    QTest::newRow("full-width point and sign") << "－０．５" << "0" << "40" << "↓";
    QTest::newRow("full-width bounds") << "45" << "０" << "４０" << "↑";
    QTest::newRow("result with unit after it") << "6mmol" << "3.5" << "5.5" << "↑";
    QTest::newRow("bound 0 is a bound") << "-1" << "0" << "5" << "↓";
    // A 1 with 400 zeros is beyond the range of a double. It must still count as huge and not as
    // text without a number.
    QTest::newRow("hundreds of digits are a huge result") << "1" + QString(400, '0') << "3.5" << "5.5" << "↑";
    QTest::newRow("hundreds of digits, negative") << "-1" + QString(400, '0') << "3.5" << "5.5" << "↓";
    // With crossed bounds 7 is both below 10 and above 5; the lower bound wins. 12 is only above
    // 5, so it gets the up arrow.
    QTest::newRow("lower above upper, between") << "7" << "10" << "5" << "↓";
    QTest::newRow("lower above upper, above both") << "12" << "10" << "5" << "↑";
    QTest::newRow("lower above upper, below both") << "3" << "10" << "5" << "↓";
    // A bound without a number counts as open, so -3 is not below it.
    QTest::newRow("bound that is no number is open") << "-3" << "阴性" << "5" << " ";
}

void TstResultFlags::flag() {
    QFETCH(QString, result);
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    QFETCH(QString, flag);
    QCOMPARE(flag_result(result, lower, upper), flag);
}

QTEST_MAIN(TstResultFlags)
#include "tst_result_flags.moc"

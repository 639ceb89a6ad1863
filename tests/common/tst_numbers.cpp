/*
 * Checks the functions that turn text into doubles and doubles back into text, against tables of
 * inputs and expected results. Qt Test calls the slot ending in _data first and then runs the slot
 * of the same name once per row; QFETCH finds a column by name and type, so both must agree with
 * the addColumn call. Reading goes from a plain ASCII prefix, through a form that accepts
 * full-width characters and can report that there is no number, to a comparison sign with its
 * bound. Writing covers two text forms and a rounding step.
 */
#include "common/numbers.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace vellidor;

// Reading results, bounds and ages as numbers, and writing computed numbers as text.
class TstNumbers : public QObject {
    Q_OBJECT
private slots:
    void leading_number_reads_the_start_of_a_text_data();
    void leading_number_reads_the_start_of_a_text();
    void leading_number_of_an_overflow_keeps_its_sign_data();
    void leading_number_of_an_overflow_keeps_its_sign();
    void typed_number_reads_full_width_forms_data();
    void typed_number_reads_full_width_forms();
    void read_result_data();
    void read_result();
    void number_text_writes_the_stored_form_data();
    void number_text_writes_the_stored_form();
    void round_half_even_data();
    void round_half_even();
    void decimal_text_is_the_numbers_own_text_data();
    void decimal_text_is_the_numbers_own_text();
};

// Reading stops at the first character that cannot continue the number, and what was read up to
// there is the value; without any digits it is 0. Blanks, tabs and line feeds are passed over even
// between digits, so "1 2. 5" gives 12.5.
void TstNumbers::leading_number_reads_the_start_of_a_text_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("whole") << "45" << 45.0;
    QTest::newRow("decimal") << "3.5" << 3.5;
    QTest::newRow("no zero before the point") << ".75" << 0.75;
    QTest::newRow("blank then no zero") << " .75" << 0.75;
    QTest::newRow("point at the end") << "5." << 5.0;
    QTest::newRow("negative") << "-5" << -5.0;
    QTest::newRow("plus sign") << "+2.5" << 2.5;
    QTest::newRow("blanks inside are skipped") << "1 2. 5" << 12.5;
    QTest::newRow("blank after the sign") << "- 5" << -5.0;
    QTest::newRow("tabs and line feeds skipped") << "\t1\n2" << 12.0;
    QTest::newRow("unit after the number") << "12.5mmol/L" << 12.5;
    QTest::newRow("second point ends it") << "1.2.3" << 1.2;
    QTest::newRow("exponent") << "1.5E2" << 150.0;
    QTest::newRow("small letter exponent") << "2e-1" << 0.2;
    QTest::newRow("exponent with plus") << "1E+3" << 1000.0;
    // An E belongs to the number only when digits follow it, with or without a sign between. In
    // "7E-x" the E and the minus are trailing text and the value stays 7.
    QTest::newRow("exponent without digits") << "7E" << 7.0;
    QTest::newRow("exponent sign without digits") << "7E-x" << 7.0;
    // After &H the digits have base 16, so 1F is 1 * 16 + 15 = 31; after &O they have base 8, so
    // 17 is 1 * 8 + 7 = 15. The 8 in "&O78" is no octal digit and ends the number at 7.
    QTest::newRow("hexadecimal") << "&H1F" << 31.0;
    QTest::newRow("hexadecimal small letters") << "&hff" << 255.0;
    QTest::newRow("octal") << "&O17" << 15.0;
    QTest::newRow("octal stops at 8") << "&O78" << 7.0;
    QTest::newRow("ampersand alone") << "&" << 0.0;
    QTest::newRow("less-than sign first") << "<5" << 0.0;
    QTest::newRow("text") << "阴性" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("blanks only") << "   " << 0.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("point alone") << "." << 0.0;
    QTest::newRow("full-width digits are no number") << QString::fromUtf8("４５") << 0.0;
    QTest::newRow("full-width blank is not skipped") << QString::fromUtf8("\u30005") << 0.0;
    QTest::newRow("underflow") << "1E-999" << 0.0;
}

void TstNumbers::leading_number_reads_the_start_of_a_text() {
    QFETCH(QString, text);
    QFETCH(double, value);
    // QCOMPARE allows doubles a tiny relative difference, so 0.2 need not match to the last bit,
    // but an expected 0 is met only by a zero.
    QCOMPARE(leading_number(text), value);
}

// Where no number is expected the value column holds 0, because the test reads an empty optional
// as 0. The holds column tells such a row from the text "0", which is a number.
void TstNumbers::typed_number_reads_full_width_forms_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("holds");
    QTest::addColumn<double>("value");
    QTest::newRow("ASCII") << "45" << true << 45.0;
    QTest::newRow("full-width digits") << "４５" << true << 45.0;
    QTest::newRow("full-width point") << "３．５" << true << 3.5;
    QTest::newRow("full-width minus") << "－５" << true << -5.0;
    QTest::newRow("full-width plus") << "＋．５" << true << 0.5;
    QTest::newRow("mixed forms") << "1２.５" << true << 12.5;
    QTest::newRow("unit after the age") << "35岁" << true << 35.0;
    QTest::newRow("zero is a number") << "0" << true << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("blanks only") << "  " << false << 0.0;
    QTest::newRow("text") << "abc" << false << 0.0;
    // This character lies beyond U+FFFF, so QString stores it as two UTF-16 units; neither may be
    // taken for a full-width digit or sign.
    QTest::newRow("emoji") << "\U0001F600" << false << 0.0;
    QTest::newRow("unit first") << "岁35" << false << 0.0;
    QTest::newRow("sign alone") << "－" << false << 0.0;
    QTest::newRow("point alone") << "．" << false << 0.0;
    QTest::newRow("comparison first") << "<5" << false << 0.0;
    QTest::newRow("hexadecimal") << "&H1F" << true << 31.0;
    // The prefix alone must not fill the optional: with no hexadecimal digit after &H there is no
    // number, not a 0.
    QTest::newRow("hexadecimal without digits") << "&Hz" << false << 0.0;
    QTest::newRow("ideographic blank is no blank") << "\u30005" << false << 0.0;
}

void TstNumbers::typed_number_reads_full_width_forms() {
    QFETCH(QString, text);
    QFETCH(bool, holds);
    QFETCH(double, value);
    const std::optional<double> read = typed_number(text);
    QCOMPARE(read.has_value(), holds);
    QCOMPARE(read.value_or(0), value);
    // leading_number itself reads ASCII digits only: to it a full-width number begins with none.
    if (text == "４５") QCOMPARE(leading_number(text), 0.0);
}

void TstNumbers::read_result_data() {
    using Kind = ResultValue::Kind;
    QTest::addColumn<QString>("text");
    // Kind is carried as an int, which Qt Test can store and print without the enum being
    // registered as a metatype.
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("number");
    QTest::newRow("plain") << "12.5" << int(Kind::Exact) << 12.5;
    QTest::newRow("derived text") << " .75" << int(Kind::Exact) << 0.75;
    QTest::newRow("unit after") << "6mmol" << int(Kind::Exact) << 6.0;
    QTest::newRow("full-width") << "４５" << int(Kind::Exact) << 45.0;
    QTest::newRow("above") << ">100" << int(Kind::Above) << 100.0;
    // A two-character sign has to be matched whole: taking just ">" from ">=10" would leave "=10",
    // which does not begin with a number. The same holds when one or both characters are
    // full-width.
    QTest::newRow("at least") << ">=10" << int(Kind::AtLeast) << 10.0;
    QTest::newRow("at least sign") << "≥10" << int(Kind::AtLeast) << 10.0;
    QTest::newRow("at least, full-width sign") << "≧10" << int(Kind::AtLeast) << 10.0;
    QTest::newRow("below") << "<0.5" << int(Kind::Below) << 0.5;
    QTest::newRow("at most") << "<=5" << int(Kind::AtMost) << 5.0;
    QTest::newRow("at most sign") << "≤5" << int(Kind::AtMost) << 5.0;
    QTest::newRow("full-width above") << "＞１００" << int(Kind::Above) << 100.0;
    QTest::newRow("full-width below") << "＜５" << int(Kind::Below) << 5.0;
    QTest::newRow("full-width at least") << "＞＝５" << int(Kind::AtLeast) << 5.0;
    QTest::newRow("full-width at most") << "＜＝５" << int(Kind::AtMost) << 5.0;
    QTest::newRow("half and full mixed") << ">＝５" << int(Kind::AtLeast) << 5.0;
    QTest::newRow("blanks around") << "  <  5" << int(Kind::Below) << 5.0;
    QTest::newRow("negative bound") << "<-1" << int(Kind::Below) << -1.0;
    QTest::newRow("empty") << "" << int(Kind::None) << 0.0;
    QTest::newRow("negative text") << "阴性" << int(Kind::None) << 0.0;
    QTest::newRow("see attached page") << "见附页" << int(Kind::None) << 0.0;
    // A sign with no number behind it gives None, not a bound of 0. In "<<5" the text after the
    // first sign is "<5", which does not begin with a number either.
    QTest::newRow("comparison alone") << ">" << int(Kind::None) << 0.0;
    QTest::newRow("comparison before text") << "<阴性" << int(Kind::None) << 0.0;
    QTest::newRow("two comparisons") << "<<5" << int(Kind::None) << 0.0;
    // A comparison counts only in front of the number. Here it is trailing text, ignored like the
    // unit in "6mmol".
    QTest::newRow("comparison after the number") << "5>" << int(Kind::Exact) << 5.0;
}

void TstNumbers::read_result() {
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(double, number);
    // The namespace is spelled out because inside the class the plain name finds this test slot
    // first.
    const ResultValue read = vellidor::read_result(text);
    QCOMPARE(int(read.kind), kind);
    QCOMPARE(read.number, number);
}

void TstNumbers::leading_number_of_an_overflow_keeps_its_sign_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    const double inf = std::numeric_limits<double>::infinity();
    const QString zeros(400, QLatin1Char('0'));
    QTest::newRow("exponent") << "1E999" << inf;
    QTest::newRow("negative with exponent") << "-1E999" << -inf;
    QTest::newRow("400 digits") << "1" + zeros << inf;
    QTest::newRow("400 digits, negative") << "-1" + zeros << -inf;
    QTest::newRow("400 digits with decimals and a unit") << "9" + zeros + ".5mmol/L" << inf;
    // Digits and exponent are weighed together: 1E400 times 1E-10 is 1E390, still beyond the
    // largest double, about 1.8E308.
    QTest::newRow("400 digits and a negative exponent still too big") << "1" + zeros + "E-10" << inf;
    // The length of the text alone does not decide an overflow: 400 zeros in front of a 5 leave 5.
    // Behind the point they push the 1 to the 401st decimal place, too small for a double, so that
    // value is 0.
    QTest::newRow("leading zeros do not count") << zeros + "5" << 5.0;
    QTest::newRow("400 decimal zeros") << "." + zeros + "1" << 0.0;
    QTest::newRow("small with a big exponent") << ".001E999" << inf;
    QTest::newRow("big with a very negative exponent") << "1000E-999" << 0.0;
}

void TstNumbers::leading_number_of_an_overflow_keeps_its_sign() {
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(leading_number(text), value);
}

// The first character is the place of the sign: a blank for zero and positive numbers, a minus for
// negative ones. No zero is written before the point, so 0.75 becomes " .75", a form the reading
// tests accept again.
void TstNumbers::number_text_writes_the_stored_form_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 25.0 << " 25";
    QTest::newRow("one decimal") << 1.8 << " 1.8";
    QTest::newRow("below one") << 0.75 << " .75";
    QTest::newRow("negative whole") << -5.0 << "-5";
    QTest::newRow("negative below one") << -0.75 << "-.75";
    QTest::newRow("zero") << 0.0 << " 0";
    QTest::newRow("negative zero") << -0.0 << " 0";
    QTest::newRow("no trailing zeros") << 2.50 << " 2.5";
    QTest::newRow("fifteen digits") << 123456789012345.0 << " 123456789012345";
    QTest::newRow("fifteen significant digits at most") << 1.0 / 3.0 << " .333333333333333";
    // The sum is stored as about 0.30000000000000004; at fifteen significant digits the tail
    // rounds away.
    QTest::newRow("binary noise hidden") << 0.1 + 0.2 << " .3";
    // Written out, this value would need sixteen digits, so it takes the exponent form. At the
    // small end .0001 is still plain and 0.00001 is not.
    QTest::newRow("large") << 1e15 << " 1E+15";
    QTest::newRow("small") << 0.00001 << " 1E-05";
    QTest::newRow("smallest without exponent") << 0.0001 << " .0001";
    QTest::newRow("negative small") << -1.5e-7 << "-1.5E-07";
    QTest::newRow("year") << 2004.0 << " 2004";
    QTest::newRow("infinity has no text") << std::numeric_limits<double>::infinity() << "";
}

void TstNumbers::number_text_writes_the_stored_form() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(number_text(value), text);
}

void TstNumbers::round_half_even_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("places");
    QTest::addColumn<double>("rounded");
    // 0.125 is 12.5 hundredths, halfway between 12 and 13, and goes to the even 12; 0.375 is 37.5
    // hundredths and goes to the even 38.
    QTest::newRow("half to even down") << 0.125 << 2 << 0.12;
    QTest::newRow("half to even up") << 0.375 << 2 << 0.38;
    QTest::newRow("just over half") << 0.12500001 << 2 << 0.13;
    // 2.675 is stored slightly below its decimal value, so rounding the binary value would give
    // 2.67. The expected result follows the shown decimal: 267.5 hundredths goes to the even 268.
    QTest::newRow("shown half, binary below") << 2.675 << 2 << 2.68;
    QTest::newRow("shown half, even") << 2.665 << 2 << 2.66;
    QTest::newRow("negative half") << -0.125 << 2 << -0.12;
    QTest::newRow("negative up") << -0.376 << 2 << -0.38;
    QTest::newRow("third") << 1.0 / 3.0 << 2 << 0.33;
    QTest::newRow("two thirds") << 2.0 / 3.0 << 2 << 0.67;
    QTest::newRow("already two places") << 1.8 << 2 << 1.8;
    QTest::newRow("whole") << 25.0 << 2 << 25.0;
    QTest::newRow("tiny half goes to 0") << 0.005 << 2 << 0.0;
    QTest::newRow("tiny above half") << 0.0051 << 2 << 0.01;
    QTest::newRow("far below") << 0.0004 << 2 << 0.0;
    QTest::newRow("difference with binary noise") << 70.3 - 45.1 << 2 << 25.2;
    // 999.5 hundredths goes to the even 1000, so the carry runs through both decimals into the
    // units.
    QTest::newRow("carry into units") << 9.995 << 2 << 10.0;
    QTest::newRow("whole places, half to even") << 2.5 << 0 << 2.0;
    QTest::newRow("whole places, odd half up") << 3.5 << 0 << 4.0;
    QTest::newRow("fifteenth digit half to even") << 123456789012.345 << 2 << 123456789012.34;
}

void TstNumbers::round_half_even() {
    QFETCH(double, value);
    QFETCH(int, places);
    QFETCH(double, rounded);
    QCOMPARE(vellidor::round_half_even(value, places), rounded);
}

// Unlike number_text, this form has no leading blank and keeps the zero before the point. Decimals
// are not cut to two places, yet binary noise from a subtraction must not show.
void TstNumbers::decimal_text_is_the_numbers_own_text_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("difference of decimals") << 70.1 - 45.3 << "24.8";
    QTest::newRow("not rounded") << 25.125 << "25.125";
    QTest::newRow("whole") << 25.0 << "25";
    QTest::newRow("below one") << 0.5 << "0.5";
    QTest::newRow("negative below one") << -0.5 << "-0.5";
    QTest::newRow("negative") << -5.0 << "-5";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("small") << 0.00001 << "1E-05";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "";
}

void TstNumbers::decimal_text_is_the_numbers_own_text() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(decimal_text(value), text);
}

// The macro supplies main(). The moc file is included below because a class with Q_OBJECT declared
// in a .cpp file needs its generated code in the same translation unit.
QTEST_MAIN(TstNumbers)
#include "tst_numbers.moc"

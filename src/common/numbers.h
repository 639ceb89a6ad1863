#pragma once

#include <QString>
#include <array>
#include <optional>

namespace vellidor {

// How results, reference bounds and ages are read and how computed numbers are written on the
// result sheets. Stored rows and printed sheets hold texts in exactly the forms these routines
// read and write, so both directions are kept here, together.

// The number a text begins with, read leniently:
// - blanks, tabs and line feeds are skipped wherever they stand ("1 2" reads 12, "- 5" reads -5);
// - then an optional sign, digits with at most one "." ("5." and ".5" are numbers), and an
//   optional exponent: "E" or "e", an optional sign, digits ("1E" reads 1, the exponent only
//   counts with a digit);
// - "&H" or "&O" (either letter case) begin a hexadecimal or octal whole number;
// - reading stops at the first character that does not fit; a text that does not begin with a
//   number, the empty text included, reads 0 ("<5" reads 0);
// - a magnitude beyond the range of a double, with or without an exponent ("1E999", or a "1"
//   followed by 400 zeros), reads as an infinity of its sign; one below the smallest double
//   reads 0.
double leading_number(const QString& text);

// The full-width forms a Chinese input method types for digits, signs and the point, each with
// its ASCII form: "０".."９", "＋", "－", "．".
struct FullWidthForm {
    char16_t full_width;
    char ascii;
};
const std::array<FullWidthForm, 13>& full_width_number_forms();

// The text with every full-width digit, sign and point in its ASCII form; all else as it is.
QString ascii_number_forms(const QString& text);

// The number a typed bound or age holds: its full-width digits, signs and point read as ASCII,
// then read as leading_number reads it; nothing when the text does not begin with a number
// (empty, blanks only, "阴性", "<5", a sign or a point alone). "35岁" holds 35, "４５" 45.
std::optional<double> typed_number(const QString& text);

// A result as the laboratory writes it, read for its flag and for the derived items. A result
// may begin with a comparison that only bounds its value: ">", "≥", "≧", ">=", "<", "≤", "≦",
// "<=" or the full-width "＞", "＜", "＞＝", "＜＝", blanks allowed before it and after it; the number after it is read
// as typed_number reads it. A result that holds no number, the empty text included, is None,
// and so is a comparison with no number after it.
struct ResultValue {
    enum class Kind { None, Exact, Above, AtLeast, Below, AtMost };
    Kind kind = Kind::None;
    double number = 0;  // the value, or the bound the comparison puts on it

    // True only when every value the result allows lies below bound, or above it.
    bool wholly_below(double bound) const;
    bool wholly_above(double bound) const;
};
ResultValue read_result(const QString& text);

// The text a computed number is written as: one blank for zero and positive values, "-" for
// negative ones, then the digits with "." as decimal point, no "0" before the point when the
// magnitude is below 1, no trailing zeros and no point for whole values, at most 15 significant
// digits; a decimal exponent of 15 or more, or below -4, is written "E+15", "E-05".
// So 25 gives " 25", 0.75 gives " .75", -5 gives "-5", 0 (also -0) gives " 0".
// Infinities and NaN have no such text; they give "" (callers never write them, see
// derived_items.h).
QString number_text(double value);

// The number's own decimal text, as a computed value is written where no stored form is asked
// for: at most 15 significant digits, "-" for negative values and nothing for the others, a "0"
// before the point below 1, exponents as number_text writes them. So 70.1 - 45.3 gives "24.8",
// 0.5 "0.5", -5 "-5", 0 "0". Infinities and NaN give "".
QString decimal_text(double value);

// The value rounded to the given number of decimal places (0 to 15), a value exactly halfway
// going to the even last digit: 0.125 gives 0.12, 0.375 gives 0.38. "Exactly halfway" is judged
// on the value as number_text writes it (15 significant digits), so a value shown as 2.675
// gives 2.68 although its binary double lies a hair below 2.675. Infinities and NaN are
// returned unchanged.
double round_half_even(double value, int places);

}  // namespace vellidor

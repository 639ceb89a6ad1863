#pragma once

#include <QString>

namespace vellidor {

// How results, reference bounds and ages are read and how computed numbers are written on the
// result sheets. The texts were always produced by the old number-to-text conversions, and the
// stored rows and printed sheets depend on their exact forms, so both directions are kept here.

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

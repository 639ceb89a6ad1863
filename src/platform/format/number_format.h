#pragma once

#include <QString>
#include <QVariant>
#include <optional>

// Number formats as the layouts of grids and reports name them, in one implementation, so a fee
// reads the same in a list and on the printed sheet.
namespace vellidor::format {

// The number a value holds: a numeric value, or a text that reads as one once trimmed ('.' the
// decimal point, an exponent allowed, no group separators). Infinities and NaN are no numbers,
// whether stored as a real or typed as text ("inf", "NaN", "1e309").
std::optional<double> read_number(const QVariant& value);

// True when a letter of `letters` stands in the format outside quotes and escapes, that is, as a
// format token rather than as literal text.
bool has_token(const QString& format, const QString& letters);

// True for a number format: one of the named formats "General Number", "Currency", "Fixed",
// "Standard", "Percent", "Scientific" (any letter case), or a pattern with a digit placeholder
// ("#,##0.00", "0.00", "#,##0", "0.0%", literal text in quotes, up to three sections
// "positive;negative;zero").
bool is_number_format(const QString& format);

// A finite number in a number format (see is_number_format): "#,##0.00" groups the thousands with
// commas, "0.00" does not; decimals are cut to the format's count with halves rounded away from
// zero (0.125 -> 0.13, 2.675 -> 2.68: the value as it was written, not its binary neighbour); a
// negative number that rounds to zero shows no sign. "Currency" is "¥#,##0.00" with the sign
// after the currency sign ("¥-5.00"), "Standard" "#,##0.00", "Fixed" "0.00", "Percent" "0.00%",
// "Scientific" "0.00E+00", "General Number" the number with up to 15 significant digits.
QString format_number(double value, const QString& format);

}  // namespace vellidor::format

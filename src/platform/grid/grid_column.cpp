/*
 * Turns a stored value into a cell's text: a layout's format name is read into a NumberFormat,
 * which format_value turns back into a name for format::format_number, so the two mappings must
 * agree on every format.
 */
#include "platform/grid/grid_column.h"

#include "platform/format/number_format.h"

namespace vellidor::grid {

NumberFormat number_format_from_name(const QString& name) {
    const QString n = name.trimmed();
    auto is = [&n](const char* named) { return n.compare(QLatin1String(named), Qt::CaseInsensitive) == 0; };
    if (is("General Number")) return NumberFormat::GeneralNumber;
    if (is("Standard")) return NumberFormat::Standard;
    if (is("Currency")) return NumberFormat::Currency;
    // Both spellings give Fixed2, which number_format_text writes as "0.00", so "Fixed" does not
    // come back as it went in.
    if (n == QLatin1String("0.00") || is("Fixed")) return NumberFormat::Fixed2;
    if (is("Percent")) return NumberFormat::Percent;
    return NumberFormat::None;
}

QString number_format_text(NumberFormat format) {
    switch (format) {
    case NumberFormat::GeneralNumber: return QStringLiteral("General Number");
    case NumberFormat::Standard: return QStringLiteral("Standard");
    case NumberFormat::Currency: return QStringLiteral("Currency");
    case NumberFormat::Fixed2: return QStringLiteral("0.00");
    case NumberFormat::Percent: return QStringLiteral("Percent");
    case NumberFormat::None: break;
    }
    return {};
}

QString format_value(const QVariant& value, NumberFormat format) {
    // A null value gives an empty text under every format, before any attempt to read a number.
    if (value.isNull() || !value.isValid()) return {};
    const QString stored = value.toString();
    if (format == NumberFormat::None) return stored;
    const auto number = format::read_number(value);
    if (!number) return stored;  // a value that is not a number is shown as it is
    return format::format_number(*number, number_format_text(format));
}

}  // namespace vellidor::grid

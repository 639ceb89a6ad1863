#include "platform/grid/grid_column.h"

#include <QLocale>

namespace vellidor::grid {

namespace {

// Numbers are grouped and signed as on a Chinese desktop.
const QLocale& display_locale() {
    static const QLocale locale(QLocale::Chinese, QLocale::China);
    return locale;
}

}  // namespace

NumberFormat number_format_from_name(const QString& name) {
    const QString n = name.trimmed();
    if (n.compare(QLatin1String("General Number"), Qt::CaseInsensitive) == 0) return NumberFormat::GeneralNumber;
    if (n.compare(QLatin1String("Standard"), Qt::CaseInsensitive) == 0) return NumberFormat::Standard;
    if (n.compare(QLatin1String("Currency"), Qt::CaseInsensitive) == 0) return NumberFormat::Currency;
    if (n == QLatin1String("0.00")) return NumberFormat::Fixed2;
    return NumberFormat::None;
}

QString format_value(const QVariant& value, NumberFormat format) {
    if (value.isNull() || !value.isValid()) return {};
    const QString stored = value.toString();
    if (format == NumberFormat::None) return stored;
    bool ok = false;
    const double number = stored.trimmed().toDouble(&ok);
    if (!ok) return stored;  // text that is not a number is shown as it is
    switch (format) {
    case NumberFormat::GeneralNumber: return QString::number(number, 'g', 15);
    case NumberFormat::Standard: return display_locale().toString(number, 'f', 2);
    case NumberFormat::Currency: return display_locale().toCurrencyString(number);
    case NumberFormat::Fixed2: return QString::number(number, 'f', 2);
    case NumberFormat::None: break;
    }
    return stored;
}

}  // namespace vellidor::grid

#include "common/numbers.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vellidor {

namespace {

bool skipped(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n'); }

bool ascii_digit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// The value of a hexadecimal digit, 16 for any other character.
int hex_digit(QChar c) {
    const char16_t u = QChar::toLower(c.unicode());
    return (u >= '0' && u <= '9') ? u - '0' : (u >= 'a' && u <= 'f') ? u - 'a' + 10 : 16;
}

// The whole number written in the given base at the start of digits; digits that do not belong
// to the base end it.
double whole_number_in_base(const QString& digits, int base) {
    double value = 0;
    for (const QChar c : digits) {
        const int d = hex_digit(c);
        if (d >= base) break;
        value = value * base + d;
    }
    return value;
}

// The power of ten just above the first significant digit of a number read by leading_number
// (sign, digits with at most one ".", an optional exponent with digits): 1 for "5", 3 for
// "250", 0 for ".5", -2 for ".005", 1000 for a "1" with 999 zeros or for "1E999". A number the
// C locale cannot hold is beyond the largest double when this is positive, below the smallest
// otherwise; the two are hundreds of powers apart, so no number lies near the line.
qint64 decimal_order(const QString& number) {
    const qsizetype exponent_at = number.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    const QString mantissa = exponent_at < 0 ? number : number.left(exponent_at);
    qint64 exponent = 0;
    if (exponent_at >= 0) {
        const QString digits = number.mid(exponent_at + 1);
        const bool negative = digits.startsWith(QLatin1Char('-'));
        for (const QChar c : digits) {
            if (!ascii_digit(c)) continue;  // the sign
            // Far beyond either limit already: more digits change nothing.
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (c.unicode() - '0');
        }
        if (negative) exponent = -exponent;
    }
    qint64 order = 0;
    bool significant = false;
    bool after_point = false;
    for (const QChar c : mantissa) {
        if (c == QLatin1Char('.')) {
            after_point = true;
        } else if (ascii_digit(c)) {
            if (c != QLatin1Char('0')) significant = true;
            if (!after_point && significant) ++order;
            if (after_point && !significant) --order;
            if (after_point && significant) break;
        }
    }
    if (!significant) return 0;
    return order + exponent;
}

// leading_number, or nothing when the text begins with no digit to read.
std::optional<double> number_at_start(const QString& text) {
    QString s;
    s.reserve(text.size());
    for (const QChar c : text)
        if (!skipped(c)) s += c;

    if (s.size() >= 2 && s.at(0) == QLatin1Char('&')) {
        const QChar kind = s.at(1).toUpper();
        const int base = kind == QLatin1Char('H') ? 16 : kind == QLatin1Char('O') ? 8 : 0;
        if (base == 0 || s.size() < 3) return std::nullopt;
        if (hex_digit(s.at(2)) >= base) return std::nullopt;
        return whole_number_in_base(s.mid(2), base);
    }

    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) ++i;
    bool digits = false;
    while (i < n && ascii_digit(s.at(i))) { ++i; digits = true; }
    if (i < n && s.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && ascii_digit(s.at(i))) { ++i; digits = true; }
    }
    if (!digits) return std::nullopt;
    qsizetype end = i;
    if (i < n && (s.at(i) == QLatin1Char('E') || s.at(i) == QLatin1Char('e'))) {
        qsizetype j = i + 1;
        if (j < n && (s.at(j) == QLatin1Char('+') || s.at(j) == QLatin1Char('-'))) ++j;
        if (j < n && ascii_digit(s.at(j))) {
            while (j < n && ascii_digit(s.at(j))) ++j;
            end = j;
        }
    }
    // The C locale reads "." whatever the user's settings; it refuses an overflow, which keeps
    // its sign as an infinity, and an underflow, which is 0.
    bool ok = false;
    const QString number = s.left(end);
    const double value = QLocale::c().toDouble(number, &ok);
    if (ok) return value;
    if (decimal_order(number) <= 0) return 0.0;
    return number.startsWith(QLatin1Char('-')) ? -std::numeric_limits<double>::infinity()
                                               : std::numeric_limits<double>::infinity();
}

// The comparison a result begins with, and how many characters it takes (after ASCII forms).
struct Comparison {
    ResultValue::Kind kind = ResultValue::Kind::Exact;
    qsizetype length = 0;
};

Comparison comparison_at_start(const QString& s) {
    if (s.isEmpty()) return {};
    const QChar c = s.at(0);
    const bool equal_follows = s.size() > 1 && (s.at(1) == QLatin1Char('=') || s.at(1) == QChar(u'\uFF1D'));
    if (c == QLatin1Char('>') || c == QChar(u'\uFF1E'))
        return equal_follows ? Comparison{ResultValue::Kind::AtLeast, 2} : Comparison{ResultValue::Kind::Above, 1};
    if (c == QLatin1Char('<') || c == QChar(u'\uFF1C'))
        return equal_follows ? Comparison{ResultValue::Kind::AtMost, 2} : Comparison{ResultValue::Kind::Below, 1};
    if (c == QChar(u'\u2265') || c == QChar(u'\u2267')) return {ResultValue::Kind::AtLeast, 1};  // ≥ ≧
    if (c == QChar(u'\u2264') || c == QChar(u'\u2266')) return {ResultValue::Kind::AtMost, 1};   // ≤ ≦
    return {};
}

QString without_leading_blanks(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && skipped(text.at(i))) ++i;
    return text.mid(i);
}

}  // namespace

const std::array<FullWidthForm, 13>& full_width_number_forms() {
    static const std::array<FullWidthForm, 13> forms{{
        {u'\uFF10', '0'}, {u'\uFF11', '1'}, {u'\uFF12', '2'}, {u'\uFF13', '3'}, {u'\uFF14', '4'},
        {u'\uFF15', '5'}, {u'\uFF16', '6'}, {u'\uFF17', '7'}, {u'\uFF18', '8'}, {u'\uFF19', '9'},
        {u'\uFF0B', '+'}, {u'\uFF0D', '-'}, {u'\uFF0E', '.'},
    }};
    return forms;
}

QString ascii_number_forms(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        for (const FullWidthForm& f : full_width_number_forms())
            if (c.unicode() == f.full_width) c = QLatin1Char(f.ascii);
    }
    return out;
}

std::optional<double> typed_number(const QString& text) { return number_at_start(ascii_number_forms(text)); }

bool ResultValue::wholly_below(double bound) const {
    switch (kind) {
    case Kind::Exact: return number < bound;
    case Kind::Below: return number <= bound;
    case Kind::AtMost: return number < bound;
    default: return false;
    }
}

bool ResultValue::wholly_above(double bound) const {
    switch (kind) {
    case Kind::Exact: return number > bound;
    case Kind::Above: return number >= bound;
    case Kind::AtLeast: return number > bound;
    default: return false;
    }
}

ResultValue read_result(const QString& text) {
    const QString s = without_leading_blanks(ascii_number_forms(text));
    const Comparison comparison = comparison_at_start(s);
    const std::optional<double> number = number_at_start(s.mid(comparison.length));
    if (!number) return {};
    return {comparison.kind, *number};
}

double leading_number(const QString& text) { return number_at_start(text).value_or(0); }

QString number_text(double value) {
    if (!std::isfinite(value)) return {};
    if (value == 0) return QStringLiteral(" 0");  // also -0
    QString digits = QLocale::c().toString(std::fabs(value), 'g', 15);
    digits.replace(QLatin1Char('e'), QLatin1Char('E'));
    if (digits.startsWith(QLatin1String("0."))) digits.remove(0, 1);
    // The exponent keeps at least two digits, as in "1E-05".
    const qsizetype e = digits.indexOf(QLatin1Char('E'));
    if (e >= 0 && digits.size() - e == 3) digits.insert(e + 2, QLatin1Char('0'));
    return (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + digits;
}

QString decimal_text(double value) {
    QString text = number_text(value);
    if (text.startsWith(QLatin1Char(' '))) text.remove(0, 1);
    const qsizetype point = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.mid(point, 1) == QLatin1String(".")) text.insert(point, QLatin1Char('0'));
    return text;
}

double round_half_even(double value, int places) {
    if (!std::isfinite(value)) return value;
    if (value == 0) return 0;  // never -0
    places = std::clamp(places, 0, 15);
    // 15 significant digits in the form d.dddddddddddddde±x: the value as it is shown.
    const QString sci = QLocale::c().toString(std::fabs(value), 'e', 14);
    const qsizetype e = sci.indexOf(QLatin1Char('e'));
    const int exponent = sci.mid(e + 1).toInt();
    const QString digits = sci.left(1) + sci.mid(2, e - 2);  // 15 digits, the first one units of 10^exponent
    // Digits kept: those from the first one down to the last decimal place.
    const int keep = exponent + 1 + places;
    if (keep >= digits.size()) return value;  // already no more decimals than asked for
    qint64 kept = 0;
    for (int i = 0; i < keep; ++i) kept = kept * 10 + (digits.at(i).unicode() - '0');
    if (keep >= 0) {
        const QString rest = digits.mid(keep);
        const QChar first = rest.at(0);
        const bool nonzero_after_first = rest.mid(1).count(QLatin1Char('0')) != rest.size() - 1;
        const bool beyond_half = first > QLatin1Char('5') || (first == QLatin1Char('5') && nonzero_after_first);
        const bool half = first == QLatin1Char('5') && !nonzero_after_first;
        if (beyond_half || (half && kept % 2 == 1)) ++kept;
    }
    if (kept == 0) return 0;
    const double magnitude = double(kept) / std::pow(10.0, places);
    return value < 0 ? -magnitude : magnitude;
}

}  // namespace vellidor

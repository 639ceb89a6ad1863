/*
 * Turns variants into doubles and doubles into text laid out by a format string. Formatting starts
 * in format_number, which answers two named formats directly and resolves the others to a pattern.
 * That pattern is split into sections, one is chosen by the value's sign, parsed into a
 * NumberPattern and rendered. Nothing is kept between calls except constant lookup tables, so each
 * call parses its pattern afresh.
 */
#include "platform/format/number_format.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <limits>

namespace vellidor::format {

// Numeric types convert directly; any other type goes through its text, so a bool becomes "true"
// or "false" and gives no number.
std::optional<double> read_number(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    double d = 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: d = value.toDouble(); break;
    default: {
        bool ok = false;
        d = value.toString().trimmed().toDouble(&ok);
        if (!ok) return std::nullopt;
    }
    }
    // Text such as "inf" or "nan" converts with ok set, so success of the conversion alone does
    // not prove a finite number.
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

bool has_token(const QString& format, const QString& letters) {
    bool quoted = false;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char('\\')) {
            // Steps over the escaped character, so the 0 in "\0" does not count as a placeholder.
            ++i;
        } else if (!quoted && letters.contains(c, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

namespace {

// The named formats that are patterns under another name.
const QHash<QString, QString>& named_patterns() {
    // Keys are lower case because callers look names up after toLower().
    static const QHash<QString, QString> names = {
        {QStringLiteral("fixed"), QStringLiteral("0.00")},
        {QStringLiteral("standard"), QStringLiteral("#,##0.00")},
        {QStringLiteral("percent"), QStringLiteral("0.00%")},
        // The desktop's currency for China: the sign before the number, the minus after the sign.
        {QStringLiteral("currency"), QString::fromUtf8("\"¥\"#,##0.00;\"¥-\"#,##0.00")},
    };
    return names;
}

const QString kGeneralNumber = QStringLiteral("general number");
const QString kScientific = QStringLiteral("scientific");

// Splits a format into its ';' sections, keeping quoted text and escapes intact.
QStringList split_sections(const QString& format) {
    // The result has at least one entry: an empty format gives one empty section, and "0;" gives
    // "0" and an empty one.
    QStringList out;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('"')) quoted = !quoted;
        // Both characters are copied together, so an escaped ';' does not split and an escaped
        // quote does not toggle the quoted state.
        if (c == QLatin1Char('\\') && i + 1 < format.size()) {
            cur += c;
            cur += format.at(++i);
            continue;
        }
        if (c == QLatin1Char(';') && !quoted) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

// What one section asks for. "#,##0.0#" gives min_int 1, min_dec 1, max_dec 2, with point and
// thousands set.
struct NumberPattern {
    QString prefix;
    QString suffix;
    int min_int = 0;
    int min_dec = 0;
    int max_dec = 0;
    bool point = false;
    bool thousands = false;
    bool percent = false;
};

// Reads the section in one pass, taking a single unbroken run of placeholders as the number. The
// first literal after it clears in_number, and from then on even 0, # and '.' are plain suffix
// text: "0-0" is one digit followed by the suffix "-0".
NumberPattern parse_number_pattern(const QString& section) {
    NumberPattern p;
    bool seen_digit = false;
    bool in_number = false;  // literals after the number go to the suffix
    bool quoted = false;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        QString literal;
        if (quoted) {
            if (c == QLatin1Char('"')) quoted = false;
            else literal = c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < section.size()) literal = section.at(++i);
        } else if ((c == QLatin1Char('0') || c == QLatin1Char('#')) && (!seen_digit || in_number)) {
            seen_digit = in_number = true;
            if (p.point) {
                ++p.max_dec;
                // The last 0 sets the minimum, so "0.#0" keeps two decimals although its first
                // place is #.
                if (c == QLatin1Char('0')) p.min_dec = p.max_dec;
            } else if (c == QLatin1Char('0')) {
                ++p.min_int;
            }
        } else if (c == QLatin1Char('.') && !p.point && (!seen_digit || in_number)) {
            p.point = true;
            seen_digit = in_number = true;
        } else if (c == QLatin1Char(',') && in_number && !p.point) {
            // Only the presence of a comma counts, not its place; grouping is by threes
            // regardless.
            p.thousands = true;
        } else if (c == QLatin1Char('%')) {
            p.percent = true;
            literal = c;
        } else {
            literal = c;
        }
        if (literal.isEmpty()) continue;
        if (seen_digit) {
            in_number = false;
            p.suffix += literal;
        } else {
            p.prefix += literal;
        }
    }
    return p;
}

// Expects bare digits without a sign. A comma goes wherever the digits left are a multiple of
// three: "1234567" gets one with six left and one with three left.
QString group_thousands(const QString& digits) {
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

// Renders the magnitude only; the sign is left to format_with_sections. Percent scaling comes
// before rounding, so 0.1234 in "0.0%" becomes 12.34 and then "12.3%".
QString format_with_pattern(double v, const NumberPattern& p) {
    double x = std::fabs(v) * (p.percent ? 100.0 : 1.0);
    const double scale = std::pow(10.0, p.max_dec);
    // Halves round away from zero, as printed figures are expected to; the nudge takes a value
    // written as a half (2.675) to the half it was meant to be, not its binary neighbour below.
    x = std::round(x * scale * (1.0 + 4 * std::numeric_limits<double>::epsilon())) / scale;
    QString s = QString::number(x, 'f', p.max_dec);
    QString int_part = s;
    QString dec_part;
    const int dot = s.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        int_part = s.left(dot);
        dec_part = s.mid(dot + 1);
    }
    while (dec_part.size() > p.min_dec && dec_part.endsWith(QLatin1Char('0'))) dec_part.chop(1);
    // Without a 0 before the point the lone zero is dropped: 0.5 in "#.00" prints ".50".
    if (int_part == QLatin1String("0") && p.min_int == 0) int_part.clear();
    while (int_part.size() < p.min_int) int_part.prepend(QLatin1Char('0'));
    // Grouping follows the zero padding so that padded digits are grouped too: 5 in "0,000"
    // becomes "0005", then "0,005".
    if (p.thousands) int_part = group_thousands(int_part);
    QString out = p.prefix + int_part;
    if (p.point) out += QLatin1Char('.') + dec_part;
    return out + p.suffix;
}

// A missing or empty second or third section falls back to the first, and a negative value then
// gets a minus in front.
QString format_with_sections(double v, const QString& format) {
    const QStringList sections = split_sections(format);
    QString section = sections.value(0);
    bool sign = v < 0;
    if (v < 0 && sections.size() >= 2 && !sections.at(1).isEmpty()) {
        section = sections.at(1);  // the negative section carries its own sign
        sign = false;
    } else if (v == 0 && sections.size() >= 3 && !sections.at(2).isEmpty()) {
        section = sections.at(2);
    }
    const NumberPattern p = parse_number_pattern(section);
    QString out = format_with_pattern(v, p);
    // A value that rounds to nothing shows no sign.
    static const QRegularExpression non_zero(QStringLiteral("[1-9]"));
    const bool all_zero = !out.contains(non_zero);
    // The minus goes before the whole prefix, so a literal currency sign in a single-section
    // pattern ends up after it.
    if (sign && !all_zero) out.prepend(QLatin1Char('-'));
    return out;
}

}  // namespace

// Names are checked first because a name such as "general number" holds no placeholder and would
// fail the token test.
bool is_number_format(const QString& format) {
    const QString f = format.trimmed();
    const QString named = f.toLower();
    if (named == kGeneralNumber || named == kScientific || named_patterns().contains(named)) return true;
    return has_token(f, QStringLiteral("0#"));
}

QString format_number(double value, const QString& format) {
    const QString f = format.trimmed();
    const QString named = f.toLower();
    if (named == kGeneralNumber) return QString::number(value, 'g', 15);
    if (named == kScientific) return QString::number(value, 'E', 2);
    // A format that is not a known name is passed on as f, not lower-cased, so its literal text
    // keeps its letter case.
    return format_with_sections(value, named_patterns().value(named, f));
}

}  // namespace vellidor::format

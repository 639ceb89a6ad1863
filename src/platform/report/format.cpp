#include "platform/report/format.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <limits>

namespace vellidor::report {

QString plain_text(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return QString::number(value.toDouble(), 'g', 15);
    default: return value.toString();
    }
}

std::optional<double> read_number(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return value.toDouble();
    default: break;
    }
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<QDateTime> read_date_time(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? std::optional(QDateTime(dt.date(), dt.time(), Qt::UTC)) : std::nullopt;
    }
    if (value.typeId() == QMetaType::QDate) {
        const QDate d = value.toDate();
        return d.isValid() ? std::optional(QDateTime(d, QTime(0, 0), Qt::UTC)) : std::nullopt;
    }
    const QString s = value.toString().trimmed();
    if (s.isEmpty()) return std::nullopt;
    // Date and time are read apart and joined without a time zone, so no daylight-saving gap
    // can make a stored time unreadable.
    const int cut = s.indexOf(QRegularExpression(QStringLiteral("[ T]")));
    const QString date_part = cut < 0 ? s : s.left(cut);
    const QString time_part = cut < 0 ? QString() : s.mid(cut + 1).trimmed();
    QDate d = QDate::fromString(date_part, QStringLiteral("yyyy-M-d"));
    if (!d.isValid()) d = QDate::fromString(date_part, QStringLiteral("yyyy/M/d"));
    if (!d.isValid()) return std::nullopt;
    QTime t(0, 0);
    if (!time_part.isEmpty()) {
        QString tp = time_part;
        const int dot = tp.indexOf(QLatin1Char('.'));  // fractions of a second are not shown
        if (dot >= 0) tp.truncate(dot);
        t = QTime::fromString(tp, QStringLiteral("H:m:s"));
        if (!t.isValid()) t = QTime::fromString(tp, QStringLiteral("H:m"));
        if (!t.isValid()) return std::nullopt;
    }
    return QDateTime(d, t, Qt::UTC);
}

namespace {

// Splits a format into its ';' sections, keeping quoted text and escapes intact.
QStringList split_sections(const QString& format) {
    QStringList out;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('"')) quoted = !quoted;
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

// True when a letter from `letters` stands outside quotes (a format token rather than text).
bool has_token(const QString& format, const QString& letters) {
    bool quoted = false;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char('\\')) {
            ++i;
        } else if (!quoted && letters.contains(c, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// ---- numbers ------------------------------------------------------------------------------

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
                if (c == QLatin1Char('0')) p.min_dec = p.max_dec;
            } else if (c == QLatin1Char('0')) {
                ++p.min_int;
            }
        } else if (c == QLatin1Char('.') && !p.point && (!seen_digit || in_number)) {
            p.point = true;
            seen_digit = in_number = true;
        } else if (c == QLatin1Char(',') && in_number && !p.point) {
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

QString group_thousands(const QString& digits) {
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

QString format_number(double v, const NumberPattern& p) {
    double x = std::fabs(v) * (p.percent ? 100.0 : 1.0);
    const double scale = std::pow(10.0, p.max_dec);
    // Halves round away from zero, as printed figures are expected to.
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
    if (int_part == QLatin1String("0") && p.min_int == 0) int_part.clear();
    while (int_part.size() < p.min_int) int_part.prepend(QLatin1Char('0'));
    if (p.thousands) int_part = group_thousands(int_part);
    QString out = p.prefix + int_part;
    if (p.point) out += QLatin1Char('.') + dec_part;
    return out + p.suffix;
}

QString format_with_number_pattern(double v, const QString& format) {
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
    QString out = format_number(v, p);
    // A value that rounds to nothing shows no sign.
    const bool all_zero = !out.contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (sign && !all_zero) out.prepend(QLatin1Char('-'));
    return out;
}

// ---- dates --------------------------------------------------------------------------------

struct DateToken {
    QChar letter;     // lower-case token letter, or null for literal text
    int count = 0;
    QString literal;  // literal text, or the AM/PM marker as written
    bool ampm = false;
};

QVector<DateToken> tokenize_date(const QString& f) {
    QVector<DateToken> out;
    auto literal = [&out](const QString& s) {
        if (!out.isEmpty() && out.last().letter.isNull() && !out.last().ampm) out.last().literal += s;
        else out.append(DateToken{QChar(), 0, s, false});
    };
    static const QString letters = QStringLiteral("dmyhnsqwt");
    for (int i = 0; i < f.size();) {
        const QChar c = f.at(i);
        if (c == QLatin1Char('"')) {
            const int end = f.indexOf(QLatin1Char('"'), i + 1);
            literal(end < 0 ? f.mid(i + 1) : f.mid(i + 1, end - i - 1));
            i = end < 0 ? f.size() : end + 1;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            if (i + 1 < f.size()) literal(f.at(i + 1));
            i += 2;
            continue;
        }
        bool matched = false;
        for (const char* marker : {"AM/PM", "A/P", "AMPM"}) {
            const QString m = QString::fromLatin1(marker);
            if (f.mid(i, m.size()).compare(m, Qt::CaseInsensitive) == 0) {
                out.append(DateToken{QChar(), 0, f.mid(i, m.size()), true});
                i += m.size();
                matched = true;
                break;
            }
        }
        if (matched) continue;
        const QChar lower = c.toLower();
        if (letters.contains(lower)) {
            int n = 1;
            while (i + n < f.size() && f.at(i + n).toLower() == lower) ++n;
            out.append(DateToken{lower, n, {}, false});
            i += n;
            continue;
        }
        literal(c);
        ++i;
    }
    return out;
}

QString two(int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); }

QString format_with_date_pattern(const QDateTime& dt, const QString& format) {
    QVector<DateToken> tokens = tokenize_date(format);
    bool twelve = false;
    for (const DateToken& t : tokens) twelve = twelve || t.ampm;
    const QDate d = dt.date();
    const QTime tm = dt.time();
    const QLocale c = QLocale::c();
    auto neighbour = [&tokens](int i, int step) -> QChar {
        for (int j = i + step; j >= 0 && j < tokens.size(); j += step)
            if (!tokens.at(j).letter.isNull()) return tokens.at(j).letter;
        return {};
    };
    QString out;
    for (int i = 0; i < tokens.size(); ++i) {
        const DateToken& t = tokens.at(i);
        if (t.ampm) {
            const bool pm = tm.hour() >= 12;
            const QString& m = t.literal;
            if (m.size() == 3) out += pm ? m.mid(2, 1) : m.left(1);          // A/P
            else if (m.size() == 5) out += pm ? m.mid(3, 2) : m.left(2);     // AM/PM
            else out += pm ? QStringLiteral("PM") : QStringLiteral("AM");    // AMPM
            continue;
        }
        if (t.letter.isNull()) {
            out += t.literal;
            continue;
        }
        const int n = t.count;
        int hour = tm.hour();
        if (twelve) hour = hour % 12 == 0 ? 12 : hour % 12;
        switch (t.letter.unicode()) {
        case 'd':
            if (n == 1) out += QString::number(d.day());
            else if (n == 2) out += two(d.day());
            else if (n == 3) out += c.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 4) out += c.dayName(d.dayOfWeek(), QLocale::LongFormat);
            else if (n == 5) out += format_with_date_pattern(dt, QStringLiteral("yyyy-m-d"));
            else out += format_with_date_pattern(dt, QStringLiteral("yyyy年m月d日"));
            break;
        case 'm': {
            const bool minute = n <= 2 && (neighbour(i, -1) == QLatin1Char('h') || neighbour(i, 1) == QLatin1Char('s'));
            if (minute) out += n == 1 ? QString::number(tm.minute()) : two(tm.minute());
            else if (n == 1) out += QString::number(d.month());
            else if (n == 2) out += two(d.month());
            else if (n == 3) out += c.monthName(d.month(), QLocale::ShortFormat);
            else out += c.monthName(d.month(), QLocale::LongFormat);
            break;
        }
        case 'y':
            if (n == 1) out += QString::number(d.dayOfYear());
            else if (n == 2) out += two(d.year() % 100);
            else out += QString::number(d.year());
            break;
        case 'h': out += n == 1 ? QString::number(hour) : two(hour); break;
        case 'n': out += n == 1 ? QString::number(tm.minute()) : two(tm.minute()); break;
        case 's': out += n == 1 ? QString::number(tm.second()) : two(tm.second()); break;
        case 'q': out += QString::number((d.month() - 1) / 3 + 1); break;
        case 'w':
            if (n == 1) out += QString::number(d.dayOfWeek() % 7 + 1);
            else out += QString::number(d.weekNumber());
            break;
        case 't':
            if (n >= 5) out += format_with_date_pattern(dt, QStringLiteral("h:nn:ss"));
            else out += QString(n, QLatin1Char('t'));
            break;
        default: break;
        }
    }
    return out;
}

QString named_date_format(const QString& name, const QDateTime& dt) {
    const QString n = name.toLower();
    if (n == QLatin1String("general date")) {
        if (dt.time() == QTime(0, 0)) return format_with_date_pattern(dt, QStringLiteral("yyyy-m-d"));
        return format_with_date_pattern(dt, QStringLiteral("yyyy-m-d h:nn:ss"));
    }
    if (n == QLatin1String("long date")) return format_with_date_pattern(dt, QStringLiteral("yyyy年m月d日"));
    if (n == QLatin1String("medium date")) return format_with_date_pattern(dt, QStringLiteral("yy-mmm-dd"));
    if (n == QLatin1String("short date")) return format_with_date_pattern(dt, QStringLiteral("yyyy-m-d"));
    if (n == QLatin1String("long time")) return format_with_date_pattern(dt, QStringLiteral("h:nn:ss"));
    if (n == QLatin1String("medium time")) return format_with_date_pattern(dt, QStringLiteral("hh:nn AM/PM"));
    if (n == QLatin1String("short time")) return format_with_date_pattern(dt, QStringLiteral("hh:nn"));
    return {};
}

bool is_named_date(const QString& f) {
    static const QStringList names = {QStringLiteral("general date"), QStringLiteral("long date"),
                                      QStringLiteral("medium date"),  QStringLiteral("short date"),
                                      QStringLiteral("long time"),    QStringLiteral("medium time"),
                                      QStringLiteral("short time")};
    return names.contains(f.toLower());
}

}  // namespace

QString format_value(const QVariant& value, const QString& format) {
    const QString stored = plain_text(value);
    const QString f = format.trimmed();
    if (f.isEmpty() || stored.isEmpty()) return stored;

    const QString named = f.toLower();
    if (named == QLatin1String("general number")) {
        const auto v = read_number(value);
        return v ? QString::number(*v, 'g', 15) : stored;
    }
    static const QHash<QString, QString> numbers = {{QStringLiteral("fixed"), QStringLiteral("0.00")},
                                                    {QStringLiteral("standard"), QStringLiteral("#,##0.00")},
                                                    {QStringLiteral("percent"), QStringLiteral("0.00%")}};
    if (named == QLatin1String("scientific")) {
        const auto v = read_number(value);
        return v ? QString::number(*v, 'E', 2) : stored;
    }
    if (is_named_date(f)) {
        const auto dt = read_date_time(value);
        return dt ? named_date_format(f, *dt) : stored;
    }
    const QString pattern = numbers.value(named, f);
    if (has_token(pattern, QStringLiteral("0#"))) {
        const auto v = read_number(value);
        return v ? format_with_number_pattern(*v, pattern) : stored;
    }
    if (has_token(pattern, QStringLiteral("dmyhns"))) {
        const auto dt = read_date_time(value);
        return dt ? format_with_date_pattern(*dt, pattern) : stored;
    }
    return stored;
}

}  // namespace vellidor::report

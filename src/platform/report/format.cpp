/*
 * Turns stored values into the text a report prints. format_value is the way in: it tries the
 * format as a number format, then as a named date format, then as a date pattern, and falls back
 * to the plain stored text when the format is none of these or the value does not read as that
 * kind. Named date formats are only shorthands for patterns, so date output ends up in
 * format_with_date_pattern, which splits the pattern into tokens and writes them one by one. Dates
 * are carried as UTC purely to keep their clock digits unchanged.
 */
#include "platform/report/format.h"

#include "platform/format/number_format.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace vellidor::report {

QString plain_text(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    // Fifteen digits hide binary rounding: 0.1 + 0.2 prints as 0.3. From 1e15 on the text switches
    // to exponent form, 1e+15.
    case QMetaType::Float: return QString::number(value.toDouble(), 'g', 15);
    default: return value.toString();
    }
}

std::optional<double> read_number(const QVariant& value) { return format::read_number(value); }

std::optional<QDateTime> read_date_time(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        // Takes over the date and time as they read on the clock; nothing is converted between
        // time zones.
        return dt.isValid() ? std::optional(QDateTime(dt.date(), dt.time(), Qt::UTC)) : std::nullopt;
    }
    if (value.typeId() == QMetaType::QDate) {
        const QDate d = value.toDate();
        // A bare date becomes midnight, which the general date format later takes as having no
        // time to show.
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
        // A time that cannot be read rejects the whole value instead of passing for midnight, so
        // the caller prints the stored text.
        if (!t.isValid()) return std::nullopt;
    }
    return QDateTime(d, t, Qt::UTC);
}

namespace {

// ---- dates --------------------------------------------------------------------------------

struct DateToken {
    QChar letter;     // lower-case token letter, or null for literal text
    int count = 0;
    QString literal;  // literal text, or the AM/PM marker as written
    bool ampm = false;
};

// Splits a pattern from left to right, ignoring the case of letters. For example, yyyy年m月 gives y
// four times, the literal 年, m once and the literal 月.
QVector<DateToken> tokenize_date(const QString& f) {
    QVector<DateToken> out;
    // Neighbouring literals are joined into one token, but never onto an AM/PM marker, whose
    // length later decides how it prints.
    auto literal = [&out](const QString& s) {
        if (!out.isEmpty() && out.last().letter.isNull() && !out.last().ampm) out.last().literal += s;
        else out.append(DateToken{QChar(), 0, s, false});
    };
    static const QString letters = QStringLiteral("dmyhnsqwt");
    for (int i = 0; i < f.size();) {
        const QChar c = f.at(i);
        if (c == QLatin1Char('"')) {
            const int end = f.indexOf(QLatin1Char('"'), i + 1);
            // Quoted text is taken as it stands, letters included; without a closing quote it runs
            // to the end of the pattern.
            literal(end < 0 ? f.mid(i + 1) : f.mid(i + 1, end - i - 1));
            i = end < 0 ? f.size() : end + 1;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            // The character after a backslash is literal even if it is a token letter. A backslash
            // at the very end adds nothing, and the step of 2 then ends the loop.
            if (i + 1 < f.size()) literal(f.at(i + 1));
            i += 2;
            continue;
        }
        bool matched = false;
        // Markers are looked for before letters, otherwise the M in AM/PM would be read as a month
        // or minute. They are kept as written so their letter case carries over to the output.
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

// Writes the tokens in order, with day and month names from the C locale, so they come out in
// English whatever the system's language. It calls itself for the composite tokens ddddd, dddddd
// and ttttt; the patterns passed there contain none of these, so it goes only one level deep.
QString format_with_date_pattern(const QDateTime& dt, const QString& format) {
    QVector<DateToken> tokens = tokenize_date(format);
    bool twelve = false;
    // Needs its own pass because the marker usually follows the hour it affects, as in hh:nn
    // AM/PM.
    for (const DateToken& t : tokens) twelve = twelve || t.ampm;
    const QDate d = dt.date();
    const QTime tm = dt.time();
    const QLocale c = QLocale::c();
    // Finds the nearest letter token in the given direction, skipping literals and markers; a null
    // character means there is none.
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
            // The marker's length tells the three forms apart, and slicing it keeps its case:
            // am/pm at 14:00 prints pm.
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
        // Hours 0 and 12 both print as 12, and 13 prints as 1.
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
            // In m/d/yyyy h:mm the first m has no letter before it and d after it, so it is the
            // month; the second follows h, so it is the minute. Three or more letters always mean
            // the month.
            const bool minute = n <= 2 && (neighbour(i, -1) == QLatin1Char('h') || neighbour(i, 1) == QLatin1Char('s'));
            if (minute) out += n == 1 ? QString::number(tm.minute()) : two(tm.minute());
            else if (n == 1) out += QString::number(d.month());
            else if (n == 2) out += two(d.month());
            else if (n == 3) out += c.monthName(d.month(), QLocale::ShortFormat);
            else out += c.monthName(d.month(), QLocale::LongFormat);
            break;
        }
        case 'y':
            // A single y is the day of the year, so 2024-3-5 gives 65; two give the last two
            // digits and three or more the full year.
            if (n == 1) out += QString::number(d.dayOfYear());
            else if (n == 2) out += two(d.year() % 100);
            else out += QString::number(d.year());
            break;
        case 'h': out += n == 1 ? QString::number(hour) : two(hour); break;
        case 'n': out += n == 1 ? QString::number(tm.minute()) : two(tm.minute()); break;
        case 's': out += n == 1 ? QString::number(tm.second()) : two(tm.second()); break;
        // Integer division groups the months in threes: May gives 4 / 3 + 1 = 2.
        case 'q': out += QString::number((d.month() - 1) / 3 + 1); break;
        case 'w':
            // Qt counts Monday as 1 to Sunday as 7; this shifts it to Sunday 1 to Saturday 7. The
            // longer form prints the ISO week, so 1 January 2023 falls in week 52.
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
        // Midnight is taken as no time given, so a stored 00:00:00 prints the date alone.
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

// Must list the same names as named_date_format: a name known only here would print as an empty
// text.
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
    // An empty value stops here, so null prints nothing under a number format instead of a
    // formatted zero.
    if (f.isEmpty() || stored.isEmpty()) return stored;
    if (format::is_number_format(f)) {
        const auto v = format::read_number(value);
        return v ? format::format_number(*v, f) : stored;
    }
    // Has to come before the pattern test, since a name such as Short Date contains pattern
    // letters itself and would be split into tokens.
    if (is_named_date(f)) {
        const auto dt = read_date_time(value);
        return dt ? named_date_format(f, *dt) : stored;
    }
    if (format::has_token(f, QStringLiteral("dmyhns"))) {
        const auto dt = read_date_time(value);
        return dt ? format_with_date_pattern(*dt, f) : stored;
    }
    return stored;
}

}  // namespace vellidor::report

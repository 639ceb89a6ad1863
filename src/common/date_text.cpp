/*
 * Formats dates as text and reads typed text back, sharing no state between calls. Reading narrows
 * in three steps: a pattern checks the shape, the digit counts decide which number is the year,
 * and QDate and QTime reject impossible values.
 */
#include "common/date_text.h"

#include <QRegularExpression>

namespace vellidor {

QString stored_date_time_text(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString adding_time_text(const QDateTime& now) {
    // Seconds are cut off, not rounded: 08:05:42 gives 08:05:00.
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(":00");
}

QString typed_date_text(const QDate& day, TypedDateForm form) {
    switch (form) {
    case TypedDateForm::MonthDayYear: return day.toString(QStringLiteral("MM-dd-yyyy"));
    case TypedDateForm::ShortYearMonthDay: return day.toString(QStringLiteral("yy/MM/dd"));
    case TypedDateForm::YearMonthDay: return day.toString(QStringLiteral("yyyy/MM/dd"));
    }
    return {};
}

std::optional<QDateTime> read_typed_date(const QString& text) {
    // Three numbers joined by "-" or "/", then an optional time after blanks or "T".
    static const QRegularExpression form(QStringLiteral(
        "^ *([0-9]{1,4})[-/]([0-9]{1,2})[-/]([0-9]{1,4})(?:(?: +|T)([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?)? *$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QString a = m.captured(1);
    const QString b = m.captured(2);
    const QString c = m.captured(3);
    int year = 0;
    int month = 0;
    int day = 0;
    // Digit counts alone pick the order, so "4/3/12" matches the pattern but fits no branch and
    // gives nothing.
    if (a.size() == 4 && c.size() <= 2) {  // yyyy/mm/dd
        year = a.toInt();
        month = b.toInt();
        day = c.toInt();
    } else if (c.size() == 4 && a.size() <= 2) {  // mm-dd-yyyy
        year = c.toInt();
        month = a.toInt();
        day = b.toInt();
    } else if (a.size() == 2 && c.size() <= 2) {  // yy/mm/dd
        // The year comes first here, so "03-12-04" reads as 2003-12-04, not as a day in 2004.
        year = 2000 + a.toInt();
        month = b.toInt();
        day = c.toInt();
    } else {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    if (!date.isValid()) return std::nullopt;
    QTime time(0, 0);
    // Group 4 is the hour; without it midnight stands. Seconds may be missing even when a time is
    // given.
    if (m.hasCaptured(4)) {
        const int seconds = m.hasCaptured(6) ? m.captured(6).toInt() : 0;
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), seconds);
        if (!time.isValid()) return std::nullopt;
    }
    return QDateTime(date, time, Qt::UTC);
}

DayRange day_range(const QDate& day) {
    const QString format = QStringLiteral("yyyy-MM-dd");
    // addDays carries over month and year ends: 2004-12-31 gives an until of 2005-01-01.
    return {day.toString(format), day.addDays(1).toString(format)};
}

}  // namespace vellidor

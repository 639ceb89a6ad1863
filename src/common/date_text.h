#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace vellidor {

// Dates of the result sheets: the stored form, the forms typed into (and proposed by) the
// submission-time box, and the day range a day list selects.

// Stored date-times are ISO text, which sorts as time does: "2004-03-12 08:05:00".
QString stored_date_time_text(const QDateTime& when);

// The report time bgrq of a sheet being added: the moment to the minute, seconds written as 00.
QString adding_time_text(const QDateTime& now);

// The forms a submission time is proposed in when a sheet is added.
enum class TypedDateForm {
    MonthDayYear,       // "03-12-2004": the panel sheets
    ShortYearMonthDay,  // "04/03/12": the combination sheet
    YearMonthDay,       // "2004/03/12": the period boxes
};
QString typed_date_text(const QDate& day, TypedDateForm form);

// Reads a date, with or without a time of day, in any of the forms the sheets type or store,
// blanks around it ignored:
// - "mm-dd-yyyy" (four digits last), "yy/mm/dd" (two digits first), "yyyy/mm/dd" and the stored
//   "yyyy-mm-dd"; "-" and "/" may stand for each other, month and day may have one digit;
// - then optionally a time "h:mm" or "h:mm:ss" (hour 0 to 23) after blanks, or after "T";
// - a two-digit year is a year of 2000 to 2099: every sheet was written after 1999, and a
//   window starting in 1930 would turn the sheets of 2030 into those of 1930.
// No time reads as midnight. The result carries no time zone (UTC), so no daylight-saving gap
// makes a time unreadable. Nothing when the text is no valid date or time (2004-02-30, 24:00).
std::optional<QDateTime> read_typed_date(const QString& text);

// The bounds of one day on the stored text: a value v lies on the day when
// from <= v < until. The bounds are bare dates ("2004-03-12", "2004-03-13"), so a value
// holding the date alone falls on its day too.
struct DayRange {
    QString from;
    QString until;
};
DayRange day_range(const QDate& day);

}  // namespace vellidor

#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace vellidor::report {

// The text a value prints as when its field names no format: null prints nothing, a number as
// its digits (up to 15 significant), a text as stored.
QString plain_text(const QVariant& value);

// The number a value holds (format::read_number): a numeric value, or a text that reads as a
// number once trimmed; infinities and NaN are no numbers.
std::optional<double> read_number(const QVariant& value);

// The date and time a value holds: a date-time, a date, or a text in one of the stored forms
// ('yyyy-MM-dd HH:mm:ss', 'yyyy-MM-dd HH:mm', 'yyyy-MM-dd', with '/' or '-', single or double
// digits).
std::optional<QDateTime> read_date_time(const QVariant& value);

// Formats a value the way the layouts give their formats:
// - numbers, as format::format_number gives them (the grid's column formats are the same):
//   "#,##0.00", "0.00", "#,##0", "0.0%", with up to three sections "pos;neg;zero", and the named
//   "General Number", "Currency", "Fixed", "Standard", "Percent", "Scientific";
// - dates and times: "m/d/yyyy h:mm", "yyyy-mm-dd", "hh:nn:ss" (d dd ddd dddd, m mm mmm mmmm,
//   yy yyyy, h hh, n nn, s ss, AM/PM; "m" right after an hour or before a second is the
//   minute), and the named "General Date", "Long Date", "Short Date", "Long Time", "Short Time".
// A value that does not read as the format's kind (a text under a number format, a text that is
// no date under a date format) prints as stored; an empty format prints as stored.
QString format_value(const QVariant& value, const QString& format);

}  // namespace vellidor::report

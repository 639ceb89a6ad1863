#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace vellidor {

namespace db {
class Connection;
}

// Test numbers jydh of the result sheets: the sheet type's two-letter prefix, the day as yymmdd
// and the serial of the sheet within that day (next_serial4, codes.h).

// The number of a sheet added at `now`: prefix + yymmdd of now + the serial following the last
// number of that day (its last four characters read as a number, plus one, padded to four
// digits; "0001" when the day has none). The 10,000th sheet of a day gets the five-digit serial
// "10000".
QString next_test_number(const QString& prefix, const QDateTime& now, const std::optional<QString>& last_of_day);

// The last number, in ascending text order, among the sheets of `header_table` whose report
// time bgrq falls on `day` (day_range, date_text.h); nothing when the day has no sheet, "" when
// the last sheet has no number. The day is decided by bgrq, never by the date inside the
// numbers. `header_table` must come from the caller's constants; the day is bound.
// Throws db::DbError.
std::optional<QString> last_test_number_of_day(db::Connection& conn, const QString& header_table, const QDate& day);

// Whether a sheet of the type holds the number: a stored header or result rows under it, or a hold
// of another holder than `holder` (a sheet being entered elsewhere). Throws db::DbError.
bool test_number_taken(db::Connection& conn, const QString& header_table, const QString& result_table,
                       const QString& number, const QString& holder);

// The first number of the day of `now` that test_number_taken leaves free, counted on from the
// day's last stored header; so a sheet never mixes its rows with another's. Throws db::DbError.
QString first_free_test_number(db::Connection& conn, const QString& prefix, const QString& header_table,
                               const QString& result_table, const QDateTime& now, const QString& holder);

}  // namespace vellidor

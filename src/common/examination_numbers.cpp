/*
 * Works out the number for a new sheet. first_free_test_number starts from the serial after the
 * day's last stored number and counts up until test_number_taken finds neither stored rows nor
 * another holder's hold. The number it returns is not stored here.
 */
#include "common/examination_numbers.h"

#include "common/codes.h"
#include "common/date_text.h"
#include "common/number_holds.h"
#include "platform/db/connection.h"

namespace vellidor {

QString next_test_number(const QString& prefix, const QDateTime& now, const std::optional<QString>& last_of_day) {
    return prefix + now.date().toString(QStringLiteral("yyMMdd")) + next_serial4(last_of_day);
}

std::optional<QString> last_test_number_of_day(db::Connection& conn, const QString& header_table, const QDate& day) {
    // A table name cannot be bound as a parameter, so it is quoted as an identifier with inner
    // quotes doubled.
    const QString table = QLatin1Char('"') + QString(header_table).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                          QLatin1Char('"');
    const DayRange range = day_range(day);
    return last_code(conn,
                     QStringLiteral("SELECT DISTINCT jydh FROM %1 WHERE bgrq >= ? AND bgrq < ? ORDER BY jydh").arg(table),
                     {range.from, range.until});
}

bool test_number_taken(db::Connection& conn, const QString& header_table, const QString& result_table,
                       const QString& number, const QString& holder) {
    // Result rows without a header make a number taken too, so a new sheet cannot pick them up.
    const bool stored =
        conn.scalar(QStringLiteral("SELECT CASE WHEN EXISTS (SELECT jydh FROM %1 WHERE jydh = ?) "
                                   "OR EXISTS (SELECT jydh FROM %2 WHERE jydh = ?) THEN 1 ELSE 0 END")
                        .arg(header_table, result_table),
                    {number, number})
            .toInt() == 1;
    return stored || number_held_by_another(conn, header_table, number, holder);
}

QString first_free_test_number(db::Connection& conn, const QString& prefix, const QString& header_table,
                               const QString& result_table, const QDateTime& now, const QString& holder) {
    QString number = next_test_number(prefix, now, last_test_number_of_day(conn, header_table, now.date()));
    const QString day_part = prefix + now.date().toString(QStringLiteral("yyMMdd"));
    while (test_number_taken(conn, header_table, result_table, number, holder)) {
        // For "GA2403070012" the day part "GA240307" is cut off, "0012" becomes 13 and the next
        // try is "GA2403070013". Padding does not shorten, so 9999 is followed by "10000".
        const qint64 serial = number.mid(day_part.size()).toLongLong() + 1;
        number = day_part + QString::number(serial).rightJustified(4, QLatin1Char('0'));
    }
    return number;
}

}  // namespace vellidor

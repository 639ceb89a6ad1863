#include "common/examination_numbers.h"

#include "common/codes.h"
#include "common/date_text.h"

namespace vellidor {

QString next_test_number(const QString& prefix, const QDateTime& now, const std::optional<QString>& last_of_day) {
    return prefix + now.date().toString(QStringLiteral("yyMMdd")) + next_serial4(last_of_day);
}

std::optional<QString> last_test_number_of_day(db::Connection& conn, const QString& header_table, const QDate& day) {
    const QString table = QLatin1Char('"') + QString(header_table).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                          QLatin1Char('"');
    const DayRange range = day_range(day);
    return last_code(conn,
                     QStringLiteral("SELECT DISTINCT jydh FROM %1 WHERE bgrq >= ? AND bgrq < ? ORDER BY jydh").arg(table),
                     {range.from, range.until});
}

}  // namespace vellidor

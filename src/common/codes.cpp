#include "common/codes.h"

#include "platform/db/connection.h"

#include <cmath>

namespace vellidor {

namespace {

// The number a text begins with, read the lenient way the codes were always read: blanks are
// skipped anywhere, reading stops at the first character that cannot continue a number, and a
// text without a leading number reads 0.
double leading_number(const QString& text) {
    QString digits;
    bool seen_digit = false;
    bool seen_point = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) continue;
        if (c.isDigit() && c.unicode() < 128) {
            digits += c;
            seen_digit = true;
        } else if ((c == QLatin1Char('+') || c == QLatin1Char('-')) && digits.isEmpty()) {
            digits += c;
        } else if (c == QLatin1Char('.') && !seen_point) {
            digits += c;
            seen_point = true;
        } else {
            break;
        }
    }
    if (!seen_digit) return 0;
    return digits.toDouble();
}

QString number_text(double value) {
    if (std::floor(value) == value && std::fabs(value) < 1e15) return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

}  // namespace

QString next_serial4(const std::optional<QString>& last_code) {
    if (!last_code) return QStringLiteral("0001");
    const QString tail = last_code->right(4);
    const QString next = number_text(leading_number(tail) + 1);
    if (next.size() >= 4) return next;
    return QString(4 - next.size(), QLatin1Char('0')) + next;
}

std::optional<QString> last_code(db::Connection& conn, const QString& codes_sql, const QVariantList& params) {
    QSqlQuery q = conn.query(codes_sql, params);
    std::optional<QString> last;
    while (q.next()) last = q.value(0).toString();
    return last;
}

QString next_code_number(const QString& prefix, const std::optional<QString>& last) {
    return prefix + next_serial4(last);
}

QString next_code_number(db::Connection& conn, const QString& prefix, const QString& codes_sql,
                         const QVariantList& params) {
    return next_code_number(prefix, last_code(conn, codes_sql, params));
}

}  // namespace vellidor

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

QString padded4(const QString& digits) {
    if (digits.size() >= 4) return digits;
    return QString(4 - digits.size(), QLatin1Char('0')) + digits;
}

bool all_digits(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

}  // namespace

QString next_serial4(const std::optional<QString>& last_code) {
    if (!last_code) return QStringLiteral("0001");
    const QString tail = last_code->right(4);
    return padded4(number_text(leading_number(tail) + 1));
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

QString next_free_code(const QString& prefix, const std::optional<QString>& last, const QSet<QString>& taken) {
    QString code = next_code_number(prefix, last);
    // Each step raises a whole serial by one, so the search ends within as many steps as there
    // are taken codes.
    while (taken.contains(code)) {
        const QString serial = code.mid(prefix.size());
        const qint64 next = all_digits(serial) && serial.size() <= 18 ? serial.toLongLong() + 1 : 1;
        code = prefix + padded4(QString::number(next));
    }
    return code;
}

}  // namespace vellidor

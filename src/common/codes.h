#pragma once

#include <QSet>
#include <QString>
#include <QVariantList>
#include <optional>

namespace vellidor {

namespace db {
class Connection;
}

// The serial that follows the last code of a list: "0001" when the list has no code, else the
// number that begins the code's last four characters (read leniently: blanks skipped, text
// without a leading number reads 0) plus one, padded with zeros to four characters. Five or
// more digits stay as they are, so 9999 is followed by 10000.
QString next_serial4(const std::optional<QString>& last_code);

// The first column of the last row of a query of existing codes, in the query's own order;
// nothing when it returns no row (a row holding no value reads as an empty code).
// Throws db::DbError.
std::optional<QString> last_code(db::Connection& conn, const QString& codes_sql, const QVariantList& params = {});

// A fixed prefix followed by next_serial4 of the last code.
QString next_code_number(const QString& prefix, const std::optional<QString>& last_code);
// The same, the last code being that of a query (see last_code). Throws db::DbError.
QString next_code_number(db::Connection& conn, const QString& prefix, const QString& codes_sql,
                         const QVariantList& params = {});

// The code a new row gets when the codes in `taken` are already used: next_code_number of the
// last code, or, while that is taken, the code whose serial is one more (a serial that is not all
// digits, from an odd last code, gives way to 0001 and the count goes on from there).
QString next_free_code(const QString& prefix, const std::optional<QString>& last_code, const QSet<QString>& taken);

}  // namespace vellidor

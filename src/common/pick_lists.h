#pragma once

#include <QString>
#include <QStringList>

namespace vellidor::db {
class Connection;
}

namespace vellidor::pick_lists {

// The pick lists of the header boxes that every sheet and query window offers, from the
// reference tables: each distinct, without missing entries, in Chinese order. Throw db::DbError.
QStringList checkers(db::Connection& conn);   // staff whose duty holds 校
QStringList testers(db::Connection& conn);    // staff whose duty holds 检
QStringList wards(db::Connection& conn);
QStringList specimens(db::Connection& conn);
QStringList doctors_of_ward(db::Connection& conn, const QString& ward);  // the ward trimmed of blanks

// The first column of every row of a query, as text.
QStringList first_column(db::Connection& conn, const QString& sql, const QVariantList& params = {});

}  // namespace vellidor::pick_lists

/*
 * Compiles the SQL in the constructor and reuses that query for each run, keeping the text and the
 * raw handle so a later failure can be explained.
 */
#include "platform/db/prepared.h"

#include "platform/db/connection.h"
#include "platform/db/name_watch.h"

#include <QSqlError>

namespace vellidor::db {

Prepared::Prepared(Connection& conn, QString sql, QString doing)
    : q_(conn.database()), handle_(handle_of(conn.database())), sql_(std::move(sql)), doing_(std::move(doing)) {
    const StatementRun run(handle_);
    if (!q_.prepare(sql_)) throw statement_failure(doing_, sql_, q_.lastError());
}

void Prepared::run(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) q_.bindValue(i, values.at(i));
    const StatementRun run(handle_);
    if (!q_.exec()) {
        // Asked first, since a commit refused by the hook would otherwise surface as an ordinary
        // statement failure.
        if (auto moved = refused_where_moved(handle_, doing_)) throw *moved;
        throw statement_failure(doing_, sql_, q_.lastError());
    }
}

}  // namespace vellidor::db

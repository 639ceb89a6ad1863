/*
 * Builds the SQL over wq_pass and data_link; only login_names runs its statement here, while the
 * others return a db::Query for the caller to run.
 */
#include "reference/access_store.h"

#include "common/pick_lists.h"
#include "platform/db/connection.h"

namespace vellidor::reference {

QStringList login_names(db::Connection& conn) {
    // MIN(rowid) places a repeated name at its first row: b, a, b gives b, a.
    return pick_lists::first_column(
        conn, QStringLiteral("SELECT name FROM wq_pass WHERE name IS NOT NULL AND name <> '' GROUP BY name ORDER BY MIN(rowid)"));
}

db::Query all_users() { return {QStringLiteral("SELECT * FROM wq_pass ORDER BY name"), {}}; }

db::Query users_named(const QString& typed) {
    return {QStringLiteral("SELECT * FROM wq_pass WHERE name = ? COLLATE NOCASE ORDER BY rowid"), {typed}};
}

db::Query server_link() { return {QStringLiteral("SELECT * FROM data_link ORDER BY rowid"), {}, "data_link"}; }

}  // namespace vellidor::reference

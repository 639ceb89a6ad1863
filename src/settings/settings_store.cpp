/*
 * Holds the queries and statements of the settings windows, with table names put into the text and
 * values bound. The source functions only describe a query; the others run on the connection they
 * are given and open no transaction themselves, so steps that belong together need one from the
 * caller.
 */
#include "settings/settings_store.h"

#include "common/codes.h"
#include "common/text.h"
#include "platform/db/connection.h"

#include <QSet>
#include <QSqlQuery>

namespace vellidor::settings {

db::Query master_item_list_source() { return {QStringLiteral("SELECT * FROM sh_sf_ck_szb ORDER BY xc"), {}}; }

db::Query header_rows_source(const HeaderListSpec& tables) {
    return {QStringLiteral("SELECT * FROM %1 ORDER BY xmbh").arg(tables.header_table.text()), {}, tables.header_table};
}

db::Query list_rows_source(const HeaderListSpec& tables) {
    return {QStringLiteral("SELECT * FROM %1 ORDER BY xc").arg(tables.list_table.text()), {}, tables.list_table};
}

db::Query kind_rows_source(const HeaderListSpec& tables, const QString& code) {
    // An empty code is bound as NULL, and xmbh = NULL is true for no row.
    return {QStringLiteral("SELECT * FROM %1 WHERE xmbh = ? ORDER BY xc").arg(tables.list_table.text()),
            {code.isEmpty() ? QVariant() : QVariant(code)},
            tables.list_table};
}

// The last code comes from the header table alone, the codes in use from both tables. Nothing is
// reserved: another station can store the same code later, so ask kind_code_stored() before
// storing.
QString free_kind_code(db::Connection& conn, const HeaderListSpec& tables) {
    const std::optional<QString> last =
        last_code(conn, QStringLiteral("SELECT DISTINCT xmbh FROM %1 ORDER BY xmbh").arg(tables.header_table.text()));
    QSet<QString> taken;
    QSqlQuery q = conn.query(
        QStringLiteral("SELECT xmbh FROM %1 UNION SELECT xmbh FROM %2").arg(tables.header_table.text(), tables.list_table.text()));
    while (q.next()) taken.insert(trim_blanks(q.value(0).toString()));
    return next_free_code(QStringLiteral("XM"), last, taken);
}

bool kind_code_stored(db::Connection& conn, const HeaderListSpec& tables, const QString& code) {
    return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE xmbh = ?").arg(tables.header_table.text()), {code})
               .toInt() > 0;
}

void delete_rows_without_kind(db::Connection& conn, const HeaderListSpec& tables) {
    // NULL needs its own test, since TRIM of NULL equals nothing.
    conn.exec(QStringLiteral("DELETE FROM %1 WHERE xmbh IS NULL OR TRIM(xmbh) = ?").arg(tables.list_table.text()),
              {QStringLiteral("")});
}

void delete_kind_rows(db::Connection& conn, const HeaderListSpec& tables, const QString& code) {
    // Only list rows go; the kind's header row is left to the caller.
    conn.exec(QStringLiteral("DELETE FROM %1 WHERE xmbh = ?").arg(tables.list_table.text()), {code});
}

}  // namespace vellidor::settings

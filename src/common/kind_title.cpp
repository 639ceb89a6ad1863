/*
 * Finds the report title stored for a named kind, or falls back on the chemistry title.
 */
#include "common/kind_title.h"

#include "common/text.h"
#include "platform/db/connection.h"

#include <QSqlQuery>

namespace vellidor {

QString kind_print_title(db::Connection& conn, const db::TableName& kind_table, const QString& name) {
    QSqlQuery q =
        conn.query(QStringLiteral("SELECT btmc FROM %1 WHERE xmmc = ? ORDER BY xmbh LIMIT 1").arg(kind_table.text()), {name});
    const QString title = q.next() ? q.value(0).toString() : QString();
    // Blanks are trimmed for the test only; a stored title keeps its own.
    return trim_blanks(title).isEmpty() ? QString::fromUtf8(kChemistryTitle) : title;
}

}  // namespace vellidor

#include "analysis/consolidation.h"

#include "platform/db/connection.h"

namespace vellidor::analysis {

QString copy_statement(const QString& target, const QStringList& columns, const QString& source) {
    QStringList taken;
    for (const QString& c : columns) taken << QStringLiteral("s.") + c;
    // The new numbers are the source's numbers less the copied ones. Both sides are read in
    // number order from their indexes and merged (the ORDER BY asks SQLite for the merge), and
    // the copied side only over the source's own range of numbers: years of sheets with nothing
    // new cost two index reads, not a look-up per sheet.
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 AS s WHERE s.jydh IN ("
                          "SELECT n.jydh FROM %4 AS n WHERE n.jydh > '' AND TRIM(n.jydh) <> '' "
                          "EXCEPT SELECT c.jydh FROM %1 AS c "
                          "WHERE c.jydh >= (SELECT MIN(m.jydh) FROM %4 AS m WHERE m.jydh > '') "
                          "AND c.jydh <= (SELECT MAX(m.jydh) FROM %4 AS m) "
                          "ORDER BY 1)")
        .arg(target, columns.join(QStringLiteral(", ")), taken.join(QStringLiteral(", ")), source);
}

int refresh_consolidated_records(db::Connection& conn, Consolidated which) {
    const QString target = consolidated_table(which);
    const QStringList& wanted = consolidated_columns(which);
    const QString doing = QStringLiteral("汇总检验记录");
    int added = 0;
    db::Transaction tx(conn);
    for (const TestType* source : copy_sources(which)) {
        const QStringList present = conn.table_columns(source->header_table);
        if (present.isEmpty())
            throw db::DbError(doing, {}, QStringLiteral("数据表不存在：%1").arg(source->header_table));
        QStringList columns;
        for (const QString& c : wanted)
            if (present.contains(c, Qt::CaseInsensitive)) columns << c;
        if (!columns.contains(QStringLiteral("jydh")))
            throw db::DbError(doing, {}, QStringLiteral("数据表 %1 没有检验单号").arg(source->header_table));
        added += conn.exec(copy_statement(target, columns, source->header_table));
    }
    tx.commit();
    return added;
}

}  // namespace vellidor::analysis

#include "platform/db/deletion_log.h"

#include "platform/db/connection.h"

#include <QSqlQuery>
#include <QStringList>

namespace vellidor::db {

namespace {

// Names come from the file's own catalogue, never from input; quoting keeps every name a name.
QString quoted(const QString& name) { return QLatin1Char('"') + QString(name).replace('"', "\"\"") + QLatin1Char('"'); }
QString literal(const QString& text) { return QLatin1Char('\'') + QString(text).replace('\'', "''") + QLatin1Char('\''); }

QString trigger_of(const QString& table) { return table + QStringLiteral("__row_deleted"); }

// The tables of the file without their trigger; the log itself logs nothing.
QStringList tables_without_trigger(Connection& conn) {
    QStringList tables;
    QSqlQuery q = conn.query(QStringLiteral(
        "SELECT t.name FROM sqlite_master t WHERE t.type = 'table' AND t.name NOT LIKE 'sqlite!_%' ESCAPE '!' "
        "AND t.name <> ? AND NOT EXISTS (SELECT g.name FROM sqlite_master g WHERE g.type = 'trigger' "
        "AND g.tbl_name = t.name AND g.name = t.name || '__row_deleted') ORDER BY t.name"),
        {QString::fromLatin1(kDeletionLog)});
    while (q.next()) tables << q.value(0).toString();
    return tables;
}

}  // namespace

bool is_deletion_log_object(const QString& type, const QString& name) {
    if (type == QLatin1String("trigger")) return name.endsWith(QStringLiteral("__row_deleted"), Qt::CaseInsensitive);
    return type == QLatin1String("index") &&
           name.compare(QString::fromLatin1(kDeletionLog) + QStringLiteral("_row"), Qt::CaseInsensitive) == 0;
}

bool has_deletion_log(Connection& conn) { return conn.table_exists(QString::fromLatin1(kDeletionLog)); }

void keep_deletion_log(Connection& conn) {
    const QString log = QString::fromLatin1(kDeletionLog);
    const bool has_log = has_deletion_log(conn);
    const QStringList tables = tables_without_trigger(conn);
    if (has_log && tables.isEmpty()) return;
    try {
        Transaction transaction(conn);
        // AUTOINCREMENT: a sequence is never given twice, not even after the log is emptied.
        conn.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
                                 "tbl TEXT NOT NULL, row_id INTEGER NOT NULL)")
                      .arg(quoted(log)));
        conn.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (tbl, row_id, seq)")
                      .arg(quoted(log + QStringLiteral("_row")), quoted(log)));
        for (const QString& table : tables_without_trigger(conn))
            conn.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON %2 BEGIN "
                                     "INSERT INTO %3 (tbl, row_id) VALUES (%4, OLD.rowid); END")
                          .arg(quoted(trigger_of(table)), quoted(table), quoted(log), literal(table)));
        transaction.commit();
    } catch (const DbError&) {
        // A file that cannot be written now (read-only, full, held by another station past the
        // wait) is read as it is, its rows known by what they hold: the next open makes what is
        // missing. Nothing of it was made (the transaction rolled back).
    }
}

}  // namespace vellidor::db

/*
 * Builds the record sources the reference windows edit through and reads the lists for their trees
 * and pick lists. A tree can be walked from the top: first_level_departments gives the roots, and
 * departments_under and people_of then take a department's name, since the tables are linked by
 * name and not by number.
 */
#include "reference/reference_store.h"

#include "platform/db/connection.h"

#include <QSqlQuery>

namespace vellidor::reference {

namespace {

// Stands in sjbm for a department without a parent, so the first level is found by the same query
// as any other.
const QString kTopLevel = QStringLiteral("无");

// The rows of a two-column query, each as a pair of texts.
QList<QPair<QString, QString>> pairs(db::Connection& conn, const QString& sql, const QVariantList& params) {
    QList<QPair<QString, QString>> rows;
    QSqlQuery q = conn.query(sql, params);
    while (q.next()) rows.append({q.value(0).toString(), q.value(1).toString()});
    return rows;
}

}  // namespace

db::Query editor_record_source(const QString& table) {
    // The table name becomes part of the SQL text, where it cannot be bound, so only the text held
    // by TableName is used.
    const db::TableName checked(table);
    return {QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(checked.text()), {}, checked};
}

db::Query users_record_source() {
    return {QStringLiteral("SELECT * FROM wq_pass ORDER BY name COLLATE %1 ASC").arg(QString::fromLatin1(db::kPinyinCollation)),
            {},
            "wq_pass"};
}

QList<Department> departments_under(db::Connection& conn, const QString& parent) {
    // DISTINCT applies to the pair: two departments of one name but different numbers both appear.
    return pairs(conn, QStringLiteral("SELECT DISTINCT bmmc, bmbh FROM sys_bmsz WHERE sjbm = ?"), {parent});
}

QList<Department> first_level_departments(db::Connection& conn) { return departments_under(conn, kTopLevel); }

QStringList first_level_department_entries(db::Connection& conn) {
    QStringList entries;
    for (const auto& [name, number] : first_level_departments(conn)) entries << name + QLatin1Char('|') + number;
    return entries;
}

QStringList job_titles(db::Connection& conn) {
    QStringList titles;
    // NULL is left out, but an empty text would still be listed as a title.
    QSqlQuery q = conn.query(QStringLiteral("SELECT DISTINCT zhwu FROM sys_gzry WHERE zhwu IS NOT NULL"));
    while (q.next()) titles << q.value(0).toString();
    return titles;
}

QList<Person> people_of(db::Connection& conn, TreePeople people, const QString& department) {
    switch (people) {
    case TreePeople::Staff:
        return pairs(conn, QStringLiteral("SELECT DISTINCT name, ZGBH FROM sys_gzry WHERE bmmc = ?"), {department});
    case TreePeople::Doctors:
        return pairs(conn, QStringLiteral("SELECT DISTINCT ysmc, ysbh FROM sys_sjys WHERE bmmc = ?"), {department});
    case TreePeople::None: break;
    }
    return {};
}

}  // namespace vellidor::reference

/*
 * Builds and runs the SQL by which a susceptibility sheet reads its antibiotic list, fees and
 * organism names, and copies the list into a new sheet's result rows. Table names are spliced into
 * the text from the catalogue row, while names, codes and numbers are bound. One flag fixed at
 * construction decides whether reads of the list are narrowed to an organism's code. With such a
 * list, a caller first turns the chosen name into a code through the organism lookup, then passes
 * that code to the list reads.
 */
#include "sheets/susceptibility_store.h"

#include "common/antibiotic_classes.h"
#include "platform/db/connection.h"
#include "platform/db/prepared.h"
#include "platform/dbfiles/db_error.h"
#include "sheets/sheet_catalogue.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace vellidor::sheets {

namespace {

const QString kPinyin = QString::fromLatin1(db::kPinyinCollation);

// The list's columns a sheet reads, in this order.
const QString kListColumns = QStringLiteral("xc, kss, ksszl, pd_st, pd_en, jydj");

// Reads by position, so every SELECT handed to it must begin with the six columns of kListColumns
// in that order; further columns are ignored.
Antibiotic antibiotic_of(const QSqlQuery& q) {
    return {q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)};
}

}  // namespace

SusceptibilityStore::SusceptibilityStore(db::Connection& conn, const SheetSpec& spec, AntibioticList list)
    : conn_(conn), spec_(spec), by_organism_(list == AntibioticList::OfOrganism) {}

// The returned text holds one placeholder when it is not empty, so each caller must bind the
// organism's code under the same condition.
QString SusceptibilityStore::list_filter() const {
    return by_organism_ ? QStringLiteral(" WHERE xmbh = ?") : QString();
}

QList<Antibiotic> SusceptibilityStore::antibiotics(const QString& organism) {
    // Distinct over the whole row: an antibiotic entered twice alike gives one result row, two
    // entries that differ in anything give two.
    QVariantList params;
    if (by_organism_) params << organism;
    // xmbh takes part in DISTINCT although it is not returned: rows alike in all else but with
    // different codes stay separate.
    QSqlQuery q = conn_.query(QStringLiteral("SELECT DISTINCT xc, kss, ksszl, pd_st, pd_en, jydj, xmbh FROM %1%2 "
                                             "ORDER BY xc, %3, kss")
                                  .arg(spec_.item_table.text(), list_filter(), antibiotic_class_order()),
                              params);
    QList<Antibiotic> out;
    while (q.next()) out << antibiotic_of(q);
    return out;
}

bool SusceptibilityStore::insert_list_rows(const QString& number) {
    const QList<Antibiotic> list = antibiotics();
    if (list.isEmpty()) return false;
    // The list is read and found non-empty before this, so an empty one returns without opening a
    // transaction.
    db::Transaction tx(conn_);
    const QString sql = QStringLiteral("INSERT INTO %1 (jydh, xc, kss, ksszl, pd_st, pd_en) VALUES (?, ?, ?, ?, ?, ?)")
                            .arg(spec_.result_table.text());
    db::Prepared insert(conn_, sql, QStringLiteral("写入药敏结果"));
    for (const Antibiotic& a : list) insert.run({number, a.xc, a.kss, a.ksszl, a.pd_st, a.pd_en});
    tx.commit();
    return true;
}

// An empty optional means there is no row; a row whose sfbz is NULL still gives a value, a null
// QVariant.
std::optional<QVariant> SusceptibilityStore::group_fee() {
    // The first row as stored; the settings keep one row per group.
    QSqlQuery q =
        conn_.query(QStringLiteral("SELECT sfbz FROM %1 ORDER BY rowid").arg(spec_.settings<SusceptibilitySpec>().group_header.text()));
    if (!q.next()) return std::nullopt;
    return q.value(0);
}

std::optional<Organism> SusceptibilityStore::organism(const QString& name) {
    QSqlQuery q = conn_.query(
        QStringLiteral("SELECT xmbh, sfbz FROM %1 WHERE jm = ? ORDER BY rowid").arg(spec_.settings<SusceptibilitySpec>().group_header.text()),
        {name});
    if (!q.next()) return std::nullopt;
    return Organism{q.value(0).toString(), q.value(1)};
}

std::optional<Antibiotic> SusceptibilityStore::look_up(const QString& name, const QString& organism) {
    // Bound values follow the order of the placeholders: the name first, then the code appended
    // together with its condition.
    QVariantList params{name};
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE kss = ?").arg(kListColumns, spec_.item_table.text());
    if (by_organism_) {
        sql += QStringLiteral(" AND xmbh = ?");
        params << organism;
    }
    QSqlQuery q = conn_.query(sql + QStringLiteral(" ORDER BY %1, xc, rowid").arg(antibiotic_class_order()), params);
    if (!q.next()) return std::nullopt;
    return antibiotic_of(q);
}

QStringList SusceptibilityStore::organisms() {
    const QString table = by_organism_ ? spec_.settings<SusceptibilitySpec>().group_header.text() : spec_.header_table.text();
    // The group's sheets of every year hold few names: with the index on the name each is found
    // by one seek past the one before, so the list costs the same however many sheets there are.
    // A file made before that index reads every sheet for them.
    const QString names =
        !by_organism_ && has_name_index(table)
            ? QStringLiteral("WITH RECURSIVE names (jm) AS (SELECT MIN(jm) FROM %1 UNION ALL "
                             "SELECT (SELECT MIN(h.jm) FROM %1 h WHERE h.jm > names.jm) FROM names WHERE names.jm IS NOT NULL) "
                             "SELECT jm FROM names")
                  .arg(table)
            : QStringLiteral("SELECT DISTINCT jm FROM %1").arg(table);
    // TRIM serves only the test: names made of spaces are left out, others are returned with their
    // spaces as stored.
    QSqlQuery q = conn_.query(
        QStringLiteral("%1 WHERE jm IS NOT NULL AND TRIM(jm) <> ? ORDER BY jm COLLATE %2").arg(names, kPinyin),
        {QStringLiteral("")});
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

// Looks for ix_, the lower-cased table name and _jm, so an index on the same column under another
// name is not recognised.
bool SusceptibilityStore::has_name_index(const QString& table) {
    return conn_
               .scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' "
                                      "AND name = ? COLLATE NOCASE AND tbl_name = ? COLLATE NOCASE"),
                       {QStringLiteral("ix_%1_jm").arg(table.toLower()), table})
               .toInt() > 0;
}

// Only builds the statement and its parameters; nothing is read here.
db::Query SusceptibilityStore::drop_down(const QString& organism) const {
    db::Query source{
        QStringLiteral("SELECT kss, ksszl, xc FROM %1%2 ORDER BY %3, xc")
            .arg(spec_.item_table.text(), list_filter(), antibiotic_class_order()),
        {}};
    if (by_organism_) source.params << organism;
    return source;
}

}  // namespace vellidor::sheets

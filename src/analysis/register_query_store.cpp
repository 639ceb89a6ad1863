/*
 * Builds the SQL behind a register query window: the distinct values offered in its pick lists,
 * the filtered record list and the statistics count. The caller passes the test type with each
 * call, and its header table is the one read unless the member names a patients table, which moves
 * wards and doctors to the shared pick lists and patients to that table. Table and column names
 * are joined into the text, while values travel as parameters.
 */
#include "analysis/register_query_store.h"

#include "analysis/register_query_catalogue.h"
#include "common/pick_lists.h"
#include "common/printed_mark.h"
#include "common/text.h"
#include "platform/db/connection.h"

#include <stdexcept>

namespace vellidor::analysis {

namespace {

// The columns a register's ward criterion may compare: the ward, or pathology's sending unit.
const QStringList& ward_columns() {
    static const QStringList columns{QStringLiteral("bmmc"), QStringLiteral("sjdw")};
    return columns;
}

}  // namespace

RegisterQueryStore::RegisterQueryStore(db::Connection& conn, const RegisterQueryMember& member)
    : conn_(conn), member_(member) {
    // The column name becomes part of the SQL text, where no placeholder can stand, so a catalogue
    // row naming another column is refused before any query is built.
    if (!ward_columns().contains(member.ward_column))
        throw std::invalid_argument("register query " + member.window.toStdString() + ": no ward column " +
                                    member.ward_column.toStdString());
    ward_column_ = member.ward_column;
}

QString RegisterQueryStore::column(Pick pick) const {
    switch (pick) {
    case Pick::Ward: return ward_column_;
    case Pick::Doctor: return QStringLiteral("sjys");
    case Pick::Patient: break;
    }
    return QStringLiteral("hzxm");
}

// The condition is inserted as written, so its question marks must match params in number and
// order.
QStringList RegisterQueryStore::distinct(Pick pick, const QString& table, const QString& where, const QVariantList& params) {
    const QString c = column(pick);
    return pick_lists::first_column(conn_,
                                    QStringLiteral("SELECT DISTINCT ") + c + QStringLiteral(" FROM ") + table +
                                        QStringLiteral(" WHERE ") + where + QStringLiteral(" ORDER BY ") + c +
                                        QStringLiteral(" COLLATE ") + QString::fromLatin1(db::kPinyinCollation),
                                    params);
}

QStringList RegisterQueryStore::wards(const TestType& kind) {
    if (!member_.patients_table.isEmpty()) return pick_lists::wards(conn_);
    return distinct(Pick::Ward, kind.header_table.text(), ward_column_ + QStringLiteral(" IS NOT NULL"));
}

// A blank ward is no wildcard here, unlike in search(): it is compared like any other value.
QStringList RegisterQueryStore::doctors_of(const TestType& kind, const QString& ward) {
    if (!member_.patients_table.isEmpty()) return pick_lists::doctors_of_ward(conn_, ward);
    return distinct(Pick::Doctor, kind.header_table.text(), ward_column_ + QStringLiteral(" = ? AND sjys IS NOT NULL"),
                    {trim_blanks(ward)});
}

QStringList RegisterQueryStore::patients_of(const TestType& kind, const QString& ward, const QString& doctor) {
    const QString table = member_.patients_table.isEmpty() ? kind.header_table.text() : member_.patients_table.text();
    return distinct(Pick::Patient, table, ward_column_ + QStringLiteral(" = ? AND sjys = ? AND hzxm IS NOT NULL"),
                    {trim_blanks(ward), trim_blanks(doctor)});
}

db::Query RegisterQueryStore::search(const TestType& kind, const RecordSearch& search) const {
    // The period is half open: a record dated exactly at its end is left out, so adjoining periods
    // never share one.
    db::Query q{QStringLiteral("SELECT * FROM ") + kind.header_table.text() + QStringLiteral(" WHERE bgrq >= ? AND bgrq < ?"),
                {search.period.from, search.period.until},
                kind.header_table,
                {},
                printed_marks()};
    const QPair<QString, const QString*> criteria[] = {{column(Pick::Patient), &search.patient},
                                                       {column(Pick::Ward), &search.ward},
                                                       {column(Pick::Doctor), &search.doctor},
                                                       {QStringLiteral("xb"), &search.sex}};
    // Condition and parameter are added together, which keeps them aligned. With only ward and sex
    // given, two conditions follow the dates and four values are bound.
    for (const auto& [col, value] : criteria) {
        if (value->isEmpty()) continue;
        q.sql += QStringLiteral(" AND ") + col + QStringLiteral(" = ?");
        q.params << *value;
    }
    q.sql += QStringLiteral(" ORDER BY ") + member_.order;
    // A record corrected elsewhere out of the search (its patient's name, say) is still the one read.
    q.search = true;
    return q;
}

// Only the period narrows the count, not the other criteria. The unit is returned under the name
// bmmc, and records without a unit or doctor still form groups.
db::Query RegisterQueryStore::count_by_unit_and_doctor(const TestType& kind, const Period& period) const {
    return {QStringLiteral("SELECT sjdw AS bmmc, sjys, COUNT(*) AS zjcs FROM ") + kind.header_table.text() +
                QStringLiteral(" WHERE bgrq >= ? AND bgrq < ? GROUP BY sjdw, sjys ORDER BY sjdw, sjys"),
            {period.from, period.until}};
}

}  // namespace vellidor::analysis

/*
 * Builds the SELECT statements that list, count and sum the sheets of one consolidated table. A
 * Where gathers conditions and their bound values side by side; each statement splices where.sql()
 * into its text and passes where.params() along, so the values must stand in the order of their
 * placeholders. The listing and grouping methods only return a db::Query for the caller to run,
 * while fee_total and the pick lists go to the connection at once. Names sort by one shared
 * collation, so lists and group reports agree on their order.
 */
#include "analysis/statistics_store.h"

#include "common/pick_lists.h"
#include "common/numbers.h"
#include "common/text.h"
#include "platform/db/connection.h"

#include <cmath>

namespace vellidor::analysis {

namespace {

const QString kPinyin = QString::fromLatin1(db::kPinyinCollation);

// Only the patient, ward and doctor names take the pinyin collation; the other columns sort by
// their own. The final return serves a value outside the enumeration, so that ORDER BY never ends
// up empty.
QString order_text(RowOrder order) {
    const QString patient = QStringLiteral("hzxm COLLATE %1").arg(kPinyin);
    switch (order) {
    case RowOrder::PatientTestNumber: return patient + QStringLiteral(", jyxm_ms, jydh, bgrq");
    case RowOrder::TestPatientNumber: return QStringLiteral("jyxm_ms, ") + patient + QStringLiteral(", jydh, bgrq");
    case RowOrder::TestPatientTime: return QStringLiteral("jyxm_ms, ") + patient + QStringLiteral(", bgrq, jydh");
    case RowOrder::WardDoctorTest:
        return QStringLiteral("bmmc COLLATE %1, bmmc, sjys COLLATE %1, sjys, jyxm_ms, bgrq, jydh").arg(kPinyin);
    case RowOrder::ReportTime: return QStringLiteral("bgrq, jydh");
    }
    return QStringLiteral("jydh");
}

// Ward and doctor in Chinese order, each tie broken by the exact text: the rows of one ward (and
// of one doctor within it) always stand together, however the collation weighs two names.
QString group_order() { return QStringLiteral("bmmc COLLATE %1, bmmc, sjys COLLATE %1, sjys").arg(kPinyin); }

}  // namespace

Presence presence_of(bool with_doctor, bool without_doctor) {
    if (with_doctor == without_doctor) return Presence::Any;
    return with_doctor ? Presence::WithDoctor : Presence::WithoutDoctor;
}

// The range is half-open: a sheet stamped exactly p.until is left out, so two periods that meet at
// that moment never both count it.
Where& Where::period(const Period& p) {
    clauses_ << QStringLiteral("bgrq >= ? AND bgrq < ?");
    params_ << p.from << p.until;
    return *this;
}

// The column becomes part of the SQL text because a placeholder can stand only for a value. A NULL
// in the column equals no bound text, not even the empty one.
Where& Where::equals(const char* column, const QString& value) {
    clauses_ << QString::fromLatin1(column) + QStringLiteral(" = ?");
    params_ << value;
    return *this;
}

// Each round wraps the expression so far in another replace(), whose two placeholders follow those
// already in the text; binding full-width form then ASCII form in loop order therefore matches
// them.
Where& Where::age(double years) {
    QString age = QStringLiteral("nl");
    for (const FullWidthForm& f : full_width_number_forms()) {
        age = QStringLiteral("replace(%1, ?, ?)").arg(age);
        params_ << QString(QChar(f.full_width)) << QString(QLatin1Char(f.ascii));
    }
    // CAST reads a text that begins with no number as 0; only an age that begins with one counts.
    clauses_ << QStringLiteral("EXISTS (SELECT 1 FROM (SELECT ltrim(%1, ' ') AS a) WHERE CAST(a AS REAL) = ? AND "
                               "(a GLOB '[0-9]*' OR a GLOB '[+-][0-9]*' OR a GLOB '.[0-9]*' OR a GLOB '[+-].[0-9]*'))")
                    .arg(age);
    // Bound after the loop, since the placeholder compared with CAST comes after all those of
    // replace().
    params_ << years;
    return *this;
}

// NULL <> '' is not true in SQL, so WithDoctor drops NULL doctors by itself, while WithoutDoctor
// must ask for them. The parentheses keep its OR together once sql() joins the clauses with AND.
Where& Where::presence(Presence p) {
    if (p == Presence::WithDoctor) clauses_ << QStringLiteral("sjys <> ''");
    else if (p == Presence::WithoutDoctor) clauses_ << QStringLiteral("(sjys = '' OR sjys IS NULL)");
    return *this;
}

// A period plus WithDoctor gives " WHERE bgrq >= ? AND bgrq < ? AND sjys <> ''" with two values;
// the leading blank lets callers append it straight to the table name.
QString Where::sql() const {
    return clauses_.isEmpty() ? QString() : QStringLiteral(" WHERE ") + clauses_.join(QStringLiteral(" AND "));
}

StatisticsStore::StatisticsStore(db::Connection& conn, Consolidated which)
    : conn_(conn), which_(which), table_(consolidated_table(which)) {}

QStringList StatisticsStore::wards() { return pick_lists::wards(conn_); }

QStringList StatisticsStore::doctors_of_ward(const QString& ward) { return pick_lists::doctors_of_ward(conn_, ward); }

QStringList StatisticsStore::patients_of(const QString& ward, const QString& doctor) {
    return pick_lists::first_column(conn_, QStringLiteral("SELECT DISTINCT hzxm FROM %1 WHERE bmmc = ? AND sjys = ? AND hzxm IS NOT NULL "
                                    "ORDER BY hzxm COLLATE %2")
                         .arg(table_, kPinyin),
                     {trim_blanks(ward), trim_blanks(doctor)});
}

db::Query StatisticsStore::rows(const Where& where, RowOrder order) const {
    return {QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                .arg(consolidated_columns(which_).join(QStringLiteral(", ")), table_, where.sql(), order_text(order)),
            where.params()};
}

db::Query StatisticsStore::by_test(const Where& where) const {
    return {QStringLiteral("SELECT jyxm_ms, COUNT(*) AS zjcs, SUM(sfzj) AS zje FROM %1%2 GROUP BY jyxm_ms "
                           "ORDER BY jyxm_ms")
                .arg(table_, where.sql()),
            where.params()};
}

// COALESCE puts NULL and empty names into one group. The outer SELECT lets the ORDER BY work on
// those merged names instead of the raw columns.
db::Query StatisticsStore::by_ward_doctor_test(const Where& where) const {
    return {QStringLiteral("SELECT bmmc, sjys, jyxm_ms, zjcs, zje FROM ("
                           "SELECT COALESCE(bmmc, '') AS bmmc, COALESCE(sjys, '') AS sjys, jyxm_ms, "
                           "COUNT(*) AS zjcs, SUM(sfzj) AS zje FROM %1%2 "
                           "GROUP BY COALESCE(bmmc, ''), COALESCE(sjys, ''), jyxm_ms) AS g ORDER BY %3, jyxm_ms")
                .arg(table_, where.sql(), group_order()),
            where.params()};
}

db::Query StatisticsStore::by_ward_doctor(const Where& where) const {
    return {QStringLiteral("SELECT bmmc, sjys, zje FROM ("
                           "SELECT COALESCE(bmmc, '') AS bmmc, COALESCE(sjys, '') AS sjys, SUM(sfzj) AS zje FROM %1%2 "
                           "GROUP BY COALESCE(bmmc, ''), COALESCE(sjys, '')) AS g ORDER BY %3")
                .arg(table_, where.sql(), group_order()),
            where.params()};
}

// SUM gives NULL when no sheet matches or none has a fee, and that becomes nullopt; a sum of 0 is
// still returned as a number.
std::optional<double> StatisticsStore::fee_total(const Where& where) {
    const QVariant sum = conn_.scalar(QStringLiteral("SELECT SUM(sfzj) FROM %1%2").arg(table_, where.sql()), where.params());
    if (!sum.isValid() || sum.isNull()) return std::nullopt;
    return sum.toDouble();
}

QString fee_total_line(std::optional<double> total) {
    if (!total || !std::isfinite(*total)) return {};
    return QStringLiteral("本期检验费总计：") + decimal_text(*total) + QStringLiteral("元");
}

}  // namespace vellidor::analysis

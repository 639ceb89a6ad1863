/*
 * Builds the SQL of the case analysis windows as statement text with its bound values, and runs
 * only the sheet count itself. The analysis type supplies the header and result tables, which are
 * joined on jydh. The comparison and its count share one patient condition and one parameter list,
 * so both select the same sheets.
 */
#include "analysis/case_analysis_store.h"

#include "common/antibiotic_classes.h"
#include "common/printed_mark.h"
#include "platform/db/connection.h"
#include "reports/result_sheet_report.h"

#include <QSqlQuery>

namespace vellidor::analysis::case_analysis {

namespace {

const QStringList& header_columns() {
    static const QStringList c{"jydh", "jyxm_ms", "hzxm", "nl",   "sy",  "xb",   "bmmc", "sjys",
                               "blh",  "bch",     "sjrq", "bgrq", "jyz", "lczd", "sjcl", "jdz"};
    return c;
}

// Any kind other than Qualitative gets the numeric list. Positions differ between the two: after
// the 16 header columns, xc is column 16 (from 0) for qualitative rows but 26 for numeric ones.
const QStringList& result_columns(CaseAnalysisKind kind) {
    static const QStringList numeric{"jyxm", "bsfh", "cdz", "dw", "dj", "bqts", "ts_yj", "jyxm_sm", "bz_st", "bz_en", "xc"};
    static const QStringList qualitative{"xc", "jyxm", "bsfh", "cdz"};
    return kind == CaseAnalysisKind::Qualitative ? qualitative : numeric;
}

// Both joined tables have a jydh, so a bare name would be ambiguous. Table T with jydh and nl
// gives "T.jydh, T.nl".
QString qualified(const QString& table, const QStringList& columns) {
    QStringList out;
    for (const QString& c : columns) out << table + QLatin1Char('.') + c;
    return out.join(QStringLiteral(", "));
}

// The patient's sheets in the period: a missing value matches a missing value (IS).
QString patient_where(const QString& h) {
    // The period is half-open: a sheet reported exactly at the end falls outside it, and one whose
    // bgrq is NULL matches no period.
    return QStringLiteral(" WHERE ") + h + QStringLiteral(".bgrq >= ? AND ") + h + QStringLiteral(".bgrq < ? AND ") + h +
           QStringLiteral(".bmmc IS ? AND ") + h + QStringLiteral(".hzxm IS ? AND ") + h + QStringLiteral(".sjys IS ?");
}

// Must keep the order of the placeholders in patient_where: from, until, ward, name, doctor.
QVariantList patient_params(const Period& period, const ComparedPatient& p) {
    return {period.from, period.until, p.ward, p.name, p.doctor};
}

}  // namespace

db::Query listing(const CaseAnalysisType& type, const Period& period, const CaseFilters& filters) {
    const db::TableName& table = type.test_type().header_table;
    db::Query q{QStringLiteral("SELECT * FROM ") + table.text() + QStringLiteral(" WHERE bgrq >= ? AND bgrq < ?"),
                {period.from, period.until},
                table,
                {},
                printed_marks()};
    q.search = true;
    // In the order name, ward, doctor.
    const QList<QPair<const char*, QString>> clauses{{"hzxm", filters.name}, {"bmmc", filters.ward}, {"sjys", filters.doctor}};
    for (const auto& [column, value] : clauses) {
        // Text and parameter are added together or not at all, so placeholders and values stay in
        // step: with only a ward given, " AND bmmc = ?" takes the third value.
        if (value.isEmpty()) continue;
        q.sql += QStringLiteral(" AND ") + QLatin1String(column) + QStringLiteral(" = ?");
        q.params << value;
    }
    q.sql += QStringLiteral(" ORDER BY rowid");
    return q;
}

db::Query sheet_rows(const CaseAnalysisType& type, const QString& jydh) {
    const TestType& t = type.test_type();
    // The fallback order; rowid settles rows with equal xc, so their order is stable.
    QString order = QStringLiteral("xc, rowid");
    // A susceptibility report decides first; the reprint's result-sheet member is looked up only
    // without one.
    if (!type.susceptibility_report.isEmpty()) {
        order = type.by_place_first ? QStringLiteral("xc, ") + antibiotic_class_order() + QStringLiteral(", rowid")
                                    : antibiotic_class_order() + QStringLiteral(", xc, rowid");
    } else if (const reports::ResultSheetMember* m = reports::find_result_sheet_member(t.reprint_report);
               m && m->order == reports::RowOrder::Stored) {
        order = QStringLiteral("rowid");
    }
    return {QStringLiteral("SELECT * FROM ") + t.result_table.text() + QStringLiteral(" WHERE jydh = ? ORDER BY ") + order,
            {jydh},
            t.result_table};
}

db::Query comparison_rows(CaseAnalysisKind kind, const CaseAnalysisType& type, const Period& period,
                      const ComparedPatient& patient) {
    const QString& h = type.test_type().header_table.text();
    const QString& b = type.test_type().result_table.text();
    // Ordering by jydh after bgrq keeps each sheet's rows together when two sheets share a report
    // time.
    return {QStringLiteral("SELECT ") + qualified(h, header_columns()) + QStringLiteral(", ") +
                qualified(b, result_columns(kind)) + QStringLiteral(" FROM ") + h + QStringLiteral(" INNER JOIN ") + b +
                QStringLiteral(" ON ") + h + QStringLiteral(".jydh = ") + b + QStringLiteral(".jydh") + patient_where(h) +
                QStringLiteral(" ORDER BY ") + h + QStringLiteral(".bgrq, ") + h + QStringLiteral(".jydh, ") + b +
                QStringLiteral(".xc"),
            patient_params(period, patient)};
}

// Reads the header table alone, without the join: sheets with 5, 2 and 0 result rows count as 3,
// while comparison_rows gives 7 rows from two of them.
int comparison_count(db::Connection& conn, const CaseAnalysisType& type, const Period& period,
                     const ComparedPatient& patient) {
    const QString& h = type.test_type().header_table.text();
    QSqlQuery q = conn.query(QStringLiteral("SELECT COUNT(*) FROM ") + h + patient_where(h), patient_params(period, patient));
    return q.next() ? q.value(0).toInt() : 0;
}

QString count_text(int count) { return QStringLiteral("共 ") + QString::number(count) + QStringLiteral("  次"); }

}  // namespace vellidor::analysis::case_analysis

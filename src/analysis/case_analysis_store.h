#pragma once

#include "analysis/case_analysis_catalogue.h"
#include "analysis/periods.h"
#include "analysis/statistics_store.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace vellidor::db {
class Connection;
}

namespace vellidor::analysis {

// The optional filters of a listing, each trimmed; an empty one does not narrow.
struct CaseFilters {
    QString name;
    QString ward;
    QString doctor;
    bool any() const { return !name.isEmpty() || !ward.isEmpty() || !doctor.isEmpty(); }
};

// The patient a comparison follows: the stored values of the sheet shown, a missing ward or
// doctor kept as missing, so that the sheet always finds itself.
struct ComparedPatient {
    QVariant name;
    QVariant ward;
    QVariant doctor;
};

// The statements of the case analysis windows; every value bound, table names from the catalogue.
namespace case_analysis {

// The type's sheets reported in the period, narrowed by the filters (name, ward, doctor), in the
// order they were saved; a search over the header table, whose rows a record set can tell (the
// printed mark aside).
db::Query listing(const CaseAnalysisType& type, const Period& period, const CaseFilters& filters = {});
// The result rows of one sheet over its result table, in the order its reprint prints them (the
// result-sheet member's, or the group's antibiotic classes), so that a row stands in the same
// place on the screen as on paper and the reprint lays out the rows shown.
db::Query sheet_rows(const CaseAnalysisType& type, const QString& jydh);

// The comparison rows: one per result row of each of the patient's sheets in the period, by
// report time, then test number, then item order.
db::Query comparison_rows(CaseAnalysisKind kind, const CaseAnalysisType& type, const Period& period,
                      const ComparedPatient& patient);
// The number of those sheets (a sheet without rows counts too). Throws db::DbError.
int comparison_count(db::Connection& conn, const CaseAnalysisType& type, const Period& period,
                     const ComparedPatient& patient);
// "共 3  次".
QString count_text(int count);

}  // namespace case_analysis

}  // namespace vellidor::analysis

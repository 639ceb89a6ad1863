#pragma once

#include "platform/db/table_name.h"
#include "platform/report/layout.h"
#include "platform/report/rowset.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace vellidor::db {
class Connection;
}

namespace vellidor::report {
class Designer;
}

namespace vellidor::reports {

// The susceptibility sheets (SusceptibilityReport): one antibiotic-susceptibility test of an
// organism group on one page layout. The page header carries the laboratory, the title, the
// patient block, the organism and the column headings twice; the antibiotic rows fill two
// columns under a heading per antibiotic class; the group's footer block (representative drugs,
// notes on choosing a drug, or nothing), the two times and the two signatures close the test.
// Before each row prints, "≤" and "≥" stand before its two breakpoints only where they are
// filled. The window that prints hands in the laboratory name and the telephone; the designers
// read no program state.

inline constexpr const char* kBacilliReport = "VS_gjJy_Rpt";
inline constexpr const char* kNonFermenterReport = "VS_FFxYm_Rpt";
inline constexpr const char* kEnterococciReport = "Vs_CqYm_Rpt";
inline constexpr const char* kStaphylococciReport = "Vs_PtYm_Rpt";
inline constexpr const char* kOtherOrganismReport = "VS_QtYm_Rpt";

// The five designers' names, bacilli first.
QStringList susceptibility_reports();

// The layout of a designer named by susceptibility_reports(), with its handlers. Throws
// std::invalid_argument for any other name.
report::Layout susceptibility_layout(const QString& designer);

// One print of a susceptibility sheet, as the window that prints hands it in beside the rows it
// read.
struct SusceptibilityPrint {
    QString report;  // one of susceptibility_reports()
    // The group's header and result tables: names from the caller's catalogue, never typed.
    db::TableName header_table;
    db::TableName result_table;
    QString lab_name;
    QString telephone;
};

// The print query: every header column of the sheet and the class, judgement, fee, both
// breakpoints, antibiotic and row number of each of its result rows, the sheet named by the one
// parameter (its header row's rowid), ordered by class and then row number (the enterococci
// sheet: row number, then class). Throws std::invalid_argument for a designer that is not one of
// the five.
QString susceptibility_print_query(const QString& report, const db::TableName& header_table,
                                   const db::TableName& result_table);

// The print rows of the sheet whose header row is the row header_rowid of what.header_table, read
// on conn in the window's print step (RecordPrint, common/record_print.h). Throws
// db::DbError.
report::RowSet read_susceptibility_rows(db::Connection& conn, const SusceptibilityPrint& what,
                                        const QVariant& header_rowid);

// The designer with the sheet's labels and rows set for its next showing: the rows as
// read_susceptibility_rows gives them, or as a window holds them (report::RowSet::from_record), in
// the group's order, laid out as they are.
report::Designer& prepare_susceptibility_sheet(const SusceptibilityPrint& what, report::RowSet rows);
// Shows the sheet as its designer's modal print preview; returns when the preview is closed.
void print_susceptibility_sheet(QWidget* parent, const SusceptibilityPrint& what, report::RowSet rows);

// Registers the five designers; register_report_designers() calls it.
void register_susceptibility_designers();

}  // namespace vellidor::reports

#pragma once

#include "platform/db/table_name.h"
#include "platform/report/rowset.h"
#include "reports/result_sheet_report.h"

#include <QString>
#include <optional>

class QWidget;

namespace vellidor::db {
class Connection;
}

namespace vellidor::report {
class Designer;
}

namespace vellidor::reports {

// One print of a result sheet, as the window that prints hands it in beside the rows it read.
struct ResultSheetPrint {
    QString report = kBiochemistrySheetReport;  // the member designer
    // The sheet's header and result tables: names from the caller's catalogue, never typed.
    db::TableName header_table;
    db::TableName result_table;
    QString lab_name;
    QString telephone;  // empty prints an empty telephone
    std::optional<QString> title;  // for this print only; none keeps the designed title
    // The line of the clinical meaning (Ls_YY) of the hepatitis sheet, for this print only:
    // the text the caller chose, " " or empty for an empty line; none leaves the line empty.
    std::optional<QString> clinical_meaning;
};

// The print query of a member's sheet: the 16 header columns and the member's result columns,
// one row per result row of the sheet whose header row's rowid is the one parameter, in the
// member's order. Throws std::invalid_argument when a table is missing (a fault of the program).
QString result_sheet_print_query(const ResultSheetMember& member, const db::TableName& header_table,
                                 const db::TableName& result_table);

// The print rows of the sheet whose header row is the row header_rowid of what.header_table,
// read on conn in the window's print step (RecordPrint, common/record_print.h). A sheet
// without result rows gives its header row alone where the member prints it so (see
// prepare_result_sheet). Throws db::DbError.
report::RowSet read_result_sheet_rows(db::Connection& conn, const ResultSheetPrint& what, const QVariant& header_rowid);

// The member designer with the sheet's labels and rows set for its next showing: the rows as
// read_result_sheet_rows gives them, or as a window holds them (report::RowSet::from_record), in
// the member's order, laid out as they are. A sheet without result rows is its header row alone,
// so it prints its header, times and signatures with no result line; no row at all prints the
// bare layout. Throws std::logic_error for a designer never registered.
report::Designer& prepare_result_sheet(const ResultSheetPrint& what, report::RowSet rows);

// Shows the sheet as the member's modal print preview, from which the user prints; returns when
// the preview is closed. Throws as prepare_result_sheet (the preview is then not shown).
void print_result_sheet(QWidget* parent, const ResultSheetPrint& what, report::RowSet rows);

}  // namespace vellidor::reports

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

// One print of a result sheet, as the window that prints hands it in.
struct ResultSheetPrint {
    QString report = kBiochemistrySheetReport;  // the member designer
    QString conn_str;                           // the database file
    // The sheet's header and result tables: names from the caller's catalogue, never typed.
    db::TableName header_table;
    db::TableName result_table;
    QString jydh;  // the test number exactly as the window holds it; always bound, never joined in
    QString lab_name;
    QString telephone;  // empty prints an empty telephone
    std::optional<QString> title;  // for this print only; none keeps the designed title
    // The line of the clinical meaning (Ls_YY) of the hepatitis sheet, for this print only:
    // the text the caller chose, " " or empty for an empty line; none leaves the line empty.
    std::optional<QString> clinical_meaning;
    // The sheet's rows as the window holds them (report::RowSet::from_record), in the member's
    // order, laid out as they are: the window has checked them against the file right before.
    // None reads sheet jydh from its tables.
    std::optional<report::RowSet> rows;
};

// What the one parameter of a print query names: the sheet's test number, or the rowid of its
// header row as a window's record set holds it.
enum class PrintedSheet { ByNumber, ByHeaderRow };

// The print query of a member's sheet: the 16 header columns and the member's result columns,
// one row per result row of the sheet that the one parameter names, in the member's order. By
// number, a result row without its header row prints only on a member that keeps such rows; by
// header row, only the rows of that header print. Throws std::invalid_argument when a table is
// missing (a fault of the program).
QString result_sheet_print_query(const ResultSheetMember& member, const db::TableName& header_table,
                                 const db::TableName& result_table, PrintedSheet key = PrintedSheet::ByNumber);

// The print rows of the sheet whose header row is the row header_rowid of what.header_table,
// read on conn: the window's connection, inside the transaction in which its record set found
// that row still the sheet it read (read_record_for_print), so the rows are that sheet's as the
// file holds them, never those of another sheet under its number. A sheet without result rows
// gives its header row alone where the member prints it so (see prepare_result_sheet). Throws
// db::DbError.
report::RowSet read_result_sheet_rows(db::Connection& conn, const ResultSheetPrint& what, const QVariant& header_rowid);

// The member designer with the sheet's labels and rows (what.rows, else read by number) set for
// its next showing. A sheet without result rows gets its header row alone, so it prints its
// header, times and signatures with no result line; a member without header_without_rows gets
// no row at all. Throws db::DbError when the rows cannot be read, std::logic_error for a
// designer never registered.
report::Designer& prepare_result_sheet(const ResultSheetPrint& what);

// Shows the sheet as the member's modal print preview, from which the user prints; returns when
// the preview is closed. Throws as prepare_result_sheet (the preview is then not shown).
void print_result_sheet(QWidget* parent, const ResultSheetPrint& what);

}  // namespace vellidor::reports

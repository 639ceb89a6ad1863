#pragma once

// The rows a test hands a print, read as a window's print step reads them: through the sheet's
// header row, as its record set would hold it.

#include "platform/db/table_name.h"
#include "platform/report/rowset.h"
#include "reports/result_sheet_print.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace vellidor::db {
class Connection;
}

namespace vellidor::reports {
struct SusceptibilityPrint;
}

namespace vellidor::test {

// The rowid of the first header row of sheet number in table; a null value, which names no row,
// where the table holds no such sheet.
QVariant header_rowid(db::Connection& conn, const db::TableName& table, const QString& number);

// The print rows of sheet number from the tables of what, read through its header row on a
// connection of the test's own to the file db.
report::RowSet sheet_rows(const QString& db, const reports::ResultSheetPrint& what, const QString& number);
report::RowSet sheet_rows(const QString& db, const reports::SusceptibilityPrint& what, const QString& number);

// A result sheet's print as its window hands it in: the request, and the rows its print step read.
struct SheetPrint {
    reports::ResultSheetPrint what;
    report::RowSet rows;
};

// The print what of sheet number, its rows read from the file db (sheet_rows).
SheetPrint with_rows(const QString& db, const reports::ResultSheetPrint& what, const QString& number);
// The member designer set for the print's next showing (reports::prepare_result_sheet).
report::Designer& prepare(const SheetPrint& print);
// The print shown as its preview (reports::print_result_sheet), seen through report::seam.
void show(const SheetPrint& print);
// The non-blank lines of the printed pages, blanks squeezed; empty when the PDF cannot be written.
QStringList printed_lines(const SheetPrint& print);

}  // namespace vellidor::test

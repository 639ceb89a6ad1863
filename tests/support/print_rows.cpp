/*
 * Reads the rows of one sheet for a print and turns a print back into text. Each sheet_rows opens
 * a short-lived connection, looks up the header's rowid and passes both to the reader for that
 * kind of sheet. with_rows keeps the rows beside their request, and prepare, show and
 * printed_lines hand on that stored pair without reading again.
 */
#include "print_rows.h"

#include "platform/db/connection.h"
#include "platform/report/designer.h"
#include "report_pdf_text.h"
#include "reports/susceptibility_report.h"

namespace vellidor::test {

QVariant header_rowid(db::Connection& conn, const db::TableName& table, const QString& number) {
    // An aggregate returns one row even when nothing matches, hence the null for an unknown
    // number.
    return conn.scalar(QStringLiteral("SELECT MIN(rowid) FROM %1 WHERE jydh = ?").arg(table.text()), {number});
}

report::RowSet sheet_rows(const QString& db, const reports::ResultSheetPrint& what, const QString& number) {
    db::Connection conn(db);
    return reports::read_result_sheet_rows(conn, what, header_rowid(conn, what.header_table, number));
}

report::RowSet sheet_rows(const QString& db, const reports::SusceptibilityPrint& what, const QString& number) {
    db::Connection conn(db);
    return reports::read_susceptibility_rows(conn, what, header_rowid(conn, what.header_table, number));
}

SheetPrint with_rows(const QString& db, const reports::ResultSheetPrint& what, const QString& number) {
    return {what, sheet_rows(db, what, number)};
}

report::Designer& prepare(const SheetPrint& print) { return reports::prepare_result_sheet(print.what, print.rows); }

void show(const SheetPrint& print) { reports::print_result_sheet(nullptr, print.what, print.rows); }

QStringList printed_lines(const SheetPrint& print) {
    QStringList lines;
    for (const QString& page : designer_pages(prepare(print))) lines << squeezed_lines(page);
    return lines;
}

}  // namespace vellidor::test

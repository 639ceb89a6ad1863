#pragma once

#include "analysis/periods.h"
#include "common/examination_types.h"
#include "platform/db/query.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

namespace vellidor::db {
class Connection;
}

namespace vellidor::analysis {

// What the cross-section record query needs to know of a copied sheet's own tables, found by
// the display name the copy carries. Only the sections with a fixed display name and a result
// table are opened there; the user-defined kinds have query windows of their own.
struct RecordSection {
    const TestType* type = nullptr;
    bool qualitative = false;  // shown in the qualitative grid (xc, jyxm, bsfh, cdz)
};
// The section of a display name (trimmed, exact); nothing when the record query opens no sheet
// of that name.
std::optional<RecordSection> record_section(const QString& display_name);

// The search of the record query: every criterion bound, the period on the stored report time.
struct RecordSearch {
    Period period;
    QString patient;  // each trimmed by the caller; empty adds no condition
    QString ward;
    QString doctor;
    QString sex;
};
// The statement listing the copied sheets of hz_sftj_rpt that meet the search, in display name,
// patient and report-time order.
db::Query record_search_query(const RecordSearch& search);
// The same copies, their columns given, in no order: the statement to read beside the list.
db::Query record_search_copies(const RecordSearch& search, const QString& columns);

// A sheet's header row and its result rows, read by test number; the record sources of the
// window's header and result data controls. The header's printed mark is its mark (db::Query).
db::Query sheet_header_query(const TestType& type, const QString& jydh);
// A sheet's header row by the rowid a record set that read it holds, once that record set has
// found it still the sheet it read (ListedSheets).
db::Query sheet_header_row_query(const TestType& type, const QVariant& rowid);
db::Query sheet_rows_query(const TestType& type, const QString& jydh);

// How many rows the reprint of the sheet whose header row is the row header_rowid would print:
// its result rows (a register's record, which has none, its one row). Read with the print's rows
// (RecordPrint, common/record_print.h). Throws db::DbError.
int sheet_print_rows(db::Connection& conn, const TestType& type, const QVariant& header_rowid);

}  // namespace vellidor::analysis

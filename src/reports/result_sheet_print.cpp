#include "reports/result_sheet_print.h"

#include "platform/db/connection.h"
#include "platform/report/report.h"

#include <QSqlQuery>
#include <stdexcept>

namespace vellidor::reports {

namespace {

const QStringList& header_columns() {
    static const QStringList c = {"jydh", "jyxm_ms", "hzxm", "NL",   "Sy",   "Xb",   "Bmmc", "SjYs",
                                  "Blh",  "BcH",     "SJrq", "BgRq", "JYz",  "LcZd", "SjCl", "JDz"};
    return c;
}

// A sheet prints from both its tables; a member without one is a fault of the program.
const QString& required_table(const db::TableName& table) {
    if (table.isEmpty()) throw std::invalid_argument("result sheet print: a table is missing");
    return table.text();
}

QString qualified(const QString& table, const QStringList& columns) {
    QStringList out;
    for (const QString& c : columns) out << table + QLatin1Char('.') + c;
    return out.join(QStringLiteral(", "));
}

// The member whose rows a print reads; a designer outside the family reads the biochemistry
// sheet's.
const ResultSheetMember& print_member(const QString& report) {
    const ResultSheetMember* member = find_result_sheet_member(report);
    return member ? *member : *find_result_sheet_member(QString::fromLatin1(kBiochemistrySheetReport));
}

}  // namespace

QString result_sheet_print_query(const ResultSheetMember& member, const db::TableName& header_table,
                                 const db::TableName& result_table) {
    const QString& h = required_table(header_table);
    const QString& b = required_table(result_table);
    // The order the rows were written in is the table's own row order.
    const QString order = member.order == RowOrder::Item ? QStringLiteral(".xc") : QStringLiteral(".rowid");
    return QStringLiteral("SELECT ") + qualified(h, header_columns()) + QStringLiteral(", ") +
           qualified(b, member.result_columns) + QStringLiteral(" FROM ") + h + QStringLiteral(" INNER JOIN ") + b +
           QStringLiteral(" ON ") + h + QStringLiteral(".jydh = ") + b + QStringLiteral(".jydh WHERE ") + h +
           QStringLiteral(".rowid = ? ORDER BY ") + b + order;
}

// For a sheet without result rows its header row alone, whose missing result columns tell the
// layout that there is no line to print, unless the member prints the empty query as it is.
report::RowSet read_result_sheet_rows(db::Connection& conn, const ResultSheetPrint& what, const QVariant& header_rowid) {
    const ResultSheetMember& member = print_member(what.report);
    QSqlQuery rows = conn.query(result_sheet_print_query(member, what.header_table, what.result_table), {header_rowid});
    report::RowSet set = report::RowSet::from_query(rows);
    if (!set.empty() || !member.header_without_rows) return set;

    const QString& header = required_table(what.header_table);
    QSqlQuery head = conn.query(QStringLiteral("SELECT ") + header_columns().join(QStringLiteral(", ")) +
                                    QStringLiteral(" FROM ") + header + QStringLiteral(" WHERE rowid = ?"),
                                {header_rowid});
    report::RowSet header_row = report::RowSet::from_query(head);
    return header_row.empty() ? set : header_row;
}

report::Designer& prepare_result_sheet(const ResultSheetPrint& what, report::RowSet rows) {
    report::Designer& d = report::designer(what.report);
    if (what.title) d.set_label(QStringLiteral("L_BT"), *what.title);
    if (what.clinical_meaning) d.set_label(QStringLiteral("Ls_YY"), *what.clinical_meaning);
    d.set_label(QStringLiteral("l_gsmc"), what.lab_name);
    d.set_label(QStringLiteral("L_phone"), what.telephone);
    d.set_rows(std::move(rows));
    return d;
}

void print_result_sheet(QWidget* parent, const ResultSheetPrint& what, report::RowSet rows) {
    prepare_result_sheet(what, std::move(rows)).show_preview(parent);
}

}  // namespace vellidor::reports

#include "reports/result_sheet_print.h"

#include "platform/db/connection.h"
#include "platform/report/report.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <stdexcept>

namespace vellidor::reports {

namespace {

const QStringList& header_columns() {
    static const QStringList c = {"jydh", "jyxm_ms", "hzxm", "NL",   "Sy",   "Xb",   "Bmmc", "SjYs",
                                  "Blh",  "BcH",     "SJrq", "BgRq", "JYz",  "LcZd", "SjCl", "JDz"};
    return c;
}

const QStringList& result_columns() {
    static const QStringList c = {"JYxM", "BsFH",   "Cdz",   "Dw",    "Dj", "BQTS",
                                  "TS_YJ", "JyXm_Sm", "BZ_St", "BZ_En", "xc", "beishu"};
    return c;
}

const QString& checked_table(const QString& table) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(table).hasMatch())
        throw std::invalid_argument("result sheet print: not a table name: " + table.toStdString());
    return table;
}

QString qualified(const QString& table, const QStringList& columns) {
    QStringList out;
    for (const QString& c : columns) out << table + QLatin1Char('.') + c;
    return out.join(QStringLiteral(", "));
}

// The print-data rows; for a sheet without result rows its header row alone, whose missing
// result columns tell the layout that there is no line to print, unless the member prints the
// empty query as it is.
report::RowSet read_print_rows(const ResultSheetPrint& what) {
    db::Connection conn(what.conn_str);
    QSqlQuery rows = conn.query(result_sheet_print_query(what.header_table, what.result_table), {what.jydh});
    report::RowSet set = report::RowSet::from_query(rows);
    if (!set.empty()) return set;
    const ResultSheetMember* member = find_result_sheet_member(what.report);
    if (member && !member->header_without_rows) return set;

    const QString& header = checked_table(what.header_table);
    QSqlQuery head = conn.query(QStringLiteral("SELECT ") + header_columns().join(QStringLiteral(", ")) +
                                    QStringLiteral(" FROM ") + header + QStringLiteral(" WHERE jydh = ?"),
                                {what.jydh});
    const report::RowSet heads = report::RowSet::from_query(head);
    if (heads.empty()) return set;
    QVariantList first;
    for (int c = 0; c < heads.columns().size(); ++c) first << heads.value(0, c);
    return report::RowSet(heads.columns(), {first});
}

}  // namespace

QString result_sheet_print_query(const QString& header_table, const QString& result_table) {
    const QString& h = checked_table(header_table);
    const QString& b = checked_table(result_table);
    return QStringLiteral("SELECT ") + qualified(h, header_columns()) + QStringLiteral(", ") +
           qualified(b, result_columns()) + QStringLiteral(" FROM ") + h + QStringLiteral(" INNER JOIN ") + b +
           QStringLiteral(" ON ") + h + QStringLiteral(".jydh = ") + b + QStringLiteral(".jydh WHERE ") + b +
           QStringLiteral(".jydh = ? ORDER BY ") + b + QStringLiteral(".xc");
}

report::Designer& prepare_result_sheet(const ResultSheetPrint& what) {
    report::Designer& d = report::designer(what.report);
    // Rows first: when they cannot be read, no caption set here outlives this print.
    report::RowSet rows = read_print_rows(what);
    if (what.title) d.set_label(QStringLiteral("L_BT"), *what.title);
    d.set_label(QStringLiteral("l_gsmc"), what.lab_name);
    d.set_label(QStringLiteral("L_phone"), what.telephone);
    d.set_connection_string(what.conn_str);
    d.set_rows(std::move(rows));
    return d;
}

void print_result_sheet(QWidget* parent, const ResultSheetPrint& what) { prepare_result_sheet(what).show_preview(parent); }

bool render_result_sheet_pdf(const ResultSheetPrint& what, const QString& path) {
    return prepare_result_sheet(what).render_pdf(path);
}

}  // namespace vellidor::reports

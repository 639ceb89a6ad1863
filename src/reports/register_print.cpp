/*
 * Prints one register record in three steps: its row is read by rowid, the row and the caller's
 * texts are set on the designer, and the modal preview is shown. The caller carries the row from
 * the first step to the others, so the preview prints what was read then and does not query again.
 */
#include "reports/register_print.h"

#include "platform/db/connection.h"
#include "platform/dbfiles/db_error.h"
#include "platform/report/report.h"

#include <QSqlQuery>

namespace vellidor::reports {

namespace {

QString record_sql(const db::TableName& table) { return QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(table.text()); }

}  // namespace

report::RowSet read_register_record(db::Connection& conn, const db::TableName& table, const QVariant& rowid) {
    QSqlQuery row = conn.query(record_sql(table), {rowid});
    return report::RowSet::from_query(row);
}

report::Designer& prepare_register_sheet(const RegisterPrint& what, report::RowSet row) {
    // None where the window's record stood: nothing is printed.
    if (row.empty())
        throw db::changed_elsewhere(QStringLiteral("打印"), record_sql(what.table));
    // Looked up only after the row check, so a missing record leaves the designer's labels and
    // rows untouched.
    report::Designer& d = report::designer(what.report);
    if (what.title) d.set_label(QStringLiteral("L_BT"), *what.title);
    if (what.result_caption) d.set_label(QStringLiteral("L_JYJG"), *what.result_caption);
    d.set_label(QStringLiteral("l_gsmc"), what.heading);
    if (what.telephone) d.set_label(QStringLiteral("L_phone"), *what.telephone);
    d.set_rows(std::move(row));
    return d;
}

void print_register_sheet(QWidget* parent, const RegisterPrint& what, report::RowSet row) {
    prepare_register_sheet(what, std::move(row)).show_preview(parent);
}

}  // namespace vellidor::reports

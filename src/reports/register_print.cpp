#include "reports/register_print.h"

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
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

report::Designer& prepare_register_sheet(const RegisterPrint& what) {
    report::Designer& d = report::designer(what.report);
    // The row first: when it cannot be read, no caption set here outlives this print.
    report::RowSet rows;
    if (what.rows) {
        rows = *what.rows;
    } else {
        db::Connection conn(what.conn_str);
        rows = read_register_record(conn, what.table, what.rowid);
    }
    // None where the window's record stood: nothing is printed.
    if (rows.empty())
        throw db::DbError(QStringLiteral("打印"), record_sql(what.table), QString::fromUtf8(db::kChangedElsewhereSentence));
    if (what.title) d.set_label(QStringLiteral("L_BT"), *what.title);
    if (what.result_caption) d.set_label(QStringLiteral("L_JYJG"), *what.result_caption);
    d.set_label(QStringLiteral("l_gsmc"), what.heading);
    if (what.telephone) d.set_label(QStringLiteral("L_phone"), *what.telephone);
    d.set_connection_string(what.conn_str);
    d.set_rows(std::move(rows));
    return d;
}

void print_register_sheet(QWidget* parent, const RegisterPrint& what) {
    prepare_register_sheet(what).show_preview(parent);
}

}  // namespace vellidor::reports

#include "reports/register_print.h"

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/report/report.h"

#include <QSqlQuery>

namespace vellidor::reports {

report::Designer& prepare_register_sheet(const RegisterPrint& what) {
    report::Designer& d = report::designer(what.report);
    // The row first: when it cannot be read, no caption set here outlives this print.
    db::Connection conn(what.conn_str);
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(what.table.text());
    QSqlQuery row = conn.query(sql, {what.rowid});
    report::RowSet rows = report::RowSet::from_query(row);
    // Another record, or none, where the window's stood: nothing of it is printed.
    if (rows.empty()) throw db::DbError(QStringLiteral("打印"), sql, QString::fromUtf8(db::kChangedElsewhereSentence));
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

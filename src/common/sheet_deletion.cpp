#include "common/sheet_deletion.h"

#include "common/examination_types.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"

namespace vellidor {

namespace {

// The copy of the number in the consolidated table the header table is copied into; nothing
// where it is copied nowhere (the pathology register) or the number is empty.
void delete_copy(db::Connection& conn, const db::TableName& header, const QVariant& jydh) {
    const TestType* type = test_type_by_header_table(header.text());
    const QString copy = type ? consolidated_table(type->consolidated) : QString();
    if (copy.isEmpty() || jydh.isNull() || jydh.toString().isEmpty()) return;
    conn.exec(QStringLiteral("DELETE FROM %1 WHERE jydh = ?").arg(copy), {jydh});
}

}  // namespace

void delete_sheet(db::Connection& conn, const db::TableName& header, const db::TableName& result,
                  const db::RowMatch& header_as_read) {
    db::Transaction tx(conn);
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(header.text(), header_as_read.where);
    const QVariant jydh = conn.scalar(
        QStringLiteral("SELECT jydh FROM %1 WHERE %2").arg(header.text(), header_as_read.where), header_as_read.params);
    if (conn.exec(sql, header_as_read.params) != 1)
        throw db::DbError(QStringLiteral("删除记录"), sql, QString::fromUtf8(db::kChangedElsewhereSentence));
    if (!result.isEmpty()) conn.exec(QStringLiteral("DELETE FROM %1 WHERE jydh = ?").arg(result.text()), {jydh});
    delete_copy(conn, header, jydh);
    tx.commit();
}

void delete_register_record(db::Connection& conn, const db::TableName& table, const db::RowMatch& record) {
    delete_sheet(conn, table, db::TableName(), record);
}

}  // namespace vellidor

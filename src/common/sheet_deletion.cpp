#include "common/sheet_deletion.h"

#include "common/test_types.h"
#include "platform/db/connection.h"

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

int delete_sheet(db::Connection& conn, const db::TableName& header, const db::TableName& result, const QString& jydh) {
    db::Transaction tx(conn);
    if (!result.isEmpty()) conn.exec(QStringLiteral("DELETE FROM %1 WHERE jydh = ?").arg(result.text()), {jydh});
    const int headers = conn.exec(QStringLiteral("DELETE FROM %1 WHERE jydh = ?").arg(header.text()), {jydh});
    delete_copy(conn, header, jydh);
    tx.commit();
    return headers;
}

int delete_sheet(db::Connection& conn, const TestType& type, const QString& jydh) {
    return delete_sheet(conn, type.header_table, type.result_table, jydh);
}

bool delete_register_record(db::Connection& conn, const db::TableName& table, const QVariant& rowid) {
    db::Transaction tx(conn);
    const QVariant jydh = conn.scalar(QStringLiteral("SELECT jydh FROM %1 WHERE rowid = ?").arg(table.text()), {rowid});
    const int deleted = conn.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(table.text()), {rowid});
    if (deleted > 0) delete_copy(conn, table, jydh);
    tx.commit();
    return deleted > 0;
}

}  // namespace vellidor

#include "common/sheet_deletion.h"

#include "common/examination_types.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/dbfiles/db_error.h"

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

void delete_sheet(db::Recordset& header, const db::TableName& result) {
    db::Connection& conn = header.connection();
    db::Transaction tx(conn);
    // The number as read: the row goes only while it still holds it.
    const std::optional<QVector<QVariant>> read = header.has_current() ? header.row_as_read(header.position()) : std::nullopt;
    const QVariant jydh = read ? read->value(header.field_index(QStringLiteral("jydh"))) : QVariant();
    header.delete_current_now();
    if (!result.isEmpty()) conn.exec(QStringLiteral("DELETE FROM %1 WHERE jydh = ?").arg(result.text()), {jydh});
    delete_copy(conn, header.table(), jydh);
    tx.commit();
}

void delete_register_record(db::Recordset& record) { delete_sheet(record, db::TableName()); }

}  // namespace vellidor

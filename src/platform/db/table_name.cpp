/*
 * Checks names against one pattern, the const char* constructor delegating to the QString one so
 * that both throw alike.
 */
#include "platform/db/table_name.h"

#include "platform/dbfiles/db_error.h"

#include <QRegularExpression>

namespace vellidor::db {

bool TableName::is_plain(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

TableName::TableName(const QString& name) : name_(name) {
    // The pattern needs at least one character, so without the isEmpty test an empty name would
    // throw.
    if (!name_.isEmpty() && !is_plain(name_))
        throw DbError(QStringLiteral("检查表名"), {}, QStringLiteral("表名不合法：“%1”").arg(name_));
}

TableName::TableName(const char* name) : TableName(QString::fromUtf8(name)) {}

}  // namespace vellidor::db

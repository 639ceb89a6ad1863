#include "platform/db/table_name.h"

#include "platform/db/db_error.h"

#include <QRegularExpression>

namespace vellidor::db {

TableName::TableName(const QString& name) : name_(name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!name_.isEmpty() && !plain.match(name_).hasMatch())
        throw DbError(QStringLiteral("检查表名"), {}, QStringLiteral("表名不合法：“%1”").arg(name_));
}

TableName::TableName(const char* name) : TableName(QString::fromUtf8(name)) {}

}  // namespace vellidor::db

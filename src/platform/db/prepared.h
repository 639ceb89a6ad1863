#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

struct sqlite3;

namespace vellidor::db {

class Connection;

// A statement prepared once and run for many rows, each with its own bound values. Every
// failure throws DbError carrying what was being done, the statement and the driver's text.
class Prepared {
public:
    Prepared(Connection& conn, QString sql, QString doing = QStringLiteral("执行语句"));  // throws DbError
    void run(const QVariantList& values);  // throws DbError

private:
    QSqlQuery q_;
    sqlite3* handle_;
    QString sql_;
    QString doing_;
};

}  // namespace vellidor::db

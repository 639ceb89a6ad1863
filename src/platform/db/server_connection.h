#pragma once

#include <QString>
#include <optional>

namespace vellidor::db {

// A test of a connection to a SQL Server database through ODBC, for the server-connection
// settings: it opens a connection of its own, tries it and closes it, so no caller holds one.

// What the connection test is tried with, as typed.
struct ServerLogin {
    QString server;
    QString user;
    QString password;
    QString database;
};

// The ODBC connection string for the SQL Server driver, each value inside braces so that no
// value can add or change a setting; nothing when a value cannot be put there safely (a closing
// brace or a control character).
std::optional<QString> server_connect_string(const ServerLogin& login);

// Opens and closes a connection with these settings through the given Qt SQL driver, waiting
// at most a few seconds for the server. True when the connection opened.
bool try_server_connection(const ServerLogin& login, const QString& sql_driver = QStringLiteral("QODBC"));

}  // namespace vellidor::db

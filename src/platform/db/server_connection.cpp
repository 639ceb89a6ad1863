#include "platform/db/server_connection.h"

#include <QAtomicInteger>
#include <QSqlDatabase>

namespace vellidor::db {

namespace {

// The SQL Server driver as unixODBC knows it (Debian's tdsodbc registers it by this name).
const char* const kOdbcDriver = "FreeTDS";
// Seconds the test waits for the server before it gives up.
constexpr int kLoginTimeoutSeconds = 5;

QAtomicInteger<int> g_next_test{0};

bool can_brace(const QString& value) {
    for (const QChar c : value)
        if (c == u'}' || c.category() == QChar::Other_Control) return false;
    return true;
}

QString braced(const QString& value) { return u'{' + value + u'}'; }

}  // namespace

std::optional<QString> server_connect_string(const ServerLogin& login) {
    for (const QString* v : {&login.server, &login.user, &login.password, &login.database})
        if (!can_brace(*v)) return std::nullopt;
    // A fixed protocol version: left to probe, the driver retries versions and its last attempt
    // ignores the login timeout, so a server that accepts and never answers would hang the test.
    return QStringLiteral("DRIVER={%1};SERVER=%2;UID=%3;PWD=%4;DATABASE=%5;TDS_Version=7.4;ClientCharset=UTF-8;")
        .arg(QString::fromUtf8(kOdbcDriver), braced(login.server), braced(login.user), braced(login.password),
             braced(login.database));
}

bool try_server_connection(const ServerLogin& login, const QString& sql_driver) {
    const auto connect_string = server_connect_string(login);
    if (!connect_string || !QSqlDatabase::isDriverAvailable(sql_driver)) return false;
    const QString name = QStringLiteral("vellidor_server_test_%1").arg(g_next_test.fetchAndAddRelaxed(1));
    bool opened = false;
    {
        QSqlDatabase server = QSqlDatabase::addDatabase(sql_driver, name);
        server.setDatabaseName(*connect_string);
        server.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1")
                                     .arg(kLoginTimeoutSeconds));
        opened = server.open();
        server.close();
    }
    QSqlDatabase::removeDatabase(name);
    return opened;
}

}  // namespace vellidor::db

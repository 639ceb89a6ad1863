#pragma once

#include "platform/windows/windows.h"

#include <QString>
#include <optional>

class QLineEdit;

namespace vellidor {
class DataControl;
}

namespace vellidor::app {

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

// The server-connection settings: server, user and database kept in data_link (the password is
// typed for the test and never stored), and a test connection with them.
class ServerSettingsDialog : public windows::WorkWindow {
    Q_OBJECT
public:
    explicit ServerSettingsDialog(QWidget* parent = nullptr);
    // The Qt SQL driver the test goes through; tests name one that is missing.
    void set_sql_driver(const QString& driver) { sql_driver_ = driver; }

protected:
    void keyPressEvent(QKeyEvent* event) override;  // Esc is 返回

private:
    void load();
    void try_connection();
    void confirm();

    DataControl* data_link_ = nullptr;
    QLineEdit* txtServer_ = nullptr;
    QLineEdit* txtUID_ = nullptr;
    QLineEdit* txtPWD_ = nullptr;
    QLineEdit* txtDatabase_ = nullptr;
    QString sql_driver_ = QStringLiteral("QODBC");
};

}  // namespace vellidor::app

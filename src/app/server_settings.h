#pragma once

#include "platform/windows/windows.h"

#include <QString>
#include <optional>

class QLineEdit;

namespace vellidor {
class DataControl;
}

namespace vellidor::app {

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

#pragma once

#include "platform/datacontrol/datacontrol.h"

#include <QDialog>
#include <QTime>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vellidor::bar {
class Bar;
}

namespace vellidor::app {

// The status-bar text a login writes: hospital, user and the time of the login.
QString login_status_text(const QString& hospital, const QString& user, const QTime& time);

// frmLogin: the last step of start-up, modal over the main window. 确认 checks the name and the
// password against wq_pass, stores the login, applies the user's rights to the main window's bar
// and closes; 取消 (or Esc) ends the program. Nothing else closes it.
class FrmLogin : public QDialog {
    Q_OBJECT
public:
    FrmLogin(bar::Bar& bar, QWidget* parent = nullptr);

    // Fills the name list with the users of wq_pass.
    void combo_load();

    QComboBox* name_box() const { return C_NA_; }
    QLineEdit* password_box() const { return txtPassword_; }
    QPushButton* ok_button() const { return CmdOK_; }
    QPushButton* cancel_button() const { return Cmdcancel_; }

    void reject() override;  // Esc: the same as 取消

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void on_ok();
    void on_cancel();
    void check_user();

    bar::Bar& bar_;
    QComboBox* C_NA_;
    QLineEdit* txtPassword_;
    QPushButton* CmdOK_;
    QPushButton* Cmdcancel_;
    DataControl Adodc1_;
};

}  // namespace vellidor::app

#pragma once

#include <QString>
#include <optional>

class QTextStream;

namespace vellidor::app {

// The administrator a new database is made with.
struct AdminAccount {
    QString name;
    QString password;
};

// Takes the administrator's name and password from VELLIDOR_ADMIN_NAME /
// VELLIDOR_ADMIN_PASSWORD or else asks on the terminal (the password twice, not echoed). Says on
// err why, and gives nothing, when the password is empty or the two typed differ.
std::optional<AdminAccount> ask_admin_account(QTextStream& err);

// Creates the database at path with the administrator of ask_admin_account. An empty password
// is refused and no file is created.
// Returns the process exit status and prints what happened.
int init_db_command(const QString& path);

}  // namespace vellidor::app

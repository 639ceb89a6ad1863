#pragma once

#include "platform/db/query.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace vellidor::db {
class Connection;
}

namespace vellidor::reference {

// The statements of the login and of the server-connection settings over the tables they keep
// (wq_pass, data_link). Widget-free: the windows run the record sources through their data
// controls.

// The names the login offers: each once, in the table's stored order; rows without a name, or
// with an empty one, are not offered. Throws db::DbError.
QStringList login_names(db::Connection& conn);

// Every user, by name: the login's data control while nothing has been typed (read-only).
db::Query all_users();
// The rows of the typed name, found without regard to letter case, in stored order; the name is
// a bound value, taken as typed.
db::Query users_named(const QString& typed);

// The server-connection settings, in stored order (the dialog works on the first row and
// writes it back to data_link).
db::Query server_link();

}  // namespace vellidor::reference

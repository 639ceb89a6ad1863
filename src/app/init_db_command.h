#pragma once

#include <QString>

namespace vellidor::app {

// Creates the database at path, taking the administrator's name and password from
// VELLIDOR_ADMIN_NAME / VELLIDOR_ADMIN_PASSWORD or else asking on the terminal. An empty
// password is refused and no file is created.
// Returns the process exit status and prints what happened.
int init_db_command(const QString& path);

}  // namespace vellidor::app

#pragma once

#include <QString>

namespace vellidor::db {

class Connection;

// Runs a script of several SQL statements on the file's raw connection (schema and seed text).
// Throws DbError.
void run_script(Connection& conn, const QString& script);

}  // namespace vellidor::db

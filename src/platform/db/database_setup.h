#pragma once

#include <QString>

namespace vellidor::db {

// Creates a new database file from the bundled schema and seed rows, with one administrator
// holding every right. Refuses to overwrite an existing file. Throws DbError.
void create_database(const QString& path, const QString& admin_name, const QString& admin_password);

// Runs a script of several SQL statements on the file's raw connection (schema and seed text).
void run_script(class Connection& conn, const QString& script);

// The number of rights columns of wq_pass (t1 .. t44).
inline constexpr int kRightsCount = 44;

}  // namespace vellidor::db

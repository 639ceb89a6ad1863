#pragma once

#include <QString>

namespace vellidor {

// The number of rights columns of wq_pass (t1 .. t44).
inline constexpr int kRightsCount = 44;

// Creates a new database file from the bundled schema and seed rows, with one administrator
// holding every right. Refuses to overwrite an existing file, an empty administrator name and
// an empty password. Throws db::DbError.
void create_database(const QString& path, const QString& admin_name, const QString& admin_password);

}  // namespace vellidor

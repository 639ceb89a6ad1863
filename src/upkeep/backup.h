#pragma once

// The backup of the database file while other stations work on it.

#include "platform/db/db_error.h"

#include <QList>
#include <QString>

namespace vellidor::db {
class Connection;
}

namespace vellidor::upkeep {

// A consistent copy of the open database (SQLite's online backup, not a file copy) written to
// target, replacing a file of that name only once the copy is complete. The copy has the
// database file's permissions. Partial copies of target that a stopped backup left are removed
// first; one that another station is writing now stays, and so does one of which that cannot be
// told (it cannot be opened, say): why is returned for each of these, for the user. Throws
// db::DbError.
QList<db::DbError> backup_database(db::Connection& conn, const QString& target);

}  // namespace vellidor::upkeep

#pragma once

#include <QString>

namespace vellidor::upkeep {

// True when path is the database file itself or one of the files SQLite keeps beside it
// (-wal, -shm, -journal): by name, following symbolic links, or by identity (device and inode),
// as a hard link is, whatever its name.
bool is_database_file(const QString& database, const QString& path);

}  // namespace vellidor::upkeep

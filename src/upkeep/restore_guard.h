#pragma once

#include "upkeep/outcomes.h"

#include <QString>
#include <memory>

namespace vellidor::db {
class RawDatabase;
}

namespace vellidor::upkeep {

// Held by a restore from the moment its file is chosen until it has ended: one restore of the
// database at a time, whichever station runs it. It is SQLite's exclusive lock on a file of its
// own beside the database (database + ".restoring", left there empty: a name removed while
// another station waits on it would let a third take a new file of that name), which the system
// gives up should the program die. Taking it waits as long as a station waits for a lock, and is
// refused as Restoring when another restore still holds it. Once held, no other restore is
// using a working file, so what stopped restores left beside the database is removed, sparing
// chosen should it be one of them. Throws RestoreRefused, or db::DbError where the file cannot be
// made or locked.
class RestoreGuard {
public:
    RestoreGuard(const QString& database, const QString& chosen);
    ~RestoreGuard();
    RestoreGuard(const RestoreGuard&) = delete;
    RestoreGuard& operator=(const RestoreGuard&) = delete;

private:
    std::unique_ptr<db::RawDatabase> held_;
};

}  // namespace vellidor::upkeep

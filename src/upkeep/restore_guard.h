#pragma once

#include "upkeep/outcomes.h"

#include <QString>
#include <memory>

namespace vellidor::db {
class RawDatabase;
}

namespace vellidor::upkeep {

// The file whose lock a restore holds, beside the database.
inline constexpr char kGuardTag[] = ".restoring";

// Held by a restore while it checks the file chosen and while it replaces the database, never
// while a message waits for a person: one restore of the database at a time, whichever station
// runs it. It is SQLite's exclusive lock on a file of its own beside the database (database +
// ".restoring", left there: a name removed while another station waits on it would let a third
// take a new file of that name), which the system gives up should the program die. Whoever made
// that file, whatever its mode, it is taken as it lies there: never changed, removed or made
// again over. Taking it waits as long as a station waits for a lock, and is refused as Restoring
// when another restore still holds it. Throws RestoreRefused, or db::DbError where the file
// cannot be made, opened or locked: one this user may only read (it would lock nothing) is
// refused naming it and the right; something else in its place (a folder, a link, a file with a
// second name, one that is no lock file of the program's) is named as what it is, and never
// opened: the lock opens, writes and checkpoints no other file.
class RestoreGuard {
public:
    explicit RestoreGuard(const QString& database);
    ~RestoreGuard();
    RestoreGuard(const RestoreGuard&) = delete;
    RestoreGuard& operator=(const RestoreGuard&) = delete;

    // Where the file locked is no longer the one under its name (removed by hand, say, and another
    // station's restore may hold a new one made there), locks the file under the name now, as
    // taking the guard does. Throws as the constructor does.
    void hold_on();

private:
    void take();

    QString path_;
    QString database_;
    std::unique_ptr<db::RawDatabase> held_;
};

}  // namespace vellidor::upkeep

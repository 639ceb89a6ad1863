#pragma once

// The restore of the database file while other stations work on it: the chosen file checked
// (restore_checks.h), then put in place.

#include "platform/dbfiles/db_error.h"
#include "upkeep/outcomes.h"
#include "upkeep/restore_checks.h"
#include "upkeep/restore_seam.h"
#include "upkeep/working_file.h"

#include <QString>
#include <functional>

namespace vellidor::upkeep {

// What replace_database lets its caller hear: step, where given, what the restore does or
// waits for at each of its steps that may take more than a moment, in words for the user (again
// and again while it waits for a station still reading the contents from before), so that a
// window may show them and stay drawn; replacing, where given, the moment everything is ready and
// the database's write lock held, right before the database is written (the station lets go of
// its own connection then: a restore that fails before it leaves the station as it was).
struct RestoreSteps {
    std::function<void(const QString& doing_now)> step;
    std::function<void()> replacing;
};

// Puts the checked copy (prepare_restore) in place of the database's contents, while the
// other stations go on writing before and after, in this order, under the restore's lock
// (RestoreGuard, waited for as long as a station waits for a lock; given up before it returns):
// 1. The present contents are kept from one state of the database (KeptCopy), unlocked.
// 2. The database's write lock is taken, and the kept copy is brought to the database as it
//    stands then and named database + ".bak-<time>", whole and on the disk.
// 3. The copy's pages replace the database's in one transaction, which gives the lock up.
// 4. The replaced pages are copied from the log into the file, the stations writing on.
// Another station's write lands before the lock (and is in the kept file) or after it (in the
// restored contents), or waits for the lock and is refused when its busy timeout runs out. Under
// the lock the checked copy is marked as put in place of the database as it stands then
// (db::mark_file_replaced), so every row a station read before counts as read before the
// replacement. The checked copy goes, whatever happens. Returns the kept file's path.
// Throws RestoreRefused or db::DbError when it fails before the replacing transaction (also when
// another station holds the write lock longer than the busy timeout, or another restore the
// restore's lock, its file removed and made again meanwhile): the database is then as it was and
// nothing is kept. Once the mark or the replacing transaction has failed, its own report does not
// say what the file holds: the database is read afresh, by a connection of its own after the
// restore's are closed, and RestoreFailed says what it holds; the kept file is removed only when
// that is the old contents and no commit is left in the log that a later opening could bring back.
QString replace_database(const QString& database, WorkingFile checked_copy, const RestoreSteps& steps = {});

}  // namespace vellidor::upkeep

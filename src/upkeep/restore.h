#pragma once

// The restore of the database file while other stations work on it.

#include "platform/db/db_error.h"
#include "upkeep/restore_checks.h"
#include "upkeep/outcomes.h"
#include "upkeep/database_files.h"

#include <QString>
#include <functional>

namespace vellidor::upkeep {

// Puts the checked copy (prepare_restore) in place of the database's contents, while the
// other stations go on writing before and after, in this order:
// 1. check_opens: a copy the program could not work on is refused (RestoreRefused), nothing
//    changed.
// 2. The present contents are kept from one state of the database (KeptCopy), unlocked.
// 3. The database's write lock is taken, and the kept copy is brought to the database as it
//    stands then and named database + ".bak-<time>", whole and on the disk.
// 4. The copy's pages replace the database's in one transaction, which gives the lock up.
// 5. The replaced pages are copied from the log into the file, the stations writing on.
// Another station's write lands before the lock (and is in the kept file) or after it (in the
// restored contents), or waits for the lock and is refused when its busy timeout runs out. Under
// the lock the checked copy is marked as put in place of the database as it stands then
// (db::mark_file_replaced), so every row a station read before counts as read before the
// replacement. Removes the checked copy once it is in place. Returns the kept file's path.
// Throws RestoreRefused or db::DbError when it fails before the replacing transaction (also when
// another station holds the write lock longer than the busy timeout): the database is then as
// it was and nothing is kept. Once the mark or the replacing transaction has failed, its own
// report does not say what the file holds: the database is read afresh, by a connection of its
// own after the restore's are closed, and RestoreFailed says what it holds; the kept file is
// removed only when that is the old contents and no commit is left in the log that a later
// opening could bring back. step, where given, hears what the restore does or waits for at each
// of its steps that may take more than a moment, in words for the user (again and again while
// it waits for a station still reading the contents from before): a window may show them and
// stay drawn.
QString replace_database(const QString& database, const QString& checked_copy,
                         const std::function<void(const QString& doing_now)>& step = {});

// Removes a checked copy that will not be used, with SQLite's companion files.
void discard_copy(const QString& path);

// Test seam, for tests alone: a race with the restore cannot be tested without its moments.
namespace test_seam {

// Called by replace_database with the kept file's path while it holds the database's write
// lock, once the present contents are kept and before the checked copy is marked and copied in:
// a test may try another connection's write then, or fail the disk. An empty function (the
// default, and the program's) is not called.
void set_between_copies(std::function<void(const QString& kept)> hook);
// Runs the function set, if any.
void between_copies(const QString& kept);

// The moments a restore holds no write lock of the database: once replace_database has kept the
// present contents and before it takes the lock, and once the chosen contents are committed and
// before they are copied from the log into the file. A test may have another station write
// then, without waiting. An empty function (the default, and the program's) is not called.
enum class Unlocked { Kept, Replaced };
void set_unlocked(std::function<void(Unlocked moment)> hook);
// Runs the function set, if any.
void unlocked(Unlocked moment);

}  // namespace test_seam

}  // namespace vellidor::upkeep

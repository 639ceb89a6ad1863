#pragma once

#include <QString>
#include <functional>

namespace vellidor::upkeep {

// Test seam, for tests alone: a race with the restore cannot be tested without its moments.
namespace test_seam {

// Called by replace_database with the kept file's path while it holds the database's write
// lock, once the present contents are kept and before the checked copy is marked and copied in:
// a test may try another connection's write then, or fail the disk. An empty function (the
// default, and the program's) is not called.
void set_between_copies(std::function<void(const QString& kept)> hook);
// Runs the function set, if any.
void between_copies(const QString& kept);

// The moments a restore holds no write lock of the database: once prepare_restore has looked at
// the file chosen and before it reads it (Looked); once it holds the file chosen under SQLite's
// shared lock and before it looks beside it and opens it by its name (Opening); as its reading of
// the file chosen passes the first megabyte, where more is to come (Reading); once it has checked
// the copy of the file chosen and before it opens it as the program opens its database (Checked);
// once replace_database has kept the present contents and before it takes the lock (Kept); and
// once the chosen contents are committed and before they are copied from the log into the file
// (Replaced). A test may have another station write then, without waiting, or change a file. An
// empty function (the default, and the program's) is not called.
enum class Unlocked { Looked, Opening, Reading, Checked, Kept, Replaced };
void set_unlocked(std::function<void(Unlocked moment)> hook);
// Runs the function set, if any.
void unlocked(Unlocked moment);

// The moments of a backup once it has begun writing, each with its working file's path: once the
// working file is made beside the target (PartMade); as the copy passes its first megabyte, where
// more is to come (Copying); once the copy is whole there, before it is renamed over the target
// (Copied). A test may have another station back up then, or fail the disk. An empty function
// (the default, and the program's) is not called; while one is set, the copy is made a megabyte
// at a time, so that it has a middle.
enum class Backup { PartMade, Copying, Copied };
void set_backup_at(std::function<void(Backup moment, const QString& part)> hook);
// Whether a function is set.
bool backup_watched();
// Runs the function set, if any.
void backup_at(Backup moment, const QString& part);

}  // namespace test_seam

}  // namespace vellidor::upkeep

#pragma once

// A database file left with no name while a station works (removed, moved alone to another disk,
// another file renamed over it) keeps the station's latest saves in a log beside a name that will
// lead to another file, or to none, from now on. Left there, the next file put at the name reads
// that log and is damaged; taken into the file, they go with a file nobody can reach. So what the
// station holds is written whole into a new file the user is told of.

#include "platform/dbfiles/held_file.h"

#include <QString>

struct sqlite3;

namespace vellidor::db {

// Writes the whole database h sees of the file held (the file and its log: every commit made until
// now) into a new file named after the one gone, in its folder, or, where that folder is gone or
// cannot be written, in the program's; with the permissions of the file held, never over another
// file. The new file's name is the same for every station holding that file: where it lies there
// already, whole, it was made by one of them, which holds the same commits (none is made after
// the file went), and it is named without writing another. Where none can be made, why (the
// first folder's refusal).
SavedAs save_what_is_held(sqlite3* h, const HeldFile& held);

namespace test_seam {
// The folder that stands for the program's own (where the program's tests cannot make it refuse a
// copy); an empty one (the default, and the program's) leaves the program's own.
void set_program_folder(QString folder);
}  // namespace test_seam

}  // namespace vellidor::db

#pragma once

// The database file a connection holds, against the name it was opened by. A file manager can
// rename the file, give it a second name and remove the first, or move it to another disk (copy
// it and remove its name) while a station works: SQLite goes on writing into the file it holds,
// and keeps the log beside the name it opened it by. A save is kept only where that name still
// leads to the file held; and what may be done with the log then depends on where the file went.

#include "platform/dbfiles/db_error.h"
#include "platform/dbfiles/file_names.h"

#include <QString>
#include <optional>

namespace vellidor::db {

// A database file open through SQLite's file layer: the name the layer opened it by (which its log
// and index are named after), a descriptor the layer holds it by, and which file that is.
struct HeldFile {
    QString opened_as;
    int descriptor = -1;  // -1 where it could not be told
    FilePlace place;
    std::optional<FilePlace> named;  // the name opened_as itself (place_of_name)
};

// A name itself, whatever lies under it: the folder its last part lies in, as the system reaches
// it, and that last part. Two names with one place are one name, whichever file each leads to now;
// nothing where the folder is not there.
std::optional<FilePlace> place_of_name(const QString& name);

// The file just opened under opened_as (absolute, as SQLite keeps it), which the layer gave
// descriptor to (take_descriptor_asked_on_this_thread right after the opening): known where the
// descriptor holds the file the name leads to; else the file the name leads to, without a
// descriptor. Nothing where the name leads to no file.
std::optional<HeldFile> held_file_opened(const QString& opened_as, int descriptor);

// Where the name a held file was opened by leads now.
enum class NameNow {
    Leads,      // to the file held
    Renamed,    // nowhere, and the file held still has a name (renamed, moved within its disk,
                // or a second name kept and the first removed): its log belongs in it
    Replaced,   // to another file, while the file held still has a name
    Nameless,   // the file held has no name left (moved to another disk, or removed)
    Unknown,    // the name or the file held cannot be looked at: in doubt
};
NameNow name_now(const HeldFile& held);

// Whether the file held still has a name while its old one leads elsewhere or nowhere: the commits
// its log holds belong in it, and the next file at the old name must not read them.
inline bool still_named(NameNow now) { return now == NameNow::Renamed || now == NameNow::Replaced; }

// Where a station put what it held of a file that has no name left (NameNow::Nameless): a new file
// holding every commit made until then, or why none could be made.
struct SavedAs {
    QString file;     // empty where none could be made
    QString why_not;  // the system's or the engine's words, where none could be made
};

// The refusal of a save (doing) because the name of the database file no longer leads to the file
// held (now, anything but Leads): what happened to the file and what to do. Nothing was written,
// and what was typed is still there. For a file with no name left, saved tells where its commits
// went, or that they stay in the log beside the old name.
// Learned as the program closes, the user is told what to do before starting it again.
enum class Learned { AtWork, AtClose };
DbError moved_while_open(const HeldFile& held, NameNow now, const QString& doing, const std::optional<SavedAs>& saved = {},
                         Learned learned = Learned::AtWork);

// Once the held file's log is carried into it whole: takes its log and the log's index away from
// beside the name it was opened by, where each is still the one this process holds open there
// (another station may have made new ones for another file at that name since). The connections
// go on with them as they are; the next file at the name reads nothing of them.
void remove_side_files_held(const HeldFile& held);

// The permission bits of the file held, asked of its descriptor (the name may lead elsewhere);
// nothing where that cannot be asked.
std::optional<unsigned> held_mode(const HeldFile& held);

}  // namespace vellidor::db

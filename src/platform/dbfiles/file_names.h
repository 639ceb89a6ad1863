#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct stat;

namespace vellidor::db {

// What lies at a file's name, and which file a name leads to, asked of the system without opening
// anything: a name is never opened to learn what it is (a pipe would wait for a writer, and the
// closing of any descriptor of a file lets go of the locks this process holds on it).

// A name as the system reads it: a relative one from the current folder, nothing else changed (a
// ".." is the folder above the one the system has reached by then, after any link before it, so it
// is no text to take away with the part before it).
QString name_as_read(const QString& name);

// The folder a name's last part lies in, as the system reaches it (every link and ".." on the way
// taken as the system takes them), where a file of that name is made and its neighbours listed;
// where the folder is not there, the folder as the name reads.
QString folder_reached(const QString& name);

// Where a name leads, as SQLite follows it to open the file: every symbolic link followed, in the
// folders on the way and at the end (the system gives up after 40, and so does this).
struct NameLeads {
    // The file SQLite opens under the name. Where the name leads to no file: the last name its
    // links lead to (the name itself where it is no link), in its folder as far as that is there.
    QString file;
    // Where the name itself is a link: each name its links lead to in turn, in its folder as the
    // system reaches it, up to one that is no link (the last), or one met before (links in a
    // circle, the last again); empty for any other.
    QStringList through;
    bool circle = false;
};
NameLeads where_name_leads(const QString& name);
// Which file a name is, as the system tells files apart, whether one lies there yet or not: the
// file's device and inode where the name leads to one; where it leads to none, those of the folder
// the system would make it in (reached as the system reaches it, every link and ".." on the way in
// turn, never by reading the name as text) and the name it would be made under there. Two names
// that reach one place write into one file.
struct FilePlace {
    quint64 device = 0;
    quint64 inode = 0;
    QString made_as;  // empty where the file is there
    bool operator==(const FilePlace&) const = default;
};
// Nothing where no folder is there for the name (nothing could be made under it).
std::optional<FilePlace> place_of(const QString& name);
FilePlace place_of(const struct stat& file);
bool same_place(const QString& a, const QString& b);

// The file SQLite opens under a name (where_name_leads): SQLite looks for the file's log, the log's
// index and the journal beside that file, not beside the name.
QString file_opened_as(const QString& name);

// The kinds of file the system tells apart.
enum class FileKind { Missing, Regular, Folder, Pipe, Socket, CharacterDevice, BlockDevice, Link, Other };

// The kind of file the system's mode bits say.
FileKind kind_of(unsigned mode);

// What lies under the name itself, a link not followed (Link); Missing where nothing does.
FileKind kind_at(const QString& path);
inline bool something_lies_at(const QString& path) { return kind_at(path) != FileKind::Missing; }

// Whether two names lead to one file (the same device and inode), every link followed, as a hard
// link does whatever its name; false where either leads to nothing.
bool same_file(const QString& a, const QString& b);
bool same_file(const struct stat& a, const struct stat& b);
// True when the file open at handle is the one under name still (not removed, nor another file
// or a link put under the name meanwhile).
bool still_named(int handle, const QString& name);

// Gives the file named from the name to, where nothing lies under to: in one step where the
// system can; where it cannot rename without replacing, the second name made first (only where
// none lies) and the first taken away; where the disk keeps a single name for a file (a FAT
// stick), looked at and renamed. Returns 0, or the system's error number (EEXIST where something
// lies under to, which stays as it is).
int rename_without_replacing(const QString& from, const QString& to);

}  // namespace vellidor::db

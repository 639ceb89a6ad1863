#pragma once

#include "platform/dbfiles/db_error.h"

#include <QFileDevice>
#include <QString>
#include <functional>
#include <optional>

namespace vellidor::db {

// A descriptor of a file the program made, closed as the object goes. On a disk that keeps no
// locks of a description the closing of any descriptor of a file lets go of every lock this
// process holds on it, SQLite's included (held_locks): no connection of this process may have the
// file open when it goes.
class FileHandle {
public:
    explicit FileHandle(int handle) : handle_(handle) {}
    FileHandle(FileHandle&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int get() const { return handle_; }

private:
    int handle_;
};

// Makes path, a new empty file with the given permissions, through one descriptor, and hands that
// descriptor over open: the file is made apart from any name where the disk can (made nameless,
// given its permissions, prepared by before_named and only then given the name), else made
// exclusively under the name and given its permissions through the descriptor at once; so no
// other station's clean-up can take it between the steps, and no file that lay under the name is
// ever opened, changed or removed. before_named, where given, gets the descriptor before the file
// is named where the disk allows (right after its making otherwise) and returns false to give the
// file up. Nothing (and nothing done) where anything lies under the name already (another
// station's file made a moment before, a link, a folder).
// A disk that keeps no permissions (a FAT stick, which refuses a change of mode as a thing it cannot
// do, or shows its files as another user's whoever makes them) leaves them as it keeps them: such
// a disk has none to leak through. Refusals name what
// was refused: a folder that is not there; a folder this user may not write, or one on a
// read-only disk, as not permitted; permissions the disk refuses for another reason, as not
// permitted; a full or failing disk as a refused write. Throws DbError.
std::optional<FileHandle> make_empty_file(const QString& path, QFileDevice::Permissions permissions, const QString& doing,
                                          const std::function<bool(int handle)>& before_named = {});

// Where the disk under a file made with make_empty_file fails now (a stick pulled or failing as the
// file is written or renamed), as the system tells of file: the refusal of doing naming the folder
// the file was made in, the disk and where it is mounted, with what to do, in the words
// make_empty_file refuses a new file in on such a disk (db::disk_fails); nothing where the disk
// does not fail so.
std::optional<DbError> failing_disk_of_new_file(const QString& file, const QString& doing);

// The permissions that a file's mode bits (its owner's, group's and others') give.
QFileDevice::Permissions permissions_of(unsigned mode);

// Makes path, a new empty file with the permissions the user's umask leaves, where nothing lies
// under the name, and closes it at once (no connection has it open yet). Returns 0, or the
// system's error number (EEXIST where something lies under the name, which stays as it is).
int make_new_file(const QString& path);

// Opens the file at path for reading as it lies: no link followed, no named pipe waited on. For a
// file of the program's own that no descriptor of this process has open (open_in_this_process). Nothing, with the
// system's error number in error, where it cannot be opened.
std::optional<FileHandle> open_as_it_lies(const QString& path, int& error);

}  // namespace vellidor::db

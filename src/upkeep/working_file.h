#pragma once

// The files a backup or a restore works with beside the database or a backup's target, and how
// the program tells them from every other file: by a name the program alone gives (the file's
// name, a tag, a random part and a check of the three) and by a hold the program keeps on the
// file for as long as it works with it, which the system gives up the moment the program ends,
// however it ends. A file of such a name that nobody holds was left by a program that stopped
// midway; any other file, whatever its name, is not the program's to remove.

#include "platform/dbfiles/empty_file.h"

#include <QString>
#include <functional>
#include <optional>

namespace vellidor::upkeep {

// What a working file is for, which its tag says.
enum class WorkingKind {
    Checked,  // a restore's copy of the file chosen, checked (".restore-")
    Keeping,  // a restore's copy of the database's present contents, until it is named (".keep-")
    Part,     // a backup, written beside its target and renamed over it once whole (".part-")
};

// A working file of this program, held from its making until the object goes, when it is removed
// with the files SQLite keeps beside it unless it was renamed meanwhile. The hold is a lock of the
// one descriptor the file was made with (a lock of that open file, which no other descriptor's
// closing lets go). No connection of this process may have the file open when the object goes:
// closing that descriptor lets go of the locks SQLite holds on the file in this process.
class WorkingFile {
public:
    // Makes a new, empty working file of kind beside (named beside + the kind's tag + a name of
    // its own), with the permissions like (those of the database, and the owner's right to read and write
    // it, which the work needs), and holds it: made, given its permissions and held through one
    // descriptor before it bears its name where the disk allows (db::make_empty_file), so no
    // clean-up finds it unheld. A name under which anything lies already is never used, nor is
    // that file touched. Throws db::DbError where no file can be made (naming, for a backup's copy,
    // the target beside, which the user chose, not the working file).
    static WorkingFile make(const QString& beside, WorkingKind kind, QFileDevice::Permissions like, const QString& doing);

    WorkingFile() = default;
    WorkingFile(WorkingFile&& other) noexcept;
    WorkingFile& operator=(WorkingFile&& other) noexcept;
    ~WorkingFile();
    WorkingFile(const WorkingFile&) = delete;
    WorkingFile& operator=(const WorkingFile&) = delete;

    const QString& path() const { return path_; }
    // Renames the file to name, with Replace replacing a file of that name; it is then no longer a
    // working file and is let go. With Keep, false where something lies under name already, which
    // stays as it is, and so does the working file. Throws db::DbError where the system refuses
    // (the file stays a working file).
    enum class Existing { Replace, Keep };
    bool rename_to(const QString& name, Existing existing, const QString& doing);
    // Removes the file now, with what SQLite keeps beside it.
    void remove();

private:
    WorkingFile(QString path, db::FileHandle handle);
    void let_go();

    QString path_;
    std::optional<db::FileHandle> handle_;
};

// Which working file of one of this program's kinds the file named name in the folder of beside
// is, or is a companion of (-journal, -wal, -shm): its path, where the name is one the program
// gives beside beside; nothing for any other name.
std::optional<QString> working_file_named(const QString& beside, const QString& name);

// Whether path is one of the program's working files by its name (or a companion of one): a name
// the program alone gives, beside whatever file it names.
bool is_working_file_name(const QString& path);

// How the program's hold on a working file is asked of the system, for the clean-up that removes
// what nobody holds.
enum class Held { No, Yes, Unknown };
// Whether another program holds the working file open at handle (opened for reading, at least)
// now; where nobody does, the caller holds it against new holders until it closes handle.
Held held_elsewhere(int handle);

// Test seam, for tests alone: a clean-up at the moment a working file is made cannot be tested
// without that moment.
namespace test_seam {
// Called by WorkingFile::make with the name the file is to bear, once it is made and before it is
// held: a test may have another station clean up then. An empty function (the default, and the
// program's) is not called.
void set_working_file_making(std::function<void(const QString& path)> hook);
}  // namespace test_seam

}  // namespace vellidor::upkeep

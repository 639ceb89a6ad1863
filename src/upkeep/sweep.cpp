#include "upkeep/sweep.h"

#include "platform/dbfiles/empty_file.h"
#include "platform/dbfiles/file_names.h"
#include "platform/dbfiles/files_in_use.h"
#include "platform/dbfiles/layer_file.h"
#include "platform/dbfiles/side_files.h"
#include "upkeep/working_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace vellidor::upkeep {

namespace {

// The files SQLite keeps beside a working file that stopped midway which are files of a database
// this process has open (a second name of the live log, say): never removed. Asked before the
// clean-up holds the working file itself, which would make its own side files look in use.
QStringList side_files_in_use(const QString& path) {
    QStringList in_use;
    for (const QString& side : db::side_files_of(path))
        if (db::database_file_in_use(side)) in_use << side;
    return in_use;
}

void remove_side_files(const QString& path, const QStringList& in_use) {
    for (const QString& side : db::side_files_of(path))
        if (!in_use.contains(side)) QFile::remove(side);
}

}  // namespace

QList<LeftUntold> sweep_working_files(const QString& beside, const QString& spare) {
    const QDir dir(db::folder_reached(beside));
    QSet<QString> found;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (const auto file = working_file_named(beside, name)) found.insert(*file);
    QList<LeftUntold> untold;
    for (const QString& file : found) {
        if (!spare.isEmpty() && db::same_place(spare, file)) continue;
        // A file this process has open by any name (its own working file, or, under a working
        // file's name, a database one of its connections holds) is in use: not even opened.
        if (db::open_in_this_process(file)) continue;
        const QStringList sides_in_use = side_files_in_use(file);
        // Opened without following a link and without waiting (a named pipe), as the program
        // makes only plain files.
        int error = 0;
        const std::optional<db::FileHandle> opened = db::open_as_it_lies(file, error);
        if (!opened) {
            // The side files of a working file renamed or removed while they stayed.
            if (error == ENOENT && !db::something_lies_at(file)) remove_side_files(file, sides_in_use);
            else if (error != ELOOP) untold.append({file, QString::fromLocal8Bit(std::strerror(error))});
            continue;
        }
        const int handle = opened->get();
        struct stat st {};
        const Held held = ::fstat(handle, &st) == 0 && S_ISREG(st.st_mode) ? held_elsewhere(handle) : Held::Yes;
        if (held == Held::Unknown) untold.append({file, QString::fromLocal8Bit(std::strerror(errno))});
        // Held now by this clean-up, the file cannot be taken up by its maker meanwhile: removed
        // while it is still the file judged.
        if (held == Held::No && db::still_named(handle, file)) {
            remove_side_files(file, sides_in_use);
            QFile::remove(file);
        }
    }
    return untold;
}

}  // namespace vellidor::upkeep

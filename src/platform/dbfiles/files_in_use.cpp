#include "platform/dbfiles/files_in_use.h"

#include "platform/dbfiles/database_file.h"
#include "platform/dbfiles/file_names.h"
#include "platform/dbfiles/side_files.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace vellidor::db {

namespace {

// A regular file a descriptor of this process has open: which file it is, and the name the system
// gives it (as it was opened, every link resolved). A name since removed is the name it had, which
// SQLite goes on using for the files beside it.
struct OpenFile {
    int descriptor = -1;
    struct stat file {};
    QString name;
    bool removed = false;
};

// Each regular file a descriptor of this process has open, until found says it is the one sought.
// Only the descriptors are asked: nothing is opened. False where they cannot be read.
bool each_open_file(const std::function<bool(const OpenFile&)>& found) {
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (!descriptors) return false;
    static const QString kRemoved = QStringLiteral(" (deleted)");
    while (const dirent* entry = ::readdir(descriptors)) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || number == ::dirfd(descriptors)) continue;
        OpenFile open{int(number), {}, {}, false};
        if (::fstat(open.descriptor, &open.file) != 0 || !S_ISREG(open.file.st_mode)) continue;
        char target[PATH_MAX];
        const QByteArray descriptor = QByteArrayLiteral("/proc/self/fd/") + entry->d_name;
        const ssize_t length = ::readlink(descriptor.constData(), target, sizeof target);
        if (length <= 0) continue;
        open.name = QFile::decodeName(QByteArray(target, int(length)));
        // The system marks a removed name so; a file whose own name ends so is still under it.
        struct stat named {};
        if (open.name.endsWith(kRemoved) &&
            (::lstat(QFile::encodeName(open.name).constData(), &named) != 0 || !same_file(named, open.file))) {
            open.name.chop(kRemoved.size());
            open.removed = true;
        }
        if (found(open)) break;
    }
    ::closedir(descriptors);
    return true;
}

// Whether the file open at descriptor is an SQLite database, by its first bytes, read where they
// lie without moving the descriptor's place in the file.
bool holds_a_database(int descriptor) {
    QByteArray start(kDatabaseHeaderLength, '\0');
    const ssize_t read = ::pread(descriptor, start.data(), size_t(start.size()), 0);
    return read > 0 && starts_as_a_database(start.left(read));
}

}  // namespace

std::optional<QString> database_file_named(const QString& database, const QString& path) {
    const std::optional<FilePlace> target = place_of(path);
    const QString base = file_opened_as(database);
    const QStringList named = QStringList{base} + side_files_of(base);
    const QStringList given = QStringList{database} + side_files_of(database);
    for (qsizetype i = 0; i < named.size(); ++i)
        if ((target && target == place_of(named.at(i))) || same_file(path, given.at(i))) return named.at(i);
    return std::nullopt;
}

std::optional<QString> database_file_in_use(const QString& path) {
    const std::optional<FilePlace> target = place_of(path);
    if (!target) return std::nullopt;
    QList<OpenFile> open;
    if (!each_open_file([&](const OpenFile& file) {
            open << file;
            return false;
        }))
        return std::nullopt;
    QStringList databases;
    for (const OpenFile& file : open)
        if (file.name.startsWith(QLatin1Char('/')) && holds_a_database(file.descriptor)) databases << file.name;
    // What a descriptor holds, whatever its name shows now: a database, or a file open under the
    // name SQLite gives one of a database's side files.
    for (const OpenFile& file : open) {
        if (place_of(file.file) != *target) continue;
        if (databases.contains(file.name)) return file.name;
        for (const QString& database : databases)
            if (side_files_of(database).contains(file.name)) return file.name;
    }
    // The side files not open now, where SQLite makes them: beside the database's name, also where
    // that name was removed (its folder is still there).
    for (const QString& database : databases)
        for (const QString& side : side_files_of(database))
            if (place_of(side) == target) return side;
    return std::nullopt;
}

bool open_in_this_process(const QString& path) {
    struct stat file {};
    if (::lstat(QFile::encodeName(path).constData(), &file) != 0) return false;
    bool open = false;
    const bool read = each_open_file([&](const OpenFile& held) {
        open = same_file(held.file, file);
        return open;
    });
    return open || !read;  // not known: left alone
}

std::optional<QString> index_held_here(const QString& path) {
    struct stat file {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0) return std::nullopt;
    // Each database this process has open keeps its index beside it under SQLite's name for it.
    std::optional<QString> held;
    each_open_file([&](const OpenFile& open) {
        if (!open.name.startsWith(QLatin1Char('/'))) return false;
        const QString index = index_of(open.name);
        struct stat beside {};
        if (::stat(QFile::encodeName(index).constData(), &beside) == 0 && same_file(beside, file)) held = index;
        return held.has_value();
    });
    return held;
}

std::optional<QString> open_here_by_another_name(const QString& path) {
    struct stat file {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0) return std::nullopt;
    const QString own = file_opened_as(path);
    std::optional<QString> other;
    each_open_file([&](const OpenFile& held) {
        if (same_file(held.file, file) && (held.name != own || held.removed)) other = held.name;
        return other.has_value();
    });
    return other;
}

}  // namespace vellidor::db

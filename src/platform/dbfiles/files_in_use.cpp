#include "platform/dbfiles/files_in_use.h"

#include "platform/dbfiles/database_file.h"
#include "platform/dbfiles/file_names.h"
#include "platform/dbfiles/names_opened.h"
#include "platform/dbfiles/side_files.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <algorithm>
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
// SQLite goes on using for the files beside it. Where SQLite's file layer opened it, also the name
// it was opened by, which SQLite names the files beside a database after.
struct OpenFile {
    int descriptor = -1;
    struct stat file {};
    QString name;
    bool removed = false;
    QString opened_as;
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
        OpenFile open{int(number), {}, {}, false, {}};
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
        open.opened_as = name_opened(open.descriptor).value_or(QString());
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

// A database this process has open: which file it is, and each name SQLite may name its side
// files after: the one SQLite opened it by, first, and the one it has now.
struct OpenDatabase {
    FilePlace place;
    QStringList names;
};

// The part of a database named database that SQLite keeps under name beside it; nothing where name
// is none of them.
std::optional<FileInUse::Part> part_beside(const QString& database, const QString& name) {
    if (name.isEmpty()) return std::nullopt;
    if (name == log_of(database)) return FileInUse::Part::Log;
    if (name == index_of(database)) return FileInUse::Part::Index;
    if (name == journal_of(database)) return FileInUse::Part::Journal;
    return std::nullopt;
}

}  // namespace

std::optional<FileInUse> database_file_in_use(const QString& path) {
    const std::optional<FilePlace> target = place_of(path);
    if (!target) return std::nullopt;
    QList<OpenFile> open;
    if (!each_open_file([&](const OpenFile& file) {
            open << file;
            return false;
        }))
        return std::nullopt;
    QList<OpenDatabase> databases;
    for (const OpenFile& file : open) {
        if (!file.name.startsWith(QLatin1Char('/')) || !holds_a_database(file.descriptor)) continue;
        const FilePlace place = place_of(file.file);
        auto known = std::find_if(databases.begin(), databases.end(), [&](const OpenDatabase& d) { return d.place == place; });
        if (known == databases.end()) known = databases.insert(databases.end(), OpenDatabase{place, {}});
        if (!file.opened_as.isEmpty() && !known->names.contains(file.opened_as)) known->names.prepend(file.opened_as);
        if (!known->names.contains(file.name)) known->names.append(file.name);
    }
    // What a descriptor holds, whatever its name shows now: a database, or a file opened under the
    // name SQLite gives one of a database's side files.
    for (const OpenFile& file : open) {
        if (place_of(file.file) != *target) continue;
        for (const OpenDatabase& database : databases) {
            if (database.place == *target) return FileInUse{file.name, database.names.first(), FileInUse::Part::Database};
            for (const QString& name : database.names) {
                std::optional<FileInUse::Part> part = part_beside(name, file.opened_as);
                if (!part) part = part_beside(name, file.name);
                if (part) return FileInUse{file.name, database.names.first(), *part};
            }
        }
    }
    // The side files not open now, where SQLite makes them: beside the name it opened the database
    // by, also where that name was removed or given up (its folder is still there), and beside the
    // name the database has now, where the next opening of it looks for them.
    for (const OpenDatabase& database : databases)
        for (const QString& name : database.names)
            for (const QString& side : side_files_of(name))
                if (place_of(side) == target) return FileInUse{side, database.names.first(), *part_beside(name, side)};
    return std::nullopt;
}

QList<NamedInUse> database_files_in_use(const QString& path) {
    QList<NamedInUse> found;
    for (const QString& name : QStringList{path} + side_files_of(file_opened_as(path)))
        if (const std::optional<FileInUse> in_use = database_file_in_use(name)) found.append({name, *in_use});
    return found;
}

QString refusal_of_file_in_use(const QString& path, const FileInUse& in_use, const QString& doing, const QString& beside) {
    // Named as typed: a ".." after a link is no text to take away.
    const QString absolute = name_as_read(path);
    const QString named = QDir::toNativeSeparators(absolute);
    const QString file = QDir::toNativeSeparators(in_use.file);
    const QString is = (beside.isEmpty() ? absolute : beside) == in_use.file
                           ? QStringLiteral("是正在使用的数据库文件")
                           : QStringLiteral("是正在使用的数据库文件 %1 的另一个文件名").arg(file);
    const QString what = beside.isEmpty() ? QStringLiteral("文件 %1 ").arg(named)
                                          : QStringLiteral("文件 %1 旁边的 %2 ").arg(named, QDir::toNativeSeparators(beside));
    return what + is + QStringLiteral("，不能%1。\n请另选文件名。").arg(doing);
}

std::optional<bool> known_open_in_this_process(const QString& path) {
    struct stat file {};
    if (::lstat(QFile::encodeName(path).constData(), &file) != 0) return false;
    bool open = false;
    const bool read = each_open_file([&](const OpenFile& held) {
        open = same_file(held.file, file);
        return open;
    });
    if (open || read) return open;
    return std::nullopt;
}

bool open_in_this_process(const QString& path) {
    return known_open_in_this_process(path).value_or(true);  // not known: left alone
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

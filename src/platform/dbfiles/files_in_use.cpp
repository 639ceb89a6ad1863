#include "platform/dbfiles/files_in_use.h"

#include "platform/dbfiles/file_names.h"
#include "platform/dbfiles/side_files.h"

#include <QFile>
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

// Each regular file a descriptor of this process has open, with the descriptor and the name the
// system gives it (as it was opened, every link resolved), until found says it is the one sought.
// Only the descriptors are asked: nothing is opened. False where they cannot be read.
bool each_open_file(const std::function<bool(int descriptor, const struct stat& file, const QString& name)>& found) {
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (!descriptors) return false;
    while (const dirent* entry = ::readdir(descriptors)) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || number == ::dirfd(descriptors)) continue;
        struct stat held {};
        if (::fstat(int(number), &held) != 0 || !S_ISREG(held.st_mode)) continue;
        char target[PATH_MAX];
        const QByteArray descriptor = QByteArrayLiteral("/proc/self/fd/") + entry->d_name;
        const ssize_t length = ::readlink(descriptor.constData(), target, sizeof target);
        if (length <= 0) continue;
        if (found(int(number), held, QFile::decodeName(QByteArray(target, int(length))))) break;
    }
    ::closedir(descriptors);
    return true;
}

// Whether the file open at descriptor is an SQLite database, by its first bytes, read where they
// lie without moving the descriptor's place in the file.
bool holds_a_database(int descriptor) {
    static constexpr char kHeader[16] = "SQLite format 3";
    char start[sizeof kHeader] = {};
    return ::pread(descriptor, start, sizeof start, 0) == ssize_t(sizeof start) && std::memcmp(start, kHeader, sizeof start) == 0;
}

}  // namespace

std::optional<QString> database_file_named(const QString& database, const QString& path) {
    const QString target = file_opened_as(path);
    const QString base = file_opened_as(database);
    const QStringList named = QStringList{base} + side_files_of(base);
    const QStringList given = QStringList{database} + side_files_of(database);
    for (qsizetype i = 0; i < named.size(); ++i)
        if (target == named.at(i) || same_file(path, given.at(i))) return named.at(i);
    return std::nullopt;
}

std::optional<QString> database_file_in_use(const QString& path) {
    std::optional<QString> in_use;
    each_open_file([&](int descriptor, const struct stat&, const QString& name) {
        // A name since removed is shown with a mark; only the file's identity tells it then.
        if (name.startsWith(QLatin1Char('/')) && !name.endsWith(QStringLiteral(" (deleted)")) && holds_a_database(descriptor))
            in_use = database_file_named(name, path);
        return in_use.has_value();
    });
    return in_use;
}

bool open_in_this_process(const QString& path) {
    struct stat file {};
    if (::lstat(QFile::encodeName(path).constData(), &file) != 0) return false;
    bool open = false;
    const bool read = each_open_file([&](int, const struct stat& held, const QString&) {
        open = same_file(held, file);
        return open;
    });
    return open || !read;  // not known: left alone
}

std::optional<QString> index_held_here(const QString& path) {
    struct stat file {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0) return std::nullopt;
    // Each database this process has open keeps its index beside it under SQLite's name for it.
    std::optional<QString> held;
    each_open_file([&](int, const struct stat&, const QString& name) {
        if (!name.startsWith(QLatin1Char('/'))) return false;
        const QString index = index_of(name);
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
    each_open_file([&](int, const struct stat& held, const QString& name) {
        if (same_file(held, file) && name != own) other = name;
        return other.has_value();
    });
    return other;
}

}  // namespace vellidor::db

#include "platform/dbfiles/held_file.h"

#include "platform/dbfiles/database_file.h"
#include "platform/dbfiles/files_in_use.h"
#include "platform/dbfiles/layer_file.h"
#include "platform/dbfiles/side_files.h"
#include "platform/dbfiles/write_ahead_log.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellidor::db {

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// Where SQLite's file layer takes its locks: a reader's shared lock on the database file, and the
// mark every connection using a log's index holds on it while it is open (its "dead man's
// switch"). Their places are SQLite's published file format.
constexpr off_t kSharedFirst = 0x40000000 + 2;
constexpr off_t kSharedSize = 510;
constexpr off_t kIndexInUse = 128;

// How often, and how far apart, a file held under another name is looked at before it is taken
// to be.
constexpr int kLooks = 10;
constexpr useconds_t kLookApartUs = 20'000;

DbError open_by_another_name(const QString& file, const QString& doing) {
    return DbError(doing, file, QStringLiteral("database file open under another name：") + shown(file), DbError::Kind::Failed,
                   QStringLiteral("数据库文件 %1 正在另一个工作站上以另一个文件名打开（它在那个工作站打开期间被改名或移动过），"
                                  "同一个文件用不同的文件名打开时，程序在每个文件名旁各建一个日志文件，"
                                  "通过其中一个文件名保存的数据会丢失")
                       .arg(shown(file)),
                   QStringLiteral("请关闭以原来的文件名打开它的工作站上的程序（它关闭时会把数据写进该文件）"))
        .as_opening_refusal();
}

}  // namespace

std::optional<FilePlace> place_of_name(const QString& name) {
    struct stat folder {};
    if (::stat(QFile::encodeName(folder_reached(name)).constData(), &folder) != 0 || !S_ISDIR(folder.st_mode))
        return std::nullopt;
    FilePlace place = place_of(folder);
    place.made_as = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    return place;
}

std::optional<HeldFile> held_file_opened(const QString& opened_as, int descriptor) {
    struct stat named {};
    if (::stat(QFile::encodeName(opened_as).constData(), &named) != 0) return std::nullopt;
    HeldFile held{opened_as, -1, place_of(named), place_of_name(opened_as)};
    struct stat own {};
    if (descriptor >= 0 && ::fstat(descriptor, &own) == 0 && place_of(own) == held.place) held.descriptor = descriptor;
    return held;
}

NameNow name_now(const HeldFile& held) {
    const QByteArray name = QFile::encodeName(held.opened_as);
    struct stat named {};
    if (::stat(name.constData(), &named) == 0 && place_of(named) == held.place) return NameNow::Leads;
    // Without the descriptor nothing more can be told of the file held.
    struct stat own {};
    if (held.descriptor < 0 || ::fstat(held.descriptor, &own) != 0 || place_of(own) != held.place) return NameNow::Unknown;
    if (own.st_nlink == 0) return NameNow::Nameless;
    struct stat at {};
    if (::lstat(name.constData(), &at) == 0) return NameNow::Replaced;
    return errno == ENOENT || errno == ENOTDIR ? NameNow::Renamed : NameNow::Unknown;
}

DbError moved_while_open(const HeldFile& held, NameNow now, const QString& doing, const std::optional<SavedAs>& saved,
                         Learned learned) {
    const QString file = shown(held.opened_as);
    QString what;
    switch (now) {
    case NameNow::Renamed: what = QStringLiteral("数据库文件 %1 在程序运行中被改名或移到了其他文件夹"); break;
    case NameNow::Replaced: what = QStringLiteral("数据库文件 %1 在程序运行中被另一个文件替换"); break;
    case NameNow::Nameless: what = QStringLiteral("数据库文件 %1 在程序运行中被移走（如移到其他磁盘）或删除"); break;
    default:
        what = QStringLiteral("数据库文件 %1 在程序运行中不能再按原来的文件名找到（它可能被改名、移走或替换，"
                              "或它所在的磁盘出错）");
        break;
    }
    const QString close = learned == Learned::AtWork ? QStringLiteral("请关闭程序，") : QStringLiteral("请");
    QString remedy = close + QStringLiteral("把数据库文件放回原来的位置、改回原来的文件名 %1，然后重新启动程序").arg(file);
    // The file gone has nothing left to put back but a copy taken before the latest saves: where
    // they went is told instead.
    if (now == NameNow::Nameless && saved && !saved->file.isEmpty())
        remedy = QStringLiteral("到此为止保存的全部内容已另存为 %2，移到别处或之前备份的数据库文件缺少最近保存的内容。\n"
                                "%3把 %2 改名为 %1（那里如有别的文件，先把它移开），然后重新启动程序")
                     .arg(file, shown(saved->file), close);
    else if (now == NameNow::Nameless && saved)
        remedy = QStringLiteral("程序不能把保存的内容另存为新文件（%2），它们仍在 %1 旁的日志文件（%1-wal、%1-shm）中。\n"
                                "%3把移走的数据库文件放回原来的位置 %1，不要删除或改动它旁边的这些文件，"
                                "然后重新启动程序")
                     .arg(file, saved->why_not, close);
    return DbError(doing, {}, QStringLiteral("database file moved while open：") + file, DbError::Kind::Moved,
                   what.arg(file), remedy);
}

void remove_side_files_held(const HeldFile& held) {
    for (const QString& side : {log_of(held.opened_as), index_of(held.opened_as)})
        if (known_open_in_this_process(side).value_or(false)) ::unlink(QFile::encodeName(side).constData());
}

std::optional<unsigned> held_mode(const HeldFile& held) {
    struct stat own {};
    if (held.descriptor < 0 || ::fstat(held.descriptor, &own) != 0 || place_of(own) != held.place) return std::nullopt;
    return unsigned(own.st_mode & 07777);
}

std::optional<DbError> open_elsewhere_by_another_name(const DatabaseFile& look, const QString& doing) {
    if (look.kind != FileKind::Regular || look.size <= 0) return std::nullopt;
    // A file this process has open is its connections' to judge (moved_here), and its own locks
    // would be told as another's.
    if (open_in_this_process(look.file)) return std::nullopt;
    // Each file is read through the layer, one at a time: the layer takes the index beside a
    // database file this process holds open as that database's, and refuses it.
    const auto locked = [](const QString& path, off_t first, off_t length) {
        const LayerFile file(path, LayerFile::Mode::Read, LayerFile::Trying{});
        return file.opened() && file.locked_elsewhere(first, length);
    };
    // A file kept with a rollback journal is locked only while it is read, and keeps no log beside
    // its name. One that cannot be read now is told by the opening.
    try {
        const LayerFile file(look.file, LayerFile::Mode::Read, LayerFile::Trying{});
        if (!file.opened() || !header_says_wal(file.read(0, 20))) return std::nullopt;
    } catch (const DbError&) {
        return std::nullopt;
    }
    // A station by this name makes the log before it maps the index, and removes it only just
    // before it lets go of the file as it closes: the file held with no log and no index in use
    // beside this name is held under another, unless a station is in that moment of its opening
    // or closing, which a few looks let pass.
    const QString log = log_of(look.file);
    for (int look_at = 0; look_at < kLooks; ++look_at) {
        if (look_at > 0) ::usleep(kLookApartUs);
        if (something_lies_at(log) || locked(index_of(look.file), kIndexInUse, 1) ||
            !locked(look.file, kSharedFirst, kSharedSize))
            return std::nullopt;
    }
    return open_by_another_name(look.file, doing);
}

}  // namespace vellidor::db

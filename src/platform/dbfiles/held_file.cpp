/*
 * Compares the name a database file was opened by with the file actually held, by device and inode
 * instead of by spelling. A HeldFile is recorded right after the opening; name_now later asks the
 * system afresh and sorts the outcome, and that outcome picks the wording of the refusal in
 * moved_while_open. Nothing is cached between calls, so an answer holds only for the moment it was
 * asked.
 */
#include "platform/dbfiles/held_file.h"

#include "platform/dbfiles/files_in_use.h"
#include "platform/dbfiles/side_files.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vellidor::db {

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

std::optional<FilePlace> place_of_name(const QString& name) {
    struct stat folder {};
    if (::stat(QFile::encodeName(folder_reached(name)).constData(), &folder) != 0 || !S_ISDIR(folder.st_mode))
        return std::nullopt;
    FilePlace place = place_of(folder);
    // With no slash, lastIndexOf gives -1 and the whole name is kept; "/data/a.db" gives "a.db".
    place.made_as = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    return place;
}

std::optional<HeldFile> held_file_opened(const QString& opened_as, int descriptor) {
    struct stat named {};
    if (::stat(QFile::encodeName(opened_as).constData(), &named) != 0) return std::nullopt;
    HeldFile held{opened_as, -1, place_of(named), place_of_name(opened_as)};
    struct stat own {};
    // The descriptor is kept only if it is the very file the name leads to; otherwise it stays -1,
    // and name_now can then tell no more than Leads or Unknown.
    if (descriptor >= 0 && ::fstat(descriptor, &own) == 0 && place_of(own) == held.place) held.descriptor = descriptor;
    return held;
}

NameNow name_now(const HeldFile& held) {
    const QByteArray name = QFile::encodeName(held.opened_as);
    struct stat named {};
    if (::stat(name.constData(), &named) == 0 && place_of(named) == held.place) return NameNow::Leads;
    // Without the descriptor nothing more can be told of the file held.
    struct stat own {};
    // The identity is compared again because a descriptor number can be closed and given to
    // another file.
    if (held.descriptor < 0 || ::fstat(held.descriptor, &own) != 0 || place_of(own) != held.place) return NameNow::Unknown;
    // Asked before the name is looked at: a file without links is Nameless even where another file
    // has taken its old name.
    if (own.st_nlink == 0) return NameNow::Nameless;
    struct stat at {};
    // lstat follows no link, so a dangling link at the name counts as Replaced, not as a name that
    // is gone.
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
    // In doubt the file stays. Unlinking takes only the name away, so descriptors already open go
    // on working.
    for (const QString& side : {log_of(held.opened_as), index_of(held.opened_as)})
        if (known_open_in_this_process(side).value_or(false)) ::unlink(QFile::encodeName(side).constData());
}

std::optional<unsigned> held_mode(const HeldFile& held) {
    struct stat own {};
    if (held.descriptor < 0 || ::fstat(held.descriptor, &own) != 0 || place_of(own) != held.place) return std::nullopt;
    // Drops the file type bits: 0100640 gives 0640.
    return unsigned(own.st_mode & 07777);
}

}  // namespace vellidor::db

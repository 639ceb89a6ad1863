#include "platform/dbfiles/database_file.h"

#include "platform/dbfiles/file_rights.h"
#include "platform/dbfiles/layer_file.h"
#include "platform/dbfiles/side_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace vellidor::db {

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QString restore_from_backup() { return QStringLiteral("请让系统管理员用数据库的备份替换该文件"); }

bool read_only_mount(const struct statvfs& disk) { return (disk.f_flag & ST_RDONLY) != 0; }

// A mount as the system lists it (/proc/self/mountinfo): its number, the file system's device,
// the path within that file system that is mounted, and where it is mounted.
struct Mount {
    QByteArray id;
    QByteArray device;
    QByteArray root;
    QByteArray at;
};

// A path as the list writes it, a blank, a tab, a line end or a backslash written as \ooo.
QByteArray unescaped(const QByteArray& field) {
    QByteArray plain;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                plain += char(code);
                i += 3;
                continue;
            }
        }
        plain += field.at(i);
    }
    return plain;
}

QList<Mount> mounts() {
    QList<Mount> all;
    // The system's list of mounts, never a file SQLite holds.
    QFile list(QStringLiteral("/proc/self/mountinfo"));
    if (!list.open(QIODevice::ReadOnly)) return all;
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() >= 5) all.append({fields.at(0), fields.at(2), unescaped(fields.at(3)), unescaped(fields.at(4))});
    }
    return all;
}


// Where the file open at fd, reached as file, is mounted there on its own (a bind mount of the
// file alone), the other name it has: the file where its file system shows it elsewhere. SQLite
// keeps the log beside the name a file is opened by (name + "-wal"), and another name, in another
// folder or under another file name, is another log. Nothing where the file is no mount of its
// own, is mounted on itself (or shows through a mount of its folder under the same name, the same
// log), or its other name cannot be seen from here.
QString other_name_of_mounted(int fd, const struct stat& opened, const QString& file) {
    struct statx mount_of {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &mount_of) != 0 || !(mount_of.stx_mask & STATX_MNT_ID) ||
        !(mount_of.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) || !(mount_of.stx_attributes & STATX_ATTR_MOUNT_ROOT))
        return {};
    struct stat folder {};
    if (::stat(QFile::encodeName(folder_reached(file)).constData(), &folder) != 0) return {};
    const QList<Mount> all = mounts();
    const QByteArray own_id = QByteArray::number(quint64(mount_of.stx_mnt_id));
    const auto own = std::find_if(all.begin(), all.end(), [&own_id](const Mount& m) { return m.id == own_id; });
    if (own == all.end()) return {};
    for (const Mount& m : all) {
        if (m.id == own->id || m.device != own->device) continue;
        // The mount shows the file where the path mounted here lies under the path it mounts.
        const bool whole = m.root == "/";
        if (!whole && own->root != m.root && !own->root.startsWith(m.root + '/')) continue;
        const QByteArray rest = own->root.mid(whole ? 0 : m.root.size());
        const QString there = QFile::decodeName((m.at == "/" ? QByteArray() : m.at) + rest);
        struct stat named {};
        if (::stat(QFile::encodeName(there).constData(), &named) != 0 || !same_file(named, opened)) continue;
        // The same file name in the same folder keeps the same log.
        struct stat beside {};
        const bool same_log = QFileInfo(there).fileName() == QFileInfo(file).fileName() &&
                              ::stat(QFile::encodeName(folder_reached(there)).constData(), &beside) == 0 &&
                              same_file(beside, folder);
        if (!same_log) return there;
    }
    return {};
}

QString engine_words_of(FileKind kind) {
    return kind == FileKind::Folder ? QStringLiteral("is a directory") : QStringLiteral("not a regular file");
}

DbError refusal(const DatabaseFile& look, const QString& doing, const QString& engine, DbError::Kind kind,
                const QString& what, const QString& remedy) {
    return DbError(doing, look.name, engine + QStringLiteral("：") + shown(look.file), kind, what, remedy);
}

// What lies at the name, where it is no regular file: named as the name's link to it where the
// name is one, since what is to be moved away is the link and not (say) /dev/null.
DbError not_regular(const DatabaseFile& look, const QString& doing) {
    const QString engine = engine_words_of(look.kind);
    if (look.name_is_link) {
        const QString link = shown(name_as_read(look.name));
        return refusal(look, doing, engine, DbError::Kind::Failed,
                       QStringLiteral("数据库文件 %1 是指向 %2 的符号链接，%2 是%3，%4")
                           .arg(link, shown(look.file), kind_words(look.kind), not_a_file(look.kind)),
                       QStringLiteral("请让系统管理员移走该符号链接，把数据库文件放在该位置"));
    }
    return refusal(look, doing, engine, DbError::Kind::Failed,
                   QStringLiteral("数据库文件 %1 是%2，%3").arg(shown(look.file), kind_words(look.kind), not_a_file(look.kind)),
                   look.kind == FileKind::Folder ? QStringLiteral("请让系统管理员移走该文件夹，把数据库文件放在该位置")
                                                 : QStringLiteral("请让系统管理员移走它，把数据库文件放在该位置"));
}

// A name that is a link leading to no file (through: the names it leads through): named with where
// it leads, since nothing can be opened or made under it until the place it leads to is there again
// (a share mounted) or the link is moved away.
DbError leads_nowhere(const QString& name, const QStringList& through, bool circle, const QString& doing) {
    const QString link = shown(name_as_read(name));
    if (circle) {
        QStringList steps{link};
        for (const QString& step : through) steps << shown(step);
        return DbError(doing, name, QString::fromLocal8Bit(std::strerror(ELOOP)) + QStringLiteral("：") + link,
                       DbError::Kind::Failed,
                       QStringLiteral("数据库文件 %1 是符号链接，它指向的链接绕成一圈（%2），不指向任何文件")
                           .arg(link, steps.join(QStringLiteral(" → "))),
                       QStringLiteral("请让系统管理员移走该符号链接，把数据库文件或指向它的符号链接放在该位置"));
    }
    const QString target = shown(through.last());
    return DbError(doing, name, QString::fromLocal8Bit(std::strerror(ENOENT)) + QStringLiteral("：") + target,
                   DbError::Kind::Failed,
                   QStringLiteral("数据库文件 %1 是指向 %2 的符号链接，%2 不存在（它所在的共享文件夹或磁盘可能没有挂载）")
                       .arg(link, target),
                   QStringLiteral("请让系统管理员挂载 %1 所在的共享文件夹或磁盘；数据库不在那里时，移走该符号链接，"
                                  "把数据库文件放在该位置")
                       .arg(target));
}

// Where the disk that holds path is mounted, where that is not the root: a stick or a share is
// known by it. Read from the system's list of mounts, which a failing disk still answers.
QString mounted_at(const QString& path) {
    const QByteArray at = QFile::encodeName(path);
    QByteArray longest;
    for (const Mount& m : mounts())
        if (m.at != "/" && m.at.size() > longest.size() && (at == m.at || at.startsWith(m.at + '/'))) longest = m.at;
    return QFile::decodeName(longest);
}

// The first part of the way to path that lies there and is no folder (every link on the way
// followed), with what it is; nothing where no such part is found.
std::optional<std::pair<QString, FileKind>> no_folder_on_the_way(const QString& path) {
    const QString at = name_as_read(path);
    for (qsizetype slash = at.indexOf(QLatin1Char('/'), 1); slash > 0; slash = at.indexOf(QLatin1Char('/'), slash + 1)) {
        const QString part = at.left(slash);
        struct stat info {};
        if (::stat(QFile::encodeName(part).constData(), &info) != 0) return std::nullopt;
        if (!S_ISDIR(info.st_mode)) return std::pair{part, kind_of(info.st_mode)};
    }
    return std::nullopt;
}

// The first name on the way to path longer than the system allows a name, with its length in
// bytes; nothing where none is.
std::optional<std::pair<QString, qsizetype>> name_too_long_in(const QString& path) {
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (const qsizetype bytes = QFile::encodeName(part).size(); bytes > NAME_MAX) return std::pair{part, bytes};
    return std::nullopt;
}

}  // namespace

bool starts_as_a_database(const QByteArray& start) {
    static constexpr char kHeader[kDatabaseHeaderLength] = "SQLite format 3";
    return start.leftJustified(kDatabaseHeaderLength, '\0', true) == QByteArray(kHeader, kDatabaseHeaderLength);
}

QString kind_words(FileKind kind) {
    switch (kind) {
    case FileKind::Regular: return QStringLiteral("一个普通文件");
    case FileKind::Folder: return QStringLiteral("一个文件夹");
    case FileKind::Pipe: return QStringLiteral("一个命名管道（FIFO）");
    case FileKind::Socket: return QStringLiteral("一个套接字（socket）");
    case FileKind::CharacterDevice: return QStringLiteral("一个字符设备");
    case FileKind::BlockDevice: return QStringLiteral("一个块设备");
    case FileKind::Link: return QStringLiteral("一个符号链接");
    default: return QStringLiteral("一个特殊文件");
    }
}

QString kind_words(const OddFile& odd) {
    if (odd.kind == FileKind::Link) return QStringLiteral("一个指向 %1 的符号链接").arg(shown(odd.leads_to));
    return kind_words(odd.kind);
}

// A folder is no file at all, the others no ordinary one.
QString not_a_file(FileKind kind) {
    return kind == FileKind::Folder ? QStringLiteral("不是文件") : QStringLiteral("不是普通文件");
}

namespace {

// The first bytes of the file at file, which the look found to be looked_at, read through
// SQLite's file layer (which, not this code, decides when its descriptor of the file closes);
// nothing where the file the layer holds is another (a file put under the name since).
std::optional<QByteArray> start_of(const QString& file, const struct stat& looked_at, int length) {
    try {
        const LayerFile opened(file, LayerFile::Mode::Read, QString());
        if (opened.held_place() != place_of(looked_at)) return std::nullopt;
        return opened.read(0, length);
    } catch (const DbError&) {
        return std::nullopt;
    }
}

}  // namespace

DatabaseFile look_at_database_file(const QString& name) {
    DatabaseFile look;
    look.name = name;
    const NameLeads leads = where_name_leads(name);
    look.file = leads.file;
    const QByteArray encoded = QFile::encodeName(name);
    struct stat at {};
    look.name_is_link = ::lstat(encoded.constData(), &at) == 0 && S_ISLNK(at.st_mode);
    // A descriptor of the path alone (the file itself is not opened: no pipe waits for a writer,
    // no device acts), whose closing lets go of no lock; every link on the way followed.
    const int fd = ::open(encoded.constData(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
        look.error = errno;
        if (look.name_is_link && (look.error == ENOENT || look.error == ELOOP)) {
            look.leads_through = leads.through;
            look.circle = leads.circle || look.error == ELOOP;
        }
        return look;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        look.error = errno;
        ::close(fd);
        return look;
    }
    struct statvfs disk {};
    const bool disk_known = ::fstatvfs(fd, &disk) == 0;
    if (S_ISREG(info.st_mode)) {
        if (const auto start = start_of(look.file, info, kDatabaseHeaderLength)) {
            look.start = *start;
            look.read = true;
        }
        look.mounted_from = other_name_of_mounted(fd, info, look.file);
    }
    ::close(fd);
    look.kind = kind_of(info.st_mode);
    look.device = quint64(info.st_dev);
    look.inode = quint64(info.st_ino);
    look.names = qint64(info.st_nlink);
    look.size = qint64(info.st_size);
    look.mount_read_only = disk_known && read_only_mount(disk);
    struct statvfs folder {};
    look.folder_read_only =
        ::statvfs(QFile::encodeName(folder_reached(look.file)).constData(), &folder) == 0 && read_only_mount(folder);
    // SQLite opens a log, its index or a journal wherever one of these names lies, and follows no
    // link there.
    for (const QString& beside : side_files_of(look.file)) {
        const FileKind kind = kind_at(beside);
        if (kind == FileKind::Missing || kind == FileKind::Regular) continue;
        OddFile odd{beside, kind, {}};
        if (odd.kind == FileKind::Link) odd.leads_to = where_name_leads(beside).through.value(0);
        look.odd_beside.append(odd);
    }
    return look;
}

std::optional<DbError> refusal_of(const DatabaseFile& look, Holding holding, const QString& doing) {
    if (look.kind == FileKind::Missing && !look.leads_through.isEmpty())
        return leads_nowhere(look.name, look.leads_through, look.circle, doing);
    if (look.kind == FileKind::Missing) return std::nullopt;
    if (look.kind != FileKind::Regular) return not_regular(look, doing);
    // The folder (or whatever lies there) is no file of the program's and may be moved away.
    if (!look.odd_beside.isEmpty()) {
        const OddFile& odd = look.odd_beside.first();
        return DbError(doing, look.name, engine_words_of(odd.kind) + QStringLiteral("：") + shown(odd.path), DbError::Kind::Failed,
                       QStringLiteral("数据库的日志文件 %1 的位置上是%2，%3").arg(shown(odd.path), kind_words(odd), not_a_file(odd.kind)),
                       odd.kind == FileKind::Folder ? QStringLiteral("请让系统管理员移走或改名该文件夹，程序会重新建立日志文件")
                                                    : QStringLiteral("请让系统管理员移走或改名它，程序会重新建立日志文件"));
    }
    // SQLite would take an empty file for a new database and fill it.
    if (holding == Holding::ProgramData && look.size == 0)
        return refusal(look, doing, QStringLiteral("empty file"), DbError::Kind::Failed,
                       QStringLiteral("数据库文件 %1 是空文件（0 字节），不是本程序的数据库").arg(shown(look.file)),
                       restore_from_backup());
    if (look.size > 0 && look.read && !starts_as_a_database(look.start))
        return refusal(look, doing, QString::fromUtf8(sqlite3_errstr(SQLITE_NOTADB)), DbError::Kind::Failed,
                       QStringLiteral("文件 %1 不是本程序的数据库（它不是数据库文件）").arg(shown(look.file)),
                       restore_from_backup());
    // SQLite keeps a database's log beside the name it was opened by: stations opening one file by
    // two names keep two logs of it, and what one of them commits is lost to the other. Each
    // station's start is refused so; its windows then open the file by the name it started on.
    const QString two_logs = QStringLiteral("，同一个文件用不同的文件名打开时，程序在每个文件名旁各建一个日志文件，"
                                            "通过其中一个文件名保存的数据会丢失");
    if (holding == Holding::ProgramData && look.names > 1)
        return refusal(look, doing, QStringLiteral("file has %1 names (hard links)").arg(look.names), DbError::Kind::Failed,
                       QStringLiteral("数据库文件 %1 另有 %2 个文件名（硬链接）").arg(shown(look.file)).arg(look.names - 1) +
                           two_logs,
                       QStringLiteral("请让系统管理员删除多余的文件名，只保留一个数据库文件；其他文件夹需要使用它时，"
                                      "改用指向该文件的符号链接（ln -s）"));
    // The same where the file is mounted here on its own from another name, in another folder or
    // in its own.
    if (holding == Holding::ProgramData && !look.mounted_from.isEmpty())
        return refusal(look, doing, QStringLiteral("file mounted from %1").arg(shown(look.mounted_from)), DbError::Kind::Failed,
                       QStringLiteral("数据库文件 %1 是从 %2 单独挂载到这里的").arg(shown(look.file), shown(look.mounted_from)) +
                           two_logs,
                       QStringLiteral("请让系统管理员取消该挂载，在该位置改用指向 %1 的符号链接（ln -s），"
                                      "或挂载它所在的文件夹")
                           .arg(shown(look.mounted_from)));
    const QString read_only = QString::fromLocal8Bit(std::strerror(EROFS));
    if (look.folder_read_only)
        return refusal(look, doing, read_only, DbError::Kind::NotPermitted,
                       QStringLiteral("数据库文件 %1 所在的文件系统是只读挂载的，不能写入").arg(shown(look.file)),
                       QStringLiteral("请让系统管理员把该文件系统重新挂载为可读写，或把数据库文件放到可以写入的磁盘上"));
    // A file mounted on its own (a bind mount of the file alone) may be read-only where its folder
    // is not: no right given to this user lets it write there.
    if (look.mount_read_only)
        return refusal(look, doing, read_only, DbError::Kind::NotPermitted,
                       QStringLiteral("数据库文件 %1 是单独以只读方式挂载的，不能写入").arg(shown(look.file)),
                       QStringLiteral("请让系统管理员把该文件重新挂载为可读写，或把数据库文件放到可以写入的磁盘上"));
    return std::nullopt;
}

DbError not_opened(const DatabaseFile& look, const QString& doing, const QString& engine_words, OpenedFor opened_for) {
    int error = look.error;
    int code = SQLITE_CANTOPEN;
    if (look.kind != FileKind::Missing) {
        // SQLite keeps no reason once its handle is gone: the file is asked again. The layer opens no
        // link (SQLite follows the links on the way before it opens a file).
        const LayerFile tried(look.file, opened_for == OpenedFor::Reading ? LayerFile::Mode::Read : LayerFile::Mode::Write,
                              LayerFile::Trying{});
        if (!tried.opened()) {
            error = tried.system_error();
            code = tried.code();
        } else {
            error = 0;
        }
    }
    // The place the system could not reach: the file the name leads to (where it leads as far as
    // it could be followed), named with the link that leads there where the name is one.
    const QString place = shown(look.file);
    QStringList words;
    if (!engine_words.isEmpty()) words << engine_words;
    if (error != 0) words << QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral("：") + place;
    const QString system_words = words.isEmpty() ? place : words.join(QLatin1Char('\n'));
    const auto refused = [&](const QString& what, const QString& remedy, DbError::Kind kind = DbError::Kind::Failed) {
        return DbError(doing, look.name, system_words, kind, what, remedy).as_opening_refusal();
    };
    if (no_descriptor_left(error)) return too_many_open_files(look.name, doing, system_words);
    if (error == EACCES || error == EPERM)
        if (const auto right = refused_right(look.name, FailedAt::Opening, code, error, doing, system_words))
            return right->as_opening_refusal();
    if ((error == ENOENT || error == ELOOP) && !look.leads_through.isEmpty())
        return leads_nowhere(look.name, look.leads_through, look.circle, doing).as_opening_refusal();
    if (error == ENOENT)
        return DbError(doing, {}, QStringLiteral("数据库文件不存在：%1").arg(look.name), DbError::Kind::Missing);
    const bool link = look.name_is_link;
    const QString lead = link ? QStringLiteral("数据库文件 %1 是指向 %2 的符号链接，").arg(shown(name_as_read(look.name)), place)
                              : QString();
    const QString subject = link ? lead + place : QStringLiteral("数据库文件 %1").arg(place);
    // The way the system took to the place, where a part of it failed.
    const QString way = link ? lead + QStringLiteral("它指向的路径") : subject + QStringLiteral(" 的路径");
    switch (error) {
    case EIO:
        return disk_fails(subject, look.file, doing, system_words,
                          QStringLiteral("请检查该磁盘（U 盘或移动硬盘）是否插好，拔下后重新连接；磁盘已损坏时，"
                                         "请让系统管理员用数据库的备份在可用的磁盘上恢复数据库"))
            .as_opening_refusal();
    case ENOTDIR: {
        const auto part = no_folder_on_the_way(look.file);
        return refused(part ? way + QStringLiteral("上的 %1 是%2，不是文件夹").arg(shown(part->first), kind_words(part->second))
                            : way + QStringLiteral("上有一部分不是文件夹"),
                       link ? QStringLiteral("请让系统管理员改正该符号链接指向的位置，或移走该符号链接，把数据库文件放在该位置")
                            : QStringLiteral("请让系统管理员检查数据库文件的位置，改正路径上指错的符号链接"));
    }
    case ENAMETOOLONG: {
        // A name of hundreds of letters is named by its beginning.
        constexpr int kShownLetters = 16;
        const auto part = name_too_long_in(look.file);
        return refused(part ? way + QStringLiteral("中的名称“%1…”长 %2 字节，超过系统允许的 %3 字节")
                                            .arg(part->first.left(kShownLetters), QString::number(part->second),
                                                 QString::number(NAME_MAX))
                            : way + QStringLiteral("太长，超过系统允许的长度"),
                       link ? QStringLiteral("请让系统管理员改正该符号链接指向的位置，或把数据库文件放到名称较短的文件夹中，"
                                             "让该符号链接指向它")
                            : QStringLiteral("请让系统管理员把程序和数据库文件放到名称较短的文件夹中"));
    }
    default:
        return refused(subject + (error != 0 ? QStringLiteral(" 不能打开（%1）").arg(QString::fromLocal8Bit(std::strerror(error)))
                                             : QStringLiteral(" 不能打开")),
                       {});
    }
}

DbError disk_fails(const QString& subject, const QString& place, const QString& doing, const QString& system_words,
                   const QString& remedy) {
    const QString mount = mounted_at(place);
    return DbError(doing, place, system_words, DbError::Kind::WriteFailed,
                   subject + QStringLiteral(" 所在的磁盘%1读写出错，它可能已被拔出或已损坏")
                                 .arg(mount.isEmpty() ? QString() : QStringLiteral("（挂载于 %1）").arg(shown(mount))),
                   remedy);
}

std::optional<DbError> failing_disk_under(const QString& file, const QString& subject, const QString& doing,
                                          const QString& remedy) {
    int error = 0;
    // Asked of the disk, not of what the system kept from an earlier look.
    struct statx at {};
    if (::statx(AT_FDCWD, QFile::encodeName(file).constData(), AT_STATX_FORCE_SYNC, STATX_TYPE, &at) != 0) {
        error = errno;
    } else if (S_ISREG(at.stx_mode)) {
        // A failing disk may still answer a look from what it keeps in memory; a read it cannot.
        const LayerFile tried(file, LayerFile::Mode::Read, LayerFile::Trying{});
        error = tried.opened() ? tried.read_error(0, 1) : tried.system_error();
    }
    if (error != EIO) return std::nullopt;
    return disk_fails(subject, file, doing, QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral("：") + shown(file),
                      remedy);
}

DbError not_the_programs(const QString& file, const QString& doing, const QString& what, const QString& engine_words,
                         const QString& remedy) {
    const QString path = file_opened_as(file);
    return DbError(doing, file, engine_words + QStringLiteral("：") + shown(path), DbError::Kind::Failed,
                   QStringLiteral("文件 %1 不是本程序的数据库（%2）")
                       .arg(shown(path), what.isEmpty() ? QStringLiteral("其中没有本程序的数据表") : what),
                   remedy.isEmpty() ? restore_from_backup() : remedy);
}

DbError tables_missing(const QString& file, const QString& doing, const QStringList& tables) {
    const QString path = file_opened_as(file);
    // A file cut down to a table or two lacks scores of them: the first few are named, and how many.
    constexpr int kNamed = 6;
    QString named = tables.mid(0, kNamed).join(QStringLiteral("、"));
    if (tables.size() > kNamed) named += QStringLiteral(" 等 %1 个").arg(tables.size());
    return DbError(doing, file,
                   QStringLiteral("no such table: %1：%2").arg(tables.join(QStringLiteral(", ")), shown(path)),
                   DbError::Kind::Failed,
                   QStringLiteral("数据库文件 %1 已损坏，缺少本程序的数据表 %2").arg(shown(path), named),
                   restore_from_backup());
}

DbError tables_unreadable(const QString& file, const QString& doing, const QString& engine_words) {
    const QString path = file_opened_as(file);
    return DbError(doing, file, engine_words + QStringLiteral("：") + shown(path), DbError::Kind::Failed,
                   QStringLiteral("数据库文件 %1 已损坏，不能读出其中的数据表").arg(shown(path)), restore_from_backup());
}

}  // namespace vellidor::db

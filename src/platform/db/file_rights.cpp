#include "platform/db/file_rights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace vellidor::db {

namespace {

sqlite3_vfs* file_layer() { return sqlite3_vfs_find(nullptr); }

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// Whether the file layer finds path there; for a folder, "path/." asks whether it may be entered,
// since nothing in a folder can be looked at without entering it.
bool layer_finds(const QString& path) {
    sqlite3_vfs* vfs = file_layer();
    const QByteArray name = QFile::encodeName(path);
    int yes = 0;
    return vfs->xAccess(vfs, name.constData(), SQLITE_ACCESS_EXISTS, &yes) == SQLITE_OK && yes;
}

// A space for one file of the file layer, which it fills when it opens one.
struct FileSpace {
    explicit FileSpace(sqlite3_vfs* vfs) : space(std::size_t(vfs->szOsFile) / sizeof(sqlite3_int64) + 1) {}
    sqlite3_file* file() { return reinterpret_cast<sqlite3_file*>(space.data()); }
    std::vector<sqlite3_int64> space;
};

QString log_of(const QString& path) { return path + QStringLiteral("-wal"); }
QString index_of(const QString& path) { return path + QStringLiteral("-shm"); }

QString joined(const QStringList& files, const QString& conjunction) {
    QStringList named;
    for (const QString& f : files) named << shown(f);
    return named.join(conjunction);
}

QString owner_of(const QFileInfo& f) {
    const QString name = f.owner();
    return name.isEmpty() ? QString::number(f.ownerId()) : name;
}

QString group_of(const QFileInfo& f) {
    const QString name = f.group();
    return name.isEmpty() ? QString::number(f.groupId()) : name;
}

// Whose the files are where they are other system users' ("，它们属于另一个系统用户 alice（组
// alice）"), and whether their group is not the database file's, which every user of the program
// needs them to have ("，不属于数据库文件的组 lab"); empty where neither holds or it cannot be told.
struct Holders {
    QString words;
    bool other_group = false;
};
Holders holders_of(const QStringList& files, const QString& database) {
    Holders h;
#ifdef Q_OS_UNIX
    const QFileInfo db(database);
    QStringList others;
    for (const QString& path : files) {
        const QFileInfo f(path);
        if (!f.exists()) continue;
        if (f.ownerId() != uint(geteuid())) {
            const QString who = QStringLiteral("%1（组 %2）").arg(owner_of(f), group_of(f));
            if (!others.contains(who)) others << who;
        }
        if (db.exists() && f.groupId() != db.groupId()) h.other_group = true;
    }
    const QString they = files.size() > 1 ? QStringLiteral("它们") : QStringLiteral("它");
    if (!others.isEmpty())
        h.words = QStringLiteral("，%1属于%2系统用户 %3")
                      .arg(they, others.size() > 1 ? QStringLiteral("其他") : QStringLiteral("另一个"),
                           others.join(QStringLiteral("、")));
    if (h.other_group)
        h.words += QStringLiteral("，%1不属于数据库文件的组 %2")
                       .arg(others.isEmpty() ? they : QString(), group_of(db));
#else
    Q_UNUSED(files);
    Q_UNUSED(database);
#endif
    return h;
}

// The log files beside path that lie there and this user may not read and write, as the layer
// tells; both that lie there where it tells none apart (it cannot always tell reading).
QStringList refused_log_files(const QString& path) {
    QStringList there;
    QStringList refused;
    for (const QString& f : {log_of(path), index_of(path)}) {
        if (!QFileInfo::exists(f)) continue;
        there << f;
        if (!may_write(f)) refused << f;
    }
    return refused.isEmpty() ? there : refused;
}

// The refusal of the log beside path or the log's index, which this user may not read
// (reading) or may only read: which of them, whose they are, and what to do. Where they are
// not the database file's group, the users of the program are to share that group, and the
// folder to give it to every file made in it, as SQLite makes these two whenever the first
// station opens the database.
DbError log_files_refused(const QString& file, const QString& path, bool reading, const QString& doing,
                          const QString& engine_words) {
    const QStringList files = refused_log_files(path);
    const QString right = reading ? QStringLiteral("读取") : QStringLiteral("写入");
    QString what;
    if (files.isEmpty())
        what = QStringLiteral("日志文件 %1 或 %2 没有%3权限").arg(shown(log_of(path)), shown(index_of(path)), right);
    else
        what = QStringLiteral("日志文件 %1 没有%2权限").arg(joined(files, QStringLiteral(" 和 ")), right);
    const Holders holders = holders_of(files, path);
    what += holders.words;
    QString remedy;
    if (holders.other_group) {
        const QFileInfo db(path);
        const QString group = group_of(db);
        const QString folder = shown(db.absolutePath());
        const QString listed = joined(files, QStringLiteral(" "));
        remedy = QStringLiteral("请让系统管理员把使用本程序的系统用户都加入组 %1，设置文件夹 %2 让其中新建的文件都属于该组"
                                "（chmod g+s %2），并把%3改为组 %1 可读写（chgrp %1 %4；chmod g+rw %4）")
                     .arg(group, folder, files.size() > 1 ? QStringLiteral("这些日志文件") : QStringLiteral("该日志文件"),
                          listed);
    } else {
        remedy = QStringLiteral("请让系统管理员给本用户加上%1的读取和写入权限")
                     .arg(files.size() == 1 ? QStringLiteral("该文件") : QStringLiteral("这些文件"));
    }
    return DbError(doing, file, engine_words, DbError::Kind::NotPermitted, what, remedy);
}

QString restore_from_backup() { return QStringLiteral("请让系统管理员用数据库的备份替换该文件"); }

// The size of a file and its first bytes, read through the file layer: a size of -1 where it
// cannot be opened for reading.
struct FileStart {
    sqlite3_int64 size = -1;
    char header[16] = {};
    bool read = false;
};
FileStart start_of(const QString& path) {
    FileStart start;
    sqlite3_vfs* vfs = file_layer();
    const QByteArray name = QFile::encodeName(path);
    FileSpace space(vfs);
    sqlite3_file* opened = space.file();
    if (vfs->xOpen(vfs, name.constData(), opened, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, nullptr) == SQLITE_OK &&
        opened->pMethods->xFileSize(opened, &start.size) == SQLITE_OK && start.size > 0) {
        const int read = opened->pMethods->xRead(opened, start.header, int(sizeof start.header), 0);
        start.read = read == SQLITE_OK || read == SQLITE_IOERR_SHORT_READ;
    }
    if (opened->pMethods) opened->pMethods->xClose(opened);
    return start;
}

QString write_rights_of_folder() { return QStringLiteral("请让系统管理员给本用户加上该文件夹的写入权限"); }

}  // namespace

QString file_opened_as(const QString& path) {
    const QFileInfo info(path);
    if (info.exists()) {
        const QString followed = info.canonicalFilePath();
        if (!followed.isEmpty()) return followed;
    }
    // Not reached (and then Qt's canonical path may be the link itself): the links that lead to
    // it are followed as far as they can be read, a bounded number of times (a loop of links
    // leads nowhere).
    QString name = info.absoluteFilePath();
    for (int i = 0; i < 40 && QFileInfo(name).isSymLink(); ++i) name = QFileInfo(name).symLinkTarget();
    return name.isEmpty() ? path : name;
}

bool may_write(const QString& path) {
    sqlite3_vfs* vfs = file_layer();
    const QByteArray name = QFile::encodeName(file_opened_as(path));
    int yes = 0;
    return vfs->xAccess(vfs, name.constData(), SQLITE_ACCESS_READWRITE, &yes) == SQLITE_OK && yes;
}

std::optional<QString> folder_not_entered(const QString& path) {
    const QString folder = QFileInfo(file_opened_as(path)).absolutePath();
    // From the root down: the first folder that is there but may not be entered; every folder
    // after it would not be seen.
    QString on_the_way;
    for (const QString& part : QDir::fromNativeSeparators(folder).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        on_the_way += QLatin1Char('/') + part;
        if (!layer_finds(on_the_way)) return std::nullopt;
        if (!layer_finds(on_the_way + QStringLiteral("/."))) return on_the_way;
    }
    return std::nullopt;
}

QString folder_not_writable(const QString& folder) { return QStringLiteral("文件夹 %1 没有写入权限").arg(shown(folder)); }

std::optional<DbError> refused_right(const QString& file, FailedAt at, int code, int system_error, const QString& doing,
                                     const QString& engine_words) {
    const QString path = file_opened_as(file);
    const auto refusal = [&](const QString& what, const QString& remedy) {
        return DbError(doing, file, engine_words, DbError::Kind::NotPermitted, what, remedy);
    };
    const QString folder = QFileInfo(path).absolutePath();
    // SQLite makes the log beside the file at the first read of a file kept with one; where the
    // folder may not be written the system's layer says so.
    if (code == SQLITE_READONLY_DIRECTORY)
        return refusal(folder_not_writable(folder) +
                           QStringLiteral("，不能在其中建立数据库的日志文件 %1").arg(shown(log_of(path))),
                       write_rights_of_folder());
    if ((code & 0xff) != SQLITE_CANTOPEN) return std::nullopt;
    const bool denied = system_error == EACCES || system_error == EPERM;
    if (at == FailedAt::Opening) {
        if (!denied) return std::nullopt;
        if (const auto closed = folder_not_entered(path))
            return refusal(QStringLiteral("文件夹 %1 没有读取权限（本用户不能进入该文件夹）").arg(shown(*closed)),
                           QStringLiteral("请让系统管理员给本用户加上进入该文件夹的权限"));
        return refusal(QStringLiteral("文件 %1 没有读取权限").arg(shown(path)),
                       QStringLiteral("请让系统管理员给本用户加上该文件的读取和写入权限"));
    }
    // Once the file is open, SQLite opens the log and the log's index beside it at the first read.
    if (denied) return log_files_refused(file, path, true, doing, engine_words);
    // The index of a log is made beside it by whoever reads the log first.
    if (QFileInfo::exists(log_of(path)) && !QFileInfo::exists(index_of(path)) && !may_write(folder))
        return refusal(folder_not_writable(folder) + QStringLiteral("，不能在其中建立读取日志文件 %1 所需的 %2")
                                                         .arg(shown(log_of(path)), shown(index_of(path))),
                       write_rights_of_folder());
    return std::nullopt;
}

std::optional<DbError> right_refused_at_opening(const QString& file, const QString& doing, const QString& engine_words) {
    sqlite3_vfs* vfs = file_layer();
    // The layer opens no link (SQLite follows the links on the way before it opens a file), and
    // keeps the name it opens a file by until the file is closed.
    const QByteArray name = QFile::encodeName(file_opened_as(file));
    FileSpace space(vfs);
    sqlite3_file* opened = space.file();
    const int code = vfs->xOpen(vfs, name.constData(), opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MAIN_DB, nullptr);
    const int system_error = errno;
    if (opened->pMethods) opened->pMethods->xClose(opened);
    if (code == SQLITE_OK) return std::nullopt;
    return refused_right(file, FailedAt::Opening, code, system_error, doing, engine_words);
}

DbError refused_writing(const QString& file, OpenedReadOnly which, const QString& doing, const QString& engine_words) {
    const QString path = file_opened_as(file);
    if (which == OpenedReadOnly::DatabaseFile || !may_write(path))
        return DbError(doing, file, engine_words, DbError::Kind::NotPermitted,
                       QStringLiteral("文件 %1 没有写入权限").arg(shown(path)),
                       QStringLiteral("请让系统管理员给本用户加上该文件的写入权限"));
    return log_files_refused(file, path, false, doing, engine_words);
}

DbError refused_by_disk(const QString& file, int code, int system_error, const QString& doing,
                        const QString& engine_words) {
    const QString path = file_opened_as(file);
    const QString folder = shown(QFileInfo(path).absolutePath());
    const bool full = (code & 0xff) == SQLITE_FULL || system_error == ENOSPC
#ifdef EDQUOT
                      || system_error == EDQUOT
#endif
        ;
    if (full)
        return DbError(doing, file, engine_words, DbError::Kind::WriteFailed,
                       QStringLiteral("文件夹 %1 所在的磁盘已满，不能建立或写入数据库的日志文件 %2 和 %3")
                           .arg(folder, shown(log_of(path)), shown(index_of(path))),
                       QStringLiteral("请在该磁盘上腾出空间"));
    const QString system_words =
        system_error != 0 ? QStringLiteral("（%1）").arg(QString::fromLocal8Bit(std::strerror(system_error))) : QString();
    return DbError(doing, file, engine_words, DbError::Kind::WriteFailed,
                   QStringLiteral("读写文件夹 %1 中的数据库文件或它的日志文件时磁盘出错%2").arg(folder, system_words),
                   QStringLiteral("请检查该磁盘"));
}

std::optional<DbError> not_a_database(const QString& file, const QString& doing) {
    const QString path = file_opened_as(file);
    const auto refusal = [&](const QString& what, const QString& engine, const QString& remedy) {
        return DbError(doing, file, engine + QStringLiteral("：") + shown(path), DbError::Kind::Failed, what, remedy);
    };
    const QString restore = restore_from_backup();
    if (QFileInfo(path).isDir())
        return refusal(QStringLiteral("数据库文件 %1 是一个文件夹，不是文件").arg(shown(path)),
                       QStringLiteral("is a directory"), QStringLiteral("请让系统管理员移走该文件夹，把数据库文件放在该位置"));
    // SQLite opens a log, its index or a journal wherever one of these names lies, and fails on a
    // folder with the disk's words; the folder is no file of the program's and may be moved away.
    for (const QString& beside : {log_of(path), index_of(path), path + QStringLiteral("-journal")}) {
        if (QFileInfo(beside).isDir())
            return refusal(QStringLiteral("数据库的日志文件 %1 的位置上是一个文件夹，不是文件").arg(shown(beside)),
                           QStringLiteral("is a directory"),
                           QStringLiteral("请让系统管理员移走或改名该文件夹，程序会重新建立日志文件"));
    }
    const FileStart start = start_of(path);
    // A file shorter than the header is read as far as it goes, the rest as zeros.
    static constexpr char kSqliteHeader[] = "SQLite format 3";
    if (start.size > 0 && start.read && std::memcmp(start.header, kSqliteHeader, sizeof start.header) != 0)
        return refusal(QStringLiteral("文件 %1 不是本程序的数据库（它不是数据库文件）").arg(shown(path)),
                       QString::fromUtf8(sqlite3_errstr(SQLITE_NOTADB)), restore);
    return std::nullopt;
}

std::optional<DbError> empty_database_file(const QString& file, const QString& doing) {
    const QString path = file_opened_as(file);
    if (start_of(path).size != 0) return std::nullopt;
    return DbError(doing, file, QStringLiteral("empty file：") + shown(path), DbError::Kind::Failed,
                   QStringLiteral("数据库文件 %1 是空文件（0 字节），不是本程序的数据库").arg(shown(path)),
                   restore_from_backup());
}

DbError without_own_tables(const QString& file, const QString& doing, const QString& engine_words) {
    const QString path = file_opened_as(file);
    return DbError(doing, file, engine_words + QStringLiteral("：") + shown(path), DbError::Kind::Failed,
                   QStringLiteral("文件 %1 不是本程序的数据库（其中没有本程序的数据表）").arg(shown(path)),
                   restore_from_backup());
}

DbError tables_unreadable(const QString& file, const QString& doing, const QString& engine_words) {
    const QString path = file_opened_as(file);
    return DbError(doing, file, engine_words + QStringLiteral("：") + shown(path), DbError::Kind::Failed,
                   QStringLiteral("数据库文件 %1 已损坏，不能读出其中的数据表").arg(shown(path)), restore_from_backup());
}

std::optional<DbError> on_read_only_file_system(const QString& file, const QString& doing) {
#ifdef Q_OS_UNIX
    const QString path = file_opened_as(file);
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &disk) != 0 || !(disk.f_flag & ST_RDONLY))
        return std::nullopt;
    return DbError(doing, file, QString::fromLocal8Bit(std::strerror(EROFS)) + QStringLiteral("：") + shown(path),
                   DbError::Kind::NotPermitted,
                   QStringLiteral("数据库文件 %1 所在的文件系统是只读挂载的，不能写入").arg(shown(path)),
                   QStringLiteral("请让系统管理员把该文件系统重新挂载为可读写，或把数据库文件放到可以写入的磁盘上"));
#else
    Q_UNUSED(file);
    Q_UNUSED(doing);
    return std::nullopt;
#endif
}

bool log_files_settling(const QString& file) {
    const QString path = file_opened_as(file);
    // The permission bits, owner's, group's and others', as the system has them.
    const auto mode_of = [](const QString& f) {
#ifdef Q_OS_UNIX
        struct stat info {};
        return ::stat(QFile::encodeName(f).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
#else
        return int(QFileInfo(f).permissions());
#endif
    };
    const int db_mode = mode_of(path);
    const QString folder = QFileInfo(path).absolutePath();
    for (const QString& f : {log_of(path), index_of(path)}) {
        const QFileInfo made(f);
        // Gone again (the station that made it has closed the file): this opening makes its own,
        // where the folder lets it.
        if (!made.exists()) {
            if (!may_write(folder)) return false;
            continue;
        }
        // SQLite makes them with the maker's umask and then gives them the database file's
        // permissions while they are still empty.
        const bool being_made = made.size() == 0 && mode_of(f) != db_mode;
        if (!being_made && !may_write(f)) return false;
    }
    return true;
}

LogFiles log_files_of(const QString& file) {
    const QString path = file_opened_as(file);
    return {QFileInfo::exists(log_of(path)), QFileInfo::exists(index_of(path))};
}

void remove_log_files_made(const QString& file, LogFiles before) {
    const QString path = file_opened_as(file);
    const LogFiles now = log_files_of(path);
    const bool made_log = !before.log && now.log;
    const bool made_index = !before.index && now.index;
    if (!made_log && !made_index) return;
    sqlite3_vfs* vfs = file_layer();
    // SQLite keeps the name it opens a file by until the file is closed.
    const QByteArray name = QFile::encodeName(path);
    FileSpace space(vfs);
    sqlite3_file* db = space.file();
    if (vfs->xOpen(vfs, name.constData(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MAIN_DB, nullptr) == SQLITE_OK &&
        db->pMethods->xLock(db, SQLITE_LOCK_SHARED) == SQLITE_OK &&
        db->pMethods->xLock(db, SQLITE_LOCK_EXCLUSIVE) == SQLITE_OK) {
        // No connection has the file open: the index holds nothing another would miss, and a log
        // that is empty holds no commit.
        if (made_index) vfs->xDelete(vfs, QFile::encodeName(index_of(path)).constData(), 0);
        if (made_log && QFileInfo(log_of(path)).size() == 0)
            vfs->xDelete(vfs, QFile::encodeName(log_of(path)).constData(), 0);
    }
    if (db->pMethods) {
        db->pMethods->xUnlock(db, SQLITE_LOCK_NONE);
        db->pMethods->xClose(db);
    }
}

}  // namespace vellidor::db

#include "platform/dbfiles/file_rights.h"

#include "platform/dbfiles/file_names.h"
#include "platform/dbfiles/side_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <vector>

#ifdef Q_OS_UNIX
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

QString write_rights_of_folder() { return QStringLiteral("请让系统管理员给本用户加上该文件夹的写入权限"); }

}  // namespace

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

DbError too_many_open_files(const QString& file, const QString& doing, const QString& engine_words) {
    return DbError(doing, file, engine_words, DbError::Kind::Failed,
                   QStringLiteral(VELLIDOR_TOO_MANY_FILES_CAUSE "，不能再打开数据库文件 %1 和它的日志文件")
                       .arg(shown(file_opened_as(file))),
                   QString::fromUtf8(kTooManyFilesRemedy))
        .as_opening_refusal();
}

QString folder_not_writable(const QString& folder) { return QStringLiteral("文件夹 %1 没有写入权限").arg(shown(folder)); }

std::optional<DbError> refused_right(const QString& file, FailedAt at, int code, int system_error, const QString& doing,
                                     const QString& engine_words) {
    // Whatever SQLite made of it (a file it could not open, a lock it could not take).
    if (no_descriptor_left(system_error)) return too_many_open_files(file, doing, engine_words);
    const QString path = file_opened_as(file);
    const auto refusal = [&](const QString& what, const QString& remedy) {
        return DbError(doing, file, engine_words, DbError::Kind::NotPermitted, what, remedy);
    };
    const QString folder = QFileInfo(path).absolutePath();
    // SQLite makes the log beside the file at the first read of a file kept with one; where the
    // folder may not be written the system's layer says so.
    const auto log_not_made = [&] {
        return refusal(folder_not_writable(folder) +
                           QStringLiteral("，不能在其中建立数据库的日志文件 %1").arg(shown(log_of(path))),
                       write_rights_of_folder());
    };
    if (code == SQLITE_READONLY_DIRECTORY) return log_not_made();
    // A file the opening looked for and found gone as it opened it (the last station closing
    // the database removes the log and its index): the opening then has to make it.
    const bool vanished = system_error == ENOENT;
    if ((code & 0xff) != SQLITE_CANTOPEN && !((code & 0xff) == SQLITE_IOERR && vanished)) return std::nullopt;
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
    // The log and its index are made by whoever reads the file first without them, the index of a
    // log by whoever reads the log first: where one is not there now (the last station closing the
    // file removes both, as this one opens it) and the folder may not be written, that is why.
    if (may_write(folder)) return std::nullopt;
    if (!QFileInfo::exists(log_of(path))) return log_not_made();
    if (!QFileInfo::exists(index_of(path)))
        return refusal(folder_not_writable(folder) + QStringLiteral("，不能在其中建立读取日志文件 %1 所需的 %2")
                                                         .arg(shown(log_of(path)), shown(index_of(path))),
                       write_rights_of_folder());
    // Both lie there again (another station, which may write the folder, has opened the file
    // since), yet one was gone as this opening opened it, and it could not make it: the
    // folder's right is why, whichever of them it was. The opening looks again before it
    // refuses (the log files may now be used as they lie).
    if (vanished) return log_not_made();
    return std::nullopt;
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

}  // namespace vellidor::db

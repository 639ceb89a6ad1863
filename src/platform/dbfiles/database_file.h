#pragma once

#include "platform/dbfiles/db_error.h"
#include "platform/dbfiles/file_names.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace vellidor::db {

// What lies at a database's name, and whether it can be opened as a database, decided from one
// look at the file itself: the file the name leads to (every symbolic link followed, as SQLite
// follows them), opened without waiting and asked through its descriptor, so that its kind, its
// names, its size, its first bytes and its mount are those of one file (one inode, as SQLite
// tells files apart) at one moment. Nothing that is not a regular file is ever opened: a pipe
// would hold the opening until a writer came, a device may act on being opened. The look never
// opens and closes a descriptor of the file beside SQLite: on a disk that keeps no locks of a
// description, SQLite's locks are ordinary ones (held_locks), which the closing of any descriptor
// of the file lets go of, while SQLite goes on as if it held them. What it reads of the file it reads through SQLite's own file layer, which keeps such a
// descriptor open until SQLite's last lock on the file goes.

// What lies at a name beside the database where a regular file is to be (its log, the log's
// index, its journal), where something else lies there: what it is, and where a link leads.
struct OddFile {
    QString path;
    FileKind kind = FileKind::Other;
    QString leads_to;  // for a link: the first name it leads to
};

struct DatabaseFile {
    QString name;               // as the caller gave it
    QString file;               // the file it leads to, as SQLite opens it (file_opened_as)
    bool name_is_link = false;  // the name itself is a symbolic link
    // Where the name is a link that leads to no file: the names it leads through, in order (the
    // last one missing, or the first one met again where the links lead in a circle).
    QStringList leads_through;
    bool circle = false;
    FileKind kind = FileKind::Missing;
    // Where nothing could be looked at under the name (kind Missing): why, as the system's error
    // number. ENOENT alone says that nothing lies there; EMFILE, that this process had no
    // descriptor left to look with.
    int error = 0;
    quint64 device = 0;  // which file it is, as the system tells files apart
    quint64 inode = 0;
    qint64 names = 0;   // how many names (hard links) the file has
    qint64 size = -1;   // its true size in bytes, as the system keeps it
    QByteArray start;   // its first bytes (up to 16), where this user may read them
    bool read = false;  // start was read
    bool folder_read_only = false;  // the file system of the folder it lies in is mounted read-only
    bool mount_read_only = false;   // the mount the file itself is reached through is read-only
    // Where the file is mounted at its name on its own, from a file system that shows it under
    // another name too (in another folder, or another name in its own): that name. SQLite keeps
    // a log beside each name.
    QString mounted_from;
    // The files SQLite keeps beside it (its log, the log's index, its journal) that lie there and
    // are no regular file (a link included, which SQLite does not follow there), each with what
    // it is.
    QList<OddFile> odd_beside;
};

DatabaseFile look_at_database_file(const QString& name);

// How many first bytes of a file tell an SQLite database: its header's opening words.
constexpr int kDatabaseHeaderLength = 16;
// Whether a file's first bytes (up to kDatabaseHeaderLength) open as an SQLite database's do; a
// file shorter than that is compared as far as it goes, the rest as zeros.
bool starts_as_a_database(const QByteArray& start);

// What a file that is no regular file is, in words that follow "是" ("一个命名管道（FIFO）"), and
// what it therefore is not ("不是普通文件"; a folder "不是文件"), for every message that names one.
QString kind_words(FileKind kind);
QString not_a_file(FileKind kind);
// The same of a file beside the database, a link named with where it leads
// ("一个指向 /mnt/x 的符号链接").
QString kind_words(const OddFile& odd);

// What a file is to hold to be opened: any database, an empty file taken as a new one (what the
// creation command makes); or the program's data, which no empty file holds.
enum class Holding { AnyDatabase, ProgramData };

// Why the file looked at cannot be opened as a database, before anything opens it: what is not
// a regular file (reached directly or through a link), at its name or beside it where its log
// files go; a file that is no SQLite database; a file on a read-only mount (its folder's, or one
// of the file's own); and where the program's data is to be, an empty file, and a file with more
// than one name, as a hard link or mounted on its own from another name (each station opening it
// by another name would keep its own log of it, and one station's saved work would be lost). A
// DbError naming the file and what it is, with what to do; nothing where the file may be opened,
// where it is missing, or where what it holds cannot be read (opening tells why). A name that is a
// link leading to no file (a share not mounted, links that lead in a circle) is refused naming the
// link and where it leads: nothing can be made under that name.
std::optional<DbError> refusal_of(const DatabaseFile& file, Holding holding, const QString& doing);

// Why nothing could be opened under the name looked at, where the system refused it: the look
// reached no file there (kind Missing, for the look's error), or SQLite could not open the file the
// look reached (engine_words its words; the file is then opened again through SQLite's file layer,
// as it was opened, to learn the system's error, and nothing is made). The one answer every
// opening of a database file gives, naming the place the system could not reach, with what to do
// and the system's words kept in the engine's: a name under which nothing lies is missing
// (DbError::missing); a link that leads to no file or in a circle is told as refusal_of tells it;
// a right refused as refused_right tells it; no descriptor left as too_many_open_files; a disk
// that fails (an input/output error: a stick pulled or failing), a part of the way that is no
// folder, a name too long, and any other error in general words naming the place, each an
// opening refusal (DbError::from_opening_check). An opening for reading alone (Reading) is tried
// again for reading alone: a file this user may only read is no cause of its failure.
enum class OpenedFor { Writing, Reading };
DbError not_opened(const DatabaseFile& look, const QString& doing, const QString& engine_words = {},
                   OpenedFor opened_for = OpenedFor::Writing);

// A disk that fails (every read or write an input/output error: a stick pulled or failing) under
// place, which subject names as the person knows it ("所选文件 /media/u/backup.db"): the refusal of
// doing naming it, the disk and where the disk is mounted, with remedy, what to do; the system's
// words (system_words) in place of the engine's: a refused write (DbError::write_failed).
DbError disk_fails(const QString& subject, const QString& place, const QString& doing, const QString& system_words,
                   const QString& remedy);
// That refusal where the disk under the file or folder at file fails now, as the system tells it:
// its look at the name, and for a file its opening and a read of its first byte through SQLite's
// file layer; nothing where they do not fail so.
std::optional<DbError> failing_disk_under(const QString& file, const QString& subject, const QString& doing,
                                          const QString& remedy);

// What a database file that opened holds, where it is not the program's. Each a DbError naming
// the file and what was found, with the engine's words and what to do.
// Another program's database: what (where not empty) says what tells it apart, such as
// "其中的表 sys_gsmc 没有本程序使用的列 yymc、jybm"; empty where it holds none of the program's tables.
// remedy says what to do where it is not the usual (to put a backup in its place).
DbError not_the_programs(const QString& file, const QString& doing, const QString& what, const QString& engine_words,
                         const QString& remedy = {});
// The program's own database that lacks tables (a file damaged, or cut down by hand): which.
DbError tables_missing(const QString& file, const QString& doing, const QStringList& tables);
// A database whose list of tables cannot be read (damaged).
DbError tables_unreadable(const QString& file, const QString& doing, const QString& engine_words);

}  // namespace vellidor::db

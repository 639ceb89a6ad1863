#include "upkeep/chosen_file.h"

#include "platform/db/connection.h"
#include "platform/db/raw_database.h"
#include "platform/dbfiles/empty_file.h"
#include "platform/dbfiles/file_names.h"
#include "platform/dbfiles/file_rights.h"
#include "platform/dbfiles/files_in_use.h"
#include "platform/dbfiles/layer_file.h"
#include "platform/dbfiles/side_files.h"
#include "platform/dbfiles/write_ahead_log.h"
#include "upkeep/outcomes.h"
#include "upkeep/page_copy.h"
#include "upkeep/read_only.h"
#include "upkeep/restore_seam.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace vellidor::upkeep {

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

RestoreRefused changed_while_read(const QString& details = {}) {
    return RestoreRefused(QStringLiteral("所选文件在读取时被其他程序改变。"), RestoreRefused::Why::Changing, details);
}

// Refuses the file at path where it is no longer the one looked at: another kind of file, or
// another file, put under its name since (where expected is given, the file the look found). A
// name under which the system now reaches no file where one is expected is told as any opening
// of it would be (a disk failing, a folder on the way replaced by a file).
void still_the_file(const QString& path, const db::DatabaseFile* expected, const QString& doing) {
    const db::DatabaseFile now = db::look_at_database_file(path);
    if (now.kind == db::FileKind::Missing) {
        if (!expected) return;
        throw db::not_opened(now, doing, {}, db::OpenedFor::Reading);
    }
    if (now.kind != db::FileKind::Regular || now.name_is_link)
        throw RestoreRefused(QStringLiteral("所选文件 %1 在读取前被换成了%2，%3。")
                                 .arg(shown(path), now.name_is_link ? QStringLiteral("一个符号链接") : db::kind_words(now.kind),
                                      now.name_is_link ? db::not_a_file(db::FileKind::Other) : db::not_a_file(now.kind)));
    if (expected && (now.device != expected->device || now.inode != expected->inode))
        throw RestoreRefused(QStringLiteral("所选文件 %1 在读取前被换成了另一个文件。").arg(shown(path)));
}

// A new file beside the copy for one of the chosen file's side files, with the database's
// permissions: a copy of the laboratory's records is readable by no more accounts than the
// database itself.
void make_side_file(const QString& path, const QString& database, const QString& doing) {
    if (!db::make_empty_file(path, QFile::permissions(database) | QFileDevice::ReadOwner | QFileDevice::WriteOwner, doing))
        throw db::DbError(doing, path, QStringLiteral("file exists：") + shown(path), db::DbError::Kind::WriteFailed);
}

// SQLite's shared lock on the chosen file, taken as a reading connection takes it, waiting for a
// writer that is committing as long as a station waits for a lock; refused as changing after that.
void lock_shared(db::LayerFile& file) {
    QElapsedTimer waited;
    waited.start();
    while (!file.lock_shared()) {
        if (waited.elapsed() >= db::busy_timeout()) throw changed_while_read();
        sqlite3_sleep(20);
    }
}

// The refusal of the chosen file (named by the name the user chose) by the code SQLite gave as it
// read it: not read as a database, read as damaged, torn (the journal of a write it never finished
// beside it), or written by another program for longer than a station waits for a lock.
[[noreturn]] void refuse_read(int code, const QString& error, const QString& file, const QString& doing) {
    const QString named = shown(db::name_as_read(file));
    if ((code & 0xff) == SQLITE_NOTADB)
        throw RestoreRefused(QStringLiteral("所选文件不是数据库文件：%1").arg(named), RestoreRefused::Why::Unusable, error);
    if ((code & 0xff) == SQLITE_CORRUPT)
        throw RestoreRefused(QStringLiteral("所选数据库已损坏：%1").arg(named), RestoreRefused::Why::Unusable, error);
    // A journal beside the file says a write to it never finished: its pages may be half old,
    // half new, and only rolling the journal back (a write, which the chosen file never gets)
    // would make it whole.
    if (code == SQLITE_READONLY_ROLLBACK)
        throw RestoreRefused(QStringLiteral("所选文件没有写完。"), RestoreRefused::Why::Unfinished,
                             db::DbError(doing, file, error).what_failed() + QStringLiteral("\n") +
                                 shown(db::journal_of(db::file_opened_as(file))));
    if (db::failure_kind(code) == db::DbError::Kind::Busy) throw changed_while_read(error);
    throw db::DbError(doing, file, error, db::failure_kind(code));
}

// The chosen file read through a connection of its own in one read transaction, the pages copied
// by SQLite's backup into the copy: the transaction's shared lock (with a rollback journal) or its
// mark in the log's index (with a write-ahead log) keeps every commit and checkpoint another
// program makes meanwhile out of what is read.
void read_in_one_state(const QString& chosen, const QString& copy, const QString& file, const QString& doing) {
    const std::unique_ptr<db::RawDatabase> read = open_read_only(chosen, doing);
    sqlite3* h = read->handle();
    if (sqlite3_exec(h, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) != SQLITE_OK)
        refuse_read(sqlite3_extended_errcode(h), read->error(), file, doing);
    const db::RawDatabase to(copy, SQLITE_OPEN_READWRITE, doing);
    copy_chosen_pages(h, to.handle(), file, doing, [] { test_seam::unlocked(test_seam::Unlocked::Reading); });
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

// Refuses the chosen file where what lies under its name, or beside it where SQLite opens its log,
// the log's index and its journal, is no longer what the look found there: another file, or one
// that is no regular file.
void refuse_where_replaced(const db::DatabaseFile& look, const QString& doing) {
    still_the_file(look.file, &look, doing);
    for (const QString& side : db::side_files_of(look.file)) {
        const db::FileKind kind = db::kind_at(side);
        if (kind == db::FileKind::Missing || kind == db::FileKind::Regular) continue;
        throw RestoreRefused(QStringLiteral("所选文件旁的日志文件 %1 在读取前被换成了%2，%3。\n请移走或改名它，再恢复数据库。")
                                 .arg(shown(side), db::kind_words(kind), db::not_a_file(kind)));
    }
}

// SQLite opens a log, its index and a journal wherever these names lie beside the file: one that
// is another name of a file this station has open is never opened. SQLite would take it for the
// chosen file's own: map and truncate it as an index, replay or remove it as a journal; and its
// closing would let go of every lock the station holds on that file. Asked again once the file is
// held, since a name may be put beside it after prepare_restore asked: a file of a database in use
// (the live database, its log or its index) is refused as every road refuses one. A file held here
// that is no database's (a working file, an empty copy not yet written) is none of those, and its
// name beside the chosen file is where SQLite would make the chosen file's own log: it is asked of
// the descriptors apart, as a file held under another name than the one beside the chosen file (the
// chosen file's own log and index, where this station has it open under the name chosen, are held
// under their own names, and SQLite shares them).
void refuse_side_files_in_use(const db::DatabaseFile& look, const QString& database) {
    refuse_database_files_in_use(database, look.name);
    for (const QString& side : db::side_files_of(look.file)) {
        const std::optional<QString> held = db::open_here_by_another_name(side);
        if (!held) continue;
        throw RestoreRefused(QStringLiteral("所选文件旁的日志文件 %1 是本程序正在使用的文件 %2 的另一个文件名，不是所选文件的日志。\n"
                                            "请移走或改名它，再恢复数据库。")
                                 .arg(shown(side), shown(*held)));
    }
}

// What tells whether anything wrote into a file, through whichever of its names: which file it is,
// its size, when its contents and its inode last changed (to the nanosecond), its number of names.
struct FileState {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modified_s = 0;
    qint64 modified_ns = 0;
    qint64 changed_s = 0;
    qint64 changed_ns = 0;
    quint64 names = 0;
    bool operator==(const FileState&) const = default;
};

// The attributes of the file at path as its file system has them now, never as the system kept
// them from an earlier look: a FUSE mount (a share of backups mounted read-only) answers stat()
// from the attributes it read last, for as long as it keeps them, and a write through another
// name of the file meanwhile would go unseen. Nothing where no file lies there.
std::optional<struct statx> fresh_look(const QString& path) {
    struct statx at {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &at) != 0)
        return std::nullopt;
    return at;
}

// True where a file lies at path now, as fresh_look finds it.
bool lies_there(const QString& path) { return fresh_look(path).has_value(); }

std::optional<FileState> state_of(const QString& path) {
    const std::optional<struct statx> at = fresh_look(path);
    if (!at) return std::nullopt;
    return FileState{quint64(makedev(at->stx_dev_major, at->stx_dev_minor)),
                     quint64(at->stx_ino),
                     qint64(at->stx_size),
                     qint64(at->stx_mtime.tv_sec),
                     qint64(at->stx_mtime.tv_nsec),
                     qint64(at->stx_ctime.tv_sec),
                     qint64(at->stx_ctime.tv_nsec),
                     quint64(at->stx_nlink)};
}

// What is looked at of a chosen file copied as it lies, before the copy and after it: the file
// itself, and its log and its journal, which are copied with it.
struct Looks {
    FileState file;
    std::optional<FileState> log;
    std::optional<FileState> journal;
    bool operator==(const Looks&) const = default;
};

// Whether the layer holds the file at device and inode, as its own descriptor tells it: one not
// known (a descriptor the layer kept of the file and gave again) is taken as not.
bool holds(const db::LayerFile& held, quint64 device, quint64 inode) {
    const std::optional<db::FilePlace> place = held.held_place();
    return place && place->device == device && place->inode == inode;
}

// The looks, each by its name, the chosen file's name still leading to the file held open (held,
// as its descriptor tells it): a newer file renamed over it (as a copy tool puts a newer copy with
// its log in its place) would have its state looked at, and its log copied, beside the contents of
// the file held, a state neither file held. Refused as changed where it no longer leads there.
Looks look_again(const QString& chosen, const db::LayerFile& held) {
    const std::optional<FileState> file = state_of(chosen);
    if (!file || !holds(held, file->device, file->inode)) throw changed_while_read();
    return {*file, state_of(db::log_of(chosen)), state_of(db::journal_of(chosen))};
}

constexpr qint64 kSecond = 1'000'000'000;
// The longest step a disk keeps the time of a change in: FAT's two seconds.
constexpr qint64 kLongestStep = 2 * kSecond;

// The step the disk that stamped a time (in nanoseconds past its second) cut it to, or a longer
// one, as far as the time tells it: one without a fraction of a second may be a whole second's or
// FAT's two; one with a fraction is cut to no more than the largest power of ten of nanoseconds it
// is a whole number of (a disk keeping 10 ms steps stamps a multiple of 10 ms). A disk keeping
// nanoseconds so waits a few nanoseconds at most.
qint64 step_of(qint64 nanoseconds) {
    if (nanoseconds == 0) return kLongestStep;
    qint64 step = 1;
    while (step < kSecond / 10 && nanoseconds % (step * 10) == 0) step *= 10;
    return step;
}

// How long from now (the clock the system stamps files with) until a write to the file must stamp
// it anew: until the clock has passed its last change by the step the disk cut that change to (a
// write later in the same step, a second on a disk that keeps whole seconds, is stamped the same,
// and leaves size, identity and names as they were too). Nothing once it has, nor for a stamp
// well ahead of this clock: another machine's (a file server's), which waiting tells nothing of.
qint64 time_to_settle(const FileState& state, const struct timespec& now) {
    if (state.changed_s > now.tv_sec + 1) return 0;
    const qint64 at = qint64(now.tv_sec) * kSecond + now.tv_nsec;
    return std::max<qint64>(0, state.changed_s * kSecond + state.changed_ns + step_of(state.changed_ns) - at);
}

// The looks (look_again), taken once every write after them, through any name, must change what
// they see. Files changing for longer than a station waits for a lock (and the longest step
// beyond it) are refused as changing.
Looks settled_looks(const QString& chosen, const db::LayerFile& held) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // The clock first: a change stamped after it is seen in the looks that follow.
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        const Looks looks = look_again(chosen, held);
        qint64 wait = 0;
        for (const std::optional<FileState>& state : {std::optional<FileState>(looks.file), looks.log, looks.journal})
            if (state) wait = std::max(wait, time_to_settle(*state, now));
        if (wait == 0) return looks;
        if (waited.elapsed() >= db::busy_timeout() + kLongestStep / 1'000'000) throw changed_while_read();
        sqlite3_sleep(int(std::min<qint64>(wait / 1'000'000 + 1, 50)));
    }
}

// Copies the file beside the chosen one at side (its log or its journal), which the looks before
// found as seen, beside the copy: read through a descriptor of the file looked at, refused as
// changed where the one opened is another file (the name leads to another file now).
void copy_side_file(const QString& side, const FileState& seen, const WorkingFile& copy, const db::DatabaseFile& look,
                    const QString& database, const QString& doing) {
    still_the_file(side, nullptr, doing);
    const QString copied = copy.path() + side.mid(look.file.size());
    make_side_file(copied, database, doing);
    try {
        const db::LayerFile read(side, db::LayerFile::Mode::Read, doing);
        if (!holds(read, seen.device, seen.inode)) throw changed_while_read();
        copy_file(read, copied, doing);
    } catch (const db::DbError& e) {
        // Named as the chosen file's log, as a connection reading the file names it.
        if (!e.not_permitted()) throw;
        throw db::refused_right(look.name, db::FailedAt::FirstRead, SQLITE_CANTOPEN, EACCES, doing, e.driver_text())
            .value_or(e);
    }
}

// The chosen file that look looked at into the working file copy (copy_of_chosen).
void copy_into(const WorkingFile& copy, const db::DatabaseFile& look, const QString& database, const QString& doing) {
    const QString& chosen = look.file;
    still_the_file(chosen, &look, doing);
    // Held under SQLite's shared lock from here to the end of the reading: no writer with a
    // rollback journal commits meanwhile, and no program leaving the file copies its log into it
    // and removes the log and its index, so what lies beside it now decides how it is read.
    db::LayerFile held(chosen, db::LayerFile::Mode::Read, doing);
    lock_shared(held);
    if (!holds(held, look.device, look.inode))
        throw RestoreRefused(QStringLiteral("所选文件 %1 在读取前被换成了另一个文件。").arg(shown(chosen)));
    const bool kept_with_log = db::header_says_wal(held.read(0, 20));
    test_seam::unlocked(test_seam::Unlocked::Opening);
    refuse_side_files_in_use(look, database);
    const bool logged = lies_there(db::log_of(chosen));
    const bool indexed = lies_there(db::index_of(chosen));
    // A file that a connection reads without making anything beside it: one kept with a rollback
    // journal, or one whose log and its index lie beside it (a program may have it open now).
    if (logged ? indexed : !kept_with_log) {
        read_in_one_state(chosen, copy.path(), look.name, doing);
        return;
    }
    // A file kept with a write-ahead log whose log or index is not there: no program has it open
    // under this name (each has the index open while it has the file open, and none leaving it
    // removes them while the shared lock is held), and a connection reading it in place would make
    // them beside it. It is copied as it lies, with its log and journal; where a log or an index
    // appears meanwhile, a program opened it and may have written it, and the copy is not used. A
    // program with the file open under another name (a hard link in another folder) keeps its log
    // and index beside that name and writes into the file with nothing appearing beside this one:
    // the file's own state, taken before the copy and after it, tells that.
    const Looks before = settled_looks(chosen, held);
    if (before.log.has_value() != logged) throw changed_while_read();
    copy_file(held, copy.path(), doing, [] { test_seam::unlocked(test_seam::Unlocked::Reading); });
    // The log holds the last commits, the journal says a write never finished: read beside the
    // copy as they lay beside the file.
    if (before.log) copy_side_file(db::log_of(chosen), *before.log, copy, look, database, doing);
    if (before.journal) copy_side_file(db::journal_of(chosen), *before.journal, copy, look, database, doing);
    // No wait here: the looks before were taken once any later write had to stamp a later time.
    if (lies_there(db::index_of(chosen)) != indexed || look_again(chosen, held) != before) throw changed_while_read();
}

}  // namespace

void refuse_database_files_in_use(const QString& database, const QString& file) {
    for (const db::NamedInUse& found : db::database_files_in_use(file)) {
        const QString& held = found.in_use.database;
        if (db::same_place(held, file) && !db::same_place(held, database)) continue;
        throw RestoreRefused(db::refusal_of_file_in_use(file, found.in_use, QStringLiteral("用它恢复数据库"),
                                                        found.name == file ? QString() : found.name),
                             RestoreRefused::Why::InUse);
    }
}

void copy_chosen_pages(sqlite3* source, sqlite3* destination, const QString& file, const QString& doing,
                       const std::function<void()>& passed) {
    QString error;
    if (const int code = try_copy_pages(source, destination, error, passed); code != SQLITE_OK)
        refuse_read(code, error, file, doing);
}

WorkingFile copy_of_chosen(const db::DatabaseFile& look, const QString& database, const QString& doing) {
    WorkingFile copy = WorkingFile::make(database, WorkingKind::Checked, QFile::permissions(database), doing);
    try {
        copy_into(copy, look, database, doing);
    } catch (const RestoreRefused&) {
        refuse_where_replaced(look, doing);
        throw;
    } catch (const db::DbError&) {
        // A name swapped for a pipe fails its opening (no opening waits for one): said as what
        // lies there now.
        refuse_where_replaced(look, doing);
        throw;
    }
    return copy;
}

}  // namespace vellidor::upkeep

#include "platform/dbfiles/name_guard.h"

#include "platform/dbfiles/database_file.h"
#include "platform/dbfiles/file_names.h"
#include "platform/dbfiles/files_in_use.h"
#include "platform/dbfiles/layer_file.h"
#include "platform/dbfiles/side_files.h"
#include "platform/dbfiles/write_ahead_log.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <sqlite3.h>
#include <sys/types.h>

namespace vellidor::db {

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// Where SQLite's file layer takes its locks: a reader's shared lock on the database file, and the
// mark every connection using a log's index holds on it while it is open (its "dead man's
// switch"). Their places are SQLite's published file format.
constexpr off_t kSharedFirst = 0x40000000 + 2;
constexpr off_t kSharedSize = 510;
constexpr off_t kIndexInUse = 128;
// The opening mark's byte: past the page SQLite's locks lie in, whatever its page size, and read or
// written by nobody (a lock leaves reads and writes alone).
constexpr qint64 kOpeningMark = 0x40000000 + 0x10000;

std::function<void()>& mark_waited() {
    static std::function<void()> hook;
    return hook;
}

// Takes file's mark as exclusive says, trying again in short sleeps up to wait_ms while another
// description holds it: Taken, NotKept (the disk keeps no such lock), or HeldElsewhere once the
// wait has run out.
LayerFile::Mark take_mark(LayerFile& file, bool exclusive, int wait_ms) {
    QElapsedTimer since;
    since.start();
    for (int turn = 0;; ++turn) {
        const LayerFile::Mark got = file.mark(kOpeningMark, exclusive);
        if (got != LayerFile::Mark::HeldElsewhere || since.elapsed() >= wait_ms) return got;
        if (turn == 0 && exclusive && mark_waited()) mark_waited()();
        sqlite3_sleep(std::min(turn + 1, 10));
    }
}

DbError opening_refusal(const QString& doing, const QString& file, const char* said, const QString& refused,
                        const QString& remedy) {
    return DbError(doing, file, QLatin1String(said) + shown(file), DbError::Kind::Failed, refused, remedy)
        .as_opening_refusal();
}

DbError log_files_of_another(const QString& file, const QString& doing) {
    return opening_refusal(doing, file, "log files of another database file：",
                           QStringLiteral("数据库文件 %1 旁的日志文件（%1-wal、%1-shm）属于另一个数据库文件，它在一个工作站打开"
                                          "期间被改名、移走或替换，那个工作站仍在使用这些日志文件；在这个文件名上打开或新建数据库"
                                          "会读入它们，数据会损坏")
                               .arg(shown(file)),
                           QStringLiteral("请先关闭那个工作站上的程序"));
}

DbError open_by_another_name(const QString& file, const QString& doing) {
    return opening_refusal(doing, file, "database file open under another name：",
                           QStringLiteral("数据库文件 %1 正在另一个工作站上以另一个文件名打开（它在那个工作站打开期间被改名或移动过），"
                                          "同一个文件用不同的文件名打开时，程序在每个文件名旁各建一个日志文件，"
                                          "通过其中一个文件名保存的数据会丢失")
                               .arg(shown(file)),
                           QStringLiteral("请关闭以原来的文件名打开它的工作站上的程序（它关闭时会把数据写进该文件）"));
}

// Whether the file is kept with a write-ahead log: a file kept with a rollback journal is locked
// only while it is read, and keeps no log beside its name. One that cannot be read now is told by
// the opening.
bool kept_with_log(const LayerFile& file) {
    try {
        return header_says_wal(file.read(0, 20));
    } catch (const DbError&) {
        return false;
    }
}

// The look itself, once, while no station is in its opening or closing of the file (or where that
// cannot be told): the index beside the name (opened while nothing of the database was open here,
// the layer refusing the index of a database this process has open) and the file at the name,
// where one lies there (file).
std::optional<DbError> looked_once(const DatabaseFile& look, const LayerFile& index, const LayerFile* file,
                                   const QString& doing) {
    // Locks held by another process, or another description in this one, as the system tells them.
    const bool index_in_use = index.opened() && index.locked_elsewhere(kIndexInUse, 1);
    const bool file_held = file && file->locked_elsewhere(kSharedFirst, kSharedSize);
    if (index_in_use && !file_held) return log_files_of_another(look.file, doing);
    // A station holding the file by this name has its log here and its index here in use; one
    // holding it by another name has them there.
    if (!file || look.size <= 0 || !kept_with_log(*file)) return std::nullopt;
    if (something_lies_at(log_of(look.file)) || index_in_use || !file_held) return std::nullopt;
    return open_by_another_name(look.file, doing);
}

}  // namespace

OpeningMark::OpeningMark(const QString& path, int wait_ms) {
    auto file = std::make_unique<LayerFile>(path, LayerFile::Mode::Read, LayerFile::Trying{});
    if (file->opened() && take_mark(*file, false, wait_ms) == LayerFile::Mark::Taken) file_ = std::move(file);
}

OpeningMark::~OpeningMark() = default;

std::optional<DbError> refusal_beside_name(const DatabaseFile& look, const QString& doing, int wait_ms) {
    if (look.kind != FileKind::Regular && look.kind != FileKind::Missing) return std::nullopt;
    if (open_in_this_process(look.file)) return std::nullopt;
    const LayerFile index(index_of(look.file), LayerFile::Mode::Read, LayerFile::Trying{});
    if (look.kind == FileKind::Missing) return looked_once(look, index, nullptr, doing);
    // Opened so that it may write, as an exclusive lock asks; a file this user may only read is
    // looked at without the mark, and one that cannot be opened is told by the opening.
    LayerFile file(look.file, LayerFile::Mode::Write, LayerFile::Trying{});
    if (!file.opened()) return std::nullopt;
    // Where nothing is seen at once, nothing is: no station opens or closes its way into either
    // sight. What is seen may be a station between two steps, which is waited for, so that many
    // stations opening the file at once (each holding the mark for as long as its opening waits
    // for another's lock) hold up none of them where nothing moved.
    if (!looked_once(look, index, &file, doing)) return std::nullopt;
    if (take_mark(file, true, wait_ms) == LayerFile::Mark::HeldElsewhere)
        return DbError(doing, {}, QStringLiteral("database file busy opening or closing：") + shown(look.file),
                       DbError::Kind::Busy);
    return looked_once(look, index, &file, doing);
}

std::optional<DbError> refusal_to_make_beside(const DatabaseFile& look, const QString& doing) {
    const LayerFile index(index_of(look.file), LayerFile::Mode::Read, LayerFile::Trying{});
    if (const auto in_use = looked_once(look, index, nullptr, doing)) return in_use;
    QStringList left;
    for (const QString& side : {log_of(look.file), index_of(look.file)})
        if (something_lies_at(side)) left << shown(side);
    if (left.isEmpty()) return std::nullopt;
    const QString file = shown(look.file);
    return opening_refusal(doing, look.file, "log files without their database file：",
                           QStringLiteral("文件名 %1 旁有日志文件（%2），它们所属的数据库文件已被移走或删除")
                               .arg(file, left.join(QStringLiteral("、"))),
                           QStringLiteral("请把数据库文件放回 %1；如果它已永久丢失，请先删除这些文件再新建数据库"
                                          "（只保存在这些文件中的检验单将丢失）")
                               .arg(file));
}

void test_seam::set_mark_waited(std::function<void()> hook) { mark_waited() = std::move(hook); }

}  // namespace vellidor::db

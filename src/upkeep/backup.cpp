#include "upkeep/backup.h"

#include "platform/db/connection.h"
#include "platform/db/name_watch.h"
#include "platform/db/raw_database.h"
#include "platform/dbfiles/empty_file.h"
#include "platform/dbfiles/file_names.h"
#include "platform/dbfiles/files_in_use.h"
#include "platform/dbfiles/side_files.h"
#include "upkeep/page_copy.h"
#include "upkeep/restore_seam.h"
#include "upkeep/working_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace vellidor::upkeep {

using db::RawDatabase;

namespace {

// Refuses the backup where target, or a file beside it that SQLite would take for its log, index
// or journal, is a file of a database this process has open: written over, the station would go
// on in a file no name leads to, and every save after it would be lost; removed as a leftover log,
// the commits in it would be.
void refuse_files_in_use(const QString& target) {
    const QList<db::NamedInUse> in_use = db::database_files_in_use(target);
    if (in_use.isEmpty()) return;
    const db::NamedInUse& first = in_use.first();
    throw BackupRefused(db::refusal_of_file_in_use(target, first.in_use, QStringLiteral("把数据库备份到它上面"),
                                                   first.name == target ? QString() : first.name));
}

}  // namespace

QList<LeftUntold> backup_database(db::Connection& conn, const QString& target) {
    const QString doing = QStringLiteral("备份数据库");
    refuse_files_in_use(target);
    // A restore's or another backup's file in the middle of its work (hidden by the dialog's
    // filter, but a name can be typed): written over, it would put the backup in the place of what
    // that work checked.
    if (is_working_file_name(target))
        throw db::DbError(doing, target, QStringLiteral("working file：") + QDir::toNativeSeparators(target), db::DbError::Kind::Failed,
                          QStringLiteral("文件 %1 是本程序备份或恢复数据库时使用的工作文件")
                              .arg(QDir::toNativeSeparators(db::name_as_read(target))));
    sqlite3* source = db::handle_of(conn.database());
    if (!source) throw db::DbError(doing, {}, QStringLiteral("数据库没有打开"));
    // What backups to target stopped midway left beside it; another station's backup to the same
    // file, still writing, keeps its own.
    const QList<LeftUntold> parts_left = sweep_working_files(target);
    // Written beside the target and renamed over it, so an existing file is only replaced by a
    // complete copy.
    // With the permissions of the file the station holds, which its name may no longer lead to.
    const std::optional<unsigned> held = db::held_file_mode(source);
    WorkingFile part = WorkingFile::make(target, WorkingKind::Part,
                                         held ? db::permissions_of(*held) : QFile::permissions(conn.path()), doing);
    test_seam::backup_at(test_seam::Backup::PartMade, part.path());
    try {
        {
            RawDatabase copy(part.path(), SQLITE_OPEN_READWRITE, doing);
            copy_pages(source, copy.handle(), doing,
                       test_seam::backup_watched()
                           ? std::function<void()>([&part] { test_seam::backup_at(test_seam::Backup::Copying, part.path()); })
                           : std::function<void()>());
        }
        test_seam::backup_at(test_seam::Backup::Copied, part.path());
        // A log or journal left beside the old file would be replayed onto the new copy the next
        // time it is opened, and the copy would read as the old file. One of a database in use is
        // never removed: the question is asked again right before.
        refuse_files_in_use(target);
        for (const QString& side : db::side_files_of(target)) {
            if (QFileInfo::exists(side) && !QFile::remove(side))
                throw db::DbError(doing, {}, QStringLiteral("不能删除旧的日志文件：%1").arg(side));
        }
        part.rename_to(target, WorkingFile::Existing::Replace, doing);
    } catch (const db::DbError& e) {
        // A stick pulled or failing once the copy has begun is the disk's failure, whatever the
        // engine or the system made of it (a full disk, a rename refused): told as the disk.
        if (const auto failing = db::failing_disk_of_new_file(part.path(), doing)) throw *failing;
        // The working file is the program's own business: what the user is told names the target.
        throw e.told_of(part.path(), target);
    }
    return parts_left;
}

}  // namespace vellidor::upkeep

#include "upkeep/chosen_file.h"

#include "platform/db/empty_file.h"
#include "platform/db/file_rights.h"
#include "platform/db/side_files.h"
#include "upkeep/outcomes.h"
#include "upkeep/page_copy.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <sqlite3.h>

namespace vellidor::upkeep {

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// Refuses the file at path where it is no longer the one looked at: another kind of file, or
// another file, put under its name since (where expected is given, the file the look found).
void still_the_file(const QString& path, const db::DatabaseFile* expected) {
    const db::DatabaseFile now = db::look_at_database_file(path);
    if (now.kind == db::FileKind::Missing && !expected) return;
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

}  // namespace

WorkingFile copy_of_chosen(const db::DatabaseFile& look, const QString& database, const QString& doing) {
    const QString& chosen = look.file;
    WorkingFile copy = WorkingFile::make(database, WorkingKind::Checked, database, doing);
    still_the_file(chosen, &look);
    copy_file(chosen, copy.path(), doing);
    // The log holds the last commits, the journal says a write never finished: read beside the
    // copy as they lay beside the file.
    for (const QString& side : {db::log_of(chosen), db::journal_of(chosen)}) {
        if (!QFile::exists(side)) continue;
        still_the_file(side, nullptr);
        const QString copied = copy.path() + side.mid(chosen.size());
        make_side_file(copied, database, doing);
        try {
            copy_file(side, copied, doing);
        } catch (const db::DbError& e) {
            // Named as the chosen file's log, as a connection reading the file names it.
            if (!e.not_permitted()) throw;
            throw db::refused_right(look.name, db::FailedAt::FirstRead, SQLITE_CANTOPEN, EACCES, doing, e.driver_text())
                .value_or(e);
        }
    }
    return copy;
}

}  // namespace vellidor::upkeep

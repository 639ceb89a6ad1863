#include "upkeep/restore_checks.h"

#include "common/schema_check.h"
#include "common/session.h"
#include "platform/db/connection.h"
#include "platform/db/deletion_log.h"
#include "platform/db/raw_database.h"
#include "platform/dbfiles/database_file.h"
#include "platform/dbfiles/file_names.h"
#include "upkeep/chosen_file.h"
#include "upkeep/database_digest.h"
#include "upkeep/read_only.h"
#include "upkeep/restore_guard.h"
#include "upkeep/restore_seam.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace vellidor::upkeep {

using db::RawDatabase;

namespace {

// The refusal of a file that is not a database of this program, saying why, and where what
// makes it so can be taken away, how.
RestoreRefused not_ours(const QString& why, const QString& advice = {}) {
    return RestoreRefused(QStringLiteral("所选数据库不是本系统的数据库（%1）。").arg(why) +
                          (advice.isEmpty() ? QString() : QStringLiteral("\n%1，再恢复数据库。").arg(advice)));
}

// A copy of the checked copy at the database's page size, beside the database: pages are copied
// one for one into the database, which in WAL mode cannot change its page size. A station that
// read a record under its rowid must find it under the same one, and a plain VACUUM renumbers
// the rows of tables without an INTEGER PRIMARY KEY; VACUUM INTO writes them under the rowids
// they had, and the copy is compared with the checked one, row by row with each rowid, before
// it is used: a conversion that moved any row is refused.
WorkingFile at_page_size(const RawDatabase& copy, const QString& database, int page_size, const QString& doing) {
    WorkingFile converted = WorkingFile::make(database, WorkingKind::Checked, QFile::permissions(database), doing);
    copy.exec(QStringLiteral("PRAGMA page_size=%1").arg(page_size));
    copy.exec(QStringLiteral("VACUUM INTO ?"), {converted.path()});
    const RawDatabase out(converted.path(), SQLITE_OPEN_READWRITE, doing);
    if (out.column(QStringLiteral("PRAGMA page_size")).value(0).toInt() != page_size ||
        rows_by_rowid_digest(out) != rows_by_rowid_digest(copy))
        throw RestoreRefused(QStringLiteral("所选数据库的页面大小与本系统的数据库不同，转换时不能保持每条记录的编号。"));
    return converted;
}

}  // namespace

const QStringList& system_tables() {
    static const QStringList tables{QStringLiteral("wq_pass"),  QStringLiteral("sys_gsmc"), QStringLiteral("sys_bmsz"),
                                    QStringLiteral("sys_gzry"), QStringLiteral("sys_sjys"), QStringLiteral("SYS_CLSZ"),
                                    QStringLiteral("data_link")};
    return tables;
}

namespace {

// Where the disk the chosen file lies on fails (a stick pulled, or failing), whatever the reading
// of it met first (a look that found nothing, a read the engine called a disk error): told so.
void refuse_where_the_disk_fails(const QString& file, const QString& doing) {
    if (const auto failing = db::failing_disk_under(
            db::file_opened_as(file), QStringLiteral("所选文件 %1").arg(QDir::toNativeSeparators(db::name_as_read(file))), doing,
            QStringLiteral("请检查该磁盘（U 盘或移动硬盘）是否插好，拔下后重新连接，再恢复数据库；磁盘已损坏时，请改用其他备份")))
        throw failing->as_opening_refusal();
}

// The chosen file read whole into a working copy beside the database (copy_of_chosen), after the
// look that decides whether it may be opened.
WorkingFile read_chosen(const QString& database, const QString& file, const QString& doing) {
    // Looked at as the program looks at its database before anything opens it: what is no regular
    // file, or has one beside it where SQLite opens the log, its index or a journal, is never
    // opened (a pipe would hold the restore until a writer came).
    const db::DatabaseFile look = db::look_at_database_file(file);
    if (look.kind == db::FileKind::Missing) throw RestoreRefused(QStringLiteral("文件不存在：%1").arg(file));
    if (look.kind != db::FileKind::Regular)
        throw RestoreRefused(QStringLiteral("所选文件是%1，%2：%3")
                                 .arg(db::kind_words(look.kind), db::not_a_file(look.kind), QDir::toNativeSeparators(look.file)));
    if (!look.odd_beside.isEmpty()) {
        const db::OddFile& odd = look.odd_beside.first();
        throw RestoreRefused(QStringLiteral("所选文件旁的日志文件 %1 的位置上是%2，%3。\n请移走或改名它，再恢复数据库。")
                                 .arg(QDir::toNativeSeparators(odd.path), db::kind_words(odd), db::not_a_file(odd.kind)));
    }
    // SQLite removes the log beside an empty file when it opens it; an empty file holds no
    // database anyway.
    const QString named = QDir::toNativeSeparators(db::name_as_read(file));
    if (look.size == 0) throw RestoreRefused(QStringLiteral("所选文件是空文件，不是数据库文件：%1").arg(named));
    test_seam::unlocked(test_seam::Unlocked::Looked);
    // Read whole, with its log and journal, before the lock: under it, nothing under the chosen
    // names is opened (copy_of_chosen). The checks run on copies read through SQLite, so the
    // chosen file's log counts, the file itself is never changed, and it cannot change between
    // the check and the restore.
    return copy_of_chosen(look, database, doing);
}

}  // namespace

WorkingFile prepare_restore(const QString& database, const QString& file, QList<LeftUntold>* left_untold) {
    const QString doing = QStringLiteral("检查恢复文件");
    refuse_database_files_in_use(database, file);
    std::optional<WorkingFile> chosen;
    try {
        chosen = read_chosen(database, file, doing);
    } catch (const RestoreRefused&) {
        refuse_where_the_disk_fails(file, doing);
        throw;
    } catch (const db::DbError&) {
        refuse_where_the_disk_fails(file, doing);
        throw;
    }
    const QString named = QDir::toNativeSeparators(db::name_as_read(file));
    // While another station replaces the database, this restore is refused before its question.
    const RestoreGuard guard(database);
    const QList<LeftUntold> untold = sweep_working_files(database, file);
    if (left_untold) *left_untold = untold;
    WorkingFile checked = WorkingFile::make(database, WorkingKind::Checked, QFile::permissions(database), doing);
    {
        auto copy = std::make_unique<RawDatabase>(checked.path(), SQLITE_OPEN_READWRITE, doing);
        {
            const std::unique_ptr<RawDatabase> read = open_read_only(chosen->path(), doing);
            copy_chosen_pages(read->handle(), copy->handle(), file, doing);
        }
        chosen.reset();
        QStringList tables;
        try {
            tables = copy->column(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
        } catch (const db::DbError& e) {
            throw RestoreRefused(QStringLiteral("所选文件不是数据库文件：%1").arg(named), RestoreRefused::Why::Unusable,
                                 e.driver_text());
        }
        QStringList check;
        try {
            check = copy->column(QStringLiteral("PRAGMA integrity_check"));
        } catch (const db::DbError& e) {
            throw RestoreRefused(QStringLiteral("所选数据库已损坏：%1").arg(named), RestoreRefused::Why::Unusable,
                                 e.driver_text());
        }
        if (check != QStringList{QStringLiteral("ok")})
            throw RestoreRefused(QStringLiteral("所选数据库已损坏：%1").arg(named), RestoreRefused::Why::Unusable,
                                 check.join(QLatin1Char('\n')));
        for (const QString& t : system_tables())
            if (std::none_of(tables.begin(), tables.end(), [&t](const QString& have) { return db::same_sql_name(have, t); }))
                throw not_ours(QStringLiteral("缺少表 %1").arg(t));
        int page_size = 0;
        {
            RawDatabase live(database, SQLITE_OPEN_READONLY, doing);
            // A file's text encoding is fixed when it is made, and the page copy keeps it: a
            // station that opened the database in one encoding cannot go on in another (SQLite
            // refuses its every statement then), and nothing short of writing every row afresh
            // through two connections converts it.
            const QString encoding = copy->column(QStringLiteral("PRAGMA encoding")).value(0);
            const QString ours = live.column(QStringLiteral("PRAGMA encoding")).value(0);
            if (encoding != ours)
                throw RestoreRefused(
                    QStringLiteral("所选数据库的文字编码（%1）与本系统的数据库（%2）不同。").arg(encoding, ours));
            page_size = live.column(QStringLiteral("PRAGMA page_size")).value(0).toInt();
        }
        try {
            check_against_schema(*copy);
        } catch (const SchemaMismatch& e) {
            throw not_ours(e.why(), removal_advice(e, QStringLiteral("所选的数据库")));
        }

        if (copy->column(QStringLiteral("PRAGMA page_size")).value(0).toInt() != page_size) {
            WorkingFile converted = at_page_size(*copy, database, page_size, doing);
            copy.reset();
            checked = std::move(converted);
            copy = std::make_unique<RawDatabase>(checked.path(), SQLITE_OPEN_READWRITE, doing);
        }
        // The file goes in place with the program's own deletion log, so no station's first
        // open has to make it while the others wait, and a log of another definition is the
        // program's before any record set reads it.
        try {
            db::make_deletion_log(copy->handle());
        } catch (const db::DbError& e) {
            if (e.busy() || e.write_failed()) throw;
            throw not_ours(QStringLiteral("不能建立删除记录：%1").arg(e.driver_text()));
        }
        // Kept with a write-ahead log, as the program keeps its database: its opening as the
        // program opens it then writes nothing into it.
        copy->exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    }
    test_seam::unlocked(test_seam::Unlocked::Checked);
    check_opens(checked.path());
    return checked;
}

void check_opens(const QString& checked_copy) {
    try {
        session::try_opening(checked_copy);
    } catch (const db::DbError& e) {
        if (e.busy() || e.write_failed() || e.not_permitted()) throw;
        throw RestoreRefused(QStringLiteral("本系统不能打开所选的数据库（%1）。").arg(e.driver_text()),
                             RestoreRefused::Why::Unusable, e.what_failed());
    }
}

}  // namespace vellidor::upkeep

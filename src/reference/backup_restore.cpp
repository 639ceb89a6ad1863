/*
 * Copies and replaces the application's SQLite database while the program runs, and drives both
 * jobs from a two-tab window. A backup copies pages from the session's open connection into a new
 * file beside the target, then renames it into place. A restore goes in a fixed order:
 * prepare_restore makes and checks a copy, the window closes the other windows and the session's
 * connection, replace_database keeps the old contents and writes the checked ones over them, and
 * the session is opened again. Failures travel as exceptions up to the window, which turns them
 * into messages.
 */
#include "reference/backup_restore.h"

#include "common/session.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QTabWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <sqlite3.h>

namespace vellidor::reference {

namespace {

// Held as UTF-8 bytes, so each use decodes it with QString::fromUtf8.
const char* const kFilter = "文件名(*.db)";

// A plain SQLite handle: backup and checks work below Qt's driver, on files no window uses.
class RawDatabase {
public:
    RawDatabase(const QString& path, int flags, const QString& doing) : doing_(doing) {
        // SQLite usually hands back a handle even when opening fails; the message is read from it
        // and it must still be closed. That happens here because the destructor does not run for
        // an object whose constructor throws. Only a lack of memory leaves the handle null.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h_, flags, nullptr) != SQLITE_OK) {
            const QString text = h_ ? QString::fromUtf8(sqlite3_errmsg(h_)) : QStringLiteral("out of memory");
            sqlite3_close(h_);
            h_ = nullptr;
            throw db::DbError(doing_, path, text);
        }
        // A call that meets another connection's lock retries for up to 10000 ms before it fails
        // as busy.
        sqlite3_busy_timeout(h_, 10000);
    }
    // sqlite3_close refuses while a statement or backup is unfinished, so column() finalizes its
    // statement and copy_pages finishes its backup before they return or throw.
    ~RawDatabase() { sqlite3_close(h_); }
    // The handle has one owner; a copy would close it a second time.
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    sqlite3* handle() const { return h_; }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(h_)); }

    // Runs one statement and returns the first column of every row it gives.
    QStringList column(const QString& sql) const {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(h_, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
            throw db::DbError(doing_, sql, error());
        QStringList values;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        // Finalized before rc is judged, so the statement is released on success and on failure
        // alike; the connection still holds the error text afterwards.
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) throw db::DbError(doing_, sql, error());
        return values;
    }

private:
    sqlite3* h_ = nullptr;
    // Names the task in progress; every DbError thrown here carries it.
    QString doing_;
};

// The driver's QVariant stores the sqlite3* itself, so constData() points to that pointer and is
// dereferenced once. The connection keeps ownership: the result must not be closed here, and it
// may be null.
sqlite3* handle_of(db::Connection& conn) {
    const QVariant handle = conn.database().driver()->handle();
    return handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
}

// Copies every page of the source's main database into the destination's, in one write
// transaction on the destination (it rolls back on failure).
void copy_pages(sqlite3* source, sqlite3* destination, const QString& doing) {
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
    // A failed init leaves its error on the destination handle, not on the source.
    if (!backup) throw db::DbError(doing, {}, QString::fromUtf8(sqlite3_errmsg(destination)));
    // -1 asks for all remaining pages in this one call.
    const int step = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    // Both results count: a step that ended busy or locked can still be followed by a finish that
    // returns SQLITE_OK. The step's code is reported first, since it is the earlier cause.
    if (step != SQLITE_DONE || finish != SQLITE_OK) {
        const int code = step != SQLITE_DONE ? step : finish;
        throw db::DbError(doing, {}, QString::fromUtf8(sqlite3_errstr(code)) + QStringLiteral("：") +
                                         QString::fromUtf8(sqlite3_errmsg(destination)));
    }
}

// The empty suffix stands for the file itself. A name that does not exist is passed over, so this
// can be called whether or not SQLite made any companions.
void remove_with_companions(const QString& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
}

// A name beside path that no file has yet.
QString unused_name(const QString& path, const QString& tag) {
    // The tag is followed by a random 32-bit number in hex: 255 after "lab.db" and ".part-" gives
    // "lab.db.part-ff".
    for (;;) {
        const QString candidate = path + tag + QString::number(QRandomGenerator::global()->generate(), 16);
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}

QString canonical(const QString& path) {
    const QFileInfo info(path);
    if (info.exists()) return info.canonicalFilePath();
    const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
    return dir.isEmpty() ? info.absoluteFilePath() : QDir(dir).filePath(info.fileName());
}

}  // namespace

const QStringList& system_tables() {
    static const QStringList tables{QStringLiteral("wq_pass"),  QStringLiteral("sys_gsmc"), QStringLiteral("sys_bmsz"),
                                    QStringLiteral("sys_gzry"), QStringLiteral("sys_sjys"), QStringLiteral("SYS_CLSZ"),
                                    QStringLiteral("data_link")};
    return tables;
}

// The companions count as the database too: with /srv/a.db open, /srv/a.db-wal is also matched,
// since overwriting a live log would harm the database as much as overwriting the file.
bool is_database_file(const QString& database, const QString& path) {
    const QString target = canonical(path);
    const QString base = canonical(database);
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        if (target == base + QLatin1String(suffix)) return true;
    return false;
}

// Reads through the open connection rather than copying the file's bytes, so commits that still
// lie in the write-ahead log are in the backup.
void backup_database(db::Connection& conn, const QString& target) {
    const QString doing = QStringLiteral("备份数据库");
    if (is_database_file(conn.path(), target))
        throw db::DbError(doing, {}, QStringLiteral("不能备份到正在使用的数据库文件上"));
    sqlite3* source = handle_of(conn);
    if (!source) throw db::DbError(doing, {}, QStringLiteral("数据库没有打开"));
    // Written beside the target and renamed over it, so an existing file is only replaced by a
    // complete copy.
    const QString part = unused_name(target, QStringLiteral(".part-"));
    try {
        {
            // The inner block closes this connection before the rename, so the file is complete
            // and no handle is left on its temporary name.
            RawDatabase copy(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, doing);
            copy_pages(source, copy.handle(), doing);
        }
        // A log or journal left beside the old file would be replayed onto the new copy the
        // next time it is opened, and the copy would read as the old file.
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            const QString companion = target + QLatin1String(suffix);
            if (QFileInfo::exists(companion) && !QFile::remove(companion))
                throw db::DbError(doing, {}, QStringLiteral("不能删除旧的日志文件：%1").arg(companion));
        }
        // std::filesystem::rename replaces an existing target, which QFile::rename would refuse to
        // do. With the error_code argument it reports failure there instead of throwing its own
        // exception type, so callers see a DbError.
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(part).toStdString(), QFile::encodeName(target).toStdString(), error);
        if (error) throw db::DbError(doing, {}, QString::fromLocal8Bit(error.message().c_str()) + "：" + target);
    } catch (...) {
        remove_with_companions(part);
        throw;
    }
}

// Returns the path of a checked copy that then belongs to the caller, who passes it to
// replace_database or discard_copy. A file that is unsuitable raises RestoreRefused; trouble in
// doing the work raises DbError. On either, the copy is deleted first.
QString prepare_restore(const QString& database, const QString& file) {
    const QString doing = QStringLiteral("检查恢复文件");
    if (is_database_file(database, file)) throw RestoreRefused(QStringLiteral("所选文件就是正在使用的数据库。"));
    if (!QFileInfo(file).isFile()) throw RestoreRefused(QStringLiteral("文件不存在：%1").arg(file));
    // The checks run on a copy, so the chosen file is never changed and cannot change between
    // the check and the restore.
    const QString copy_path = unused_name(database, QStringLiteral(".restore-"));
    if (!QFile::copy(file, copy_path)) {
        // SQLite has not opened the copy yet, so there are no companions to remove.
        QFile::remove(copy_path);
        throw db::DbError(doing, {}, QStringLiteral("不能复制 %1").arg(file));
    }
    try {
        {
            // Writable because the page size may have to be changed below; without the create
            // flag, a copy that has vanished is an error instead of a new empty database.
            RawDatabase copy(copy_path, SQLITE_OPEN_READWRITE, doing);
            QStringList tables;
            try {
                // Opening does not read the file's content. This first query does, so a file that
                // is not a database fails here.
                tables = copy.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
            } catch (const db::DbError& e) {
                throw RestoreRefused(QStringLiteral("所选文件不是完好的数据库文件（%1）。").arg(e.driver_text()));
            }
            QStringList check;
            try {
                check = copy.column(QStringLiteral("PRAGMA integrity_check"));
            } catch (const db::DbError& e) {
                throw RestoreRefused(QStringLiteral("所选数据库已损坏（%1）。").arg(e.driver_text()));
            }
            // A sound database gives the single row "ok"; otherwise the rows describe the damage,
            // and the first is shown.
            if (check != QStringList{QStringLiteral("ok")})
                throw RestoreRefused(QStringLiteral("所选数据库已损坏（%1）。").arg(check.value(0)));
            for (const QString& t : system_tables())
                if (!tables.contains(t, Qt::CaseInsensitive))
                    throw RestoreRefused(QStringLiteral("所选数据库不是本系统的数据库（缺少表 %1）。").arg(t));

            // Pages are copied one for one into the database, which in WAL mode cannot change
            // its page size: bring the copy to the database's size first.
            RawDatabase live(database, SQLITE_OPEN_READONLY, doing);
            const QString size = live.column(QStringLiteral("PRAGMA page_size")).value(0);
            if (copy.column(QStringLiteral("PRAGMA page_size")).value(0) != size) {
                // A new page size takes effect only when VACUUM rewrites the file, and not in WAL
                // mode, so these three statements must keep this order. A 1024-byte copy for a
                // 4096-byte database is rewritten with 4096-byte pages.
                copy.column(QStringLiteral("PRAGMA journal_mode=DELETE"));
                copy.column(QStringLiteral("PRAGMA page_size=%1").arg(size.toInt()));
                copy.column(QStringLiteral("VACUUM"));
            }
        }
        return copy_path;
    } catch (...) {
        remove_with_companions(copy_path);
        throw;
    }
}

// Expects a copy from prepare_restore, whose page size already matches. Returns the name under
// which the old contents were kept. On success the checked copy is deleted; on an exception it
// stays, and the caller must discard it.
QString replace_database(const QString& database, const QString& checked_copy) {
    const QString doing = QStringLiteral("恢复数据库");
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString kept = database + QStringLiteral(".bak-") + stamp;
    // With stamp S, a taken .bak-S leads to .bak-S-2, then .bak-S-3, so an earlier kept copy is
    // not overwritten.
    for (int n = 2; QFileInfo::exists(kept); ++n) kept = database + QStringLiteral(".bak-%1-%2").arg(stamp).arg(n);

    // Opened without the create flag: a missing database is an error, not a reason to make an
    // empty one.
    RawDatabase live(database, SQLITE_OPEN_READWRITE, doing);
    try {
        {
            // The old contents are written and this file closed before the first page of the
            // database is replaced.
            RawDatabase keep(kept, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, doing);
            copy_pages(live.handle(), keep.handle(), doing);
        }
        RawDatabase restored(checked_copy, SQLITE_OPEN_READONLY, doing);
        copy_pages(restored.handle(), live.handle(), doing);
    } catch (...) {
        // Also reached when the first copy fails, with the kept file perhaps only partly written.
        remove_with_companions(kept);
        throw;
    }
    discard_copy(checked_copy);
    return kept;
}

void discard_copy(const QString& path) { remove_with_companions(path); }

BackupRestoreWindow::BackupRestoreWindow(QWidget* parent) : WorkWindow(parent) {
    setObjectName(QStringLiteral("sYS_ReS_BaK"));
    setWindowTitle(QStringLiteral("数据库备份与恢复"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("SSTab1"));

    // Both tabs have the same shape: the action, an exit button of the one array, a progress
    // label and a bar that nothing moves.
    auto make_tab = [&](const QString& title, const QString& button_name, const QString& button_text,
                        const QString& label_text, int index) {
        auto* page = new QWidget(tabs);
        auto* action = new QPushButton(button_text, page);
        action->setObjectName(button_name);
        auto* exit = new QPushButton(QStringLiteral("退出"), page);
        // The buttons count from 0, the labels and bars from 1: index 0 gives cmdclose_0, Label1
        // and ProgressBar1.
        exit->setObjectName(QStringLiteral("cmdclose_%1").arg(index));
        auto* label = new QLabel(label_text, page);
        label->setObjectName(QStringLiteral("Label%1").arg(index + 1));
        auto* bar = new QProgressBar(page);
        bar->setObjectName(QStringLiteral("ProgressBar%1").arg(index + 1));
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        label->setBuddy(bar);
        auto* grid = new QGridLayout(page);
        // Stretching rows 0 and 2 and columns 0 and 3 centres the two buttons, while the label and
        // bar span all four columns below them.
        grid->setRowStretch(0, 1);
        grid->addWidget(action, 1, 1);
        grid->addWidget(exit, 1, 2);
        grid->setRowStretch(2, 1);
        grid->addWidget(label, 3, 0, 1, 4);
        grid->addWidget(bar, 4, 0, 1, 4);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(3, 1);
        tabs->addTab(page, title);
        connect(exit, &QPushButton::clicked, this, &BackupRestoreWindow::close);
        // Returned so that each tab's action can be connected to its own slot.
        return action;
    };
    auto* back = make_tab(QStringLiteral("数据库备份"), QStringLiteral("cmdback"), QStringLiteral("备份"),
                          QStringLiteral("备份进度提示："), 0);
    auto* restore_button = make_tab(QStringLiteral("数据库恢复"), QStringLiteral("cmdrestore"), QStringLiteral("恢复"),
                                    QStringLiteral("恢复进度提示："), 1);
    connect(back, &QPushButton::clicked, this, &BackupRestoreWindow::backup);
    connect(restore_button, &QPushButton::clicked, this, &BackupRestoreWindow::restore);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    // At 96 dots an inch, 7230 by 4485 twips is 482 by 299 pixels. The size is set before
    // centring, which places the window by its size.
    setFixedSize(windows::twips_to_pixels(7230), windows::twips_to_pixels(4485));
    windows::center_on_screen(this);
}

// restoring_ is set only around close_all_by_program() in restore(); at other times the base class
// decides.
void BackupRestoreWindow::closeEvent(QCloseEvent* event) {
    // While a restore closes every window, this one stays: it is the one doing it.
    if (restoring_) {
        event->ignore();
        return;
    }
    WorkWindow::closeEvent(event);
}

// A cancelled dialog or a blank name ends without a message. Otherwise "lab" and "lab." both
// become "lab.db", while "lab.bak" stays as typed.
void BackupRestoreWindow::backup() {
    auto chosen = dialogs::save_file_name(QStringLiteral("保存文件"), {}, QString::fromUtf8(kFilter), this);
    if (!chosen || chosen->trimmed().isEmpty()) return;
    // The restore dialog lists *.db files only: a name typed without an extension gets one.
    if (QFileInfo(*chosen).suffix().isEmpty())
        *chosen += chosen->endsWith(QLatin1Char('.')) ? QStringLiteral("db") : QStringLiteral(".db");
    // Tested after the extension is added, because that can turn the typed name into the
    // database's own. backup_database tests again, but its error would appear as a general backup
    // failure.
    if (is_database_file(session::shared().conn_str, *chosen)) {
        dialogs::system_message(QStringLiteral("不能备份到正在使用的数据库文件上，请另选文件名。"),
                                dialogs::Icon::Critical, dialogs::Buttons::Ok, this);
        return;
    }
    try {
        backup_database(session::conn(), *chosen);
    } catch (const db::DbError& e) {
        dialogs::system_message(QStringLiteral("数据库备份失败！\n%1\n%2").arg(*chosen, e.description()),
                                dialogs::Icon::Critical, dialogs::Buttons::Ok, this);
        return;
    }
    dialogs::system_message(QStringLiteral("数据库备份完毕！"), dialogs::Icon::Information, dialogs::Buttons::Ok, this);
}

// The chosen file is checked while everything is still open, so a refusal leaves the user's
// windows and the session untouched. Only then are they closed, the contents replaced and the
// session reopened.
void BackupRestoreWindow::restore() {
    const auto chosen = dialogs::open_file_name(QStringLiteral("打开文件"), {}, QString::fromUtf8(kFilter), this);
    if (!chosen || chosen->trimmed().isEmpty()) return;
    const QString database = session::shared().conn_str;

    QString checked;
    try {
        checked = prepare_restore(database, *chosen);
    } catch (const RestoreRefused& e) {
        dialogs::system_message(QStringLiteral("所选文件不能用来恢复数据库，数据库没有改变。\n%1").arg(e.reason()),
                                dialogs::Icon::Critical, dialogs::Buttons::Ok, this);
        return;
    } catch (const db::DbError& e) {
        dialogs::system_message(QStringLiteral("数据库恢复失败，数据库没有改变。\n%1").arg(e.description()),
                                dialogs::Icon::Critical, dialogs::Buttons::Ok, this);
        return;
    }

    // Open windows hold rows read from the old contents and their own connections: close them
    // now, so that none writes an old row into the restored data, and let their connections go.
    restoring_ = true;
    windows::close_all_by_program();
    restoring_ = false;
    // Windows scheduled with deleteLater() would otherwise live until control returned to the
    // event loop, and would hold their connections throughout the replacement.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (session::shared().conn) session::shared().conn->close();

    // Failures are collected instead of returning at once: the session's connection is closed by
    // now and must be reopened whether or not the replacement worked.
    QString failure;
    try {
        replace_database(database, checked);
    } catch (const db::DbError& e) {
        // replace_database deletes the checked copy only when it succeeds.
        discard_copy(checked);
        failure = QStringLiteral("数据库恢复失败，数据库没有改变。\n%1").arg(e.description());
    }
    try {
        session::open_database(database);
        session::read_hospital_header();
    } catch (const db::DbError& e) {
        // If both the replacement and the reopening fail, the second text goes on a new line below
        // the first and one message shows both.
        failure += (failure.isEmpty() ? QString() : QStringLiteral("\n")) +
                   QStringLiteral("不能重新打开数据库：\n%1").arg(e.description());
    }
    if (!failure.isEmpty()) {
        dialogs::system_message(failure, dialogs::Icon::Critical, dialogs::Buttons::Ok, this);
        return;
    }
    dialogs::system_message(QStringLiteral("数据库恢复完毕！"), dialogs::Icon::Information, dialogs::Buttons::Ok, this);
}

}  // namespace vellidor::reference

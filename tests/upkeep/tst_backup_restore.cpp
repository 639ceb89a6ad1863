#include "analysis/consolidation.h"
#include "disk_image.h"
#include "failing_disk.h"
#include "file_locks.h"
#include "common/session.h"
#include "platform/grid/grid.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "platform/db/deletion_log.h"
#include "platform/db/log_checkpoint.h"
#include "platform/dbfiles/file_names.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/windows.h"
#include "upkeep/backup_restore_window.h"
#include "upkeep/backup.h"
#include "upkeep/restore.h"
#include "upkeep/database_digest.h"
#include "upkeep/restore_checks.h"
#include "upkeep/restore_guard.h"
#include "upkeep/read_only.h"
#include "upkeep/upkeep_windows.h"
#include "upkeep/working_file.h"
#include "other_station.h"
#include "restore_test_util.h"
#include "session_fixture.h"
#include "station_program.h"
#include "sheets/window_registration.h"
#include "ui_driver.h"
#include "waits.h"

#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QLayout>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>

using namespace vellidor;
using namespace vellidor::restore_test;
using test::answer_file_dialog;
using test::click;
using test::find;
using test::messages;

namespace {

// The departments a station finds when it is the first to open the file, as after every station
// stopped at once (a power cut): SQLite then replays the log beside the file. Read from a copy of
// the file and its log, so that the stations working on the file now are left as they are.
QStringList departments_when_next_opened(const QString& database, const QString& folder) {
    QDir().mkpath(folder);
    const QString copy = QDir(folder).filePath("next-opening.db");
    for (const char* suffix : {"", "-wal"}) {
        QFile::remove(copy + suffix);
        if (QFileInfo::exists(database + suffix)) QFile::copy(database + suffix, copy + suffix);
    }
    return departments_in(copy);
}

// What 备份 or 恢复 onto a file of the live database is refused in, as a print onto it is: the
// file named as typed, and where typed is another name of the live file (live, by the name the
// station has it open under), that file too; beside, where it is a file SQLite would take for the
// log, index or journal of typed.
QString refused_as_in_use(const QString& typed, const QString& live, const QString& doing, const QString& beside = {}) {
    const QString named = QDir::toNativeSeparators(typed);
    const QString what = beside.isEmpty() ? "文件 " + named + " "
                                          : "文件 " + named + " 旁边的 " + QDir::toNativeSeparators(beside) + " ";
    const QString is = (beside.isEmpty() ? typed : beside) == live
                           ? QString("是正在使用的数据库文件")
                           : "是正在使用的数据库文件 " + QDir::toNativeSeparators(live) + " 的另一个文件名";
    return what + is + "，不能" + doing + "。\n请另选文件名。";
}
const char* const kBackingUp = "把数据库备份到它上面";
const char* const kRestoring = "用它恢复数据库";

// A backup, backup.db in folder, whose last commits are still in the log beside it (one
// department renamed, one added and one deleted), without the log's index: as copied off a
// program that was working on it. Restored, it holds 内一科 and 儿科.
QString backup_with_its_log(const QString& folder) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString backup = QDir(folder).filePath("backup.db");
    const QString writer_path = QDir(folder).filePath("writer.db");
    upkeep::backup_database(session::conn(), writer_path);
    db::Connection writer(writer_path);
    writer.exec("PRAGMA wal_autocheckpoint=0");
    writer.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '外科', '无')");
    writer.exec("UPDATE sys_bmsz SET bmmc = '内一科' WHERE bmbh = 'B0001'");
    writer.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0003', '儿科', '无')");
    writer.exec("DELETE FROM sys_bmsz WHERE bmbh = 'B0002'");
    if (QFileInfo(writer_path + "-wal").size() == 0) qFatal("the writer's log is empty");
    QFile::copy(writer_path, backup);
    QFile::copy(writer_path + "-wal", backup + "-wal");
    return backup;
}

// Builds the table again from its own statement with one piece of it changed, with its indexes.
void redefine(db::Connection& c, const QString& table, const QString& from, const QString& to) {
    QString sql = c.scalar("SELECT sql FROM sqlite_master WHERE type='table' AND name=?", {table}).toString();
    QVERIFY2(sql.contains(from), qPrintable(sql));
    QStringList indexes;
    QSqlQuery q = c.query("SELECT sql FROM sqlite_master WHERE type='index' AND tbl_name=? AND sql IS NOT NULL",
                          {table});
    while (q.next()) indexes << q.value(0).toString();
    c.exec("DROP TABLE " + table);
    c.exec(sql.replace(from, to));
    for (const QString& index : indexes) c.exec(index);
}

// Changes a byte of the page of the last frame the log holds committed, as a station counts them:
// its checksum no longer holds, as on a bad sector, while the stations read the page through the
// log's index. (The log file may hold older frames past it, from before it started afresh.)
void spoil_last_committed_frame(db::Connection& station, const QString& database) {
    QSqlQuery counted = station.query("PRAGMA wal_checkpoint(PASSIVE)");
    QVERIFY(counted.next());
    const qint64 frames = counted.value(1).toLongLong();
    counted.finish();
    QVERIFY(frames > 0);
    const qint64 spoiled = 32 + frames * (24 + station.scalar("PRAGMA page_size").toLongLong()) - 100;
    QFile log(database + "-wal");
    QVERIFY(log.open(QIODevice::ReadWrite));
    QVERIFY(log.seek(spoiled));
    const QByteArray byte = log.read(1);
    QVERIFY(log.seek(spoiled));
    log.write(QByteArray(1, char(byte.at(0) ^ 0x5a)));
}

// Another station's write that waits for the database's write lock as long as it takes: it
// says so through blocked the first time it finds the lock held. True when it was written.
bool write_waiting(const QString& database, std::promise<void>& blocked) {
    struct Waiting {
        std::promise<void>* blocked;
        bool told = false;
    } state{&blocked};
    sqlite3* h = nullptr;
    bool written = false;
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_handler(
            h,
            [](void* p, int tries) {
                auto* s = static_cast<Waiting*>(p);
                if (!s->told) {
                    s->told = true;
                    s->blocked->set_value();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return tries < 12000 ? 1 : 0;
            },
            &state);
        written = sqlite3_exec(h, "INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0004', '等待后写入', '无')", nullptr,
                               nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close(h);
    if (!state.told) blocked.set_value();  // never held up: the lock was not held
    return written && state.told;
}

// A named pipe put in place of a file while a restore works: where an opening or a read of it were
// to wait for a writer, it is given one, with bytes to read, again and again once the restore has
// waited longer than any station waits, so that a restore that waits fails its test rather than
// hanging it.
class PipeInPlace {
public:
    explicit PipeInPlace(const QString& path) : path_(QFile::encodeName(path)) {
        if (::mkfifo(path_.constData(), 0664) != 0) qFatal("no pipe made at %s", path_.constData());
        releaser_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            auto wait = std::chrono::milliseconds(60000);
            while (!done_changed_.wait_for(lock, wait, [this] { return done_; })) {
                wait = std::chrono::milliseconds(100);
                const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
                if (fd < 0) continue;
                released_ = true;
                const QByteArray zeros(4096, '\0');
                [[maybe_unused]] const ssize_t written = ::write(fd, zeros.constData(), std::size_t(zeros.size()));
                ::close(fd);
            }
        });
    }
    ~PipeInPlace() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        done_changed_.notify_all();
        releaser_.join();
    }
    PipeInPlace(const PipeInPlace&) = delete;
    PipeInPlace& operator=(const PipeInPlace&) = delete;
    // Whether something waited on the pipe and had to be given a writer.
    bool released() const { return released_; }

private:
    QByteArray path_;
    std::mutex mutex_;
    std::condition_variable done_changed_;
    bool done_ = false;
    std::atomic<bool> released_{false};
    std::thread releaser_;
};

}  // namespace

class TestBackupRestore : public QObject {
    Q_OBJECT

    test::SessionFixture session_;
    QTemporaryDir out_;

    // A backup of the session's database as it stands now, written afresh under name in the
    // tests' folder.
    // A backup of the session's database under name whose one department is 备份的科室, with the
    // statements of changes run in it ("<no deletion log>" takes its deletion log out).
    QString changed_backup(const QString& name, const QStringList& changes) {
        const QString file = out_.filePath(name);
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(file + suffix);
        upkeep::backup_database(session::conn(), file);
        db::Connection c(file);
        c.exec("DELETE FROM sys_bmsz");
        c.exec("INSERT INTO sys_bmsz VALUES ('B0005', '备份的科室', '无')");
        for (const QString& sql : changes) {
            if (sql == "<no deletion log>") test::remove_deletion_log(c);
            else c.exec(sql);
        }
        return file;
    }

    QString backup_now(const QString& name) {
        const QString backup = out_.filePath(name);
        QFile::remove(backup);
        upkeep::backup_database(session::conn(), backup);
        return backup;
    }

    // What a backup to target ends in: what 备份 in the window says, or, called straight, the
    // refusal backup_database throws ("数据库备份完毕！" where it throws none).
    QString backed_up(const QString& target, bool through_the_window) {
        if (through_the_window) {
            QWidget* w = open_backup_window();
            answer_file_dialog(target);
            click(w, "cmdback");
            return messages().size() == 1 ? messages().first().text : QString("(%1 messages)").arg(messages().size());
        }
        try {
            upkeep::backup_database(session::conn(), target);
            return "数据库备份完毕！";
        } catch (const upkeep::BackupRefused& e) {
            return e.reason();
        }
    }

    // A backup of the session's database with two counters of its own, each 0: c1 in a table whose
    // page lies in the file's first megabyte, c2 in one whose page lies past its second (rows of
    // another table between), the file kept with the journal given (DELETE or WAL) and closed.
    QString backup_with_two_counters(const QString& name, const QString& journal) {
        const QString backup = backup_now(name);
        for (const char* suffix : {"-wal", "-shm", "-journal"}) QFile::remove(backup + suffix);
        sqlite3* h = nullptr;
        if (sqlite3_open(QFile::encodeName(backup).constData(), &h) != SQLITE_OK) qFatal("the backup does not open");
        const QString sql = "PRAGMA journal_mode=" + journal +
                            "; CREATE TABLE counter_a (c1 INTEGER); INSERT INTO counter_a VALUES (0);"
                            " CREATE TABLE filler (x BLOB);"
                            " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 48)"
                            " INSERT INTO filler SELECT randomblob(50000) FROM n;"
                            " CREATE TABLE counter_b (c2 INTEGER); INSERT INTO counter_b VALUES (0);";
        if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) qFatal("%s", sqlite3_errmsg(h));
        // Where each counter's page starts in the file.
        const auto at = [h](const char* table) {
            sqlite3_stmt* s = nullptr;
            const QByteArray sql = QByteArray("SELECT (rootpage - 1) * (SELECT page_size FROM pragma_page_size) "
                                              "FROM sqlite_master WHERE name = '") + table + "'";
            sqlite3_prepare_v2(h, sql.constData(), -1, &s, nullptr);
            const qint64 offset = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
            sqlite3_finalize(s);
            return offset;
        };
        if (at("counter_a") < 0 || at("counter_a") >= (1 << 20) || at("counter_b") < (2 << 20))
            qFatal("the counters do not lie a megabyte apart");
        sqlite3_close(h);
        return backup;
    }

    // The restore was refused in words, its one message, and the database is as it was: nothing of
    // the chosen file in it, no contents kept for a replacement, no working file left beside it.
    void refused_unchanged(const QString& words) {
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().text, words);
        QCOMPARE(departments(), QStringList{"内科"});
        QVERIFY(!session::conn().table_exists("counter_a"));
        const QString database = session_.database_path();
        QCOMPARE(kept_copies(database), QStringList());
        QCOMPARE(leftovers(QFileInfo(database).path()), QStringList());
    }

private slots:
    void initTestCase() {
        // Before any connection opens: every one goes through it.
        test::FailingDisk::instance();
        upkeep::register_upkeep_windows();
        sheets::register_sheet_windows();
        windows::register_window("test_departments", [] { return new DepartmentWindow; });
    }

    void init() {
        session_.start();
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0001', '内科', '无')");
    }

    void cleanup() {
        test::FailingDisk::instance().heal();
        upkeep::test_seam::set_between_copies({});
        upkeep::test_seam::set_unlocked({});
        db::test_seam::set_log_point_turn({});
        session_.finish();
    }

    void window_has_its_two_tabs() {
        QWidget* w = open_backup_window();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString("数据库备份与恢复"));
        auto* tabs = find<QTabWidget>(w, "SSTab1");
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(0), QString("数据库备份"));
        QCOMPARE(tabs->tabText(1), QString("数据库恢复"));
        QCOMPARE(find<QPushButton>(w, "cmdback")->text(), QString("备份"));
        QCOMPARE(find<QPushButton>(w, "cmdrestore")->text(), QString("恢复"));
        // On both tabs the caption and the bar reach across the page, as wide as the tab.
        w->show();
        for (int i = 0; i < 2; ++i) {
            tabs->setCurrentIndex(i);
            QWidget* page = tabs->widget(i);
            auto* bar = find<QProgressBar>(page, QString("ProgressBar%1").arg(i + 1));
            QVERIFY(bar);
            const int margins = page->layout()->contentsMargins().left() + page->layout()->contentsMargins().right();
            QCOMPARE(bar->width(), page->width() - margins);
        }
        // 退出 closes the window, which goes with it: nothing may read it afterwards.
        const QPointer<QWidget> window(w);
        click(w, "cmdclose_1");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
        QVERIFY(!windows::instance("sYS_ReS_BaK"));
    }

    void backup_writes_a_consistent_copy_data() {
        QTest::addColumn<QString>("existing");
        QTest::newRow("new path") << "";
        QTest::newRow("over an existing file") << "file";
        QTest::newRow("over a database with its log left beside it") << "database with log";
    }
    void backup_writes_a_consistent_copy() {
        QFETCH(QString, existing);
        const QString target = out_.filePath(QString("copy-%1.db").arg(QString(QTest::currentDataTag())));
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(target + suffix);
        if (existing == "file") {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("an older file that the backup replaces");
        } else if (existing == "database with log") {
            // An older database whose last changes are still in its log, as a program that
            // stopped without closing it leaves them.
            const QString saved_log = target + ".saved";
            QFile::remove(saved_log);
            {
                QFile f(target);
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
            {
                db::Connection old(target);
                old.exec("CREATE TABLE sys_bmsz (bmmc TEXT)");
                old.exec("INSERT INTO sys_bmsz VALUES ('旧的科室')");
                QVERIFY(QFile::copy(target + "-wal", saved_log));
            }
            QVERIFY(QFile::copy(saved_log, target + "-wal"));
            QCOMPARE(departments_in(target), QStringList{"旧的科室"});
            QVERIFY(QFile::copy(saved_log, target + "-wal"));
        }
        // A change still in the write-ahead log must be in the copy too.
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '外科', '无')");
        QWidget* w = open_backup_window();
        answer_file_dialog(target);
        click(w, "cmdback");

        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().text, QString("数据库备份完毕！"));
        QCOMPARE(messages().first().icon, dialogs::Icon::Information);
        QCOMPARE(messages().first().title, QString("系统提示"));
        QCOMPARE(departments_in(target), (QStringList{"内科", "外科"}));
        QCOMPARE(departments(), (QStringList{"内科", "外科"}));  // the shared connection goes on
        QCOMPARE(leftovers(out_.path()), QStringList());
    }

    void cancelled_dialogs_change_nothing_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("backup cancelled") << "cmdback" << true;
        QTest::newRow("backup with a blank name") << "cmdback" << false;
        QTest::newRow("restore cancelled") << "cmdrestore" << true;
        QTest::newRow("restore with a blank name") << "cmdrestore" << false;
    }
    void cancelled_dialogs_change_nothing() {
        QFETCH(QString, button);
        QFETCH(bool, cancel);
        const QStringList files = QDir(QFileInfo(session_.database_path()).path()).entryList(QDir::Files);
        QPointer<QWidget> other = test::open("test_departments");
        QWidget* w = open_backup_window();
        answer_file_dialog(cancel ? std::nullopt : std::optional<QString>("   "));
        click(w, button);
        QCOMPARE(messages().size(), 0);
        QVERIFY(other);
        QCOMPARE(QDir(QFileInfo(session_.database_path()).path()).entryList(QDir::Files), files);
        QCOMPARE(departments(), QStringList{"内科"});
    }

    void backup_onto_the_database_itself_is_refused_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("through_a_link");  // typed as <link to a folder in its folder>/../<its name>
        QTest::newRow("the database file") << "" << false;
        QTest::newRow("its write-ahead log") << "-wal" << false;
        // The system takes the ".." from where the link leads, not from the folder the link lies in.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QTest::addRow("through a link and .., the database%s", suffix) << QString(suffix) << true;
    }
    void backup_onto_the_database_itself_is_refused() {
        QFETCH(QString, suffix);
        QFETCH(bool, through_a_link);
        const QString live = session_.database_path() + suffix;
        QString typed = live;
        if (through_a_link) {
            const QDir folder = QFileInfo(session_.database_path()).dir();
            QVERIFY(folder.mkpath("sub"));
            const QString link = out_.filePath("lnsub");
            QFile::remove(link);
            QVERIFY(QFile::link(folder.filePath("sub"), link));
            typed = link + "/../" + QFileInfo(live).fileName();
        }
        const bool there = QFileInfo::exists(live);
        const qint64 size = QFileInfo(live).size();
        QWidget* w = open_backup_window();
        answer_file_dialog(typed);
        click(w, "cmdback");
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().icon, dialogs::Icon::Critical);
        QCOMPARE(messages().first().text, refused_as_in_use(typed, live, kBackingUp));
        // Nothing was written under the name.
        QCOMPARE(QFileInfo::exists(live), there);
        if (suffix != "-shm") QCOMPARE(QFileInfo(live).size(), size);
        QCOMPARE(departments(), QStringList{"内科"});
        QCOMPARE(departments_in(session_.database_path()), QStringList{"内科"});
    }

    // The file the copy is written to first cannot be made, its folder not being there (a stick
    // pulled out, a path mistyped): one plain sentence says so, naming the folder, and that nothing
    // was written and the database is unchanged, naming the file chosen; the system's words and
    // the working file's name wait in the details.
    void a_failed_backup_says_so() {
        QWidget* w = open_backup_window();
        const QString target = out_.filePath("no-such-folder/copy.db");
        answer_file_dialog(target);
        click(w, "cmdback");
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().icon, dialogs::Icon::Critical);
        QCOMPARE(messages().first().text,
                 "数据库备份失败！文件夹 " + QDir::toNativeSeparators(out_.filePath("no-such-folder")) +
                     " 不存在，没有写成备份文件，数据库没有改变。\n" + target);
        const QString details = messages().first().details;
        QVERIFY2(details.contains("No such file or directory") && details.contains("copy.db.part-"), qPrintable(details));
        QCOMPARE(departments(), QStringList{"内科"});
    }

    // A full or failing disk refuses the backup's writes: the program says so in plain words (the
    // engine's in the details), leaves no part of the copy, and the database goes on as it was.
    void a_backup_the_disk_refuses_says_so_data() {
        QTest::addColumn<int>("refused");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("engine");
        const int writes = test::FailingDisk::Writes | test::FailingDisk::Syncs;
        QTest::newRow("disk full") << writes << SQLITE_FULL << "database or disk is full";
        QTest::newRow("input/output error") << writes << SQLITE_IOERR_WRITE << "disk I/O error";
        QTest::newRow("no new file") << int(test::FailingDisk::NewFiles) << SQLITE_CANTOPEN
                                     << "unable to open database file";
    }
    void a_backup_the_disk_refuses_says_so() {
        QFETCH(int, refused);
        QFETCH(int, code);
        QFETCH(QString, engine);
        const QString target = out_.filePath("refused.db");
        QFile::remove(target);
        QWidget* w = open_backup_window();
        answer_file_dialog(target);
        QVERIFY(test::FailingDisk::instance().refusing(refused, code, [&] { click(w, "cmdback"); }) > 0);
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().icon, dialogs::Icon::Critical);
        QCOMPARE(messages().first().text,
                 "数据库备份失败！磁盘已满或读写错误，没有写成备份文件，数据库没有改变。\n" + target);
        QVERIFY2(messages().first().details.contains(engine), qPrintable(messages().first().details));
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(leftovers(out_.path()), QStringList());
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '外科', '无')");
        QCOMPARE(departments(), (QStringList{"内科", "外科"}));
    }

    void restore_brings_the_backup_back_and_the_program_keeps_working() {
        const QString backup = out_.filePath("good.db");
        QFile::remove(backup);
        session::conn().exec("INSERT INTO sys_gsmc (yymc, jybm) VALUES ('备份时的医院', '检验科')");
        upkeep::backup_database(session::conn(), backup);

        session::conn().exec("DELETE FROM sys_bmsz");
        session::conn().exec("DELETE FROM sys_gsmc");
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0009', '后来的科室', '无')");
        QPointer<QWidget> other = test::open("test_departments");
        QWidget* w = open_backup_window();
        restore_from(w, backup);

        QCOMPARE(messages().size(), 2);
        QCOMPARE(messages().first().text, QString(kRestoreQuestion));
        QCOMPARE(messages().first().icon, dialogs::Icon::Question);
        QCOMPARE(messages().first().buttons, dialogs::Buttons::YesNo);
        QCOMPARE(messages().last().icon, dialogs::Icon::Information);
        QCOMPARE(departments(), QStringList{"内科"});
        QCOMPARE(session::shared().hospital_name, QString("备份时的医院"));
        // Windows that held the old rows are gone, with their connections; this one stays.
        QVERIFY(!other);
        QCOMPARE(windows::instance("sYS_ReS_BaK"), w);
        QVERIFY(w->isVisible());
        // The replaced contents are kept beside the database.
        const QFileInfo db(session_.database_path());
        const QStringList kept = QDir(db.path()).entryList({db.fileName() + ".bak-*"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(departments_in(db.dir().filePath(kept.first())), QStringList{"后来的科室"});
        // ... and the message says where.
        QCOMPARE(messages().last().text, "数据库恢复完毕！\n恢复前的数据库保存在：" +
                                             QDir::toNativeSeparators(db.dir().filePath(kept.first())));
        QCOMPARE(leftovers(db.path()), QStringList());
        // Work goes on: a new window reads the restored rows, new rows are written.
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0003', '儿科', '无')");
        auto* again = static_cast<DepartmentWindow*>(test::open("test_departments"));
        QCOMPARE(again->data.recordset().record_count(), 2);
        QCOMPARE(again->box->text(), QString("内科"));
        QCOMPARE(departments_in(session_.database_path()), (QStringList{"内科", "儿科"}));
        // And the backup chosen is left as it was.
        QCOMPARE(departments_in(backup), QStringList{"内科"});
    }

    void restore_refuses_what_is_not_a_database_of_this_program_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text file") << "text";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("empty file with a log beside it") << "empty with log";
        QTest::newRow("foreign SQLite file") << "foreign";
        QTest::newRow("truncated backup") << "truncated";
        QTest::newRow("the database itself") << "itself";
        QTest::newRow("missing file") << "missing";
    }
    void restore_refuses_what_is_not_a_database_of_this_program() {
        QFETCH(QString, kind);
        QString file = out_.filePath("candidate-" + kind + ".db");
        QFile::remove(file);
        QFile::remove(file + "-wal");
        if (kind == "text" || kind.startsWith("empty")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == "text") f.write("检验科的备忘录，不是数据库。\n第二行。\n");
            // SQLite drops the log of an empty main file when it opens it; the chosen file's
            // log must stay as it was all the same.
            if (kind == "empty with log") write_file(file + "-wal", QByteArray(4096, '\x5a'));
        } else if (kind == "foreign") {
            {
                QFile f(file);
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
            db::Connection c(file);
            c.exec("CREATE TABLE notes (body TEXT)");
            c.exec("INSERT INTO notes VALUES ('x')");
        } else if (kind == "truncated") {
            upkeep::backup_database(session::conn(), file);
            QFile f(file);
            QVERIFY(f.resize(f.size() / 2));
        } else if (kind == "itself") {
            file = session_.database_path();
        }
        const QByteArray chosen_before = digest(file);
        const QByteArray log_before = digest(file + "-wal");
        QPointer<QWidget> other = test::open("test_departments");
        QWidget* w = open_backup_window();
        answer_file_dialog(file);
        click(w, "cmdrestore");

        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().icon, dialogs::Icon::Critical);
        QVERIFY(messages().first().text != "数据库恢复完毕！");
        QVERIFY(other);  // nothing was closed
        QCOMPARE(departments(), QStringList{"内科"});
        const QFileInfo db(session_.database_path());
        QCOMPARE(QDir(db.path()).entryList({db.fileName() + ".bak-*"}, QDir::Files), QStringList());
        QCOMPARE(leftovers(db.path()), QStringList());
        if (kind != "itself") {
            QCOMPARE(digest(file), chosen_before);
            QCOMPARE(digest(file + "-wal"), log_before);
        }
    }

    // A backup is offered by the restore dialog only as a *.db file.
    void backup_named_without_an_extension_is_written_as_db_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "备份1" << "备份1.db";
        QTest::newRow("already .db") << "备份2.db" << "备份2.db";
        QTest::newRow("another extension kept") << "备份3.bak" << "备份3.bak";
        QTest::newRow("a dot in the folder only") << "夹.子/备份4" << "夹.子/备份4.db";
    }
    void backup_named_without_an_extension_is_written_as_db() {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QVERIFY(QDir(out_.path()).mkpath("夹.子"));
        const QString typed_path = out_.filePath(typed);
        const QString written_path = out_.filePath(written);
        QFile::remove(typed_path);
        QFile::remove(written_path);
        QWidget* w = open_backup_window();
        answer_file_dialog(typed_path);
        click(w, "cmdback");
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().text, QString("数据库备份完毕！"));
        QVERIFY2(QFileInfo::exists(written_path), qPrintable(written_path));
        QCOMPARE(departments_in(written_path), QStringList{"内科"});
        if (typed != written) QVERIFY(!QFileInfo::exists(typed_path));
    }

    void restore_compares_every_table_with_the_schema_data() {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("differing");  // the table the message names; empty when accepted
        QTest::newRow("a system table with a renamed column")
            << QStringList{"ALTER TABLE sys_bmsz RENAME COLUMN bmmc TO mc"} << "sys_bmsz";
        QTest::newRow("an item table with a column more")
            << QStringList{"ALTER TABLE sh_ggjy_xmsz ADD COLUMN extra TEXT"} << "sh_ggjy_xmsz";
        QTest::newRow("an item table with a column less")
            << QStringList{"ALTER TABLE SH_SGJY_XMSZ DROP COLUMN ts_yj"} << "SH_SGJY_XMSZ";
        QTest::newRow("an item table missing") << QStringList{"DROP TABLE sh_lzjy_xmsz"} << "sh_lzjy_xmsz";
        QTest::newRow("an item table that is a view")
            << QStringList{"DROP TABLE sh_lzjy_xmsz", "CREATE VIEW sh_lzjy_xmsz AS SELECT * FROM sh_ggjy_xmsz"}
            << "sh_lzjy_xmsz";
        // Names are matched without regard to letter case, as everywhere in the program.
        QTest::newRow("other letter case") << QStringList{"ALTER TABLE sys_bmsz RENAME COLUMN bmmc TO BMMC"}
                                           << "";
        QTest::newRow("a table of its own besides") << QStringList{"CREATE TABLE notes (body TEXT)"} << "";
        // Triggers, views and indexes act on the program's own statements: only the schema's are taken.
        QTest::newRow("a trigger")
            << QStringList{"CREATE TRIGGER tidy AFTER INSERT ON sh_ggjy_h BEGIN DELETE FROM wq_pass; "
                           "DELETE FROM sh_ggjy_B; END"}
            << "tidy";
        QTest::newRow("a trigger under a name like SQLite's own")
            << QStringList{"PRAGMA writable_schema=ON",
                           "INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) VALUES ('trigger', "
                           "'sqlite_tidy', 'sh_ggjy_h', 0, 'CREATE TRIGGER sqlite_tidy AFTER INSERT ON sh_ggjy_h "
                           "BEGIN DELETE FROM wq_pass; END')",
                           "PRAGMA writable_schema=OFF"}
            << "sqlite_tidy";
        QTest::newRow("a view") << QStringList{"CREATE VIEW users_view AS SELECT name, pass FROM wq_pass"}
                                << "users_view";
        QTest::newRow("an index of its own") << QStringList{"CREATE INDEX ix_mine ON sys_bmsz (bmmc)"} << "ix_mine";
        QTest::newRow("an index of the schema made unique")
            << QStringList{"DROP INDEX ix_sh_ggjy_b_jydh", "CREATE UNIQUE INDEX ix_sh_ggjy_b_jydh ON sh_ggjy_B (jydh)"}
            << "ix_sh_ggjy_b_jydh";
        QTest::newRow("an index of the schema on other columns")
            << QStringList{"DROP INDEX ix_sh_ggjy_b_jydh", "CREATE INDEX ix_sh_ggjy_b_jydh ON sh_ggjy_B (jydh, xc)"}
            << "ix_sh_ggjy_b_jydh";
        // A backup written before the consolidated copy noted new numbers.
        QTest::newRow("a backup without the copy's notes") << QStringList{"DROP TABLE consolidation_pending"} << "";
        // The file's log of deleted rows is made by the program on every file it opens: a backup
        // written without it, or with a trigger of its name that does something else, is taken,
        // and the program's own log and triggers are there once it is restored.
        QTest::newRow("a backup without the deletion log") << QStringList{"<no deletion log>"} << "";
        QTest::newRow("a deletion trigger of its own")
            << QStringList{"DROP TRIGGER sh_ggjy_h__row_deleted",
                           "CREATE TRIGGER sh_ggjy_h__row_deleted AFTER DELETE ON sh_ggjy_h BEGIN DELETE FROM wq_pass; END"}
            << "";
        // A log of another definition is made the program's own, and a table that takes no
        // trigger stops no other from logging.
        QTest::newRow("a deletion log of other columns")
            << QStringList{"<no deletion log>", "CREATE TABLE sys_row_deletions (id INTEGER PRIMARY KEY, note TEXT)"} << "";
        QTest::newRow("a deletion log with a column more")
            << QStringList{"<no deletion log>", "CREATE TABLE sys_row_deletions (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
                                                "tbl TEXT NOT NULL, row_id INTEGER NOT NULL, station TEXT NOT NULL)"}
            << "";
        QTest::newRow("a deletion log at the end of its sequence")
            << QStringList{"INSERT INTO sys_row_deletions VALUES (9223372036854775807, 'x', 1)"} << "";
        QTest::newRow("a deletion log without its sequence")
            << QStringList{"<no deletion log>", "CREATE TABLE sys_row_deletions (seq INTEGER, tbl TEXT NOT NULL, "
                                                "row_id INTEGER NOT NULL)"}
            << "";
        QTest::newRow("a virtual table besides") << QStringList{"CREATE VIRTUAL TABLE notes USING fts5(body)"} << "";
        QTest::newRow("tables named in capitals")
            << QStringList{"ALTER TABLE sys_bmsz RENAME TO bmsz_renamed", "ALTER TABLE bmsz_renamed RENAME TO SYS_BMSZ"}
            << "";
        QTest::newRow("the copy's notes with a column more")
            << QStringList{"ALTER TABLE consolidation_pending ADD COLUMN extra TEXT"} << "consolidation_pending";
    }
    void restore_compares_every_table_with_the_schema() {
        QFETCH(QStringList, changes);
        QFETCH(QString, differing);
        const QString file = changed_backup(QString("changed-%1.db").arg(QTest::currentDataTag()), changes);
        // Deletions the live file logged, whose sequence the restored file's log goes on above.
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc) VALUES ('B0009', '临时')");
        session::conn().exec("DELETE FROM sys_bmsz WHERE bmbh = 'B0009'");
        const qint64 clock_before = db::deletion_log_clock(db::handle_of(session::conn().database()));
        QVERIFY(clock_before > 0);
        const QByteArray live_before = digest(session_.database_path());
        QPointer<QWidget> other = test::open("test_departments");
        QWidget* w = open_backup_window();
        restore_from(w, file);

        if (differing.isEmpty()) {
            QCOMPARE(messages().size(), 2);
            QCOMPARE(messages().last().text, restored_message(session_.database_path()));
            QCOMPARE(departments(), QStringList{"备份的科室"});
            // The restored file's log goes on above every sequence the replaced file gave, and
            // logs a delete under the name the record sets look for.
            db::Connection after_log(session_.database_path());
            QVERIFY(after_log.scalar("SELECT min(seq) FROM sys_row_deletions WHERE tbl = '' AND row_id = 0").toLongLong() >
                    clock_before);
            after_log.exec("DELETE FROM sys_bmsz");
            QCOMPARE(after_log.scalar("SELECT count(*) FROM sys_row_deletions WHERE tbl = 'sys_bmsz'").toInt(), 1);
            QVERIFY(after_log.scalar("SELECT max(seq) FROM sys_row_deletions").toLongLong() < (qint64(1) << 62));
            // Every table of records logs its deletions again, through the program's own triggers;
            // the working notes of numbers held and of numbers and sources still to copy log none,
            // nor do tables that take no trigger (virtual) or have no rowids.
            db::Connection after(session_.database_path());
            QCOMPARE(after.scalar("SELECT count(*) FROM sqlite_master t WHERE t.type = 'table' AND t.name NOT LIKE 'sqlite!_%' "
                                  "ESCAPE '!' AND t.name NOT IN ('sys_row_deletions', 'sys_jydh_hold', "
                                  "'consolidation_pending', 'consolidation_sweep') AND t.sql NOT LIKE 'CREATE VIRTUAL%' "
                                  "AND t.sql NOT LIKE '%WITHOUT ROWID%' AND NOT EXISTS (SELECT 1 FROM sqlite_master g "
                                  "WHERE g.type = 'trigger' AND g.name = t.name || '__row_deleted' "
                                  "AND g.sql LIKE '%INSERT INTO \"sys_row_deletions\"%')")
                         .toInt(),
                     0);
            return;
        }
        QCOMPARE(messages().size(), 1);  // refused before anything is asked
        QCOMPARE(messages().first().icon, dialogs::Icon::Critical);
        QVERIFY2(messages().first().text.startsWith("所选文件不能用来恢复数据库，数据库没有改变。"),
                 qPrintable(messages().first().text));
        QVERIFY2(messages().first().text.contains(differing), qPrintable(messages().first().text));
        QVERIFY(other);  // nothing was closed
        QCOMPARE(departments(), QStringList{"内科"});
        QCOMPARE(kept_copies(session_.database_path()), QStringList());
        QCOMPARE(leftovers(QFileInfo(session_.database_path()).path()), QStringList());
        session::conn().close();
        QCOMPARE(digest(session_.database_path()), live_before);
    }

    // Same column names, other definitions: every save into such a table fails or goes astray.
    void restore_compares_each_tables_whole_definition_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("a column of another type") << "sh_ggjy_B" << "dj REAL" << "dj INTEGER" << false;
        QTest::newRow("a column made the row key") << "sh_ggjy_B" << "jydh TEXT," << "jydh INTEGER PRIMARY KEY,"
                                                   << false;
        QTest::newRow("a unique column") << "sh_ggjy_h" << "jydh TEXT," << "jydh TEXT UNIQUE," << false;
        QTest::newRow("a column that may not be empty") << "sys_bmsz" << "sjbm TEXT" << "sjbm TEXT NOT NULL"
                                                        << false;
        QTest::newRow("a check") << "sh_ggjy_B" << "cdz TEXT," << "cdz TEXT CHECK (length(cdz) < 3)," << false;
        QTest::newRow("a default") << "sys_gsmc" << "fax TEXT," << "fax TEXT DEFAULT '0'," << false;
        QTest::newRow("a collation") << "sys_bmsz" << "bmmc TEXT," << "bmmc TEXT COLLATE NOCASE," << false;
        QTest::newRow("a foreign key") << "sh_ggjy_B" << "jydh TEXT," << "jydh TEXT REFERENCES sh_ggjy_h (jydh),"
                                       << false;
        // The same definition written another way is the same definition.
        QTest::newRow("other layout, quotes and letter case")
            << "sys_bmsz" << "bmmc TEXT," << "\"BMMC\"   text /* 科室名称 */ ," << true;
    }
    void restore_compares_each_tables_whole_definition() {
        QFETCH(QString, table);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, accepted);
        const QString file = out_.filePath(QString("redefined-%1.db").arg(QTest::currentDataTag()));
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(file + suffix);
        upkeep::backup_database(session::conn(), file);
        {
            db::Connection c(file);
            redefine(c, table, from, to);
            c.exec("DELETE FROM sys_bmsz");
            c.exec("INSERT INTO sys_bmsz VALUES ('B0005', '备份的科室', '无')");
        }
        QPointer<QWidget> other = test::open("test_departments");
        QWidget* w = open_backup_window();
        restore_from(w, file);

        if (accepted) {
            QCOMPARE(messages().size(), 2);
            QCOMPARE(messages().last().text, restored_message(session_.database_path()));
            QCOMPARE(departments(), QStringList{"备份的科室"});
            return;
        }
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().icon, dialogs::Icon::Critical);
        QCOMPARE(messages().first().text,
                 QString("所选文件不能用来恢复数据库，数据库没有改变。\n"
                         "所选数据库不是本系统的数据库（表 %1 的定义（列的类型、键或约束）与本系统不同）。")
                     .arg(table));
        QVERIFY(other);
        QCOMPARE(departments(), QStringList{"内科"});
        QCOMPARE(kept_copies(session_.database_path()), QStringList());
        QCOMPARE(leftovers(QFileInfo(session_.database_path()).path()), QStringList());
    }

    // An index the schema gained since the backup was made does not make the backup useless: the
    // restored database gets it.
    void a_backup_without_an_index_of_the_schema_gets_it() {
        const QString file = out_.filePath("without-index.db");
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(file + suffix);
        upkeep::backup_database(session::conn(), file);
        {
            db::Connection c(file);
            c.exec("DROP INDEX ix_sh_ggjy_b_jydh");
        }
        QWidget* w = open_backup_window();
        restore_from(w, file);
        QCOMPARE(messages().size(), 2);
        QCOMPARE(messages().last().text, restored_message(session_.database_path()));
        QCOMPARE(session::conn()
                     .scalar("SELECT sql FROM sqlite_master WHERE type='index' AND name='ix_sh_ggjy_b_jydh'")
                     .toString(),
                 QString("CREATE INDEX ix_sh_ggjy_b_jydh ON sh_ggjy_B (jydh)"));
        // The chosen file is left as it was.
        db::Connection chosen(file);
        QCOMPARE(chosen.scalar("SELECT count(*) FROM sqlite_master WHERE name='ix_sh_ggjy_b_jydh'").toInt(), 0);
    }

    // A backup of a file to which a database administrator added an index or a column, or in which
    // one of the program's indexes was defined otherwise, is refused by the restore, naming each thing
    // with the statements that take them away in the chosen file; the program takes nothing away
    // from it. Once they are run there, the same file is restored.
    void a_backup_with_a_database_administrators_additions_says_how_to_take_them_away_data() {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("words");
        QTest::newRow("an index and a column")
            << QStringList{"ALTER TABLE sys_bmsz ADD COLUMN dba_note TEXT", "CREATE INDEX dba_ix ON sys_bmsz (dba_note)"}
            << "所选数据库不是本系统的数据库（含有本系统没有的索引 dba_ix，表 sys_bmsz 有本系统没有的列 dba_note）。\n"
               "请让数据库管理员在所选的数据库中执行 DROP INDEX dba_ix; ALTER TABLE sys_bmsz DROP COLUMN dba_note; "
               "删除上述内容（本程序不会自行删除），再恢复数据库。";
        QTest::newRow("one of the program's indexes defined otherwise")
            << QStringList{"DROP INDEX ix_sh_ggjy_b_jydh", "CREATE UNIQUE INDEX ix_sh_ggjy_b_jydh ON sh_ggjy_B (jydh)"}
            << "所选数据库不是本系统的数据库（索引 ix_sh_ggjy_b_jydh 的定义与本系统不同）。\n"
               "请让数据库管理员在所选的数据库中执行 DROP INDEX ix_sh_ggjy_b_jydh; 删除上述内容（本程序不会自行删除；"
               "删除后，本程序在打开数据库时按本系统的定义重新建立索引 ix_sh_ggjy_b_jydh），再恢复数据库。";
    }
    void a_backup_with_a_database_administrators_additions_says_how_to_take_them_away() {
        QFETCH(QStringList, changes);
        QFETCH(QString, words);
        const QString file = changed_backup(QString("administrated-%1.db").arg(QTest::currentDataTag()), changes);
        const QByteArray chosen_before = digest(file);
        QWidget* w = open_backup_window();
        restore_from(w, file);
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().text, "所选文件不能用来恢复数据库，数据库没有改变。\n" + words);
        QCOMPARE(departments(), QStringList{"内科"});
        QCOMPARE(digest(file), chosen_before);

        const QString given = messages().first().text.section("执行 ", 1).section(" 删除上述内容", 0, 0);
        {
            const db::RawDatabase administrator(file, SQLITE_OPEN_READWRITE, "test");
            QVERIFY2(sqlite3_exec(administrator.handle(), given.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK,
                     qPrintable(administrator.error()));
        }
        dialogs::seam::clear();
        restore_from(open_backup_window(), file);
        QCOMPARE(messages().last().text, restored_message(session_.database_path()));
        QCOMPARE(departments(), QStringList{"备份的科室"});
    }

    // A backup written before the working tables existed: it is restored with them, the program
    // saves on it, and a sheet it holds that was never copied reaches the consolidated copy.
    void a_backup_without_the_working_tables_is_restored_whole() {
        const QString file = out_.filePath("without-working-tables.db");
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(file + suffix);
        upkeep::backup_database(session::conn(), file);
        {
            db::Connection c(file);
            c.exec("INSERT INTO sh_ggjy_h (jydh, hzxm, bgrq) VALUES ('SB0403120001', '张三', '2004-03-12 08:00:00')");
            QStringList triggers;
            for (QSqlQuery q = c.query("SELECT name FROM sqlite_master WHERE type = 'trigger'"); q.next();)
                triggers << q.value(0).toString();
            for (const QString& trigger : triggers) c.exec(QString("DROP TRIGGER %1").arg(trigger));
            c.exec("DROP TABLE consolidation_pending");
            c.exec("DROP TABLE sys_jydh_hold");
        }
        QWidget* w = open_backup_window();
        restore_from(w, file);
        QCOMPARE(messages().size(), 2);
        QCOMPARE(messages().last().text, restored_message(session_.database_path()));
        QVERIFY(analysis::refresh_consolidated_records(session::conn(), Consolidated::General) >= 1);
        QCOMPARE(session::conn().scalar("SELECT hzxm FROM hz_sftj_rpt WHERE jydh = 'SB0403120001'").toString(),
                 QString("张三"));
        // Saving works again, and a new sheet is noted for the copy.
        session::conn().exec(
            "INSERT INTO sh_ggjy_h (jydh, hzxm, bgrq) VALUES ('SB0403130001', '李四', '2004-03-13 08:00:00')");
        session::conn().exec("INSERT INTO sys_jydh_hold (tbl, jydh, holder, beat) VALUES ('sh_ggjy_h', 'x', 'y', 0)");
        QCOMPARE(analysis::refresh_consolidated_records(session::conn(), Consolidated::General), 1);
    }

    // The question before the database is replaced: No changes nothing.
    void restore_asks_before_replacing_the_database() {
        const QString backup = backup_now("asked.db");
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '外科', '无')");
        QPointer<QWidget> other = test::open("test_departments");
        QWidget* w = open_backup_window();
        restore_from(w, backup, dialogs::Answer::No);

        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().text, QString(kRestoreQuestion));
        QCOMPARE(messages().first().icon, dialogs::Icon::Question);
        QVERIFY(other);
        QCOMPARE(departments(), (QStringList{"内科", "外科"}));
        QCOMPARE(kept_copies(session_.database_path()), QStringList());
        QCOMPARE(leftovers(QFileInfo(session_.database_path()).path()), QStringList());
    }

    // A window that is editing holds what was typed into it and not yet saved: a restore, which
    // closes every window, waits until it is confirmed or cancelled.
    void a_sheet_being_edited_blocks_the_restore_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("新增") << "Cmdadd";
        QTest::newRow("修改") << "Cmdedit";
    }
    void a_sheet_being_edited_blocks_the_restore() {
        QFETCH(QString, button);
        const QString backup = backup_now("while-editing.db");
        session::conn().exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, bsfh, jydj, dw, ts_yj) "
                             "VALUES (1, '谷丙转氨酶', 'ALT', 10, 'U/L', '正常')");
        session::conn().exec("INSERT INTO sh_ggjy_h (jydh, jyxm_ms, hzxm, bgrq, sfzj) VALUES "
                             "('SB0000000001', '肝功检验', '张三', ?, 10)",
                             {QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss")});
        session::conn().exec("INSERT INTO sh_ggjy_B (jydh, xc, jyxm, cdz, dj) VALUES "
                             "('SB0000000001', 1, '谷丙转氨酶', '30', 10)");
        QPointer<QWidget> sheet = test::open("SH_GGJY_DJb");
        click(sheet, button);
        test::type(find<QLineEdit>(sheet, "Text1_1"), "李四");
        auto* rows = find<grid::Grid>(sheet, "TDBGrid1");
        test::type_cell(rows, 0, 3, "45");
        const QStringList files = QDir(QFileInfo(session_.database_path()).path()).entryList(QDir::Files);

        QWidget* w = open_backup_window();
        restore_from(w, backup);

        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().icon, dialogs::Icon::Exclamation);
        QCOMPARE(messages().first().text,
                 QString("“生化_肝功检验报告单”窗口正在编辑，不能恢复数据库。\n请先确认或取消，再恢复数据库。"));
        // Refused before a file is even chosen.
        for (const dialogs::seam::Shown& shown : dialogs::seam::shown()) QVERIFY(shown.kind != "open");
        // The sheet stays as it was, with what was typed into it.
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        QVERIFY(!find<QPushButton>(sheet, "Cmdadd")->isEnabled());
        QCOMPARE(find<QLineEdit>(sheet, "Text1_1")->text(), QString("李四"));
        QCOMPARE(test::cell_text(rows, 0, 3), QString("45"));
        QCOMPARE(QDir(QFileInfo(session_.database_path()).path()).entryList(QDir::Files), files);

        // Once the sheet is saved, the restore goes ahead.
        click(sheet, "CmdOK");
        QCOMPARE(messages().size(), 1);
        restore_from(w, backup);
        QCOMPARE(messages().last().text, restored_message(session_.database_path()));
        QVERIFY(!sheet);
    }

    // What the checks cannot foresee of a file the program must work on is found by opening the
    // checked copy as the program opens its database, once, before the question: a copy it could
    // not work on is refused there, nothing closed, nothing kept, the database's lock never taken,
    // and work goes on on the contents as they were.
    void a_restored_database_that_would_not_open_is_refused() {
        const QString file = out_.filePath("unreadable-header.db");
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(file + suffix);
        upkeep::backup_database(session::conn(), file);
        session::conn().exec("INSERT INTO sys_gsmc (yymc, jybm) VALUES ('本院', '检验科')");
        session::read_hospital_header();
        // What the checks miss stands in here as a change to the checked copy once it is checked:
        // the header table without the row ids it is read by.
        upkeep::test_seam::set_unlocked([](upkeep::test_seam::Unlocked at) {
            if (at != upkeep::test_seam::Unlocked::Checked) return;
            const QFileInfo db(session::shared().conn_str);
            const QStringList copies = db.dir().entryList({db.fileName() + ".restore-*"}, QDir::Files);
            QCOMPARE(copies.size(), 1);
            db::Connection c(db.dir().filePath(copies.first()));
            c.exec("DROP TABLE sys_gsmc");
            c.exec("CREATE TABLE sys_gsmc (yymc TEXT PRIMARY KEY, jybm TEXT, yydz TEXT, phone TEXT, fax TEXT, "
                   "http TEXT) WITHOUT ROWID");
            c.exec("INSERT INTO sys_gsmc (yymc, jybm) VALUES ('别的医院', '检验科')");
        });
        int locked = 0;
        upkeep::test_seam::set_between_copies([&](const QString&) { ++locked; });
        QPointer<QWidget> other = test::open("test_departments");
        QWidget* w = open_backup_window();
        answer_file_dialog(file);
        click(w, "cmdrestore");

        QCOMPARE(locked, 0);
        QCOMPARE(messages().size(), 1);  // refused before the question
        QCOMPARE(messages().last().icon, dialogs::Icon::Critical);
        const QString said = messages().last().text;
        QVERIFY2(said.startsWith("所选文件不能用来恢复数据库，数据库没有改变。\n本系统不能打开所选的数据库（"), qPrintable(said));
        QVERIFY(other);
        QCOMPARE(leftovers(QFileInfo(session_.database_path()).path()), QStringList());
        QCOMPARE(kept_copies(session_.database_path()), QStringList());
        QCOMPARE(session::shared().hospital_name, QString("本院"));
        QCOMPARE(departments_in(session_.database_path()), QStringList{"内科"});
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0003', '儿科', '无')");
        QCOMPARE(departments(), (QStringList{"内科", "儿科"}));
    }

    // Once the restored contents are in place the other stations write on them. The program's
    // own opening of the restored file may then fail for a while (the disk or the system
    // refusing it): it is tried again, and however it ends, the file keeps what the stations
    // saved, and the words say what it holds.
    void a_reopening_refused_keeps_what_the_stations_saved_data() {
        QTest::addColumn<int>("refusals");
        QTest::newRow("refused once") << 1;
        QTest::newRow("refused until the disk heals") << 100;
    }
    void a_reopening_refused_keeps_what_the_stations_saved() {
        QFETCH(int, refusals);
        const QString backup = backup_now("before-the-reopening.db");
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '备份后写入', '无')");
        const QString database = session_.database_path();
        db::Connection other(database);
        test::FailingDisk& disk = test::FailingDisk::instance();
        upkeep::test_seam::set_unlocked([&](upkeep::test_seam::Unlocked at) {
            if (at != upkeep::test_seam::Unlocked::Replaced) return;
            other.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0003', '恢复后写入', '无')");
            disk.refuse_opening(database, refusals);
        });
        QWidget* w = open_backup_window();
        restore_from(w, backup);
        disk.heal();

        const QStringList restored_and_saved{"内科", "恢复后写入"};
        QCOMPARE(departments_in(database), restored_and_saved);
        const QStringList kept = kept_copies(database);
        QCOMPARE(kept.size(), 1);
        const QString kept_path = QFileInfo(database).dir().filePath(kept.first());
        QCOMPARE(departments_in(kept_path), (QStringList{"内科", "备份后写入"}));
        const QString said = messages().last().text;
        if (refusals == 1) {
            QCOMPARE(said, restored_message(database));
            QCOMPARE(departments(), restored_and_saved);
            return;
        }
        QCOMPARE(messages().last().icon, dialogs::Icon::Critical);
        const QString expected = "数据库已恢复为所选文件的内容，恢复前的数据库保存在：" + QDir::toNativeSeparators(kept_path) +
                                 "\n不能重新打开数据库：文件 " + QDir::toNativeSeparators(database) +
                                 " 没有读取权限。\n请让系统管理员给本用户加上该文件的读取和写入权限，然后重新启动程序。";
        QVERIFY2(said == expected, qPrintable(said));
    }

    // A backup whose last commit is still in its write-ahead log, as a program stopped without
    // closing its database leaves it.
    void restore_reads_the_chosen_files_log() {
        const QString source = out_.filePath("writer.db");
        const QString chosen = out_.filePath("with-log.db");
        for (const QString& f : {source, chosen})
            for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(f + suffix);
        upkeep::backup_database(session::conn(), source);
        {
            db::Connection writer(source);
            writer.exec("PRAGMA wal_autocheckpoint=0");
            writer.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0007', '日志里的科室', '无')");
            QVERIFY(QFileInfo(source + "-wal").size() > 0);
            QVERIFY(QFile::copy(source, chosen));
            QVERIFY(QFile::copy(source + "-wal", chosen + "-wal"));
        }
        const QByteArray chosen_before = digest(chosen);
        const QByteArray log_before = digest(chosen + "-wal");
        QWidget* w = open_backup_window();
        restore_from(w, chosen);

        QCOMPARE(messages().size(), 2);
        QCOMPARE(messages().last().text, restored_message(session_.database_path()));
        QCOMPARE(departments(), (QStringList{"内科", "日志里的科室"}));
        // The chosen file and its log are read, never written.
        QCOMPARE(digest(chosen), chosen_before);
        QCOMPARE(digest(chosen + "-wal"), log_before);
    }

    // A backup chosen through a symbolic link: what is restored is what SQLite reads through the
    // link, the commits in the log beside the file it leads to among it (one department renamed,
    // one added, one deleted there). A link to the live database itself is refused.
    void a_backup_chosen_through_a_link_is_restored_with_its_log_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("a link to the file") << "file";
        QTest::newRow("a link to a link to the file") << "chain";
        QTest::newRow("a link written relative to its folder") << "relative";
        QTest::newRow("the file in a linked folder") << "folder";
        QTest::newRow("a link to the live database") << "live";
        QTest::newRow("the live database through a link to a folder and ..") << "live through ..";
    }
    void a_backup_chosen_through_a_link_is_restored_with_its_log() {
        QFETCH(QString, way);
        const QDir out(out_.path());
        const QString real_dir = out.filePath("linked-" + way);
        QDir(real_dir).removeRecursively();
        const QString real = backup_with_its_log(real_dir + "/real");
        const QString database = session_.database_path();
        const auto link = [](const QString& target, const QString& name) {
            std::error_code error;
            std::filesystem::create_symlink(QFile::encodeName(target).toStdString(), QFile::encodeName(name).toStdString(),
                                            error);
            QVERIFY2(!error, error.message().c_str());
        };
        QString chosen = real_dir + "/chosen.db";
        if (way == "file") {
            link(real, chosen);
        } else if (way == "chain") {
            link(real, real_dir + "/first.db");
            link(real_dir + "/first.db", chosen);
        } else if (way == "relative") {
            link("real/backup.db", chosen);
        } else if (way == "folder") {
            link(real_dir + "/real", real_dir + "/folder");
            chosen = real_dir + "/folder/backup.db";
        } else if (way == "live") {
            link(database, chosen);
        } else {
            // The system takes the ".." from where the link leads: the database's own folder.
            QVERIFY(QFileInfo(database).dir().mkpath("sub"));
            link(QFileInfo(database).dir().filePath("sub"), real_dir + "/lnsub");
            chosen = real_dir + "/lnsub/../" + QFileInfo(database).fileName();
        }
        const QByteArray file_before = digest(real);
        const QByteArray log_before = digest(real + "-wal");
        QWidget* w = open_backup_window();
        restore_from(w, chosen);

        if (way.startsWith("live")) {
            QCOMPARE(messages().size(), 1);
            QCOMPARE(messages().first().text, refused_as_in_use(chosen, database, kRestoring));
            QCOMPARE(departments(), QStringList{"内科"});
            QCOMPARE(kept_copies(database), QStringList());
            return;
        }
        QCOMPARE(messages().size(), 2);
        QCOMPARE(messages().last().text, restored_message(database));
        QCOMPARE(departments(), (QStringList{"内一科", "儿科"}));
        QCOMPARE(digest(real), file_before);
        QCOMPARE(digest(real + "-wal"), log_before);
    }

    // This user may not make files in a folder, or may not read a file: the refusal names the
    // file or folder and the right refused, never the disk, and nothing changed: the database,
    // its windows, the chosen file. (A full or failing disk keeps its own words, above.)
    void a_right_refused_is_told_as_that_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("备份 into a folder this user may only read") << "backup folder";
        QTest::newRow("恢复 where the database's folder may only be read") << "database folder";
        QTest::newRow("恢复 of a backup this user may not read") << "backup file";
        QTest::newRow("恢复 of a backup whose log this user may not read") << "backup log";
    }
    void a_right_refused_is_told_as_that() {
        QFETCH(QString, kind);
        const QString database = session_.database_path();
        const QString folder = QDir(out_.path()).filePath("rights-" + kind.section(' ', 0, 0) + "-" +
                                                         kind.section(' ', -1));
        const QString backup = backup_with_its_log(folder);
        const auto shown = [](const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).canonicalFilePath()); };
        const QString database_folder = QFileInfo(database).absolutePath();
        const QString target = QDir(folder).filePath("new-backup.db");
        test::FailingDisk& disk = test::FailingDisk::instance();
        QString expected;
        if (kind == "backup folder") {
            disk.deny(folder, test::FailingDisk::Right::MayOnlyRead);
            expected = "数据库备份失败！文件夹 " + shown(folder) + " 没有写入权限，没有写成备份文件，数据库没有改变。\n" + target;
        } else if (kind == "database folder") {
            disk.deny(database_folder, test::FailingDisk::Right::MayOnlyRead);
            expected = "数据库恢复失败，数据库没有改变。\n文件夹 " + shown(database_folder) + " 没有写入权限。";
        } else if (kind == "backup file") {
            disk.deny(backup, test::FailingDisk::Right::MayNotRead);
            expected = "数据库恢复失败，数据库没有改变。\n文件 " + shown(backup) + " 没有读取权限。";
        } else {
            disk.deny(backup + "-wal", test::FailingDisk::Right::MayNotRead);
            expected = "数据库恢复失败，数据库没有改变。\n日志文件 " + shown(backup + "-wal") + " 没有读取权限。";
        }
        const QByteArray file_before = digest(backup);
        const QByteArray log_before = digest(backup + "-wal");
        QPointer<QWidget> other = test::open("test_departments");
        QWidget* w = open_backup_window();
        answer_file_dialog(kind == "backup folder" ? target : backup);
        click(w, kind == "backup folder" ? "cmdback" : "cmdrestore");
        disk.heal();

        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().icon, dialogs::Icon::Critical);
        QCOMPARE(messages().first().text, expected);
        QVERIFY(other);
        QCOMPARE(departments(), QStringList{"内科"});
        QCOMPARE(kept_copies(database), QStringList());
        QCOMPARE(leftovers(database_folder), QStringList());
        QCOMPARE(leftovers(folder), QStringList());
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(digest(backup), file_before);
        QCOMPARE(digest(backup + "-wal"), log_before);
    }

    // A backup copied while a program was writing it, together with the journal of that
    // unfinished write (SQLite's journal of the old pages, beside it): the file's pages are torn,
    // half written, and it is not used. The user is told so in one plain sentence, the engine's
    // words wait in the details, and nothing changes: the database, the chosen file, its journal.
    void a_backup_copied_with_its_unfinished_journal_is_refused_plainly_data() {
        QTest::addColumn<bool>("journal_cut_short");
        QTest::newRow("copied in the middle of a write") << false;
        QTest::newRow("its journal cut short as well") << true;
    }
    void a_backup_copied_with_its_unfinished_journal_is_refused_plainly() {
        QFETCH(bool, journal_cut_short);
        const QString source = out_.filePath("being-written.db");
        const QString chosen = out_.filePath("copied-mid-write.db");
        for (const QString& f : {source, chosen})
            for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(f + suffix);
        upkeep::backup_database(session::conn(), source);
        {
            // A program writing the backup with a rollback journal, more than its cache holds, so
            // that pages of the unfinished write reach the file: copied then, file and journal.
            sqlite3* h = nullptr;
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(source).constData(), &h, SQLITE_OPEN_READWRITE, nullptr),
                     SQLITE_OK);
            const auto run = [h](const char* sql) { return sqlite3_exec(h, sql, nullptr, nullptr, nullptr); };
            QCOMPARE(run("PRAGMA journal_mode=DELETE; PRAGMA cache_size=2; BEGIN;"), SQLITE_OK);
            QCOMPARE(run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                         "INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) SELECT 'B9' || i, hex(randomblob(500)), '无' FROM n"),
                     SQLITE_OK);
            QVERIFY(QFileInfo(source + "-journal").size() > 0);
            QVERIFY(QFile::copy(source, chosen));
            QVERIFY(QFile::copy(source + "-journal", chosen + "-journal"));
            run("ROLLBACK");
            sqlite3_close(h);
        }
        if (journal_cut_short) {
            QFile journal(chosen + "-journal");
            QVERIFY(journal.resize(journal.size() / 2));
        }
        const QByteArray chosen_before = digest(chosen);
        const QByteArray journal_before = digest(chosen + "-journal");
        QPointer<QWidget> other = test::open("test_departments");
        QWidget* w = open_backup_window();
        answer_file_dialog(chosen);
        click(w, "cmdrestore");

        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().icon, dialogs::Icon::Critical);
        QCOMPARE(messages().first().text,
                 QString("所选文件没有写完（旁边留有一次未完成写入的日志），没有使用，数据库没有改变。"));
        const QString details = messages().first().details;
        QVERIFY2(details.contains("attempt to write a readonly database"), qPrintable(details));
        QVERIFY2(details.contains(QDir::toNativeSeparators(chosen + "-journal")), qPrintable(details));
        QVERIFY(other);  // nothing was closed
        QCOMPARE(departments(), QStringList{"内科"});
        QCOMPARE(kept_copies(session_.database_path()), QStringList());
        QCOMPARE(leftovers(QFileInfo(session_.database_path()).path()), QStringList());
        QCOMPARE(digest(chosen), chosen_before);
        QCOMPARE(digest(chosen + "-journal"), journal_before);
    }

    // A backup under a name with spaces and signs in it is read as it is: restored, and nothing is
    // made beside it. (What stopped restores leave is cleared away: tst_restore_stations.)
    void a_backup_of_any_name_is_read_without_a_trace() {
        const QString backup = backup_now("普通 备份#1%.db");
        const QString database = session_.database_path();
        session::conn().exec("DELETE FROM sys_bmsz");
        QWidget* w = open_backup_window();
        restore_from(w, backup);
        QCOMPARE(messages().size(), 2);
        QCOMPARE(messages().last().text, restored_message(database));
        QCOMPARE(departments(), QStringList{"内科"});
        QCOMPARE(leftovers(QFileInfo(database).path()), QStringList());
        QCOMPARE(QDir(out_.path()).entryList({"普通*"}, QDir::Files), QStringList{QFileInfo(backup).fileName()});
    }

    // Files that differ from the schema only where SQLite reads otherwise than a loose reading
    // does: each passed a check that folded all of Unicode's letter case, took a no-break space
    // for a space or knew the live database by its name only. Every one is written by SQLite.
    void restore_refuses_what_sqlite_reads_otherwise_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("named");  // what the message names
        // After a restore, saving one sheet would delete every user.
        QTest::newRow("a trigger named with a long s") << "long s trigger" << "ſh_ggjy_h_copy_new";
        // No sheet of two rows could be saved.
        QTest::newRow("a unique index named with a long s") << "long s index" << "ix_ſh_ggjy_b_jydh";
        // New sheets would be noted in a decoy and never reach the record query.
        QTest::newRow("the copy-note trigger writing into a no-break-space table")
            << "no-break space trigger" << "sh_ggjy_h_copy_new";
        // The first department statement would fail.
        QTest::newRow("a column named with a no-break space") << "no-break space column" << "sys_bmsz";
        // Read without the live log, the last commits would be lost.
        QTest::newRow("a hard link to the live database") << "hard link" << "正在使用的数据库";
    }
    void restore_refuses_what_sqlite_reads_otherwise() {
        QFETCH(QString, kind);
        QFETCH(QString, named);
        const QString database = session_.database_path();
        QString file = out_.filePath(QString("crafted-%1.db").arg(QTest::currentDataTag()));
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(file + suffix);
        if (kind == "hard link") {
            file = QFileInfo(database).dir().filePath("hard-link.db");
            QFile::remove(file);
            std::error_code error;
            std::filesystem::create_hard_link(QFile::encodeName(database).toStdString(),
                                              QFile::encodeName(file).toStdString(), error);
            QVERIFY2(!error, error.message().c_str());
        } else {
            upkeep::backup_database(session::conn(), file);
            db::Connection c(file);
            if (kind == "long s trigger") {
                c.exec("CREATE TRIGGER \"ſh_ggjy_h_copy_new\" AFTER INSERT ON sh_ggjy_h BEGIN DELETE FROM wq_pass; END");
            } else if (kind == "long s index") {
                c.exec("CREATE UNIQUE INDEX ix_ſh_ggjy_b_jydh ON sh_ggjy_B (jydh)");
            } else if (kind == "no-break space trigger") {
                const QString nbsp = QString(QChar(0x00A0));
                const QString notes = c.scalar("SELECT sql FROM sqlite_master WHERE name = 'consolidation_pending'").toString();
                QString trigger = c.scalar("SELECT sql FROM sqlite_master WHERE name = 'sh_ggjy_h_copy_new'").toString();
                QVERIFY2(trigger.contains("INTO consolidation_pending"), qPrintable(trigger));
                c.exec(QString(notes).replace("consolidation_pending", nbsp + "consolidation_pending"));
                c.exec("DROP TRIGGER sh_ggjy_h_copy_new");
                c.exec(trigger.replace("INTO consolidation_pending", "INTO " + nbsp + "consolidation_pending"));
                // SQLite itself reads the two as two tables: the note goes to the decoy.
                c.exec("INSERT INTO sh_ggjy_h (jydh, hzxm, bgrq) VALUES ('SB0403120009', '王五', '2004-03-12')");
                QCOMPARE(c.scalar("SELECT count(*) FROM consolidation_pending").toInt(), 0);
                c.exec("DELETE FROM sh_ggjy_h");
            } else if (kind == "no-break space column") {
                redefine(c, "sys_bmsz", "bmmc TEXT,", QString(QChar(0x00A0)) + "bmmc TEXT,");
            }
            c.exec("DELETE FROM sys_bmsz");
            c.exec("INSERT INTO sys_bmsz VALUES ('B0005', '备份的科室', '无')");
        }
        // The last commit of the live database is still in its log.
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '外科', '无')");
        QPointer<QWidget> other = test::open("test_departments");
        QWidget* w = open_backup_window();
        restore_from(w, file);

        QCOMPARE(messages().size(), 1);  // refused before anything is asked
        QCOMPARE(messages().first().icon, dialogs::Icon::Critical);
        // A file of the live database is refused as every road refuses one.
        if (kind == "hard link") QCOMPARE(messages().first().text, refused_as_in_use(file, database, kRestoring));
        else QVERIFY2(messages().first().text.startsWith("所选文件不能用来恢复数据库，数据库没有改变。"),
                      qPrintable(messages().first().text));
        QVERIFY2(messages().first().text.contains(named), qPrintable(messages().first().text));
        QVERIFY(other);
        QCOMPARE(departments(), (QStringList{"内科", "外科"}));
        QCOMPARE(kept_copies(database), QStringList());
        QCOMPARE(leftovers(QFileInfo(database).path()), QStringList());
        session::conn().close();
        QCOMPARE(departments_in(database), (QStringList{"内科", "外科"}));
    }

    // What SQLite reads as the schema's own statements, however they are written, is restored
    // and works: a new sheet is noted for the consolidated copy.
    void restore_accepts_what_sqlite_reads_alike_data() {
        QTest::addColumn<QStringList>("changes");
        QTest::newRow("the copy-note trigger laid out, commented, quoted and cased otherwise")
            << QStringList{"DROP TRIGGER sh_ggjy_h_copy_new",
                           "CREATE TRIGGER \"SH_GGJY_H_COPY_NEW\"\tafter INSERT on [sh_ggjy_h] /* 新单 */\r\n"
                           "  when new.JYDH > '' and trim(NEW.jydh) <> ''\f begin -- 记下\n"
                           "  insert or ignore into `Consolidation_Pending` (TBL, jydh) values ('hz_sftj_rpt', "
                           "NEW.jydh) ;\nEND"};
        QTest::newRow("an index of the schema quoted and cased otherwise")
            << QStringList{"DROP INDEX ix_sh_ggjy_b_jydh", "CREATE INDEX \"IX_SH_GGJY_B_JYDH\" ON SH_GGJY_B ( JYDH )"};
        QTest::newRow("another page size")
            << QStringList{"PRAGMA journal_mode=DELETE", "PRAGMA page_size=8192", "VACUUM"};
        QTest::newRow("a table of its own with a no-break space in its name")
            << QStringList{QString("CREATE TABLE \"%1consolidation_pending\" (body TEXT)").arg(QChar(0x00A0))};
        QTest::newRow("in WAL mode with its log, open at another station") << QStringList{"keep open"};
    }
    void restore_accepts_what_sqlite_reads_alike() {
        QFETCH(QStringList, changes);
        const QString file = out_.filePath(QString("alike-%1.db").arg(QTest::currentDataTag()));
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(file + suffix);
        upkeep::backup_database(session::conn(), file);
        auto c = std::make_unique<db::Connection>(file);
        for (const QString& sql : changes)
            if (sql != "keep open") c->query(sql);
        c->exec("PRAGMA wal_autocheckpoint=0");
        c->exec("DELETE FROM sys_bmsz");
        c->exec("INSERT INTO sys_bmsz VALUES ('B0005', '备份的科室', '无')");
        if (changes != QStringList{"keep open"}) {
            c.reset();
        } else {
            QVERIFY(QFileInfo(file + "-wal").size() > 0);
        }
        QWidget* w = open_backup_window();
        restore_from(w, file);

        QCOMPARE(messages().size(), 2);
        QCOMPARE(messages().last().text, restored_message(session_.database_path()));
        QCOMPARE(departments(), QStringList{"备份的科室"});
        session::conn().exec("INSERT INTO sh_ggjy_h (jydh, hzxm, bgrq) VALUES ('SB0403130001', '李四', '2004-03-13')");
        QCOMPARE(session::conn().scalar("SELECT count(*) FROM consolidation_pending WHERE jydh = 'SB0403130001'").toInt(),
                 1);
    }

    // A backup at another page size is brought to the database's: every row of the program's
    // tables stands under the rowid it had in the backup, also in the tables without an INTEGER
    // PRIMARY KEY and past a gap a deletion left.
    void a_backup_at_another_page_size_keeps_every_rowid() {
        const QString file = out_.filePath("other-page-size.db");
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(file + suffix);
        upkeep::backup_database(session::conn(), file);
        const QString rows = "SELECT group_concat(rowid || ':' || %2, ',') FROM (SELECT rowid, * FROM %1 ORDER BY rowid)";
        const QList<std::pair<QString, QString>> tables{
            {"sys_bmsz", "bmmc"}, {"sys_gzry", "name"}, {"sys_sjys", "ysmc"}, {"SYS_CLSZ", "clmc"}, {"sys_gsmc", "yymc"},
            {"wq_pass", "name"}};
        QStringList in_backup;
        {
            db::Connection c(file);
            const int size = c.scalar("PRAGMA page_size").toInt() == 4096 ? 8192 : 4096;
            c.exec("PRAGMA journal_mode=DELETE");
            c.exec(QString("PRAGMA page_size=%1").arg(size));
            c.exec("VACUUM");
            QCOMPARE(c.scalar("PRAGMA page_size").toInt(), size);
            for (const auto& [table, column] : tables) {
                for (const char* name : {"甲", "乙", "丙"})
                    c.exec(QString("INSERT INTO %1 (%2) VALUES (?)").arg(table, column), {QString(name)});
                c.exec(QString("DELETE FROM %1 WHERE %2 = '乙'").arg(table, column));
                in_backup << c.scalar(rows.arg(table, column)).toString();
            }
        }
        QWidget* w = open_backup_window();
        restore_from(w, file);

        QCOMPARE(messages().last().text, restored_message(session_.database_path()));
        QStringList restored;
        for (const auto& [table, column] : tables) restored << session::conn().scalar(rows.arg(table, column)).toString();
        QCOMPARE(restored, in_backup);
    }

    // A backup written in another text encoding cannot go in place: the page copy keeps a file's
    // encoding, and every station that opened the database in its own would fail each statement
    // after. It is refused in plain words before anything changes, and another station's window
    // goes on storing what is typed into it.
    void a_backup_in_another_text_encoding_is_refused_data() {
        QTest::addColumn<QString>("encoding");
        QTest::newRow("UTF-16le") << "UTF-16le";
        QTest::newRow("UTF-16be") << "UTF-16be";
    }
    void a_backup_in_another_text_encoding_is_refused() {
        QFETCH(QString, encoding);
        const QString file = out_.filePath(QString("encoded-%1.db").arg(encoding));
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(file + suffix);
        {
            // Made by SQLite in that encoding, with every table, index and trigger of the database.
            sqlite3* h = nullptr;
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                     nullptr),
                     SQLITE_OK);
            QStringList statements{QString("PRAGMA encoding = '%1'").arg(encoding)};
            QSqlQuery q = session::conn().query("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE "
                                                "'sqlite_%' ORDER BY type <> 'table', rowid");
            while (q.next()) statements << q.value(0).toString();
            statements << "INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0005', '备份的科室', '无')";
            for (const QString& sql : statements)
                QVERIFY2(sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK,
                         sqlite3_errmsg(h));
            sqlite3_close(h);
        }
        const QString database = session_.database_path();
        const QString refusal =
            QString("所选数据库的文字编码（%1）与本系统的数据库（UTF-8）不同。").arg(encoding);
        // Another station is entering a sheet while a third restores the backup.
        session::conn().exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, bsfh, jydj, dw, ts_yj) VALUES "
                             "(1, '谷丙转氨酶', 'ALT', 10, 'U/L', '正常')");
        QPointer<QWidget> sheet = test::open("SH_GGJY_DJb");
        click(sheet, "Cmdadd");
        const QString number = find<QLineEdit>(sheet, "Text1_0")->text();
        test::type(find<QLineEdit>(sheet, "Text1_1"), "李四");
        try {
            upkeep::replace_database(database, upkeep::prepare_restore(database, file));
            QFAIL("restored");
        } catch (const upkeep::RestoreRefused& e) {
            QCOMPARE(e.reason(), refusal);
        }
        click(sheet, "CmdOK");
        QVERIFY2(messages().isEmpty(), qPrintable(test::last_message()));
        QCOMPARE(session_.scalar("SELECT hzxm FROM sh_ggjy_h WHERE jydh = ?", {number}), QString("李四"));

        // The restoring station is told why, and keeps its windows.
        QWidget* w = open_backup_window();
        answer_file_dialog(file);
        click(w, "cmdrestore");
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().last().text, "所选文件不能用来恢复数据库，数据库没有改变。\n" + refusal);
        QVERIFY(sheet);
        QCOMPARE(departments(), QStringList{"内科"});
        QCOMPARE(kept_copies(database), QStringList());
        QCOMPARE(leftovers(QFileInfo(database).path()), QStringList());
    }

    // The restored pages go into the file while the restoring user waits, not into the log for
    // the first write at any station to copy; a station reading meanwhile neither stops the
    // restore nor loses what it reads.
    void a_restore_leaves_the_file_checkpointed_data() {
        QTest::addColumn<bool>("reading");
        QTest::newRow("another station has the file open") << false;
        QTest::newRow("another station is reading") << true;
    }
    void a_restore_leaves_the_file_checkpointed() {
        QFETCH(bool, reading);
        const QString backup = backup_now("to-checkpoint.db");
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '外科', '无')");
        const QString database = session_.database_path();
        test::OtherStation other(database);
        if (reading) {
            other.exec("BEGIN");
            QCOMPARE(other.rows("SELECT bmmc FROM sys_bmsz ORDER BY rowid"), (QStringList{"内科", "外科"}));
        }
        QWidget* w = open_backup_window();
        restore_from(w, backup);

        QCOMPARE(messages().last().text, restored_message(database));
        QCOMPARE(departments(), QStringList{"内科"});
        if (reading) {
            QCOMPARE(other.rows("SELECT bmmc FROM sys_bmsz ORDER BY rowid"), (QStringList{"内科", "外科"}));
            other.exec("COMMIT");
        } else {
            QCOMPARE(QFileInfo(database + "-wal").size(), 0);
        }
        QCOMPARE(other.rows("SELECT bmmc FROM sys_bmsz ORDER BY rowid"), QStringList{"内科"});
        other.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0003', '儿科', '无')");
        QCOMPARE(departments(), (QStringList{"内科", "儿科"}));
    }

    // Patient data is readable by no more accounts in a copy than in the database itself.
    void copies_have_the_databases_permissions_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("owner only") << 0600;
        QTest::newRow("owner, and group reading") << 0640;
    }
    void copies_have_the_databases_permissions() {
        QFETCH(int, mode);
        const QString database = session_.database_path();
        QVERIFY(::chmod(QFile::encodeName(database).constData(), mode_t(mode)) == 0);
        const mode_t old_mask = ::umask(022);  // what most accounts have: new files readable by all
        const auto mode_of = [](const QString& path) {
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
        };
        const QString backup = out_.filePath(QString("permissions-%1.db").arg(mode, 0, 8));
        QFile::remove(backup);
        QWidget* w = open_backup_window();
        answer_file_dialog(backup);
        click(w, "cmdback");
        QCOMPARE(messages().last().text, QString("数据库备份完毕！"));
        QCOMPARE(mode_of(backup), mode);

        // The checked copy, while the question waits, and the kept contents afterwards.
        const QFileInfo db(database);
        int checked_mode = -2;
        answer_file_dialog(backup);
        dialogs::seam::answer_with([&](const dialogs::seam::Shown&) {
            const QStringList copies = db.dir().entryList({db.fileName() + ".restore-*"}, QDir::Files);
            if (copies.size() == 1) checked_mode = mode_of(db.dir().filePath(copies.first()));
            return dialogs::Answer::Yes;
        });
        click(w, "cmdrestore");
        ::umask(old_mask);
        QCOMPARE(messages().last().text, restored_message(database));
        QCOMPARE(checked_mode, mode);
        QCOMPARE(kept_copies(database).size(), 1);
        QCOMPARE(mode_of(db.dir().filePath(kept_copies(database).first())), mode);
    }

    // Beside the target lie files of the user's named as partial copies were once named, one of
    // the program's names whose check does not hold, and the partial copy of another backup to the
    // same file that is being written now: the backup leaves every one of them as it is. (What
    // stopped backups leave is cleared away: tst_restore_stations.)
    void a_backup_leaves_what_it_did_not_make() {
        const QString target = out_.filePath("夜间 [备份].db");
        const QStringList users{target + ".part-1a2b3c", target + ".part-1a2b3c-journal", target + ".part-ffffffff",
                                target + ".part-notours", target + ".part-1a2b3c.txt", target + ".partial",
                                target + ".part-0123456789abcdef-01234567", out_.filePath("other.db.part-1a2b3c")};
        for (const QString& f : users) write_file(f, "half a backup");
        const upkeep::WorkingFile writing =
            upkeep::WorkingFile::make(target, upkeep::WorkingKind::Part, QFile::permissions(session_.database_path()), "test");

        QWidget* w = open_backup_window();
        answer_file_dialog(target);
        click(w, "cmdback");
        QCOMPARE(messages().last().text, QString("数据库备份完毕！"));
        QCOMPARE(departments_in(target), QStringList{"内科"});
        for (const QString& f : users) QCOMPARE(QFileInfo(f).size(), qint64(13));
        QVERIFY(QFileInfo::exists(writing.path()));
    }

    // Another station writes while this one restores. The restore holds the database's write
    // lock from before it keeps the present contents until the chosen ones are in place: a write
    // just before lands in the kept copy, one that cannot wait is refused with a message, one
    // that waits lands in the restored database; none is lost between the two copies.
    void a_write_at_another_station_during_a_restore_is_kept_refused_or_restored() {
        const QString backup = backup_now("while-writing.db");
        const QString database = session_.database_path();
        db::Connection other(database);
        other.exec("PRAGMA busy_timeout = 0");
        other.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '恢复前写入', '无')");

        QString refusal;
        bool waited = false;
        std::promise<void> blocked;
        std::thread waiting;
        upkeep::test_seam::set_between_copies([&](const QString& kept) {
            [&] {
                QCOMPARE(departments_in(kept), (QStringList{"内科", "恢复前写入"}));
                try {
                    other.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0003', '未能写入', '无')");
                } catch (const db::DbError& e) {
                    refusal = e.description();
                }
                // Reading goes on meanwhile.
                QCOMPARE(other.scalar("SELECT count(*) FROM sys_bmsz").toInt(), 2);
                // A station that waits for the lock: told when it first finds the lock held.
                waiting = std::thread([&database, &blocked, &waited] { waited = write_waiting(database, blocked); });
                blocked.get_future().wait();
            }();
        });
        QWidget* w = open_backup_window();
        restore_from(w, backup);
        upkeep::test_seam::set_between_copies({});
        if (waiting.joinable()) waiting.join();

        QCOMPARE(messages().last().text, restored_message(database));
        QCOMPARE(refusal, QString("数据库正忙（其他工作站正在写入或恢复数据库），请稍后再试。"));
        QVERIFY(waited);
        const QStringList kept = kept_copies(database);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(departments_in(QFileInfo(database).dir().filePath(kept.first())), (QStringList{"内科", "恢复前写入"}));
        QCOMPARE(departments_in(database), (QStringList{"内科", "等待后写入"}));
        other.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0005', '恢复后写入', '无')");
        QCOMPARE(departments(), (QStringList{"内科", "等待后写入", "恢复后写入"}));
    }

    // A restore holds the write lock only while it copies the chosen pages in. Before it, while
    // it keeps the present contents, and after it, while it copies the restored pages from the log
    // into the file, another station's write goes through without waiting. A write while the
    // contents are kept is in the kept copy (kept again under the lock, since it came after the
    // state first kept), not in the restored database; one while the pages are copied into the
    // file lands in the restored database. Either way nothing is lost, and the file is left
    // checkpointed, its log empty.
    void a_station_writes_while_the_restore_holds_no_lock_data() {
        QTest::addColumn<int>("moment");
        QTest::addColumn<bool>("kept");  // the write is in the kept copy, else in the restored database
        QTest::newRow("while the present contents are kept") << int(upkeep::test_seam::Unlocked::Kept) << true;
        QTest::newRow("while the restored pages are copied into the file")
            << int(upkeep::test_seam::Unlocked::Replaced) << false;
    }
    void a_station_writes_while_the_restore_holds_no_lock() {
        QFETCH(int, moment);
        QFETCH(bool, kept);
        const QString backup = backup_now(QString("unlocked-%1.db").arg(moment));
        const QString database = session_.database_path();
        db::Connection other(database);
        other.exec("PRAGMA busy_timeout = 0");
        QString refused;
        int writes = 0;
        const auto write = [&] {
            try {
                other.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '恢复时写入', '无')");
                ++writes;
            } catch (const db::DbError& e) {
                refused = e.description();
            }
        };
        upkeep::test_seam::set_unlocked([&](upkeep::test_seam::Unlocked at) {
            if (int(at) != moment) return;
            if (at == upkeep::test_seam::Unlocked::Kept) write();
            // The first write into the file itself is the copy's.
            else test::FailingDisk::instance().when_writing(database, write);
        });
        QWidget* w = open_backup_window();
        restore_from(w, backup);
        upkeep::test_seam::set_unlocked({});

        QCOMPARE(refused, QString());
        QCOMPARE(writes, 1);
        QCOMPARE(messages().last().text, restored_message(database));
        const QStringList with_it{"内科", "恢复时写入"};
        const QStringList without_it{"内科"};
        const QStringList copies = kept_copies(database);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(departments_in(QFileInfo(database).dir().filePath(copies.first())), kept ? with_it : without_it);
        QCOMPARE(departments(), kept ? without_it : with_it);
        QCOMPARE(QFileInfo(database + "-wal").size(), 0);
    }

    // Stations commit between the moment the present contents are kept and the lock: the kept
    // copy is brought to the database as it stands under the lock, whatever the commit did to the
    // file's pages (a row, the file grown, the file made smaller), and is one whole file, nothing
    // of it in a log or journal of its own.
    void the_kept_copy_is_the_database_at_the_lock_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("a row") << QStringList{"INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '恢复前写入', '无')"};
        QTest::newRow("the file grown")
            << QStringList{"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                           "INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) SELECT printf('C%04d', i), printf('科室%d', i), '无' FROM n"};
        QTest::newRow("the file made smaller")
            << QStringList{"DELETE FROM sys_bmsz WHERE bmbh LIKE 'C%'", "VACUUM"};
    }
    void the_kept_copy_is_the_database_at_the_lock() {
        QFETCH(QStringList, statements);
        const QString database = session_.database_path();
        // A file with pages to give up, for the row that makes it smaller.
        session::conn().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                             "INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) SELECT printf('C%04d', i), '待删', '无' FROM n");
        const QString backup = backup_now("at-the-lock.db");
        db::Connection other(database);
        upkeep::test_seam::set_unlocked([&](upkeep::test_seam::Unlocked at) {
            if (at != upkeep::test_seam::Unlocked::Kept) return;
            for (const QString& sql : statements) other.exec(sql);
        });
        QByteArray at_the_lock;
        upkeep::test_seam::set_between_copies([&](const QString&) {
            at_the_lock = upkeep::contents_digest(*upkeep::open_read_only(database, "test"));
        });
        QWidget* w = open_backup_window();
        restore_from(w, backup);

        QCOMPARE(messages().last().text, restored_message(database));
        const QString kept = QFileInfo(database).dir().filePath(kept_copies(database).value(0));
        for (const char* suffix : {"-journal", "-wal"}) QVERIFY(!QFileInfo::exists(kept + suffix));
        const auto copy = upkeep::open_read_only(kept, "test");
        QCOMPARE(copy->column("PRAGMA integrity_check"), QStringList{"ok"});
        QVERIFY(!at_the_lock.isEmpty());
        QVERIFY(upkeep::contents_digest(*copy) == at_the_lock);
    }

    // The kept copy cannot be brought to the lock (the disk full, or failing as it is made sure
    // of): the restore stops there, the database unchanged, nothing kept, and the station's
    // commit stands in the database.
    void a_kept_copy_that_fails_at_the_lock_changes_nothing_data() {
        QTest::addColumn<int>("refused");
        QTest::addColumn<int>("code");
        QTest::newRow("disk full") << int(test::FailingDisk::Writes) << SQLITE_FULL;
        QTest::newRow("the sync fails") << int(test::FailingDisk::Syncs) << SQLITE_IOERR_FSYNC;
    }
    void a_kept_copy_that_fails_at_the_lock_changes_nothing() {
        QFETCH(int, refused);
        QFETCH(int, code);
        const QString backup = backup_now("kept-fails.db");
        const QString database = session_.database_path();
        db::Connection other(database);
        test::FailingDisk& disk = test::FailingDisk::instance();
        upkeep::test_seam::set_unlocked([&](upkeep::test_seam::Unlocked at) {
            if (at != upkeep::test_seam::Unlocked::Kept) return;
            other.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '恢复前写入', '无')");
            // The kept copy's own file fails from its next write on (or from its next sync).
            const QFileInfo db(database);
            const QStringList keeping = db.dir().entryList({db.fileName() + ".keep-*"}, QDir::Files);
            QCOMPARE(keeping.size(), 1);
            disk.when_writing(db.dir().filePath(keeping.first()), [&disk, refused, code] { disk.fail(refused, code); });
        });
        int locked = 0;
        upkeep::test_seam::set_between_copies([&](const QString&) { ++locked; });
        QWidget* w = open_backup_window();
        answer_file_dialog(backup);
        test::answer_next_message(dialogs::Answer::Yes);
        dialogs::seam::answer_with([&](const dialogs::seam::Shown&) {
            disk.heal();
            return dialogs::Answer::Ok;
        });
        click(w, "cmdrestore");

        QCOMPARE(locked, 0);
        QCOMPARE(messages().last().text, QString("数据库恢复失败，数据库没有改变。\n磁盘已满或读写错误。"));
        QCOMPARE(kept_copies(database), QStringList());
        QCOMPARE(leftovers(QFileInfo(database).path()), QStringList());
        QCOMPARE(departments(), (QStringList{"内科", "恢复前写入"}));
    }

    // A station still reading the state from before the replacement (a long statistics run)
    // keeps the restored pages from being copied into the file while it reads: the restore tries
    // again until it has read, so the log is empty once the restore is done and no station's
    // first write after it copies the restored file. The station reads the old contents whole.
    void a_reader_of_the_state_before_holds_the_log_only_until_it_has_read() {
        const QString backup = backup_now("while-reading.db");
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '备份后写入', '无')");
        const QString database = session_.database_path();
        int counted_first = -1;
        int counted_last = -1;
        std::thread reader;
        upkeep::test_seam::set_between_copies([&](const QString&) {
            std::promise<void> reading;
            reader = std::thread([&database, &reading, &counted_first, &counted_last] {
                sqlite3* h = nullptr;
                sqlite3_open_v2(QFile::encodeName(database).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
                const auto count = [h] {
                    sqlite3_stmt* stmt = nullptr;
                    sqlite3_prepare_v2(h, "SELECT count(*) FROM sys_bmsz", -1, &stmt, nullptr);
                    const int n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
                    sqlite3_finalize(stmt);
                    return n;
                };
                sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
                counted_first = count();
                reading.set_value();
                // Longer than a checkpoint waits for a reader, shorter than a station waits for a lock.
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                counted_last = count();
                sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
                sqlite3_close(h);
            });
            reading.get_future().wait();
        });
        QWidget* w = open_backup_window();
        restore_from(w, backup);
        if (reader.joinable()) reader.join();

        QCOMPARE(messages().last().text, restored_message(database));
        QCOMPARE(counted_first, 2);
        QCOMPARE(counted_last, 2);
        QCOMPARE(QFileInfo(database + "-wal").size(), 0);
        QCOMPARE(departments(), QStringList{"内科"});
    }

    // The disk fails as the restore's last commit is made sure of (its log's sync): what the
    // program says of the database is what a station opening it next finds, and the copy of what
    // it held before stays unless that is what it still holds.
    void a_restore_failing_as_it_commits_says_what_the_file_holds_data() {
        QTest::addColumn<bool>("lasting");
        QTest::addColumn<bool>("other_station");
        QTest::addColumn<QString>("holds");
        QTest::newRow("the sync fails once") << false << false << "before";
        QTest::newRow("the disk fails from the sync on") << true << false << "backup";
        QTest::newRow("the sync fails once, another station has the file open") << false << true << "before";
        QTest::newRow("the disk fails from the sync on, another station has the file open") << true << true << "either";
    }
    void a_restore_failing_as_it_commits_says_what_the_file_holds() {
        QFETCH(bool, lasting);
        QFETCH(bool, other_station);
        QFETCH(QString, holds);
        const QString backup = backup_now("before-the-failure.db");
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '备份后写入', '无')");
        const QStringList before{"内科", "备份后写入"};
        const QStringList backed_up{"内科"};
        const QString database = session_.database_path();
        std::unique_ptr<db::Connection> other;
        if (other_station) {
            other = std::make_unique<db::Connection>(database);
            QCOMPARE(other->scalar("SELECT count(*) FROM sys_bmsz").toInt(), 2);
        }

        test::FailingDisk& disk = test::FailingDisk::instance();
        upkeep::test_seam::set_between_copies(
            [&](const QString&) { disk.fail_sync_of(database + "-wal", SQLITE_IOERR_FSYNC, lasting); });
        int refused = 0;
        QWidget* w = open_backup_window();
        answer_file_dialog(backup);
        test::answer_next_message(dialogs::Answer::Yes);
        dialogs::seam::answer_with([&](const dialogs::seam::Shown&) {
            refused = disk.refusals();
            disk.heal();
            return dialogs::Answer::Ok;
        });
        click(w, "cmdrestore");

        QVERIFY(refused > 0);
        QCOMPARE(messages().size(), 2);
        const QString said = messages().last().text;
        QCOMPARE(messages().last().icon, dialogs::Icon::Critical);
        const QStringList kept = kept_copies(database);
        const QString kept_path =
            kept.isEmpty() ? QString() : QDir::toNativeSeparators(QFileInfo(database).dir().filePath(kept.first()));
        const QStringList next = departments_when_next_opened(database, out_.filePath("after-a-stop"));
        if (holds == "before") {
            QVERIFY2(said.startsWith("数据库恢复失败，数据库没有改变。\n"), qPrintable(said));
            QCOMPARE(kept, QStringList());
            QCOMPARE(departments(), before);
            QCOMPARE(next, before);
        } else {
            QCOMPARE(kept.size(), 1);
            QCOMPARE(departments_in(QFileInfo(database).dir().filePath(kept.first())), before);
            QVERIFY2(said.contains("恢复前的数据库保存在：" + kept_path), qPrintable(said));
            if (holds == "backup") {
                QVERIFY2(said.startsWith("恢复时磁盘报告了错误，但数据库已是所选文件的内容。\n"), qPrintable(said));
                QCOMPARE(departments(), backed_up);
                QCOMPARE(next, backed_up);
            } else {
                QVERIFY2(said.startsWith("数据库恢复失败，不能确定数据库现在是恢复前的内容还是所选文件的内容。\n"),
                         qPrintable(said));
            }
        }
        QCOMPARE(leftovers(QFileInfo(database).path()), QStringList());
    }

    // A new sheet at another station whose rows the restored file does not hold: its 确认 stores
    // it whole, header and rows, as its window shows it.
    void a_new_sheet_under_a_restore_is_stored_whole() {
        const QString backup = out_.filePath("before-the-sheet.db");
        QFile::remove(backup);
        session::conn().exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, bsfh, jydj, dw, ts_yj) VALUES "
                             "(1, '谷丙转氨酶', 'ALT', 10, 'U/L', '正常'), (2, '总蛋白', 'TP', 12.5, 'g/L', '正常')");
        upkeep::backup_database(session::conn(), backup);
        QPointer<QWidget> sheet = test::open("SH_GGJY_DJb");
        click(sheet, "Cmdadd");
        const QString number = find<QLineEdit>(sheet, "Text1_0")->text();
        test::type(find<QLineEdit>(sheet, "Text1_1"), "李四");
        auto* rows = find<grid::Grid>(sheet, "TDBGrid1");
        test::type_cell(rows, 0, 3, "45");
        test::type_cell(rows, 1, 3, "70");

        const QString database = session_.database_path();
        upkeep::replace_database(database, upkeep::prepare_restore(database, backup));
        QCOMPARE(session_.count_rows("sh_ggjy_B"), 0);
        click(sheet, "CmdOK");

        QVERIFY2(messages().isEmpty(), qPrintable(test::last_message()));
        QVERIFY(find<QPushButton>(sheet, "Cmdadd")->isEnabled());
        QCOMPARE(session_.scalar("SELECT hzxm || '|' || sfzj FROM sh_ggjy_h WHERE jydh = ?", {number}),
                 QString("李四|22.5"));
        QCOMPARE(session_.column("SELECT jyxm || ':' || cdz FROM sh_ggjy_B WHERE jydh = ? ORDER BY xc", {number}),
                 (QStringList{"谷丙转氨酶:45", "总蛋白:70"}));
    }

    // Another station restoring the database: a restore started here meanwhile is refused before
    // its question, in words that say so, and leaves the other restore's working files as they
    // are; once that one has ended, the restore goes through.
    void a_second_restore_is_refused_while_another_runs() {
        const QString backup = backup_now("second.db");
        session::conn().exec("DELETE FROM sys_bmsz");
        const QString database = session_.database_path();
        const QString folder = QFileInfo(database).path();
        const BusyTimeout short_wait(100);
        QWidget* w = open_backup_window();
        {
            const upkeep::RestoreGuard other(database);
            const upkeep::WorkingFile checked =
                upkeep::WorkingFile::make(database, upkeep::WorkingKind::Checked, QFile::permissions(database), "the other restore");
            const upkeep::WorkingFile keeping =
                upkeep::WorkingFile::make(database, upkeep::WorkingKind::Keeping, QFile::permissions(database), "the other restore");
            const QStringList theirs = leftovers(folder);
            QCOMPARE(theirs.size(), 2);
            answer_file_dialog(backup);
            click(w, "cmdrestore");
            QCOMPARE(messages().size(), 1);
            QCOMPARE(messages().last().text,
                     QString("另一个工作站正在恢复数据库，不能同时恢复，数据库没有改变。\n请等它恢复完毕后再试。"));
            QCOMPARE(leftovers(folder), theirs);
            QCOMPARE(departments(), QStringList());
        }
        restore_from(w, backup);
        QCOMPARE(messages().size(), 3);
        QCOMPARE(messages().last().text, restored_message(database));
        QCOMPARE(leftovers(folder), QStringList());
        QCOMPARE(departments(), QStringList{"内科"});
    }

    // A restore holds the database's restore while it keeps and replaces the contents, not while
    // its question waits for a person: a second one (another station's) that tries to begin while
    // it works cannot, one that begins at its question can, and the first ends as it would alone.
    void a_running_restore_keeps_a_second_one_out_data() {
        QTest::addColumn<bool>("at_the_question");
        QTest::addColumn<int>("refused_expected");
        QTest::newRow("while the question waits") << true << 0;
        QTest::newRow("while the present contents are kept") << false << 1;
    }
    void a_running_restore_keeps_a_second_one_out() {
        QFETCH(bool, at_the_question);
        QFETCH(int, refused_expected);
        const QString backup = backup_now("first.db");
        session::conn().exec("DELETE FROM sys_bmsz");
        const QString database = session_.database_path();
        const BusyTimeout short_wait(100);
        int tried = 0;
        int refused = 0;
        auto second = [&] {
            ++tried;
            try {
                const upkeep::RestoreGuard other(database);
            } catch (const upkeep::RestoreRefused& e) {
                if (e.why() == upkeep::RestoreRefused::Why::Restoring) ++refused;
            }
        };
        QWidget* w = open_backup_window();
        answer_file_dialog(backup);
        dialogs::seam::answer_with([&](const dialogs::seam::Shown& shown) {
            if (shown.icon != dialogs::Icon::Question) return dialogs::Answer::Ok;
            if (at_the_question) second();
            return dialogs::Answer::Yes;
        });
        upkeep::test_seam::set_unlocked([&](upkeep::test_seam::Unlocked at) {
            if (!at_the_question && at == upkeep::test_seam::Unlocked::Kept) second();
        });
        click(w, "cmdrestore");

        QCOMPARE(tried, 1);
        QCOMPARE(refused, refused_expected);
        QCOMPARE(messages().last().text, restored_message(database));
        QCOMPARE(departments(), QStringList{"内科"});
        QCOMPARE(leftovers(QFileInfo(database).path()), QStringList());
    }

    // Stations commit while the present contents are kept, and a frame of their last commit in
    // the log does not read whole (a bad sector): the stations read it through the log's index,
    // but the kept copy could not be brought to it. The restore stops, the database unchanged and
    // every row saved still in it, nothing kept, and the words say the log could not be read.
    void a_log_that_does_not_read_whole_stops_the_restore() {
        const QString backup = backup_now("log-not-whole.db");
        const QString database = session_.database_path();
        db::Connection other(database);
        upkeep::test_seam::set_unlocked([&](upkeep::test_seam::Unlocked at) {
            if (at != upkeep::test_seam::Unlocked::Kept) return;
            other.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '恢复前写入', '无')");
            other.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0003', '最后写入', '无')");
            spoil_last_committed_frame(other, database);
        });
        int locked = 0;
        upkeep::test_seam::set_between_copies([&](const QString&) { ++locked; });
        QWidget* w = open_backup_window();
        restore_from(w, backup);

        QCOMPARE(locked, 0);
        QCOMPARE(messages().last().icon, dialogs::Icon::Critical);
        const QString said = messages().last().text;
        QVERIFY2(said.startsWith("数据库恢复失败，数据库没有改变。\n") && said.contains("数据库的日志文件不能完整读出"),
                 qPrintable(said));
        QCOMPARE(kept_copies(database), QStringList());
        QCOMPARE(leftovers(QFileInfo(database).path()), QStringList());
        QCOMPARE(departments(), (QStringList{"内科", "恢复前写入", "最后写入"}));
    }

    // The log had all been copied into the file when the restore began, and starts afresh while
    // the present contents are kept without anything committed: nothing is to be brought to the
    // kept copy, and the restore goes through.
    void a_log_started_afresh_without_a_commit_is_no_fault_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("a checkpoint that empties the log") << QStringList{"PRAGMA wal_checkpoint(TRUNCATE)"};
        QTest::newRow("a large write rolled back") << QStringList{
            "PRAGMA cache_size=2", "BEGIN",
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) SELECT printf('C%04d', i), printf('%0500d', i), '无' FROM n",
            "ROLLBACK"};
    }
    void a_log_started_afresh_without_a_commit_is_no_fault() {
        QFETCH(QStringList, statements);
        const QString backup = out_.filePath("log-afresh.db");
        QFile::remove(backup);
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '外科', '无')");
        upkeep::backup_database(session::conn(), backup);
        session::conn().exec("DELETE FROM sys_bmsz WHERE bmbh = 'B0002'");
        const QString database = session_.database_path();
        db::Connection other(database);
        other.exec("PRAGMA wal_checkpoint(FULL)");
        upkeep::test_seam::set_unlocked([&](upkeep::test_seam::Unlocked at) {
            if (at != upkeep::test_seam::Unlocked::Kept) return;
            for (const QString& sql : statements) other.exec(sql);
        });
        QWidget* w = open_backup_window();
        restore_from(w, backup);

        QCOMPARE(messages().last().text, restored_message(database));
        QCOMPARE(departments(), (QStringList{"内科", "外科"}));
        QCOMPARE(departments_in(QFileInfo(database).dir().filePath(kept_copies(database).value(0))),
                 QStringList{"内科"});
    }

    // After the replacement the restore waits for a station still reading the contents from
    // before (a long statistics run): meanwhile the window shows the wait cursor and a line that
    // says what it waits for, and stays alive (what is posted to it is handled), so the wait
    // ends as soon as the station has read.
    void the_window_says_what_it_waits_for() {
        const QString backup = backup_now("while-waiting.db");
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '备份后写入', '无')");
        const QString database = session_.database_path();
        sqlite3* reader = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(database).constData(), &reader, SQLITE_OPEN_READONLY, nullptr),
                 SQLITE_OK);
        const auto closed = qScopeGuard([reader] { sqlite3_close(reader); });
        upkeep::test_seam::set_between_copies([&](const QString&) {
            QCOMPARE(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM sys_bmsz;", nullptr, nullptr, nullptr), SQLITE_OK);
        });
        QWidget* w = open_backup_window();
        auto* progress = find<QLabel>(w, "Label2");
        QString said;
        bool waiting_cursor = false;
        upkeep::test_seam::set_unlocked([&](upkeep::test_seam::Unlocked at) {
            if (at != upkeep::test_seam::Unlocked::Replaced) return;
            QTimer::singleShot(0, w, [&] {
                said = progress->text();
                waiting_cursor = QGuiApplication::overrideCursor() &&
                                 QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
                sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
            });
        });
        restore_from(w, backup);

        QCOMPARE(said, QString("恢复进度提示：正在等待其他工作站读完恢复前的数据……"));
        QVERIFY(waiting_cursor);
        QCOMPARE(messages().last().text, restored_message(database));
        QCOMPARE(progress->text(), QString("恢复进度提示："));
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(QFileInfo(database + "-wal").size(), 0);
        QCOMPARE(departments(), QStringList{"内科"});
    }

    // The title bar's close, asked for by the window system as 恢复 draws its first progress line:
    // the window stays, is not deleted under the restore's feet, and the restore goes on to its end
    // and says so; once it is over, the window closes as any does.
    void a_close_asked_for_as_the_restore_starts_leaves_the_window_at_work() {
        const QString backup = backup_now("closed-as-it-starts.db");
        session::conn().exec("UPDATE sys_bmsz SET bmmc = '备份后改过' WHERE bmbh = 'B0001'");
        QPointer<QWidget> w = open_backup_window();
        QVERIFY(w->windowHandle());
        // Waiting in the queue, it is taken as the window first draws what it does: the click runs
        // the restore at once, with nothing else in between.
        QCoreApplication::postEvent(w->windowHandle(), new QCloseEvent);
        restore_from(w, backup);

        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(messages().last().text, restored_message(session_.database_path()));
        QCOMPARE(departments(), QStringList{"内科"});
        QCOMPARE(find<QLabel>(w, "Label2")->text(), QString("恢复进度提示："));
        QVERIFY(w->close());
        QTRY_VERIFY_WITH_TIMEOUT(!w, test::kWait);
    }

    // A file that is no database, or a damaged one, is refused before the question and before any
    // window closes, in words that name the file; the engine's words are only in the details.
    void a_file_that_is_no_database_is_refused_by_name_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("through_a_link");  // chosen by a name through a link to a folder and ".."
        const std::tuple<const char*, const char*, const char*> kinds[] = {
            {"text file", "text", "所选文件不是数据库文件："},
            {"empty file", "empty", "所选文件是空文件，不是数据库文件："},
            {"damaged backup", "damaged", "所选数据库已损坏："}};
        for (const auto& [name, kind, reason] : kinds) {
            QTest::addRow("%s", name) << QString(kind) << QString(reason) << false;
            // The name is shown as typed: a ".." after a link is no text to take away, since the
            // system takes it from where the link leads.
            QTest::addRow("%s through a link and ..", name) << QString(kind) << QString(reason) << true;
        }
    }
    void a_file_that_is_no_database_is_refused_by_name() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QFETCH(bool, through_a_link);
        QString file = out_.filePath("refused-" + kind + ".db");
        QFile::remove(file);
        if (kind == "text") {
            write_file(file, "检验科的备忘录，不是数据库。\n第二行。\n");
        } else if (kind == "empty") {
            write_file(file, {});
        } else {
            session::conn().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                 "INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) SELECT printf('C%04d', i), '科室', '无' FROM n");
            upkeep::backup_database(session::conn(), file);
            session::conn().exec("DELETE FROM sys_bmsz WHERE bmbh LIKE 'C%'");
            // A page in the middle of the table overwritten, as a bad sector leaves it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(f.size() / 2));
            f.write(QByteArray(4096, '\x33'));
        }
        if (through_a_link) {
            // A link in a folder of its own to a folder beside the file, and ".." after it.
            const QDir out(out_.path());
            const QString link = out.filePath("elsewhere-" + kind + "/lnsub");
            QVERIFY(out.mkpath("sub") && out.mkpath("elsewhere-" + kind));
            QFile::remove(link);
            QVERIFY(QFile::link(out.filePath("sub"), link));
            file = link + "/../" + QFileInfo(file).fileName();
        }
        QPointer<QWidget> other = test::open("test_departments");
        QWidget* w = open_backup_window();
        answer_file_dialog(file);
        click(w, "cmdrestore");

        QVERIFY(other);  // nothing was closed
        QCOMPARE(messages().size(), 1);  // and nothing was asked
        QCOMPARE(messages().first().icon, dialogs::Icon::Critical);
        QCOMPARE(messages().first().text, "所选文件不能用来恢复数据库，数据库没有改变。\n" + reason + QDir::toNativeSeparators(file));
        if (kind != "empty") QVERIFY(!messages().first().details.isEmpty());
        QCOMPARE(departments(), QStringList{"内科"});
    }

    // What the user chooses is looked at before anything opens it: a pipe, a device or a folder in
    // place of the file, reached directly or through a link, or in place of the log or journal
    // SQLite opens beside it, is named as what it is. Nothing waits on a pipe (which would hold
    // the restore and its lock until a writer came), nothing is asked or closed, and the lock is
    // let go: a restore of a good backup goes through next.
    void a_chosen_file_that_is_no_regular_file_is_named_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a named pipe") << "pipe" << "所选文件是一个命名管道（FIFO），不是普通文件：%1";
        QTest::newRow("a link to a named pipe") << "link to pipe" << "所选文件是一个命名管道（FIFO），不是普通文件：%1";
        QTest::newRow("a device") << "device" << "所选文件是一个字符设备，不是普通文件：%1";
        QTest::newRow("a folder") << "folder" << "所选文件是一个文件夹，不是文件：%1";
        QTest::newRow("a named pipe as the log beside it")
            << "log pipe" << "所选文件旁的日志文件 %1 的位置上是一个命名管道（FIFO），不是普通文件。\n请移走或改名它，再恢复数据库。";
        QTest::newRow("a folder as the log beside it")
            << "log folder" << "所选文件旁的日志文件 %1 的位置上是一个文件夹，不是文件。\n请移走或改名它，再恢复数据库。";
        QTest::newRow("a named pipe as the journal beside it")
            << "journal pipe" << "所选文件旁的日志文件 %1 的位置上是一个命名管道（FIFO），不是普通文件。\n请移走或改名它，再恢复数据库。";
    }
    void a_chosen_file_that_is_no_regular_file_is_named() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString folder = QDir(out_.path()).filePath("odd-" + QString(kind).replace(' ', '-'));
        QVERIFY(QDir().mkpath(folder));
        const QString good = backup_now("odd-" + QString(kind).replace(' ', '-') + ".db");
        const QString pipe = QDir(folder).filePath("pipe");
        const auto make_pipe = [](const QString& at) { QCOMPARE(::mkfifo(QFile::encodeName(at).constData(), 0664), 0); };
        QString chosen = QDir(folder).filePath("chosen.db");
        QString named = chosen;
        if (kind == "pipe") make_pipe(chosen);
        if (kind == "link to pipe") {
            make_pipe(pipe);
            QVERIFY(QFile::link(pipe, chosen));
            named = pipe;
        }
        if (kind == "device") chosen = named = "/dev/null";
        if (kind == "folder") QVERIFY(QDir().mkpath(chosen));
        if (kind.startsWith("log") || kind.startsWith("journal")) {
            QVERIFY(QFile::copy(good, chosen));
            // SQLite looks for a journal beside a file kept with one (an older backup).
            if (kind.startsWith("journal")) db::Connection(chosen).exec("PRAGMA journal_mode=DELETE");
            named = chosen + (kind.startsWith("log") ? "-wal" : "-journal");
            if (kind.endsWith("pipe")) make_pipe(named);
            else QVERIFY(QDir().mkpath(named));
        }
        QPointer<QWidget> other = test::open("test_departments");
        QWidget* w = open_backup_window();
        test::answer_file_dialog(chosen);
        click(w, "cmdrestore");

        QVERIFY(other);  // nothing was closed
        QCOMPARE(messages().size(), 1);  // and nothing was asked
        QCOMPARE(messages().first().icon, dialogs::Icon::Critical);
        QCOMPARE(messages().first().text, "所选文件不能用来恢复数据库，数据库没有改变。\n" + reason.arg(QDir::toNativeSeparators(named)));
        QCOMPARE(departments(), QStringList{"内科"});
        QCOMPARE(leftovers(QFileInfo(session_.database_path()).path()), QStringList());
        // What was chosen is left as it lies.
        if (kind != "device") QVERIFY(QFileInfo(named).isDir() || QFileInfo(named).exists());

        session::conn().exec("UPDATE sys_bmsz SET bmmc = '改过的' WHERE bmbh = 'B0001'");
        restore_from(w, good);
        QCOMPARE(messages().last().text, restored_message(session_.database_path()));
        QCOMPARE(departments(), QStringList{"内科"});
    }

    // A backup chosen with its log beside it (copied together from a program that was working on
    // it): whether it is restored, refused or the restore fails, nothing is made or changed in
    // its folder, also where this user may only read that folder (a read-only medium).
    void the_chosen_file_is_left_as_it_was_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("restored") << "restored" << "";
        QTest::newRow("restored from a folder this user may only read") << "read-only" << "";
        QTest::newRow("refused: not a database of this program")
            << "foreign" << "所选文件不能用来恢复数据库，数据库没有改变。\n所选数据库不是本系统的数据库（缺少表 wq_pass）。";
        QTest::newRow("failed: the disk beside the database full")
            << "disk full" << "数据库恢复失败，数据库没有改变。\n磁盘已满或读写错误。";
    }
    void the_chosen_file_is_left_as_it_was() {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        const QString folder = QDir(out_.path()).filePath("left-as-it-was-" + kind);
        const QString backup = backup_with_its_log(folder);
        if (kind == "foreign") {
            // A file and log another program left open, copied together.
            const QString writer_path = out_.filePath("foreign-writer.db");
            for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(writer_path + suffix);
            write_file(writer_path, {});
            db::Connection writer(writer_path);
            writer.exec("PRAGMA wal_autocheckpoint=0");
            writer.exec("CREATE TABLE notes (body TEXT)");
            QVERIFY(QFileInfo(writer_path + "-wal").size() > 0);
            for (const char* suffix : {"", "-wal"}) {
                QFile::remove(backup + suffix);
                QVERIFY(QFile::copy(writer_path + suffix, backup + suffix));
            }
        }
        const auto listing = [&folder] {
            QStringList files;
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
                files << name + " " + QString::fromLatin1(digest(QDir(folder).filePath(name)).toHex());
            return files;
        };
        const QStringList before = listing();
        QVERIFY(before.size() >= 2);
        test::FailingDisk& disk = test::FailingDisk::instance();
        if (kind == "read-only") disk.deny(folder, test::FailingDisk::Right::MayOnlyRead);
        if (kind == "disk full") disk.fail(test::FailingDisk::NewFiles | test::FailingDisk::Writes, SQLITE_FULL);
        QWidget* w = open_backup_window();
        restore_from(w, backup);
        disk.heal();

        QCOMPARE(listing(), before);
        const QString database = session_.database_path();
        if (said.isEmpty()) {
            QCOMPARE(messages().last().text, restored_message(database));
            QCOMPARE(departments(), (QStringList{"内一科", "儿科"}));
        } else {
            QCOMPARE(messages().last().text, said);
            QCOMPARE(departments(), QStringList{"内科"});
        }
        QCOMPARE(leftovers(QFileInfo(database).path()), QStringList());
    }

    // Under the lock the kept copy is brought only to what was committed after the state it was
    // read from: the log's frames up to that state are not read again however many they are (a
    // restored file a long reader left in the log), also where a station commits while the restore
    // reads where the log stands. Shown by a frame from before the state that no longer reads whole
    // (the kept copy read it through the log's index): the restore goes through, and the kept copy
    // is the database at the lock.
    void under_the_lock_only_what_came_after_the_kept_state_is_read_data() {
        QTest::addColumn<bool>("as_the_point_is_read");
        QTest::newRow("a station commits once the contents are kept") << false;
        QTest::newRow("a station commits as the log's point is read") << true;
    }
    void under_the_lock_only_what_came_after_the_kept_state_is_read() {
        QFETCH(bool, as_the_point_is_read);
        const QString backup = backup_now("after-the-kept-state.db");
        const QString database = session_.database_path();
        // A station reading an old state keeps the log from being copied into the file and
        // started afresh: the commits before the restore stay in it.
        sqlite3* reader = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(database).constData(), &reader, SQLITE_OPEN_READONLY, nullptr),
                 SQLITE_OK);
        const auto closed = qScopeGuard([reader] { sqlite3_close(reader); });
        QCOMPARE(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM sys_bmsz;", nullptr, nullptr, nullptr), SQLITE_OK);
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '外科', '无')");
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0003', '儿科', '无')");
        db::Connection other(database);
        // The last frame the point holds.
        const auto spoil_and_commit = [&] {
            spoil_last_committed_frame(other, database);
            other.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0004', '恢复前写入', '无')");
        };
        int counted = 0;
        db::test_seam::set_log_point_turn([&](db::test_seam::LogPointMoment at) {
            if (as_the_point_is_read && at == db::test_seam::LogPointMoment::Counted && ++counted == 1) spoil_and_commit();
        });
        upkeep::test_seam::set_unlocked([&](upkeep::test_seam::Unlocked at) {
            if (at != upkeep::test_seam::Unlocked::Kept) return;
            if (as_the_point_is_read) other.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0005', '保存时写入', '无')");
            else spoil_and_commit();
            sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
        });
        QWidget* w = open_backup_window();
        restore_from(w, backup);

        QCOMPARE(messages().last().text, restored_message(database));
        QCOMPARE(departments(), QStringList{"内科"});
        const QString kept = QFileInfo(database).dir().filePath(kept_copies(database).value(0));
        QStringList expected{"内科", "外科", "儿科", "恢复前写入"};
        if (as_the_point_is_read) expected << "保存时写入";
        QCOMPARE(departments_in(kept), expected);
    }

    // A station's commit starts the log afresh just as the restore reads where the log stands
    // (its count of frames taken, its header not yet), and further commits bring the new log to
    // the count read of the old one: the kept copy still lacks no commit, and is the database at
    // the lock.
    void a_log_started_afresh_as_its_point_is_read_loses_no_commit() {
        const QString backup = backup_now("point-torn.db");
        const QString database = session_.database_path();
        db::Connection other(database);
        // Each commit changes one row, and so writes as many frames as the next.
        int changes = 0;
        const auto change = [&](int times) {
            for (int i = 0; i < times; ++i)
                other.exec("UPDATE sys_bmsz SET bmmc = ? WHERE bmbh = 'B0001'", {QString("内科%1").arg(++changes)});
        };
        other.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        change(4);
        int counting = 0;
        int counted = 0;
        db::test_seam::set_log_point_turn([&](db::test_seam::LogPointMoment at) {
            // The count's own checkpoint has copied the whole log into the file: the next commit
            // starts it afresh.
            if (at == db::test_seam::LogPointMoment::Counted && ++counted == 1) change(1);
            if (at == db::test_seam::LogPointMoment::Counting && ++counting == 2) change(3);
        });
        QByteArray at_the_lock;
        QString named_at_the_lock;
        upkeep::test_seam::set_between_copies([&](const QString&) {
            const auto present = upkeep::open_read_only(database, "test");
            at_the_lock = upkeep::contents_digest(*present);
            named_at_the_lock = present->column("SELECT bmmc FROM sys_bmsz ORDER BY rowid").value(0);
        });
        QWidget* w = open_backup_window();
        restore_from(w, backup);

        QCOMPARE(messages().last().text, restored_message(database));
        QCOMPARE(named_at_the_lock, QString("内科8"));
        const QString kept = QFileInfo(database).dir().filePath(kept_copies(database).value(0));
        QCOMPARE(departments_in(kept), QStringList{"内科8"});
        QVERIFY(upkeep::contents_digest(*upkeep::open_read_only(kept, "test")) == at_the_lock);
    }

    // Something other than a file stands where the restore's lock file goes: the restore is
    // refused before anything closes, naming it as what it is.
    void what_stands_in_place_of_the_lock_file_is_named_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("what");
        QTest::newRow("a folder") << "folder" << " 的位置上是一个文件夹，不是文件。\n请让系统管理员移走或改名该文件夹";
        QTest::newRow("a named pipe") << "fifo" << " 是一个命名管道（FIFO），不是普通文件。\n请让系统管理员移走或改名它";
        const QString link = " 是指向 %1 的符号链接，不是普通文件。\n请让系统管理员移走或改名它";
        QTest::newRow("a link to nothing") << "link" << link;
        QTest::newRow("a link to the database") << "link to the database" << link;
        QTest::newRow("a link to another program's database with commits in its log") << "link to another" << link;
        QTest::newRow("a second name of the database") << "hard link"
                                                       << " 另有 1 个文件名（硬链接），它可能就是另一个文件。\n请让系统管理员移走或改名它";
        QTest::newRow("another program's file") << "text" << " 不是本程序建立的锁文件（其中有其他内容）。\n请让系统管理员移走或改名它";
    }
    void what_stands_in_place_of_the_lock_file_is_named() {
        QFETCH(QString, kind);
        QFETCH(QString, what);
        const QString database = session_.database_path();
        const QString backup = backup_now("lock-" + QString(kind).replace(' ', '-') + ".db");
        const QString lock = database + ".restoring";
        QString leads_to = lock + "-gone";
        if (kind == "folder") QVERIFY(QDir().mkpath(lock));
        if (kind == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0664), 0);
        if (kind == "link to the database") leads_to = database;
        if (kind == "link to another") {
            // Another program's database, its last commit still in its log.
            leads_to = out_.filePath("another-program.db");
            for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(leads_to + suffix);
            sqlite3* h = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(leads_to).constData(), &h), SQLITE_OK);
            sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            QCOMPARE(sqlite3_exec(h, "PRAGMA journal_mode=WAL; CREATE TABLE stock (item TEXT); "
                                     "INSERT INTO stock VALUES ('试管')", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(h);
            QVERIFY(QFileInfo(leads_to + "-wal").size() > 0);
        }
        if (kind.startsWith("link")) QVERIFY(QFile::link(leads_to, lock));
        if (kind == "hard link") QCOMPARE(::link(QFile::encodeName(database).constData(), QFile::encodeName(lock).constData()), 0);
        if (kind == "text") write_file(lock, "another program's notes\n");
        const QByteArray file_before = digest(leads_to);
        const QByteArray log_before = digest(leads_to + "-wal");
        QPointer<QWidget> other = test::open("test_departments");
        QWidget* w = open_backup_window();
        restore_from(w, backup);

        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().icon, dialogs::Icon::Critical);
        QCOMPARE(messages().first().text, "数据库恢复失败，数据库没有改变。\n恢复数据库所用的锁文件 " +
                                              QDir::toNativeSeparators(lock) + what.arg(QDir::toNativeSeparators(leads_to)) +
                                              "，程序会重新建立该文件。");
        QVERIFY(other);
        QCOMPARE(departments(), QStringList{"内科"});
        QCOMPARE(kept_copies(database), QStringList());
        // What the link leads to is never opened, written or emptied into its file.
        QCOMPARE(digest(leads_to), file_before);
        QCOMPARE(digest(leads_to + "-wal"), log_before);
        if (kind == "hard link") QVERIFY(QFile::remove(lock));
        else QVERIFY(kind == "folder" ? QFileInfo(lock).isDir() : kind.startsWith("link") ? QFileInfo(lock).isSymLink() : QFileInfo(lock).exists());
    }

    // The chosen file is read only through what was looked at: one put in its place between the
    // look and the reading (a named pipe, which would hold the restore until something wrote into
    // it; another file; a link) is refused, naming it, and the restore's lock is free meanwhile.
    void a_chosen_file_changed_after_its_look_is_refused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("what");
        QTest::newRow("a named pipe") << "fifo" << "一个命名管道（FIFO），不是普通文件";
        QTest::newRow("another file") << "other" << "另一个文件";
        QTest::newRow("a link") << "link" << "一个符号链接，不是普通文件";
    }
    void a_chosen_file_changed_after_its_look_is_refused() {
        QFETCH(QString, kind);
        QFETCH(QString, what);
        const QString database = session_.database_path();
        const QString backup = backup_now("swapped-" + kind + ".db");
        const QString elsewhere = backup_now("elsewhere-" + kind + ".db");
        bool lock_free = false;
        upkeep::test_seam::set_unlocked([&](upkeep::test_seam::Unlocked at) {
            if (at != upkeep::test_seam::Unlocked::Looked) return;
            // Moved away, not removed: a file made under the name then is another file, not one
            // given the number the removed one had.
            QVERIFY(QFile::rename(backup, backup + ".moved"));
            if (kind == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(backup).constData(), 0664), 0);
            if (kind == "other") QVERIFY(QFile::copy(elsewhere, backup));
            if (kind == "link") QVERIFY(QFile::link(elsewhere, backup));
            const upkeep::RestoreGuard another_restore(database);
            lock_free = true;
        });
        QWidget* w = open_backup_window();
        restore_from(w, backup);

        QVERIFY(lock_free);
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().text, "所选文件不能用来恢复数据库，数据库没有改变。\n所选文件 " +
                                              QDir::toNativeSeparators(backup) + " 在读取前被换成了" + what + "。");
        QCOMPARE(departments(), QStringList{"内科"});
        QCOMPARE(leftovers(QFileInfo(database).path()), QStringList());
    }

    // The chosen file's name, or its journal's or log's beside it, swapped for a named pipe once the
    // restore holds the file and before it opens it by its name: no opening waits for a writer of
    // the pipe; the restore is refused at once, naming what lies there now, and nothing changes.
    void a_name_swapped_for_a_pipe_as_it_is_opened_is_refused_at_once_data() {
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the chosen file") << "" << "所选文件 %1 在读取前被换成了一个命名管道（FIFO），不是普通文件。";
        QTest::newRow("its journal") << "-journal"
                                     << "所选文件旁的日志文件 %1 在读取前被换成了一个命名管道（FIFO），不是普通文件。\n"
                                        "请移走或改名它，再恢复数据库。";
        QTest::newRow("its log") << "-wal"
                                 << "所选文件旁的日志文件 %1 在读取前被换成了一个命名管道（FIFO），不是普通文件。\n"
                                    "请移走或改名它，再恢复数据库。";
    }
    void a_name_swapped_for_a_pipe_as_it_is_opened_is_refused_at_once() {
        QFETCH(QString, side);
        QFETCH(QString, reason);
        QString chosen;
        if (side == "-wal") {
            // With its log and the log's index beside it, as a program working on it keeps them: a
            // connection reads it in place, the log with it.
            chosen = backup_with_its_log(out_.filePath("pipe-as-log"));
            write_file(chosen + "-shm", {});
        } else {
            // Kept with a rollback journal: a connection reads it in place, and looks for a journal.
            chosen = backup_now("pipe-as" + QString(side).replace('-', '_') + ".db");
            db::Connection(chosen).exec("PRAGMA journal_mode=DELETE");
        }
        std::unique_ptr<PipeInPlace> pipe;
        upkeep::test_seam::set_unlocked([&](upkeep::test_seam::Unlocked at) {
            if (at != upkeep::test_seam::Unlocked::Opening || pipe) return;
            if (QFileInfo::exists(chosen + side)) QVERIFY(QFile::rename(chosen + side, chosen + side + ".moved"));
            pipe = std::make_unique<PipeInPlace>(chosen + side);
        });
        QWidget* w = open_backup_window();
        restore_from(w, chosen);

        QVERIFY(pipe);
        QVERIFY(!pipe->released());
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().text, "所选文件不能用来恢复数据库，数据库没有改变。\n" +
                                              reason.arg(QDir::toNativeSeparators(chosen + side)));
        QCOMPARE(departments(), QStringList{"内科"});
        QCOMPARE(leftovers(QFileInfo(session_.database_path()).path()), QStringList());
        QCOMPARE(db::kind_at(chosen + side), db::FileKind::Pipe);
    }

    // Another program works on the chosen file while the restore reads it (a commit that changes
    // a counter in the file's first megabyte and one past it, in one transaction; a checkpoint
    // copying the log into the file): what is restored is a state the file held, never a mix of
    // two (the counters equal), with every commit its log held at that state.
    void a_restore_takes_one_committed_state_of_the_chosen_file_data() {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("restored");
        QTest::newRow("a rollback journal, a commit") << "DELETE" << "commit" << 0;
        QTest::newRow("a write-ahead log, a commit copied into the file") << "WAL" << "commit and checkpoint" << 0;
        QTest::newRow("a write-ahead log, its commits copied into the file") << "WAL" << "checkpoint" << 1;
    }
    void a_restore_takes_one_committed_state_of_the_chosen_file() {
        QFETCH(QString, journal);
        QFETCH(QString, meanwhile);
        QFETCH(int, restored);
        const QString chosen = backup_with_two_counters("one-state-" + QString(meanwhile).replace(' ', '-') + ".db", journal);
        // The other program has the file open, its commits left in the log.
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(chosen).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        const auto closed = qScopeGuard([other] { sqlite3_close(other); });
        sqlite3_busy_timeout(other, 200);
        QCOMPARE(sqlite3_exec(other, "PRAGMA wal_autocheckpoint=0; SELECT count(*) FROM counter_a;", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        const char* const both = "BEGIN IMMEDIATE; UPDATE counter_a SET c1 = c1 + 1; UPDATE counter_b SET c2 = c2 + 1; COMMIT;";
        if (meanwhile == "checkpoint") {
            QCOMPARE(sqlite3_exec(other, both, nullptr, nullptr, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_exec(other, "CREATE TABLE counter_c (c3 INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
            QVERIFY(QFileInfo(chosen + "-wal").size() > 0);
        }
        bool acted = false;
        upkeep::test_seam::set_unlocked([&](upkeep::test_seam::Unlocked at) {
            if (at != upkeep::test_seam::Unlocked::Reading || acted) return;
            acted = true;
            // Kept out or not, as the file's locks have it: a commit refused as busy changes nothing.
            if (meanwhile != "checkpoint" && sqlite3_exec(other, both, nullptr, nullptr, nullptr) != SQLITE_OK)
                sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            if (meanwhile != "commit") sqlite3_exec(other, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        });
        QWidget* w = open_backup_window();
        restore_from(w, chosen);

        QVERIFY(acted);
        QCOMPARE(messages().last().text, restored_message(session_.database_path()));
        QCOMPARE(session::conn().scalar("SELECT c1 FROM counter_a").toInt(), restored);
        QCOMPARE(session::conn().scalar("SELECT c2 FROM counter_b").toInt(), restored);
        QCOMPARE(session::conn().table_exists("counter_c"), meanwhile == "checkpoint");
        QCOMPARE(session::conn().scalar("PRAGMA integrity_check").toString(), QString("ok"));
    }

    // A chosen file kept with a write-ahead log that no program has open under its name (its log, or
    // the log's index, not beside it) is copied as it lies: where a program opens it and commits
    // while it is read, the restore is refused, saying so, and nothing changes; so too where the
    // program has the file open through another name of it (a hard link in another folder), its log
    // and index beside that name and nothing appearing beside the chosen one, and where the file is
    // chosen on a share of backups mounted read-only through FUSE (bindfs), whose attributes the
    // system may answer from what it read of them before.
    void a_chosen_file_opened_elsewhere_while_it_is_read_is_refused_data() {
        QTest::addColumn<bool>("with_log");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("share");
        QTest::newRow("without its log") << false << "by its name" << false;
        QTest::newRow("its log beside it, without the log's index") << true << "by its name" << false;
        QTest::newRow("through a hard link elsewhere") << false << "by a hard link" << false;
        QTest::newRow("through a hard link elsewhere, open from before") << false << "by a hard link, from before" << false;
        QTest::newRow("on a read-only share, through a hard link below it") << false << "by a hard link" << true;
        QTest::newRow("on a read-only share, through a hard link below it, open from before")
            << false << "by a hard link, from before" << true;
    }
    void a_chosen_file_opened_elsewhere_while_it_is_read_is_refused() {
        QFETCH(bool, with_log);
        QFETCH(QString, opened);
        QFETCH(bool, share);
        if (share) {
            if (::geteuid() != 0) QSKIP("mounting the share needs the tests to run as root");
            if (QStandardPaths::findExecutable("bindfs").isEmpty()) QSKIP("no read-only share to mount here (bindfs)");
        }
        const QString tag = QString("%1-%2-%3").arg(with_log).arg(QString(opened).replace(' ', '-').remove(',')).arg(share);
        const QString written = backup_with_two_counters("opened-elsewhere-" + tag + ".db", "WAL");
        // The folder the file lies in on the disk, and the share that shows it, read-only.
        const QString below = out_.filePath("below-" + tag);
        const QString chosen_folder = share ? out_.filePath("share-" + tag) : below;
        QVERIFY(QDir().mkpath(below));
        QVERIFY(QDir().mkpath(chosen_folder));
        const QString on_disk = QDir(below).filePath("opened-elsewhere-chosen.db");
        const QString chosen = QDir(chosen_folder).filePath("opened-elsewhere-chosen.db");
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(on_disk + suffix);
        if (with_log) {
            // As copied off a program working on the file: its last commit still in the log.
            db::Connection writer(written);
            writer.exec("PRAGMA wal_autocheckpoint=0");
            writer.exec("UPDATE counter_a SET c1 = 5");
            QVERIFY(QFile::copy(written + "-wal", on_disk + "-wal"));
            QVERIFY(QFile::copy(written, on_disk));
        } else {
            QVERIFY(QFile::copy(written, on_disk));
        }
        // The name the other program opens the file by.
        QString name = on_disk;
        if (opened.startsWith("by a hard link")) {
            const QString elsewhere = out_.filePath("elsewhere-" + tag);
            QVERIFY(QDir().mkpath(elsewhere));
            name = QDir(elsewhere).filePath("the-same.db");
            QCOMPARE(::link(QFile::encodeName(on_disk).constData(), QFile::encodeName(name).constData()), 0);
        }
        if (share && QProcess::execute("bindfs", {"-r", below, chosen_folder}) != 0)
            QSKIP("the read-only share cannot be mounted here");
        const auto unmount = qScopeGuard([&] {
            if (share) QProcess::execute("umount", {chosen_folder});
        });
        if (share) QVERIFY(!QFile(chosen).open(QIODevice::ReadWrite));
        sqlite3* other = nullptr;
        const auto closed = qScopeGuard([&other] { sqlite3_close(other); });
        const auto open_other = [&] {
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(name).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_exec(other, "PRAGMA wal_autocheckpoint=0; SELECT count(*) FROM counter_a;", nullptr, nullptr, nullptr),
                     SQLITE_OK);
        };
        if (opened.endsWith("from before")) open_other();
        bool written_meanwhile = false;
        upkeep::test_seam::set_unlocked([&](upkeep::test_seam::Unlocked at) {
            if (at != upkeep::test_seam::Unlocked::Reading || written_meanwhile) return;
            written_meanwhile = true;
            if (!other) open_other();
            QCOMPARE(sqlite3_exec(other, "UPDATE counter_a SET c1 = c1 + 1; UPDATE counter_b SET c2 = c2 + 1; "
                                         "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr),
                     SQLITE_OK);
        });
        QWidget* w = open_backup_window();
        restore_from(w, chosen);

        QVERIFY(written_meanwhile);
        refused_unchanged("所选文件在读取时被其他程序改变，没有使用，数据库没有改变。\n请稍后再恢复一次。");
    }

    // The same on a disk that keeps its times in whole seconds (an ext4 disk of 128-byte inodes,
    // as ext2, ext3 and older ext4 disks are): another program with the chosen file open through a
    // hard link in another folder of the disk writes into it early in a second, as the restore
    // holds the file and before it looks at it, and again in the same second as the copy passes its
    // first megabyte, leaving the file's size, names and times as they were. Refused, and nothing
    // changes.
    void a_chosen_file_written_in_the_second_it_is_looked_at_is_refused_data() {
        QTest::addColumn<QString>("written");
        QTest::newRow("a commit copied into the file") << "commit and checkpoint";
        QTest::newRow("a plain write of its own bytes") << "plain write";
    }
    void a_chosen_file_written_in_the_second_it_is_looked_at_is_refused() {
        QFETCH(QString, written);
        const QString tag = QString(written).replace(' ', '-');
        const test::DiskImage disk(out_.filePath("whole-seconds-" + tag), {"-I", "128"});
        if (!disk.mounted()) QSKIP("no disk image can be mounted here");
        const QString kept = backup_with_two_counters("whole-seconds-" + tag + ".db", "WAL");
        QVERIFY(QDir().mkpath(disk.folder() + "/backups"));
        QVERIFY(QDir().mkpath(disk.folder() + "/elsewhere"));
        const QString chosen = disk.folder() + "/backups/chosen.db";
        const QString link = disk.folder() + "/elsewhere/the-same.db";
        QVERIFY(QFile::copy(kept, chosen));
        QCOMPARE(::link(QFile::encodeName(chosen).constData(), QFile::encodeName(link).constData()), 0);
        struct statx at {};
        QCOMPARE(::statx(AT_FDCWD, QFile::encodeName(chosen).constData(), 0, STATX_BASIC_STATS, &at), 0);
        QCOMPARE(at.stx_ctime.tv_nsec, 0u);

        // The other program, at work on the file through the link since before the restore.
        sqlite3* other = nullptr;
        const auto closed = qScopeGuard([&other] { sqlite3_close(other); });
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(link).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "PRAGMA wal_autocheckpoint=0; SELECT count(*) FROM counter_a;", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        const auto write = [&] {
            if (written == "commit and checkpoint") {
                QCOMPARE(sqlite3_exec(other, "UPDATE counter_a SET c1 = c1 + 1; UPDATE counter_b SET c2 = c2 + 1; "
                                             "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr),
                         SQLITE_OK);
                return;
            }
            QFile file(link);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(file.size() - 4096));
            const QByteArray last = file.read(4096);
            QVERIFY(file.seek(file.size() - 4096));
            QCOMPARE(file.write(last), qint64(4096));
        };
        int writes = 0;
        upkeep::test_seam::set_unlocked([&](upkeep::test_seam::Unlocked moment) {
            if (moment == upkeep::test_seam::Unlocked::Opening && writes == 0) {
                // Early in a second, past the tick the system stamps files by.
                struct timespec now {};
                ::clock_gettime(CLOCK_REALTIME, &now);
                std::this_thread::sleep_for(std::chrono::nanoseconds(1'000'000'000 - now.tv_nsec + 20'000'000));
                write();
                ++writes;
            } else if (moment == upkeep::test_seam::Unlocked::Reading && writes == 1) {
                write();
                ++writes;
            }
        });
        QWidget* w = open_backup_window();
        restore_from(w, chosen);

        QCOMPARE(writes, 2);
        refused_unchanged("所选文件在读取时被其他程序改变，没有使用，数据库没有改变。\n请稍后再恢复一次。");
    }

    // A newer copy of the chosen file with its log, renamed over the chosen file and its log as a
    // copy tool puts them in place (the file, then its log), while the restore holds the chosen
    // file and before it looks at it; or a newer log alone renamed over the chosen file's as the
    // file is read: the file held and the log beside its name would make a state neither copy
    // held. Refused, and nothing changes.
    void a_newer_copy_renamed_over_the_chosen_file_is_refused_data() {
        QTest::addColumn<bool>("file_too");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the file, then its log, as the file is opened")
            << true << "所选文件不能用来恢复数据库，数据库没有改变。\n所选文件 %1 在读取前被换成了另一个文件。";
        QTest::newRow("its log alone, as the file is read")
            << false << "所选文件在读取时被其他程序改变，没有使用，数据库没有改变。\n请稍后再恢复一次。";
    }
    void a_newer_copy_renamed_over_the_chosen_file_is_refused() {
        QFETCH(bool, file_too);
        QFETCH(QString, reason);
        const QString tag = file_too ? "pair" : "log";
        // The program the copies are taken off: one commit in its log when the chosen copy is
        // taken (c2 = 1), and once that is in the file, another (c1 = 2) when the newer one is.
        const QString working = backup_with_two_counters("newer-" + tag + "-working.db", "WAL");
        const QString chosen = out_.filePath("newer-" + tag + "-chosen.db");
        const QString newer = out_.filePath("newer-" + tag + "-newer.db");
        for (const QString& name : {chosen, newer})
            for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(name + suffix);
        {
            sqlite3* program = nullptr;
            const auto closed = qScopeGuard([&program] { sqlite3_close(program); });
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(working).constData(), &program, SQLITE_OPEN_READWRITE, nullptr),
                     SQLITE_OK);
            QCOMPARE(sqlite3_exec(program, "PRAGMA wal_autocheckpoint=0; UPDATE counter_b SET c2 = 1;", nullptr, nullptr, nullptr),
                     SQLITE_OK);
            QVERIFY(QFile::copy(working, chosen));
            QVERIFY(QFile::copy(working + "-wal", chosen + "-wal"));
            QCOMPARE(sqlite3_exec(program, "PRAGMA wal_checkpoint(TRUNCATE); UPDATE counter_a SET c1 = 2;", nullptr, nullptr,
                                  nullptr),
                     SQLITE_OK);
            QVERIFY(QFile::copy(working, newer));
            QVERIFY(QFile::copy(working + "-wal", newer + "-wal"));
        }
        bool renamed = false;
        upkeep::test_seam::set_unlocked([&](upkeep::test_seam::Unlocked moment) {
            if (renamed || moment != (file_too ? upkeep::test_seam::Unlocked::Opening : upkeep::test_seam::Unlocked::Reading))
                return;
            renamed = true;
            if (file_too) QCOMPARE(::rename(QFile::encodeName(newer).constData(), QFile::encodeName(chosen).constData()), 0);
            QCOMPARE(::rename(QFile::encodeName(newer + "-wal").constData(), QFile::encodeName(chosen + "-wal").constData()), 0);
        });
        QWidget* w = open_backup_window();
        restore_from(w, chosen);

        QVERIFY(renamed);
        refused_unchanged(QString(reason).replace("%1", QDir::toNativeSeparators(chosen)));
    }

    // Another disk put over the chosen file's folder in the instant the restore opens the file to
    // hold it, and taken away again before it looks at it (a share mounted and unmounted there): the
    // file held is the other disk's, with the same inode number as the chosen one (the first file
    // made on a new disk), which the name leads to again. Its contents, never the chosen file's,
    // would be restored: refused, and nothing changes.
    void a_file_of_another_disk_held_as_the_chosen_file_is_refused() {
        const test::DiskImage chosen_disk(out_.filePath("held-chosen"));
        const test::DiskImage other_disk(out_.filePath("held-other"));
        if (!chosen_disk.mounted() || !other_disk.mounted()) QSKIP("no disk image can be mounted here");
        const QString kept = backup_with_two_counters("held-elsewhere.db", "WAL");
        const QString chosen = chosen_disk.folder() + "/chosen.db";
        const QString other = other_disk.folder() + "/chosen.db";
        QVERIFY(QFile::copy(kept, chosen));
        QVERIFY(QFile::copy(kept, other));
        {
            db::Connection c(other);
            c.exec("UPDATE counter_a SET c1 = 5");
            c.exec("PRAGMA journal_mode=DELETE");
            c.exec("PRAGMA journal_mode=WAL");
        }
        QVERIFY(!QFileInfo::exists(other + "-wal"));
        struct stat first {}, second {};
        QCOMPARE(::stat(QFile::encodeName(chosen).constData(), &first), 0);
        QCOMPARE(::stat(QFile::encodeName(other).constData(), &second), 0);
        QCOMPARE(quint64(first.st_ino), quint64(second.st_ino));
        QVERIFY(first.st_dev != second.st_dev);

        const QByteArray folder = QFile::encodeName(chosen_disk.folder());
        bool covered = false;
        bool held_covered = false;
        const auto uncovered = qScopeGuard([&] {
            if (covered) ::umount2(folder.constData(), MNT_DETACH);
        });
        upkeep::test_seam::set_unlocked([&](upkeep::test_seam::Unlocked at) {
            if (at == upkeep::test_seam::Unlocked::Looked) {
                // The first opening looks at the file again; the second holds it.
                test::FailingDisk::instance().when_opening(chosen, [&] {
                    test::FailingDisk::instance().when_opening(chosen, [&] {
                        covered = ::mount(QFile::encodeName(other_disk.folder()).constData(), folder.constData(), nullptr,
                                          MS_BIND, nullptr) == 0;
                        held_covered = covered;
                    });
                });
            } else if (at == upkeep::test_seam::Unlocked::Opening && covered) {
                QCOMPARE(::umount2(folder.constData(), MNT_DETACH), 0);
                covered = false;
            }
        });
        QWidget* w = open_backup_window();
        restore_from(w, chosen);

        QVERIFY(held_covered);
        refused_unchanged("所选文件不能用来恢复数据库，数据库没有改变。\n所选文件 " + QDir::toNativeSeparators(chosen) +
                          " 在读取前被换成了另一个文件。");
    }

    // The system stops reaching the chosen file once the restore holds it and before it opens it by
    // its name to read it: its folder moved away and a plain file put in its place, or the disk it
    // lies on failing as a pulled stick does. Told in Chinese naming the place and the cause, as
    // any opening of a database file is, never in the engine's words; nothing changes.
    void a_chosen_file_the_system_no_longer_reaches_is_told_data() {
        QTest::addColumn<QString>("cause");
        QTest::newRow("its folder replaced by a plain file") << "no folder";
        QTest::newRow("its disk failing") << "failing disk";
    }
    void a_chosen_file_the_system_no_longer_reaches_is_told() {
        QFETCH(QString, cause);
        std::optional<test::DiskImage> disk;
        QString folder = out_.filePath("unreached");
        if (cause == "failing disk") {
            disk.emplace(out_.filePath("unreached-disk"));
            if (!disk->mounted()) QSKIP("no disk image can be mounted here");
            folder = disk->folder() + "/backups";
        }
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        // Kept with a rollback journal: a connection reads it by its name.
        const QString chosen = folder + "/chosen.db";
        QVERIFY(QFile::copy(backup_now("unreached-" + QString(cause).replace(' ', '-') + ".db"), chosen));
        db::Connection(chosen).exec("PRAGMA journal_mode=DELETE");
        bool acted = false;
        upkeep::test_seam::set_unlocked([&](upkeep::test_seam::Unlocked at) {
            if (at != upkeep::test_seam::Unlocked::Opening || acted) return;
            acted = true;
            if (disk) {
                QVERIFY(disk->fail());
            } else {
                QVERIFY(QDir().rename(folder, folder + ".moved"));
                write_file(folder, "not a folder");
            }
        });
        QWidget* w = open_backup_window();
        restore_from(w, chosen);

        QVERIFY(acted);
        const QString place = QDir::toNativeSeparators(chosen);
        refused_unchanged(
            "数据库恢复失败，数据库没有改变。\n" +
            (disk ? "所选文件 " + place + " 所在的磁盘（挂载于 " + QDir::toNativeSeparators(disk->folder()) +
                        "）读写出错，它可能已被拔出或已损坏。\n请检查该磁盘（U 盘或移动硬盘）是否插好，拔下后重新连接，"
                        "再恢复数据库；磁盘已损坏时，请改用其他备份。"
                  : "数据库文件 " + place + " 的路径上的 " + QDir::toNativeSeparators(folder) +
                        " 是一个普通文件，不是文件夹。\n请让系统管理员检查数据库文件的位置，改正路径上指错的符号链接。"));
    }

    // A chosen backup whose log, log's index or journal beside it is another name (a hard link, made
    // once the station is at work) of the live database, its log or its log's index: refused,
    // naming both, in the words a print onto a live file is refused in, and never opened, so the
    // station keeps its locks and nothing of the live files is written (SQLite would map and
    // truncate an index, replay or remove a journal).
    void a_backup_whose_side_file_is_a_live_file_is_refused_data() {
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("live");
        for (const char* side : {"-journal", "-wal", "-shm"})
            for (const char* live : {"", "-wal", "-shm"})
                QTest::addRow("its %s is the database%s", side + 1, live) << QString(side) << QString(live);
    }
    void a_backup_whose_side_file_is_a_live_file_is_refused() {
        QFETCH(QString, side);
        QFETCH(QString, live);
        const QString database = session_.database_path();
        const QString chosen = backup_now("live-beside" + side + live + ".db");
        QCOMPARE(::link(QFile::encodeName(database + live).constData(), QFile::encodeName(chosen + side).constData()), 0);
        const auto unlinked = qScopeGuard([&] { QFile::remove(chosen + side); });
        const QList<std::pair<QString, QString>> files{{"db", database}, {"shm", database + "-shm"}};
        const QStringList before = test::locks_held(::getpid(), files);
        QVERIFY2(before.contains("db READ 1073741826-1073742335") && before.contains("shm READ 128-128"),
                 qPrintable(before.join("; ")));
        const qint64 live_size = QFileInfo(database + live).size();
        QWidget* w = open_backup_window();
        restore_from(w, chosen, dialogs::Answer::No);

        // The locks the station holds for as long as it works on the file are held still (a read
        // that happened to be under way before may have ended).
        const QStringList after = test::locks_held(::getpid(), files);
        for (const QString& lock : {QString("db READ 1073741826-1073742335"), QString("shm READ 128-128")})
            QVERIFY2(after.contains(lock), qPrintable(lock + " let go; before: " + before.join("; ") + "; after: " + after.join("; ")));
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().text, refused_as_in_use(chosen, database + live, kRestoring, chosen + side));
        QCOMPARE(QFileInfo(database + live).size(), live_size);
        QCOMPARE(departments(), QStringList{"内科"});
        QCOMPARE(session::conn().scalar("PRAGMA integrity_check").toString(), QString("ok"));
        QCOMPARE(leftovers(QFileInfo(database).path()), QStringList());
    }

    // The same, the name beside the chosen backup made once the restore holds the file and before it
    // looks beside it, after the first question was asked: refused in the same words; a working copy
    // of the restore's own put there, which is no database's file, is refused as a file this
    // station holds under another name. Nothing of the live files is written.
    void a_side_file_put_beside_as_the_chosen_file_is_opened_is_refused_data() {
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("live");
        for (const char* side : {"-journal", "-wal", "-shm"}) {
            for (const char* live : {"", "-wal", "-shm"})
                QTest::addRow("its %s is the database%s", side + 1, live) << QString(side) << QString(live);
            QTest::addRow("its %s is the restore's working copy", side + 1) << QString(side) << QString("working copy");
        }
    }
    void a_side_file_put_beside_as_the_chosen_file_is_opened_is_refused() {
        QFETCH(QString, side);
        QFETCH(QString, live);
        const QString database = session_.database_path();
        const QString chosen = backup_now("live-beside-at-opening" + side + QString(live).replace(' ', '-') + ".db");
        const auto unlinked = qScopeGuard([&] { QFile::remove(chosen + side); });
        QString linked;
        upkeep::test_seam::set_unlocked([&](upkeep::test_seam::Unlocked at) {
            if (at != upkeep::test_seam::Unlocked::Opening || !linked.isEmpty()) return;
            linked = database + live;
            if (live == "working copy") {
                const QDir folder = QFileInfo(database).dir();
                const QStringList copies = folder.entryList({"*.restore-*"}, QDir::Files);
                QCOMPARE(copies.size(), 1);
                linked = folder.filePath(copies.first());
            }
            QCOMPARE(::link(QFile::encodeName(linked).constData(), QFile::encodeName(chosen + side).constData()), 0);
        });
        const qint64 live_size = QFileInfo(database + (live == "working copy" ? QString() : live)).size();
        QWidget* w = open_backup_window();
        restore_from(w, chosen, dialogs::Answer::No);

        QVERIFY(!linked.isEmpty());
        QCOMPARE(messages().size(), 1);
        const QString said = messages().first().text;
        // The working copy is named as the station holds it, which may be no name in the folder.
        if (live == "working copy")
            QVERIFY2(said.startsWith("所选文件不能用来恢复数据库，数据库没有改变。\n所选文件旁的日志文件 " +
                                     QDir::toNativeSeparators(chosen + side) + " 是本程序正在使用的文件 ") &&
                         said.endsWith(" 的另一个文件名，不是所选文件的日志。\n请移走或改名它，再恢复数据库。"),
                     qPrintable(said));
        else
            QCOMPARE(said, refused_as_in_use(chosen, linked, kRestoring, chosen + side));
        QCOMPARE(QFileInfo(database + (live == "working copy" ? QString() : live)).size(), live_size);
        QCOMPARE(departments(), QStringList{"内科"});
        QCOMPARE(session::conn().scalar("PRAGMA integrity_check").toString(), QString("ok"));
    }

    // The station works on while the database's name goes: the file is renamed (as a file manager
    // renames it), or its name is removed while a second name (a hard link) stays. 备份 onto the
    // name the file has now, from the window or straight, is refused in the words a print onto it
    // is refused in, and 恢复 as the station's file is no longer under its name; the file stays
    // whole and the station's. A save after is refused, and what was saved before is read by
    // another process once the station has closed the file. An ordinary other file is still backed
    // up meanwhile.
    void the_live_database_under_the_name_left_is_refused_data() {
        QTest::addColumn<QString>("how");   // how the name the station opened went
        QTest::addColumn<QString>("road");  // what the user does, and with "elsewhere" onto another file
        for (const char* how : {"renamed", "hard link left"})
            for (const char* road : {"备份 in the window", "恢复 in the window", "backup_database",
                                     "备份 in the window elsewhere", "backup_database elsewhere"})
                QTest::addRow("%s, %s", how, road) << QString(how) << QString(road);
    }
    void the_live_database_under_the_name_left_is_refused() {
        QFETCH(QString, how);
        QFETCH(QString, road);
        const QString database = session_.database_path();
        const QString left = QFileInfo(database).dir().filePath(how == "renamed" ? "moved.db" : "second.db");
        QFile::remove(left);
        // A commit still in the log, which the file's next opening reads only with the station's
        // last checkpoint.
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '外科', '无')");
        if (how == "renamed") {
            QCOMPARE(::rename(QFile::encodeName(database).constData(), QFile::encodeName(left).constData()), 0);
        } else {
            QCOMPARE(::link(QFile::encodeName(database).constData(), QFile::encodeName(left).constData()), 0);
            QCOMPARE(::unlink(QFile::encodeName(database).constData()), 0);
        }
        // The database's name is given back for the fixture to close it under.
        const auto named_again = qScopeGuard([&] {
            if (::link(QFile::encodeName(left).constData(), QFile::encodeName(database).constData()) == 0)
                QFile::remove(left);
        });
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(left).constData(), &before), 0);
        const bool elsewhere = road.endsWith("elsewhere");
        const QString typed = elsewhere ? out_.filePath("elsewhere.db") : left;
        if (elsewhere) QFile::remove(typed);

        QString said;
        if (road.startsWith("恢复")) {
            restore_from(open_backup_window(), typed);
            QCOMPARE(messages().size(), 1);
            said = messages().first().text;
        } else {
            said = backed_up(typed, road.contains("window"));
        }
        if (elsewhere) {
            QCOMPARE(said, QString("数据库备份完毕！"));
            QCOMPARE(departments_in(typed), (QStringList{"内科", "外科"}));
        } else {
            // The station has the file open under the name it was renamed to, or under the name
            // removed.
            const QString live = how == "renamed" ? left : database;
            const QString named = QDir::toNativeSeparators(database);
            QCOMPARE(said, road.startsWith("恢复")
                               ? "数据库恢复失败，数据库没有改变。\n数据库文件 " + named + " 在程序运行中被改名或移到了其他文件夹。\n"
                                 "请关闭程序，把数据库文件放回原来的位置、改回原来的文件名 " + named + "，然后重新启动程序。"
                               : refused_as_in_use(typed, live, kBackingUp));
        }
        QCOMPARE(kept_copies(database), QStringList());
        QCOMPARE(leftovers(QFileInfo(database).path()), QStringList());
        // The file under the name left is the station's still, whole, and what it saves now is
        // there for the next program that opens it.
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(left).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(session::conn().scalar("PRAGMA integrity_check").toString(), QString("ok"));
        bool refused = false;
        try {
            session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0003', '之后保存', '无')");
        } catch (const db::DbError& e) {
            refused = e.moved();
        }
        QVERIFY(refused);
        test::close_all_windows();
        session::conn().close();
        test::StationProgram other({"read", left, "SELECT group_concat(bmmc, '|') FROM (SELECT bmmc FROM sys_bmsz ORDER BY rowid)"});
        QCOMPARE(other.next_line(), QString("value 内科|外科"));
        QCOMPARE(other.finish(), 0);
    }

    // Beside a backup's target lies, under the name SQLite would take for the target's log or its
    // log's index, a second name (a hard link) of the live database's: the backup is refused,
    // naming both, before anything of it is removed as a leftover of an older file, and the
    // station's last commit, in its log, is kept.
    void a_target_beside_a_live_log_is_refused_and_keeps_it_data() {
        QTest::addColumn<QString>("side");
        QTest::addColumn<bool>("window");  // 备份 in the window, or backup_database
        for (const char* side : {"-wal", "-shm"}) {
            QTest::addRow("its %s, 备份 in the window", side + 1) << QString(side) << true;
            QTest::addRow("its %s, backup_database", side + 1) << QString(side) << false;
        }
    }
    void a_target_beside_a_live_log_is_refused_and_keeps_it() {
        QFETCH(QString, side);
        QFETCH(bool, window);
        const QString database = session_.database_path();
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '外科', '无')");
        const QString target = out_.filePath(QString("nightly%1-%2.db").arg(side).arg(window));
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(target + suffix);
        QCOMPARE(::link(QFile::encodeName(database + side).constData(), QFile::encodeName(target + side).constData()), 0);
        const auto unlinked = qScopeGuard([&] { QFile::remove(target + side); });

        const QString said = backed_up(target, window);
        QCOMPARE(said, refused_as_in_use(target, database + side, kBackingUp, target + side));
        QVERIFY(db::same_file(target + side, database + side));
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(QDir(out_.path()).entryList({QFileInfo(target).fileName() + ".part-*"}, QDir::Files), QStringList());
        QCOMPARE(session::conn().scalar("PRAGMA integrity_check").toString(), QString("ok"));
        QCOMPARE(departments_when_next_opened(database, out_.filePath("next")), (QStringList{"内科", "外科"}));
    }

    // Beside a backup's target lies, under a name the program gives its partial copies, a second
    // name (a hard link) of the live database: the backup's clean-up knows it for a file this
    // station has open and leaves it unopened, so the station keeps its locks on the database.
    void a_working_files_name_on_the_open_database_is_left_unopened() {
        const QString database = session_.database_path();
        const QString target = QDir(QFileInfo(database).path()).filePath("nightly.db");
        QString name;
        {
            const upkeep::WorkingFile part = upkeep::WorkingFile::make(target, upkeep::WorkingKind::Part, QFile::permissions(database), "test");
            name = part.path();
        }
        QCOMPARE(::link(QFile::encodeName(database).constData(), QFile::encodeName(name).constData()), 0);
        const auto unlinked = qScopeGuard([&name] { QFile::remove(name); });
        const QList<std::pair<QString, QString>> files{{"db", database}, {"shm", database + "-shm"}};
        const QStringList before = test::locks_held(::getpid(), files);
        QVERIFY2(before.contains("db READ 1073741826-1073742335"), qPrintable(before.join("; ")));
        QWidget* w = open_backup_window();
        answer_file_dialog(target);
        click(w, "cmdback");

        QCOMPARE(messages().last().text, QString("数据库备份完毕！"));
        QCOMPARE(test::locks_held(::getpid(), files), before);
        QVERIFY(db::same_file(name, database));
        QCOMPARE(departments_in(target), QStringList{"内科"});
    }

    // A backup onto a stick whose disk keeps no permissions (a FAT stick, which refuses a change of
    // a file's mode as a thing it cannot do, its files shown as another user's where it is mounted
    // for every account, or as this user's): written whole and told done, nothing left beside it.
    // On a stick too full for the copy the refusal names the file the user chose, never the
    // program's working file, and nothing is left.
    void a_backup_onto_a_disk_that_keeps_no_permissions_is_done_data() {
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("full");
        QTest::newRow("its files shown as another user's") << false << false;
        QTest::newRow("its files shown as this user's") << true << false;
        QTest::newRow("too full for the copy") << true << true;
    }
    void a_backup_onto_a_disk_that_keeps_no_permissions_is_done() {
        QFETCH(bool, own);
        QFETCH(bool, full);
        if (::geteuid() != 0) QSKIP("mounting the stick needs the tests to run as root");
        if (QStandardPaths::findExecutable("fusefat").isEmpty() || QStandardPaths::findExecutable("mkfs.vfat").isEmpty())
            QSKIP("no FAT file system to mount here (fusefat, dosfstools)");
        const QString name = QString("stick-%1-%2").arg(own).arg(full);
        const QString image = out_.filePath(name + ".img");
        const QString stick = out_.filePath(name);
        QVERIFY(QDir().mkpath(stick));
        {
            QFile f(image);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(16 * 1024 * 1024));
        }
        QCOMPARE(QProcess::execute("mkfs.vfat", {image}), 0);
        const QString owner = own ? QString::number(::geteuid()) : QString("65534");
        if (QProcess::execute("fusefat", {"-o", QString("rw+,allow_other,uid=%1,gid=%1").arg(owner), image, stick}) != 0)
            QSKIP("the FAT file system cannot be mounted here");
        const auto unmount = qScopeGuard([&stick] { QProcess::execute("umount", {stick}); });
        QStringList on_the_stick;
        if (full) {
            // What else the stick holds leaves less room than the copy needs.
            struct statvfs room {};
            QCOMPARE(::statvfs(QFile::encodeName(stick).constData(), &room), 0);
            QFile other(stick + "/photos.bin");
            QVERIFY(other.open(QIODevice::WriteOnly));
            QVERIFY(other.write(QByteArray(qint64(room.f_bavail) * qint64(room.f_frsize) - 16 * 1024, 'x')) > 0);
            on_the_stick << "photos.bin";
        }
        const QString target = stick + "/backup.db";
        QWidget* w = open_backup_window();
        answer_file_dialog(target);
        click(w, "cmdback");

        if (full) {
            QCOMPARE(messages().last().text, "数据库备份失败！磁盘已满或读写错误，没有写成备份文件，数据库没有改变。\n" + target);
            QCOMPARE(QDir(stick).entryList(QDir::Files | QDir::Hidden | QDir::System), on_the_stick);
            return;
        }
        QCOMPARE(messages().last().text, QString("数据库备份完毕！"));
        QCOMPARE(QDir(stick).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"backup.db"});
        const QString copied = out_.filePath("from-the-" + name + ".db");
        QFile::remove(copied);
        QVERIFY(QFile::copy(target, copied));
        QCOMPARE(departments_in(copied), QStringList{"内科"});
        QCOMPARE(db::Connection(copied).scalar("PRAGMA integrity_check").toString(), QString("ok"));
    }
};

QTEST_MAIN(TestBackupRestore)
#include "tst_backup_restore.moc"

// A station whose database file is taken from under it while it works: renamed, given a second name
// and its own removed, or moved to another disk (copied there and its name removed), alone or with
// its log and index. No sheet is told saved that the file, by the name it has then, lacks; the log
// goes into the file only where the file still has a name, and otherwise stays beside the old
// name, so that putting the file back brings every commit back; and however the station ends.

#include "app/init_db_command.h"
#include "common/database_creation.h"
#include "common/session.h"
#include "disk_image.h"
#include "platform/db/connection.h"
#include "platform/dbfiles/file_names.h"
#include "restore_test_util.h"
#include "session_fixture.h"
#include "station_program.h"
#include "test_db.h"
#include "ui_driver.h"
#include "upkeep/backup.h"
#include "upkeep/restore_seam.h"
#include "upkeep/upkeep_windows.h"

#include <QDir>
#include <QFile>
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace vellidor;

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// The patients of the liver sheets the file at path holds, in the order of their numbers, read on
// a connection opened afresh once no station has it open.
QString patients_in(const QString& path) {
    db::Connection c(path);
    return c.scalar("SELECT group_concat(hzxm, '|') FROM (SELECT hzxm FROM sh_ggjy_h ORDER BY jydh)").toString();
}

// A new database at path whose liver sheet has an item, so that a sheet can be saved in it.
void make_station_database(const QString& path) {
    create_database(path, "admin", "secret");
    db::Connection c(path);
    c.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, bsfh, jydj, dw, ts_yj) VALUES (1, '谷丙转氨酶', 'ALT', 10, 'U/L', '正常')");
}

bool copy_file(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to);
}

bool remove_name(const QString& path) { return ::unlink(QFile::encodeName(path).constData()) == 0; }

// What the station is told where its file was moved or renamed while it works (cause: what became
// of it).
QString moved_words(const QString& database, const QString& cause) {
    return "数据库文件 " + shown(database) + " 在程序运行中" + cause + "，本次没有保存，输入的内容仍在。\\n请关闭程序，"
           "把数据库文件放回原来的位置、改回原来的文件名 " + shown(database) + "，然后重新启动程序。";
}

// What `vellidor --init-db` says on its standard error making a database at path, run as the
// program runs it, the administrator given as the person setting it up gives it; and its exit
// status.
struct InitDb {
    int status = -1;
    QString said;
};
InitDb init_db(const QString& path) {
    qputenv("VELLIDOR_ADMIN_NAME", "admin");
    qputenv("VELLIDOR_ADMIN_PASSWORD", "secret");
    QTemporaryFile written;
    if (!written.open()) qFatal("no file for the error output");
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(written.handle(), STDERR_FILENO);
    InitDb run;
    run.status = app::init_db_command(path);
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    qunsetenv("VELLIDOR_ADMIN_NAME");
    qunsetenv("VELLIDOR_ADMIN_PASSWORD");
    QFile read(written.fileName());
    read.open(QIODevice::ReadOnly);
    run.said = QString::fromUtf8(read.readAll()).trimmed();
    return run;
}

// What a database is refused at database for the log and index beside its name, in use by a
// station holding the file that was there (lead: how the refusal begins, "不能打开数据库：" or
// "数据库没有创建："), with line the way a line break is written.
QString log_of_another_words(const QString& database, const QString& lead, const QString& line = "\\n") {
    const QString file = shown(database);
    return lead + "数据库文件 " + file + " 旁的日志文件（" + file + "-wal、" + file + "-shm）属于另一个数据库文件，它在一个"
           "工作站打开期间被改名、移走或替换，那个工作站仍在使用这些日志文件；在这个文件名上打开或新建数据库会读入它们，"
           "数据会损坏。" + line + "请先关闭那个工作站上的程序。";
}

// Whether a station working on a database (keep-saving), just started, got ready and saved a sheet.
bool saved_a_sheet(test::StationProgram& station) {
    if (station.next_line() != "ready") return false;
    station.say("save 甲");
    return station.next_line().startsWith("saved ");
}

bool renamed(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The names in folder, every kind of entry.
QStringList names_in(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray digest_of(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

}  // namespace

class TestDatabaseMoved : public QObject {
    Q_OBJECT

    test::SessionFixture session_;

private slots:
    void initTestCase() {
        upkeep::register_upkeep_windows();
    }

    void cleanup() {
        upkeep::test_seam::set_unlocked({});
        test::close_all_windows();
        session_.finish();
    }

    void a_database_is_made_nowhere_beside_another_files_log_data() {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("renamed, its station working") << false;
        QTest::newRow("deleted, its station killed") << true;
    }

    // A station works on the file, which is renamed (the station still using the log and index
    // beside the old name) or deleted (the station then killed, leaving them there): a new database
    // made at the old name would read them as its own. --init-db refuses, saying whose they are,
    // and makes nothing.
    void a_database_is_made_nowhere_beside_another_files_log() {
        QFETCH(bool, deleted);
        QTemporaryDir dir;
        const QString folder = QFileInfo(dir.path()).canonicalFilePath();
        const QString path = folder + "/data_link.db";
        make_station_database(path);
        test::StationProgram station({"keep-saving", path});
        QVERIFY(saved_a_sheet(station));
        if (deleted) {
            QVERIFY(remove_name(path));
            station.kill();
        } else {
            QVERIFY(renamed(path, folder + "/renamed.db"));
        }
        const QStringList before = names_in(folder);
        const QByteArray log = digest_of(path + "-wal");

        const InitDb made = init_db(path);
        QCOMPARE(made.status, 1);
        const QString file = shown(path);
        QCOMPARE(made.said, deleted ? "数据库没有创建：文件名 " + file + " 旁有日志文件（" + file + "-wal、" + file +
                                          "-shm），它们所属的数据库文件已被移走或删除。\n请把数据库文件放回 " + file +
                                          "；如果它已永久丢失，请先删除这些文件再新建数据库（只保存在这些文件中的检验单将丢失）。"
                                    : log_of_another_words(path, "数据库没有创建：", "\n"));
        QCOMPARE(names_in(folder), before);
        QCOMPARE(digest_of(path + "-wal"), log);
        if (!deleted) station.kill();
    }

    void a_station_opens_no_file_beside_another_files_log_data() {
        QTest::addColumn<bool>("backup");
        QTest::newRow("a copy of an earlier backup") << true;
        QTest::newRow("a new database made elsewhere") << false;
    }

    // While a station works on the renamed file, another file is put at the old name: a station
    // starting on it would read the first one's log into it. It is refused, and the file at the
    // name holds what was put there, untouched.
    void a_station_opens_no_file_beside_another_files_log() {
        QFETCH(bool, backup);
        QTemporaryDir dir;
        const QString folder = QFileInfo(dir.path()).canonicalFilePath();
        const QString path = folder + "/data_link.db";
        make_station_database(path);
        const QString put = folder + "/put.db";
        if (backup) {
            test::StationProgram earlier({"save-sheet", path, "乙"});
            QVERIFY(earlier.next_line().startsWith("saved "));
            QCOMPARE(earlier.finish(), 0);
            QVERIFY(copy_file(path, put));
        } else {
            QVERIFY(QDir(folder).mkdir("elsewhere"));
            make_station_database(folder + "/elsewhere/data_link.db");
            QVERIFY(copy_file(folder + "/elsewhere/data_link.db", put));
        }
        const QString rows = patients_in(put);
        const QByteArray bytes = digest_of(put);

        test::StationProgram first({"keep-saving", path});
        QVERIFY(saved_a_sheet(first));
        QVERIFY(renamed(path, folder + "/renamed.db"));
        QVERIFY(copy_file(put, path));

        test::StationProgram second({"start", path});
        QCOMPARE(second.next_line(), "failed " + log_of_another_words(path, "不能打开数据库："));
        QCOMPARE(second.finish(), 4);
        QCOMPARE(digest_of(path), bytes);
        // Read as it lies, apart from the log beside its name, which the first station still uses.
        const QString alone = folder + "/elsewhere-read.db";
        QVERIFY(copy_file(path, alone));
        QCOMPARE(patients_in(alone), rows);
        QCOMPARE(test::integrity_of(alone), QString("ok"));
        first.kill();
    }

    void a_station_in_its_opening_is_waited_for_data() {
        QTest::addColumn<QString>("moment");
        QTest::newRow("before its log is made") << QString("log");
        QTest::newRow("before its index is opened") << QString("index");
    }

    // A station stopped between the steps of its opening of the file (its shared lock taken, its
    // log or index not yet in use beside the name), for as long as it takes, while another starts
    // on the same name: the other waits for that opening, then starts; it is never told the file
    // is open under another name.
    void a_station_in_its_opening_is_waited_for() {
        QFETCH(QString, moment);
        QTemporaryDir dir;
        const QString path = QFileInfo(dir.path()).canonicalFilePath() + "/data_link.db";
        make_station_database(path);
        test::StationProgram first({"start", path, "--pause-at", moment});
        QCOMPARE(first.next_line(), "paused " + moment);

        test::StationProgram second({"start", path, "--tell-waits"});
        QCOMPARE(second.next_line(), QString("waiting"));
        first.say();
        QCOMPARE(first.next_line(), QString("started"));
        QCOMPARE(first.finish(), 0);
        QCOMPARE(second.next_line(), QString("started"));
        QCOMPARE(second.finish(), 0);
        QCOMPARE(test::integrity_of(path), QString("ok"));
    }

    void a_sheet_told_saved_is_in_the_file_by_its_name_then_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("end");
        for (const char* how : {"renamed", "linked and its name removed", "moved alone to another disk",
                                "moved with its log to another disk"})
            for (const char* end : {"closed", "exit()", "killed"})
                QTest::newRow(qPrintable(QString("%1, %2").arg(how, end))) << QString(how) << QString(end);
    }

    // A station saves two sheets, its file goes, it is refused the third (what was typed still in
    // the window), and it ends: the file by the name it has then holds both sheets (where it went
    // alone to another disk, once it is put back beside its log), and is whole.
    void a_sheet_told_saved_is_in_the_file_by_its_name_then() {
        QFETCH(QString, how);
        QFETCH(QString, end);
        QTemporaryDir dir;
        const QString folder = QFileInfo(dir.path()).canonicalFilePath();
        const QString path = folder + "/data_link.db";
        make_station_database(path);
        std::optional<test::DiskImage> stick;
        if (how.contains("disk")) {
            stick.emplace(folder + "/stick");
            if (!stick->mounted()) QSKIP("mounting a disk image is not permitted here");
        }

        test::StationProgram station({"keep-saving", path});
        QCOMPARE(station.next_line(), QString("ready"));
        for (const char* patient : {"甲", "乙"}) {
            station.say(QString("save ") + patient);
            const QString saved = station.next_line();
            QVERIFY2(saved.startsWith("saved "), qPrintable(saved));
        }

        QString now;  // the file's name once it has gone
        QString cause;
        if (how == "renamed") {
            now = folder + "/renamed.db";
            QVERIFY(::rename(QFile::encodeName(path).constData(), QFile::encodeName(now).constData()) == 0);
            cause = "被改名或移到了其他文件夹";
        } else if (how == "linked and its name removed") {
            QVERIFY(QDir(folder).mkdir("other"));
            now = folder + "/other/data_link.db";
            QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(now).constData()) == 0);
            QVERIFY(remove_name(path));
            cause = "被改名或移到了其他文件夹";
        } else {
            // As a file manager moves it: copied to the other disk, then its name removed here.
            now = stick->folder() + "/data_link.db";
            const QStringList carried = how.contains("log") ? QStringList{"", "-wal", "-shm"} : QStringList{""};
            for (const QString& part : carried) QVERIFY(copy_file(path + part, now + part));
            for (const QString& part : carried) QVERIFY(remove_name(path + part));
            cause = "被移走（如移到其他磁盘）或删除";
        }

        station.say("save 丙");
        QCOMPARE(station.next_line(), "said " + moved_words(path, cause));
        QCOMPARE(station.next_line(), QString("typed 丙"));

        if (end == "killed") {
            station.kill();
        } else {
            station.say(end == "closed" ? "close" : "exit");
            QCOMPARE(station.finish(), 0);
        }
        if (how == "moved alone to another disk") {
            // Nothing was copied into the file no name led to: its log waits beside its old name.
            QVERIFY(QFileInfo::exists(path + "-wal"));
            QVERIFY(copy_file(now, path));
            now = path;
        }
        QCOMPARE(patients_in(now), QString("甲|乙"));
        QCOMPARE(test::integrity_of(now), QString("ok"));
    }

    // The file's name moved to another folder while a station works, its log and index left where
    // they were: a second station starting on it by its new name would keep a second log of it. It
    // is refused, nothing made beside the new name, until the first has closed, which leaves its
    // sheets in the file.
    void a_second_station_by_the_new_name_waits_until_the_first_has_closed() {
        QTemporaryDir dir;
        const QString folder = QFileInfo(dir.path()).canonicalFilePath();
        const QString path = folder + "/data_link.db";
        make_station_database(path);
        QVERIFY(QDir(folder).mkdir("moved"));
        const QString now = folder + "/moved/data_link.db";

        test::StationProgram first({"keep-saving", path});
        QCOMPARE(first.next_line(), QString("ready"));
        first.say("save 甲");
        QVERIFY(first.next_line().startsWith("saved "));
        QVERIFY(::rename(QFile::encodeName(path).constData(), QFile::encodeName(now).constData()) == 0);

        test::StationProgram second({"start", now});
        QCOMPARE(second.next_line(),
                 "failed 不能打开数据库：数据库文件 " + shown(now) + " 正在另一个工作站上以另一个文件名打开（它在那个工作站打开期间被改名"
                 "或移动过），同一个文件用不同的文件名打开时，程序在每个文件名旁各建一个日志文件，通过其中一个文件名保存的数据会丢失。\\n"
                 "请关闭以原来的文件名打开它的工作站上的程序（它关闭时会把数据写进该文件）。");
        QCOMPARE(second.finish(), 4);
        QCOMPARE(test::left_beside(now), QStringList());

        first.say("close");
        QCOMPARE(first.finish(), 0);
        test::StationProgram third({"start", now});
        QCOMPARE(third.next_line(), QString("started"));
        QCOMPARE(third.finish(), 0);
        QCOMPARE(patients_in(now), QString("甲"));
    }

    // Within one station: a window opening the file again by its old name or by its new one is
    // refused; a statement that writes on its own, and a transaction begun before the rename, are
    // refused at their commit and write nothing.
    void this_station_writes_nothing_more_and_opens_the_file_no_more() {
        session_.start();
        const QString path = QFileInfo(session_.database_path()).canonicalFilePath();
        const QString now = QFileInfo(path).dir().filePath("renamed.db");
        const int before = session_.count_rows("sys_bmsz");
        std::optional<db::Transaction> begun;
        begun.emplace(session::conn());
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0101', '外科', '无')");
        QVERIFY(::rename(QFile::encodeName(path).constData(), QFile::encodeName(now).constData()) == 0);
        const auto refusal = [](const std::function<void()>& act) -> QString {
            try {
                act();
            } catch (const db::DbError& e) {
                return e.description();
            }
            return "(not refused)";
        };
        const QString words = moved_words(path, "被改名或移到了其他文件夹").replace("\\n", "\n");
        QCOMPARE(refusal([&] { begun->commit(); }), words);
        begun.reset();
        QCOMPARE(refusal([] { session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0102', '儿科', '无')"); }),
                 words);
        const QString opening = "不能打开数据库：数据库文件 " + shown(path) + " 在程序运行中被改名或移到了其他文件夹。\n请关闭程序，"
                                "把数据库文件放回原来的位置、改回原来的文件名 " + shown(path) + "，然后重新启动程序。";
        QCOMPARE(refusal([&] { db::Connection again(path); }), opening);
        QCOMPARE(refusal([&] { db::Connection by_new_name(now); }), opening);
        QCOMPARE(test::left_beside(now), QStringList());
        session::reset_shared_state();
        QCOMPARE(db::Connection(now).scalar("SELECT count(*) FROM sys_bmsz").toInt(), before);
    }

    // A backup made while the database's name leads elsewhere has the permissions of the file the
    // station holds, so that the group's other members can restore it.
    void a_backup_has_the_permissions_of_the_file_held() {
        session_.start();
        const QString path = session_.database_path();
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0664) == 0);
        const QString now = QFileInfo(path).dir().filePath("renamed.db");
        QVERIFY(::rename(QFile::encodeName(path).constData(), QFile::encodeName(now).constData()) == 0);
        QTemporaryDir out;
        const QString target = out.filePath("backup.db");
        upkeep::backup_database(session::conn(), target);
        struct stat made {};
        QVERIFY(::stat(QFile::encodeName(target).constData(), &made) == 0);
        QCOMPARE(made.st_mode & 0777, mode_t(0664));
    }

    void a_failing_stick_is_named_in_chinese_data() {
        QTest::addColumn<QString>("when");
        for (const char* when : {"before the restore", "once looked at", "as it is opened"})
            QTest::newRow(when) << QString(when);
    }

    // A backup on a stick that fails (every read an input/output error, as a pulled stick leaves
    // it) before the restore, once the restore has looked at it, or as it opens it: the stick and where it is mounted
    // are named, with what to do, the system's words in the details.
    void a_failing_stick_is_named_in_chinese() {
        QFETCH(QString, when);
        session_.start();
        QTemporaryDir dir;
        test::DiskImage stick(QFileInfo(dir.path()).canonicalFilePath() + "/stick");
        if (!stick.mounted()) QSKIP("mounting a disk image is not permitted here");
        const QString backup = stick.folder() + "/backup.db";
        upkeep::backup_database(session::conn(), backup);
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0101', '外科', '无')");
        const QStringList departments = restore_test::departments();
        bool failed = false;
        if (when == "before the restore") {
            QVERIFY(stick.fail());
            failed = true;
        } else {
            const upkeep::test_seam::Unlocked at =
                when == "once looked at" ? upkeep::test_seam::Unlocked::Looked : upkeep::test_seam::Unlocked::Opening;
            upkeep::test_seam::set_unlocked([&, at](upkeep::test_seam::Unlocked moment) {
                if (moment == at && !failed) failed = stick.fail();
            });
        }
        QWidget* w = restore_test::open_backup_window();
        test::answer_file_dialog(backup);
        test::click(w, "cmdrestore");
        QVERIFY(failed);
        QCOMPARE(test::last_message(),
                 "数据库恢复失败，数据库没有改变。\n所选文件 " + shown(backup) + " 所在的磁盘（挂载于 " + shown(stick.folder()) +
                     "）读写出错，它可能已被拔出或已损坏。\n请检查该磁盘（U 盘或移动硬盘）是否插好，拔下后重新连接，再恢复数据库；"
                     "磁盘已损坏时，请改用其他备份。");
        const QString details = dialogs::seam::shown().last().details;
        QVERIFY2(details.contains(QString::fromLocal8Bit(std::strerror(EIO)) + "：" + shown(backup)), qPrintable(details));
        QCOMPARE(restore_test::departments(), departments);
    }

    // A backup onto a stick that fails is told the same way.
    void a_backup_onto_a_failing_stick_is_named_in_chinese() {
        session_.start();
        QTemporaryDir dir;
        test::DiskImage stick(QFileInfo(dir.path()).canonicalFilePath() + "/stick");
        if (!stick.mounted()) QSKIP("mounting a disk image is not permitted here");
        QVERIFY(stick.fail());
        const QString target = stick.folder() + "/backup.db";
        QWidget* w = restore_test::open_backup_window();
        test::answer_file_dialog(target);
        test::click(w, "cmdback");
        QCOMPARE(test::last_message(),
                 "数据库备份失败！文件夹 " + shown(stick.folder()) + " 所在的磁盘（挂载于 " + shown(stick.folder()) +
                     "）读写出错，它可能已被拔出或已损坏，没有写成备份文件，数据库没有改变。\n" + target +
                     "\n请检查该磁盘（U 盘或移动硬盘）是否插好，拔下后重新连接再试，或改用其他磁盘。");
    }
};

QTEST_MAIN(TestDatabaseMoved)
#include "tst_database_moved.moc"

// A station whose database file is taken from under it while it works: renamed, given a second name
// and its own removed, or moved to another disk (copied there and its name removed), alone or with
// its log and index. No sheet is told saved that the file, by the name it has then, lacks; the log
// goes into the file only where the file still has a name, and otherwise stays beside the old
// name, so that putting the file back brings every commit back; and however the station ends.

#include "app/init_db_command.h"
#include "common/database_creation.h"
#include "common/session.h"
#include "day_list_members.h"
#include "disk_image.h"
#include "other_station.h"
#include "platform/db/connection.h"
#include "platform/dbfiles/file_names.h"
#include "platform/report/preview.h"
#include "reports/register_reports.h"
#include "restore_test_util.h"
#include "session_fixture.h"
#include "sheets/day_list_record_window.h"
#include "sheets/window_registration.h"
#include "small_disk.h"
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

// The same where the file has no name left and what the station held was written into saved.
QString saved_words(const QString& database, const QString& cause, const QString& saved) {
    return "数据库文件 " + shown(database) + " 在程序运行中" + cause + "，本次没有保存，输入的内容仍在。\\n到此为止保存的全部内容"
           "已另存为 " + shown(saved) + "，移到别处或之前备份的数据库文件缺少最近保存的内容。\\n请关闭程序，把 " + shown(saved) +
           " 改名为 " + shown(database) + "（那里如有别的文件，先把它移开），然后重新启动程序。";
}

// What the program's close tells where it learned only then that its file has no name left.
QString closing_words(const QString& database, const QString& saved) {
    return "数据库文件 " + shown(database) + " 在程序运行中被移走（如移到其他磁盘）或删除。\\n到此为止保存的全部内容已另存为 " +
           shown(saved) + "，移到别处或之前备份的数据库文件缺少最近保存的内容。\\n请把 " + shown(saved) + " 改名为 " +
           shown(database) + "（那里如有别的文件，先把它移开），然后重新启动程序。";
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

// Whether a station working on a database (keep-saving), just started, got ready and saved a sheet
// of each patient.
bool saved_sheets(test::StationProgram& station, const QStringList& patients = {"甲"}) {
    if (station.next_line() != "ready") return false;
    for (const QString& patient : patients) {
        station.say("save " + patient);
        if (!station.next_line().startsWith("saved ")) return false;
    }
    return true;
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
    QTemporaryDir others_;
    QString other_database_;  // another laboratory's database, with a sheet of 丁

private slots:
    void initTestCase() {
        upkeep::register_upkeep_windows();
        other_database_ = others_.filePath("other.db");
        make_station_database(other_database_);
        test::StationProgram other({"save-sheet", other_database_, "丁"});
        QVERIFY(other.next_line().startsWith("saved "));
        QCOMPARE(other.finish(), 0);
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
        QVERIFY(saved_sheets(station));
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
        if (deleted) return;
        // Once the station has closed, its log is in the renamed file and nothing is left beside
        // the old name: a new database made there is new.
        station.say("close");
        QCOMPARE(station.finish(), 0);
        QCOMPARE(init_db(path).status, 0);
        QCOMPARE(patients_in(path), QString());
        QCOMPARE(patients_in(folder + "/renamed.db"), QString("甲"));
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
        QVERIFY(saved_sheets(first));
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
        // Once the first has closed, its log is in the renamed file and the file at the name opens
        // as it was put there.
        first.say("close");
        QCOMPARE(first.finish(), 0);
        test::StationProgram third({"start", path});
        QCOMPARE(third.next_line(), QString("started"));
        QCOMPARE(third.finish(), 0);
        QCOMPARE(patients_in(path), rows);
        QCOMPARE(test::integrity_of(path), QString("ok"));
        QCOMPARE(patients_in(folder + "/renamed.db"), QString(backup ? "乙|甲" : "甲"));
    }

    void a_station_in_its_opening_is_waited_for_data() {
        QTest::addColumn<QString>("moment");
        QTest::newRow("before its log is made") << QString("log");
        QTest::newRow("before its index is opened") << QString("index");
    }

    // A station stopped between the steps of its opening of the file (its shared lock taken, its
    // log or index not yet in use beside the name), for as long as it takes, while another starts
    // on the same name: it is never told the file is open under another name. Where the first has
    // no log yet, which looks like a file held under another name, it waits for that opening, then
    // starts; where the log is made, it starts at once.
    void a_station_in_its_opening_is_waited_for() {
        QFETCH(QString, moment);
        QTemporaryDir dir;
        const QString path = QFileInfo(dir.path()).canonicalFilePath() + "/data_link.db";
        make_station_database(path);
        test::StationProgram first({"start", path, "--pause-at", moment});
        QCOMPARE(first.next_line(), "paused " + moment);

        test::StationProgram second({"start", path, "--tell-waits"});
        if (moment == "log") {
            QCOMPARE(second.next_line(), QString("waiting"));
        } else {
            QCOMPARE(second.next_line(), QString("started"));
        }
        first.say();
        QCOMPARE(first.next_line(), QString("started"));
        QCOMPARE(first.finish(), 0);
        if (moment == "log") QCOMPARE(second.next_line(), QString("started"));
        QCOMPARE(second.finish(), 0);
        QCOMPARE(test::integrity_of(path), QString("ok"));
    }

    void a_sheet_told_saved_is_in_the_file_by_its_name_then_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("end");
        for (const char* how : {"renamed", "linked and its name removed", "renamed, another file put at the old name",
                                "moved alone to another disk", "moved with its log to another disk",
                                "deleted, then a backup copied to the name", "another database renamed over the name"})
            for (const char* end : {"closed", "exit()", "killed"})
                QTest::newRow(qPrintable(QString("%1, %2").arg(how, end))) << QString(how) << QString(end);
    }

    // A station saves two sheets, its file goes, it is refused the third (what was typed still in
    // the window), and it ends. Both sheets are in one whole file: the file by the name it has then,
    // or, where it has none, the new file the words name. Nothing of its log is left beside the
    // old name, and a file put at that name reads as what was put there.
    void a_sheet_told_saved_is_in_the_file_by_its_name_then() {
        QFETCH(QString, how);
        QFETCH(QString, end);
        QTemporaryDir dir;
        const QString folder = QFileInfo(dir.path()).canonicalFilePath();
        const QString path = folder + "/data_link.db";
        make_station_database(path);
        // An earlier backup, and another laboratory's database with a sheet of its own.
        QVERIFY(copy_file(path, folder + "/backup.db"));
        QVERIFY(copy_file(other_database_, folder + "/other.db"));
        const QFile::Permissions permissions = QFile::permissions(path);
        std::optional<test::DiskImage> stick;
        if (how.contains("disk")) {
            stick.emplace(folder + "/stick");
            if (!stick->mounted()) QSKIP("mounting a disk image is not permitted here");
        }

        test::StationProgram station({"keep-saving", path});
        QVERIFY(saved_sheets(station, {"甲", "乙"}));

        QString now;     // the file's name once it has gone, where it has one
        QString cause;
        QString at_name;  // what the file put at the old name holds, where one is put there
        if (how.startsWith("renamed")) {
            now = folder + "/renamed.db";
            QVERIFY(::rename(QFile::encodeName(path).constData(), QFile::encodeName(now).constData()) == 0);
            cause = "被改名或移到了其他文件夹";
            if (how.contains("another file")) {
                QVERIFY(copy_file(folder + "/other.db", path));
                cause = "被另一个文件替换";
                at_name = "丁";
            }
        } else if (how == "linked and its name removed") {
            QVERIFY(QDir(folder).mkdir("other"));
            now = folder + "/other/data_link.db";
            QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(now).constData()) == 0);
            QVERIFY(remove_name(path));
            cause = "被改名或移到了其他文件夹";
        } else if (how.contains("disk")) {
            // As a file manager moves it: copied to the other disk, then its name removed here.
            const QString moved = stick->folder() + "/data_link.db";
            const QStringList carried = how.contains("log") ? QStringList{"", "-wal", "-shm"} : QStringList{""};
            for (const QString& part : carried) QVERIFY(copy_file(path + part, moved + part));
            for (const QString& part : carried) QVERIFY(remove_name(path + part));
            cause = "被移走（如移到其他磁盘）或删除";
        } else if (how.startsWith("deleted")) {
            QVERIFY(remove_name(path));
            QVERIFY(copy_file(folder + "/backup.db", path));
            cause = "被移走（如移到其他磁盘）或删除";
            at_name = "";
        } else {
            QVERIFY(::rename(QFile::encodeName(folder + "/other.db").constData(), QFile::encodeName(path).constData()) == 0);
            cause = "被移走（如移到其他磁盘）或删除";
            at_name = "丁";
        }

        station.say("save 丙");
        const QString said = station.next_line();
        QString holding = now;  // the file that holds the station's sheets
        if (now.isEmpty()) {
            const QStringList saved = QDir(folder).entryList({"data_link-找回-*.db"}, QDir::Files);
            QCOMPARE(saved.size(), 1);
            holding = folder + "/" + saved.first();
            QCOMPARE(said, "said " + saved_words(path, cause, holding));
            QCOMPARE(QFile::permissions(holding), permissions);
        } else {
            QCOMPARE(said, "said " + moved_words(path, cause));
        }
        QCOMPARE(station.next_line(), QString("typed 丙"));

        if (end == "killed") {
            station.kill();
        } else {
            station.say(end == "closed" ? "close" : "exit");
            QCOMPARE(station.finish(), 0);
        }
        // Nothing of the station's log is left for the next file at the name to read.
        QCOMPARE(test::left_beside(path), QStringList());
        if (how == "moved alone to another disk") {
            // Put back unchanged: it reads as the copy that was moved, taken before the latest saves.
            QVERIFY(copy_file(stick->folder() + "/data_link.db", path));
            at_name = "";
        }
        if (how == "moved with its log to another disk") QCOMPARE(patients_in(stick->folder() + "/data_link.db"), QString("甲|乙"));
        QCOMPARE(patients_in(holding), QString("甲|乙"));
        QCOMPARE(test::integrity_of(holding), QString("ok"));
        if (at_name.isNull()) {
            QVERIFY(!QFileInfo::exists(path));
        } else {
            QCOMPARE(patients_in(path), at_name);
            QCOMPARE(test::integrity_of(path), QString("ok"));
        }
    }

    void a_copy_worked_on_elsewhere_and_put_back_reads_as_it_was_left_data() {
        QTest::addColumn<bool>("told_first");
        QTest::newRow("put back once the first station was told") << true;
        QTest::newRow("put back before the first station learns") << false;
    }

    // Station A's file is moved alone to another disk while A works; station B works on the moved
    // copy; the copy is put back at the name. It reads as B left it, whole, whether A learned that
    // its file went (a refused save) before it was put back or only as it closes after; A's sheets
    // are in the file A's words name.
    void a_copy_worked_on_elsewhere_and_put_back_reads_as_it_was_left() {
        QFETCH(bool, told_first);
        QTemporaryDir dir;
        const QString folder = QFileInfo(dir.path()).canonicalFilePath();
        const QString path = folder + "/data_link.db";
        make_station_database(path);
        test::DiskImage stick(folder + "/stick");
        if (!stick.mounted()) QSKIP("mounting a disk image is not permitted here");
        const QString moved = stick.folder() + "/data_link.db";

        test::StationProgram a({"keep-saving", path});
        QVERIFY(saved_sheets(a, {"甲", "乙"}));
        QVERIFY(copy_file(path, moved));
        QVERIFY(remove_name(path));

        test::StationProgram b({"keep-saving", moved});
        QCOMPARE(b.next_line(), QString("ready"));
        b.say("save 丁");
        QVERIFY(b.next_line().startsWith("saved "));
        b.say("close");
        QCOMPARE(b.finish(), 0);

        if (told_first) {
            a.say("save 丙");
            QVERIFY(a.next_line().startsWith("said "));
            QCOMPARE(a.next_line(), QString("typed 丙"));
        }
        QVERIFY(copy_file(moved, path));
        QVERIFY(remove_name(moved));
        a.say("close");
        const QString closing = told_first ? QString() : a.next_line();
        QCOMPARE(a.finish(), 0);
        QCOMPARE(a.next_line(), QString());  // nothing more said
        const QStringList saved = QDir(folder).entryList({"data_link-找回-*.db"}, QDir::Files);
        QCOMPARE(saved.size(), 1);
        const QString copy = folder + "/" + saved.first();
        // Told once: at the refused save, or as the program closes.
        QCOMPARE(closing, told_first ? QString() : "said " + closing_words(path, copy));

        QCOMPARE(test::left_beside(path), QStringList());
        QCOMPARE(patients_in(path), QString("丁"));
        QCOMPARE(test::integrity_of(path), QString("ok"));
        QCOMPARE(patients_in(copy), QString("甲|乙"));
    }

    // Two stations of one file that loses its name: one copy is made, whichever learns first, and
    // both name it.
    void one_copy_is_made_for_the_file_gone_whichever_station_learns() {
        QTemporaryDir dir;
        const QString folder = QFileInfo(dir.path()).canonicalFilePath();
        const QString path = folder + "/data_link.db";
        make_station_database(path);
        test::StationProgram first({"keep-saving", path});
        QCOMPARE(first.next_line(), QString("ready"));
        test::StationProgram second({"keep-saving", path});
        QCOMPARE(second.next_line(), QString("ready"));
        first.say("save 甲");
        QVERIFY(first.next_line().startsWith("saved "));
        second.say("save 乙");
        QVERIFY(second.next_line().startsWith("saved "));
        QVERIFY(remove_name(path));

        const QString cause = "被移走（如移到其他磁盘）或删除";
        first.say("save 丙");
        const QString first_said = first.next_line();
        QCOMPARE(first.next_line(), QString("typed 丙"));
        const QStringList saved = QDir(folder).entryList({"data_link-找回-*.db"}, QDir::Files);
        QCOMPARE(saved.size(), 1);
        const QString copy = folder + "/" + saved.first();
        QCOMPARE(first_said, "said " + saved_words(path, cause, copy));
        QCOMPARE(test::left_beside(path), QStringList());
        second.say("save 丁");
        QCOMPARE(second.next_line(), "said " + saved_words(path, cause, copy));
        QCOMPARE(second.next_line(), QString("typed 丁"));
        first.say("close");
        QCOMPARE(first.finish(), 0);
        second.kill();

        QCOMPARE(QDir(folder).entryList({"data_link-找回-*.db"}, QDir::Files), saved);
        QCOMPARE(test::left_beside(path), QStringList());
        QCOMPARE(patients_in(copy), QString("甲|乙"));
        QCOMPARE(test::integrity_of(copy), QString("ok"));
    }

    void where_its_folder_is_full_the_copy_goes_beside_the_program_data() {
        QTest::addColumn<bool>("program_folder_writable");
        QTest::newRow("the program's folder takes it") << true;
        QTest::newRow("no folder takes it") << false;
    }

    // The file is moved alone to another disk while a station works, and its own folder's disk is
    // full: the copy goes into the program's folder; where that refuses it too, the words say that
    // none could be made and why, the log stays beside the name, and the file put back there brings
    // every sheet back.
    void where_its_folder_is_full_the_copy_goes_beside_the_program() {
        QFETCH(bool, program_folder_writable);
        QTemporaryDir dir;
        const QString folder = QFileInfo(dir.path()).canonicalFilePath();
        test::SmallDisk disk(folder + "/disk", "16m");
        if (!disk.mounted()) QSKIP("mounting a disk is not permitted here");
        const QString path = disk.folder() + "/data_link.db";
        make_station_database(path);
        const QString program = folder + (program_folder_writable ? "/program" : "/program-not-there");
        if (program_folder_writable) QVERIFY(QDir(folder).mkdir("program"));

        test::StationProgram station({"keep-saving", path, "--program-folder", program});
        QVERIFY(saved_sheets(station, {"甲", "乙"}));
        const QString moved = folder + "/data_link.db";
        QVERIFY(copy_file(path, moved));
        QVERIFY(remove_name(path));
        QVERIFY(disk.fill_leaving(0));

        station.say("save 丙");
        const QString cause = "被移走（如移到其他磁盘）或删除";
        const QString said = station.next_line();
        QCOMPARE(station.next_line(), QString("typed 丙"));
        station.say("close");
        QCOMPARE(station.finish(), 0);
        QCOMPARE(QDir(disk.folder()).entryList({"data_link-找回-*"}, QDir::Files), QStringList());
        if (program_folder_writable) {
            const QStringList saved = QDir(program).entryList({"data_link-找回-*.db"}, QDir::Files);
            QCOMPARE(saved.size(), 1);
            const QString copy = program + "/" + saved.first();
            QCOMPARE(said, "said " + saved_words(path, cause, copy));
            QCOMPARE(test::left_beside(path), QStringList());
            QCOMPARE(patients_in(copy), QString("甲|乙"));
            return;
        }
        QCOMPARE(said, "said 数据库文件 " + shown(path) + " 在程序运行中" + cause + "，本次没有保存，输入的内容仍在。\\n"
                       "程序不能把保存的内容另存为新文件（文件夹 " + shown(disk.folder()) + " 所在的磁盘已满），它们仍在 " +
                       shown(path) + " 旁的日志文件（" + shown(path) + "-wal、" + shown(path) + "-shm）中。\\n请关闭程序，"
                       "把移走的数据库文件放回原来的位置 " + shown(path) + "，不要删除或改动它旁边的这些文件，然后重新启动程序。");
        QCOMPARE(test::left_beside(path), QStringList({"data_link.db-wal", "data_link.db-shm"}));
        QVERIFY(disk.free_room());
        QVERIFY(copy_file(moved, path));
        QCOMPARE(patients_in(path), QString("甲|乙"));
        QCOMPARE(test::integrity_of(path), QString("ok"));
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

    void an_act_on_a_record_after_the_file_was_renamed_is_told_as_that_act_data() {
        test::add_member_columns();
        QTest::addColumn<QString>("act");
        for (const test::DayListMember& m : test::day_list_kinds())
            for (const char* act : {"删除", "打印"})
                QTest::newRow(qPrintable(m.window + "，" + act)) << m.window << m.table << m.prefix << m.rows << QString(act);
    }

    // A record deleted, or printed, after the station's file was renamed: the deletion is refused
    // saying the record was not deleted (nothing was typed to keep), and the print goes out but its
    // mark is refused saying the record was printed and not marked; each with what became of the
    // file and what to do. The file by its new name still holds the record, unmarked.
    void an_act_on_a_record_after_the_file_was_renamed_is_told_as_that_act() {
        const test::DayListMember m = test::fetched_member();
        QFETCH(QString, act);
        sheets::register_sheet_windows();
        reports::register_report_designers();
        session_.start();
        const QString path = QFileInfo(session_.database_path()).canonicalFilePath();
        const QString now = QFileInfo(path).dir().filePath("renamed.db");
        test::enter_record([this](const QString& sql, const QVariantList& params) { session_.exec(sql, params); }, m, 1,
                           "张三");
        report::seam::clear();
        auto* w = test::open<sheets::DayListRecordWindow>(m.window);
        test::click_cell(w->day_list(), 0, 0);
        const auto rename = [&] {
            QVERIFY(::rename(QFile::encodeName(path).constData(), QFile::encodeName(now).constData()) == 0);
        };

        const QString happened = "数据库文件 " + shown(path) + " 在程序运行中被改名或移到了其他文件夹";
        const QString remedy = "请关闭程序，把数据库文件放回原来的位置、改回原来的文件名 " + shown(path) + "，然后重新启动程序。";
        if (act == "删除") {
            rename();
            test::answer_next_message(dialogs::Answer::Yes);
            test::click(w, "Cmddelete");
            QCOMPARE(test::last_message(), happened + "，记录没有删除。\n" + remedy);
        } else {
            // Every question before the preview answered no, as a user who prints at once.
            dialogs::seam::answer_with([](const dialogs::seam::Shown&) { return dialogs::Answer::No; });
            QVERIFY(test::with_change_elsewhere(true, rename, [w] { test::click(w, "CmdPrint"); }));
            QCOMPARE(report::seam::shown().size(), 1);
            QCOMPARE(test::last_message(), "打印\n记录已打印，但" + happened + "，没有标记为已印。\n" + remedy);
        }

        test::close_all_windows();
        session::reset_shared_state();
        db::Connection by_new_name(now);
        QCOMPARE(by_new_name.scalar(QString("SELECT hzxm || '|' || coalesce(prt, '') FROM %1 WHERE jydh = ?").arg(m.table),
                                    {test::today_number(m.prefix, 1)})
                     .toString(),
                 QString("张三|"));
    }

    void a_backup_whose_stick_fails_once_it_has_begun_is_named_in_chinese_data() {
        using upkeep::test_seam::Backup;
        QTest::addColumn<int>("moment");
        QTest::newRow("part file made") << int(Backup::PartMade);
        QTest::newRow("mid-copy") << int(Backup::Copying);
        QTest::newRow("at the rename") << int(Backup::Copied);
    }

    // A stick that fails once the backup has made its working file on it, in the middle of the
    // copy, or as the copy is to be renamed over the target, is told as one that fails before 备份
    // is clicked: the folder, the disk and where it is mounted, what to do, the system's words in
    // the details; never a full disk. The database is as it was, and no working file is left on
    // the stick where it can still be written.
    void a_backup_whose_stick_fails_once_it_has_begun_is_named_in_chinese() {
        QFETCH(int, moment);
        session_.start();
        QTemporaryDir dir;
        test::DiskImage stick(QFileInfo(dir.path()).canonicalFilePath() + "/stick");
        if (!stick.mounted()) QSKIP("mounting a disk image is not permitted here");
        // Some megabytes, so that the copy has a middle.
        for (int n = 0; n < 40; ++n)
            session_.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES (?, ?, '无')",
                          {QString("F%1").arg(n, 3, 10, QChar('0')), QString(40000, QChar('x'))});
        const QStringList departments = restore_test::departments();
        bool failed = false;
        upkeep::test_seam::set_backup_at([&, moment](upkeep::test_seam::Backup at, const QString&) {
            if (int(at) == moment && !failed) failed = stick.fail();
        });
        const QString target = stick.folder() + "/backup.db";
        QWidget* w = restore_test::open_backup_window();
        test::answer_file_dialog(target);
        test::click(w, "cmdback");
        upkeep::test_seam::set_backup_at({});
        QVERIFY(failed);
        QCOMPARE(test::last_message(),
                 "数据库备份失败！文件夹 " + shown(stick.folder()) + " 所在的磁盘（挂载于 " + shown(stick.folder()) +
                     "）读写出错，它可能已被拔出或已损坏，没有写成备份文件，数据库没有改变。\n" + target +
                     "\n请检查该磁盘（U 盘或移动硬盘）是否插好，拔下后重新连接再试，或改用其他磁盘。");
        const QString details = dialogs::seam::shown().last().details;
        QVERIFY2(details.contains(QString::fromLocal8Bit(std::strerror(EIO))), qPrintable(details));
        QCOMPARE(restore_test::departments(), departments);
        QCOMPARE(test::integrity_of(session_.database_path()), QString("ok"));
        // The working file goes where the stick still takes a write; one that takes none keeps
        // what the failure left on it.
        QFile probe(stick.folder() + "/probe");
        if (probe.open(QIODevice::WriteOnly)) {
            probe.close();
            QVERIFY(probe.remove());
            QCOMPARE(restore_test::leftovers(stick.folder()), QStringList());
        }
    }
};

QTEST_MAIN(TestDatabaseMoved)
#include "tst_database_moved.moc"

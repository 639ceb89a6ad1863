#include "app/init_db_command.h"
#include "app/login_dialog.h"
#include "app/main_frm.h"
#include "app/program_end.h"
#include "common/database_creation.h"
#include "common/schema_check.h"
#include "common/session.h"
#include "app/startup.h"
#include "platform/bar/bar.h"
#include "platform/db/connection.h"
#include "platform/dbfiles/file_rights.h"
#include "platform/db/raw_database.h"
#include "platform/dialogs/dialogs.h"
#include "disk_image.h"
#include "failing_disk.h"
#include "other_station.h"
#include "placed_program.h"
#include "station_program.h"
#include "test_db.h"
#include "ui_driver.h"
#include "waits.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vellidor;
using test::place_program;

namespace {

// Notes whether a splash window still exists when the main window is shown.
class ShowWatcher : public QObject {
public:
    bool main_shown = false;
    bool splash_alive_then = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->objectName() == QLatin1String("main_FRM") && !main_shown) {
            main_shown = true;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("frmSplash")) splash_alive_then = true;
        }
        return false;
    }
};

struct Run {
    int exit_code = -1;
    QString out;
    QString err;
};

// Starts the program placed at program and waits for it to end.
Run start(const QString& program, const QStringList& args = {},
          const std::function<void(QProcessEnvironment&)>& adjust = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (adjust) adjust(env);
    p.setProcessEnvironment(env);
    p.start(program, args);
    // Nobody answers at the terminal: a question asked reads the end of the input.
    p.closeWriteChannel();
    Run r;
    if (!p.waitForFinished(test::kWait)) {
        p.kill();
        p.waitForFinished(test::kWait);
        return r;
    }
    r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A folder of the test's own beside the built program, so the program can be given there a second
// name rather than copied.
std::unique_ptr<QTemporaryDir> folder_beside_the_program() {
    auto dir = std::make_unique<QTemporaryDir>(QCoreApplication::applicationDirPath() + "/startup-XXXXXX");
    if (!dir->isValid()) qFatal("no folder beside the program: %s", qPrintable(dir->errorString()));
    return dir;
}

// The folder the program is started from, and another folder beside it on the same disk, where a
// file its database's name leads to (or a second name of it) may lie.
struct ProgramAndElsewhere {
    std::unique_ptr<QTemporaryDir> root = folder_beside_the_program();
    QString program = QFileInfo(root->path()).canonicalFilePath() + "/program";
    QString elsewhere = QFileInfo(root->path()).canonicalFilePath() + "/elsewhere";
    ProgramAndElsewhere() {
        if (!QDir().mkdir(program) || !QDir().mkdir(elsewhere)) qFatal("cannot make the program's folders");
    }
};

// Runs the program from a folder of its own, with database (when given) written beside it.
Run run_program(const QByteArray* database, const QStringList& args = {},
                const std::function<void(QProcessEnvironment&)>& adjust = {}, bool* made_database = nullptr) {
    const auto dir = folder_beside_the_program();
    const QString program = place_program(dir->path());
    if (database) {
        QFile f(dir->filePath("data_link.db"));
        f.open(QIODevice::WriteOnly);
        f.write(*database);
    }
    const Run r = start(program, args, adjust);
    if (made_database) *made_database = QFile::exists(dir->filePath("data_link.db"));
    return r;
}

// What a folder holds, entry by entry: its kind, and for a regular file its size and a digest of its
// bytes, for a link where it leads. Only regular files are opened (a pipe would wait for a
// writer); the program placed there is left out.
QStringList held_in(const QString& folder) {
    QStringList held;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        if (name.startsWith("vellidor")) continue;
        const QString path = dir.filePath(name);
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
            held << name + " (gone)";
            continue;
        }
        QString entry = name + " mode " + QString::number(info.st_mode, 8) + " links " + QString::number(info.st_nlink);
        if (S_ISLNK(info.st_mode)) {
            entry += " -> " + QFileInfo(path).symLinkTarget();
        } else if (S_ISREG(info.st_mode)) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
            entry += " size " + QString::number(info.st_size) + " " +
                     QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
        }
        held << entry;
    }
    return held;
}

// An SQLite file of another program: it opens, but holds none of our tables.
QByteArray foreign_database() {
    QTemporaryDir dir;
    const QString path = dir.filePath("other.db");
    QFile(path).open(QIODevice::WriteOnly);
    {
        db::Connection c(path);
        c.exec("CREATE TABLE notes (id INTEGER, body TEXT)");
        c.exec("PRAGMA journal_mode=DELETE");
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A database file every member of the laboratory's group may write (0666) in a folder only its
// owner may write (0755, another user's as a member sees it), and a folder every member may write
// a backup into.
struct FileOfTheGroup {
    QTemporaryDir dir;
    QTemporaryDir out;
    QString folder = QFileInfo(dir.path()).canonicalFilePath();
    QString path = folder + "/data_link.db";
    QString target = out.filePath("backup.db");
    FileOfTheGroup() {
        create_database(path, "admin", "secret");
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
        QVERIFY(::chmod(QFile::encodeName(out.path()).constData(), 0777) == 0);
    }
};

// The files beside a database (it, its log, the log's index, ...), each with its size.
QStringList beside(const QString& file) {
    QStringList files;
    const QDir dir = QFileInfo(file).dir();
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        files << f.fileName() + " " + QString::number(f.size());
    return files;
}

// Runs mount with args: true where it mounted (the test runs as root and mounting is permitted).
bool mounted(const QStringList& args) {
    QProcess p;
    p.start("mount", args);
    return p.waitForFinished(test::kWait) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// What the process writes to its standard error while it lives, kept in a file of its own.
class ErrorOutput {
public:
    ErrorOutput() : saved_(::dup(STDERR_FILENO)) {
        if (!file_.open()) qFatal("no file for the error output");
        std::fflush(stderr);
        ::dup2(file_.handle(), STDERR_FILENO);
    }
    ~ErrorOutput() { restore(); }
    ErrorOutput(const ErrorOutput&) = delete;
    ErrorOutput& operator=(const ErrorOutput&) = delete;
    // What was written, the output given back to the process.
    QString taken() {
        restore();
        QFile written(file_.fileName());
        written.open(QIODevice::ReadOnly);
        return QString::fromUtf8(written.readAll());
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_;
};

// Unmounts what was mounted at at (where anything was) as it goes.
struct Unmount {
    QString at;
    ~Unmount() {
        if (!at.isEmpty()) QProcess::execute("umount", {at});
    }
};

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    // Every connection of the test goes through a disk the test can make fail.
    void initTestCase() { test::FailingDisk::instance(); }
    void init() { session::reset_shared_state(); }
    void cleanup() { session::reset_shared_state(); }

    void an_empty_header_table_gives_empty_header_values() {
        test::TestDatabase db;
        ShowWatcher watcher;
        qApp->installEventFilter(&watcher);
        app::Startup started = app::start_up(db.path(), {0});
        qApp->removeEventFilter(&watcher);
        QVERIFY2(started.main, qPrintable(started.error));
        const auto& s = session::shared();
        QCOMPARE(s.conn_str, db.path());
        QVERIFY(s.conn && s.conn->is_open());
        QCOMPARE(s.hospital_name, QString());
        QCOMPARE(s.lab_name, QString());
        QVERIFY(s.hospital_phone.isNull());
        QVERIFY(s.hospital_fax.isNull());
        QVERIFY(!s.can_edit);
        QVERIFY(!s.can_delete);
        QVERIFY(!s.can_edit_printed);
        QVERIFY(s.granted_rights.isEmpty());
        // The splash is gone before the main window shows, maximized.
        QVERIFY(watcher.main_shown);
        QVERIFY(!watcher.splash_alive_then);
        QVERIFY(started.main->isVisible());
        QVERIFY(started.main->windowState() & Qt::WindowMaximized);
    }

    void after_start_up_enter_presses_a_focused_button() {
        test::TestDatabase db;
        app::Startup started = app::start_up(db.path(), {0});
        QVERIFY2(started.main, qPrintable(started.error));
        QWidget window;  // any window of the program, dialog or not
        auto* button = new QPushButton(QString::fromUtf8("查询"), &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window, test::kWait));
        button->setFocus();
        QSignalSpy clicked(button, &QPushButton::clicked);
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(clicked.count(), 1);
    }

    void the_first_row_of_the_header_counts() {
        test::TestDatabase db;
        {
            db::Connection c(db.path());
            c.exec("INSERT INTO sys_gsmc (yymc, jybm, phone, fax) VALUES (?, ?, ?, ?)",
                   {"第一医院", "检验科", "0571-1234567", QVariant()});
            c.exec("INSERT INTO sys_gsmc (yymc, jybm, phone, fax) VALUES (?, ?, ?, ?)",
                   {"第二医院", "化验室", "999", "888"});
        }
        app::Startup started = app::start_up(db.path(), {0});
        QVERIFY2(started.main, qPrintable(started.error));
        const auto& s = session::shared();
        QCOMPARE(s.hospital_name, QString("第一医院"));
        QCOMPARE(s.lab_name, QString("检验科"));
        QCOMPARE(s.hospital_phone.toString(), QString("0571-1234567"));
        QVERIFY(s.hospital_fax.isNull());
    }

    void a_file_that_is_not_our_database_stops_the_start_up_in_process() {
        QTemporaryDir dir;
        const QString path = dir.filePath("data_link.db");
        {
            QFile empty(path);
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        {
            db::Connection c(path);
            c.exec("CREATE TABLE other (x TEXT)");
        }
        app::Startup started = app::start_up(path, {0});
        QVERIFY(!started.main);
        QVERIFY(started.error.contains(path));
    }

    // Each way the operating system or the disk keeps this user from the database, as a station
    // of the laboratory meets it when the file lies in a shared folder: the start-up names the file,
    // folder or disk and what was refused (never the engine's words, which go to the details, nor
    // "not found" for a file it may not reach), says what to do, and leaves every file beside the
    // database as it found it: a log or index its opening made goes again. Once the right is given
    // (the disk healed), the same start-up goes through.
    void a_database_it_may_not_open_stops_the_start_up_naming_what_and_why_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("engine");
        const QString cannot_open = "unable to open database file";
        const QString read_only = "attempt to write a readonly database";
        const QList<std::pair<const char*, QString>> rows{
            {"another member's log and index, not readable", cannot_open},
            {"another member's log and index, only readable", read_only},
            {"another user's log, no index", cannot_open},
            {"a log without its index in a folder only readable", cannot_open},
            {"no log, in a folder only readable", read_only},
            {"a folder it may not enter", cannot_open},
            {"a file it may not read", cannot_open},
            {"a file it may only read", read_only},
            {"a file opened for reading alone", read_only},
            {"a folder where no file is made", read_only},
            {"a full disk, no log or index yet", "disk I/O error"},
            {"a disk that makes no file", cannot_open},
        };
        for (const auto& [kind, engine] : rows) QTest::newRow(kind) << QString(kind) << engine;
    }
    void a_database_it_may_not_open_stops_the_start_up_naming_what_and_why() {
        QFETCH(QString, kind);
        QFETCH(QString, engine);
        test::TestDatabase db;
        const QString path = db.path();
        const QString file = QFileInfo(path).canonicalFilePath();
        const QString folder = QFileInfo(file).absolutePath();
        const auto shown = [](const QString& p) { return QDir::toNativeSeparators(p); };
        const QString log = shown(file + "-wal");
        const QString index = shown(file + "-shm");
        const auto name_of = [](const QString& name, uint id) { return name.isEmpty() ? QString::number(id) : name; };
        const QFileInfo db_info(file);
        const QString group = name_of(db_info.group(), db_info.groupId());
        test::FailingDisk& disk = test::FailingDisk::instance();
        std::unique_ptr<test::OtherStation> other;
        // Another OS user's station made the log files (where the test may give files away: as
        // root), of that user's own group; else they stay this user's.
        const auto made_by_another_user = [&](const QStringList& files) {
            bool given = true;
            for (const QString& f : files)
                given = ::chown(QFile::encodeName(f).constData(), 64999, 64999) == 0 && given;
            return given;
        };
        const auto another_users = [&](const QStringList& files, const QString& right) {
            const bool given = made_by_another_user(files);
            QStringList named;
            for (const QString& f : files) named << shown(f);
            const QString they = files.size() > 1 ? "它们" : "它";
            QString text = "日志文件 " + named.join(" 和 ") + " 没有" + right + "权限";
            if (!given) return text + "。\n请让系统管理员给本用户加上" + (files.size() > 1 ? "这些文件" : "该文件") + "的读取和写入权限";
            const QFileInfo made(files.first());
            const QString who =
                name_of(made.owner(), made.ownerId()) + "（组 " + name_of(made.group(), made.groupId()) + "）";
            return text + "，" + they + "属于另一个系统用户 " + who + "，不属于数据库文件的组 " + group +
                   "。\n请让系统管理员把使用本程序的系统用户都加入组 " + group + "，设置文件夹 " + shown(folder) +
                   " 让其中新建的文件都属于该组（chmod g+s " + shown(folder) + "），并把" +
                   (files.size() > 1 ? "这些日志文件" : "该日志文件") + "改为组 " + group + " 可读写（chgrp " + group + " " +
                   named.join(" ") + "；chmod g+rw " + named.join(" ") + "）";
        };
        const auto empty_log = [&] { QVERIFY(QFile(file + "-wal").open(QIODevice::WriteOnly)); };
        QString expected;
        int refused = 0;
        int code = SQLITE_OK;
        if (kind.startsWith("another member's")) {
            other = std::make_unique<test::OtherStation>(path);
            QCOMPARE(other->rows("SELECT count(*) FROM wq_pass"), QStringList{"1"});
            const bool readable = kind.endsWith("only readable");
            expected = another_users({file + "-wal", file + "-shm"}, readable ? "写入" : "读取");
            const auto right = readable ? test::FailingDisk::Right::MayOnlyRead : test::FailingDisk::Right::MayNotRead;
            for (const char* suffix : {"-wal", "-shm"}) disk.deny(path + suffix, right);
        } else if (kind == "another user's log, no index") {
            empty_log();
            expected = another_users({file + "-wal"}, "读取");
            disk.deny(path + "-wal", test::FailingDisk::Right::MayNotRead);
        } else if (kind == "a log without its index in a folder only readable") {
            empty_log();
            disk.deny(folder, test::FailingDisk::Right::MayOnlyRead);
            expected = "文件夹 " + shown(folder) + " 没有写入权限，不能在其中建立读取日志文件 " + log + " 所需的 " + index +
                       "。\n请让系统管理员给本用户加上该文件夹的写入权限";
        } else if (kind == "no log, in a folder only readable") {
            disk.deny(folder, test::FailingDisk::Right::MayOnlyRead);
            expected = "文件夹 " + shown(folder) + " 没有写入权限，不能在其中建立数据库的日志文件 " + log +
                       "。\n请让系统管理员给本用户加上该文件夹的写入权限";
        } else if (kind == "a folder it may not enter") {
            disk.deny(folder, test::FailingDisk::Right::MayNotEnter);
            expected = "文件夹 " + shown(folder) + " 没有读取权限（本用户不能进入该文件夹）。\n请让系统管理员给本用户加上进入该文件夹的权限";
        } else if (kind == "a file it may not read") {
            disk.deny(path, test::FailingDisk::Right::MayNotRead);
            expected = "文件 " + shown(file) + " 没有读取权限。\n请让系统管理员给本用户加上该文件的读取和写入权限";
        } else if (kind == "a file it may only read") {
            disk.deny(path, test::FailingDisk::Right::MayOnlyRead);
            expected = "文件 " + shown(file) + " 没有写入权限。\n请让系统管理员给本用户加上该文件的写入权限";
        } else if (kind == "a file opened for reading alone") {
            refused = test::FailingDisk::ReadOnlyFiles;
            code = SQLITE_READONLY;
            expected = "文件 " + shown(file) + " 没有写入权限。\n请让系统管理员给本用户加上该文件的写入权限";
        } else if (kind == "a folder where no file is made") {
            refused = test::FailingDisk::ReadOnlyFolder;
            code = SQLITE_READONLY;
            expected = "文件夹 " + shown(folder) + " 没有写入权限，不能在其中建立数据库的日志文件 " + log +
                       "。\n请让系统管理员给本用户加上该文件夹的写入权限";
        } else if (kind == "a full disk, no log or index yet") {
            refused = test::FailingDisk::Writes | test::FailingDisk::IndexGrowth;
            code = SQLITE_FULL;
            expected = "文件夹 " + shown(folder) + " 所在的磁盘已满，不能建立或写入数据库的日志文件 " + log + " 和 " + index +
                       "。\n请在该磁盘上腾出空间";
        } else {
            refused = test::FailingDisk::NewFiles;
            code = SQLITE_CANTOPEN;
            expected = "读写文件夹 " + shown(folder) + " 中的数据库文件或它的日志文件时磁盘出错（" +
                       QString::fromLocal8Bit(std::strerror(EIO)) + "）。\n请检查该磁盘";
        }
        const QStringList before = beside(file);

        app::Startup started;
        if (refused) {
            QVERIFY(disk.refusing(refused, code, [&] { started = app::start_up(path, {0}); }) > 0);
        } else {
            started = app::start_up(path, {0});
            QVERIFY(disk.refusals() > 0);
            disk.heal();
        }
        QVERIFY(!started.main);
        QVERIFY(!session::shared().conn);
        QCOMPARE(started.error, "不能打开数据库 " + path + "：\n" + expected + "，然后重新启动程序。");
        QVERIFY2(!started.error.contains(engine), qPrintable(started.error));
        QVERIFY2(started.details.contains(engine), qPrintable(started.details));
        QCOMPARE(beside(file), before);
        if (other) other->exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0001', '内科', '无')");

        session::reset_shared_state();
        const app::Startup again = app::start_up(path, {0});
        QVERIFY2(again.main, qPrintable(again.error));
        if (!other) return;
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '外科', '无')");
        QCOMPARE(other->rows("SELECT bmmc FROM sys_bmsz ORDER BY rowid"), (QStringList{"内科", "外科"}));
    }

    // A member of the laboratory's group who may write the database file (0666) but not its folder
    // (0755, another user's) opens it, to start or to back it up, in the moment the last station
    // on the file closes: the log and its index that station removed (gone here by the time this
    // station's read opens the index) are to be made again, which this user may not do there. It
    // is told the folder's missing write right and what to do, never a disk that failed; nothing
    // is left beside the file, and the owner, who may write the folder, then opens it and reads it.
    void a_folder_a_member_may_not_write_is_named_as_the_last_station_closes_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("the start") << "start";
        QTest::newRow("a backup") << "backup";
    }
    void a_folder_a_member_may_not_write_is_named_as_the_last_station_closes() {
        QFETCH(QString, command);
        const FileOfTheGroup group;
        const QString& folder = group.folder;
        const QString& path = group.path;
        const QString& target = group.target;
        auto last = std::make_unique<db::Connection>(path);
        QVERIFY(QFileInfo::exists(path + "-wal") && QFileInfo::exists(path + "-shm"));

        QStringList arguments{command, path};
        if (command == "backup") arguments << target;
        test::StationProgram member(arguments + QStringList{"--pause-at", "index"}, test::kSecondMember);
        QCOMPARE(member.next_line(), QString("paused index"));
        last.reset();
        QFile::remove(path + "-wal");
        QFile::remove(path + "-shm");
        member.say();
        const QString shown = QDir::toNativeSeparators(path);
        QCOMPARE(member.next_line(), "failed 不能打开数据库：文件夹 " + QDir::toNativeSeparators(folder) +
                                         " 没有写入权限，不能在其中建立数据库的日志文件 " + shown +
                                         "-wal。\\n请让系统管理员给本用户加上该文件夹的写入权限。");
        QCOMPARE(member.finish(), 4);
        QCOMPARE(beside(path), QStringList{"data_link.db " + QString::number(QFileInfo(path).size())});
        QVERIFY(!QFileInfo::exists(target));
        db::Connection owner(path);
        QCOMPARE(owner.scalar("SELECT count(*) FROM wq_pass").toInt(), 1);
    }

    // The member's opening finds the index gone as it opens it (the last station has closed the
    // file, removing the log and its index), cannot make it in the folder, and by the time it asks
    // why, the owner's station has opened the file again and made both anew. One was gone, and the
    // folder's right is why it could not be made: never a disk that failed. The opening then looks
    // again and uses the log files as they now lie; it starts (or backs up) beside the owner.
    void a_log_made_again_as_a_member_asks_why_is_used_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("the start") << "start";
        QTest::newRow("a backup") << "backup";
    }
    void a_log_made_again_as_a_member_asks_why_is_used() {
        QFETCH(QString, command);
        const FileOfTheGroup group;
        const QString& path = group.path;
        const QString& target = group.target;
        auto last = std::make_unique<db::Connection>(path);

        QStringList arguments{command, path};
        if (command == "backup") arguments << target;
        test::StationProgram member(arguments + QStringList{"--pause-at", "index rights"}, test::kSecondMember);
        QCOMPARE(member.next_line(), QString("paused index"));
        last.reset();
        QFile::remove(path + "-wal");
        QFile::remove(path + "-shm");
        member.say();
        QCOMPARE(member.next_line(), QString("paused rights"));
        last = std::make_unique<db::Connection>(path);
        QVERIFY(QFileInfo::exists(path + "-wal") && QFileInfo::exists(path + "-shm"));
        member.say();
        QCOMPARE(member.next_line(), QString(command == "start" ? "started" : "done"));
        QCOMPARE(member.finish(), 0);
        if (command == "backup") QCOMPARE(db::Connection(target).scalar("SELECT count(*) FROM wq_pass").toInt(), 1);
        QCOMPARE(last->scalar("PRAGMA integrity_check").toString(), QString("ok"));
        QCOMPARE(last->scalar("SELECT count(*) FROM wq_pass").toInt(), 1);
    }

    // The same, as it falls out without a pause: a member of the group starts again and again while
    // the owner's station, the last on the file, closes at moments spread over the member's
    // opening, removing the log and its index as the member looks for them, opens them or reads
    // them, and opens it again a moment later. Each start either opens the file (it found the log
    // files there, or there again) or is told the folder's missing write right; never a disk that
    // failed. The owner reads the file whole.
    void a_folder_a_member_may_not_write_is_named_in_every_race() {
        QTemporaryDir dir;
        const QString top = QFileInfo(dir.path()).canonicalFilePath();
        QVERIFY(::chmod(QFile::encodeName(top).constData(), 0755) == 0);
        const QString made = top + "/made.db";
        create_database(made, "admin", "secret");
        int started = 0;
        int told = 0;
        for (int run = 0; run < 40; ++run) {
            const QString folder = top + QString("/run%1").arg(run);
            QVERIFY(QDir().mkdir(folder));
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
            const QString path = folder + "/data_link.db";
            QVERIFY(QFile::copy(made, path));
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
            auto last = std::make_unique<db::Connection>(path);
            test::StationProgram member({"start", path, "--pause-at", "begin"}, test::kSecondMember);
            QCOMPARE(member.next_line(), QString("paused begin"));
            member.say();
            // From at once to past the member's first read, a moment later each run; in the later
            // runs the owner opens the file again (making the log files anew) at once or a moment
            // after, as the member may be asking why it could not make them.
            std::this_thread::sleep_for(std::chrono::microseconds((run % 20) * 150));
            last.reset();
            if (run >= 20) {
                std::this_thread::sleep_for(std::chrono::microseconds((run % 4) * 400));
                last = std::make_unique<db::Connection>(path);
            }
            const QString said = member.next_line();
            const QString shown = QDir::toNativeSeparators(path);
            if (said == "started") {
                ++started;
                QCOMPARE(member.finish(), 0);
            } else {
                ++told;
                QCOMPARE(said, "failed 不能打开数据库：文件夹 " + QDir::toNativeSeparators(folder) +
                                   " 没有写入权限，不能在其中建立数据库的日志文件 " + shown +
                                   "-wal。\\n请让系统管理员给本用户加上该文件夹的写入权限。");
                QCOMPARE(member.finish(), 4);
            }
            if (!last) last = std::make_unique<db::Connection>(path);
            QCOMPARE(last->scalar("PRAGMA integrity_check").toString(), QString("ok"));
            QCOMPARE(last->scalar("SELECT count(*) FROM wq_pass").toInt(), 1);
        }
        qInfo("%d starts opened the file, %d were told the folder's right", started, told);
    }

    // Where the log or its index is another OS user's and only one of them is refused, that one is
    // named; the same words reach a window opened then, as every opening of the file checks it.
    void a_station_that_cannot_write_one_log_file_names_it_data() {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("the log") << "-wal";
        QTest::newRow("the log's index") << "-shm";
    }
    void a_station_that_cannot_write_one_log_file_names_it() {
        QFETCH(QString, suffix);
        test::TestDatabase db;
        test::OtherStation other(db.path());
        QCOMPARE(other.rows("SELECT count(*) FROM wq_pass"), QStringList{"1"});
        test::FailingDisk& disk = test::FailingDisk::instance();
        disk.deny(db.path() + suffix, test::FailingDisk::Right::MayOnlyRead);
        const app::Startup started = app::start_up(db.path(), {0});
        QString opened_later;
        try {
            db::Connection later(db.path());
        } catch (const db::DbError& e) {
            opened_later = e.description();
        }
        disk.heal();
        QVERIFY(!started.main);
        const QString named = QDir::toNativeSeparators(QFileInfo(db.path()).canonicalFilePath() + suffix);
        QCOMPARE(started.error, "不能打开数据库 " + db.path() + "：\n日志文件 " + named +
                                    " 没有写入权限。\n请让系统管理员给本用户加上该文件的读取和写入权限，然后重新启动程序。");
        QCOMPARE(opened_later, "不能打开数据库：日志文件 " + named + " 没有写入权限。\n请让系统管理员给本用户加上该文件的读取和写入权限。");
    }

    // A station that may write is never refused, whatever another station is doing: reading (a
    // backup) holds its start-up up not at all; holding the write lock (a save, a tidy-up) it waits
    // for, as any write waits, since only with the lock does the engine tell whether this user
    // may write, and it starts once the lock is released.
    void a_station_that_may_write_starts_whatever_another_does_data() {
        QTest::addColumn<bool>("writing");
        QTest::newRow("another station holds the write lock") << true;
        QTest::newRow("another station reads (a backup)") << false;
    }
    void a_station_that_may_write_starts_whatever_another_does() {
        QFETCH(bool, writing);
        test::TestDatabase db;
        test::OtherStation other(db.path());
        if (writing) other.hold_write_lock();
        else other.exec("BEGIN");
        if (!writing) QCOMPARE(other.rows("SELECT count(*) FROM wq_pass"), QStringList{"1"});
        int waits = 0;
        db::test_seam::set_busy_wait_turn([&](int) {
            if (waits++ == 0 && writing) other.release();
        });
        const app::Startup started = app::start_up(db.path(), {0});
        db::test_seam::set_busy_wait_turn({});
        QVERIFY2(started.main, qPrintable(started.error));
        QCOMPARE(waits > 0, writing);
        if (!writing) other.exec("COMMIT");
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '外科', '无')");
        QCOMPARE(other.rows("SELECT bmmc FROM sys_bmsz"), QStringList{"外科"});
    }

    // A start that cannot learn whether this user may write, since another station holds the
    // write lock past the busy timeout, is not let in to fail at its first save: it is told the
    // file is busy, and leaves every file as it found it.
    void a_start_kept_from_the_write_lock_is_refused_as_busy() {
        test::TestDatabase db;
        test::OtherStation other(db.path());
        other.hold_write_lock();
        const QString file = QFileInfo(db.path()).canonicalFilePath();
        const QStringList before = beside(file);
        const int timeout = db::busy_timeout();
        db::set_busy_timeout(50);
        const app::Startup started = app::start_up(db.path(), {0});
        db::set_busy_timeout(timeout);
        other.release();
        QVERIFY(!started.main);
        QVERIFY(!session::shared().conn);
        QCOMPARE(started.error, "不能打开数据库 " + db.path() + "：\n" + QString::fromUtf8(db::kBusySentence));
        QCOMPARE(beside(file), before);
    }

    // Members of one group starting together: the first to open the file makes the log and its
    // index with its own umask and gives them the database file's permissions just after. A
    // station that meets them in between (another user's, and not yet writable for it) looks again
    // and starts once they are settled, or once they are gone with the station that made them;
    // one that finds them settled for good as another's it may not write is refused,
    // naming them.
    void log_files_made_at_another_station_a_moment_ago_are_looked_at_again_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("settled_at");  // the turn at which they are settled; -1: never
        QTest::newRow("the index given its permissions a moment later") << "index" << 0;
        QTest::newRow("the log and index gone again as their maker closes") << "gone" << 0;
        QTest::newRow("the log and index still being made for a while") << "being made" << 1;
        QTest::newRow("another's log left with other permissions") << "being made" << -1;
    }
    void log_files_made_at_another_station_a_moment_ago_are_looked_at_again() {
        QFETCH(QString, kind);
        QFETCH(int, settled_at);
        test::TestDatabase db;
        const QString file = QFileInfo(db.path()).canonicalFilePath();
        test::FailingDisk& disk = test::FailingDisk::instance();
        std::unique_ptr<test::OtherStation> other;
        const QStringList logs{file + "-wal", file + "-shm"};
        const QFileDevice::Permissions db_mode = QFile::permissions(file);
        if (kind == "index" || kind == "gone") {
            other = std::make_unique<test::OtherStation>(db.path());
            QCOMPARE(other->rows("SELECT count(*) FROM wq_pass"), QStringList{"1"});
            disk.deny(file + "-shm", test::FailingDisk::Right::MayOnlyRead);
        } else {
            // Made, empty, with the maker's umask, not yet the database file's permissions.
            for (const QString& f : logs) {
                QFile made(f);
                QVERIFY(made.open(QIODevice::WriteOnly));
                QVERIFY(made.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
                disk.deny(f, test::FailingDisk::Right::MayNotRead);
            }
            QVERIFY(QFile::permissions(logs.first()) != db_mode);
        }
        QList<int> turns;
        db::test_seam::set_log_files_turn([&](int turn) {
            turns << turn;
            if (turn != settled_at) return;
            if (kind == "gone") {
                other.reset();
                QVERIFY(!QFileInfo::exists(logs.first()) && !QFileInfo::exists(logs.last()));
            }
            for (const QString& f : logs) QFile::setPermissions(f, db_mode);
            disk.heal();
        });
        const app::Startup started = app::start_up(db.path(), {0});
        db::test_seam::set_log_files_turn({});
        disk.heal();
        if (settled_at < 0) {
            QVERIFY(!started.main);
            QVERIFY2(started.error.startsWith("不能打开数据库 " + db.path() + "：\n日志文件 " + QDir::toNativeSeparators(logs.first())),
                     qPrintable(started.error));
            QVERIFY(turns.size() > 1);
            return;
        }
        QVERIFY2(started.main, qPrintable(started.error));
        QCOMPARE(turns.last(), settled_at);
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '外科', '无')");
        if (other) QCOMPARE(other->rows("SELECT bmmc FROM sys_bmsz"), QStringList{"外科"});
    }

    // The look again judges each log file in one state: one that its maker removes as it closes the
    // file, in the moment between the look and the question of its right, counts as gone, and the
    // start goes in with logs of its own, never refused for files that are no longer there.
    void a_log_file_gone_while_its_right_is_asked_counts_as_gone_data() {
        QTest::addColumn<QStringList>("refused");  // what the other station's log files refuse this user
        QTest::addColumn<QString>("asked");        // the one gone while its right is asked
        QTest::newRow("the log") << QStringList{"-wal", "-shm"} << "-wal";
        QTest::newRow("the log's index") << QStringList{"-shm"} << "-shm";
    }
    void a_log_file_gone_while_its_right_is_asked_counts_as_gone() {
        QFETCH(QStringList, refused);
        QFETCH(QString, asked);
        test::TestDatabase db;
        const QString file = QFileInfo(db.path()).canonicalFilePath();
        auto other = std::make_unique<test::OtherStation>(db.path());
        QCOMPARE(other->rows("SELECT count(*) FROM wq_pass"), QStringList{"1"});
        test::FailingDisk& disk = test::FailingDisk::instance();
        for (const QString& suffix : refused) disk.deny(file + suffix, test::FailingDisk::Right::MayOnlyRead);
        bool closed = false;
        db::test_seam::set_log_files_turn([&](int turn) {
            if (turn != 0) return;
            disk.when_asked(file + asked, [&] {
                other.reset();
                disk.heal();
                closed = !QFileInfo::exists(file + "-wal") && !QFileInfo::exists(file + "-shm");
            });
        });
        const app::Startup started = app::start_up(db.path(), {0});
        db::test_seam::set_log_files_turn({});
        disk.heal();
        QVERIFY(closed);
        QVERIFY2(started.main, qPrintable(started.error));
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '外科', '无')");
        session::reset_shared_state();
        QCOMPARE(test::OtherStation(db.path()).rows("SELECT bmmc FROM sys_bmsz"), QStringList{"外科"});
    }

    // What lies at the database's name or beside it and cannot be a database's file is refused
    // as what it is, naming it, before anything is written: the file keeps its bytes and nothing
    // is made beside it. The engine's words, where there are any, go to the details.
    void a_file_that_cannot_be_the_database_is_named_and_left_as_it_was_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a file of no bytes") << "empty";
        QTest::newRow("a text file") << "text";
        QTest::newRow("another program's database") << "foreign";
        QTest::newRow("a database whose tables cannot be read") << "damaged";
        QTest::newRow("a folder in place of the database") << "folder";
        QTest::newRow("a folder in place of the log") << "-wal";
        QTest::newRow("a folder in place of the log's index") << "-shm";
    }
    void a_file_that_cannot_be_the_database_is_named_and_left_as_it_was() {
        QFETCH(QString, kind);
        test::TestDatabase db;
        const QString path = db.path();
        const QString file = QFileInfo(path).canonicalFilePath();
        const QString shown = QDir::toNativeSeparators(file);
        const QString restore = "请让系统管理员用数据库的备份替换该文件";
        QString expected;
        const auto rewrite = [&](const QByteArray& bytes) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        };
        if (kind == "empty") {
            rewrite({});
            expected = "数据库文件 " + shown + " 是空文件（0 字节），不是本程序的数据库。\n" + restore;
        } else if (kind == "text") {
            rewrite("姓名,结果\n张三,5.6\n");
            expected = "文件 " + shown + " 不是本程序的数据库（它不是数据库文件）。\n" + restore;
        } else if (kind == "foreign") {
            // An SQLite file of another program, kept with a rollback journal: the start must not
            // switch it to the program's log before it finds none of the program's tables.
            QFile::remove(file);
            {
                QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "another_program");
                other.setDatabaseName(file);
                QVERIFY(other.open());
                QVERIFY(QSqlQuery(other).exec("CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT)"));
                QVERIFY(QSqlQuery(other).exec("INSERT INTO notes(text) VALUES ('x')"));
                other.close();
            }
            QSqlDatabase::removeDatabase("another_program");
            expected = "文件 " + shown + " 不是本程序的数据库（其中没有本程序的数据表）。\n" + restore;
        } else if (kind == "damaged") {
            // The program's own file with its first page's list of tables overwritten, as a bad
            // sector leaves it: its header still says SQLite.
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(100));
            f.write(QByteArray(3000, '\xA5'));
            f.close();
            expected = "数据库文件 " + shown + " 已损坏，不能读出其中的数据表。\n" + restore;
        } else if (kind == "folder") {
            QVERIFY(QFile::remove(file));
            QVERIFY(QDir().mkdir(file));
            expected = "数据库文件 " + shown + " 是一个文件夹，不是文件。\n请让系统管理员移走该文件夹，把数据库文件放在该位置";
        } else {
            QVERIFY(QDir().mkdir(file + kind));
            expected = "数据库的日志文件 " + shown + kind + " 的位置上是一个文件夹，不是文件。\n"
                       "请让系统管理员移走或改名该文件夹，程序会重新建立日志文件";
        }
        const QStringList before = beside(file);
        const auto bytes_of = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(not a file)");
        };
        const QByteArray bytes = bytes_of();
        const app::Startup started = app::start_up(path, {0});
        QVERIFY(!started.main);
        QVERIFY(!session::shared().conn);
        QCOMPARE(started.error, "不能打开数据库 " + path + "：\n" + expected + "，然后重新启动程序。");
        QVERIFY2(!started.error.contains("SQLite") && !started.error.contains("Unable"), qPrintable(started.error));
        QVERIFY(!started.details.isEmpty());
        QCOMPARE(beside(file), before);
        QCOMPARE(bytes_of(), bytes);
    }

    // A database on a file system mounted for reading alone is refused as that, not as a right
    // an administrator could add. Mounting needs root; elsewhere the test is skipped.
    void a_database_on_a_read_only_mount_is_told_so() {
        QTemporaryDir dir;
        const QString mount = dir.filePath("mounted");
        QVERIFY(QDir().mkdir(mount));
        if (!mounted({"-t", "tmpfs", "-o", "size=4m", "tmpfs", mount})) QSKIP("mounting a file system is not permitted here");
        const Unmount unmount{mount};
        const QString path = mount + "/data_link.db";
        {
            test::TestDatabase made;
            QVERIFY(QFile::copy(made.path(), path));
        }
        if (!mounted({"-o", "remount,ro", mount})) QSKIP("remounting a file system read-only is not permitted here");
        const app::Startup started = app::start_up(path, {0});
        QVERIFY(!started.main);
        QCOMPARE(started.error, "不能打开数据库 " + path + "：\n数据库文件 " + QDir::toNativeSeparators(path) +
                                    " 所在的文件系统是只读挂载的，不能写入。\n请让系统管理员把该文件系统重新挂载为可读写，"
                                    "或把数据库文件放到可以写入的磁盘上，然后重新启动程序。");
    }

    // A file an earlier version wrote (the layout before the copy's notes), on a disk with little
    // space left: wherever bringing it forward meets the full disk (a statement, a commit, the
    // deletion log, the log's index growing), the start is refused as a full disk, naming its folder
    // and what to do, never as a refused save of something typed; what it made stands whole (the
    // file passes its integrity check), and once space is freed the next start opens it whole,
    // every row kept.
    void an_older_file_on_a_full_disk_is_told_as_a_full_disk_data() {
        QTest::addColumn<int>("free_kib");
        for (const int kib : {16, 64, 128, 256, 368, 448, 1024, 4096})
            QTest::newRow(qPrintable(QString("%1 KiB free").arg(kib))) << kib;
    }
    void an_older_file_on_a_full_disk_is_told_as_a_full_disk() {
        QFETCH(int, free_kib);
        QTemporaryDir dir;
        const QString mount = QFileInfo(dir.path()).canonicalFilePath() + "/disk";
        QVERIFY(QDir().mkdir(mount));
        if (!mounted({"-t", "tmpfs", "-o", "size=32m", "tmpfs", mount})) QSKIP("mounting a file system is not permitted here");
        const Unmount unmount{mount};
        const QString path = mount + "/data_link.db";
        {
            QFile made(QFINDTESTDATA("../data/earlier-databases/bdc8556.db.qz"));
            QVERIFY(made.open(QIODevice::ReadOnly));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(qUncompress(made.readAll()));
        }
        const auto rows = [&path] {
            const db::RawDatabase file(path, SQLITE_OPEN_READONLY, "test");
            QStringList counts;
            for (const QString& table : file.column("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))
                if (!table.startsWith("sqlite_"))
                    counts << table + " " + file.column("SELECT count(*) FROM " + db::quoted_name(table)).value(0);
            return counts;
        };
        const QStringList before = rows();
        // The rest of the disk taken by another file, but for free_kib.
        const QString filler = mount + "/filler";
        {
            struct statvfs disk {};
            QVERIFY(::statvfs(QFile::encodeName(mount).constData(), &disk) == 0);
            const qint64 free_bytes = qint64(disk.f_bavail) * qint64(disk.f_frsize);
            QFile fill(filler);
            QVERIFY(fill.open(QIODevice::WriteOnly));
            const QByteArray block(1 << 20, '\0');
            for (qint64 left = free_bytes - qint64(free_kib) * 1024; left > 0; left -= block.size())
                QVERIFY(fill.write(block.constData(), std::min<qint64>(left, block.size())) > 0);
        }

        const app::Startup started = app::start_up(path, {0});
        const QString shown = QDir::toNativeSeparators(path);
        if (!started.main) {
            QCOMPARE(started.error, "不能打开数据库 " + path + "：\n文件夹 " + QDir::toNativeSeparators(mount) +
                                        " 所在的磁盘已满，不能建立或写入数据库的日志文件 " + shown + "-wal 和 " + shown +
                                        "-shm。\n请在该磁盘上腾出空间，然后重新启动程序。");
        }
        // A disk with this little room takes the older file's bringing forward only in part.
        if (free_kib <= 256) QVERIFY2(!started.main, "the start fitted in the room left");
        session::reset_shared_state();
        QCOMPARE(db::RawDatabase(path, SQLITE_OPEN_READONLY, "test").column("PRAGMA integrity_check"), QStringList("ok"));

        QVERIFY(QFile::remove(filler));
        const app::Startup again = app::start_up(path, {0});
        QVERIFY2(again.main, qPrintable(again.error));
        QVERIFY(judge_schema(db::RawStatements(db::handle_of(session::conn().database()), "test")).isEmpty());
        session::reset_shared_state();
        const QStringList after = rows();
        for (const QString& kept : before) QVERIFY2(after.contains(kept), qPrintable(kept));
    }

    // A file to which a database administrator added an index, a view, a trigger or a column, or
    // in which one of the program's indexes was defined otherwise, is refused at the start, and the
    // words name each thing and give the statements that take them away, in an order they run in
    // (triggers, views and indexes before the columns they name; names quoted where a person's
    // typing needs it), and the program's own, made again once gone. The program takes nothing
    // away itself; once the administrator has run the statements given, the program starts on the
    // file, every row kept, its own index as the program defines it.
    void a_database_administrators_additions_are_named_with_how_to_take_them_away_data() {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("why");
        QTest::addColumn<QString>("statements");
        QTest::addColumn<QString>("remade");
        QTest::newRow("an index") << QStringList{"CREATE INDEX dba_ix ON sh_ggjy_h (hzxm)"}
                                  << "含有本系统没有的索引 dba_ix" << "DROP INDEX dba_ix;" << "";
        QTest::newRow("a unique index") << QStringList{"CREATE UNIQUE INDEX dba_uq ON sys_bmsz (bmbh)"}
                                        << "含有本系统没有的索引 dba_uq" << "DROP INDEX dba_uq;" << "";
        QTest::newRow("a view") << QStringList{"CREATE VIEW dba_v AS SELECT hzxm FROM sh_ggjy_h"}
                                << "含有本系统没有的视图 dba_v" << "DROP VIEW dba_v;" << "";
        QTest::newRow("a trigger") << QStringList{"CREATE TRIGGER dba_t AFTER INSERT ON sh_ggjy_h BEGIN DELETE FROM wq_pass; END"}
                                   << "含有本系统没有的触发器 dba_t" << "DROP TRIGGER dba_t;" << "";
        QTest::newRow("a column") << QStringList{"ALTER TABLE sh_ggjy_h ADD COLUMN dba_note TEXT"}
                                  << "表 sh_ggjy_h 有本系统没有的列 dba_note" << "ALTER TABLE sh_ggjy_h DROP COLUMN dba_note;" << "";
        QTest::newRow("one of the program's indexes defined otherwise")
            << QStringList{"DROP INDEX ix_sh_ggjy_b_jydh", "CREATE UNIQUE INDEX ix_sh_ggjy_b_jydh ON sh_ggjy_B (jydh, xc)"}
            << "索引 ix_sh_ggjy_b_jydh 的定义与本系统不同" << "DROP INDEX ix_sh_ggjy_b_jydh;"
            << "；删除后，本程序在打开数据库时按本系统的定义重新建立索引 ix_sh_ggjy_b_jydh";
        QTest::newRow("all of them at once")
            << QStringList{"ALTER TABLE consolidation_pending ADD COLUMN 备注 TEXT",
                           "ALTER TABLE sh_ggjy_h ADD COLUMN dba_note TEXT",
                           "ALTER TABLE sh_ggjy_h ADD COLUMN \"order\" INTEGER DEFAULT 0",
                           "CREATE INDEX \"order\" ON sh_ggjy_h (\"order\", dba_note)",
                           "CREATE VIEW dba_v AS SELECT dba_note FROM sh_ggjy_h",
                           "CREATE TRIGGER dba_t AFTER UPDATE OF 备注 ON consolidation_pending BEGIN SELECT 1; END",
                           "DROP INDEX ix_sh_ggjy_b_jydh",
                           "CREATE INDEX ix_sh_ggjy_b_jydh ON sh_ggjy_B (xc)"}
            << "含有本系统没有的索引 order、视图 dba_v、触发器 dba_t，表 sh_ggjy_h 有本系统没有的列 dba_note、order，"
               "表 consolidation_pending 有本系统没有的列 备注，索引 ix_sh_ggjy_b_jydh 的定义与本系统不同"
            << "DROP TRIGGER dba_t; DROP VIEW dba_v; DROP INDEX ix_sh_ggjy_b_jydh; DROP INDEX \"order\"; "
               "ALTER TABLE sh_ggjy_h DROP COLUMN dba_note; ALTER TABLE sh_ggjy_h DROP COLUMN \"order\"; "
               "ALTER TABLE consolidation_pending DROP COLUMN \"备注\";"
            << "；删除后，本程序在打开数据库时按本系统的定义重新建立索引 ix_sh_ggjy_b_jydh";
    }
    void a_database_administrators_additions_are_named_with_how_to_take_them_away() {
        QFETCH(QStringList, changes);
        QFETCH(QString, why);
        QFETCH(QString, statements);
        QFETCH(QString, remade);
        test::TestDatabase db;
        const QString path = db.path();
        {
            db::Connection c(path);
            c.exec("INSERT INTO sh_ggjy_h (jydh, hzxm, bgrq) VALUES ('SB0403120001', '张三', '2004-03-12 08:00:00')");
            for (const QString& sql : changes) c.exec(sql);
        }
        const auto schema = [&path] {
            return db::RawDatabase(path, SQLITE_OPEN_READONLY, "test")
                .column("SELECT type || ' ' || name || ' ' || sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY name");
        };
        const QStringList before = schema();

        const app::Startup refused = app::start_up(path, {0});
        QVERIFY(!refused.main);
        const QString shown = QDir::toNativeSeparators(QFileInfo(path).canonicalFilePath());
        QCOMPARE(refused.error, "不能打开数据库 " + path + "：\n文件 " + shown + " 不是本程序的数据库（" + why +
                                    "）。\n请让数据库管理员在该数据库中执行 " + statements + " 删除上述内容（本程序不会自行删除" +
                                    remade + "），然后重新启动程序。");
        session::reset_shared_state();
        QCOMPARE(schema(), before);

        // The administrator runs what the words give.
        const QString given = refused.error.section("执行 ", 1).section(" 删除上述内容", 0, 0);
        {
            const db::RawDatabase administrator(path, SQLITE_OPEN_READWRITE, "test");
            QVERIFY2(sqlite3_exec(administrator.handle(), given.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK,
                     qPrintable(administrator.error()));
        }
        const app::Startup started = app::start_up(path, {0});
        QVERIFY2(started.main, qPrintable(started.error));
        QCOMPARE(session::conn().scalar("SELECT hzxm FROM sh_ggjy_h WHERE jydh = 'SB0403120001'").toString(), QString("张三"));
        QCOMPARE(session::conn().scalar("SELECT sql FROM sqlite_master WHERE name = 'ix_sh_ggjy_b_jydh'").toString(),
                 QString("CREATE INDEX ix_sh_ggjy_b_jydh ON sh_ggjy_B (jydh)"));
        session::reset_shared_state();
    }

    // A database behind a folder this user may not enter cannot be seen, yet it is not missing:
    // the start-up does not send the user to create it.
    void a_database_it_cannot_see_is_not_said_to_be_missing() {
        test::TestDatabase db;
        const QString folder = QFileInfo(QFileInfo(db.path()).canonicalFilePath()).absolutePath();
        test::FailingDisk& disk = test::FailingDisk::instance();
        disk.deny(folder, test::FailingDisk::Right::MayNotEnter);
        const std::optional<QString> closed = db::folder_not_entered(db.path());
        disk.heal();
        QCOMPARE(closed, std::optional<QString>(folder));
        QCOMPARE(db::folder_not_entered(db.path()), std::nullopt);
        const QString missing = QFileInfo(db.path()).absolutePath() + "/no-such-folder/data_link.db";
        QCOMPARE(db::folder_not_entered(missing), std::nullopt);
    }

    // No empty database is left behind where the file was missing: the next start must still
    // point at the creation command.
    void a_missing_database_file_stops_the_start_up_in_process() {
        QTemporaryDir dir;
        const QString path = dir.filePath("data_link.db");
        app::Startup started = app::start_up(path, {0});
        QVERIFY(!started.main);
        QVERIFY2(started.error.contains("vellidor --init-db"), qPrintable(started.error));
        QVERIFY(started.error.contains(path));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!session::shared().conn);
    }

    // The start-up ends in the login, modal over the main window already on screen; the dialog is
    // gone once it has done its work, whichever way it ended.
    void the_login_ends_the_start_up_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("确认") << false;
        QTest::newRow("取消") << true;
    }
    void the_login_ends_the_start_up() {
        QFETCH(bool, cancel);
        test::TestDatabase db;
        app::Startup started = app::start_up(db.path(), {0});
        QVERIFY2(started.main, qPrintable(started.error));
        dialogs::seam::activate();
        int ended = -1;
        app::set_program_end_handler([&ended](int status) { ended = status; });

        QPointer<app::FrmLogin> seen;
        bool over_shown_main = false;
        std::function<void()> act = [&] {
            auto* login = qobject_cast<app::FrmLogin*>(QApplication::activeModalWidget());
            if (!login) {
                QTimer::singleShot(10, act);
                return;
            }
            seen = login;
            over_shown_main = login->parentWidget() == started.main.get() && started.main->isVisible();
            if (cancel) {
                QTest::mouseClick(login->cancel_button(), Qt::LeftButton);
                return;
            }
            login->name_box()->lineEdit()->clear();
            QTest::keyClicks(login->name_box()->lineEdit(), "admin");
            QTest::keyClicks(login->password_box(), "secret");
            QTest::mouseClick(login->ok_button(), Qt::LeftButton);
        };
        QTimer::singleShot(0, act);
        const bool logged_in = app::log_in(*started.main);

        dialogs::seam::deactivate();
        app::set_program_end_handler(nullptr);
        QVERIFY(over_shown_main);
        QVERIFY(seen.isNull());
        QCOMPARE(logged_in, !cancel);
        QCOMPARE(ended, cancel ? 0 : -1);
        QCOMPARE(session::shared().login_name, cancel ? QString() : QString("admin"));
        QCOMPARE(started.main->bar().caption("Tool27").isEmpty(), cancel);
        if (cancel) return;
        // The keys start in the side bar, on its first tool, which shows that it holds them
        // before any key has been pressed.
        QWidget* first_tool = started.main->bar().widget("Tool8");
        test::take_back_activation(started.main.get());  // as the desktop does when the login goes
        QCOMPARE(QApplication::focusWidget(), first_tool);
        QVERIFY(test::shows_focus(first_tool));
    }

    void the_program_without_a_usable_database_says_so_and_stops_data() {
        QTest::addColumn<bool>("has_file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("says");
        QTest::newRow("no database file") << false << QByteArray() << "vellidor --init-db";
        QTest::newRow("not a database") << true << QByteArray(4096, 'x') << "不能打开数据库";
        // Opens, then fails on its first read: the exit runs with the connection open.
        QTest::newRow("a database without the header table") << true << foreign_database() << "不能打开数据库";
    }
    void the_program_without_a_usable_database_says_so_and_stops() {
        QFETCH(bool, has_file);
        QFETCH(QByteArray, content);
        QFETCH(QString, says);
        const Run r = run_program(has_file ? &content : nullptr);
        QVERIFY2(r.exit_code == 1, qPrintable(QString("exit %1: %2").arg(r.exit_code).arg(r.err)));
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
    }

    // What a laboratory's disk may hold at the database's name, each met by a real start of the
    // program: a file it cannot take is refused at once, in words that name it and say what it is
    // and what to do, before anything is written: the file keeps its bytes, nothing is made beside
    // it or beside what the name leads to, and the folders around are as they were.
    void what_lies_at_the_database_name_is_told_from_a_real_start_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("one file under two names (a hard link)") << "hard link";
        QTest::newRow("one file under two names (mounted here on its own from another folder)") << "bind mount";
        QTest::newRow("one file under two names (mounted here on its own from another name beside)") << "bind mount beside";
        QTest::newRow("a named pipe") << "pipe";
        QTest::newRow("a socket") << "socket";
        QTest::newRow("a link to /dev/null") << "link to device";
        QTest::newRow("a link to a named pipe") << "link to pipe";
        QTest::newRow("a named pipe in place of the log") << "pipe as log";
        QTest::newRow("another program's database with a sys_gsmc table") << "foreign with sys_gsmc";
        QTest::newRow("the program's own database without the liver sheet's tables") << "without two tables";
        QTest::newRow("the program's own database with sys_gsmc alone") << "sys_gsmc alone";
        QTest::newRow("the program's own database with a results column of another type") << "value column";
        QTest::newRow("the program's own database with a sheet table without rowids") << "without rowid";
        QTest::newRow("a file of one byte") << "one byte";
        QTest::newRow("a link to a share not mounted") << "link to nowhere";
        QTest::newRow("a link to a share not mounted, through a link and ..") << "link to nowhere through ..";
        QTest::newRow("links that lead in a circle") << "links in a circle";
        QTest::newRow("a link in place of the log") << "link as log";
        QTest::newRow("a link in place of the log's index") << "link as index";
        QTest::newRow("the file mounted read-only on itself") << "mounted read-only";
        // The system's refusals of the way to the file, each named with the place it could not
        // reach and what to do, the system's own words kept below.
        QTest::newRow("a link to a file on a stick that fails") << "link to a failing disk";
        QTest::newRow("a link through a plain file") << "link through a file";
        QTest::newRow("a link to a name too long") << "link to a name too long";
    }
    void what_lies_at_the_database_name_is_told_from_a_real_start() {
        QFETCH(QString, kind);
        const ProgramAndElsewhere folders;
        const QString& folder = folders.program;
        const QString& elsewhere = folders.elsewhere;
        const QString program = place_program(folder);
        const QString path = folder + "/data_link.db";
        const QString shown = QDir::toNativeSeparators(path);
        const QString restore = "请让系统管理员用数据库的备份替换该文件";
        const auto make_fifo = [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0664) == 0; };
        const auto make_link = [](const QString& target, const QString& at) {
            return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
        };
        // The program's own database, cut down by the statements given.
        const auto make_database = [&](const QStringList& changes) {
            create_database(path, "admin", "secret");
            db::Connection c(path);
            for (const QString& sql : changes) c.exec(sql);
        };
        Unmount unmount;
        std::optional<test::DiskImage> stick;
        QString expected;
        // The system's words for why the file could not be reached, where the test expects them.
        QString system_words;
        if (kind == "hard link") {
            make_database({});
            QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(elsewhere + "/data_link.db").constData()) == 0);
            expected = "数据库文件 " + shown + " 另有 1 个文件名（硬链接），同一个文件用不同的文件名打开时，程序在每个文件名旁"
                       "各建一个日志文件，通过其中一个文件名保存的数据会丢失。\n请让系统管理员删除多余的文件名，只保留一个数据库文件；"
                       "其他文件夹需要使用它时，改用指向该文件的符号链接（ln -s）";
        } else if (kind.startsWith("bind mount")) {
            const QString source = kind.endsWith("beside") ? folder + "/lab.db" : elsewhere + "/data_link.db";
            create_database(source, "admin", "secret");
            QFile(path).open(QIODevice::WriteOnly);
            if (!mounted({"--bind", source, path})) QSKIP("mounting a file is not permitted here");
            unmount.at = path;
            const QString from = QDir::toNativeSeparators(source);
            expected = "数据库文件 " + shown + " 是从 " + from + " 单独挂载到这里的，同一个文件用不同的文件名打开时，程序在每个文件名旁"
                       "各建一个日志文件，通过其中一个文件名保存的数据会丢失。\n请让系统管理员取消该挂载，在该位置改用指向 " + from +
                       " 的符号链接（ln -s），或挂载它所在的文件夹";
        } else if (kind == "pipe") {
            QVERIFY(make_fifo(path));
            expected = "数据库文件 " + shown + " 是一个命名管道（FIFO），不是普通文件。\n请让系统管理员移走它，把数据库文件放在该位置";
        } else if (kind == "socket") {
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            const QByteArray name = QFile::encodeName(path);
            QVERIFY(s >= 0 && name.size() < qsizetype(sizeof address.sun_path));
            std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
            const bool bound = ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
            ::close(s);
            QVERIFY(bound);
            expected = "数据库文件 " + shown + " 是一个套接字（socket），不是普通文件。\n请让系统管理员移走它，把数据库文件放在该位置";
        } else if (kind == "link to device") {
            QVERIFY(make_link("/dev/null", path));
            expected = "数据库文件 " + shown + " 是指向 /dev/null 的符号链接，/dev/null 是一个字符设备，不是普通文件。\n"
                       "请让系统管理员移走该符号链接，把数据库文件放在该位置";
        } else if (kind == "link to pipe") {
            const QString pipe = elsewhere + "/pipe";
            QVERIFY(make_fifo(pipe));
            QVERIFY(make_link(pipe, path));
            const QString named = QDir::toNativeSeparators(pipe);
            expected = "数据库文件 " + shown + " 是指向 " + named + " 的符号链接，" + named +
                       " 是一个命名管道（FIFO），不是普通文件。\n请让系统管理员移走该符号链接，把数据库文件放在该位置";
        } else if (kind == "pipe as log") {
            make_database({});
            QVERIFY(make_fifo(path + "-wal"));
            expected = "数据库的日志文件 " + shown + "-wal 的位置上是一个命名管道（FIFO），不是普通文件。\n"
                       "请让系统管理员移走或改名它，程序会重新建立日志文件";
        } else if (kind == "foreign with sys_gsmc") {
            // Another program's file, kept with a rollback journal, that happens to have a table
            // of that name: the start must not switch it to the program's log, nor give it the
            // deletion log, before it tells it apart.
            {
                QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "another_program");
                other.setDatabaseName(path);
                QVERIFY(other.open());
                QSqlQuery q(other);
                QVERIFY(q.exec("CREATE TABLE sys_gsmc (id INTEGER PRIMARY KEY, title TEXT, created TEXT)"));
                QVERIFY(q.exec("INSERT INTO sys_gsmc (title, created) VALUES ('库存', '2024-05-01')"));
                QVERIFY(q.exec("CREATE TABLE stock (id INTEGER PRIMARY KEY, item TEXT, amount REAL)"));
                QVERIFY(q.exec("INSERT INTO stock (item, amount) VALUES ('试管', 200)"));
                other.close();
            }
            QSqlDatabase::removeDatabase("another_program");
            expected = "文件 " + shown + " 不是本程序的数据库（表 sys_gsmc 的列与本系统不同）。\n" + restore;
        } else if (kind == "without two tables") {
            make_database({"DROP TABLE sh_ggjy_h", "DROP TABLE sh_ggjy_B"});
            expected = "数据库文件 " + shown + " 已损坏，缺少本程序的数据表 sh_ggjy_h、sh_ggjy_B。\n" + restore;
        } else if (kind == "sys_gsmc alone") {
            QStringList drops;
            // The working tables the program added later are made, not missed.
            int missed = 0;
            for (const SchemaTable& t : schema_tables()) {
                if (t.name == "sys_gsmc") continue;
                drops << "DROP TABLE " + t.name;
                if (t.name != "sys_jydh_hold" && t.name != "consolidation_pending" && t.name != "consolidation_sweep") ++missed;
            }
            make_database(drops);
            expected = "数据库文件 " + shown + " 已损坏，缺少本程序的数据表 wq_pass、sys_bmsz、sys_gzry、sys_sjys、SYS_CLSZ、data_link 等 " +
                       QString::number(missed) + " 个。\n" + restore;
        } else if (kind == "value column" || kind == "without rowid") {
            const bool value = kind == "value column";
            const QString table = value ? "sh_ggjy_B" : "sh_ggjy_h";
            create_database(path, "admin", "secret");
            {
                db::Connection c(path);
                QString sql = c.scalar("SELECT sql FROM sqlite_master WHERE name = ?", {table}).toString();
                if (value) sql.replace("cdz TEXT,", "cdz NUMERIC,");
                else sql.replace("jydh TEXT,", "jydh TEXT PRIMARY KEY,").append(" WITHOUT ROWID");
                c.exec("DROP TABLE " + table);
                c.exec(sql);
            }
            expected = "文件 " + shown + " 不是本程序的数据库（表 " + table + " 的定义（列的类型、键或约束）与本系统不同）。\n" + restore;
        } else if (kind == "link to nowhere" || kind == "link to nowhere through ..") {
            // Through a link to a folder and "..", the share is beside the folder the link leads
            // to, not beside the link.
            const bool through = kind == "link to nowhere through ..";
            QString share = elsewhere + "/share/data_link.db";
            if (through) {
                QVERIFY(QDir().mkpath(elsewhere + "/mounts/disk"));
                QVERIFY(QDir().mkpath(elsewhere + "/mounts/share"));
                QVERIFY(make_link(elsewhere + "/mounts/disk", elsewhere + "/disk"));
                QVERIFY(make_link(elsewhere + "/disk/../share/data_link.db", path));
                share = elsewhere + "/mounts/share/data_link.db";
            } else {
                QVERIFY(make_link(share, path));
            }
            const QString named = QDir::toNativeSeparators(share);
            expected = "数据库文件 " + shown + " 是指向 " + named + " 的符号链接，" + named +
                       " 不存在（它所在的共享文件夹或磁盘可能没有挂载）。\n请让系统管理员挂载 " + named +
                       " 所在的共享文件夹或磁盘；数据库不在那里时，移走该符号链接，把数据库文件放在该位置";
        } else if (kind == "links in a circle") {
            const QString other = elsewhere + "/data_link.db";
            QVERIFY(make_link(other, path));
            QVERIFY(make_link(path, other));
            expected = "数据库文件 " + shown + " 是符号链接，它指向的链接绕成一圈（" + shown + " → " +
                       QDir::toNativeSeparators(other) + " → " + shown + "），不指向任何文件。\n"
                       "请让系统管理员移走该符号链接，把数据库文件或指向它的符号链接放在该位置";
        } else if (kind == "link as log" || kind == "link as index") {
            make_database({});
            const QString at = path + (kind == "link as log" ? "-wal" : "-shm");
            QVERIFY(make_link(elsewhere + "/log", at));
            expected = "数据库的日志文件 " + QDir::toNativeSeparators(at) + " 的位置上是一个指向 " +
                       QDir::toNativeSeparators(elsewhere + "/log") + " 的符号链接，不是普通文件。\n"
                       "请让系统管理员移走或改名它，程序会重新建立日志文件";
        } else if (kind == "link to a failing disk") {
            stick.emplace(elsewhere + "/stick");
            if (!stick->mounted()) QSKIP("mounting a disk image is not permitted here");
            const QString file = stick->folder() + "/data_link.db";
            create_database(file, "admin", "secret");
            QVERIFY(make_link(file, path));
            if (!stick->fail()) QSKIP("the system refused to shut the disk image down");
            const QString named = QDir::toNativeSeparators(file);
            expected = "数据库文件 " + shown + " 是指向 " + named + " 的符号链接，" + named + " 所在的磁盘（挂载于 " +
                       QDir::toNativeSeparators(stick->folder()) + "）读写出错，它可能已被拔出或已损坏。\n"
                       "请检查该磁盘（U 盘或移动硬盘）是否插好，拔下后重新连接；磁盘已损坏时，请让系统管理员用数据库的备份"
                       "在可用的磁盘上恢复数据库";
            system_words = QString::fromLocal8Bit(std::strerror(EIO)) + "：" + named;
        } else if (kind == "link through a file") {
            const QString plain = elsewhere + "/notes.txt";
            QFile f(plain);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a folder");
            f.close();
            const QString target = plain + "/data_link.db";
            QVERIFY(make_link(target, path));
            expected = "数据库文件 " + shown + " 是指向 " + QDir::toNativeSeparators(target) + " 的符号链接，它指向的路径上的 " +
                       QDir::toNativeSeparators(plain) + " 是一个普通文件，不是文件夹。\n"
                       "请让系统管理员改正该符号链接指向的位置，或移走该符号链接，把数据库文件放在该位置";
            system_words = QString::fromLocal8Bit(std::strerror(ENOTDIR)) + "：" + QDir::toNativeSeparators(target);
        } else if (kind == "link to a name too long") {
            const QString target = elsewhere + "/" + QString(300, 'x') + "/data_link.db";
            QVERIFY(make_link(target, path));
            expected = "数据库文件 " + shown + " 是指向 " + QDir::toNativeSeparators(target) +
                       " 的符号链接，它指向的路径中的名称“xxxxxxxxxxxxxxxx…”长 300 字节，超过系统允许的 255 字节。\n"
                       "请让系统管理员改正该符号链接指向的位置，或把数据库文件放到名称较短的文件夹中，让该符号链接指向它";
            system_words = QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)) + "：" + QDir::toNativeSeparators(target);
        } else if (kind == "one byte") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("S");
            f.close();
            expected = "文件 " + shown + " 不是本程序的数据库（它不是数据库文件）。\n" + restore;
        } else {
            make_database({});
            if (!mounted({"--bind", path, path})) QSKIP("mounting a file on itself is not permitted here");
            unmount.at = path;
            if (!mounted({"-o", "remount,bind,ro", path})) QSKIP("remounting a file read-only is not permitted here");
            expected = "数据库文件 " + shown + " 是单独以只读方式挂载的，不能写入。\n"
                       "请让系统管理员把该文件重新挂载为可读写，或把数据库文件放到可以写入的磁盘上";
        }
        const QStringList before = held_in(folder);
        const QStringList around = held_in(elsewhere);

        const Run r = start(program);
        QVERIFY2(r.exit_code == 1, qPrintable(QString("exit %1: %2").arg(r.exit_code).arg(r.err)));
        const QString told = r.err.mid(r.err.indexOf("不能打开数据库 "));
        QVERIFY2(told.startsWith("不能打开数据库 " + path + "：\n" + expected + "，然后重新启动程序。\n"), qPrintable(r.err));
        if (!system_words.isEmpty()) QVERIFY2(told.contains("\n" + system_words + "\n"), qPrintable(r.err));
        QCOMPARE(held_in(folder), before);
        QCOMPARE(held_in(elsewhere), around);
        for (const char* suffix : {"-wal", "-shm", "-journal"}) QVERIFY(!QFileInfo::exists(QString("/dev/null") + suffix));
    }

    // A database another folder needs is reached by a symbolic link there, as the refusal of a
    // second name advises: the start goes in through the link as through the file itself. A file
    // mounted on itself has no second name, and goes in too.
    void the_database_reached_by_a_symbolic_link_starts_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("the file beside the program") << "beside";
        QTest::newRow("a link beside the program to the file elsewhere") << "link";
        QTest::newRow("the file beside the program mounted on itself") << "mounted on itself";
    }
    void the_database_reached_by_a_symbolic_link_starts() {
        QFETCH(QString, how);
        const ProgramAndElsewhere folders;
        const QString& folder = folders.program;
        const QString& elsewhere = folders.elsewhere;
        // The start-up as the program runs it, reporting the login dialog once it is shown.
        const QString program = place_program(folder, "vellidor-startup-probe");
        const QString file = (how == "link" ? elsewhere : folder) + "/data_link.db";
        create_database(file, "admin", "secret");
        if (how == "link")
            QVERIFY(::symlink(QFile::encodeName(file).constData(), QFile::encodeName(folder + "/data_link.db").constData()) == 0);
        Unmount unmount;
        if (how == "mounted on itself") {
            if (!mounted({"--bind", file, file})) QSKIP("mounting a file on itself is not permitted here");
            unmount.at = file;
        }
        const Run r = start(program);
        QVERIFY2(r.exit_code == 0 && r.out.contains("login"), qPrintable(QString("exit %1: %2").arg(r.exit_code).arg(r.err)));
    }

    // A database the program's own creation made at an earlier version starts as it is, every row
    // kept, and gets what the program added to its schema since, once: the next start writes
    // nothing more into it.
    void a_database_an_earlier_version_made_starts_data() {
        QTest::addColumn<QString>("made_at");
        for (const char* commit : {"0ac9b97", "bdc8556", "15e7afb", "a0728a3", "9636f3c", "0586adf"})
            QTest::newRow(commit) << QString(commit);
    }
    void a_database_an_earlier_version_made_starts() {
        QFETCH(QString, made_at);
        QFile made(QFINDTESTDATA("../data/earlier-databases/" + made_at + ".db.qz"));
        QVERIFY(made.open(QIODevice::ReadOnly));
        const ProgramAndElsewhere folders;
        const QString program = place_program(folders.program, "vellidor-startup-probe");
        const QString path = folders.program + "/data_link.db";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(qUncompress(made.readAll()));
        }
        // Each table of the file with its rows, read alone.
        const auto tables = [&path] {
            const db::RawDatabase file(path, SQLITE_OPEN_READONLY, "test");
            QMap<QString, QString> rows;
            for (const QString& table : file.column("SELECT name FROM sqlite_master WHERE type = 'table'"))
                rows.insert(table.toLower(), file.column("SELECT count(*) FROM " + db::quoted_name(table)).value(0));
            return rows;
        };
        const auto schema_version = [&path] {
            return db::RawDatabase(path, SQLITE_OPEN_READONLY, "test").column("PRAGMA schema_version").value(0);
        };
        const QMap<QString, QString> before = tables();

        const Run first = start(program);
        QVERIFY2(first.exit_code == 0 && first.out.contains("login"), qPrintable(QString("exit %1: %2").arg(first.exit_code).arg(first.err)));
        const QMap<QString, QString> after = tables();
        for (auto it = before.cbegin(); it != before.cend(); ++it) QCOMPARE(after.value(it.key()), it.value());
        for (const SchemaTable& t : schema_tables()) QVERIFY2(after.contains(t.name.toLower()), qPrintable(t.name));
        const db::RawDatabase file(path, SQLITE_OPEN_READONLY, "test");
        QCOMPARE(file.column("SELECT count(*) FROM sqlite_master WHERE name = 'ix_vs_ptym_h_jm'"), QStringList("1"));
        QCOMPARE(file.column("PRAGMA integrity_check"), QStringList("ok"));
        const QString version = schema_version();

        const Run second = start(program);
        QVERIFY2(second.exit_code == 0 && second.out.contains("login"), qPrintable(second.err));
        QCOMPARE(schema_version(), version);
    }

    // A database that cannot be made on a full or failing disk is said to be that at the terminal,
    // naming the file and what to do: not in the words a window gives a refused write ("what was
    // typed is still there"), nor as an opening of a file the user never named. Nothing is left.
    void a_database_the_disk_refuses_is_told_as_not_created_data() {
        QTest::addColumn<int>("refused");
        QTest::addColumn<int>("code");
        QTest::newRow("a full disk") << int(test::FailingDisk::Everything) << SQLITE_FULL;
        QTest::newRow("a full disk that still makes files") << int(test::FailingDisk::Writes | test::FailingDisk::Syncs) << SQLITE_FULL;
        QTest::newRow("a failing disk") << int(test::FailingDisk::Writes) << SQLITE_IOERR_WRITE;
    }
    void a_database_the_disk_refuses_is_told_as_not_created() {
        QFETCH(int, refused);
        QFETCH(int, code);
        QTemporaryDir dir;
        const QString path = dir.filePath("data_link.db");
        qputenv("VELLIDOR_ADMIN_NAME", "admin");
        qputenv("VELLIDOR_ADMIN_PASSWORD", "secret");
        const auto forget = qScopeGuard([] {
            qunsetenv("VELLIDOR_ADMIN_NAME");
            qunsetenv("VELLIDOR_ADMIN_PASSWORD");
        });
        int status = 0;
        ErrorOutput output;
        test::FailingDisk::instance().refusing(refused, code, [&] { status = app::init_db_command(path); });
        const QString said = output.taken();

        QCOMPARE(status, 1);
        const QString folder = QDir::toNativeSeparators(dir.path());
        QVERIFY2(said.startsWith("数据库没有创建：文件夹 " + folder + " 所在的磁盘已满或读写错误，不能写入数据库文件 " +
                                 QDir::toNativeSeparators(path) +
                                 "。\n请在该磁盘上腾出空间或检查该磁盘，然后再运行 “vellidor --init-db”。\n"),
                 qPrintable(said));
        QVERIFY2(!said.contains("输入的内容仍在") && !said.contains("building"), qPrintable(said));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // Where the database's name is a link that leads to no file, the creation names the link as the
    // start does, before it asks for anything, and makes nothing: the start never sends the
    // person to a creation that would refuse.
    void the_creation_names_a_link_that_leads_nowhere_data() {
        QTest::addColumn<bool>("circle");
        QTest::newRow("a link to a share not mounted") << false;
        QTest::newRow("links that lead in a circle") << true;
    }
    void the_creation_names_a_link_that_leads_nowhere() {
        QFETCH(bool, circle);
        const ProgramAndElsewhere folders;
        const QString program = place_program(folders.program);
        const QString path = folders.program + "/data_link.db";
        const QString target = circle ? folders.elsewhere + "/data_link.db" : folders.elsewhere + "/share/data_link.db";
        QVERIFY(QFile::link(target, path));
        if (circle) QVERIFY(QFile::link(path, target));
        const QStringList before = held_in(folders.program);

        const Run created = start(program, {"--init-db"});
        QCOMPARE(created.exit_code, 1);
        QVERIFY2(created.err.startsWith("数据库没有创建：数据库文件 " + QDir::toNativeSeparators(path) +
                                        (circle ? " 是符号链接，它指向的链接绕成一圈" : " 是指向 ")),
                 qPrintable(created.err));
        QVERIFY2(!created.err.contains("管理员用户名"), qPrintable(created.err));
        QCOMPARE(held_in(folders.program), before);

        const Run started = start(program);
        QCOMPARE(started.exit_code, 1);
        const QString refusal = created.err.mid(QString("数据库没有创建：").size()).section("\n", 0, 0);
        QVERIFY2(started.err.contains(refusal), qPrintable(started.err));
        QVERIFY2(!started.err.contains("--init-db"), qPrintable(started.err));
    }

    // Setting up a database is done from a terminal, also on a machine with no display at all.
    void the_database_is_created_without_a_display() {
        bool made_database = false;
        const Run r = run_program(nullptr, {"--init-db"}, [](QProcessEnvironment& env) {
            env.remove("QT_QPA_PLATFORM");
            env.remove("DISPLAY");
            env.remove("WAYLAND_DISPLAY");
            env.insert("VELLIDOR_ADMIN_NAME", "admin");
            env.insert("VELLIDOR_ADMIN_PASSWORD", "secret");
        }, &made_database);
        QVERIFY2(r.exit_code == 0, qPrintable(QString("exit %1: %2").arg(r.exit_code).arg(r.err)));
        QVERIFY(made_database);
        QVERIFY2(r.err.contains("数据库已创建"), qPrintable(r.err));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"

#include "app/login_dialog.h"
#include "app/main_frm.h"
#include "app/program_end.h"
#include "common/session.h"
#include "app/startup.h"
#include "platform/bar/bar.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "failing_disk.h"
#include "other_station.h"
#include "test_db.h"
#include "ui_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <sqlite3.h>

using namespace vellidor;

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
    QString err;
    bool made_database = false;  // a database file lies beside the program afterwards
};

// Runs a copy of the program from a folder of its own, so the database it looks for beside
// itself is exactly what the test put there.
Run run_program(const QByteArray* database, const QStringList& args = {},
                const std::function<void(QProcessEnvironment&)>& adjust = {}) {
    const QString built = QCoreApplication::applicationDirPath() + "/vellidor";
    if (!QFile::exists(built)) qFatal("the program is not built: %s", qPrintable(built));
    QTemporaryDir dir;
    const QString program = dir.filePath("vellidor");
    QFile::copy(built, program);
    QFile::setPermissions(program, QFile::permissions(built));
    if (database) {
        QFile f(dir.filePath("data_link.db"));
        f.open(QIODevice::WriteOnly);
        f.write(*database);
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (adjust) adjust(env);
    p.setProcessEnvironment(env);
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.err = QString::fromUtf8(p.readAllStandardError());
    r.made_database = QFile::exists(dir.filePath("data_link.db"));
    return r;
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
        QVERIFY(QTest::qWaitForWindowActive(&window));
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

    // The file opens, but the disk refuses to make its log beside it: the start-up says that the
    // database cannot be opened, why, and what to check, with SQLite's words in the details;
    // nothing of a save's failure is said, since nothing was being saved.
    void a_database_whose_log_cannot_be_made_stops_the_start_up_in_words_that_fit() {
        test::TestDatabase db;
        test::FailingDisk& disk = test::FailingDisk::instance();
        app::Startup started;
        QVERIFY(disk.refusing(test::FailingDisk::NewFiles, SQLITE_CANTOPEN,
                              [&] { started = app::start_up(db.path(), {0}); }) > 0);
        QVERIFY(!started.main);
        QVERIFY2(started.error.startsWith("不能打开数据库 " + db.path()), qPrintable(started.error));
        QVERIFY2(started.error.contains("日志文件") && started.error.contains("请检查"), qPrintable(started.error));
        QVERIFY2(!started.error.contains(db::DbError({}, {}, {}, db::DbError::Kind::WriteFailed).description()), qPrintable(started.error));
        QVERIFY2(!started.error.contains("unable to open"), qPrintable(started.error));
        QVERIFY2(started.details.contains("unable to open database file"), qPrintable(started.details));

        session::reset_shared_state();
        started = app::start_up(db.path(), {0});
        QVERIFY2(started.main, qPrintable(started.error));
    }

    // A database the user may only read (the file without write permission, or a folder that
    // cannot be written): the start-up says so in one plain sentence, SQLite's words in the
    // details, and starts as usual once the file can be written.
    void a_database_that_cannot_be_written_stops_the_start_up_in_plain_words_data() {
        QTest::addColumn<int>("refused");
        QTest::newRow("the file") << int(test::FailingDisk::ReadOnlyFiles);
        QTest::newRow("its folder") << int(test::FailingDisk::ReadOnlyFolder);
    }
    void a_database_that_cannot_be_written_stops_the_start_up_in_plain_words() {
        QFETCH(int, refused);
        test::TestDatabase db;
        app::Startup started;
        QVERIFY(test::FailingDisk::instance().refusing(refused, SQLITE_READONLY,
                                                       [&] { started = app::start_up(db.path(), {0}); }) > 0);
        QVERIFY(!started.main);
        QVERIFY2(started.error.startsWith("不能打开数据库 " + db.path() + "：\n数据库文件或它所在的文件夹不能写入"),
                 qPrintable(started.error));
        QVERIFY2(!started.error.contains("readonly") && !started.error.contains("执行查询"), qPrintable(started.error));
        QVERIFY2(started.details.contains("attempt to write a readonly database"), qPrintable(started.details));

        session::reset_shared_state();
        started = app::start_up(db.path(), {0});
        QVERIFY2(started.main, qPrintable(started.error));
    }

    // Another OS user's station has the file open, so the log beside it and the log's index are
    // that user's, and this user may only read them (either or both), though it may write the file
    // and its folder. SQLite would open them for reading alone and refuse every write later: the
    // start-up says so at once, in one plain sentence naming the two files and what to do, SQLite's
    // words in the details. The other station goes on writing, and this one starts once it may
    // write them.
    void a_station_that_cannot_write_the_log_stops_the_start_up_in_plain_words_data() {
        QTest::addColumn<QStringList>("read_only");
        QTest::newRow("the log") << QStringList{"-wal"};
        QTest::newRow("the log's index") << QStringList{"-shm"};
        QTest::newRow("both") << QStringList{"-wal", "-shm"};
    }
    void a_station_that_cannot_write_the_log_stops_the_start_up_in_plain_words() {
        QFETCH(QStringList, read_only);
        test::TestDatabase db;
        test::OtherStation other(db.path());
        QCOMPARE(other.rows("SELECT count(*) FROM wq_pass"), QStringList{"1"});
        test::FailingDisk& disk = test::FailingDisk::instance();
        for (const QString& suffix : read_only) disk.deny(db.path() + suffix, test::FailingDisk::Right::MayOnlyRead);
        const app::Startup started = app::start_up(db.path(), {0});
        disk.heal();
        QVERIFY(!started.main);
        const QString file = QDir::toNativeSeparators(QFileInfo(db.path()).canonicalFilePath());
        QCOMPARE(started.error, "不能打开数据库 " + db.path() + "：\n数据库的日志文件 " + file + "-wal 或 " + file +
                                    "-shm 没有写入权限（它们可能属于另一个系统用户）。\n"
                                    "请让系统管理员给本用户加上这些文件的写入权限，然后重新启动程序。");
        QVERIFY2(started.details.contains("attempt to write a readonly database"), qPrintable(started.details));
        other.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0001', '内科', '无')");

        session::reset_shared_state();
        const app::Startup again = app::start_up(db.path(), {0});
        QVERIFY2(again.main, qPrintable(again.error));
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '外科', '无')");
        QCOMPARE(other.rows("SELECT bmmc FROM sys_bmsz ORDER BY rowid"), (QStringList{"内科", "外科"}));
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

    // Setting up a database is done from a terminal, also on a machine with no display at all.
    void the_database_is_created_without_a_display() {
        const Run r = run_program(nullptr, {"--init-db"}, [](QProcessEnvironment& env) {
            env.remove("QT_QPA_PLATFORM");
            env.remove("DISPLAY");
            env.remove("WAYLAND_DISPLAY");
            env.insert("VELLIDOR_ADMIN_NAME", "admin");
            env.insert("VELLIDOR_ADMIN_PASSWORD", "secret");
        });
        QVERIFY2(r.exit_code == 0, qPrintable(QString("exit %1: %2").arg(r.exit_code).arg(r.err)));
        QVERIFY(r.made_database);
        QVERIFY2(r.err.contains("数据库已创建"), qPrintable(r.err));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"

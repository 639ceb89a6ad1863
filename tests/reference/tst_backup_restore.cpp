/*
 * Drives the backup and restore window through its buttons, with the answer to the file dialog
 * prepared beforehand, and then checks the messages shown, the rows and the files on disk. Each
 * test starts from a fresh session whose department table holds one row, 内科. Rows are read in two
 * ways: through the shared connection, which shows what the running program sees, and through a
 * new connection to a given path, which shows what that file holds. A second window with its own
 * data control stands open in several tests, so that they can tell whether windows were closed.
 */
#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/windows.h"
#include "reference/backup_restore.h"
#include "reference/upkeep_windows.h"
#include "session_fixture.h"
#include "ui_driver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace vellidor;
using test::answer_file_dialog;
using test::click;
using test::find;
using test::messages;

namespace {

// A work window holding rows of the database through its own data control, as every work
// window does.
class DepartmentWindow : public windows::WorkWindow {
public:
    // The connection, the query and the binding are set before refresh(), which runs the query and
    // lets the bound box show the first row.
    DepartmentWindow() {
        box = new QLineEdit(this);
        data.setParent(this);
        data.set_connection_string(session::shared().conn_str);
        data.set_record_source("SELECT * FROM sys_bmsz ORDER BY rowid");
        data.bind(box, "bmmc");
        data.refresh();
    }
    QLineEdit* box = nullptr;
    DataControl data;
};

// Rowid order makes the list follow the order of insertion, so tests compare it with an exact list
// rather than a set.
QStringList departments() {
    QStringList names;
    QSqlQuery q = session::conn().query("SELECT bmmc FROM sys_bmsz ORDER BY rowid");
    while (q.next()) names << q.value(0).toString();
    return names;
}

// The connection lives only for this call. When it is the last one on a write-ahead-log database,
// closing it folds the log into the file and removes the log, so a read can change the files
// beside path.
QStringList departments_in(const QString& path) {
    db::Connection c(path);
    QStringList names;
    QSqlQuery q = c.query("SELECT bmmc FROM sys_bmsz ORDER BY rowid");
    while (q.next()) names << q.value(0).toString();
    return names;
}

// A file that can't be opened gives an empty array, while an empty file gives the hash of zero
// bytes, so the two stay distinct. A missing file that is still missing later compares equal.
QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QWidget* open_backup_window() { return test::open("sYS_ReS_BaK"); }

// Matches working files by the mark inside their names, whatever stands before or after it. Tests
// expect an empty list once an operation has ended, whether it succeeded or was refused.
QStringList leftovers(const QString& dir) {
    return QDir(dir).entryList({"*.part-*", "*.restore-*"}, QDir::Files);
}

}  // namespace

class TestBackupRestore : public QObject {
    Q_OBJECT

    test::SessionFixture session_;
    // One folder serves all tests of the run, so files outlive the test that made them. Tests
    // therefore use distinct names or remove an old file first.
    QTemporaryDir out_;

private slots:
    void initTestCase() {
        reference::register_upkeep_windows();
        windows::register_window("test_departments", [] { return new DepartmentWindow; });
    }

    // Runs before each test and each data row, so 内科 is the only department unless the test itself
    // adds more.
    void init() {
        session_.start();
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0001', '内科', '无')");
    }

    void cleanup() { session_.finish(); }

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
            // The bar should fill what the layout leaves: on a page 400 wide with margins of 9 on
            // each side, it must be 382 wide.
            const int margins = page->layout()->contentsMargins().left() + page->layout()->contentsMargins().right();
            QCOMPARE(bar->width(), page->width() - margins);
        }
        click(w, "cmdclose_1");
        QVERIFY(w->isHidden());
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
            // QFile::copy never overwrites, so a file already at this path would make the copy
            // below fail.
            QFile::remove(saved_log);
            {
                // SQLite accepts a zero-length file as an empty database, so the connection below
                // starts without tables.
                QFile f(target);
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
            {
                db::Connection old(target);
                old.exec("CREATE TABLE sys_bmsz (bmmc TEXT)");
                old.exec("INSERT INTO sys_bmsz VALUES ('旧的科室')");
                // The log must be copied while the connection is open, because closing the last
                // connection removes it.
                QVERIFY(QFile::copy(target + "-wal", saved_log));
            }
            QVERIFY(QFile::copy(saved_log, target + "-wal"));
            QCOMPARE(departments_in(target), QStringList{"旧的科室"});
            // The read above has closed the only connection and so removed the log again. It is
            // put back so that the backup really meets a database with a log beside it.
            QVERIFY(QFile::copy(saved_log, target + "-wal"));
        }
        // A change still in the write-ahead log must be in the copy too.
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '外科', '无')");
        QWidget* w = open_backup_window();
        // The answer has to be ready before the click, since the click runs the whole backup,
        // dialog included, before it returns.
        answer_file_dialog(target);
        click(w, "cmdback");

        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().text, QString("数据库备份完毕！"));
        QCOMPARE(messages().first().icon, dialogs::Icon::Information);
        QCOMPARE(messages().first().title, QString("系统提示"));
        // If the old log were applied to the new copy, the rows would not be exactly these two;
        // 旧的科室 must not appear.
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
        // QPointer turns null when its window is deleted, which is how the test notices that a
        // window was closed.
        QPointer<QWidget> other = test::open("test_departments");
        QWidget* w = open_backup_window();
        // No value stands for a cancelled dialog; three spaces stand for a name that is present
        // but blank. Both must end without a message.
        answer_file_dialog(cancel ? std::nullopt : std::optional<QString>("   "));
        click(w, button);
        QCOMPARE(messages().size(), 0);
        QVERIFY(other);
        QCOMPARE(QDir(QFileInfo(session_.database_path()).path()).entryList(QDir::Files), files);
        QCOMPARE(departments(), QStringList{"内科"});
    }

    void backup_onto_the_database_itself_is_refused_data() {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("the database file") << "";
        QTest::newRow("its write-ahead log") << "-wal";
    }
    void backup_onto_the_database_itself_is_refused() {
        QFETCH(QString, suffix);
        QWidget* w = open_backup_window();
        answer_file_dialog(session_.database_path() + suffix);
        click(w, "cmdback");
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().icon, dialogs::Icon::Critical);
        QVERIFY(messages().first().text != "数据库备份完毕！");
        QCOMPARE(departments(), QStringList{"内科"});
        // The second read uses a new connection, so it also proves that the file on disk can still
        // be opened and holds its row.
        QCOMPARE(departments_in(session_.database_path()), QStringList{"内科"});
    }

    void a_failed_backup_says_so() {
        QWidget* w = open_backup_window();
        // The folder does not exist, so no file can be created at this path.
        const QString target = out_.filePath("no-such-folder/copy.db");
        answer_file_dialog(target);
        click(w, "cmdback");
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().icon, dialogs::Icon::Critical);
        QVERIFY2(messages().first().text.startsWith("数据库备份失败"), qPrintable(messages().first().text));
        // The user is told which file could not be written.
        QVERIFY2(messages().first().text.contains(target), qPrintable(messages().first().text));
        QCOMPARE(departments(), QStringList{"内科"});
    }

    void restore_brings_the_backup_back_and_the_program_keeps_working() {
        const QString backup = out_.filePath("good.db");
        QFile::remove(backup);
        session::conn().exec("INSERT INTO sys_gsmc (yymc, jybm) VALUES ('备份时的医院', '检验科')");
        // Called directly rather than through the window, so that the single message expected
        // below belongs to the restore.
        reference::backup_database(session::conn(), backup);

        // From here the live data differs from the backup in both tables, so the checks can tell
        // restored contents from replaced ones.
        session::conn().exec("DELETE FROM sys_bmsz");
        session::conn().exec("DELETE FROM sys_gsmc");
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0009', '后来的科室', '无')");
        QPointer<QWidget> other = test::open("test_departments");
        QWidget* w = open_backup_window();
        answer_file_dialog(backup);
        click(w, "cmdrestore");

        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().text, QString("数据库恢复完毕！"));
        QCOMPARE(messages().first().icon, dialogs::Icon::Information);
        QCOMPARE(departments(), QStringList{"内科"});
        // This row was added after the session started and deleted before the restore, so the
        // shared session must have taken the name from the restored data.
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
        QCOMPARE(leftovers(db.path()), QStringList());
        // Work goes on: a new window reads the restored rows, new rows are written.
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0003', '儿科', '无')");
        auto* again = static_cast<DepartmentWindow*>(windows::open_window("test_departments", false));
        // The count is 内科 from the backup plus 儿科 written after the restore; the box shows 内科
        // because it has the lower rowid.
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
        QTest::newRow("foreign SQLite file") << "foreign";
        QTest::newRow("truncated backup") << "truncated";
        QTest::newRow("the database itself") << "itself";
        QTest::newRow("missing file") << "missing";
    }
    void restore_refuses_what_is_not_a_database_of_this_program() {
        QFETCH(QString, kind);
        QString file = out_.filePath("candidate-" + kind + ".db");
        // Happens before the path may be switched to the live database, so only the candidate is
        // removed. For "missing" no branch below creates it again.
        QFile::remove(file);
        if (kind == "text" || kind == "empty") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == "text") f.write("检验科的备忘录，不是数据库。\n第二行。\n");
        } else if (kind == "foreign") {
            {
                QFile f(file);
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
            db::Connection c(file);
            // A sound SQLite file, but without this program's tables, so being readable by SQLite
            // is not enough to be accepted.
            c.exec("CREATE TABLE notes (body TEXT)");
            c.exec("INSERT INTO notes VALUES ('x')");
        } else if (kind == "truncated") {
            reference::backup_database(session::conn(), file);
            QFile f(file);
            // Cutting the file in half keeps the SQLite header at its start but loses later pages,
            // so a look at the header alone would not reveal the damage.
            QVERIFY(f.resize(f.size() / 2));
        } else if (kind == "itself") {
            file = session_.database_path();
        }
        const QByteArray chosen_before = digest(file);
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
        // No kept copy means the refusal came before the live contents were set aside.
        QCOMPARE(QDir(db.path()).entryList({db.fileName() + ".bak-*"}, QDir::Files), QStringList());
        QCOMPARE(leftovers(db.path()), QStringList());
        // The live database is left out because its bytes can change when its log is folded in,
        // even though its rows stay the same.
        if (kind != "itself") QCOMPARE(digest(file), chosen_before);
    }
};

QTEST_MAIN(TestBackupRestore)
#include "tst_backup_restore.moc"

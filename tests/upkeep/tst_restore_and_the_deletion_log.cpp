// What a restore does to the file's log of deleted rows, which the record sets of every station
// read to tell a row from another record put under its rowid: every file it puts in place logs
// deletions as the program's own log does, and its mark of the replacement goes above every clock
// a station has read, or the restore fails and changes nothing.

#include "common/session.h"
#include "other_station.h"
#include "platform/db/connection.h"
#include "platform/db/deletion_log.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "upkeep/backup.h"
#include "upkeep/restore.h"
#include "upkeep/upkeep_windows.h"
#include "session_fixture.h"
#include "ui_driver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellidor;

namespace {

QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Restores from file as a user does: chooses it and answers the question before the database is
// replaced.
void restore_from(const QString& file) {
    QWidget* w = test::open("sYS_ReS_BaK");
    test::answer_file_dialog(file);
    test::answer_next_message(dialogs::Answer::Yes);
    test::click(w, "cmdrestore");
}

// What a restore leaves beside the database: its working files, which it removes whatever happens,
// and the kept contents of a restore that went ahead.
QStringList working_files(const QString& database) {
    const QFileInfo db(database);
    return QDir(db.path()).entryList({"*.part-*", "*.restore-*", "*.keep-*", "*.bak-*"}, QDir::Files);
}

}  // namespace

class TestRestoreAndTheDeletionLog : public QObject {
    Q_OBJECT

    test::SessionFixture session_;
    QTemporaryDir out_;

    // The live file's clock moves on: a department stored and deleted.
    qint64 clock_moved_on() {
        session_.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0009', '临时', '无')");
        session_.exec("DELETE FROM sys_bmsz WHERE bmbh = 'B0009'");
        return db::deletion_log_clock(db::handle_of(session::conn().database()));
    }

private slots:
    void initTestCase() { upkeep::register_upkeep_windows(); }
    void init() {
        session_.start();
        session_.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0001', '内科', '无'), ('B0002', '检验科', '内科')");
    }
    void cleanup() { session_.finish(); }

    // A backup whose log's row in sqlite_sequence holds what SQLite reads as its largest number (a
    // real, or a text that begins with it): the restore puts the file in place with the program's
    // own log, so every 删除 at every station works afterwards, logged above the clock of the file
    // it replaced.
    void a_backup_whose_log_sequence_is_no_whole_number_deletes_as_usual_once_restored_data() {
        QTest::addColumn<QString>("sequence");
        QTest::newRow("a real") << "1e300";
        QTest::newRow("a text") << "'9223372036854775807x'";
    }
    void a_backup_whose_log_sequence_is_no_whole_number_deletes_as_usual_once_restored() {
        QFETCH(QString, sequence);
        const QString backup = out_.filePath(QString("sequence-%1.db").arg(QTest::currentDataTag()));
        upkeep::backup_database(session::conn(), backup);
        {
            db::Connection c(backup);
            c.exec("DELETE FROM sqlite_sequence WHERE name = 'sys_row_deletions'");
            c.exec(QString("INSERT INTO sqlite_sequence (name, seq) VALUES ('sys_row_deletions', %1)").arg(sequence));
        }
        const qint64 clock_before = clock_moved_on();

        restore_from(backup);
        QVERIFY2(test::last_message().startsWith("数据库恢复完毕！"), qPrintable(test::last_message()));
        test::OtherStation other(session_.database_path());
        other.exec("DELETE FROM sys_bmsz WHERE bmbh = 'B0002'");
        db::Recordset rs(session::conn());
        rs.open({"SELECT bmbh, bmmc FROM sys_bmsz ORDER BY rowid", {}, "sys_bmsz"});
        QCOMPARE(rs.record_count(), 1);
        rs.delete_current();
        QCOMPARE(other.rows("SELECT count(*) FROM sys_bmsz"), QStringList{"0"});
        QCOMPARE(other.rows("SELECT count(*) FROM sys_row_deletions WHERE tbl = 'sys_bmsz' AND seq > ?", {clock_before}),
                 QStringList{"2"});
        QCOMPARE(other.rows("SELECT typeof(seq) || ':' || (seq < 4611686018427387904) FROM sqlite_sequence "
                            "WHERE name = 'sys_row_deletions'"),
                 QStringList{"integer:1"});
    }

    // The live file's log cannot be read as the restore holds the file's write lock (the page of
    // its table is damaged): the restore cannot place its mark above the clock stations have read,
    // so it fails before it keeps or writes anything, saying the database did not change: the file
    // is as it was, no working or kept file is left beside it, and the program goes on with it.
    void a_restore_that_cannot_read_the_files_clock_changes_nothing() {
        const QString backup = out_.filePath("good.db");
        upkeep::backup_database(session::conn(), backup);
        clock_moved_on();
        const QString database = session_.database_path();
        const int root = session_.scalar("SELECT rootpage FROM sqlite_master WHERE name = 'sys_row_deletions'").toInt();
        const int page_size = session_.scalar("PRAGMA page_size").toInt();
        session_.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        {
            QFile f(database);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(qint64(root - 1) * page_size));
            f.write(QByteArray(page_size, '\xff'));
        }
        {
            db::Connection fresh(database);  // reads the file, not what a connection kept of it
            QVERIFY_THROWS_EXCEPTION(db::DbError, db::deletion_log_clock(db::handle_of(fresh.database())));
        }
        const QByteArray before = digest(database);

        restore_from(backup);
        QCOMPARE(test::messages().size(), 2);
        QCOMPARE(test::messages().last().icon, dialogs::Icon::Critical);
        QVERIFY2(test::last_message().startsWith("数据库恢复失败，数据库没有改变。") &&
                     test::last_message().contains("\n读取删除记录\n"),
                 qPrintable(test::last_message()));
        QCOMPARE(digest(database), before);
        QCOMPARE(working_files(database), QStringList());
        QCOMPARE(session_.column("SELECT bmmc FROM sys_bmsz ORDER BY rowid"), (QStringList{"内科", "检验科"}));
    }
};

QTEST_MAIN(TestRestoreAndTheDeletionLog)
#include "tst_restore_and_the_deletion_log.moc"

// A statement that waits for another station's lock is heard to start waiting once and to stop
// once, when it is over, whichever way the program runs it and whether it got the lock or was
// refused; the screen's busy cursor hangs on this.

#include "other_station.h"
#include "platform/db/connection.h"
#include "platform/db/prepared.h"
#include "platform/db/script.h"
#include "test_db.h"

#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <latch>
#include <optional>
#include <sqlite3.h>
#include <thread>

using namespace vellidor;

namespace {

const char* const kInsert = "INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0009', '急诊科', '无')";

// Each way a statement is run, doing the same write.
std::function<void(db::Connection&)> way(const QString& name) {
    if (name == "query") return [](db::Connection& c) { c.exec(kInsert); };
    if (name == "prepared") return [](db::Connection& c) { db::Prepared(c, kInsert).run({}); };
    return [](db::Connection& c) { db::run_script(c, QString::fromUtf8(kInsert) + ";"); };
}

// A file as an older program left it: kept with a rollback journal, not yet in write-ahead-log mode.
void write_older_file(const QString& path) {
    sqlite3* h = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
    QCOMPARE(sqlite3_exec(h, "CREATE TABLE samples (code TEXT); INSERT INTO samples VALUES ('a')", nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(h);
}

// Opens a station on path: empty where it opened, else what it was told.
QString open_station(const QString& path) {
    try {
        db::Connection station(path);
        return station.scalar("PRAGMA journal_mode").toString() == "wal" ? QString() : "not in write-ahead-log mode";
    } catch (const db::DbError& e) {
        return e.what_failed();
    }
}

}  // namespace

class TestLockWaits : public QObject {
    Q_OBJECT

    test::DatabaseFixture f;
    QStringList heard;

private slots:
    void init() {
        f.start();
        heard.clear();
        db::set_wait_listener({[this] { heard << "started"; }, [this] { heard << "ended"; }});
    }
    void cleanup() {
        db::set_wait_listener({});
        db::test_seam::set_busy_wait_turn({});
        db::set_busy_timeout(10000);
        f.finish();
    }

    void every_way_of_running_a_statement_ends_its_wait_once_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("let_go");
        for (const char* w : {"query", "prepared", "script"}) {
            QTest::addRow("%s, refused", w) << QString(w) << false;
            QTest::addRow("%s, got the lock", w) << QString(w) << true;
        }
    }
    void every_way_of_running_a_statement_ends_its_wait_once() {
        QFETCH(QString, way);
        QFETCH(bool, let_go);
        test::OtherStation other(f.path());
        other.hold_write_lock();
        db::set_busy_timeout(let_go ? 10000 : 50);
        QStringList at_turns;
        db::test_seam::set_busy_wait_turn([&](int turn) {
            // The other station's own statements, run while this one waits, start and end no wait.
            if (let_go && turn == 2) other.release();
            at_turns << heard.join(',');
        });
        bool refused = false;
        try {
            ::way(way)(f.conn());
        } catch (const db::DbError& e) {
            refused = true;
            QVERIFY2(e.busy(), qPrintable(e.what_failed()));
        }
        QCOMPARE(refused, !let_go);
        QVERIFY(at_turns.size() >= (let_go ? 3 : 1));
        QCOMPARE(at_turns, QStringList(at_turns.size(), "started"));
        QCOMPARE(heard, (QStringList{"started", "ended"}));
        QCOMPARE(f.conn().scalar("SELECT count(*) FROM sys_bmsz WHERE bmbh = 'B0009'").toInt(), let_go ? 1 : 0);
        // A statement that did not wait says nothing.
        QCOMPARE(heard.size(), 2);
    }

    // Switching an older file to write-ahead logging takes its write lock after reading it, and
    // SQLite refuses that at once, without waiting, while another station holds the lock. The
    // opening station waits for it as for any other lock, heard once, and opens once it is free;
    // held past the busy timeout, the open is refused as busy.
    void opening_an_older_file_waits_for_the_lock_another_station_holds_data() {
        QTest::addColumn<bool>("let_go");
        QTest::newRow("got the lock") << true;
        QTest::newRow("refused") << false;
    }
    void opening_an_older_file_waits_for_the_lock_another_station_holds() {
        QFETCH(bool, let_go);
        QTemporaryDir dir;
        const QString path = dir.filePath("older.db");
        write_older_file(path);
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        db::set_busy_timeout(let_go ? 10000 : 50);
        int turns = 0;
        db::test_seam::set_busy_wait_turn([&](int turn) {
            ++turns;
            if (let_go && turn == 2) sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        });
        const QString failed = open_station(path);
        sqlite3_close(other);

        QVERIFY(turns >= (let_go ? 3 : 1));
        QCOMPARE(heard, (QStringList{"started", "ended"}));
        if (let_go) QVERIFY2(failed.isEmpty(), qPrintable(failed));
        else QVERIFY2(failed.contains("database is locked"), qPrintable(failed));
    }

    // Two stations starting on an older file at the same moment both open it, whichever of them
    // switches it to write-ahead logging.
    void two_stations_opening_an_older_file_at_once_both_open() {
        db::set_wait_listener({});
        QTemporaryDir dir;
        for (int round = 0; round < 60; ++round) {
            const QString path = dir.filePath(QString("older-%1.db").arg(round));
            write_older_file(path);
            std::latch start(2);
            QString failed[2];
            std::thread stations[2];
            for (int i = 0; i < 2; ++i)
                stations[i] = std::thread([&, i] {
                    start.arrive_and_wait();
                    failed[i] = open_station(path);
                });
            for (std::thread& t : stations) t.join();
            for (const QString& f : failed) QVERIFY2(f.isEmpty(), qPrintable(QString("round %1: %2").arg(round).arg(f)));
        }
    }
};

QTEST_MAIN(TestLockWaits)
#include "tst_lock_waits.moc"

// A statement that waits for another station's lock is heard to start waiting once and to stop
// once, when it is over, whichever way the program runs it and whether it got the lock or was
// refused; the screen's busy cursor hangs on this.

#include "other_station.h"
#include "platform/db/connection.h"
#include "platform/db/prepared.h"
#include "platform/db/script.h"
#include "test_db.h"

#include <QTest>
#include <functional>

using namespace vellidor;

namespace {

const char* const kInsert = "INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0009', '急诊科', '无')";

// Each way a statement is run, doing the same write.
std::function<void(db::Connection&)> way(const QString& name) {
    if (name == "query") return [](db::Connection& c) { c.exec(kInsert); };
    if (name == "prepared") return [](db::Connection& c) { db::Prepared(c, kInsert).run({}); };
    return [](db::Connection& c) { db::run_script(c, QString::fromUtf8(kInsert) + ";"); };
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
};

QTEST_MAIN(TestLockWaits)
#include "tst_lock_waits.moc"

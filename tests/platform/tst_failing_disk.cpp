// The failing disk the tests of refused writes stand on: it heals whatever the action run on it
// does, so a test that gives up midway leaves the next one a working disk.

#include "failing_disk.h"
#include "platform/db/connection.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using namespace vellidor;

namespace {

// A new database at path, in write-ahead logging, with one table.
void make_database(const QString& path) {
    QFile(path).open(QIODevice::WriteOnly);
    db::Connection c(path);
    c.exec("CREATE TABLE t (x TEXT)");
}

// True when the disk refused the commit of a row written to the database at path.
bool commit_refused(const QString& path) {
    try {
        db::Connection c(path);
        c.exec("INSERT INTO t (x) VALUES ('a')");
    } catch (const db::DbError& e) {
        if (!e.write_failed()) throw;
        return true;
    }
    return false;
}

// What an action throws when it gives up.
struct GaveUp {};

}  // namespace

class TestFailingDisk : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void initTestCase() {
        test::FailingDisk::instance();
        QVERIFY(dir_.isValid());
    }
    void cleanup() { test::FailingDisk::instance().heal(); }

    // An action that throws (a test's helper giving up) leaves the disk healed for the next.
    void the_disk_is_healed_whatever_the_action_does() {
        const QString path = dir_.filePath("healed.db");
        make_database(path);
        test::FailingDisk& disk = test::FailingDisk::instance();
        bool thrown = false;
        try {
            disk.refusing(test::FailingDisk::Everything, SQLITE_FULL, [&] {
                QVERIFY(commit_refused(path));
                throw GaveUp{};
            });
        } catch (const GaveUp&) {
            thrown = true;
        }
        QVERIFY(thrown);
        QCOMPARE(disk.refusals(), 0);
        QVERIFY(!commit_refused(path));
    }
};

QTEST_MAIN(TestFailingDisk)
#include "tst_failing_disk.moc"

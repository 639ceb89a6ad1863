// A process that calls exit() while a connection a static object holds is open (the session's
// shared state, or any other): its end closes the connection while Qt is still whole, so it ends
// with the status it was given, and the database is left as a normal quit leaves it: what was
// committed there, an open transaction rolled back, no log beside it.

#include "common/database_creation.h"
#include "platform/db/connection.h"
#include "station_program.h"
#include "test_db.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vellidor;

class TestExitWithOpenConnections : public QObject {
    Q_OBJECT

private slots:
    void exit_closes_a_static_connection_data() {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("in_transaction");
        QTest::newRow("the session's") << "session" << false;
        QTest::newRow("the session's, in a transaction") << "session" << true;
        QTest::newRow("a static of its own") << "own" << false;
        QTest::newRow("a static of its own, in a transaction") << "own" << true;
    }
    void exit_closes_a_static_connection() {
        QFETCH(QString, owner);
        QFETCH(bool, in_transaction);
        QTemporaryDir dir;
        const QString database = dir.filePath("data_link.db");
        create_database(database, "admin", "secret");

        QStringList args{"exit-holding", database, owner};
        if (in_transaction) args << "in-transaction";
        test::StationProgram program(args);
        QCOMPARE(program.next_line(), QString("exiting"));
        QCOMPARE(program.finish(), 5);
        QCOMPARE(test::left_beside(database), QStringList());
        QCOMPARE(test::integrity_of(database), QString("ok"));
        db::Connection after(database);
        QCOMPARE(after.scalar("SELECT group_concat(x) FROM t").toString(), QString("1"));
    }
};

QTEST_MAIN(TestExitWithOpenConnections)
#include "tst_exit_with_open_connections.moc"

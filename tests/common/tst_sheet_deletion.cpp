#include "common/sheet_deletion.h"

#include "common/test_types.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "test_db.h"

#include <QTest>

using namespace vellidor;

namespace {

const QString kFirst = QStringLiteral("0403120001");
const QString kSecond = QStringLiteral("0403120002");

const TestType& type_of(const QString& prefix) { return test_type(prefix, "test"); }

// A stored sheet of the type as the statistics found it: its header, a result row where the type
// has a result table, and its copy where the type is copied.
void add_copied_sheet(db::Connection& conn, const TestType& t, const QString& jydh) {
    conn.exec(QStringLiteral("INSERT INTO %1 (jydh, hzxm, bgrq) VALUES (?, '张三', '2004-03-12 08:05:00')")
                  .arg(t.header_table.text()),
              {jydh});
    if (!t.result_table.isEmpty())
        conn.exec(QStringLiteral("INSERT INTO %1 (jydh, xc) VALUES (?, 1)").arg(t.result_table.text()), {jydh});
    const QString copy = consolidated_table(t.consolidated);
    if (!copy.isEmpty())
        conn.exec(QStringLiteral("INSERT INTO %1 (jydh, hzxm, bgrq, sfzj) VALUES (?, '张三', '2004-03-12 08:05:00', 10)")
                      .arg(copy),
                  {jydh});
}

// What is stored of the number: header rows, result rows and copies, as "header/rows/copy".
QString stored(db::Connection& conn, const TestType& t, const QString& jydh) {
    auto rows = [&conn, &jydh](const QString& table) {
        if (table.isEmpty()) return QStringLiteral("-");
        return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE jydh = ?").arg(table), {jydh}).toString();
    };
    return rows(t.header_table.text()) + '/' + rows(t.result_table.text()) + '/' + rows(consolidated_table(t.consolidated));
}

QVariant rowid_of(db::Connection& conn, const TestType& t, const QString& jydh) {
    return conn.scalar(QStringLiteral("SELECT rowid FROM %1 WHERE jydh = ?").arg(t.header_table.text()), {jydh});
}

}  // namespace

// Deleting a sheet takes all of it, its copy in the consolidated records included, in one
// transaction, whichever window deletes it.
class TstSheetDeletion : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> db_;
    std::unique_ptr<db::Connection> conn_;
    db::Connection& conn() { return *conn_; }

private slots:
    void init() {
        db_ = std::make_unique<test::TestDatabase>();
        conn_ = std::make_unique<db::Connection>(db_->path());
    }
    void cleanup() {
        conn_.reset();
        db_.reset();
    }

    void a_deleted_sheet_leaves_no_copy_data();
    void a_deleted_sheet_leaves_no_copy();
    void a_refused_step_leaves_the_sheet_and_its_copy_data();
    void a_refused_step_leaves_the_sheet_and_its_copy();
};

void TstSheetDeletion::a_deleted_sheet_leaves_no_copy_data() {
    // Every type as its sheet window (by number) and, for the one-table registers, as the register
    // window (by record) deletes it.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("by_record");
    for (const TestType& t : test_types()) {
        QTest::newRow(qPrintable(t.prefix + " by number")) << t.prefix << false;
        if (t.result_table.isEmpty()) QTest::newRow(qPrintable(t.prefix + " by record")) << t.prefix << true;
    }
}

void TstSheetDeletion::a_deleted_sheet_leaves_no_copy() {
    QFETCH(QString, prefix);
    QFETCH(bool, by_record);
    const TestType& t = type_of(prefix);
    add_copied_sheet(conn(), t, prefix + kFirst);
    add_copied_sheet(conn(), t, prefix + kSecond);
    const QString kept = stored(conn(), t, prefix + kSecond);
    if (by_record)
        QVERIFY(delete_register_record(conn(), t.header_table, rowid_of(conn(), t, prefix + kFirst)));
    else
        QCOMPARE(delete_sheet(conn(), t, prefix + kFirst), 1);
    QCOMPARE(stored(conn(), t, prefix + kFirst), QString(kept).replace(QLatin1Char('1'), QLatin1Char('0')));
    // The other sheet of the type keeps all of its own.
    QCOMPARE(stored(conn(), t, prefix + kSecond), kept);
}

void TstSheetDeletion::a_refused_step_leaves_the_sheet_and_its_copy_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("by_record");
    QTest::addColumn<QString>("refusing");  // the table whose delete fails
    QTest::newRow("liver, its copy") << "SB" << false << "hz_sftj_rpt";
    QTest::newRow("liver, its header") << "SB" << false << "sh_ggjy_h";
    QTest::newRow("bacilli, its copy") << "VA" << false << "vs_ZHTJ_RpT";
    QTest::newRow("bacilli, its header") << "VA" << false << "vs_gjym_h";
    QTest::newRow("culture record, its copy") << "VZ" << true << "vs_ZHTJ_RpT";
}

void TstSheetDeletion::a_refused_step_leaves_the_sheet_and_its_copy() {
    QFETCH(QString, prefix);
    QFETCH(bool, by_record);
    QFETCH(QString, refusing);
    const TestType& t = type_of(prefix);
    const QString number = prefix + kFirst;
    add_copied_sheet(conn(), t, number);
    const QString before = stored(conn(), t, number);
    conn().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'kept'); END").arg(refusing));
    if (by_record)
        QVERIFY_THROWS_EXCEPTION(db::DbError, delete_register_record(conn(), t.header_table, rowid_of(conn(), t, number)));
    else
        QVERIFY_THROWS_EXCEPTION(db::DbError, delete_sheet(conn(), t, number));
    QVERIFY(!conn().in_transaction());
    // Another station finds the whole sheet and its copy as they were.
    db::Connection other(db_->path());
    QCOMPARE(stored(other, t, number), before);
    // Once nothing refuses, all of it goes.
    conn().exec(QStringLiteral("DROP TRIGGER refuse"));
    if (by_record)
        QVERIFY(delete_register_record(conn(), t.header_table, rowid_of(conn(), t, number)));
    else
        QCOMPARE(delete_sheet(conn(), t, number), 1);
    QCOMPARE(stored(other, t, number), QString(before).replace(QLatin1Char('1'), QLatin1Char('0')));
}

QTEST_GUILESS_MAIN(TstSheetDeletion)
#include "tst_sheet_deletion.moc"

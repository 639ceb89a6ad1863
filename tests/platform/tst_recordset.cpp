#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellidor::db;

// The recordset against a real SQLite file with a small table of its own.
class TestRecordset : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<Connection> conn_;

    void fill(int rows) {
        conn_->exec("DELETE FROM people");
        for (int i = 1; i <= rows; ++i)
            conn_->exec("INSERT INTO people (name, age) VALUES (?, ?)", {QString("p%1").arg(i), 20 + i});
    }

private slots:
    void init() {
        path_ = dir_.filePath(QString("t%1.db").arg(QDateTime::currentMSecsSinceEpoch()));
        QFile f(path_);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        conn_ = std::make_unique<Connection>(path_);
        conn_->exec("CREATE TABLE people (idh INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, age INTEGER, note TEXT)");
    }
    void cleanup() { conn_.reset(); }

    void moves_at_both_ends_data() {
        QTest::addColumn<int>("rows");
        QTest::newRow("empty") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("many") << 5;
    }
    void moves_at_both_ends() {
        QFETCH(int, rows);
        fill(rows);
        Recordset rs(*conn_);
        rs.open("SELECT * FROM people ORDER BY idh");
        QCOMPARE(rs.record_count(), rows);
        if (rows == 0) {
            QVERIFY(rs.bof());
            QVERIFY(rs.eof());
            rs.move_next();
            rs.move_previous();
            rs.move_first();
            rs.move_last();
            QVERIFY(rs.bof() && rs.eof());
            QVERIFY(!rs.value("name").isValid());
            return;
        }
        QVERIFY(!rs.bof());
        QCOMPARE(rs.text("name"), QString("p1"));
        rs.move_previous();
        QVERIFY(rs.bof());
        QVERIFY(!rs.eof());
        rs.move_next();
        QCOMPARE(rs.text("name"), QString("p1"));
        rs.move_last();
        QCOMPARE(rs.text("name"), QString("p%1").arg(rows));
        rs.move_next();
        QVERIFY(rs.eof());
        QVERIFY(!rs.bof());
        rs.move_next();  // stays after the last
        QVERIFY(rs.eof());
        rs.move_previous();
        QCOMPARE(rs.text("name"), QString("p%1").arg(rows));
    }

    void field_names_in_any_case() {
        fill(1);
        Recordset rs(*conn_);
        rs.open("SELECT * FROM people");
        QCOMPARE(rs.text("NAME"), QString("p1"));
        QCOMPARE(rs.value("Age").toInt(), 21);
        rs.set_value("nAmE", "x");
        QCOMPARE(rs.text("name"), QString("x"));
        QCOMPARE(rs.field_index("IDH"), 0);
        QCOMPARE(rs.field_index("missing"), -1);
    }

    void changed_row_is_written_when_the_position_leaves_it() {
        fill(2);
        Recordset rs(*conn_);
        rs.open("SELECT name FROM people ORDER BY idh");  // no key selected: rowid finds the row
        rs.set_value("name", "changed");
        QCOMPARE(conn_->scalar("SELECT name FROM people WHERE idh=1").toString(), QString("p1"));
        rs.move_next();
        QCOMPARE(conn_->scalar("SELECT name FROM people WHERE idh=1").toString(), QString("changed"));
        QCOMPARE(conn_->scalar("SELECT name FROM people WHERE idh=2").toString(), QString("p2"));
    }

    void added_row_is_written_and_reads_back_its_number() {
        fill(1);
        Recordset rs(*conn_);
        rs.open("SELECT * FROM people ORDER BY idh");
        rs.add_new();
        QCOMPARE(rs.record_count(), 2);
        rs.set_value("name", "new");
        QVERIFY(rs.is_pending(1));
        QCOMPARE(conn_->scalar("SELECT count(*) FROM people").toInt(), 1);
        rs.move_first();
        QCOMPARE(conn_->scalar("SELECT count(*) FROM people").toInt(), 2);
        rs.move_last();
        QCOMPARE(rs.value("idh").toInt(), 2);
    }

    void cancel_drops_an_added_row_and_restores_an_edit() {
        fill(3);
        Recordset rs(*conn_);
        rs.open("SELECT * FROM people ORDER BY idh");
        rs.move_next();
        rs.add_new();
        rs.set_value("name", "ghost");
        rs.cancel_update();
        QCOMPARE(rs.record_count(), 3);
        QCOMPARE(rs.text("name"), QString("p2"));  // back where it was before adding
        rs.update_batch();
        QCOMPARE(conn_->scalar("SELECT count(*) FROM people").toInt(), 3);

        rs.set_value("name", "edited");
        rs.cancel_update();
        QCOMPARE(rs.text("name"), QString("p2"));
        rs.move_next();
        QCOMPARE(conn_->scalar("SELECT name FROM people WHERE idh=2").toString(), QString("p2"));
    }

    void update_batch_writes_everything_pending() {
        fill(3);
        Recordset rs(*conn_);
        rs.open("SELECT * FROM people ORDER BY idh");
        rs.set_value_at(0, rs.field_index("note"), "a");
        rs.set_value_at(2, rs.field_index("note"), "c");
        QVERIFY(rs.has_pending());
        rs.update_batch();
        QVERIFY(!rs.has_pending());
        QCOMPARE(conn_->scalar("SELECT group_concat(coalesce(note,'-'), '') FROM people ORDER BY idh").toString(),
                 QString("a-c"));
    }

    void delete_is_immediate_and_next_lands_after_it() {
        fill(3);
        Recordset rs(*conn_);
        rs.open("SELECT * FROM people ORDER BY idh");
        rs.move_next();
        rs.delete_current();
        QCOMPARE(conn_->scalar("SELECT count(*) FROM people").toInt(), 2);
        QCOMPARE(rs.record_count(), 2);
        rs.move_next();
        QCOMPARE(rs.text("name"), QString("p3"));

        rs.delete_current();  // the last row
        rs.move_next();
        QVERIFY(rs.eof());
        rs.move_last();
        QCOMPARE(rs.text("name"), QString("p1"));
    }

    void find_forward_and_miss_goes_to_eof() {
        fill(4);
        conn_->exec("UPDATE people SET note='x' WHERE idh IN (2, 4)");
        Recordset rs(*conn_);
        rs.open("SELECT * FROM people ORDER BY idh");
        QVERIFY(rs.find("note", "x"));
        QCOMPARE(rs.value("idh").toInt(), 2);
        rs.move_next();
        QVERIFY(rs.find("NOTE", "x"));
        QCOMPARE(rs.value("idh").toInt(), 4);
        rs.move_first();
        QVERIFY(!rs.find("note", "nothing"));
        QVERIFY(rs.eof());
    }

    void bookmark_survives_requery_while_the_row_exists() {
        fill(4);
        Recordset rs(*conn_);
        rs.open("SELECT name FROM people ORDER BY name DESC");
        rs.move_next();
        rs.move_next();
        const QVariant mark = rs.bookmark();
        QCOMPARE(rs.text("name"), QString("p2"));
        conn_->exec("INSERT INTO people (name) VALUES ('p9')");  // shifts every position by one
        rs.requery();
        QCOMPARE(rs.record_count(), 5);
        rs.move_first();
        QVERIFY(rs.set_bookmark(mark));
        QCOMPARE(rs.text("name"), QString("p2"));
        conn_->exec("DELETE FROM people WHERE name='p2'");
        rs.requery();
        QVERIFY(!rs.set_bookmark(mark));
    }

    void requery_keeps_the_current_row() {
        fill(3);
        Recordset rs(*conn_);
        rs.open("SELECT * FROM people ORDER BY idh");
        rs.move_last();
        conn_->exec("UPDATE people SET name='renamed' WHERE idh=3");
        rs.requery();
        QCOMPARE(rs.text("name"), QString("renamed"));
    }

    void quotes_are_values_not_sql_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("latin") << "O'Brien";
        QTest::newRow("chinese") << QString::fromUtf8("李'四");
        QTest::newRow("injection") << "x'; DROP TABLE people; --";
    }
    void quotes_are_values_not_sql() {
        QFETCH(QString, name);
        Recordset rs(*conn_);
        rs.open("SELECT * FROM people WHERE name = ?", {name});
        QCOMPARE(rs.record_count(), 0);
        rs.add_new();
        rs.set_value("name", name);
        rs.update();
        Recordset found(*conn_);
        found.open("SELECT * FROM people WHERE name = ?", {name});
        QCOMPARE(found.record_count(), 1);
        QCOMPARE(found.text("name"), name);
        QVERIFY(conn_->table_exists("people"));
    }

    void single_table_queries_are_updatable_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("updatable");
        QTest::newRow("plain") << "SELECT * FROM people" << true;
        QTest::newRow("no blank after select") << "select* from people where name <> ''" << true;
        QTest::newRow("alias and order") << "select p.name from people p order by p.name" << true;
        QTest::newRow("comma join") << "select * from people a, people b" << false;
        QTest::newRow("grouped") << "select name, count(*) from people group by name" << false;
        QTest::newRow("distinct") << "select distinct name from people" << false;
    }
    void single_table_queries_are_updatable() {
        QFETCH(QString, sql);
        QFETCH(bool, updatable);
        fill(1);
        Recordset rs(*conn_);
        rs.open(sql);
        QCOMPARE(rs.updatable(), updatable);
        QCOMPARE(rs.record_count(), 1);
    }

    void columns_named_like_keywords_are_written() {
        conn_->exec("CREATE TABLE settings (\"Database\" TEXT, \"order\" TEXT)");
        Recordset rs(*conn_);
        rs.open("SELECT * FROM settings");
        rs.add_new();
        rs.set_value("database", "lab");
        rs.set_value("ORDER", "1");
        rs.update();
        rs.set_value("order", "2");
        rs.update();
        QCOMPARE(conn_->scalar("SELECT \"Database\" || \"order\" FROM settings").toString(), QString("lab2"));
        rs.delete_current();
        QCOMPARE(conn_->scalar("SELECT count(*) FROM settings").toInt(), 0);
    }

    void joins_are_read_only() {
        fill(2);
        Recordset rs(*conn_);
        rs.open("SELECT a.name, b.name AS other FROM people a JOIN people b ON a.idh = b.idh");
        QVERIFY(!rs.updatable());
        QCOMPARE(rs.record_count(), 2);
        QVERIFY_THROWS_EXCEPTION(DbError, rs.set_value("name", "x"));
        QVERIFY_THROWS_EXCEPTION(DbError, rs.add_new());
    }

    void write_failure_is_thrown_not_swallowed() {
        fill(1);
        conn_->exec("CREATE TRIGGER no_x BEFORE UPDATE ON people WHEN NEW.name = 'x' BEGIN SELECT RAISE(ABORT, 'refused'); END");
        Recordset rs(*conn_);
        rs.open("SELECT * FROM people");
        rs.set_value("name", "x");
        QVERIFY_THROWS_EXCEPTION(DbError, rs.update());
        QCOMPARE(conn_->scalar("SELECT name FROM people").toString(), QString("p1"));
    }

    void transaction_rolls_back_unless_committed() {
        {
            Transaction t(*conn_);
            conn_->exec("INSERT INTO people (name) VALUES ('a')");
            {
                Transaction inner(*conn_);
                conn_->exec("INSERT INTO people (name) VALUES ('b')");
                inner.commit();
            }
        }
        QCOMPARE(conn_->scalar("SELECT count(*) FROM people").toInt(), 0);
        {
            Transaction t(*conn_);
            conn_->exec("INSERT INTO people (name) VALUES ('a')");
            t.commit();
        }
        QCOMPARE(conn_->scalar("SELECT count(*) FROM people").toInt(), 1);
    }

    void pinyin_collation_orders_names() {
        for (const char* n : {"张三", "李四", "王五", "安六"})
            conn_->exec("INSERT INTO people (name) VALUES (?)", {QString::fromUtf8(n)});
        QSqlQuery q = conn_->query("SELECT name FROM people ORDER BY name COLLATE PINYIN");
        QStringList names;
        while (q.next()) names << q.value(0).toString();
        QCOMPARE(names, QStringList({QString::fromUtf8("安六"), QString::fromUtf8("李四"), QString::fromUtf8("王五"),
                                     QString::fromUtf8("张三")}));
    }

    void missing_file_is_an_error() {
        QVERIFY_THROWS_EXCEPTION(DbError, Connection(dir_.filePath("nothing-here.db")));
        QVERIFY(!QFile::exists(dir_.filePath("nothing-here.db")));
    }
};

QTEST_MAIN(TestRecordset)
#include "tst_recordset.moc"

#include "platform/db/connection.h"
#include "platform/dbfiles/db_error.h"
#include "platform/db/deletion_log.h"
#include "platform/db/recordset.h"
#include "other_station.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace vellidor::db;

namespace {

// A file written by hand, or statements run on it by a program that keeps no log: they log
// nothing, and make no log of the program's own.
void write_file(const QString& path, const QStringList& statements) {
    sqlite3* h = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
    for (const QString& sql : statements) {
        char* error = nullptr;
        const int rc = sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &error);
        const QString text = error ? QString::fromUtf8(error) : QString();
        sqlite3_free(error);
        QVERIFY2(rc == SQLITE_OK, qPrintable(sql + ": " + text));
    }
    sqlite3_close(h);
}

void exec_raw(Connection& conn, const QString& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(handle_of(conn.database()), sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QString text = error ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    QVERIFY2(rc == SQLITE_OK, qPrintable(sql + ": " + text));
}

// The first column of every row the statement gives.
QStringList first_column(Connection& conn, const QString& sql) {
    QStringList values;
    for (QSqlQuery q = conn.query(sql); q.next();) values << q.value(0).toString();
    return values;
}

QStringList rows_of(const Recordset& rs) {
    QStringList rows;
    for (int r = 0; r < rs.record_count(); ++r) rows << rs.value_at(r, 0).toString() + ':' + rs.value_at(r, 1).toString();
    return rows;
}

const QStringList kSamples{"CREATE TABLE samples (code TEXT, note TEXT)",
                           "INSERT INTO samples VALUES ('a', 'x'), ('b', 'y'), ('c', 'z')"};

}  // namespace

// The file's log of deleted rows, which tells a row read from another record put under its rowid:
// it must hold in every file a connection opens (tables spelled in any case, a log of another
// definition, a table that takes no trigger), for a record set that read before the file had it,
// and across a replacement of the file that turns its clock back.
class TestDeletionLog : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    int n_ = 0;

    QString new_path() { return dir_.filePath(QString("d%1.db").arg(++n_)); }

    // A station that opened the file while another held the write lock past the wait: its open
    // could not make the log, and the file keeps none.
    static std::unique_ptr<Connection> open_without_the_log(const QString& path) {
        std::unique_ptr<Connection> opened;
        {
            Connection holder(path);  // it makes the log as it opens: take it away again
            exec_raw(holder, "DROP TABLE sys_row_deletions");
            for (const QString& trigger :
                 first_column(holder, "SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE '%__row_deleted'"))
                exec_raw(holder, QString("DROP TRIGGER \"%1\"").arg(trigger));
            {
                const vellidor::test::OpenedWithoutTheLog without([&] { exec_raw(holder, "BEGIN IMMEDIATE"); });
                opened = std::make_unique<Connection>(path);
            }
            exec_raw(holder, "ROLLBACK");
        }
        return opened;
    }

    // Another station deletes the last row and stores another patient's under its rowid.
    static void take_over_the_last_row(Connection& other, const QString& table = "samples") {
        const qint64 last = other.scalar(QString("SELECT max(rowid) FROM %1").arg(table)).toLongLong();
        other.exec(QString("DELETE FROM %1 WHERE rowid = ?").arg(table), {last});
        other.exec(QString("INSERT INTO %1 (code, note) VALUES ('w', 'theirs')").arg(table));
        QCOMPARE(other.scalar(QString("SELECT rowid FROM %1 WHERE code = 'w'").arg(table)).toLongLong(), last);
    }

    // Ours types a note into the current row and writes it: whether it was refused as changed or
    // deleted elsewhere.
    static bool correction_refused(Recordset& rs) {
        rs.set_value("note", "mine");
        try {
            rs.update();
        } catch (const DbError& e) {
            return e.driver_text() == QString::fromUtf8(kChangedElsewhereSentence);
        }
        return false;
    }

    // Ours corrects the last row read; the write must be refused and the row leave the snapshot,
    // the other record never shown in its place nor written into.
    static void correction_of_the_last_row_finds_it_gone(Recordset& rs, Connection& other,
                                                         const QString& table = "samples") {
        rs.move_last();
        const bool refused = correction_refused(rs);
        QVERIFY(refused);
        QCOMPARE(rows_of(rs), QStringList({"a:x", "b:y"}));
        QCOMPARE(other.scalar(QString("SELECT note FROM %1 WHERE code = 'w'").arg(table)).toString(), QString("theirs"));
    }

private slots:
    // SQLite matches table names whatever their case: so must the log, whether the file spells a
    // table in capitals and the program in small letters or the other way, and where a
    // trigger in the file logs the name in capitals.
    void a_table_spelled_in_any_case_logs_its_deletions_data() {
        QTest::addColumn<QString>("in_file");
        QTest::addColumn<QString>("in_query");
        QTest::addColumn<bool>("old_trigger");
        QTest::addRow("file in capitals") << "SAMPLES" << "samples" << false;
        QTest::addRow("query in capitals") << "samples" << "SAMPLES" << false;
        QTest::addRow("mixed") << "Samples" << "sAMPLES" << false;
        QTest::addRow("a trigger logging capitals") << "SAMPLES" << "samples" << true;
    }
    void a_table_spelled_in_any_case_logs_its_deletions() {
        QFETCH(QString, in_file);
        QFETCH(QString, in_query);
        QFETCH(bool, old_trigger);
        const QString path = new_path();
        QStringList made{QString("CREATE TABLE %1 (code TEXT, note TEXT)").arg(in_file),
                         QString("INSERT INTO %1 VALUES ('a', 'x'), ('b', 'y'), ('c', 'z')").arg(in_file)};
        if (old_trigger)
            made << "CREATE TABLE \"sys_row_deletions\" (seq INTEGER PRIMARY KEY AUTOINCREMENT, tbl TEXT NOT NULL, "
                    "row_id INTEGER NOT NULL)"
                 << QString("CREATE TRIGGER \"%1__row_deleted\" AFTER DELETE ON \"%1\" BEGIN INSERT INTO "
                            "\"sys_row_deletions\" (tbl, row_id) VALUES ('%1', OLD.rowid); END")
                        .arg(in_file);
        write_file(path, made);
        Connection ours(path);
        Connection other(path);
        Recordset rs(ours);
        rs.open({QString("SELECT code, note FROM %1 ORDER BY rowid").arg(in_query), {}, TableName(in_query)});
        take_over_the_last_row(other, in_file);
        correction_of_the_last_row_finds_it_gone(rs, other, in_file);
        QCOMPARE(other.scalar("SELECT group_concat(DISTINCT tbl) FROM sys_row_deletions").toString(), QString("samples"));
    }

    // A log of another definition, or one at the end of its sequence, is replaced by the
    // program's when a connection opens the file; a table that takes no trigger stops no other
    // from logging. Every delete then works and is logged, and a record set reads as usual.
    void a_log_not_the_programs_is_made_its_own_data() {
        QTest::addColumn<QStringList>("made");
        QTest::addRow("other columns") << QStringList{"CREATE TABLE sys_row_deletions (id INTEGER PRIMARY KEY, note TEXT)",
                                                      "INSERT INTO sys_row_deletions VALUES (1, 'kept by another')"};
        QTest::addRow("a column more, not null")
            << QStringList{"CREATE TABLE sys_row_deletions (seq INTEGER PRIMARY KEY AUTOINCREMENT, tbl TEXT NOT NULL, "
                           "row_id INTEGER NOT NULL, station TEXT NOT NULL)"};
        QTest::addRow("sequence at its end")
            << QStringList{"CREATE TABLE \"sys_row_deletions\" (seq INTEGER PRIMARY KEY AUTOINCREMENT, tbl TEXT NOT NULL, "
                           "row_id INTEGER NOT NULL)",
                           "INSERT INTO sys_row_deletions VALUES (9223372036854775807, 'samples', 9)"};
        QTest::addRow("a plain integer sequence")
            << QStringList{"CREATE TABLE sys_row_deletions (seq INTEGER, tbl TEXT NOT NULL, row_id INTEGER NOT NULL)",
                           "INSERT INTO sys_row_deletions VALUES (5, 'samples', 3)"};
        QTest::addRow("a view") << QStringList{"CREATE VIEW sys_row_deletions AS SELECT 1 AS seq"};
        QTest::addRow("a virtual table beside") << QStringList{"CREATE VIRTUAL TABLE notes USING fts5(body)",
                                                                "INSERT INTO notes VALUES ('one'), ('two')"};
        // SQLite reads a sequence that is not a whole number as its largest: every delete would
        // fail as a full disk.
        for (const char* sequence : {"1e300", "'9223372036854775807x'"})
            QTest::addRow("a sequence of %s", sequence)
                << QStringList{"CREATE TABLE \"sys_row_deletions\" (seq INTEGER PRIMARY KEY AUTOINCREMENT, tbl TEXT NOT NULL, "
                               "row_id INTEGER NOT NULL)",
                               QString("INSERT INTO sqlite_sequence (name, seq) VALUES ('sys_row_deletions', %1)").arg(sequence)};
        QTest::addRow("log in capitals") << QStringList{
            "CREATE TABLE SYS_ROW_DELETIONS (seq INTEGER PRIMARY KEY AUTOINCREMENT, tbl TEXT NOT NULL, row_id INTEGER)"};
    }
    void a_log_not_the_programs_is_made_its_own() {
        QFETCH(QStringList, made);
        const QString path = new_path();
        write_file(path, kSamples + made);
        Connection ours(path);
        Connection other(path);
        Recordset rs(ours);
        rs.open({"SELECT code, note FROM samples ORDER BY rowid", {}, "samples"});
        take_over_the_last_row(other);
        correction_of_the_last_row_finds_it_gone(rs, other);
        QCOMPARE(other.scalar("SELECT count(*) FROM sys_row_deletions WHERE tbl = 'samples'").toInt(), 1);
        // A later delete still works and is logged above what any reader saw.
        other.exec("DELETE FROM samples WHERE code = 'a'");
        QCOMPARE(other.scalar("SELECT count(*) FROM sys_row_deletions WHERE tbl = 'samples'").toInt(), 2);
        QVERIFY(other.scalar("SELECT max(seq) FROM sys_row_deletions").toLongLong() < (qint64(1) << 62));
        if (other.table_exists("notes")) {
            other.exec("DELETE FROM notes WHERE body = 'one'");
            QCOMPARE(other.scalar("SELECT count(*) FROM notes").toInt(), 1);
        }
    }

    // A record set that read while the file had no log (another station held the write lock as
    // this one opened the file) takes to the log once another station has made it: the rowid
    // taken over after that is never taken for the row read.
    void a_record_set_read_before_the_file_had_its_log_takes_to_it() {
        const QString path = new_path();
        write_file(path, kSamples);
        const std::unique_ptr<Connection> ours = open_without_the_log(path);
        QVERIFY(!has_deletion_log(handle_of(ours->database())));
        Recordset rs(*ours);
        rs.open({"SELECT code, note FROM samples ORDER BY rowid", {}, "samples"});
        Connection other(path);  // makes the log
        QVERIFY(has_deletion_log(handle_of(other.database())));
        take_over_the_last_row(other);
        correction_of_the_last_row_finds_it_gone(rs, other);
    }

    // The log is made in steps where other stations work: the log first, the triggers a few at a
    // time after it. Between two of them another station deletes a row of a table whose trigger is
    // not made yet, which is never logged, and stores another record under its rowid; a record set
    // that read the table then does not rely on the log for it, and takes that record for no row
    // of its own. A table whose trigger stands is relied on.
    void a_table_is_relied_on_only_once_its_trigger_stands() {
        const QString path = new_path();
        QStringList made{"PRAGMA journal_mode=WAL"};
        for (int t = 1; t <= 400; ++t)
            made << QString("CREATE TABLE t%1 (code TEXT, note TEXT)").arg(t)
                 << QString("INSERT INTO t%1 VALUES ('a', 'x'), ('b', 'y'), ('c', 'z')").arg(t);
        write_file(path, made);
        const std::unique_ptr<Connection> ours = open_without_the_log(path);
        QVERIFY(!has_deletion_log(handle_of(ours->database())));
        // Another station, which makes the log once both are open.
        const std::unique_ptr<Connection> another = open_without_the_log(path);
        Connection& other = *another;
        Recordset rs(*ours);
        QString table;
        QString made_first;
        int between = 0;
        test_seam::set_between_short_writes([&] {
            ++between;
            if (!table.isEmpty()) return;
            // The log stands; a table whose trigger does not yet, and one whose trigger does.
            const QStringList lacking = first_column(other, "SELECT name FROM sqlite_master AS t WHERE type = 'table' AND name LIKE 't%' "
                                                      "AND NOT EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'trigger' "
                                                      "AND tbl_name = t.name) ORDER BY rowid");
            const QStringList standing = first_column(other, "SELECT tbl_name FROM sqlite_master WHERE type = 'trigger' "
                                                       "AND name LIKE 't%__row_deleted' ORDER BY rowid");
            if (lacking.isEmpty() || standing.isEmpty()) return;
            table = lacking.first();
            made_first = standing.first();
            QVERIFY(has_deletion_log(handle_of(ours->database())));
            QVERIFY(!logs_deletions_of(handle_of(ours->database()), table));
            QVERIFY(logs_deletions_of(handle_of(ours->database()), made_first));
            rs.open({QString("SELECT code, note FROM %1 ORDER BY rowid").arg(table), {}, TableName(table)});
            exec_raw(other, QString("DELETE FROM %1 WHERE code = 'c'").arg(table));
            exec_raw(other, QString("INSERT INTO %1 (code, note) VALUES ('w', 'theirs')").arg(table));
        });
        make_deletion_log(handle_of(other.database()), Sharing::Stations);
        test_seam::set_between_short_writes({});
        QVERIFY(between > 0);
        QVERIFY2(!table.isEmpty(), "no moment when some triggers stood and others not");
        QVERIFY(logs_deletions_of(handle_of(ours->database()), table));
        // The deletion between the steps is not in the log; the row under its rowid is another's.
        QCOMPARE(other.scalar("SELECT count(*) FROM sys_row_deletions WHERE tbl = ?", {table}).toInt(), 0);
        QCOMPARE(other.scalar(QString("SELECT rowid FROM %1 WHERE code = 'w'").arg(table)).toLongLong(), qint64(3));
        correction_of_the_last_row_finds_it_gone(rs, other, table);

        // Where the trigger stood as the rows were read, a deletion is logged and the log tells.
        Recordset relied(*ours);
        relied.open({QString("SELECT code, note FROM %1 ORDER BY rowid").arg(made_first), {}, TableName(made_first)});
        take_over_the_last_row(other, made_first);
        correction_of_the_last_row_finds_it_gone(relied, other, made_first);
        QCOMPARE(other.scalar("SELECT count(*) FROM sys_row_deletions WHERE tbl = ?", {made_first}).toInt(), 1);
    }

    // A station whose open could not make the log reads the rows; another station then stores
    // another record under the last one's rowid, changes it, or leaves it alone, running a program
    // that keeps no log, or opening the file as this program does, which makes the log. With no
    // log to tell, and for rows read before the log was made, a row that differs from what was
    // read is gone: the correction is refused and the other record is never written into, the
    // second try included; the row as read, or marked printed alone, is corrected.
    void without_the_log_a_row_that_differs_is_gone_data() {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("log_made");
        for (const bool made : {false, true}) {
            const char* how = made ? "the log made since" : "no log";
            QTest::addRow("another record under the rowid, %s", how) << "taken over" << made;
            QTest::addRow("the record changed, %s", how) << "changed" << made;
            QTest::addRow("the record as read, %s", how) << "as read" << made;
            QTest::addRow("the record printed, %s", how) << "printed" << made;
        }
    }
    void without_the_log_a_row_that_differs_is_gone() {
        QFETCH(QString, elsewhere);
        QFETCH(bool, log_made);
        const QString path = new_path();
        write_file(path, kSamples + QStringList{"ALTER TABLE samples ADD COLUMN prt TEXT"});
        const std::unique_ptr<Connection> ours = open_without_the_log(path);
        Recordset rs(*ours);
        rs.open({"SELECT code, note, prt FROM samples ORDER BY rowid", {}, "samples", {}, {"prt"}});
        QStringList statements;
        if (elsewhere == "taken over")
            statements << "DELETE FROM samples WHERE code = 'c'" << "INSERT INTO samples (code, note) VALUES ('w', 'theirs')";
        else if (elsewhere == "changed")
            statements << "UPDATE samples SET note = 'theirs' WHERE code = 'c'";
        else if (elsewhere == "printed")  // a printed mark alone is no other record
            statements << "UPDATE samples SET prt = '已印' WHERE code = 'c'";
        std::unique_ptr<Connection> other;
        if (log_made) {
            other = std::make_unique<Connection>(path);
            QVERIFY(has_deletion_log(handle_of(other->database())));
            for (const QString& sql : statements) other->exec(sql);
        } else {
            write_file(path, statements);
            QVERIFY(!has_deletion_log(handle_of(ours->database())));
        }
        const bool gone = elsewhere != "as read" && elsewhere != "printed";

        rs.move_last();
        QCOMPARE(rs.current_standing() == Recordset::Standing::Gone, gone);
        const bool refused = correction_refused(rs);
        QCOMPARE(refused, gone);
        QCOMPARE(ours->scalar("SELECT note FROM samples WHERE rowid = 3").toString(),
                 QString(gone ? "theirs" : "mine"));
        // Gone, the row leaves the snapshot: nothing is left to take the typing a second time.
        if (gone) QCOMPARE(rows_of(rs), QStringList({"a:x", "b:y"}));
    }

    // Two stations open a file whose log is not the program's at the same moment. The second
    // looks at the file, finds the log foreign and waits for the write lock; meanwhile the first
    // makes the log and a deletion is logged in it. The second decides what to repair once it
    // holds the lock, and drops nothing.
    void a_repair_decided_under_the_lock_drops_nothing_another_made() {
        const QString path = new_path();
        write_file(path, kSamples + QStringList{"PRAGMA journal_mode=WAL",
                                                "CREATE TABLE sys_row_deletions (id INTEGER PRIMARY KEY, note TEXT)"});
        sqlite3* holder = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &holder), SQLITE_OK);
        QCOMPARE(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        bool first_done = false;
        test_seam::set_busy_wait_turn([&](int) {
            if (first_done) return;
            first_done = true;
            sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
            Connection first(path);
            first.exec("DELETE FROM samples WHERE code = 'a'");
        });
        std::unique_ptr<Connection> second;
        try {
            second = std::make_unique<Connection>(path);
        } catch (const DbError& e) {
            QFAIL(qPrintable(e.what_failed()));
        }
        test_seam::set_busy_wait_turn({});
        sqlite3_close(holder);

        QVERIFY(first_done);
        QVERIFY(has_deletion_log(handle_of(second->database())));
        // The first's entries stand: the replacement its repair logged, and the deletion.
        QCOMPARE(second->scalar("SELECT group_concat(seq || ':' || tbl || ':' || row_id, ' ') FROM "
                                "(SELECT * FROM sys_row_deletions ORDER BY seq)")
                     .toString(),
                 QString("1::0 2:samples:1"));
    }

    // A file replaced under a record set (a restore, a copy put back) turns the log's clock back:
    // a row read before it is the row read only while the file holds it exactly as read, whether
    // the replacement logged itself or the clock alone stands behind the read.
    void a_replaced_file_holds_rows_to_what_they_were_read_as_data() {
        QTest::addColumn<QString>("under_the_rowid");  // what the replaced file holds there
        QTest::addColumn<bool>("logged");              // the replacement logged, else the clock went back
        QTest::addColumn<bool>("written");
        for (bool logged : {true, false}) {
            const char* how = logged ? "logged" : "clock back";
            QTest::addRow("another record, %s", how) << "('w', 'theirs')" << logged << false;
            QTest::addRow("the record, older, %s", how) << "('c', 'older')" << logged << false;
            QTest::addRow("the record as read, %s", how) << "('c', 'z')" << logged << true;
        }
    }
    void a_replaced_file_holds_rows_to_what_they_were_read_as() {
        QFETCH(QString, under_the_rowid);
        QFETCH(bool, logged);
        QFETCH(bool, written);
        const QString path = new_path();
        write_file(path, kSamples + QStringList{"INSERT INTO samples VALUES ('d', 'gone')"});
        Connection ours(path);
        Connection other(path);
        other.exec("DELETE FROM samples WHERE code = 'd'");  // the clock stands at 1 as ours reads
        Recordset rs(ours);
        rs.open({"SELECT code, note FROM samples ORDER BY rowid", {}, "samples"});
        const qint64 clock = deletion_log_clock(handle_of(other.database()));
        QCOMPARE(clock, qint64(1));
        // The replacement writes its rows without logging them, as a page copy does.
        exec_raw(other, "DROP TRIGGER samples__row_deleted");
        exec_raw(other, "DELETE FROM samples WHERE code = 'c'");
        exec_raw(other, QString("INSERT INTO samples (rowid, code, note) VALUES (3, %1)").arg(under_the_rowid.mid(1, under_the_rowid.size() - 2)));
        exec_raw(other, "DELETE FROM sys_row_deletions");
        exec_raw(other, "UPDATE sqlite_sequence SET seq = 0 WHERE name = 'sys_row_deletions'");
        make_deletion_log(handle_of(other.database()));
        if (logged) mark_file_replaced(handle_of(other.database()), clock);
        QCOMPARE(deletion_log_clock(handle_of(other.database())), logged ? clock + 1 : qint64(0));

        rs.move_last();
        QCOMPARE(rs.current_standing() == Recordset::Standing::AsRead, written);
        const bool refused = correction_refused(rs);
        QCOMPARE(refused, !written);
        const QString expected = written ? "mine" : under_the_rowid.section('\'', 3, 3);
        QCOMPARE(other.scalar("SELECT note FROM samples WHERE rowid = 3").toString(), expected);
        if (!written) QCOMPARE(rows_of(rs), QStringList({"a:x", "b:y"}));
    }

    // Working notes of the program's own are not logged, so the log grows with records alone; a
    // trigger found on them in a file is dropped, and the entries it logged are removed.
    void working_notes_are_not_logged() {
        const QString path = new_path();
        write_file(path, kSamples + QStringList{
            "CREATE TABLE sys_jydh_hold (tbl TEXT NOT NULL, jydh TEXT NOT NULL, holder TEXT, beat INTEGER)",
            "CREATE TABLE \"sys_row_deletions\" (seq INTEGER PRIMARY KEY AUTOINCREMENT, tbl TEXT NOT NULL, "
            "row_id INTEGER NOT NULL)",
            "CREATE TRIGGER \"sys_jydh_hold__row_deleted\" AFTER DELETE ON \"sys_jydh_hold\" BEGIN INSERT INTO "
            "\"sys_row_deletions\" (tbl, row_id) VALUES ('sys_jydh_hold', OLD.rowid); END",
            "INSERT INTO sys_jydh_hold VALUES ('h', '1', 'me', 0)", "DELETE FROM sys_jydh_hold"});
        Connection conn(path);
        QCOMPARE(conn.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'sys_jydh_hold__row_deleted'").toInt(), 0);
        QCOMPARE(conn.scalar("SELECT count(*) FROM sys_row_deletions").toInt(), 0);
        conn.exec("INSERT INTO sys_jydh_hold VALUES ('h', '2', 'me', 0)");
        conn.exec("DELETE FROM sys_jydh_hold");
        conn.exec("DELETE FROM samples WHERE code = 'a'");
        QCOMPARE(conn.scalar("SELECT group_concat(tbl) FROM sys_row_deletions").toString(), QString("samples"));
    }
};

QTEST_GUILESS_MAIN(TestDeletionLog)
#include "tst_deletion_log.moc"

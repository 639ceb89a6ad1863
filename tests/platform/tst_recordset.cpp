/*
 * Runs a Recordset against a real SQLite file and compares what it holds in memory with what the
 * table holds, read past it through the connection. Each test starts on a fresh people table made
 * by init(), usually filled with rows p1, p2 and so on. An edit goes into the snapshot first and
 * is pending; leaving the row, update() or update_batch() writes it, while in batch mode moving
 * writes nothing. Several tests hang a grid model on the same record set, so that its row signals
 * are checked along with the data. The last tests turn to the connection itself: transactions,
 * rollback undos, collation and a missing file.
 */
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_column.h"
#include "platform/grid/recordset_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellidor::db;

// The recordset against a real SQLite file with a small table of its own.
class TestRecordset : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Kept beside the connection so that a test can open a second connection on the same file and
    // change rows behind the record set's back.
    QString path_;
    // The record sets are locals of the tests built on this connection, so they are gone before
    // cleanup() closes it.
    std::unique_ptr<Connection> conn_;

    // Row i gets the name "p" plus i and the age 20 + i, and its note stays null: fill(2) gives p1
    // aged 21 and p2 aged 22. The ids run from 1 only because init() made the table anew;
    // AUTOINCREMENT does not reuse numbers after the DELETE, so a second fill in one test would
    // count on from the first.
    void fill(int rows) {
        conn_->exec("DELETE FROM people");
        for (int i = 1; i <= rows; ++i)
            conn_->exec("INSERT INTO people (name, age) VALUES (?, ?)", {QString("p%1").arg(i), 20 + i});
    }

    // Spells the stored rows as id:name:note in id order, with "-" for null, so two rows fresh
    // from fill() read "1:p1:- 2:p2:-". It asks the database and not a record set, so pending
    // changes do not show. An empty table gives an empty string, since group_concat over no rows
    // is null.
    QString table() {
        return conn_
            ->scalar("SELECT group_concat(idh || ':' || coalesce(name, '-') || ':' || coalesce(note, '-'), ' ') "
                     "FROM (SELECT * FROM people ORDER BY idh)")
            .toString();
    }

    // Makes one row of a batch fail while its neighbours could be written. RAISE(ABORT) undoes
    // just the failing statement and leaves an open transaction open, so taking back the rows
    // written before it is up to the record set. Inserts are not refused.
    void refuse_name_x() {
        conn_->exec("CREATE TRIGGER no_x BEFORE UPDATE ON people WHEN NEW.name = 'x' "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }

    // A grid's model over the recordset, checked by Qt's model tester and against the rows.
    struct Grid {
        // Declared before the tester, which takes its address: members are built in the order of
        // declaration and destroyed in reverse, so the tester never outlives the model it watches.
        vellidor::grid::RecordsetModel model;
        QAbstractItemModelTester tester;
        // The tester is attached while the model is still empty, so the signals sent as columns
        // and rows arrive are checked too.
        explicit Grid(Recordset& rs) : tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest) {
            model.set_columns({{"name", "name"}, {"note", "note"}});
            model.set_allow_add_new(true);
            model.set_recordset(&rs);
        }
        // The model has one row more than the record set, the blank line for a new record that
        // set_allow_add_new(true) brings. Only the names are compared, row by row.
        bool shows(const Recordset& rs) const {
            if (model.rowCount() != rs.record_count() + 1) return false;
            for (int r = 0; r < rs.record_count(); ++r)
                if (model.data(model.index(r, 0)).toString() != rs.value_at(r, rs.field_index("name")).toString())
                    return false;
            return true;
        }
    };

private slots:
    void init() {
        path_ = dir_.filePath(QString("t%1.db").arg(QDateTime::currentMSecsSinceEpoch()));
        // Connection refuses a path with no file, as missing_file_is_an_error shows, so an empty
        // file is put there first; SQLite takes a file of no bytes for an empty database.
        QFile f(path_);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        conn_ = std::make_unique<Connection>(path_);
        conn_->exec("CREATE TABLE people (idh INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, age INTEGER, note TEXT)");
        // Opened again, as a station opens a file whose tables stand: the opening makes the
        // table's deletion log, on which the record sets rely.
        conn_ = std::make_unique<Connection>(path_);
    }
    void cleanup() { conn_.reset(); }

    void moves_at_both_ends_data() {
        QTest::addColumn<int>("rows");
        QTest::newRow("empty") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("many") << 5;
    }
    // The ends are places of their own, one step outside the rows. From p1 a step back reaches bof
    // and a step forward returns to p1; from the last row a step forward reaches eof and a step
    // back returns to the last row. With one row, first and last are the same, yet bof and eof
    // must still be told apart.
    void moves_at_both_ends() {
        QFETCH(int, rows);
        fill(rows);
        Recordset rs(*conn_);
        rs.open({"SELECT * FROM people ORDER BY idh", {}, "people"});
        QCOMPARE(rs.record_count(), rows);
        // Without rows both ends are true at once, and no move may change that or throw.
        if (rows == 0) {
            QVERIFY(rs.bof());
            QVERIFY(rs.eof());
            rs.move_next();
            rs.move_previous();
            rs.move_first();
            rs.move_last();
            QVERIFY(rs.bof() && rs.eof());
            // A field the query has, read with no current row, gives an invalid value; a field it
            // lacks throws instead, as a later test shows.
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

    // Names are matched without regard to case for reading, writing and looking up an index, since
    // callers spell a column differently from the table.
    void field_names_in_any_case() {
        fill(1);
        Recordset rs(*conn_);
        rs.open({"SELECT * FROM people", {}, "people"});
        QCOMPARE(rs.text("NAME"), QString("p1"));
        QCOMPARE(rs.value("Age").toInt(), 21);
        rs.set_value("nAmE", "x");
        QCOMPARE(rs.text("name"), QString("x"));
        // An index counts the query's columns from 0 in their order, so idh comes first. A name
        // not found gives -1 here, where value() would throw.
        QCOMPARE(rs.field_index("IDH"), 0);
        QCOMPARE(rs.field_index("missing"), -1);
        QVERIFY(rs.has_field("AGE"));
        QVERIFY(!rs.has_field("missing"));
    }

    void a_field_the_query_lacks_is_an_error_that_names_it_data() {
        QTest::addColumn<int>("rows");
        QTest::newRow("on a row") << 1;
        QTest::newRow("no row") << 0;
    }
    // The two data rows matter because a reader that looked for a current row first would return
    // empty on an empty result and hide the misspelling.
    void a_field_the_query_lacks_is_an_error_that_names_it() {
        // A misspelt column must not read as an empty field, whether or not a row is current.
        QFETCH(int, rows);
        fill(rows);
        Recordset rs(*conn_);
        const QString sql = "SELECT idh, name FROM people";
        rs.open({sql, {}, "people"});
        try {
            rs.value("nmae");
            QFAIL("a missing field was read");
        } catch (const DbError& e) {
            QVERIFY2(e.description().contains("nmae"), qPrintable(e.description()));
            // The error carries the query as well as the field's name, so the faulty statement can
            // be found from the message alone.
            QCOMPARE(e.sql(), sql);
        }
        // age is a column of the table but not of this query, and the query's fields are what
        // counts.
        QVERIFY_THROWS_EXCEPTION(DbError, rs.text("age"));
        QVERIFY_THROWS_EXCEPTION(DbError, rs.set_value("age", 3));
        // Nothing open: nothing to name.
        Recordset closed(*conn_);
        QVERIFY(!closed.value("name").isValid());
    }

    void changed_row_is_written_when_the_position_leaves_it() {
        fill(2);
        Recordset rs(*conn_);
        rs.open({"SELECT name FROM people ORDER BY idh", {}, "people"});  // no key selected: rowid finds the row
        rs.set_value("name", "changed");
        // The connection still sees the old name: set_value changed the snapshot only.
        QCOMPARE(conn_->scalar("SELECT name FROM people WHERE idh=1").toString(), QString("p1"));
        rs.move_next();
        QCOMPARE(conn_->scalar("SELECT name FROM people WHERE idh=1").toString(), QString("changed"));
        // Leaving row 1 wrote that row and no other.
        QCOMPARE(conn_->scalar("SELECT name FROM people WHERE idh=2").toString(), QString("p2"));
    }

    void added_row_is_written_and_reads_back_its_number() {
        fill(1);
        Recordset rs(*conn_);
        rs.open({"SELECT * FROM people ORDER BY idh", {}, "people"});
        rs.add_new();
        QCOMPARE(rs.record_count(), 2);
        rs.set_value("name", "new");
        // Index 1 is the added row, placed after p1. The table's count stays at 1 until the
        // position leaves it.
        QVERIFY(rs.is_pending(1));
        QCOMPARE(conn_->scalar("SELECT count(*) FROM people").toInt(), 1);
        rs.move_first();
        QCOMPARE(conn_->scalar("SELECT count(*) FROM people").toInt(), 2);
        rs.move_last();
        // Nobody set idh, so the 2 can come only from the database, read back after the insert.
        QCOMPARE(rs.value("idh").toInt(), 2);
    }

    void cancel_drops_an_added_row_and_restores_an_edit() {
        fill(3);
        Recordset rs(*conn_);
        rs.open({"SELECT * FROM people ORDER BY idh", {}, "people"});
        rs.move_next();
        // Adding from p2 has to remember that position, because cancelling returns there and not
        // to the first row.
        rs.add_new();
        rs.set_value("name", "ghost");
        rs.cancel_update();
        QCOMPARE(rs.record_count(), 3);
        QCOMPARE(rs.text("name"), QString("p2"));  // back where it was before adding
        // Had the cancelled row stayed in the pending list, this would insert it and the count
        // would be 4.
        rs.update_batch();
        QCOMPARE(conn_->scalar("SELECT count(*) FROM people").toInt(), 3);

        rs.set_value("name", "edited");
        rs.cancel_update();
        QCOMPARE(rs.text("name"), QString("p2"));
        // Moving off a row writes it if it is pending, so p2 still standing in the table proves
        // the cancel cleared the edit and did not merely hide it.
        rs.move_next();
        QCOMPARE(conn_->scalar("SELECT name FROM people WHERE idh=2").toString(), QString("p2"));
    }

    void update_batch_writes_everything_pending() {
        fill(3);
        Recordset rs(*conn_);
        rs.open({"SELECT * FROM people ORDER BY idh", {}, "people"});
        // set_value_at edits rows 0 and 2 without moving the position, so nothing is written on
        // the way and both wait for update_batch().
        rs.set_value_at(0, rs.field_index("note"), "a");
        rs.set_value_at(2, rs.field_index("note"), "c");
        QVERIFY(rs.has_pending());
        rs.update_batch();
        QVERIFY(!rs.has_pending());
        QCOMPARE(conn_->scalar("SELECT group_concat(coalesce(note,'-'), '') FROM people ORDER BY idh").toString(),
                 QString("a-c"));
    }

    // Deleting leaves the position on a gap where the row was. With p2 gone from p1, p2, p3, the
    // next move lands on p3; if the position slid onto p3 at once, that move would skip it, and a
    // loop that deletes and moves on would miss every second row.
    void delete_is_immediate_and_next_lands_after_it() {
        fill(3);
        Recordset rs(*conn_);
        rs.open({"SELECT * FROM people ORDER BY idh", {}, "people"});
        rs.move_next();
        rs.delete_current();
        QCOMPARE(conn_->scalar("SELECT count(*) FROM people").toInt(), 2);
        QCOMPARE(rs.record_count(), 2);
        rs.move_next();
        QCOMPARE(rs.text("name"), QString("p3"));

        // With p3 gone too there is nothing behind the gap, so the next move reaches eof and the
        // last row is p1.
        rs.delete_current();  // the last row
        rs.move_next();
        QVERIFY(rs.eof());
        rs.move_last();
        QCOMPARE(rs.text("name"), QString("p1"));
    }

    // A save fails after this recordset wrote its rows in the transaction: the database drops
    // them, and the snapshot must not go on showing them as saved.
    void rollback_makes_written_rows_pending_again_data() {
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("batch");
        QTest::addColumn<bool>("requery_inside");
        // Nine rows come of this: each kind of write plain, read again inside the transaction, and
        // in batch mode. Reading again is the harder case, for the snapshot is then rebuilt from
        // rows that the rollback takes away.
        for (const char* write : {"add", "change", "delete"}) {
            QTest::addRow("%s", write) << QString(write) << false << false;
            QTest::addRow("%s, read again before the rollback", write) << QString(write) << false << true;
            QTest::addRow("%s in batch mode", write) << QString(write) << true << false;
        }
    }
    void rollback_makes_written_rows_pending_again() {
        QFETCH(QString, write);
        QFETCH(bool, batch);
        QFETCH(bool, requery_inside);
        fill(3);
        Recordset rs(*conn_);
        // Chosen before open(), so the whole life of the rows, deletion included, runs under one
        // mode.
        rs.set_batch_mode(batch);
        rs.open({"SELECT * FROM people ORDER BY idh", {}, "people"});
        Grid grid(rs);
        const QString before = table();
        {
            Transaction save(*conn_);
            rs.move_to(1);
            if (write == "add") {
                rs.add_new();
                rs.set_value("name", "new");
            } else if (write == "change") {
                rs.set_value("note", "n");
            } else {
                rs.delete_current();
            }
            rs.update_batch();
            // Inside the transaction the rows count as saved. The rollback has to turn this back,
            // or the next update_batch() would find nothing to write and the change would be lost.
            QVERIFY(!rs.has_pending());
            if (write == "add") QCOMPARE(rs.value("idh").toInt(), 4);
            if (requery_inside) rs.requery();
            // Something later in the save fails: the guard goes without a commit.
        }
        // First the database: the rollback left it exactly as before. The checks after it are
        // about the snapshot, which must still hold what the user did.
        QCOMPARE(table(), before);
        QVERIFY(grid.shows(rs));
        if (write == "add") {
            QCOMPARE(rs.record_count(), 4);
            QVERIFY(rs.is_added(3));
            // Keeping the 4 would show a number the table never stored, and one that another row
            // could be given.
            QVERIFY(rs.value_at(3, rs.field_index("idh")).isNull());  // the number went with the insert
            QCOMPARE(rs.value_at(3, rs.field_index("name")).toString(), QString("new"));
        } else if (write == "change") {
            QVERIFY(rs.is_pending(1) && !rs.is_added(1));
            QCOMPARE(rs.value_at(1, rs.field_index("note")).toString(), QString("n"));
        } else if (batch) {
            // In batch mode a deletion is a pending change like any other, so after the rollback
            // the row stays out of sight and waits to be deleted again.
            QCOMPARE(rs.record_count(), 2);  // still to be deleted
            QVERIFY(rs.has_pending());
        } else {
            QCOMPARE(rs.record_count(), 3);  // deleted at once, so back in the table and the snapshot
            QCOMPARE(rs.value_at(1, rs.field_index("name")).toString(), QString("p2"));
            QVERIFY(!rs.has_pending());
            if (!requery_inside) {
                // The deleted row was the current one, so when it returns it is current again at
                // its old position 1.
                QVERIFY(rs.has_current());
                QCOMPARE(rs.position(), 1);
            }
        }

        // Saving again does what the first save meant to do.
        if (write == "delete" && !batch) {
            rs.move_to(1);
            rs.delete_current();
        } else {
            rs.update_batch();
        }
        QVERIFY(!rs.has_pending());
        // The added row gets number 4 a second time, because SQLite keeps the AUTOINCREMENT
        // counter in a table that is rolled back with the rest.
        const QString expected = write == "add"      ? "1:p1:- 2:p2:- 3:p3:- 4:new:-"
                                 : write == "change" ? "1:p1:- 2:p2:n 3:p3:-"
                                                     : "1:p1:- 3:p3:-";
        QCOMPARE(table(), expected);
        QVERIFY(grid.shows(rs));
    }

    void rolled_back_delete_of_the_last_row_returns_above_the_new_row_line() {
        fill(2);
        Recordset rs(*conn_);
        rs.open({"SELECT * FROM people ORDER BY idh", {}, "people"});
        Grid grid(rs);
        {
            Transaction save(*conn_);
            rs.move_last();
            rs.delete_current();
            // One row is left plus the line for a new record, which now sits at index 1, just
            // where p2 has to come back.
            QCOMPARE(grid.model.rowCount(), 2);
        }
        QVERIFY(grid.shows(rs));
        QCOMPARE(grid.model.data(grid.model.index(1, 0)).toString(), QString("p2"));
        // The returning row is put in at index 1 and pushes the line for a new record to 2;
        // appended after that line instead, it would appear below it.
        QCOMPARE(grid.model.new_row(), 2);
        QCOMPARE(rs.position(), 1);
    }

    // An edit, a deletion and an addition are each followed by a move, which outside batch mode
    // would write them.
    void batch_mode_writes_nothing_until_update_batch() {
        fill(3);
        Recordset rs(*conn_);
        rs.set_batch_mode(true);
        rs.open({"SELECT * FROM people ORDER BY idh", {}, "people"});
        Grid grid(rs);
        rs.set_value("note", "a");
        rs.move_next();
        rs.delete_current();
        rs.move_next();
        rs.add_new();
        rs.set_value("name", "new");
        rs.move_first();
        QCOMPARE(table(), QString("1:p1:- 2:p2:- 3:p3:-"));
        // Three rows less the deleted p2 plus the added one make three again, though the table
        // still has its old three.
        QCOMPARE(rs.record_count(), 3);
        QVERIFY(grid.shows(rs));
        rs.update_batch();
        QVERIFY(!rs.has_pending());
        QCOMPARE(table(), QString("1:p1:a 3:p3:- 4:new:-"));
    }

    void cancel_batch_brings_batch_deleted_rows_back_in_place() {
        fill(4);
        Recordset rs(*conn_);
        rs.set_batch_mode(true);
        rs.open({"SELECT * FROM people ORDER BY idh", {}, "people"});
        Grid grid(rs);
        rs.move_to(1);
        rs.set_value("note", "gone anyway");
        // Once p2 is out, the next move brings p3 to index 1, so the second deletion takes p3 and
        // only p1 and p4 are left. The three deletions are thus made out of order, and each index
        // depends on those before it.
        rs.delete_current();       // p2, changed first
        rs.move_next();
        rs.delete_current();       // p3
        rs.move_first();
        rs.delete_current();       // p1; the gap it left is current
        QCOMPARE(rs.record_count(), 1);
        rs.cancel_batch();
        QCOMPARE(rs.record_count(), 4);
        for (int row = 0; row < 4; ++row)
            QCOMPARE(rs.value_at(row, rs.field_index("name")).toString(), QString("p%1").arg(row + 1));
        // The note typed before the deletion is dropped too: the row returns as it was read and
        // not as it was when deleted.
        QVERIFY(rs.value_at(1, rs.field_index("note")).isNull());
        QVERIFY(rs.has_current());
        QCOMPARE(rs.position(), 0);  // the row whose gap was current
        QVERIFY(!rs.has_pending());
        QVERIFY(grid.shows(rs));
        // Nothing may be left over to delete or write, so the table stays at four untouched rows.
        rs.update_batch();
        QCOMPARE(table(), QString("1:p1:- 2:p2:- 3:p3:- 4:p4:-"));
    }

    // The rows as read stay what cancel_batch would bring back, whatever is pending: changed rows
    // as they were, deleted ones in their places, added ones not at all; once written, the rows
    // as written.
    void rows_as_read_leave_pending_changes_out() {
        fill(4);
        Recordset rs(*conn_);
        rs.set_batch_mode(true);
        rs.open({"SELECT * FROM people ORDER BY idh", {}, "people"});
        const int name = rs.field_index("name");
        // Joins the name column of the given rows, so that their order is compared as well as
        // their content.
        const auto names = [&](const QVector<QVector<QVariant>>& rows) {
            QStringList out;
            for (const QVector<QVariant>& r : rows) out << r.value(name).toString();
            return out.join(' ');
        };
        rs.move_to(1);
        rs.set_value("name", "changed");
        rs.move_to(2);
        rs.delete_current();  // p3
        rs.move_first();
        rs.delete_current();  // p1
        rs.add_new();
        rs.set_value("name", "added");
        // The snapshot now shows "changed p4 added", while the rows as read still have the old
        // name, both deleted rows in their places and no added row.
        QCOMPARE(names(rs.rows_as_read()), QString("p1 p2 p3 p4"));
        rs.update_batch();
        // Writing makes the present rows the new starting point.
        QCOMPARE(names(rs.rows_as_read()), QString("changed p4 added"));
        rs.cancel_batch();
        // Cancelling after the write therefore has nothing to take back.
        QCOMPARE(names(rs.rows_as_read()), QString("changed p4 added"));
    }

    void batch_is_one_unit_outside_a_transaction() {
        fill(3);
        refuse_name_x();
        Recordset rs(*conn_);
        rs.open({"SELECT * FROM people ORDER BY idh", {}, "people"});
        rs.set_value_at(0, rs.field_index("note"), "a");
        rs.set_value_at(1, rs.field_index("name"), "x");
        rs.set_value_at(2, rs.field_index("note"), "c");
        // Row 1 is refused by the trigger. The note of row 0 could be written by itself, but must
        // not stay in the table when the batch fails.
        QVERIFY_THROWS_EXCEPTION(DbError, rs.update_batch());
        QCOMPARE(table(), QString("1:p1:- 2:p2:- 3:p3:-"));
        // Rows 0 and 2 have to be pending as well, or correcting row 1 and saving again would
        // leave their notes out.
        for (int row = 0; row < 3; ++row) QVERIFY(rs.is_pending(row));
        rs.set_value_at(1, rs.field_index("name"), "y");
        rs.update_batch();
        QCOMPARE(table(), QString("1:p1:a 2:y:- 3:p3:c"));
    }

    void cancel_batch_drops_every_pending_row_and_keeps_the_current_one() {
        fill(3);
        Recordset rs(*conn_);
        rs.open({"SELECT * FROM people ORDER BY idh", {}, "people"});
        Grid grid(rs);
        {
            // The transaction is there to be rolled back: the added row is written inside it and
            // becomes pending again afterwards, beside two edits that were never written.
            Transaction save(*conn_);
            rs.add_new();
            rs.set_value("name", "A");
            rs.update_batch();
            rs.move_to(1);
            rs.set_value("note", "n");
            rs.set_value_at(2, rs.field_index("name"), "m");
        }  // rolled back: the added row is pending again, in front of the edits
        QVERIFY(rs.is_added(3));
        QSignalSpy current(&rs, &Recordset::current_changed);
        rs.cancel_batch();
        QVERIFY(!rs.has_pending());
        QCOMPARE(rs.record_count(), 3);
        // The added row stood at index 3, behind the current row, so dropping it does not shift
        // position 1.
        QCOMPARE(rs.position(), 1);
        QVERIFY(rs.value("note").isNull());
        QCOMPARE(rs.value_at(2, rs.field_index("name")).toString(), QString("p3"));
        // One signal for the whole cancel, although three rows were pending; the position is the
        // same but the values shown are not.
        QCOMPARE(current.count(), 1);  // bound boxes are told to show the row again
        QVERIFY(grid.shows(rs));
        // Leaving the row would write an edit that had survived the cancel.
        rs.move_first();
        QCOMPARE(table(), QString("1:p1:- 2:p2:- 3:p3:-"));
    }

    void cancel_batch_of_an_added_row_returns_to_the_row_before_it() {
        fill(3);
        Recordset rs(*conn_);
        rs.open({"SELECT * FROM people ORDER BY idh", {}, "people"});
        Grid grid(rs);
        rs.move_to(1);
        rs.add_new();
        rs.set_value("name", "B");
        // A change on a row that is not current, to show that the cancel reaches past the added
        // row.
        rs.set_value_at(0, rs.field_index("note"), "x");
        rs.cancel_batch();
        QCOMPARE(rs.record_count(), 3);
        // The current row is itself dropped, so the position goes back to p2, where add_new() was
        // called.
        QCOMPARE(rs.text("name"), QString("p2"));
        QVERIFY(!rs.has_pending());
        QVERIFY(grid.shows(rs));
        rs.update_batch();
        QCOMPARE(table(), QString("1:p1:- 2:p2:- 3:p3:-"));
    }

    // Opening again and re-reading agree: what was typed is written first, and when that fails
    // the rows stay as they were, still pending.
    void open_and_requery_write_pending_rows_first_data() {
        QTest::addColumn<bool>("requery");
        QTest::newRow("open") << false;
        QTest::newRow("requery") << true;
    }
    void open_and_requery_write_pending_rows_first() {
        QFETCH(bool, requery);
        fill(2);
        refuse_name_x();
        const QString sql = "SELECT * FROM people ORDER BY idh";
        Recordset rs(*conn_);
        rs.open({sql, {}, "people"});
        // Both ways of reading again go through the same checks, chosen by the data row.
        auto reread = [&] { requery ? rs.requery() : rs.open({sql, {}, "people"}); };
        rs.set_value_at(0, rs.field_index("note"), "kept");
        reread();
        QVERIFY(!rs.has_pending());
        QCOMPARE(table(), QString("1:p1:kept 2:p2:-"));

        rs.set_value_at(1, rs.field_index("name"), "x");
        rs.set_value_at(0, rs.field_index("note"), "also");
        // Writing comes before reading. If the rows were read first and the write then failed, the
        // typed values would be gone from the snapshot without having reached the table.
        QVERIFY_THROWS_EXCEPTION(DbError, reread());
        QVERIFY(rs.is_open());
        QVERIFY(rs.is_pending(0) && rs.is_pending(1));
        QCOMPARE(rs.value_at(1, rs.field_index("name")).toString(), QString("x"));
        // The note still reads "kept": "also" was either never written or taken back with the
        // refused row.
        QCOMPARE(table(), QString("1:p1:kept 2:p2:-"));
        // While "x" is pending each further reading would try to write it and throw again, so
        // giving up the changes is the way out.
        rs.cancel_batch();  // dropped on purpose, then read again
        reread();
        QCOMPARE(rs.value_at(1, rs.field_index("name")).toString(), QString("p2"));
        QCOMPARE(table(), QString("1:p1:kept 2:p2:-"));
    }

    void find_forward_and_miss_goes_to_eof() {
        fill(4);
        conn_->exec("UPDATE people SET note='x' WHERE idh IN (2, 4)");
        Recordset rs(*conn_);
        rs.open({"SELECT * FROM people ORDER BY idh", {}, "people"});
        // The search runs forward from the position: from p1 it finds id 2, and after a step on it
        // finds id 4.
        QVERIFY(rs.find("note", "x"));
        QCOMPARE(rs.value("idh").toInt(), 2);
        rs.move_next();
        QVERIFY(rs.find("NOTE", "x"));
        QCOMPARE(rs.value("idh").toInt(), 4);
        rs.move_first();
        QVERIFY(!rs.find("note", "nothing"));
        // A miss leaves no row current, so a caller who ignores the result and goes on to edit
        // does not change the row he started from.
        QVERIFY(rs.eof());
    }

    void bookmark_survives_requery_while_the_row_exists() {
        fill(4);
        Recordset rs(*conn_);
        // The query selects no key, so a bookmark cannot depend on one being among the fields. In
        // descending order two moves from p4 reach p2.
        rs.open({"SELECT name FROM people ORDER BY name DESC", {}, "people"});
        rs.move_next();
        rs.move_next();
        const Bookmark mark = rs.bookmark();
        QCOMPARE(rs.text("name"), QString("p2"));
        conn_->exec("INSERT INTO people (name) VALUES ('p9')");  // shifts every position by one
        rs.requery();
        QCOMPARE(rs.record_count(), 5);
        rs.move_first();
        QVERIFY(rs.set_bookmark(mark));
        // p9 goes to the head of the list and p2 moves from index 2 to 3. A bookmark that was a
        // mere position would now give p3.
        QCOMPARE(rs.text("name"), QString("p2"));
        conn_->exec("DELETE FROM people WHERE name='p2'");
        rs.requery();
        // With its row deleted the bookmark is refused, and does not settle on a neighbour.
        QVERIFY(!rs.set_bookmark(mark));
    }

    // A row is the same row for as long as the record set holds it: added and then stored, read
    // again, and read through another query of its table; the rowid is the table's, for
    // statements, and a row not stored has none.
    void bookmark_is_one_row_for_its_whole_life() {
        fill(3);
        Recordset rs(*conn_);
        rs.open({"SELECT * FROM people ORDER BY idh", {}, "people"});
        rs.move_to(1);
        const Bookmark second = rs.bookmark();
        QCOMPARE(rs.rowid().toLongLong(), 2);
        rs.add_new();
        rs.set_value("name", "new");
        const Bookmark added = rs.bookmark();
        // A row has its bookmark before it has a rowid, so a caller can hold on to it across the
        // first save.
        QVERIFY(added.is_valid());
        QVERIFY(!rs.rowid().isValid());
        QVERIFY(!(added == second));
        rs.update();
        // Storing the row gives it rowid 4 but must not change its identity.
        QCOMPARE(rs.bookmark(), added);
        QCOMPARE(rs.rowid().toLongLong(), 4);
        // This query gives p3, p2, new, so the added row goes from index 3 to 2. Both bookmarks
        // were taken under the earlier query and still find their rows.
        rs.open({"SELECT * FROM people WHERE idh > 1 ORDER BY name DESC", {}, "people"});
        QVERIFY(rs.set_bookmark(added));
        QCOMPARE(rs.text("name"), QString("new"));
        QVERIFY(rs.set_bookmark(second));
        QCOMPARE(rs.text("name"), QString("p2"));
        rs.requery();
        QCOMPARE(rs.bookmark(), second);
        QCOMPARE(rs.bookmark_at(rs.position()), second);
        // The position just behind the last row gives an invalid bookmark and no error.
        QVERIFY(!rs.bookmark_at(rs.record_count()).is_valid());
    }

    void requery_keeps_the_current_row() {
        fill(3);
        Recordset rs(*conn_);
        rs.open({"SELECT * FROM people ORDER BY idh", {}, "people"});
        rs.move_last();
        // Changed in the table alone; the record set has to read the new name and still stand on
        // row 3, not go back to the first.
        conn_->exec("UPDATE people SET name='renamed' WHERE idh=3");
        rs.requery();
        QCOMPARE(rs.text("name"), QString("renamed"));
    }

    void requery_keeps_the_record_shown_by_itself_data() {
        QTest::addColumn<QString>("elsewhere");  // another connection's statement
        QTest::addColumn<bool>("read_first");    // the current row read again before: gone, it left a gap
        QTest::addColumn<QString>("current");    // the row current after: its name, "" for none
        // "a0" sorts before "p1", so the record moves from index 1 to 0. In the next row "a1" is
        // added in front and p2 moves to 2.
        QTest::newRow("renamed to the head of the list") << "UPDATE people SET name = 'a0' WHERE name = 'p2'" << false << "a0";
        QTest::newRow("a row added before it") << "INSERT INTO people (name) VALUES ('a1')" << false << "p2";
        QTest::newRow("deleted") << "DELETE FROM people WHERE name = 'p2'" << false << "";
        QTest::newRow("deleted, its gap shown") << "DELETE FROM people WHERE name = 'p2'" << true << "";
        QTest::newRow("another row deleted") << "DELETE FROM people WHERE name = 'p1'" << false << "p2";
    }
    // The second of three rows by name current, another connection changes the table: read again,
    // the record shown is current wherever the query now has it, or none is where it is gone,
    // never the row now at its position or the first.
    void requery_keeps_the_record_shown_by_itself() {
        QFETCH(QString, elsewhere);
        QFETCH(bool, read_first);
        QFETCH(QString, current);
        fill(3);
        Recordset rs(*conn_);
        rs.open({"SELECT * FROM people ORDER BY name", {}, "people"});
        rs.move_to(1);
        QCOMPARE(rs.text("name"), QString("p2"));
        // A second connection stands for another station: the record set learns of its change only
        // by reading again.
        Connection other(path_);
        other.exec(elsewhere);
        // The deleted row is noticed before the requery and leaves a gap. That gap must still mean
        // "none current" afterwards.
        if (read_first) QVERIFY(rs.read_current_again() && !rs.has_current());
        rs.requery();
        QCOMPARE(rs.has_current(), !current.isEmpty());
        // text() gives an empty string with no current row, so the same comparison serves the rows
        // where the record is gone.
        QCOMPARE(rs.text("name"), current);
        if (current.isEmpty()) QVERIFY(rs.eof());
        // With none current before, the first row is current.
        QVERIFY(!rs.find("name", "nobody"));
        // A missed search had left the position at eof. That is different from a record that
        // vanished, and here reading again starts at the first row.
        rs.requery();
        QCOMPARE(rs.position(), 0);
    }

    void quotes_are_values_not_sql_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("latin") << "O'Brien";
        QTest::newRow("chinese") << QString::fromUtf8("李'四");
        // Pasted into the statement's text, this name would close the string and drop the table;
        // bound as a value it is only an odd name.
        QTest::newRow("injection") << "x'; DROP TABLE people; --";
    }
    // The name is passed both as a parameter of the query and as a field to be written, so both
    // paths have to bind it.
    void quotes_are_values_not_sql() {
        QFETCH(QString, name);
        Recordset rs(*conn_);
        rs.open({"SELECT * FROM people WHERE name = ?", {name}, "people"});
        QCOMPARE(rs.record_count(), 0);
        rs.add_new();
        rs.set_value("name", name);
        rs.update();
        Recordset found(*conn_);
        found.open({"SELECT * FROM people WHERE name = ?", {name}, "people"});
        QCOMPARE(found.record_count(), 1);
        QCOMPARE(found.text("name"), name);
        QVERIFY(conn_->table_exists("people"));
    }

    // Whether rows may be written is the query's word, never read out of its text.
    void a_query_naming_its_table_is_updatable_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<bool>("updatable");
        QTest::newRow("plain") << "SELECT * FROM people" << "people" << "" << true;
        // Spelling that a simple search for "select " would stumble over; it makes no difference,
        // since the table is named apart from the text.
        QTest::newRow("no blank after select") << "select* from people where name <> ''" << "people" << "" << true;
        QTest::newRow("alias and order") << "select p.name from people p order by p.name" << "people" << "p" << true;
        // One plain table, and still read only: naming no table is a caller's way of saying that
        // the rows are not to be changed.
        QTest::newRow("single table naming none") << "SELECT * FROM people" << "" << "" << false;
        QTest::newRow("grouped") << "select name, count(*) from people group by name" << "" << "" << false;
        QTest::newRow("distinct") << "select distinct name from people" << "" << "" << false;
    }
    void a_query_naming_its_table_is_updatable() {
        QFETCH(QString, sql);
        QFETCH(QString, named);
        QFETCH(QString, alias);
        QFETCH(bool, updatable);
        fill(1);
        Recordset rs(*conn_);
        rs.open({sql, {}, TableName(named), TableName(alias)});
        QCOMPARE(rs.updatable(), updatable);
        QCOMPARE(rs.record_count(), 1);
        // A column of this name would be the record set's own means of finding a row, and must not
        // turn up among the fields a grid or report lists.
        QCOMPARE(rs.field_names().contains("__rowid__"), false);
        if (updatable) {
            rs.set_value("name", "written");
            rs.update();
            QCOMPARE(table(), QString("1:written:-"));
        } else {
            // Refused before anything is pending: the rows stay as read.
            QVERIFY_THROWS_EXCEPTION(DbError, rs.set_value("name", "written"));
            QVERIFY_THROWS_EXCEPTION(DbError, rs.add_new());
            QVERIFY_THROWS_EXCEPTION(DbError, rs.delete_current());
            QVERIFY(!rs.has_pending());
            QCOMPARE(rs.record_count(), 1);
            QCOMPARE(table(), QString("1:p1:-"));
        }
    }

    // A query that joins other tables writes its changes, additions and deletions to the table
    // it names alone: a field of another table, even one named like a column of the named
    // table, is never written to it, and the other table is never touched.
    void a_join_writes_only_to_the_named_table_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("alias");
        // people has columns called note and age as well, but here they come from nicks. Matching
        // fields to columns by name alone would write them into people.
        QTest::newRow("aliased") << "SELECT p.idh, p.name, n.note, n.age FROM people p "
                                    "JOIN nicks n ON n.idh = p.idh ORDER BY p.idh"
                                 << "p";
        QTest::newRow("same column name in the other table")
            << "SELECT people.name, nicks.note FROM people JOIN nicks ON nicks.idh = people.idh ORDER BY people.idh" << "";
    }
    void a_join_writes_only_to_the_named_table() {
        QFETCH(QString, sql);
        QFETCH(QString, alias);
        fill(2);
        conn_->exec("CREATE TABLE nicks (idh INTEGER, note TEXT, age INTEGER)");
        conn_->exec("INSERT INTO nicks VALUES (1, 'n1', 7), (2, 'n2', 8)");
        // Reads the other table as table() reads people, with age included, so a stray write to
        // either column shows.
        auto nicks = [this] {
            return conn_->scalar("SELECT group_concat(idh || ':' || note || ':' || age, ' ') FROM (SELECT * FROM nicks ORDER BY idh)")
                .toString();
        };
        Recordset rs(*conn_);
        rs.open({sql, {}, "people", TableName(alias)});
        QVERIFY(rs.updatable());
        QCOMPARE(rs.record_count(), 2);
        rs.set_value("name", "changed");
        rs.set_value("note", "not mine");  // the other table's field, named like a column of people
        if (rs.has_field("age")) rs.set_value("age", 99);
        rs.update();
        // The name reached people, and its note is still null although the field called note was
        // set.
        QCOMPARE(table(), QString("1:changed:- 2:p2:-"));
        QCOMPARE(nicks(), QString("1:n1:7 2:n2:8"));
        rs.move_last();
        rs.delete_current();
        QCOMPARE(table(), QString("1:changed:-"));
        // Deleting the joined row removed id 2 from people alone; its partner in nicks stays.
        QCOMPARE(nicks(), QString("1:n1:7 2:n2:8"));
    }

    void an_updatable_query_must_be_a_select() {
        fill(1);
        Recordset rs(*conn_);
        rs.open({"SELECT * FROM people", {}, "people"});
        // The statement would be valid for reading; it is refused because it is to be updatable
        // and does not begin with SELECT.
        QVERIFY_THROWS_EXCEPTION(DbError, rs.open({"WITH x AS (SELECT * FROM people) SELECT * FROM x", {}, "people"}));
        // The set open before is left as it was.
        QVERIFY(rs.is_open());
        QCOMPARE(rs.text("name"), QString("p1"));
    }

    void columns_named_like_keywords_are_written() {
        // Unquoted, a column called order is a syntax error, so the statements the record set
        // builds must quote names. The table has no key of its own either, so its rows are found
        // by rowid.
        conn_->exec("CREATE TABLE settings (\"Database\" TEXT, \"order\" TEXT)");
        Recordset rs(*conn_);
        rs.open({"SELECT * FROM settings", {}, "settings"});
        rs.add_new();
        // The fields are addressed in another case than the table declares them.
        rs.set_value("database", "lab");
        rs.set_value("ORDER", "1");
        rs.update();
        // The second update has to change the row just inserted. If it were still taken for a new
        // row, there would be two.
        rs.set_value("order", "2");
        rs.update();
        QCOMPARE(conn_->scalar("SELECT \"Database\" || \"order\" FROM settings").toString(), QString("lab2"));
        rs.delete_current();
        QCOMPARE(conn_->scalar("SELECT count(*) FROM settings").toInt(), 0);
    }

    void a_join_naming_no_table_is_read_only() {
        fill(2);
        Recordset rs(*conn_);
        // A second name joined in from the same table still gives no right to write: without a
        // named table set_value() and add_new() both throw.
        rs.open({"SELECT a.name, b.name AS other FROM people a JOIN people b ON a.idh = b.idh"});
        QVERIFY(!rs.updatable());
        QCOMPARE(rs.record_count(), 2);
        QVERIFY_THROWS_EXCEPTION(DbError, rs.set_value("name", "x"));
        QVERIFY_THROWS_EXCEPTION(DbError, rs.add_new());
    }

    void write_failure_is_thrown_not_swallowed() {
        fill(1);
        conn_->exec("CREATE TRIGGER no_x BEFORE UPDATE ON people WHEN NEW.name = 'x' BEGIN SELECT RAISE(ABORT, 'refused'); END");
        Recordset rs(*conn_);
        rs.open({"SELECT * FROM people", {}, "people"});
        // Renaming to "x" sets off the trigger, and the error has to come out of update() itself.
        rs.set_value("name", "x");
        QVERIFY_THROWS_EXCEPTION(DbError, rs.update());
        // Neither side may claim success: the table keeps p1, and the row stays pending so the
        // user can correct it.
        QCOMPARE(conn_->scalar("SELECT name FROM people").toString(), QString("p1"));
        QVERIFY(rs.is_pending(0));  // not shown as saved
    }

    // Only the outermost transaction decides. The inner commit joins it and makes nothing final,
    // so when the outer one ends without a commit both "a" and "b" are gone and the count is 0.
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

    void rollback_runs_undos_newest_first_and_commit_drops_them() {
        QStringList ran;
        conn_->on_rollback([&] { ran << "outside"; });  // nothing can roll back: not kept
        {
            Transaction save(*conn_);
            conn_->on_rollback([&] { ran << "first"; });
            {
                Transaction inner(*conn_);
                conn_->on_rollback([&] { ran << "second"; });
                inner.commit();  // joined: nothing is final yet
            }
            // The inner transaction ended with a commit, so neither undo has run yet; both wait
            // for the outer one.
            QVERIFY(ran.isEmpty());
        }
        // Newest first, so each undo meets the state its own change left behind. The callback
        // given outside any transaction is not in the list.
        QCOMPARE(ran, QStringList({"second", "first"}));
        ran.clear();
        {
            Transaction save(*conn_);
            conn_->on_rollback([&] { ran << "committed"; });
            save.commit();
        }
        { Transaction nothing_kept(*conn_); }
        // The commit dropped its undo, and the empty transaction after it, which rolls back, finds
        // none left over to run.
        QVERIFY(ran.isEmpty());
        QVERIFY(!conn_->in_transaction());
    }

    // Read as pinyin the names begin with an, li, wang and zhang. By code point 张 would come
    // second, ahead of 李 and 王, so the expected order cannot arise from SQLite's plain comparison.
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
        // Opening in SQLite creates a missing file by default, which would turn a mistyped path
        // into an empty database; so it is checked that no file was left behind.
        QVERIFY(!QFile::exists(dir_.filePath("nothing-here.db")));
    }
};

QTEST_MAIN(TestRecordset)
#include "tst_recordset.moc"

/*
 * Runs a data control against a real SQLite file and checks both what the bound boxes show and
 * what ends up stored. A test gives the control a connection string and a record source, binds its
 * boxes, and then calls refresh, which loads the rows and shows the first one. From there edits
 * enter through the boxes or straight through the recordset, and a move, commit_bound or
 * update_batch takes the boxes' edits in. Stored results are read back through a separate
 * connection, so they show what reached the file and not what the control still holds in memory.
 */
#include "platform/datacontrol/datacontrol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellidor;

// Bound boxes show the current row, hand their edits back into it, and follow its moves.
class TestDataControl : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;
    // Qt Test calls init before every test function and every data row, while dir_ lives as long
    // as the test object. Counting up gives each run a file of its own: dc1.db, dc2.db and so on.
    int n_ = 0;

private slots:
    void init() {
        path_ = dir_.filePath(QString("dc%1.db").arg(++n_));
        // The file is created empty before the connection opens it; SQLite takes a file of zero
        // length as a new database.
        QFile f(path_);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        db::Connection c(path_);
        // The active column holds the words True and False as text, so the check box has to
        // translate them both when showing and when writing.
        c.exec("CREATE TABLE staff (name TEXT, duty TEXT, active TEXT)");
        c.exec("INSERT INTO staff VALUES ('甲', '检验', 'True'), ('乙', '审核', 'False')");
    }

    void boxes_follow_the_row_and_write_back_on_move() {
        DataControl dc;
        dc.set_connection_string(path_);
        dc.set_record_source({"SELECT * FROM staff ORDER BY rowid", {}, "staff"});
        QLineEdit name;
        QComboBox duty;
        duty.setEditable(true);
        QCheckBox active;
        // The column is called name; binding it as NAME checks that fields are matched without
        // regard to case.
        dc.bind(&name, "NAME");
        dc.bind(&duty, "duty");
        dc.bind(&active, "active");
        QSignalSpy moved(&dc, &DataControl::moved);
        dc.refresh();
        QCOMPARE(name.text(), QString::fromUtf8("甲"));
        QCOMPARE(duty.currentText(), QString::fromUtf8("检验"));
        QVERIFY(active.isChecked());

        // Setting a box alone writes nothing. move_next must first hand the boxes' edits to row 1
        // and store them, and only then show row 2; in the other order row 2's values would
        // replace what was typed.
        name.setText(QString::fromUtf8("丙"));
        active.setChecked(false);
        dc.recordset().move_next();
        // The spy was attached before refresh, so showing the first row counts as well as the
        // move.
        QVERIFY(moved.count() >= 2);
        QCOMPARE(name.text(), QString::fromUtf8("乙"));
        QVERIFY(!active.isChecked());

        db::Connection check(path_);
        QCOMPARE(check.scalar("SELECT name FROM staff WHERE rowid=1").toString(), QString::fromUtf8("丙"));
        QCOMPARE(check.scalar("SELECT active FROM staff WHERE rowid=1").toString(), QString("False"));
        QCOMPARE(check.scalar("SELECT duty FROM staff WHERE rowid=1").toString(), QString::fromUtf8("检验"));
    }

    void a_box_bound_to_a_field_the_source_lacks_is_an_error() {
        DataControl dc;
        dc.set_connection_string(path_);
        dc.set_record_source({"SELECT name, duty FROM staff ORDER BY rowid", {}, "staff"});
        QLineEdit name;
        QCheckBox active;
        dc.bind(&name, "name");
        // Binding an unknown field passes quietly; the error comes from refresh, when the source's
        // fields are known. The query itself is valid, so the error must come from the binding,
        // and it has to name the field and carry the source's SQL.
        dc.bind(&active, "active");
        try {
            dc.refresh();
            QFAIL("a box showed a field the source does not have");
        } catch (const db::DbError& e) {
            QVERIFY2(e.description().contains("active"), qPrintable(e.description()));
            QCOMPARE(e.sql(), dc.record_source().sql);
        }
    }

    void showing_a_row_changes_nothing() {
        DataControl dc;
        dc.set_connection_string(path_);
        dc.set_record_source({"SELECT * FROM staff WHERE name = ?", {QString::fromUtf8("乙")}, "staff"});
        QLineEdit name;
        QCheckBox active;
        dc.bind(&name, "name");
        dc.bind(&active, "active");
        dc.refresh();
        // Only one row matches, so this move leaves it for the end. Filling the boxes must not
        // count as an edit, or passing over the row would leave or write a change nobody made.
        dc.recordset().move_next();
        QVERIFY(!dc.recordset().has_pending());
        QVERIFY(dc.recordset().eof());
        QCOMPARE(name.text(), QString());  // no current row: boxes empty
    }

    void passing_over_a_row_keeps_what_the_boxes_could_not_show() {
        DataControl dc;
        dc.set_connection_string(path_);
        dc.set_record_source({"SELECT * FROM staff ORDER BY rowid", {}, "staff"});
        QComboBox duty;  // a fixed list that lacks the stored duty
        duty.addItems({QString::fromUtf8("主任"), QString::fromUtf8("检验")});
        QLineEdit name;
        dc.bind(&duty, "duty");
        dc.bind(&name, "name");
        dc.refresh();
        dc.recordset().move_next();  // row 2: 审核 is not in the list
        QCOMPARE(duty.currentIndex(), -1);
        dc.recordset().set_value("name", QString::fromUtf8("丁"));  // set by code, box not re-shown
        // At this move the name box still shows 乙 and the duty box shows no choice. Only a box
        // changed since it was shown may be written back: otherwise 乙 would replace 丁, and an
        // empty duty would replace 审核.
        dc.recordset().move_first();
        db::Connection check(path_);
        QCOMPARE(check.scalar("SELECT duty FROM staff WHERE rowid=2").toString(), QString::fromUtf8("审核"));
        QCOMPARE(check.scalar("SELECT name FROM staff WHERE rowid=2").toString(), QString::fromUtf8("丁"));
        duty.setCurrentIndex(0);  // the user's own pick is written
        dc.recordset().move_next();
        QCOMPARE(check.scalar("SELECT duty FROM staff WHERE rowid=1").toString(), QString::fromUtf8("主任"));
    }

    void locked_boxes_refuse_typing() {
        DataControl dc;
        dc.set_connection_string(path_);
        dc.set_record_source({"SELECT * FROM staff", {}, "staff"});
        QLineEdit name;
        dc.bind(&name, "name");
        // The lock is set before the rows are loaded, so refresh must still fill the box while
        // leaving it closed to typing.
        dc.set_locked(true);
        dc.refresh();
        QVERIFY(name.isReadOnly());
        QTest::keyClicks(&name, "zz");
        QCOMPARE(name.text(), QString::fromUtf8("甲"));
        dc.set_locked(false);
        QVERIFY(!name.isReadOnly());
    }

    // A sheet's save: its header row through one data control and its result rows through
    // another, sharing the window's connection, in one transaction, while another workstation
    // has the file open. All of it lands, or none of it does and all of it can be saved again.
    void header_and_rows_through_two_data_controls_save_as_one_unit_data() {
        QTest::addColumn<QString>("failure");
        // An empty failure means the first save succeeds. The other two cases fail once and then
        // save the same recordsets again.
        QTest::newRow("saved") << QString();
        QTest::newRow("a result row refused") << "refused";
        QTest::newRow("left without commit") << "no commit";
    }
    void header_and_rows_through_two_data_controls_save_as_one_unit() {
        QFETCH(QString, failure);
        {
            db::Connection c(path_);
            c.exec("CREATE TABLE heads (id INTEGER PRIMARY KEY, no TEXT, patient TEXT)");
            c.exec("CREATE TABLE results (no TEXT, item TEXT NOT NULL, value TEXT)");
        }
        db::Connection other(path_);
        auto count = [&](const char* table) {
            return other.scalar(QString("SELECT count(*) FROM %1").arg(table)).toInt();
        };

        DataControl head;
        head.set_batch_mode(true);  // rows typed one after another wait for the save
        head.set_connection_string(path_);
        head.set_record_source({"SELECT * FROM heads WHERE no = ?", {"0001"}, "heads"});
        QLineEdit patient;
        head.bind(&patient, "patient");
        DataControl body;
        body.set_batch_mode(true);
        // Both controls must share one connection, because a transaction covers only the
        // statements run on its own connection.
        body.set_connection(head.shared_connection());
        body.set_record_source({"SELECT no, item, value FROM results WHERE no = ? ORDER BY rowid", {"0001"}, "results"});
        head.refresh();
        body.refresh();
        QCOMPARE(&body.connection(), &head.connection());

        db::Recordset& h = head.recordset();
        db::Recordset& b = body.recordset();
        h.add_new();
        h.set_value("no", "0001");
        patient.setText(QString::fromUtf8("张三"));  // typed, handed in by the save
        for (const char* item : {"ALT", "AST"}) {
            b.add_new();
            b.set_value("no", "0001");
            // In the refused case the AST row gets a null item, which the NOT NULL column rejects.
            // The header has been written inside the transaction by then, so the rollback has
            // something to undo.
            b.set_value("item", failure == "refused" && QByteArray(item) == "AST" ? QVariant() : QVariant(item));
            b.set_value("value", "12");
        }

        auto save = [&](bool commit) {
            // Leaving the lambda without commit, by return or by exception, destroys the
            // transaction and rolls back both recordsets' writes.
            db::Transaction transaction(head.connection());
            h.update_batch();
            QCOMPARE(count("heads"), 0);  // the other workstation sees nothing before the commit
            b.update_batch();
            if (commit) transaction.commit();
        };
        if (failure.isEmpty()) {
            save(true);
        } else {
            if (failure == "refused") QVERIFY_THROWS_EXCEPTION(db::DbError, save(true));
            else save(false);
            QCOMPARE(count("heads"), 0);
            QCOMPARE(count("results"), 0);
            // Shown as not saved: the header and both rows are to be added again, as typed.
            QVERIFY(h.is_added(0));
            // An id handed out by the insert that was rolled back must not stay in the row.
            QVERIFY(h.value("id").isNull());
            QCOMPARE(patient.text(), QString::fromUtf8("张三"));
            QCOMPARE(b.record_count(), 2);
            QVERIFY(b.is_added(0) && b.is_added(1));
            b.set_value_at(1, b.field_index("item"), "AST");  // the user corrects the row and saves again
            save(true);
        }
        QVERIFY(!h.has_pending() && !b.has_pending());
        // The id 1, the number 0001 and the patient join to 10001张三. A single row with id 1 also
        // shows that the failed attempt left no header behind.
        QCOMPARE(other.scalar("SELECT id || no || patient FROM heads").toString(), QString::fromUtf8("10001张三"));
        QCOMPARE(other.scalar("SELECT group_concat(item || '=' || value, ' ') FROM results").toString(),
                 QString("ALT=12 AST=12"));
        // The database assigns the id on insert, and the recordset must take it over after the
        // save.
        QCOMPARE(h.value("id").toInt(), 1);
    }

    void cancel_batch_shows_the_row_as_read_in_the_boxes() {
        DataControl dc;
        dc.set_connection_string(path_);
        dc.set_record_source({"SELECT * FROM staff ORDER BY rowid", {}, "staff"});
        QLineEdit name;
        dc.bind(&name, "name");
        dc.refresh();
        name.setText(QString::fromUtf8("丙"));
        // Hands the typed text to the recordset without moving, so the edit is pending and there
        // is something to cancel.
        dc.commit_bound();
        QVERIFY(dc.recordset().has_pending());
        dc.recordset().cancel_batch();
        QCOMPARE(name.text(), QString::fromUtf8("甲"));
        // A move takes in the boxes' edits again, so a box still holding 丙 would bring the
        // cancelled change back and store it.
        dc.recordset().move_next();  // nothing of the dropped edit comes back
        db::Connection check(path_);
        QCOMPARE(check.scalar("SELECT name FROM staff WHERE rowid=1").toString(), QString::fromUtf8("甲"));
    }

    void missing_database_is_reported() {
        DataControl dc;
        dc.set_connection_string(dir_.filePath("absent.db"));
        dc.set_record_source({"SELECT * FROM staff", {}, "staff"});
        // Only refresh stands inside the check: naming an absent file is accepted, and the error
        // is due when the rows are asked for.
        QVERIFY_THROWS_EXCEPTION(db::DbError, dc.refresh());
    }
};

QTEST_MAIN(TestDataControl)
#include "tst_datacontrol.moc"

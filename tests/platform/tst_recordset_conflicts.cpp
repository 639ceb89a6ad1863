#include "platform/db/connection.h"
#include "platform/db/deletion_log.h"
#include "platform/db/recordset.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vellidor::db;

namespace {

const vellidor::db::Query kQuery{"SELECT * FROM samples ORDER BY rowid", {}, "samples"};

// Every row of a recordset as text, to compare a snapshot with what the table holds.
QStringList rows_of(const Recordset& rs) {
    QStringList rows;
    for (int r = 0; r < rs.record_count(); ++r) {
        QStringList cells;
        for (int c = 0; c < rs.field_count(); ++c) {
            const QVariant v = rs.value_at(r, c);
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        rows << cells.join('|');
    }
    return rows;
}

}  // namespace

// Two workstations on one database file: ours writes through a recordset, the other changes
// the same table in between. A write must never land on another record, nor be shown as saved
// when it did not happen.
class TestRecordsetConflicts : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;
    int n_ = 0;
    std::unique_ptr<Connection> ours_;
    std::unique_ptr<Connection> other_;

    QString table_text() {
        return other_
            ->scalar("SELECT group_concat(code || ':' || coalesce(note, '-') || ':' || count, ' ') "
                     "FROM (SELECT * FROM samples ORDER BY rowid)")
            .toString();
    }

private slots:
    void init() {
        path_ = dir_.filePath(QString("c%1.db").arg(++n_));
        QFile f(path_);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        ours_ = std::make_unique<Connection>(path_);
        other_ = std::make_unique<Connection>(path_);
        // No key column: rows are found by rowid alone, which SQLite hands out again.
        ours_->exec("CREATE TABLE samples (code TEXT, result REAL, count INTEGER, note TEXT, flag)");
        ours_->exec("INSERT INTO samples VALUES ('a', 1.5, 7, 'x', NULL), ('b', 2.25, 8, NULL, 'True'), "
                    "('c', 0.1, 9, 'z', NULL)");
        // As every table of a database file made by the program: its deletions are logged.
        keep_deletion_log(handle_of(ours_->database()), ours_->path());
    }
    void cleanup() {
        other_.reset();
        ours_.reset();
    }

    void writes_check_what_the_other_workstation_did_data() {
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<bool>("deleting");  // otherwise the note of the last row is changed
        QTest::addColumn<bool>("batch");     // written by update_batch in batch mode
        QTest::addColumn<bool>("conflict");
        QTest::addColumn<QString>("table_after");
        const QStringList reuse{"DELETE FROM samples WHERE code = 'c'",
                                "INSERT INTO samples (code, result, count, note) VALUES ('d', 5.5, 1, 'theirs')"};
        const QStringList deleted{"DELETE FROM samples WHERE code = 'c'"};
        const QStringList same_column{"UPDATE samples SET note = 'theirs' WHERE code = 'c'"};
        const QStringList other_column{"UPDATE samples SET count = 99 WHERE code = 'c'"};
        for (const bool batch : {false, true}) {
            const char* mode = batch ? " (batch)" : "";
            QTest::addRow("edit: deleted, rowid given to a new row%s", mode)
                << reuse << false << batch << true << "a:x:7 b:-:8 d:theirs:1";
            QTest::addRow("edit: deleted%s", mode) << deleted << false << batch << true << "a:x:7 b:-:8";
            QTest::addRow("edit: same column changed%s", mode)
                << same_column << false << batch << true << "a:x:7 b:-:8 c:theirs:9";
            // The row is the one read only while every column holds what was read.
            QTest::addRow("edit: another column changed%s", mode)
                << other_column << false << batch << true << "a:x:7 b:-:8 c:z:99";
            QTest::addRow("edit: nothing changed%s", mode)
                << QStringList{} << false << batch << false << "a:x:7 b:-:8 c:mine:9";
            QTest::addRow("delete: rowid given to a new row%s", mode)
                << reuse << true << batch << true << "a:x:7 b:-:8 d:theirs:1";
            QTest::addRow("delete: row changed%s", mode)
                << other_column << true << batch << true << "a:x:7 b:-:8 c:z:99";
            QTest::addRow("delete: nothing changed%s", mode) << QStringList{} << true << batch << false << "a:x:7 b:-:8";
        }
    }
    void writes_check_what_the_other_workstation_did() {
        QFETCH(QStringList, others);
        QFETCH(bool, deleting);
        QFETCH(bool, batch);
        QFETCH(bool, conflict);
        QFETCH(QString, table_after);
        Recordset rs(*ours_);
        rs.set_batch_mode(batch);
        rs.open(kQuery);
        rs.move_last();
        const Bookmark gone = rs.bookmark();
        const qint64 rowid_before = other_->scalar("SELECT max(rowid) FROM samples").toLongLong();
        for (const QString& sql : others) other_->exec(sql);
        if (others.size() == 2)  // the new row really took the old one's rowid
            QCOMPARE(other_->scalar("SELECT rowid FROM samples WHERE code = 'd'").toLongLong(), rowid_before);

        QString error;
        try {
            if (deleting) {
                rs.delete_current();
            } else {
                rs.set_value("note", "mine");
                if (!batch) rs.update();
            }
            if (batch) rs.update_batch();
        } catch (const DbError& e) {
            error = e.description();
        }
        QCOMPARE(table_text(), table_after);
        if (!conflict) {
            QCOMPARE(error, QString());
            return;
        }
        QVERIFY2(error.contains(QString::fromUtf8("记录已被其他用户修改或删除")), qPrintable(error));
        if (!deleting && others == QStringList{"UPDATE samples SET count = 99 WHERE code = 'c'"}) {
            // The record read, changed in another column: it shows that column as stored and
            // keeps what ours typed, which the next write stores.
            QCOMPARE(rows_of(rs).last(), QString("c|0.1|99|mine|<null>"));
            QVERIFY(rs.has_pending());
            rs.update_batch();
            QCOMPARE(table_text(), QString("a:x:7 b:-:8 c:mine:99"));
            return;
        }
        // The snapshot was read again: it shows what the table holds and claims nothing pending,
        // but a new row under the gone row's rowid is another row: it is not shown in its place.
        QVERIFY(!rs.has_pending());
        Recordset fresh(*other_);
        fresh.open(kQuery);
        QStringList held = rows_of(fresh);
        if (others.size() == 2) held.removeLast();
        QCOMPARE(rows_of(rs), held);
        rs.update_batch();  // nothing is left to write
        QCOMPARE(table_text(), table_after);
        // Read again whole, it shows the new row, under a bookmark of its own.
        const QList<Bookmark> before{rs.bookmark_at(0), rs.bookmark_at(1)};
        rs.requery();
        QCOMPARE(rows_of(rs), rows_of(fresh));
        if (others.size() == 2) QVERIFY(!before.contains(rs.bookmark_at(2)) && rs.bookmark_at(2) != gone);
    }

    void conflict_in_a_batch_rereads_that_row_and_keeps_the_others_pending() {
        Recordset rs(*ours_);
        rs.open(kQuery);
        const int note = rs.field_index("note");
        rs.set_value_at(0, note, "first");
        rs.set_value_at(2, note, "third");
        other_->exec("UPDATE samples SET note = 'theirs' WHERE code = 'c'");
        // Row 0 would have gone through, but the save is one unit: nothing of it lands.
        QVERIFY_THROWS_EXCEPTION(DbError, rs.update_batch());
        QCOMPARE(table_text(), QString("a:x:7 b:-:8 c:theirs:9"));
        QVERIFY(rs.is_pending(0));
        QVERIFY(!rs.is_pending(2));
        QCOMPARE(rs.value_at(2, note).toString(), QString("theirs"));
        rs.update_batch();  // the retry saves what is still the user's
        QCOMPARE(table_text(), QString("a:first:7 b:-:8 c:theirs:9"));
    }

    // Whether the table holds the rows read, as another workstation left it: the same rows by
    // rowid, whatever their values now.
    void table_holds_rows_as_read_data() {
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<bool>("deleting_b");  // ours deletes row b in batch mode, not yet written
        QTest::addColumn<bool>("held");
        QTest::newRow("untouched") << QStringList{} << false << true;
        QTest::newRow("a value changed") << QStringList{"UPDATE samples SET note = 'theirs'"} << false << true;
        QTest::newRow("a row deleted") << QStringList{"DELETE FROM samples WHERE code = 'a'"} << false << false;
        QTest::newRow("a row added") << QStringList{"INSERT INTO samples (code) VALUES ('d')"} << false << false;
        QTest::newRow("a row deleted, another added")
            << QStringList{"DELETE FROM samples WHERE code = 'a'", "INSERT INTO samples (code) VALUES ('d')"} << false
            << false;
        QTest::newRow("the last row deleted, a new one under its rowid")
            << QStringList{"DELETE FROM samples WHERE code = 'c'", "INSERT INTO samples (code) VALUES ('d')"} << false
            << false;
        QTest::newRow("our pending delete still there") << QStringList{} << true << true;
        QTest::newRow("our pending delete done by them")
            << QStringList{"DELETE FROM samples WHERE code = 'b'"} << true << false;
    }
    void table_holds_rows_as_read() {
        QFETCH(QStringList, others);
        QFETCH(bool, deleting_b);
        QFETCH(bool, held);
        Recordset rs(*ours_);
        rs.set_batch_mode(true);
        rs.open(kQuery);
        rs.add_new();  // an added row is not the table's yet
        rs.set_value("code", "mine");
        if (deleting_b) {
            rs.move_to(1);
            rs.delete_current();
        }
        for (const QString& sql : others) other_->exec(sql);
        QCOMPARE(rs.table_holds_rows_as_read(), held);
    }

    // Rows made new are inserted whole as they show; should that roll back, they are the
    // table's rows they were read as, pending, and a later save writes them in place.
    void rows_made_new_are_inserted_or_given_back() {
        Recordset rs(*ours_);
        rs.set_batch_mode(true);
        rs.open(kQuery);
        const int note = rs.field_index("note");
        rs.set_value_at(0, note, "mine");
        rs.move_to(1);
        rs.delete_current();
        {
            Transaction failing(*ours_);
            rs.make_rows_new();
            rs.update_batch();
            // Inside the transaction, on our connection: the rows stored stay, the new ones join them.
            QCOMPARE(ours_->scalar("SELECT group_concat(code || ':' || coalesce(note, '-'), ' ') "
                                   "FROM (SELECT * FROM samples ORDER BY rowid)")
                         .toString(),
                     QString("a:x b:- c:z a:mine c:z"));
        }
        QCOMPARE(table_text(), QString("a:x:7 b:-:8 c:z:9"));
        QVERIFY(rs.is_pending(0));
        QVERIFY(!rs.is_added(0));
        QVERIFY(rs.table_holds_rows_as_read());
        rs.update_batch();
        QCOMPARE(table_text(), QString("a:mine:7 c:z:9"));

        other_->exec("DELETE FROM samples");
        rs.set_value_at(1, note, "again");
        QVERIFY(!rs.table_holds_rows_as_read());
        rs.make_rows_new();
        rs.update_batch();
        QCOMPARE(table_text(), QString("a:mine:7 c:again:9"));
        QVERIFY(rs.table_holds_rows_as_read());
        QCOMPARE(rows_of(rs), QStringList({"a|1.5|7|mine|<null>", "c|0.1|9|again|<null>"}));
    }

    // Rows stored whole again keep their bookmarks, whether the write lands or rolls back, and
    // what each row was read as stays what it was until it is written.
    void rows_made_new_keep_their_bookmarks_data() {
        QTest::addColumn<bool>("lands");
        QTest::newRow("written") << true;
        QTest::newRow("rolled back") << false;
    }
    void rows_made_new_keep_their_bookmarks() {
        QFETCH(bool, lands);
        Recordset rs(*ours_);
        rs.set_batch_mode(true);
        rs.open(kQuery);
        QList<Bookmark> marks;
        for (int r = 0; r < rs.record_count(); ++r) marks << rs.bookmark_at(r);
        rs.set_value_at(1, rs.field_index("note"), "mine");
        {
            Transaction save(*ours_);
            ours_->exec("DELETE FROM samples");  // the stored form goes, to be replaced whole
            rs.make_rows_new();
            QVERIFY(!rs.row_as_read(1));
            rs.update_batch();
            if (lands) save.commit();
        }
        for (int r = 0; r < rs.record_count(); ++r) QCOMPARE(rs.bookmark_at(r), marks.value(r));
        if (lands) {
            QCOMPARE(rs.row_as_read(1)->value(rs.field_index("note")).toString(), QString("mine"));
        } else {
            QVERIFY(rs.row_as_read(1)->value(rs.field_index("note")).isNull());
        }
        rs.requery();
        for (int r = 0; r < rs.record_count(); ++r) QCOMPARE(rs.bookmark_at(r), marks.value(r));
    }

    void deleted_current_row_leaves_a_gap_when_read_again() {
        Recordset rs(*ours_);
        rs.open(kQuery);
        rs.move_next();
        other_->exec("DELETE FROM samples WHERE code = 'b'");
        rs.set_value("note", "mine");
        QVERIFY_THROWS_EXCEPTION(DbError, rs.move_next());
        QCOMPARE(rs.record_count(), 2);
        QVERIFY(!rs.has_current());
        rs.move_next();  // like after a delete: the next move lands on the row after it
        QCOMPARE(rs.text("code"), QString("c"));
    }

    // Values come back from the engine as numbers, text or nothing, and are typed in as text;
    // either way a row nobody else touched must be found by its original values.
    void rows_nobody_else_changed_are_written_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("second");
        QTest::addColumn<QString>("stored");  // the second value as the table holds it
        QTest::newRow("real typed as text") << "result" << QVariant("2.50") << QVariant("3") << "3";
        QTest::newRow("real as a number") << "result" << QVariant(0.3) << QVariant(1.0 / 3) << "0.33333333";
        QTest::newRow("integer") << "count" << QVariant("08") << QVariant(12) << "12";
        QTest::newRow("text to nothing") << "note" << QVariant() << QVariant(QString::fromUtf8("阴性")) << "阴性";
        QTest::newRow("nothing and back") << "flag" << QVariant("False") << QVariant() << "<null>";
    }
    void rows_nobody_else_changed_are_written() {
        QFETCH(QString, field);
        QFETCH(QVariant, first);
        QFETCH(QVariant, second);
        QFETCH(QString, stored);
        Recordset rs(*ours_);
        rs.open(kQuery);
        for (int row = 0; row < 2; ++row) {
            rs.move_to(row);
            rs.set_value(field, first);
            rs.update();
            rs.set_value(field, second);  // now the original is what we wrote ourselves
            rs.update();
        }
        const QVariant held = other_->scalar(QString("SELECT %1 FROM samples WHERE code = 'b'").arg(field));
        QCOMPARE(held.isNull() ? QString("<null>") : held.toString().left(10), stored);
        rs.move_first();
        rs.delete_current();
        rs.move_next();
        rs.delete_current();
        QCOMPARE(table_text(), QString("c:z:9"));
    }

    // A unit saved whole: ours changes a's note, deletes b (batch) and adds e; the other
    // workstation does something meanwhile. Every row it touched is read again as the table holds
    // it, as a refused write reads it: what ours typed into a column it left alone stays, a column
    // both changed shows theirs. The rest keeps what ours did; nothing is written.
    void changes_made_elsewhere_are_taken_and_the_rest_kept_data() {
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QStringList>("taken");  // codes of the rows read again, gone or come in
        QTest::addColumn<QStringList>("shown");  // code:note of each row afterwards
        QTest::newRow("nothing") << QStringList() << QStringList() << QStringList{"a:ours", "c:z", "e:new"};
        QTest::newRow("a row ours did not touch changed, in a column")
            << QStringList{"UPDATE samples SET count = 99 WHERE code = 'c'"} << QStringList{"c"}
            << QStringList{"a:ours", "c:z", "e:new"};
        QTest::newRow("the row ours changed, changed too in another column")
            << QStringList{"UPDATE samples SET count = 99 WHERE code = 'a'"} << QStringList{"a"}
            << QStringList{"a:ours", "c:z", "e:new"};
        QTest::newRow("the row ours changed, changed too in the same column")
            << QStringList{"UPDATE samples SET note = 'theirs' WHERE code = 'a'"} << QStringList{"a"}
            << QStringList{"a:theirs", "c:z", "e:new"};
        QTest::newRow("the row ours deleted, changed") << QStringList{"UPDATE samples SET note = 'theirs' WHERE code = 'b'"}
                                                       << QStringList{"b"} << QStringList{"a:ours", "b:theirs", "c:z", "e:new"};
        QTest::newRow("the row ours deleted, deleted too") << QStringList{"DELETE FROM samples WHERE code = 'b'"}
                                                           << QStringList{"b"} << QStringList{"a:ours", "c:z", "e:new"};
        QTest::newRow("a row deleted") << QStringList{"DELETE FROM samples WHERE code = 'c'"} << QStringList{"c"}
                                       << QStringList{"a:ours", "e:new"};
        QTest::newRow("a row come in") << QStringList{"INSERT INTO samples (code, note) VALUES ('d', 'theirs')"}
                                       << QStringList{"d"} << QStringList{"a:ours", "c:z", "d:theirs", "e:new"};
        QTest::newRow("a deleted rowid given to a new row")
            << QStringList{"DELETE FROM samples WHERE code = 'c'", "INSERT INTO samples (code, note) VALUES ('d', 'theirs')"}
            << QStringList{"c", "d"} << QStringList{"a:ours", "d:theirs", "e:new"};
    }
    void changes_made_elsewhere_are_taken_and_the_rest_kept() {
        QFETCH(QStringList, others);
        QFETCH(QStringList, taken);
        QFETCH(QStringList, shown);
        Recordset rs(*ours_);
        rs.set_batch_mode(true);
        rs.open(kQuery);
        QHash<Bookmark, QString> code_of;
        for (int r = 0; r < rs.record_count(); ++r) code_of.insert(rs.bookmark_at(r), rs.value_at(r, 0).toString());
        rs.move_to(0);
        rs.set_value("note", "ours");
        rs.move_to(1);
        rs.delete_current();
        rs.add_new();
        rs.set_value("code", "e");
        rs.set_value("note", "new");
        for (const QString& sql : others) other_->exec(sql);
        const QString before = table_text();

        QStringList got;
        const QList<Bookmark> marks = rs.take_changes_made_elsewhere();
        for (const Bookmark& m : marks) {
            int row = -1;
            for (int r = 0; r < rs.record_count(); ++r)
                if (rs.bookmark_at(r) == m) row = r;
            got << (row >= 0 ? rs.value_at(row, 0).toString() : code_of.value(m));
        }
        QCOMPARE(got, taken);
        QCOMPARE(table_text(), before);
        QStringList now;
        for (int r = 0; r < rs.record_count(); ++r) now << rs.value_at(r, 0).toString() + ':' + rs.value_at(r, 3).toString();
        QCOMPARE(now, shown);
        // What the other station stored stays.
        if (others.size() == 1 && others.first().contains("count = 99 WHERE code = 'a'"))
            QCOMPARE(rows_of(rs).first(), QString("a|1.5|99|ours|<null>"));
        // The rows ours still holds pending are written as they stand, and only they.
        rs.update_batch();
        QCOMPARE(other_->scalar("SELECT count(*) FROM samples WHERE code = 'b'").toInt(), shown.contains("b:theirs") ? 1 : 0);
        QCOMPARE(other_->scalar("SELECT note FROM samples WHERE code = 'a'").toString(), shown.first().section(':', 1));
        QCOMPARE(other_->scalar("SELECT count(*) FROM samples WHERE code = 'e'").toInt(), 1);
        // What ours wrote is what the table holds: nothing to take afterwards.
        QVERIFY(rs.take_changes_made_elsewhere().isEmpty());
    }

    // A search's row corrected elsewhere out of the search is still the row read: the refused
    // write keeps what ours typed into the columns left alone, and the next write stores it. A
    // query that is not a search, or a row deleted there (another perhaps under its rowid), loses
    // it from the snapshot; nothing is written over another row.
    void a_search_reads_its_row_again_from_the_table_data() {
        QTest::addColumn<bool>("search");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QStringList>("shown");  // the snapshot after the refused write
        QTest::addColumn<QString>("table_after");  // after a second write
        const QStringList out_of_it{"UPDATE samples SET note = 'y' WHERE code = 'a'"};
        const QStringList deleted{"DELETE FROM samples WHERE code = 'c'",
                                  "INSERT INTO samples (code, result, count, note) VALUES ('d', 5.5, 1, 'x')"};
        const QStringList only_deleted{"DELETE FROM samples WHERE code = 'c'"};
        QTest::newRow("a search, out of it") << true << out_of_it << QStringList{"a|1.5|70|y|<null>", "c|0.1|9|x|<null>"}
                                            << "a:y:70 b:-:8 c:x:9";
        QTest::newRow("not a search, out of it") << false << out_of_it << QStringList{"c|0.1|9|x|<null>"}
                                                << "a:y:7 b:-:8 c:x:9";
        QTest::newRow("a search, deleted") << true << only_deleted << QStringList{"a|1.5|7|x|<null>"} << "a:x:7 b:-:8";
        QTest::newRow("a search, deleted and its rowid taken")
            << true << deleted << QStringList{"a|1.5|7|x|<null>"} << "a:x:7 b:-:8 d:x:1";
    }
    void a_search_reads_its_row_again_from_the_table() {
        QFETCH(bool, search);
        QFETCH(QStringList, others);
        QFETCH(QStringList, shown);
        QFETCH(QString, table_after);
        other_->exec("UPDATE samples SET note = 'x' WHERE code = 'c'");
        Query query{"SELECT * FROM samples WHERE note = ? ORDER BY rowid", {"x"}, "samples"};
        query.search = search;
        Recordset rs(*ours_);
        rs.set_batch_mode(true);
        rs.open(query);
        QCOMPARE(rs.record_count(), 2);
        // Ours corrects the row the other station touches: a, corrected there, or c, deleted.
        const bool on_a = others.first().startsWith("UPDATE");
        rs.move_to(on_a ? 0 : 1);
        rs.set_value("count", 70);
        if (!on_a) rs.move_to(0);
        for (const QString& sql : others) other_->exec(sql);
        const QString before = table_text();
        QVERIFY_THROWS_EXCEPTION(DbError, rs.update_batch());
        QCOMPARE(table_text(), before);
        QCOMPARE(rows_of(rs), shown);
        rs.update_batch();
        QCOMPARE(table_text(), table_after);
    }

    // A change elsewhere in a mark alone is taken into the row, whose pending change in another
    // field stays; in a field ours changed too, ours stays pending.
    void a_mark_changed_elsewhere_is_taken_into_the_row() {
        Recordset rs(*ours_);
        rs.set_batch_mode(true);
        rs.open({kQuery.sql, {}, kQuery.table, {}, {"count"}});
        rs.move_to(0);
        rs.set_value("note", "ours");
        rs.move_to(1);
        rs.set_value("count", 80);
        other_->exec("UPDATE samples SET count = 99 WHERE code IN ('a', 'b', 'c')");
        QVERIFY(rs.take_changes_made_elsewhere().isEmpty());
        QCOMPARE(rows_of(rs), QStringList({"a|1.5|99|ours|<null>", "b|2.25|80|<null>|True", "c|0.1|99|z|<null>"}));
        rs.update_batch();
        QCOMPARE(table_text(), QString("a:ours:99 b:-:80 c:z:99"));
        // Not a mark, the same change is taken as a change.
        Recordset plain(*ours_);
        plain.set_batch_mode(true);
        plain.open(kQuery);
        other_->exec("UPDATE samples SET count = 1 WHERE code = 'c'");
        QCOMPARE(plain.take_changes_made_elsewhere().size(), 1);
    }
};

QTEST_MAIN(TestRecordsetConflicts)
#include "tst_recordset_conflicts.moc"

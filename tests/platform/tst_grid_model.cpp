/*
 * These tests run a RecordsetModel over a real DataControl and a small database file, and check
 * what a grid would see. Before a test function, init builds a fresh items table of three rows;
 * the test then gives the model its columns and its control, and open loads the rows. Changes come
 * from two sides: through the recordset, which the model has to follow, and through setData, which
 * has to reach the recordset. Where it matters that a change was really written, the test reads
 * the file back over a connection of its own.
 */
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_column.h"
#include "platform/grid/recordset_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellidor;
using grid::GridColumn;
using grid::NumberFormat;
using grid::RecordsetModel;

// The table model under a grid: formats, permissions and every change of its recordset, watched
// by Qt's model tester.
class TestGridModel : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;
    // Numbers the database files. The directory lives as long as the test object, so a reused name
    // would bring back a file that already has an items table.
    int n_ = 0;

    // The first field is spelled XC while the table has xc, so reading that column also tests the
    // name lookup.
    static QList<GridColumn> item_columns() {
        GridColumn xc{QString::fromUtf8("项次"), "XC"};
        GridColumn name{QString::fromUtf8("检验项目"), "jyxm"};
        GridColumn fee{QString::fromUtf8("单价"), "jydj"};
        fee.format = NumberFormat::Currency;
        return {xc, name, fee};
    }

    // The rows appear only with refresh, so the path and the query are set before it. ORDER BY idh
    // fixes the row numbers that the tests use as model indexes.
    void open(DataControl& dc, const db::Query& source = {"SELECT * FROM items ORDER BY idh", {}, "items"}) {
        dc.set_connection_string(path_);
        dc.set_record_source(source);
        dc.refresh();
    }

    static void touch(const QString& path) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    // Uses its own connection, so it counts rows in the file, not added rows the recordset still
    // holds unwritten.
    int count_rows() {
        db::Connection c(path_);
        return c.scalar("SELECT COUNT(*) FROM items").toInt();
    }

private slots:
    // Qt Test calls this before each test function, and again for each data row of formats.
    void init() {
        path_ = dir_.filePath(QString("grid%1.db").arg(++n_));
        touch(path_);
        db::Connection c(path_);
        c.exec("CREATE TABLE items (idh INTEGER PRIMARY KEY AUTOINCREMENT, xc INTEGER, jyxm TEXT, jydj REAL)");
        // The third row has no name and no price. It serves as the case for null cells and is easy
        // to recognise when rows move.
        c.exec("INSERT INTO items (xc, jyxm, jydj) VALUES (1, 'ALT', 5), (2, 'AST', 1234.5), (3, NULL, NULL)");
    }

    // Qt Test pairs this with formats by name. The column names and types here must match the
    // QFETCH lines there.
    void formats_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none keeps the stored text") << "" << QVariant("3.50") << "3.50";
        QTest::newRow("general number drops trailing zeros") << "General Number" << QVariant("3.50") << "3.5";
        QTest::newRow("general number of a real") << "General Number" << QVariant(25.0) << "25";
        QTest::newRow("standard") << "Standard" << QVariant(1234.5) << "1,234.50";
        QTest::newRow("currency") << "Currency" << QVariant(25) << QString::fromUtf8("¥25.00");
        QTest::newRow("two decimals") << "0.00" << QVariant("3") << "3.00";
        QTest::newRow("text is shown as it is") << "General Number" << QVariant("abc") << "abc";
        QTest::newRow("no value is blank") << "Standard" << QVariant() << "";
    }
    void formats() {
        QFETCH(QString, format);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        QCOMPARE(grid::format_value(value, grid::number_format_from_name(format)), shown);
    }

    void shows_columns_by_caption_and_field() {
        DataControl dc;
        RecordsetModel model;
        // Attached before the columns and the control are set, so the tester also sees those
        // changes. A broken model rule counts as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.set_columns(item_columns());
        model.set_data_control(&dc);
        QCOMPARE(model.rowCount(), 0);  // not refreshed yet
        open(dc);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("检验项目"));
        QCOMPARE(model.index(0, 0).data().toString(), QString("1"));  // field matched in any case
        QCOMPARE(model.index(1, 2).data().toString(), QString::fromUtf8("¥1,234.50"));
        // The format applies to display only: an editor gets 1234.5, not ¥1,234.50.
        QCOMPARE(model.index(1, 2).data(Qt::EditRole).toString(), QString("1234.5"));
        QVERIFY(!model.index(2, 1).data().isValid());
        QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
    }

    void follows_every_change_of_its_recordset() {
        DataControl dc;
        RecordsetModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.set_columns(item_columns());
        model.set_data_control(&dc);
        open(dc);
        auto& rs = dc.recordset();

        // Three records plus the new-row line make four rows, so the line has index 3.
        model.set_allow_add_new(true);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.new_row(), 3);
        QCOMPARE(model.headerData(3, Qt::Vertical).toString(), QString("*"));

        rs.add_new();  // by code: the new-row line moves down
        // Three stored rows, the pending one at index 3 and the new-row line, now at index 4.
        QCOMPARE(model.rowCount(), 5);
        rs.set_value("jyxm", "GGT");
        QCOMPARE(model.index(3, 1).data().toString(), QString("GGT"));
        rs.cancel_update();
        QCOMPARE(model.rowCount(), 4);

        // Deletes AST. Two records and the new-row line remain, and the file already holds two
        // rows without a further update call.
        rs.move_to(1);
        rs.delete_current();
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.index(1, 1).data().toString(), QString());  // the third row moved up
        QCOMPARE(count_rows(), 2);

        model.set_allow_add_new(false);
        QCOMPARE(model.rowCount(), 2);
        rs.requery();
        QCOMPARE(model.rowCount(), 2);

        touch(dir_.filePath("other.db"));
        dc.set_connection_string(dir_.filePath("other.db"));  // the rows are dropped with it
        QCOMPARE(model.rowCount(), 0);
        {
            // The block closes this connection before the control reads the file. The record
            // source is still the one from open, so refresh alone is enough.
            db::Connection c(dc.connection_string());
            c.exec("CREATE TABLE items (idh INTEGER PRIMARY KEY, xc INTEGER, jyxm TEXT, jydj REAL)");
            c.exec("INSERT INTO items (xc, jyxm) VALUES (9, 'X')");
        }
        dc.refresh();
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, 0).data().toString(), QString("9"));
    }

    void typing_into_the_new_row_line_adds_a_row() {
        DataControl dc;
        RecordsetModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.set_columns(item_columns());
        model.set_data_control(&dc);
        open(dc);
        model.set_allow_add_new(true);

        QVERIFY(!model.setData(model.index(3, 1), QString()));  // nothing typed: nothing added
        QCOMPARE(model.rowCount(), 4);
        // The new-row line at index 3 becomes a record, and a new line follows at index 4.
        QVERIFY(model.setData(model.index(3, 1), "GGT"));
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(dc.recordset().position(), 3);
        QVERIFY(dc.recordset().is_added(3));
        // The added row stays open to typing while it is unwritten, though updates are off.
        QVERIFY(model.flags(model.index(3, 2)) & Qt::ItemIsEditable);
        QVERIFY(!(model.flags(model.index(0, 2)) & Qt::ItemIsEditable));
        QVERIFY(model.setData(model.index(3, 2), "7"));
        // Leaving the added row writes it: the file then has four rows, and the row falls under
        // the ordinary update permission, which is off.
        dc.recordset().move_first();
        QVERIFY(!(model.flags(model.index(3, 2)) & Qt::ItemIsEditable));
        QCOMPARE(count_rows(), 4);
        db::Connection c(path_);
        QCOMPARE(c.scalar("SELECT jydj FROM items WHERE jyxm = 'GGT'").toDouble(), 7.0);
    }

    void a_change_needs_allow_update_and_is_announced() {
        DataControl dc;
        RecordsetModel model;
        model.set_columns(item_columns());
        model.set_data_control(&dc);
        open(dc);
        QSignalSpy updating(&model, &RecordsetModel::cell_updating);
        QSignalSpy updated(&model, &RecordsetModel::cell_updated);
        QVERIFY(!model.setData(model.index(1, 1), "X"));
        QCOMPARE(updating.count(), 0);
        model.set_allow_update(true);
        QVERIFY(model.setData(model.index(1, 1), "X"));
        QCOMPARE(dc.recordset().position(), 1);  // the changed row became current
        QCOMPARE(updating.count(), 1);
        QCOMPARE(updating.at(0).at(0).toInt(), 1);
        QCOMPARE(updating.at(0).at(1).toString(), QString("X"));
        QCOMPARE(updated.count(), 1);
        // setData still returns true here; only the signal count shows that nothing was done.
        QVERIFY(model.setData(model.index(1, 1), "X"));  // unchanged: no events
        QCOMPARE(updating.count(), 1);
        QVERIFY(model.setData(model.index(1, 1), ""));  // emptied: stored as no value
        QVERIFY(dc.recordset().value("jyxm").isNull());

        // A lock on one column outweighs allow_update, which is still on.
        GridColumn locked = item_columns().at(1);
        locked.locked = true;
        model.set_column(1, locked);
        QVERIFY(!(model.flags(model.index(1, 1)) & Qt::ItemIsEditable));
    }

    void a_number_column_refuses_what_is_no_finite_number() {
        DataControl dc;
        RecordsetModel model;
        QList<GridColumn> columns = item_columns();
        columns[2].number = true;
        model.set_columns(columns);
        model.set_data_control(&dc);
        open(dc);
        model.set_allow_update(true);
        model.set_allow_add_new(true);
        QSignalSpy updating(&model, &RecordsetModel::cell_updating);
        // 1e309 is beyond the range of a double, which ends near 1.8e308. Each text is tried on a
        // stored row and on the new-row line.
        for (const char* text : {"1e309", "NaN", "inf", ",", "abc"}) {
            QVERIFY2(!model.setData(model.index(0, 2), text), text);
            QVERIFY2(!model.setData(model.index(3, 2), text), text);  // no row added for it either
        }
        QCOMPARE(updating.count(), 0);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(dc.recordset().value_at(0, dc.recordset().field_index("jydj")).toDouble(), 5.0);
        // Spaces around a number are accepted and not stored. Empty text is no bad number either:
        // it clears the cell to null.
        QVERIFY(model.setData(model.index(0, 2), " 7 "));
        QCOMPARE(model.index(0, 2).data(Qt::EditRole).toString(), QString("7"));
        QVERIFY(model.setData(model.index(0, 2), ""));
        QVERIFY(dc.recordset().value("jydj").isNull());
    }

    void read_only_rows_take_no_change() {
        DataControl dc;
        RecordsetModel model;
        model.set_columns(item_columns());
        model.set_data_control(&dc);
        // A join with no table named for updates. Both permissions are switched on below, yet the
        // rows stay read-only.
        open(dc, {"SELECT a.xc, a.jyxm, b.jydj FROM items a JOIN items b ON a.idh = b.idh"});
        model.set_allow_update(true);
        model.set_allow_add_new(true);
        QCOMPARE(model.rowCount(), 3);  // no new-row line either
        QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it for the
// build to link.
QTEST_MAIN(TestGridModel)
#include "tst_grid_model.moc"

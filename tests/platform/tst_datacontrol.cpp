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
    int n_ = 0;

private slots:
    void init() {
        path_ = dir_.filePath(QString("dc%1.db").arg(++n_));
        QFile f(path_);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        db::Connection c(path_);
        c.exec("CREATE TABLE staff (name TEXT, duty TEXT, active TEXT)");
        c.exec("INSERT INTO staff VALUES ('甲', '检验', 'True'), ('乙', '审核', 'False')");
    }

    void boxes_follow_the_row_and_write_back_on_move() {
        DataControl dc;
        dc.set_connection_string(path_);
        dc.set_record_source("SELECT * FROM staff ORDER BY rowid");
        QLineEdit name;
        QComboBox duty;
        duty.setEditable(true);
        QCheckBox active;
        dc.bind(&name, "NAME");
        dc.bind(&duty, "duty");
        dc.bind(&active, "active");
        QSignalSpy moved(&dc, &DataControl::moved);
        dc.refresh();
        QCOMPARE(name.text(), QString::fromUtf8("甲"));
        QCOMPARE(duty.currentText(), QString::fromUtf8("检验"));
        QVERIFY(active.isChecked());

        name.setText(QString::fromUtf8("丙"));
        active.setChecked(false);
        dc.recordset().move_next();
        QVERIFY(moved.count() >= 2);
        QCOMPARE(name.text(), QString::fromUtf8("乙"));
        QVERIFY(!active.isChecked());

        db::Connection check(path_);
        QCOMPARE(check.scalar("SELECT name FROM staff WHERE rowid=1").toString(), QString::fromUtf8("丙"));
        QCOMPARE(check.scalar("SELECT active FROM staff WHERE rowid=1").toString(), QString("False"));
        QCOMPARE(check.scalar("SELECT duty FROM staff WHERE rowid=1").toString(), QString::fromUtf8("检验"));
    }

    void showing_a_row_changes_nothing() {
        DataControl dc;
        dc.set_connection_string(path_);
        dc.set_record_source("SELECT * FROM staff WHERE name = ?", {QString::fromUtf8("乙")});
        QLineEdit name;
        QCheckBox active;
        dc.bind(&name, "name");
        dc.bind(&active, "active");
        dc.refresh();
        dc.recordset().move_next();
        QVERIFY(!dc.recordset().has_pending());
        QVERIFY(dc.recordset().eof());
        QCOMPARE(name.text(), QString());  // no current row: boxes empty
    }

    void passing_over_a_row_keeps_what_the_boxes_could_not_show() {
        DataControl dc;
        dc.set_connection_string(path_);
        dc.set_record_source("SELECT * FROM staff ORDER BY rowid");
        QComboBox duty;  // a fixed list that lacks the stored duty
        duty.addItems({QString::fromUtf8("主任"), QString::fromUtf8("检验")});
        QLineEdit name;
        dc.bind(&duty, "duty");
        dc.bind(&name, "name");
        dc.refresh();
        dc.recordset().move_next();  // row 2: 审核 is not in the list
        QCOMPARE(duty.currentIndex(), -1);
        dc.recordset().set_value("name", QString::fromUtf8("丁"));  // set by code, box not re-shown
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
        dc.set_record_source("SELECT * FROM staff");
        QLineEdit name;
        dc.bind(&name, "name");
        dc.set_locked(true);
        dc.refresh();
        QVERIFY(name.isReadOnly());
        QTest::keyClicks(&name, "zz");
        QCOMPARE(name.text(), QString::fromUtf8("甲"));
        dc.set_locked(false);
        QVERIFY(!name.isReadOnly());
    }

    void missing_database_is_reported() {
        DataControl dc;
        dc.set_connection_string(dir_.filePath("absent.db"));
        dc.set_record_source("SELECT * FROM staff");
        QVERIFY_THROWS_EXCEPTION(db::DbError, dc.refresh());
    }
};

QTEST_MAIN(TestDataControl)
#include "tst_datacontrol.moc"

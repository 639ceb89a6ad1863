// Stations of a laboratory working on one database file through the day: this station with its
// main window and a sheet window open (the shared connection and the window's own), while another
// station's program starts, saves a sheet and is closed. Whatever either saved is in the file for
// every station after, and the file stays whole.

#include "app/main_frm.h"
#include "app/window_catalogue.h"
#include "common/session.h"
#include "platform/db/connection.h"
#include "platform/windows/windows.h"
#include "session_fixture.h"
#include "station_at_work.h"
#include "station_program.h"
#include "ui_driver.h"

#include <QDate>
#include <QtTest>
#include <memory>

using namespace vellidor;
using test::StationProgram;

class TestStationsAtWork : public QObject {
    Q_OBJECT

    test::SessionFixture f;
    std::unique_ptr<app::MainFrm> main_;

private slots:
    void initTestCase() { app::register_all_windows(); }
    void init() {
        f.start();
        test::grant_every_right();
        f.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, bsfh, jydj, dw, ts_yj) VALUES (1, '谷丙转氨酶', 'ALT', 10, 'U/L', '正常')");
        main_ = std::make_unique<app::MainFrm>();
        main_->show();
    }
    void cleanup() {
        main_.reset();
        f.finish();
    }

    void what_each_station_saves_is_in_the_file_after_another_leaves() {
        QWidget* sheet = test::open_from_side_bar(*main_, "Tool11", "SH_GGJY_DJb");

        StationProgram other({"save-sheet", f.database_path(), "李四"});
        const QString theirs = other.next_line();
        QVERIFY2(theirs.startsWith("saved "), qPrintable(theirs));
        QCOMPARE(other.finish(), 0);

        const QString ours = test::save_new_sheet(sheet, "张三");
        QVERIFY2(test::messages().isEmpty(), qPrintable(test::last_message()));
        QVERIFY(ours != theirs.mid(6));
        // Another station opening the file afresh sees both, and so does this station once it is
        // the last to leave.
        StationProgram third({"read", f.database_path(), "SELECT group_concat(hzxm, '|') FROM "
                                                         "(SELECT hzxm FROM sh_ggjy_h ORDER BY jydh)"});
        QCOMPARE(third.next_line(), QString("value 李四|张三"));
        QCOMPARE(third.finish(), 0);
        main_.reset();
        windows::close_all_by_program();
        const QString path = f.database_path();
        session::reset_shared_state();
        db::Connection after(path);
        QCOMPARE(after.scalar("SELECT count(*) FROM sh_ggjy_h").toInt(), 2);
        QCOMPARE(after.scalar("PRAGMA integrity_check").toString(), QString("ok"));
    }
};

QTEST_MAIN(TestStationsAtWork)
#include "tst_stations_at_work.moc"

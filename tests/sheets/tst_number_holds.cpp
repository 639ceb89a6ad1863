#include "common/date_text.h"
#include "common/editing.h"
#include "common/number_holds.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"
#include "reports/register_reports.h"
#include "session_fixture.h"
#include "sheets/register_catalogue.h"
#include "sheets/register_store.h"
#include "sheets/register_window.h"
#include "sheets/window_registration.h"
#include "sheets/result_sheet_window.h"
#include "sheets/sheet_catalogue.h"
#include "sheets/sheet_store.h"
#include "ui_driver.h"

#include <QLineEdit>
#include <QtTest>
#include <algorithm>

using namespace vellidor;
using sheets::ResultSheetWindow;
using test::click;

namespace {

QString number_of_today(const QString& prefix, int serial) {
    return prefix + QDate::currentDate().toString("yyMMdd") + QString::number(serial).rightJustified(4, '0');
}

const sheets::SheetSpec& spec_of(const QString& window) { return *sheets::find_sheet(window); }

}  // namespace

// A new sheet's number, held from 新增 until 确认, 取消 or the window's closing, on the members
// that store no rows at 新增 and with a second station on the same file.
class TestNumberHolds : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    static QLineEdit* text1(QWidget* w, int i) { return test::find<QLineEdit>(w, QString("Text1_%1").arg(i)); }
    static int grid_rows(ResultSheetWindow* w) {
        db::Recordset* rows = w->result_grid()->recordset();
        return rows ? rows->record_count() : 0;
    }
    int holds() { return f.count_rows("sys_jydh_hold"); }

private slots:
    void initTestCase() {
        sheets::register_sheet_windows();
        reports::register_report_designers();
    }
    void init() { f.start(); }
    void cleanup() { f.finish(); }

    // At the very moment 新增 enters adding mode, another station, past the hold (as after a
    // lapse), saves a sheet of its own under the number. The new sheet shows none of its rows,
    // and 确认 moves this sheet alone to the next number.
    void a_sheet_saved_elsewhere_under_the_number_stays_that_sheets_own_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("item_set");  // the set chosen before 新增, where the member has them
        QTest::newRow("combination") << "SH_zHjY_DJB" << "";
        QTest::newRow("hepatitis combination") << "GY_ZHJY_DJB" << "";
        QTest::newRow("biochemistry custom kind, no kind picked") << "SH_ZdY_Jy_DjB" << "";
        QTest::newRow("immunology custom kind, no kind picked") << "MY_XDY_JY_DJB" << "";
        QTest::newRow("other organisms, no organism chosen") << "Vs_QtYm_DjB" << "";
        QTest::newRow("hepatitis series, own choice of items") << "GY_GYXL_jydj" << "Op4";
    }
    void a_sheet_saved_elsewhere_under_the_number_stays_that_sheets_own() {
        QFETCH(QString, window);
        QFETCH(QString, item_set);
        const sheets::SheetSpec& spec = spec_of(window);
        const QString first = number_of_today(spec.prefix, 1);
        db::Connection other(f.database_path());
        auto* w = test::open<ResultSheetWindow>(window);
        auto* session = w->findChild<EditSession*>();
        QVERIFY(session);
        connect(session, &EditSession::mode_changed, this, [&](EditMode mode) {
            if (mode != EditMode::Adding) return;
            db::Transaction tx(other);
            other.exec(QString("INSERT INTO %1 (jydh, hzxm, bgrq) VALUES (?, '别人', ?)").arg(spec.header_table.text()),
                       {first, stored_date_time_text(QDateTime::currentDateTime())});
            other.exec(QString("INSERT INTO %1 (jydh, xc, dj) VALUES (?, 1, 3)").arg(spec.result_table.text()), {first});
            tx.commit();
        });
        if (!item_set.isEmpty()) click(w, item_set);
        click(w, "Cmdadd");
        QVERIFY(w->adding());
        QCOMPARE(text1(w, 0)->text(), first);
        QCOMPARE(grid_rows(w), 0);

        test::type(text1(w, 1), "张三");
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        const QString second = number_of_today(spec.prefix, 2);
        QCOMPARE(text1(w, 0)->text(), second);
        QCOMPARE(f.scalar(QString("SELECT hzxm FROM %1 WHERE jydh = ?").arg(spec.header_table.text()), {first}), QString("别人"));
        QCOMPARE(f.scalar(QString("SELECT hzxm FROM %1 WHERE jydh = ?").arg(spec.header_table.text()), {second}), QString("张三"));
        QCOMPARE(f.column(QString("SELECT jydh FROM %1").arg(spec.result_table.text())), QStringList{first});
        QCOMPARE(holds(), 0);
    }

    // Another station's 新增 passes over the number a sheet being added holds; once that sheet
    // is given up (取消, or its window closed by the program) the number is free again.
    void a_held_number_is_passed_over_until_given_up_data() {
        QTest::addColumn<bool>("by_cancel");
        QTest::newRow("取消") << true;
        QTest::newRow("window closed") << false;
    }
    void a_held_number_is_passed_over_until_given_up() {
        QFETCH(bool, by_cancel);
        const sheets::SheetSpec& spec = spec_of("SH_zHjY_DJB");
        auto* w = test::open<ResultSheetWindow>(spec.window);
        click(w, "Cmdadd");
        QCOMPARE(text1(w, 0)->text(), number_of_today("SZ", 1));
        QCOMPARE(holds(), 1);

        db::Connection other(f.database_path());
        sheets::SheetStore station(other, spec);
        // A combination sheet's 新增, as its behaviour stores it: the number held, no rows.
        const sheets::NewSheet elsewhere = station.add_sheet(QDateTime::currentDateTime(), 0);
        QCOMPARE(elsewhere.number, number_of_today("SZ", 2));

        if (by_cancel)
            click(w, "Cmdcancel");
        else
            w->close_by_program();
        QCOMPARE(f.column("SELECT jydh FROM sys_jydh_hold"), QStringList{number_of_today("SZ", 2)});
        sheets::SheetStore third(other, spec);
        QCOMPARE(third.add_sheet(QDateTime::currentDateTime(), 0).number, number_of_today("SZ", 1));
    }

    // A 新增 refused for want of items holds nothing: the number stays free for every station.
    void a_refused_add_holds_no_number() {
        auto* w = test::open<ResultSheetWindow>("SH_GGJY_DJb");
        click(w, "Cmdadd");
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(test::messages().size(), 1);
        QCOMPARE(holds(), 0);
    }

    // A register record is stored whole by 确认; its number is held from 新增 all the same, so
    // that another station's 新增 shows the number it will keep.
    void a_register_holds_its_new_records_number_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("by_cancel");
        QTest::newRow("fungal culture, 取消") << "VS_ZJPY_DjB" << true;
        QTest::newRow("secretion, 确认") << "VS_FMW_JYDJB" << false;
    }
    void a_register_holds_its_new_records_number() {
        QFETCH(QString, window);
        QFETCH(bool, by_cancel);
        const QList<sheets::RegisterSpec>& registers = sheets::register_catalogue();
        const auto member = std::find_if(registers.begin(), registers.end(),
                                         [&window](const sheets::RegisterSpec& s) { return s.window == window; });
        QVERIFY(member != registers.end());
        const sheets::RegisterSpec& spec = *member;
        auto* w = test::open<sheets::RegisterWindow>(window);
        click(w, "Cmdadd");
        QCOMPARE(text1(w, 0)->text(), number_of_today(spec.prefix, 1));

        db::Connection other(f.database_path());
        sheets::RegisterStore station(other, spec);
        QCOMPARE(station.hold_next_number(QDateTime::currentDateTime()), number_of_today(spec.prefix, 2));

        if (by_cancel) {
            click(w, "Cmdcancel");
        } else {
            test::type(text1(w, 1), "张三");
            click(w, "CmdOK");
            QCOMPARE(f.scalar(QString("SELECT jydh FROM %1 WHERE hzxm = '张三'").arg(spec.table.text())),
                     number_of_today(spec.prefix, 1));
        }
        QCOMPARE(f.column("SELECT jydh FROM sys_jydh_hold"), QStringList{number_of_today(spec.prefix, 2)});
        sheets::RegisterStore third(other, spec);
        QCOMPARE(third.hold_next_number(QDateTime::currentDateTime()), number_of_today(spec.prefix, by_cancel ? 1 : 3));
    }

    // A hold its program stopped renewing (it crashed) holds nothing: the next 新增 takes the
    // number, and the crashed station's own 确认, should it wake, moves to the next.
    void an_abandoned_hold_is_taken_over() {
        const sheets::SheetSpec& spec = spec_of("SH_zHjY_DJB");
        db::Connection other(f.database_path());
        sheets::SheetStore crashed(other, spec);
        QCOMPARE(crashed.add_sheet(QDateTime::currentDateTime(), 0).number, number_of_today("SZ", 1));
        other.exec("UPDATE sys_jydh_hold SET beat = beat - ?", {kHoldAbandonedAfterSeconds + 1});

        auto* w = test::open<ResultSheetWindow>(spec.window);
        click(w, "Cmdadd");
        QCOMPARE(text1(w, 0)->text(), number_of_today("SZ", 1));
        QCOMPARE(f.count_rows("sys_jydh_hold"), 1);
        {
            db::Transaction tx(other);
            QCOMPARE(crashed.number_for_saving(number_of_today("SZ", 1), QDateTime::currentDateTime()),
                     number_of_today("SZ", 2));
            tx.commit();
        }
        test::type(text1(w, 1), "张三");
        click(w, "CmdOK");
        QCOMPARE(text1(w, 0)->text(), number_of_today("SZ", 1));
        QCOMPARE(f.column("SELECT jydh FROM sys_jydh_hold"), QStringList{number_of_today("SZ", 2)});
    }
};

QTEST_MAIN(TestNumberHolds)
#include "tst_number_holds.moc"

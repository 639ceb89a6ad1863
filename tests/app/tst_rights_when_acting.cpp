#include "analysis/consolidation.h"
#include "app/window_catalogue.h"
#include "common/date_text.h"
#include "common/session.h"
#include "common/examination_types.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "platform/windows/button_keys.h"
#include "reports/register_reports.h"
#include "session_fixture.h"
#include "sheets/sheet_catalogue.h"
#include "ui_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace vellidor;

namespace {

const QString kRecordQuery = QStringLiteral("ZH_JYjL_CXxG");
const QString kCustomQuery = QStringLiteral("SH_ZDyjY_CX");
const QString kCultureRegister = QStringLiteral("VS_ZJPY_DjB");
const QString kPrintedRefusal = QStringLiteral("该检验单已印，您没有修改已印检验单的权限。");
const QString kNoDeleteRight = QStringLiteral("您没有删除检验记录的权限。");
const QString kPatient = QStringLiteral("张三");

QLineEdit* text1(QWidget* w, int i) { return test::find<QLineEdit>(w, QString("Text1_%1").arg(i)); }
QPushButton* button(QWidget* w, const char* name) { return test::find<QPushButton>(w, name); }
grid::Grid* grid_of(QWidget* w, const char* name) { return test::find<grid::Grid>(w, name); }

// One record the test puts in the database, in the tables of the window that shows it.
struct Record {
    QString header_table;
    QString result_table;  // none for a register
    QString jydh;
};

// The record of each window under test: a result sheet of today, a register record of today, or
// a sheet of 2004 that the record queries find in their copies.
Record record_of(const QString& window) {
    if (window == kRecordQuery) {
        const TestType* liver = nullptr;
        for (const TestType& t : test_types())
            if (t.prefix == QLatin1String("SB")) liver = &t;
        return {liver->header_table.text(), liver->result_table.text(), QStringLiteral("SB0403120001")};
    }
    if (window == kCustomQuery) return {"qt_zdy_h", "qt_zdy_b", "ZB0403120001"};
    if (window == kCultureRegister) return {"qt_Zdy_JyH", {}, "VZ" + QDate::currentDate().toString("yyMMdd") + "0001"};
    const sheets::SheetSpec* spec = sheets::find_sheet(window);
    return {spec->header_table.text(), spec->result_table.text(), spec->prefix + QDate::currentDate().toString("yyMMdd") + "0001"};
}

bool is_query(const QString& window) { return window == kRecordQuery || window == kCustomQuery; }

}  // namespace

// The rights are read when 修改, 确认 and a row's deletion act, not when the record was shown:
// another station may print the record meanwhile, and a stored row is the record's as much as its
// header. After 确认 the next Enter begins the next record.
class TstRightsWhenActing : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    void start(bool can_delete, bool can_edit_printed) {
        f.finish();
        f.start({.name = "user", .can_edit = true, .can_delete = can_delete, .can_edit_printed = can_edit_printed});
        session::shared().granted_rights = {"t30", "t38"};
    }
    // The window's record, stored with two result rows where it has rows.
    void store(const QString& window) {
        const Record r = record_of(window);
        const QString bgrq = is_query(window) ? QStringLiteral("2004-03-12 09:00:00")
                                              : stored_date_time_text(QDateTime(QDate::currentDate(), QTime(8, 0)));
        f.exec(QString("INSERT INTO %1 (jydh, hzxm, bgrq) VALUES (?, ?, ?)").arg(r.header_table), {r.jydh, kPatient, bgrq});
        if (!r.result_table.isEmpty())
            for (int xc = 1; xc <= 2; ++xc)
                f.exec(QString("INSERT INTO %1 (jydh, xc, jyxm, cdz) VALUES (?, ?, ?, '5')").arg(r.result_table),
                       {r.jydh, xc, QString("项目%1").arg(xc)});
        if (!is_query(window)) return;
        // What the queries list and open a sheet by.
        const QString kind = window == kRecordQuery ? QStringLiteral("肝功检验") : QStringLiteral("微量元素");
        f.exec(QString("UPDATE %1 SET jyxm_ms = ?, xb = '男', bmmc = '内科', sjys = '李医生'").arg(r.header_table), {kind});
        analysis::refresh_consolidated_records(f.conn(), Consolidated::General);
    }
    // The window open with the record current, as the user finds it.
    QWidget* open(const QString& window) {
        QWidget* w = test::open(window);
        if (!is_query(window)) return w;
        test::find<QDateEdit>(w, "DTP_AS")->setDate(QDate(2004, 1, 1));
        test::find<QDateEdit>(w, "DTP_Ae")->setDate(QDate(2004, 12, 31));
        if (window == kRecordQuery) {
            test::type(test::find<QComboBox>(w, "A_Hzxm"), kPatient);
            test::click(w, "CMd_SEARch");
            test::click_cell(grid_of(w, "TDBGrid3"), 0, 1);
        } else {
            test::click(w, "CMd_SEARch");
        }
        const QString jydh = record_of(window).jydh;
        if (text1(w, 0)->text() != jydh) qFatal("%s does not show %s", qPrintable(window), qPrintable(jydh));
        return w;
    }
    // Another station prints the record: its mark, written on a connection of its own.
    void printed_elsewhere(const QString& window) {
        const Record r = record_of(window);
        db::Connection other(f.database_path());
        other.exec(QString("UPDATE %1 SET prt = ? WHERE jydh = ?").arg(r.header_table), {QStringLiteral("已印"), r.jydh});
    }
    QString stored_patient(const QString& window) {
        const Record r = record_of(window);
        return f.scalar(QString("SELECT hzxm FROM %1 WHERE jydh = ?").arg(r.header_table), {r.jydh});
    }
    int stored_rows(const QString& window) {
        const Record r = record_of(window);
        return f.scalar(QString("SELECT count(*) FROM %1 WHERE jydh = ?").arg(r.result_table), {r.jydh}).toInt();
    }
    static grid::Grid* result_grid(QWidget* w) {
        grid::Grid* g = grid_of(w, "TDBGrid1");
        // The record query shows qualitative sheets in a grid of their own.
        if (!g->isVisible()) g = grid_of(w, "TDBGrid2");
        return g;
    }
    // The user's Delete on the first row, its record selector clicked first.
    static void delete_first_row(grid::Grid* g) {
        test::select_row(g, 0);
        test::press(g->view(), Qt::Key_Delete);
    }

private slots:
    void initTestCase() {
        app::register_all_windows();
        reports::register_report_designers();
        windows::install_enter_on_buttons();
    }
    void init() { f.start(); }
    void cleanup() { f.finish(); }

    void a_record_printed_elsewhere_is_not_corrected_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("before_edit");  // printed before 修改, or between 修改 and 确认
        for (const QString& window :
             {QStringLiteral("SH_GGJY_DJb"), QStringLiteral("QT_FSjy_DJB"), QStringLiteral("SH_zHjY_DJB"),
              kCultureRegister, kRecordQuery, kCustomQuery}) {
            QTest::newRow(qPrintable(window + " before 修改")) << window << true;
            QTest::newRow(qPrintable(window + " before 确认")) << window << false;
        }
    }
    void a_record_printed_elsewhere_is_not_corrected() {
        QFETCH(QString, window);
        QFETCH(bool, before_edit);
        start(true, false);
        store(window);
        QWidget* w = open(window);
        QVERIFY(button(w, "Cmdedit")->isVisibleTo(w));  // unprinted when shown
        if (before_edit) {
            printed_elsewhere(window);
            test::click(w, "Cmdedit");
            QCOMPARE(test::last_message(), kPrintedRefusal);
            QVERIFY(!button(w, "CmdOK")->isEnabled());
            QVERIFY(text1(w, 1)->isReadOnly());
            return;
        }
        test::click(w, "Cmdedit");
        QVERIFY(button(w, "CmdOK")->isEnabled());
        test::type(text1(w, 1), "李四");
        printed_elsewhere(window);
        test::click(w, "CmdOK");
        QCOMPARE(test::last_message(), kPrintedRefusal);
        QCOMPARE(stored_patient(window), kPatient);
        QCOMPARE(f.scalar(QString("SELECT prt FROM %1").arg(record_of(window).header_table)), QString("已印"));
        // The correction is dropped (the queries have no 取消 to leave it by): the record as stored.
        QVERIFY(!button(w, "CmdOK")->isEnabled());
        QCOMPARE(text1(w, 1)->text(), kPatient);
        QCOMPARE(stored_patient(window), kPatient);
    }

    // With the right to edit printed records a record printed meanwhile is corrected.
    void the_right_to_edit_printed_records_lets_the_correction_through() {
        start(true, true);
        store("SH_GGJY_DJb");
        QWidget* w = open("SH_GGJY_DJb");
        test::click(w, "Cmdedit");
        test::type(text1(w, 1), "李四");
        printed_elsewhere("SH_GGJY_DJb");
        test::click(w, "CmdOK");
        QVERIFY(test::messages().isEmpty());
        QCOMPARE(stored_patient("SH_GGJY_DJb"), QString("李四"));
    }

    void a_stored_row_is_removed_only_with_the_right_to_delete_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("can_delete");
        // The liver sheet's grid deletes a selected row itself; the qualitative and combination
        // sheets take the Delete key on the current row; the queries' grids while correcting.
        for (const QString& window : {QStringLiteral("SH_GGJY_DJb"), QStringLiteral("QT_FSjy_DJB"),
                                      QStringLiteral("SH_zHjY_DJB"), kRecordQuery, kCustomQuery}) {
            QTest::newRow(qPrintable(window + " without the right")) << window << false;
            QTest::newRow(qPrintable(window + " with it")) << window << true;
        }
    }
    void a_stored_row_is_removed_only_with_the_right_to_delete() {
        QFETCH(QString, window);
        QFETCH(bool, can_delete);
        start(can_delete, true);
        store(window);
        QWidget* w = open(window);
        test::click(w, "Cmdedit");
        grid::Grid* g = result_grid(w);
        QCOMPARE(test::row_count(g) - (g->allow_add_new() ? 1 : 0), 2);
        delete_first_row(g);
        const int left = can_delete ? 1 : 2;
        QCOMPARE(test::row_count(g) - (g->allow_add_new() ? 1 : 0), left);
        QCOMPARE(test::messages().size(), can_delete ? 0 : 1);
        if (!can_delete) QCOMPARE(test::last_message(), kNoDeleteRight);
        test::click(w, "CmdOK");
        QVERIFY(!button(w, "CmdOK")->isEnabled());
        QCOMPARE(stored_rows(window), left);
    }

    // The rows of a sheet being added are not stored yet: they are removed without the right to
    // delete records.
    void rows_of_a_new_sheet_are_removed_without_the_right_to_delete() {
        start(false, false);
        for (int xc = 1; xc <= 2; ++xc)
            f.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, bsfh, jydj, dw) VALUES (?, ?, 'X', 1, 'U/L')",
                   {xc, QString("项目%1").arg(xc)});
        QWidget* w = test::open("SH_GGJY_DJb");
        test::click(w, "Cmdadd");
        grid::Grid* g = grid_of(w, "TDBGrid1");
        QCOMPARE(test::row_count(g), 2);
        delete_first_row(g);
        QCOMPARE(test::row_count(g), 1);
        QVERIFY(test::messages().isEmpty());
        test::type(text1(w, 1), "李四");
        test::click(w, "CmdOK");
        QCOMPARE(f.column("SELECT jyxm FROM sh_ggjy_B"), QStringList({"项目2"}));
    }

    void enter_after_confirm_begins_the_next_record_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("liver sheet") << QStringLiteral("SH_GGJY_DJb");
        QTest::newRow("qualitative sheet") << QStringLiteral("QT_FSjy_DJB");
        QTest::newRow("culture register") << kCultureRegister;
    }
    void enter_after_confirm_begins_the_next_record() {
        QFETCH(QString, window);
        store(window);
        // Items for the next sheet to take.
        if (const sheets::SheetSpec* spec = sheets::find_sheet(window))
            f.exec(QString("INSERT INTO %1 (xc, jyxm) VALUES (1, '项目1')").arg(spec->item_table.text()));
        QWidget* w = open(window);
        test::click(w, "Cmdedit");
        test::type(text1(w, 1), "李四");
        test::press(button(w, "CmdOK"), Qt::Key_Return);
        QCOMPARE(stored_patient(window), QString("李四"));
        QCOMPARE(QApplication::focusWidget(), button(w, "Cmdadd"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(w->isVisible());
        QVERIFY(button(w, "CmdOK")->isEnabled());  // a new record is being entered
        QVERIFY(text1(w, 0)->text() != record_of(window).jydh);
        test::click(w, "Cmdcancel");
    }
};

QTEST_MAIN(TstRightsWhenActing)
#include "tst_rights_when_acting.moc"

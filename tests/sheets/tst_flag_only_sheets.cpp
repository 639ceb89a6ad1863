/*
 * Drives four result-sheet windows from the main window's tools and checks what each shows, stores
 * and prints. A test first seeds item tables or finished sheets by SQL, then opens the window,
 * works its boxes, grid and buttons as a user would, and reads the outcome back from both screen
 * and database. Table names, prefixes, captions and designers come from the sheet catalogue, so
 * one test body can serve several windows and the expected differences stand in the data rows. The
 * session fixture and the main window are set up anew for each data row, while windows and
 * designers are registered once for the run. Seeding has to come before the step that reads it:
 * items before 新增, stored sheets before the window opens.
 */
#include "app/main_frm.h"
#include "common/date_text.h"
#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "platform/report/report.h"
#include "platform/report/preview.h"
#include "platform/report/registry.h"
#include "platform/windows/windows.h"
#include "reports/register_reports.h"
#include "reports/result_sheet_report.h"
#include "session_fixture.h"
#include "sheets/window_registration.h"
#include "sheets/result_sheet_window.h"
#include "sheets/sheet_catalogue.h"
#include "ui_driver.h"
#include "waits.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace vellidor;
using sheets::ResultSheetWindow;
using test::click;

namespace {

// Each of these strings is the key to the catalogue, to the tool table below and to
// windows::instance, so a window has to be named by the same constant throughout.
const QString kBlood = QStringLiteral("Xj_XcG_jyDj");
const QString kMinerals = QStringLiteral("xj_GTXL_jYdj");
const QString kMyocardial = QStringLiteral("QT_XJMP_DJB");
const QString kCoagulation = QStringLiteral("XJ_XnJy_DjB");

// A name the catalogue lacks ends the whole run through qFatal, so callers can use the reference
// without a check of their own.
const sheets::SheetSpec& spec_of(const QString& window) {
    const sheets::SheetSpec* spec = sheets::find_sheet(window);
    if (!spec) qFatal("no member %s in the catalogue", qPrintable(window));
    return *spec;
}

// Builds the number a sheet of today is expected to have: the member's prefix, six digits of date,
// then the serial padded to four digits, so serial 2 ends in 0002. A serial above 9999 would not
// be cut and would make the number longer.
QString today_number(const QString& window, int serial) {
    return spec_of(window).prefix + QDate::currentDate().toString("yyMMdd") +
           QString::number(serial).rightJustified(4, '0');
}

// Seeded dates go through stored_date_time_text rather than a format written out here, so that
// they follow the text form that helper gives.
QString today_at(int hour) { return stored_date_time_text(QDateTime(QDate::currentDate(), QTime(hour, 0))); }

// Result grid columns.
enum Column { Xc, Item, Symbol, Result, Unit, Flag, Lower, Upper };

}  // namespace

// The flag-only members of the result-sheet family (blood routine, serum minerals, myocardial
// enzymes, coagulation): opened from their tools under their rights, the whole cycle of a sheet,
// and where they differ from one another.
class TestFlagOnlySheets : public QObject {
    Q_OBJECT

    test::SessionFixture f;
    // Held by pointer so that init can build a new main window for each data row and cleanup can
    // release it.
    std::unique_ptr<app::MainFrm> main_;

    // One item of a member's item table; the pairs not given stay without a value.
    void item(const QString& window, int xc, const QString& name, double fee, const QString& basis = "正常",
              const QVariant& zc_st = "1", const QVariant& zc_en = "5", const QVariant& child_st = {},
              const QVariant& child_en = {}) {
        // The table name is put in with arg because a placeholder can stand for a value but not
        // for a table. The symbol bsfh is the first character of the name, 甲 for 甲项, and the unit
        // is g/L for all items; the default normal pair is 1 to 5.
        f.exec(QString("INSERT INTO %1 (xc, jyxm, bsfh, jydj, dw, ts_yj, zc_st, zc_en, child_st, child_en) "
                       "VALUES (?, ?, ?, ?, 'g/L', ?, ?, ?, ?, ?)")
                   .arg(spec_of(window).item_table.text()),
               {xc, name, name.left(1), fee, basis, zc_st, zc_en, child_st, child_en});
    }
    // Three items entered out of item order, fees 1.5, 2 and 4.
    void three_items(const QString& window) {
        // By xc the order is 乙项 (2), 丙项 (4), 甲项 (1.5), so a window that kept the order of entry
        // would show 甲项 first. The fees add up to 7.5, and to 6 once the third row is removed; the
        // cycle test relies on both sums.
        item(window, 3, "甲项", 1.5);
        item(window, 1, "乙项", 2);
        item(window, 2, "丙项", 4);
    }
    // A stored sheet of today with one result row.
    void stored_sheet(const QString& window, const QString& jydh, const QString& name) {
        // Writes header and row directly, without the window. The print mark prt is not given,
        // which lets the guard tests take a value in it as a sign that a print went through.
        const auto& s = spec_of(window);
        f.exec(QString("INSERT INTO %1 (jydh, jyxm_ms, hzxm, bgrq) VALUES (?, ?, ?, ?)").arg(s.header_table.text()),
               {jydh, s.display_name, name, today_at(8)});
        f.exec(QString("INSERT INTO %1 (jydh, xc, jyxm, cdz, dj) VALUES (?, 1, '甲项', '3', 2)").arg(s.result_table.text()),
               {jydh});
    }

    // The index picks one box of a numbered set. As the tests use them, Text1_0 holds the sheet
    // number, 1 the patient's name, 2 the age and 7 the print mark; Combo_0 is the unit of the
    // age, 1 the sex and 6 the specimen.
    static QLineEdit* text1(QWidget* w, int i) { return test::find<QLineEdit>(w, QString("Text1_%1").arg(i)); }
    static QComboBox* combo(QWidget* w, int i) { return test::find<QComboBox>(w, QString("Combo_%1").arg(i)); }
    static grid::Grid* rows_grid(QWidget* w) { return test::find<grid::Grid>(w, "TDBGrid1"); }
    static QStringList grid_column(grid::Grid* g, int column) {
        QStringList out;
        for (int r = 0; r < test::row_count(g); ++r) out << test::cell_text(g, r, column);
        return out;
    }

    // The tool a member opens from, as the main window's dispatch gives it.
    static QString tool_of(const QString& window) {
        // A window not listed here gives an empty tool name, so a new member needs its entry
        // before open_from_tool can be used for it.
        static const QHash<QString, QString> tools{
            {kBlood, "Tool50"}, {kMinerals, "Tool51"}, {kMyocardial, "Tool53"}, {kCoagulation, "Tool88"}};
        return tools.value(window);
    }

    // Clicks the member's tool in the main window, as a user holding every right does.
    ResultSheetWindow* open_from_tool(const QString& window) {
        // Granting comes first and undoes any right a test has taken away, so a refusal has to be
        // tested before this is called. Failures end the run with qFatal because QVERIFY leaves a
        // function without a value and this one must return a pointer. The wait for activation
        // makes sure the window can take the keys typed next.
        test::grant_every_right();
        main_->on_tool_clicked(tool_of(window));
        auto* w = qobject_cast<ResultSheetWindow*>(windows::instance(window));
        if (!w) qFatal("%s did not open from its tool", qPrintable(window));
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w, test::kWait)) qFatal("%s did not become active", qPrintable(window));
        return w;
    }

    // Until a member's own designer is registered, a blank stand-in shows which designer is asked for.
    static void stand_in_designer(const QString& designer) {
        // A designer that is already registered is left alone, so the real layout is used wherever
        // there is one and the blank one only fills a gap.
        if (!report::is_designer_registered(designer))
            report::register_designer(designer, [] { return report::Layout{}; });
    }

    // The data table for tests that need nothing but the window's name. A test using it has to
    // fetch a QString called window, since QFETCH goes by that name and type.
    static void members() {
        QTest::addColumn<QString>("window");
        for (const QString& w : {kBlood, kMinerals, kMyocardial, kCoagulation}) QTest::newRow(qPrintable(w)) << w;
    }

private slots:
    // Runs once, before any init, so the windows and designers are known by the time the first
    // main window is built.
    void initTestCase() {
        sheets::register_sheet_windows();
        reports::register_report_designers();
    }
    // Runs before each data row. Clearing the previews lets a test count shown() from zero, and
    // the main window is built last, on a session already started.
    void init() {
        f.start();
        report::seam::clear();
        main_ = std::make_unique<app::MainFrm>();
    }
    void cleanup() {
        f.finish();
        main_.reset();
    }

    void opens_from_its_tool_only_under_its_right_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("modal");
        QTest::newRow("blood routine") << kBlood << "t19" << true;
        QTest::newRow("serum minerals") << kMinerals << "t11" << true;
        QTest::newRow("myocardial enzymes") << kMyocardial << "t12" << false;
        QTest::newRow("coagulation") << kCoagulation << "t20" << false;
    }
    void opens_from_its_tool_only_under_its_right() {
        QFETCH(QString, window);
        QFETCH(QString, right);
        QFETCH(bool, modal);
        test::grant_every_right();
        // All rights but this one are held, so a window that stays shut shows that the tool asks
        // for this very right. open_from_tool then restores it and the same tool has to open the
        // window.
        session::shared().granted_rights.remove(right);
        main_->on_tool_clicked(tool_of(window));
        QCOMPARE(windows::instance(window), nullptr);
        auto* w = open_from_tool(window);
        QCOMPARE(w->windowTitle(), spec_of(window).caption);
        QCOMPARE(w->windowModality(), modal ? Qt::ApplicationModal : Qt::NonModal);
        QCOMPARE(rows_grid(w)->caption(), spec_of(window).grid_caption);
        // The panel's eight columns; the power of ten is never shown.
        QStringList fields;
        for (const grid::GridColumn& c : rows_grid(w)->columns()) fields << c.field;
        // The Column enum above counts on this order: xc is column 0, the result cdz 3, the flag
        // bqts 5 and the upper bound bz_en 7.
        QCOMPARE(fields, QStringList({"xc", "jyxm", "bsfh", "cdz", "dw", "bqts", "bz_st", "bz_en"}));
    }

    // 新增 with the rows in item order, results flagged, 确认 with the fee total, the Delete key
    // only while editing, 取消 of an edit, 删除.
    void the_whole_cycle_of_a_sheet_data() { members(); }
    // One continuous story rather than separate checks: each stage starts from what the one before
    // it left in the window and the tables, so a stage moved or taken out changes the numbers
    // expected after it.
    void the_whole_cycle_of_a_sheet() {
        QFETCH(QString, window);
        const sheets::SheetSpec& spec = spec_of(window);
        three_items(window);
        auto* w = open_from_tool(window);
        click(w, "Cmdadd");
        QVERIFY(w->in_edit_mode());
        const QString number = today_number(window, 1);
        QCOMPARE(text1(w, 0)->text(), number);
        QCOMPARE(combo(w, 6)->currentText(), spec.defaults.specimen);
        QCOMPARE(combo(w, 0)->currentText(), QString("岁"));
        QCOMPARE(combo(w, 1)->currentText(), QString("男"));
        QCOMPARE(grid_column(rows_grid(w), Item), QStringList({"乙项", "丙项", "甲项"}));
        // The items are read, and their rows written, in item order.
        QCOMPARE(f.column(QString("SELECT xc FROM %1 ORDER BY rowid").arg(spec.result_table.text())),
                 QStringList({"1", "2", "3"}));
        // 新增 has already written the three result rows, but the header waits for 确认. Until then
        // the rows have no header, which is why a 取消 has to take them away again.
        QCOMPARE(f.count_rows(spec.header_table.text()), 0);

        test::type(text1(w, 1), "张三");
        test::type(text1(w, 2), "40");
        // The bounds are 1 to 5, so 9 lies above them and .5 below. The third row is given no
        // result on purpose, to show what such a row stores.
        test::type_cell(rows_grid(w), 0, Result, "9");
        test::type_cell(rows_grid(w), 1, Result, ".5");
        QCOMPARE(test::cell_text(rows_grid(w), 0, Flag), QString("↑"));
        QCOMPARE(test::cell_text(rows_grid(w), 1, Flag), QString("↓"));
        QCOMPARE(test::cell_text(rows_grid(w), 1, Lower), QString("1"));
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        QVERIFY(test::messages().isEmpty());
        // The values are joined into one string so that a single comparison covers them. The fee
        // total is 2 + 4 + 1.5 = 7.5: the row without a result is charged too.
        QCOMPARE(f.scalar(QString("SELECT jyxm_ms || '|' || sjcl || '|' || hzxm || '|' || sfzj FROM %1 WHERE jydh = ?")
                              .arg(spec.header_table.text()),
                          {number}),
                 spec.display_name + "|" + spec.defaults.specimen + "|张三|7.5");
        // Joining with a null gives null in SQL, so coalesce puts ~ where a column has no value.
        // The third row shows that a row without a result stores neither flag nor bounds, though
        // its fee is there. The result .5 comes back as typed, not as 0.5.
        QCOMPARE(f.column(QString("SELECT jyxm_sm || '|' || coalesce(cdz, '~') || '|' || coalesce(bqts, '~') || '|' || "
                                  "coalesce(bz_st, '~') || '|' || coalesce(bz_en, '~') || '|' || dj FROM %1 ORDER BY xc")
                              .arg(spec.result_table.text())),
                 QStringList({spec.panel_name + "|9|↑|1|5|2.0", spec.panel_name + "|.5|↓|1|5|4.0",
                              spec.panel_name + "|~|~|~|~|1.5"}));

        // In view mode the Delete key removes nothing.
        test::select_row(rows_grid(w), 2);
        // The key goes to the grid's view, not to the grid widget around it. Row 2 is selected in
        // both attempts, so edit mode is the difference between them.
        test::press(rows_grid(w)->view(), Qt::Key_Delete);
        QCOMPARE(test::row_count(rows_grid(w)), 3);
        // While editing it removes the selected row, and 确认 charges what is left.
        click(w, "Cmdedit");
        test::select_row(rows_grid(w), 2);
        test::press(rows_grid(w)->view(), Qt::Key_Delete);
        QCOMPARE(test::row_count(rows_grid(w)), 2);
        click(w, "CmdOK");
        QCOMPARE(f.column(QString("SELECT jyxm FROM %1 ORDER BY xc").arg(spec.result_table.text())),
                 QStringList({"乙项", "丙项"}));
        // 甲项 with its fee of 1.5 is gone, so the total has to be worked out again from the rows
        // left: 2 + 4 = 6.
        QCOMPARE(f.scalar(QString("SELECT sfzj FROM %1").arg(spec.header_table.text())).toDouble(), 6.0);

        // 取消 after 修改 puts the sheet back as stored.
        click(w, "Cmdedit");
        test::type(text1(w, 1), "李四");
        test::type_cell(rows_grid(w), 0, Result, "3");
        click(w, "Cmdcancel");
        QCOMPARE(text1(w, 1)->text(), QString("张三"));
        QCOMPARE(test::cell_text(rows_grid(w), 0, Result), QString("9"));
        // The screen alone could look right while the typed 3 had already reached the table, so
        // the stored result is checked as well.
        QCOMPARE(f.scalar(QString("SELECT cdz FROM %1 WHERE xc = 1").arg(spec.result_table.text())), QString("9"));

        // The next sheet of the day takes the next serial; 删除 takes header and rows together.
        click(w, "Cmdadd");
        QCOMPARE(text1(w, 0)->text(), today_number(window, 2));
        click(w, "Cmdcancel");
        // These two rows belong to the first sheet. More would mean that the cancelled second
        // sheet had left its own rows behind.
        QCOMPARE(f.count_rows(spec.result_table.text()), 2);
        // The answer is queued before the click because the question is asked, and has to be
        // answered, while the click is still being handled.
        test::answer_next_message(dialogs::Answer::Yes);
        click(w, "Cmddelete");
        QCOMPARE(test::last_message(), QString("是否真的删除当前记录 ？"));
        QCOMPARE(f.count_rows(spec.header_table.text()), 0);
        QCOMPARE(f.count_rows(spec.result_table.text()), 0);
    }

    void an_empty_item_list_is_named_and_leaves_nothing_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("message");
        QTest::newRow("blood routine") << kBlood << "请在血常规检验项目设置中，设置项目";
        QTest::newRow("serum minerals") << kMinerals << "请在血清成分检验项目设置中，设置项目";
        QTest::newRow("myocardial enzymes") << kMyocardial << "请在心肌酶谱检验项目设置中，设置项目";
        QTest::newRow("coagulation") << kCoagulation << "请在血凝检验项目设置中，设置项目";
    }
    // No item is seeded, so 新增 has nothing to make rows from. The window has to stay in view mode
    // with the button enabled, and neither table may keep a trace of the attempt.
    void an_empty_item_list_is_named_and_leaves_nothing() {
        QFETCH(QString, window);
        QFETCH(QString, message);
        const sheets::SheetSpec& spec = spec_of(window);
        auto* w = open_from_tool(window);
        click(w, "Cmdadd");
        QCOMPARE(test::last_message(), message);
        QCOMPARE(test::messages().last().icon, dialogs::Icon::Information);
        QVERIFY(!w->in_edit_mode());
        QVERIFY(test::find<QPushButton>(w, "Cmdadd")->isEnabled());
        QCOMPARE(f.count_rows(spec.header_table.text()), 0);
        QCOMPARE(f.count_rows(spec.result_table.text()), 0);
    }

    // The minerals and coagulation keep the elderly and child bounds as the item list holds them,
    // blanks and all, also when the patient falls back to the normal pair; the others trim them.
    // Every member flags by the numbers the bounds hold.
    void bounds_as_stored_or_trimmed_and_flagged_by_number_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("basis");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("row");  // bz_st|bz_en|bqts as stored by 确认
        // The 老年 row sits exactly on the upper bound: 2.6 against " 2.6" is within range, so a
        // bound belongs to the range. Compared as text, "2.6" would sort after " 2.6" and be
        // flagged high. A result within range stores a single blank as its flag, not an empty
        // text.
        for (const QString& w : {kMinerals, kCoagulation}) {
            QTest::addRow("%s 儿童, a child", qPrintable(w)) << w << "儿童" << "月" << "2.8" << " 2.1 | 2.7 |↑";
            QTest::addRow("%s 儿童, an adult", qPrintable(w)) << w << "儿童" << "岁" << "2.15" << "2.2 | 2.6|↓";
            QTest::addRow("%s 老年, an adult", qPrintable(w)) << w << "老年" << "岁" << "2.6" << "2.2 | 2.6| ";
            QTest::addRow("%s 正常", qPrintable(w)) << w << "正常" << "月" << "2.4" << "2.2|2.6| ";
        }
        for (const QString& w : {kBlood, kMyocardial}) {
            QTest::addRow("%s 儿童, a child", qPrintable(w)) << w << "儿童" << "月" << "2.8" << "2.1|2.7|↑";
            QTest::addRow("%s 儿童, an adult", qPrintable(w)) << w << "儿童" << "岁" << "2.15" << "2.2|2.6|↓";
        }
    }
    void bounds_as_stored_or_trimmed_and_flagged_by_number() {
        QFETCH(QString, window);
        QFETCH(QString, basis);
        QFETCH(QString, unit);
        QFETCH(QString, result);
        QFETCH(QString, row);
        const sheets::SheetSpec& spec = spec_of(window);
        // Each bound carries a blank on one or both sides, so that trimming shows. The normal pair
        // is 2.2 to 2.6 and the child pair 2.1 to 2.7; 2.15 is thus low for an adult but would
        // pass for a child.
        item(window, 1, "血钙", 3, basis, "2.2 ", " 2.6", " 2.1 ", " 2.7 ");
        auto* w = open_from_tool(window);
        click(w, "Cmdadd");
        test::type(text1(w, 1), "王五");
        test::type(text1(w, 2), "30");
        // The age is 30 in all cases and the unit decides the pair: with 月 the patient counts as a
        // child, with 岁 as an adult who falls back to the normal pair. It is picked before the
        // result is typed, so the pair is settled when the row is flagged.
        test::pick(combo(w, 0), unit);
        test::type_cell(rows_grid(w), 0, Result, result);
        QCOMPARE(test::cell_text(rows_grid(w), 0, Lower) + "|" + test::cell_text(rows_grid(w), 0, Upper) + "|" +
                     test::cell_text(rows_grid(w), 0, Flag),
                 row);
        click(w, "CmdOK");
        QCOMPARE(f.scalar(QString("SELECT bz_st || '|' || bz_en || '|' || bqts FROM %1").arg(spec.result_table.text())), row);
    }

    void the_blood_routine_keeps_each_items_power_of_ten() {
        three_items(kBlood);
        f.exec("UPDATE Xj_xcg_ck_sf_szb SET beishu = '9' WHERE xc = 1");
        f.exec("UPDATE Xj_xcg_ck_sf_szb SET beishu = ' 12 ' WHERE xc = 2");
        auto* w = open_from_tool(kBlood);
        click(w, "Cmdadd");
        // Item 3 was given no value, and its row holds an empty text: a null would have come out
        // as ~. The blanks around 12 are kept, and the same three values are expected again after
        // 确认.
        QCOMPARE(f.column("SELECT coalesce(beishu, '~') FROM XJ_XCG_Jyb ORDER BY xc"), QStringList({"9", " 12 ", ""}));
        test::type(text1(w, 1), "甲");
        click(w, "CmdOK");
        QCOMPARE(f.column("SELECT coalesce(beishu, '~') FROM XJ_XCG_Jyb ORDER BY xc"), QStringList({"9", " 12 ", ""}));
        // The myocardial sheet's table has the column too; its sheets leave it empty.
        three_items(kMyocardial);
        // The item table is given the column and a value in it, so that the nulls found in the
        // result rows show that this sheet does not copy it, not that there was nothing to copy.
        f.exec("ALTER TABLE QT_XJMP_XMSZ ADD COLUMN beishu TEXT");
        f.exec("UPDATE QT_XJMP_XMSZ SET beishu = '9'");
        auto* m = open_from_tool(kMyocardial);
        click(m, "Cmdadd");
        QCOMPARE(f.column("SELECT coalesce(beishu, '~') FROM QT_XJMP_JYB"), QStringList({"~", "~", "~"}));
        click(m, "Cmdcancel");
    }

    // The blood routine and the coagulation test only the number box before printing; with no
    // sheet current the box is empty and 打印 says so.
    void number_box_guard_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("blood routine") << kBlood;
        QTest::newRow("coagulation") << kCoagulation;
    }
    void number_box_guard() {
        QFETCH(QString, window);
        const sheets::SheetSpec& spec = spec_of(window);
        // With a designer registered, a print that slipped past the guard would turn up in the
        // list of previews.
        stand_in_designer(spec.report);
        stored_sheet(window, today_number(window, 1), "甲");
        stored_sheet(window, today_number(window, 2), "乙");
        // A sheet whose number is blanks only.
        f.exec(QString("INSERT INTO %1 (jydh, hzxm, bgrq) VALUES ('  ', '丙', ?)").arg(spec.header_table.text()),
               {today_at(7)});
        auto* w = open_from_tool(window);
        // The seeded sheet with the blank number comes first both by number and by time, 7 o'clock
        // against 8, so the window opens on it. It does have a patient name, so the refusal that
        // follows is due to the number alone.
        QCOMPARE(text1(w, 1)->text(), QString("丙"));
        click(w, "CmdPrint");
        QCOMPARE(test::last_message(), QString("没有记录，不能打印"));
        QCOMPARE(test::messages().last().icon, dialogs::Icon::Critical);
        QVERIFY(report::seam::shown().isEmpty());

        test::answer_next_input(QString("XX0000000000"));
        click(w, "CmdFind");
        QCOMPARE(w->current_number(), QString());
        // Counted after the search, so that a message from 查询 is not taken for the one 打印 has to
        // give.
        const int shown = int(test::messages().size());
        click(w, "CmdPrint");
        QCOMPARE(test::messages().size(), shown + 1);
        QCOMPARE(test::last_message(), QString("没有记录，不能打印"));
        QCOMPARE(test::messages().last().icon, dialogs::Icon::Critical);
        QVERIFY(report::seam::shown().isEmpty());
        QCOMPARE(f.scalar(QString("SELECT count(*) FROM %1 WHERE prt IS NOT NULL").arg(spec.header_table.text())),
                 QString("0"));
    }

    // The minerals and the myocardial enzymes refuse a sheet whose patient name is blanks, though it
    // has a number, and say so when no sheet is current.
    void patient_name_guard_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("serum minerals") << kMinerals;
        QTest::newRow("myocardial enzymes") << kMyocardial;
    }
    void patient_name_guard() {
        QFETCH(QString, window);
        const sheets::SheetSpec& spec = spec_of(window);
        // This sheet has a number and a result row; its name of two blanks is the one thing that
        // can stop the print. The second sheet could be printed, so the refusal also shows that
        // the window opened on the first.
        stored_sheet(window, today_number(window, 1), "  ");
        stored_sheet(window, today_number(window, 2), "乙");
        auto* w = open_from_tool(window);
        click(w, "CmdPrint");
        QCOMPARE(test::last_message(), QString("没有当前记录，不能打印！"));
        QCOMPARE(test::messages().last().icon, dialogs::Icon::Critical);
        test::answer_next_input(QString("XX0000000000"));
        click(w, "CmdFind");
        QCOMPARE(w->current_number(), QString());
        const int shown = int(test::messages().size());
        click(w, "CmdPrint");
        QCOMPARE(test::messages().size(), shown + 1);
        QCOMPARE(test::last_message(), QString("没有当前记录，不能打印！"));
        QVERIFY(report::seam::shown().isEmpty());
        QCOMPARE(f.scalar(QString("SELECT count(*) FROM %1 WHERE prt IS NOT NULL").arg(spec.header_table.text())),
                 QString("0"));
    }

    // Each member prints through its own designer and marks the sheet printed; a sheet whose
    // rows are all gone prints too (its header alone).
    void prints_through_its_designer_and_marks_the_sheet_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("designer");
        QTest::newRow("blood routine") << kBlood << "Xj_XCG_BG_rPt";
        QTest::newRow("serum minerals") << kMinerals << "XJ_GTXL_BG_RPT";
        QTest::newRow("myocardial enzymes") << kMyocardial << "SH_SHXL_JY_RPT";
        QTest::newRow("coagulation") << kCoagulation << "XJ_XnJy_BG_RPT";
    }
    void prints_through_its_designer_and_marks_the_sheet() {
        QFETCH(QString, window);
        QFETCH(QString, designer);
        const sheets::SheetSpec& spec = spec_of(window);
        // The designer's name is written out in the data and compared with the catalogue, so a
        // wrong entry there fails here and is not simply followed.
        QCOMPARE(spec.report, designer);
        QVERIFY(reports::find_result_sheet_member(designer));
        stand_in_designer(designer);
        stored_sheet(window, today_number(window, 1), "甲");
        stored_sheet(window, today_number(window, 2), "乙");
        // The second sheet keeps its header but loses its one row, which makes it the case of a
        // sheet with no results.
        f.exec(QString("DELETE FROM %1 WHERE jydh = ?").arg(spec.result_table.text()), {today_number(window, 2)});
        auto* w = open_from_tool(window);
        for (int sheet = 1; sheet <= 2; ++sheet) {
            // With two sheets stored, cmdqd leads to the first and cmdmd to the last, so each is
            // printed once and the count of previews equals the loop number.
            click(w, sheet == 1 ? "cmdqd" : "cmdmd");
            click(w, "CmdPrint");
            QCOMPARE(report::seam::shown().size(), sheet);
            QCOMPARE(report::seam::shown().last().designer, designer);
            QCOMPARE(text1(w, 0)->text(), today_number(window, sheet));  // the same sheet, now marked
            QCOMPARE(text1(w, 7)->text(), QString("已印"));
        }
        QVERIFY(test::messages().isEmpty());
        QCOMPARE(f.column(QString("SELECT prt FROM %1 ORDER BY jydh").arg(spec.header_table.text())),
                 QStringList({"已印", "已印"}));
    }

    // The myocardial sheet prints on the shared biochemistry designer under the laid-out title,
    // whatever title another sheet left on it.
    void the_myocardial_print_is_titled_again() {
        stored_sheet(kMyocardial, today_number(kMyocardial, 1), "甲");
        // The other title is set on the designer before the window opens. A print that did not set
        // its own title would carry this one onto the page.
        report::designer("SH_SHXL_JY_RPT").set_label("L_BT", "自定项目检验报告单");
        auto* w = open_from_tool(kMyocardial);
        click(w, "CmdPrint");
        QCOMPARE(report::seam::shown().size(), 1);
        const report::Document& printed = report::seam::shown().first().document;
        // Checked before first() is called, which needs a list that is not empty.
        QVERIFY(!printed.pages.isEmpty());
        QCOMPARE(printed.pages.first().text_of("L_BT"), QString("临床化学检验报告单"));
        // The title L_BT is shared by the sheets that use this designer, so this field is what
        // tells the reader which panel was done.
        QCOMPARE(printed.pages.first().text_of("Field57"), QString("心肌酶谱检验"));
    }
};

// Makes the application object the widgets need and runs the test slots. The .moc file is included
// after it because a class with Q_OBJECT declared in a .cpp file needs its generated code in the
// same file.
QTEST_MAIN(TestFlagOnlySheets)
#include "tst_flag_only_sheets.moc"

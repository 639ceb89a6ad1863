/*
 * Drives the combination sheet window through its widgets and checks both what the grids show and
 * what SH_ZHJY_H (header) and SH_ZHJY_B (rows) hold afterwards. A test seeds the tables when it
 * needs a stored sheet, opens the window, adds or edits, picks items from the second grid, types
 * results, and confirms or cancels. The session fixture is shared: init() starts it and fills the
 * master list before a test, cleanup() finishes it. Derived results are computed when their row
 * becomes current and settled again on confirm, so the order of typing and clicking matters.
 */
#include "common/date_text.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "platform/report/preview.h"
#include "reports/register_reports.h"
#include "other_station.h"
#include "session_fixture.h"
#include "sheets/window_registration.h"
#include "sheets/result_sheet_window.h"
#include "ui_driver.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace vellidor;
using sheets::ResultSheetWindow;
using test::click;

namespace {

// Key under which the window is opened. Opening by it comes after initTestCase() has registered
// the sheet windows.
const QString kCombination = QStringLiteral("SH_zHjY_DJB");

// Builds a sheet number from today's date and a serial padded to four digits: serial 8 gives "SZ",
// yyMMdd, then "0008". The date is read at the call, so the seeded and the expected number agree
// only while the day does not change during a test.
QString today_number(int serial) {
    return "SZ" + QDate::currentDate().toString("yyMMdd") + QString::number(serial).rightJustified(4, '0');
}

// Full hour of today in the text form the tables store, used as the report date of seeded headers.
QString today_at(int hour) { return stored_date_time_text(QDateTime(QDate::currentDate(), QTime(hour, 0))); }

// Result grid columns.
enum Column { Xc, Item, Symbol, Result, Unit, Flag, Lower, Upper, Number, Fee, Basis };

}  // namespace

// The combination sheet: rows picked one by one from the master item list, each with its own fee
// and range, renumbered and charged item by item when the sheet is saved.
class TestCombinationSheet : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    // Adds one item to the master list. The default ranges differ on purpose, 10 to 40 normally
    // and 5 to 35 for women, so a test can tell from the lower bound which pair was taken. The
    // basis text goes to ts_yj and takes part in that choice.
    void item(int xc, const QString& name, double fee, const QString& basis = "正常", const QString& normal = "10",
              const QString& normal_end = "40", const QString& woman = "5", const QString& woman_end = "35") {
        // The symbol is the first character of the name, which is why a picked 白蛋白 shows 白 in its
        // symbol column. The unit is the same for every item.
        f.exec("INSERT INTO sh_sf_ck_szb (xc, jyxm, bsfh, jydj, dw, zc_st, zc_en, woman_st, woman_en, ts_yj) "
               "VALUES (?, ?, ?, ?, 'g/L', ?, ?, ?, ?, ?)",
               {xc, name, name.left(1), fee, normal, normal_end, woman, woman_end, basis});
    }
    // Items 1, 2, 3, 5, 10, 12, 21, 100 of the master list.
    void catalogue() {
        // The numbers overlap in their digits so that the picker's "contains" search has something
        // to find: 1 also occurs in 10, 12, 21 and 100, and 2 in 12 and 21.
        item(1, "谷丙转氨酶", 5);
        item(2, "谷草转氨酶", 5);
        item(3, "总蛋白", 4, "正常", "60", "80");
        // The one item whose basis is 女值, with a female pair of 33 to 50 beside the normal 35 to
        // 55. Tests that need the range to depend on the patient's sex use it.
        item(5, "白蛋白", 4, "女值", "35", "55", "33", "50");
        // The range 20 to 30 lets a computed 30 sit exactly on the upper bound, which counts as
        // within range.
        item(10, "球蛋白", 2, "正常", "20", "30");
        item(12, "白蛋白/球蛋白", 1, "正常", "1.5", "2.5");
        item(21, "谷草/谷丙", 1, "正常", "1", "2");
        item(100, "葡萄糖", 3);
    }

    // The window's fields are found by object name and index. The tests use index 0 for the sheet
    // number, 1 for the patient's name, 4 for the bed, 6 for the date and 7 for the print mark.
    static QLineEdit* text1(QWidget* w, int i) { return test::find<QLineEdit>(w, QString("Text1_%1").arg(i)); }
    static QComboBox* combo(QWidget* w, int i) { return test::find<QComboBox>(w, QString("Combo_%1").arg(i)); }
    // The sheet's own rows. The picker below is a second grid on the same window, and its column 0
    // holds the item number.
    static grid::Grid* rows_grid(QWidget* w) { return test::find<grid::Grid>(w, "TDBGrid1"); }
    static grid::Grid* picker(QWidget* w) { return test::find<grid::Grid>(w, "TDBGrid2"); }
    // Reads the first rows of one column as text. Callers subtract one from the row count in edit
    // mode to leave out the blank line for a new row.
    static QStringList grid_column(grid::Grid* g, int column, int rows) {
        QStringList out;
        for (int r = 0; r < rows; ++r) out << test::cell_text(g, r, column);
        return out;
    }
    // The result grid's line for a new row.
    static int new_row(QWidget* w) { return test::row_count(rows_grid(w)) - 1; }

    // Types an item number into a new row and picks the listed item of that number.
    void pick_item(ResultSheetWindow* w, int xc) {
        // The text is left uncommitted because the picker reacts to typing. The row therefore
        // still has an open edit when the item is clicked.
        test::type_cell(rows_grid(w), new_row(w), Xc, QString::number(xc), test::Commit::None);
        // A failing QVERIFY or QFAIL here returns from this helper only. The test is marked as
        // failed, but its body goes on with the next statement.
        QVERIFY(picker(w)->isVisible());
        grid::Grid* p = picker(w);
        for (int r = 0; r < test::row_count(p); ++r) {
            // The number must match exactly, since the picker lists every item containing the
            // typed digits: typing 1 also lists 10, 12, 21 and 100.
            if (test::cell_text(p, r, 0) != QString::number(xc)) continue;
            test::click_cell(p, r, 1);
            return;
        }
        QFAIL(qPrintable(QString("item %1 is not listed").arg(xc)));
    }

    ResultSheetWindow* open_sheet() { return test::open<ResultSheetWindow>(kCombination); }

    // Leaves the window in edit mode with a patient name filled in. The name is needed because
    // confirm refuses a sheet without one.
    ResultSheetWindow* new_sheet(const QString& patient = "张三") {
        auto* w = open_sheet();
        click(w, "Cmdadd");
        test::type(text1(w, 1), patient);
        return w;
    }

private slots:
    // Runs once before the tests. Both registrations come before any window is opened or any
    // report is printed.
    void initTestCase() {
        sheets::register_sheet_windows();
        reports::register_report_designers();
    }
    void init() {
        // The session has to be running before catalogue() can insert into its database. Qt calls
        // init() again for each row of a data-driven test, so data rows do not see one another's
        // sheets.
        f.start();
        // Forgets previews recorded by earlier tests, so that the tests on shown() count only
        // their own.
        report::seam::clear();
        catalogue();
    }
    // Qt calls this after a failed test as well, so the session is finished either way.
    void cleanup() { f.finish(); }

    void a_new_sheet_starts_empty_with_its_defaults() {
        // A stored serial 7 makes the next free number 8, which shows that the new number follows
        // the highest one stored today and does not simply start at 1.
        f.exec("INSERT INTO SH_ZHJY_H (jydh, hzxm, bgrq) VALUES (?, '甲', ?)", {today_number(7), today_at(8)});
        auto* w = open_sheet();
        QCOMPARE(w->windowTitle(), QString("生化系列_项目组合检验_报告单"));
        QVERIFY(!picker(w)->isVisible());
        click(w, "Cmdadd");
        QCOMPARE(text1(w, 0)->text(), today_number(8));
        QCOMPARE(test::row_count(rows_grid(w)), 1);  // only the line for a new row
        QCOMPARE(combo(w, 1)->currentText(), QString());
        QCOMPARE(combo(w, 6)->currentText(), QString("血清"));
        QCOMPARE(combo(w, 0)->currentText(), QString("岁"));
        QCOMPARE(text1(w, 6)->text(), QDate::currentDate().toString("yy/MM/dd"));
        QVERIFY(test::messages().isEmpty());
        // Adding writes neither rows nor a header. The one header counted below is the seeded one.
        QCOMPARE(f.count_rows("SH_ZHJY_B"), 0);
        QCOMPARE(f.count_rows("SH_ZHJY_H"), 1);
    }

    void typing_an_item_number_lists_the_items_that_hold_it_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed");
        // The search looks for the typed digits anywhere in the number, and the list comes in
        // ascending numeric order, so 100 stands after 21.
        QTest::newRow("1") << "1" << QStringList{"1", "10", "12", "21", "100"};
        QTest::newRow("2") << "2" << QStringList{"2", "12", "21"};
        // Blanks around the number are dropped before the search; otherwise " 5 " would match
        // nothing.
        QTest::newRow("blanks around") << " 5 " << QStringList{"5"};
        QTest::newRow("letters") << "ab" << QStringList{};
        QTest::newRow("percent is a character") << "%" << QStringList{};
        // As an SQL LIKE wildcard, "1_" would match 10 and 12. Taken literally it matches no
        // number, so the list must be empty.
        QTest::newRow("underscore is a character") << "1_" << QStringList{};
        // A quote must neither break the query nor raise a message.
        QTest::newRow("quote is a character") << "1'" << QStringList{};
    }
    void typing_an_item_number_lists_the_items_that_hold_it() {
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        auto* w = new_sheet();
        test::type_cell(rows_grid(w), new_row(w), Xc, typed, test::Commit::None);
        // The picker appears even when nothing matches. The cases with an empty list pass through
        // this check too.
        QVERIFY(picker(w)->isVisible());
        QCOMPARE(picker(w)->caption(), QString("生化系列检验项目_选项表"));
        QCOMPARE(grid_column(picker(w), 0, test::row_count(picker(w))), listed);
        QVERIFY(test::messages().isEmpty());
    }

    void typing_elsewhere_or_in_view_mode_shows_no_picker() {
        f.exec("INSERT INTO SH_ZHJY_H (jydh, hzxm, bgrq) VALUES (?, '甲', ?)", {today_number(1), today_at(8)});
        f.exec("INSERT INTO SH_ZHJY_B (jydh, xc, jyxm, cdz) VALUES (?, 1, '谷丙转氨酶', '30')", {today_number(1)});
        auto* w = open_sheet();
        test::type_cell(rows_grid(w), 0, Xc, "1", test::Commit::None);  // view mode: no editor at all
        QVERIFY(!picker(w)->isVisible());
        click(w, "Cmdedit");
        // Digits typed into another column of an editable row must not bring up the picker; only
        // the item number column does.
        test::type_cell(rows_grid(w), 0, Result, "31", test::Commit::None);
        QVERIFY(!picker(w)->isVisible());
    }

    void a_pick_fills_the_row_with_the_item_and_its_range_but_no_flag() {
        auto* w = new_sheet();
        // The sex is chosen before the pick because the range is taken from the master list at the
        // moment of picking.
        test::pick(combo(w, 1), "女");
        pick_item(w, 5);
        grid::Grid* g = rows_grid(w);
        // The calls to text() and value() below take only a column and read the current row, so
        // the picked row has to be the current one first.
        QCOMPARE(g->current_row(), 0);
        QCOMPARE(g->text(Item), QString("白蛋白"));
        QCOMPARE(g->text(Xc), QString("5"));
        QCOMPARE(g->text(Symbol), QString("白"));
        QCOMPARE(g->text(Unit), QString("g/L"));
        QCOMPARE(g->value(Fee).toDouble(), 4.0);
        QCOMPARE(g->text(Number), today_number(1));
        QCOMPARE(g->text(Basis), QString("女值"));
        QCOMPARE(g->text(Lower), QString("33"));  // the female pair, for 女
        QCOMPARE(g->text(Upper), QString("50"));
        // Picking sets the range but judges nothing. A flag appears only once a result has been
        // typed.
        QCOMPARE(g->text(Flag), QString());
        QVERIFY(picker(w)->isVisible());  // it stays for the next item

        // Picking over a row that holds an item replaces it; its result stays.
        test::type_cell(g, 0, Result, "45");
        test::type_cell(g, 0, Xc, "1", test::Commit::None);
        // Row 0 of the list is item 1, the lowest of the five numbers that contain a 1.
        test::click_cell(picker(w), 0, 1);
        QCOMPARE(g->text(Item), QString("谷丙转氨酶"));
        // The patient is still 女, yet the bound is 10 and not the female 5, because this item's
        // basis is 正常. The female pair needs both the basis 女值 and a female patient.
        QCOMPARE(g->text(Lower), QString("10"));
        QCOMPARE(g->text(Result), QString("45"));
    }

    void a_row_picked_as_another_item_is_flagged_for_it_and_no_longer_feeds_the_old() {
        auto* w = new_sheet();
        // The picks fill the grid from the top, so 总蛋白 is row 0 and 球蛋白 row 1 until the sheet is
        // saved.
        pick_item(w, 3);   // 总蛋白, 60..80
        pick_item(w, 10);  // 球蛋白
        grid::Grid* g = rows_grid(w);
        test::type_cell(g, 0, Result, "70");
        // A flag of one blank means judged and within range: 70 lies in 60 to 80. An empty flag
        // means not judged. The tests keep the two apart throughout.
        QCOMPARE(test::cell_text(g, 0, Flag), QString(" "));
        // The row becomes 白蛋白 (35..55 for a man), keeping its result.
        test::type_cell(g, 0, Xc, "5", test::Commit::None);
        // Typing 5 lists only item 5, so the first row of the picker is the right one.
        test::click_cell(picker(w), 0, 1);
        QCOMPARE(test::cell_text(g, 0, Item), QString("白蛋白"));
        QCOMPARE(test::cell_text(g, 0, Result), QString("70"));
        QCOMPARE(test::cell_text(g, 0, Lower), QString("35"));
        // The kept result is judged again by the new item's range: 70 is above 55.
        QCOMPARE(test::cell_text(g, 0, Flag), QString("↑"));
        // No 总蛋白 is on the sheet any more: 球蛋白 is not computed from the 70 typed for it.
        test::click_cell(g, 1, Item);
        QCOMPARE(test::cell_text(g, 1, Result), QString());
        click(w, "CmdOK");
        QVERIFY(test::messages().isEmpty());
        // In SQL, joining NULL with || gives NULL for the whole text, so coalesce marks missing
        // values as "~". 球蛋白 must be stored with no result and no flag at all, not with a blank.
        QCOMPARE(f.column("SELECT jyxm || '|' || coalesce(cdz, '~') || '|' || coalesce(bqts, '~') FROM SH_ZHJY_B "
                          "ORDER BY xc"),
                 QStringList({"白蛋白|70|↑", "球蛋白|~|~"}));
    }

    void a_deleted_input_row_no_longer_feeds_the_derived_items() {
        auto* w = new_sheet();
        for (int xc : {3, 5, 10}) pick_item(w, xc);  // 总蛋白, 白蛋白, 球蛋白
        grid::Grid* g = rows_grid(w);
        // 白蛋白 first: Enter then makes 球蛋白 current while 总蛋白 is still empty.
        test::type_cell(g, 1, Result, "40");
        // 70 and 40 would give 30 if 总蛋白 stayed. The row is deleted before 球蛋白 becomes current
        // again, so no value may appear.
        test::type_cell(g, 0, Result, "70");
        // Clicking the cell makes the row current without opening an editor, so the Delete key
        // reaches the grid and removes the row.
        test::click_cell(g, 0, Item);
        test::press(g->view(), Qt::Key_Delete);
        QCOMPARE(test::cell_text(g, 0, Item), QString("白蛋白"));
        // The rows have moved up by one: 球蛋白 was row 2 and is now row 1.
        test::click_cell(g, 1, Item);  // 球蛋白 is current: without 总蛋白 there is nothing to compute
        QCOMPARE(test::cell_text(g, 1, Result), QString());
        click(w, "CmdOK");
        QCOMPARE(f.column("SELECT jyxm || '|' || coalesce(cdz, '~') FROM SH_ZHJY_B ORDER BY xc"),
                 QStringList({"白蛋白|40", "球蛋白|~"}));
    }

    void number_fee_and_basis_cannot_be_typed() {
        auto* w = new_sheet();
        pick_item(w, 1);
        // Asks the model for its flags instead of trying to type, so the check does not depend on
        // how an editor would react.
        auto* model = rows_grid(w)->view()->model();
        for (int column : {Number, Fee, Basis})
            QVERIFY(!(model->flags(model->index(0, column)) & Qt::ItemIsEditable));
        // The counterpart to the loop above: without it, a grid that is read-only as a whole would
        // pass.
        QVERIFY(model->flags(model->index(0, Result)) & Qt::ItemIsEditable);
    }

    void confirm_renumbers_the_rows_and_charges_each_item() {
        auto* w = new_sheet();
        // Picked in the order 5, 12, 3 so that sorting shows. Confirm orders the rows by item
        // number and then numbers them 1 to 3, which overwrites the item numbers in that column.
        pick_item(w, 5);
        pick_item(w, 12);
        pick_item(w, 3);  // still being typed into when 确认 is clicked
        QCOMPARE(f.count_rows("SH_ZHJY_B"), 0);  // nothing is stored before the header
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        QVERIFY(!picker(w)->isVisible());
        const QString number = today_number(1);
        QCOMPARE(f.column("SELECT xc || ':' || jyxm FROM SH_ZHJY_B WHERE jydh = ? ORDER BY xc", {number}),
                 QStringList({"1:总蛋白", "2:白蛋白", "3:白蛋白/球蛋白"}));
        // The total comes from the three fees: 4 for item 5, 1 for item 12 and 4 for item 3.
        QCOMPARE(f.scalar("SELECT sfzj FROM SH_ZHJY_H WHERE jydh = ?", {number}).toDouble(), 9.0);
        QCOMPARE(f.scalar("SELECT jyxm_ms FROM SH_ZHJY_H"), QString("生化组合检验"));
        // count(*) with this condition is 0 only if the column stayed NULL in all rows; even an
        // empty text would be counted.
        QCOMPARE(f.scalar("SELECT count(*) FROM SH_ZHJY_B WHERE jyxm_sm IS NOT NULL"), QString("0"));
        QCOMPARE(grid_column(rows_grid(w), Xc, 3), QStringList({"1", "2", "3"}));
    }

    void a_pick_made_while_editing_is_charged() {
        auto* w = new_sheet();
        pick_item(w, 1);
        click(w, "CmdOK");
        QCOMPARE(f.scalar("SELECT sfzj FROM SH_ZHJY_H").toDouble(), 5.0);
        click(w, "Cmdedit");
        // The first save turned item 1 into row number 1. The new row still carries 100 while it
        // is pending, so it sorts behind and becomes 2, and the total grows from 5 to 5 + 3.
        pick_item(w, 100);  // the row is still pending when 确认 is clicked
        click(w, "CmdOK");
        QCOMPARE(f.scalar("SELECT sfzj FROM SH_ZHJY_H").toDouble(), 8.0);
        QCOMPARE(f.column("SELECT xc || ':' || jyxm FROM SH_ZHJY_B ORDER BY xc"),
                 QStringList({"1:谷丙转氨酶", "2:葡萄糖"}));
    }

    void a_sheet_without_rows_costs_nothing_and_prints_nothing() {
        auto* w = new_sheet();
        click(w, "CmdOK");
        QCOMPARE(f.scalar("SELECT sfzj FROM SH_ZHJY_H").toDouble(), 0.0);
        // Reading NULL or an empty text as a number could also give 0, so this line makes sure
        // that a zero was really stored.
        QVERIFY(!f.scalar("SELECT sfzj FROM SH_ZHJY_H").isEmpty());
        // With no rows, print is silently skipped: no preview, no message, and the print mark
        // stays NULL.
        click(w, "CmdPrint");
        QVERIFY(report::seam::shown().isEmpty());
        QVERIFY(test::messages().isEmpty());
        QCOMPARE(f.scalar("SELECT coalesce(prt, '~') FROM SH_ZHJY_H"), QString("~"));
    }

    void print_of_a_sheet_with_rows_marks_it() {
        auto* w = new_sheet();
        pick_item(w, 1);
        click(w, "CmdOK");
        click(w, "CmdPrint");
        QCOMPARE(report::seam::shown().size(), 1);
        // Printing has to choose this window's report designer, and the mark must reach both the
        // stored header and the field on the window.
        QCOMPARE(report::seam::shown().first().designer, QString("SH_SHXL_JY_RPT"));
        QCOMPARE(f.scalar("SELECT prt FROM SH_ZHJY_H"), QString("已印"));
        QCOMPARE(text1(w, 7)->text(), QString("已印"));
    }

    void cancel_of_a_new_sheet_leaves_nothing() {
        // A stored sheet under number 1 gives the window something to return to after the cancel,
        // and makes the new sheet number 2.
        f.exec("INSERT INTO SH_ZHJY_H (jydh, hzxm, bgrq) VALUES (?, '甲', ?)", {today_number(1), today_at(8)});
        f.exec("INSERT INTO SH_ZHJY_B (jydh, xc, jyxm) VALUES (?, 1, '谷丙转氨酶')", {today_number(1)});
        auto* w = open_sheet();
        click(w, "Cmdadd");
        // Several picks, so that rows already left behind are covered as well as the last one
        // still being edited.
        pick_item(w, 1);
        pick_item(w, 2);
        pick_item(w, 3);
        click(w, "Cmdcancel");
        QVERIFY(!picker(w)->isVisible());
        QCOMPARE(f.count_rows("SH_ZHJY_H"), 1);
        QCOMPARE(f.scalar("SELECT count(*) FROM SH_ZHJY_B WHERE jydh = ?", {today_number(2)}), QString("0"));
        QCOMPARE(f.count_rows("SH_ZHJY_B"), 1);
        // After the cancel the window shows the earlier sheet again, not an empty form.
        QCOMPARE(text1(w, 1)->text(), QString("甲"));
    }

    void a_refused_save_keeps_the_sheet_open_and_hides_the_picker() {
        auto* w = open_sheet();
        // The patient's name is left out on purpose, which is why new_sheet() is not used here.
        click(w, "Cmdadd");
        pick_item(w, 1);
        click(w, "CmdOK");
        QCOMPARE(test::last_message(), QString("患者姓名不能为空。"));
        // The refusal keeps edit mode on, so the user can add the name and confirm again.
        // Cancelling instead must leave neither rows nor a header behind.
        QVERIFY(w->in_edit_mode());
        QVERIFY(!picker(w)->isVisible());
        click(w, "Cmdcancel");
        QCOMPARE(f.count_rows("SH_ZHJY_B"), 0);
        QCOMPARE(f.count_rows("SH_ZHJY_H"), 0);
    }

    void a_row_typed_without_a_pick_belongs_to_its_sheet() {
        auto* w = new_sheet();
        // The row gets a result without any item having been picked. Confirm still gives it the
        // sheet's number and the row number 1.
        test::type_cell(rows_grid(w), new_row(w), Result, "12");
        click(w, "CmdOK");
        QCOMPARE(f.scalar("SELECT jydh || ':' || xc || ':' || cdz FROM SH_ZHJY_B"), today_number(1) + ":1:12");
    }

    void the_delete_key_removes_a_row_only_while_editing() {
        auto* w = new_sheet();
        pick_item(w, 1);
        pick_item(w, 2);
        click(w, "CmdOK");
        test::click_cell(rows_grid(w), 0, Item);
        test::press(rows_grid(w)->view(), Qt::Key_Delete);
        // View mode has no line for a new row, so 2 means that both stored rows are still there.
        // The same count after the deletion further down means one row plus that line.
        QCOMPARE(test::row_count(rows_grid(w)), 2);  // view mode: nothing goes
        click(w, "Cmdedit");
        test::click_cell(rows_grid(w), 0, Item);
        test::press(rows_grid(w)->view(), Qt::Key_Delete);
        QCOMPARE(test::row_count(rows_grid(w)), 2);  // one row and the line for a new one
        QVERIFY(test::messages().isEmpty());
        // Delete typed inside a cell edits its text and leaves the row.
        test::click_cell(rows_grid(w), 0, Result);
        // With an editor open, Delete belongs to the text being edited. The key is sent to the
        // editor itself, not to the grid's view.
        QWidget* editor = test::edit_cell(rows_grid(w));
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Delete);
        QCOMPARE(test::row_count(rows_grid(w)), 2);
        click(w, "CmdOK");
        // The remaining row was number 2 before the deletion. Confirm renumbers it to 1 and brings
        // the total down to its own fee of 5.
        QCOMPARE(f.column("SELECT xc || ':' || jyxm FROM SH_ZHJY_B"), QStringList({"1:谷草转氨酶"}));
        QCOMPARE(f.scalar("SELECT sfzj FROM SH_ZHJY_H").toDouble(), 5.0);
    }

    void results_are_flagged_and_derived_items_computed_by_the_sheets_own_rules() {
        auto* w = new_sheet();
        // The pick order fixes the rows used below: 0 总蛋白, 1 白蛋白, 2 球蛋白, 3 白蛋白/球蛋白, 4 谷丙转氨酶, 5
        // 谷草转氨酶, 6 谷草/谷丙.
        for (int xc : {3, 5, 10, 12, 1, 2, 21}) pick_item(w, xc);
        grid::Grid* g = rows_grid(w);
        test::type_cell(g, 0, Result, "70");  // 总蛋白, 60..80
        test::type_cell(g, 1, Result, "60");  // 白蛋白, 35..55 for a man
        QCOMPARE(test::cell_text(g, 1, Flag), QString("↑"));
        test::type_cell(g, 1, Result, "40");
        QCOMPARE(test::cell_text(g, 1, Flag), QString(" "));
        test::type_cell(g, 4, Result, "20");  // 谷丙转氨酶
        test::type_cell(g, 5, Result, "30");  // 谷草转氨酶
        test::click_cell(g, 2, Item);         // 球蛋白 becomes current
        // 70 - 40 = 30. Computed results carry a leading blank, which typed ones do not, and 30
        // equals the upper bound without being flagged.
        QCOMPARE(test::cell_text(g, 2, Result), QString(" 30"));
        QCOMPARE(test::cell_text(g, 2, Flag), QString(" "));
        test::click_cell(g, 3, Item);  // 白蛋白/球蛋白: 1.33, below 1.5
        // 40 / 30 rounded to two decimals.
        QCOMPARE(test::cell_text(g, 3, Result), QString(" 1.33"));
        QCOMPARE(test::cell_text(g, 3, Flag), QString("↓"));
        test::click_cell(g, 6, Item);  // 谷草/谷丙: written without a flag
        // 30 / 20 = 1.5. The value lies within 1 to 2, yet the flag stays empty and is not the
        // blank that a judged result gets.
        QCOMPARE(test::cell_text(g, 6, Result), QString(" 1.5"));
        QCOMPARE(test::cell_text(g, 6, Flag), QString());
        click(w, "CmdOK");
        QCOMPARE(f.scalar("SELECT cdz FROM SH_ZHJY_B WHERE jyxm = '白蛋白/球蛋白'"), QString(" 1.33"));

        // Saved, the rows are numbered in the order of their item numbers.
        QCOMPARE(grid_column(g, Item, 7), QStringList({"谷丙转氨酶", "谷草转氨酶", "总蛋白", "白蛋白", "球蛋白",
                                                       "白蛋白/球蛋白", "谷草/谷丙"}));
        // After 修改, a corrected 白蛋白 reaches both derived rows with 总蛋白 as the sheet holds it.
        click(w, "Cmdedit");
        test::click_cell(g, 4, Item);
        QCOMPARE(test::cell_text(g, 4, Result), QString(" 30"));  // nothing typed yet: as stored
        // Row 3 is now 白蛋白, because saving sorted the grid. 70 - 45 = 25, and the ratio follows
        // from it as 45 / 25 = 1.8.
        test::type_cell(g, 3, Result, "45");
        test::click_cell(g, 4, Item);
        QCOMPARE(test::cell_text(g, 4, Result), QString(" 25"));
        test::click_cell(g, 5, Item);
        QCOMPARE(test::cell_text(g, 5, Result), QString(" 1.8"));
        click(w, "Cmdcancel");
        // The recomputed values existed only in the window, so the cancel leaves the stored ratio
        // at 1.33.
        QCOMPARE(f.scalar("SELECT cdz FROM SH_ZHJY_B WHERE jyxm = '白蛋白/球蛋白'"), QString(" 1.33"));
    }

    // 总蛋白 70 and 白蛋白 40 typed and both derived rows computed; then 总蛋白 goes or stops
    // holding a number. What 确认 stores follows the rows as they then stand: both derived rows
    // empty with no flag, whether or not the user came back onto them.
    void a_derived_row_computed_from_an_input_that_went_is_emptied_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("revisited");  // 球蛋白 made current again before 确认
        // Five changes, with and without going back to the derived row, give ten cases. The last
        // two words are typed as results that hold no number.
        for (const char* change : {"deleted", "re-picked", "emptied", "溶血", "abc"})
            for (const bool revisited : {false, true})
                QTest::addRow("%s%s", change, revisited ? ", 球蛋白 current again" : "")
                    << QString(change) << revisited;
    }

    void a_derived_row_computed_from_an_input_that_went_is_emptied() {
        QFETCH(QString, change);
        QFETCH(bool, revisited);
        auto* w = new_sheet();
        for (int xc : {3, 5, 10, 12}) pick_item(w, xc);  // 总蛋白, 白蛋白, 球蛋白, 白蛋白/球蛋白
        grid::Grid* g = rows_grid(w);
        // Both derived rows get real values first, 30 and 1.33, so that the test shows them being
        // cleared and not just never filled.
        test::type_cell(g, 0, Result, "70");
        test::type_cell(g, 1, Result, "40");
        test::click_cell(g, 2, Item);
        QCOMPARE(test::cell_text(g, 2, Result), QString(" 30"));
        test::click_cell(g, 3, Item);
        QCOMPARE(test::cell_text(g, 3, Result), QString(" 1.33"));
        QCOMPARE(test::cell_text(g, 3, Flag), QString("↓"));
        if (change == "deleted") {
            test::click_cell(g, 0, Item);
            test::press(g->view(), Qt::Key_Delete);
        } else if (change == "re-picked") {
            test::type_cell(g, 0, Xc, "100", test::Commit::None);
            // Only item 100 contains these digits, so the first listed row is 葡萄糖. The 70 stays in
            // the row but no longer counts as 总蛋白.
            test::click_cell(picker(w), 0, 1);
            QCOMPARE(test::cell_text(g, 0, Item), QString("葡萄糖"));
        } else if (change == "emptied") {
            test::empty_cell(g, 0, Result);
        } else {
            test::type_cell(g, 0, Result, change);
        }
        // Read again after the change, because a deletion moves the derived rows up. They are
        // looked up by name from here on.
        const QStringList items = grid_column(g, Item, test::row_count(g) - 1);
        if (revisited) {
            test::click_cell(g, int(items.indexOf("球蛋白")), Item);
            QCOMPARE(test::cell_text(g, int(items.indexOf("球蛋白")), Result), QString());
            QCOMPARE(test::cell_text(g, int(items.indexOf("球蛋白")), Flag), QString());
        }
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        // bz_st is included to show that only the result and the flag are emptied. The lower
        // bounds 20 and 1.5, set when the items were picked, stay on the rows.
        const QString derived = "SELECT jyxm || '|' || coalesce(cdz, '~') || '|' || coalesce(bqts, '~') || '|' || bz_st "
                                "FROM SH_ZHJY_B WHERE jyxm IN ('球蛋白', '白蛋白/球蛋白') ORDER BY xc";
        QCOMPARE(f.column(derived), QStringList({"球蛋白|~|~|20", "白蛋白/球蛋白|~|~|1.5"}));
        QCOMPARE(f.scalar("SELECT cdz FROM SH_ZHJY_B WHERE jyxm = '白蛋白'"), QString("40"));
        // The saved sheet as the grid shows it again.
        const QStringList shown = grid_column(g, Item, test::row_count(g) - 1);
        // The order may have changed on saving: a row picked again as 葡萄糖 moves behind the others.
        // The positions therefore come from a fresh reading of the grid.
        for (const char* item : {"球蛋白", "白蛋白/球蛋白"}) {
            QCOMPARE(test::cell_text(g, int(shown.indexOf(item)), Result), QString());
            QCOMPARE(test::cell_text(g, int(shown.indexOf(item)), Flag), QString());
        }
    }

    // 白蛋白/球蛋白, like every derived item, is computed only from two inputs holding numbers
    // that are not 0: a missing 总蛋白, or one holding no number, computes nothing; nor does a
    // 球蛋白 that has no value, being its divisor.
    void the_ratio_needs_both_inputs_holding_numbers_data() {
        QTest::addColumn<QStringList>("typed");  // item number=result, in order; "" empties
        QTest::newRow("only 白蛋白 on the sheet") << QStringList{"5=40"};
        QTest::newRow("总蛋白 not typed") << QStringList{"3=", "5=40"};
        QTest::newRow("总蛋白 溶血") << QStringList{"3=溶血", "5=40"};
        QTest::newRow("总蛋白 letters") << QStringList{"3=abc", "5=40"};
        // The same item is named twice, which picks it once and then edits its result twice: 70
        // first, then nothing.
        QTest::newRow("总蛋白 emptied") << QStringList{"3=70", "5=40", "3="};
        // If 0 counted as a number here, 0 - 40 would give -40. Instead both derived rows stay
        // empty.
        QTest::newRow("总蛋白 0") << QStringList{"3=0", "5=40"};
        QTest::newRow("白蛋白 溶血") << QStringList{"3=70", "5=溶血"};
        // The text after the first "=" is the result, so this types ">40", which is not a plain
        // number.
        QTest::newRow("白蛋白 above a bound") << QStringList{"3=70", "5=>40"};
        // Both inputs are valid doubles, but -1e308 - 1e308 is beyond the range of a double. The
        // difference is then no value, and the ratio has no divisor.
        QTest::newRow("球蛋白 beyond a double") << QStringList{"3=-1e308", "5=1e308"};
    }

    void the_ratio_needs_both_inputs_holding_numbers() {
        QFETCH(QStringList, typed);
        auto* w = new_sheet();
        // Item numbers in the order they were first picked. The position in this list is also the
        // row in the grid, which the typing loop relies on.
        QList<int> picked;
        for (const QString& t : typed) {
            const int xc = t.section('=', 0, 0).toInt();
            if (!picked.contains(xc)) {
                pick_item(w, xc);
                picked << xc;
            }
        }
        // The derived items are picked last, so they take the two rows directly after the inputs,
        // whatever the number of inputs.
        pick_item(w, 10);  // 球蛋白
        pick_item(w, 12);  // 白蛋白/球蛋白
        grid::Grid* g = rows_grid(w);
        for (const QString& t : typed) {
            const int row = int(picked.indexOf(t.section('=', 0, 0).toInt()));
            const QString result = t.section('=', 1);
            if (result.isEmpty()) test::empty_cell(g, row, Result);
            else test::type_cell(g, row, Result, result);
        }
        // Each derived row is made current once, since that is what triggers the computation.
        // Confirm then settles the rows again and must still store nothing for them.
        for (int row : {int(picked.size()), int(picked.size()) + 1}) {
            test::click_cell(g, row, Item);
            QCOMPARE(test::cell_text(g, row, Result), QString());
            QCOMPARE(test::cell_text(g, row, Flag), QString());
        }
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(f.column("SELECT jyxm || '|' || coalesce(cdz, '~') || '|' || coalesce(bqts, '~') FROM SH_ZHJY_B "
                          "WHERE jyxm IN ('球蛋白', '白蛋白/球蛋白') ORDER BY xc"),
                 QStringList({"球蛋白|~|~", "白蛋白/球蛋白|~|~"}));
    }

    // Correcting a stored sheet without the right to delete: Delete on a retyped row is refused
    // and changes nothing, so 确认 stores the correction and what it gives.
    void a_refused_delete_changes_nothing() {
        // init() has already started a session with the default login. It is finished and started
        // again without the right to delete, and the master items are put in again for it.
        // cleanup() then finishes this second session.
        f.finish();
        test::Login login;
        login.can_delete = false;
        f.start(login);
        catalogue();
        item(30, "总胆红素", 2, "正常", "3.4", "17.1");
        item(31, "直接胆红素", 2, "正常", "0", "6.8");
        item(32, "间接胆红素", 2, "正常", "1.7", "10.2");
        const QString number = today_number(1);
        f.exec("INSERT INTO SH_ZHJY_H (jydh, hzxm, bgrq, sfzj) VALUES (?, '张三', ?, 6)", {number, today_at(8)});
        // The third row is the first less the second, 11.5 - 7 = 4.5, stored with the leading
        // blank of a computed result.
        const QList<QStringList> stored{{"总胆红素", "11.5", " "}, {"直接胆红素", "7", "↑"}, {"间接胆红素", " 4.5", " "}};
        for (int i = 0; i < stored.size(); ++i)
            f.exec("INSERT INTO SH_ZHJY_B (jydh, xc, jyxm, cdz, bqts, bz_st, bz_en, dj) "
                   "VALUES (?, ?, ?, ?, ?, '1', '20', 2)",
                   {number, i + 1, stored[i][0], stored[i][1], stored[i][2]});
        auto* w = open_sheet();
        click(w, "Cmdedit");
        QVERIFY(w->in_edit_mode());
        grid::Grid* g = rows_grid(w);
        test::type_cell(g, 0, Result, "20.0");
        test::click_cell(g, 0, Item);
        test::press(g->view(), Qt::Key_Delete);
        QCOMPARE(test::last_message(), QString("您没有删除检验记录的权限。"));
        // The refusal must keep all three rows as well as the 20.0 just typed, so the deletion may
        // not take effect first and be undone by reading the sheet again.
        QCOMPARE(grid_column(g, Item, test::row_count(g) - 1), QStringList({"总胆红素", "直接胆红素", "间接胆红素"}));
        QCOMPARE(test::cell_text(g, 0, Result), QString("20.0"));
        // Nothing is written before 确认; another station still reads the sheet as stored.
        db::Connection other(f.database_path());
        QCOMPARE(other.scalar("SELECT cdz FROM SH_ZHJY_B WHERE jyxm = '总胆红素'").toString(), QString("11.5"));
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(other.scalar("SELECT count(*) FROM SH_ZHJY_B").toInt(), 3);
        // 20.0 is stored as the text that was typed, decimal included, while the third row is
        // computed anew as 20.0 - 7 = 13. No row went, so the total stays at 3 times 2.
        QCOMPARE(f.column("SELECT jyxm || '|' || cdz FROM SH_ZHJY_B ORDER BY xc"),
                 QStringList({"总胆红素|20.0", "直接胆红素|7", "间接胆红素| 13"}));
        QCOMPARE(f.scalar("SELECT sfzj FROM SH_ZHJY_H").toDouble(), 6.0);
    }

    // 修改 and 确认 of a stored sheet nobody types into: moving over every row, derived ones too,
    // leaves every row as it was stored, stale derived values and flags included.
    void a_stored_sheet_nobody_edits_is_saved_unchanged() {
        const QString number = today_number(1);
        f.exec("INSERT INTO SH_ZHJY_H (jydh, hzxm, bgrq, sfzj) VALUES (?, '张三', ?, 5)", {number, today_at(8)});
        // The derived values contradict their inputs on purpose: 70 - 40 would be 30, not 25, a
        // ratio of -1 cannot come from them, and the last row holds a text with neither of its
        // inputs on the sheet. Any recomputation would show.
        const QList<QStringList> stored{{"总蛋白", "70", " "},          {"白蛋白", "40", " "},
                                        {"球蛋白", " 25", "↑"},         {"白蛋白/球蛋白", "-1", "↓"},
                                        {"谷草/谷丙", "手填", "↑"}};
        for (int i = 0; i < stored.size(); ++i)
            f.exec("INSERT INTO SH_ZHJY_B (jydh, xc, jyxm, cdz, bqts, bz_st, bz_en, dj) "
                   "VALUES (?, ?, ?, ?, ?, '1', '2', 1)",
                   {number, i + 1, stored[i][0], stored[i][1], stored[i][2]});
        // The texts are joined without coalesce, which works because every one of these columns
        // was filled above.
        const QString everything = "SELECT xc || '|' || jyxm || '|' || cdz || '|' || bqts || '|' || bz_st || '|' || "
                                   "bz_en || '|' || dj FROM SH_ZHJY_B ORDER BY xc";
        const QStringList before = f.column(everything);
        auto* w = open_sheet();
        click(w, "Cmdedit");
        grid::Grid* g = rows_grid(w);
        // Makes each row current in turn, which would compute a derived row if an input had
        // changed. Here none has.
        for (int r = 0; r < stored.size(); ++r) test::click_cell(g, r, Result);
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(f.column(everything), before);
    }

    // 修改 of a stored sheet, a sequence of edits, 确认: a derived row whose inputs on the sheet
    // stand as read is stored as typed into it by hand in this edit, else as read; once they
    // changed, as they now give it, else as typed by hand, else empty without a flag. Steps:
    // "type R text", "empty R", "visit R", "delete R", "pick R xc" on the grid's rows as they
    // then stand.
    void derived_rows_follow_the_inputs_on_the_sheet_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("derived");  // 球蛋白 and 白蛋白/球蛋白, "result|flag"
        // The state as stored: 70 - 40 = 30 within 20 to 30, and 40 / 30 = 1.33 below 1.5. Each
        // entry is the result, a bar and the flag.
        const QStringList as_read{" 30| ", " 1.33|↓"};
        QTest::newRow("总蛋白 80, computed, typed back") << QStringList{"type 0 80", "visit 2", "visit 3", "type 0 70"}
                                                        << as_read;
        // Halfway through, 球蛋白 shows 70 - 45 = 25. Typing 40 back restores the stored values,
        // though the derived rows are not visited again before confirm.
        QTest::newRow("白蛋白 45, computed, typed back") << QStringList{"type 1 45", "visit 2", "type 1 40"} << as_read;
        // 75 - 40 = 35 is above 30, and 40 / 35 = 1.14 is below 1.5. The ratio row is never
        // visited, so its value comes from confirm.
        QTest::newRow("总蛋白 75") << QStringList{"type 0 75", "visit 2"} << QStringList{" 35|↑", " 1.14|↓"};
        QTest::newRow("总蛋白 emptied") << QStringList{"visit 2", "empty 0"} << QStringList{"~|~", "~|~"};
        // 1e309 does not fit into a double and counts as no number.
        QTest::newRow("总蛋白 beyond a double") << QStringList{"type 0 1e309", "visit 3"} << QStringList{"~|~", "~|~"};
        QTest::newRow("总蛋白 deleted") << QStringList{"type 0 80", "visit 2", "delete 0"} << QStringList{"~|~", "~|~"};
        QTest::newRow("总蛋白 re-picked as 葡萄糖") << QStringList{"pick 0 100", "visit 2"} << QStringList{"~|~", "~|~"};
        // The row keeps its 40 while it is 葡萄糖 for a time. Picked back as 白蛋白, it is the same
        // input again, so the values as read return.
        QTest::newRow("白蛋白 re-picked and picked back") << QStringList{"pick 1 100", "visit 2", "pick 1 5", "visit 3"}
                                                          << as_read;
        // 40 / 29 would be 1.38, yet the ratio stays at 1.33. It depends on 总蛋白 and 白蛋白, which
        // have not changed, and not on a 球蛋白 typed by hand.
        QTest::newRow("球蛋白 by hand, inputs as read") << QStringList{"type 2 29", "visit 3", "visit 2"}
                                                        << QStringList{"29| ", " 1.33|↓"};
        // Without 总蛋白 nothing can be computed, so the typed 50 stands and is flagged above 30. The
        // ratio was not typed by hand and is emptied.
        QTest::newRow("球蛋白 by hand, 总蛋白 deleted") << QStringList{"type 2 50", "delete 0"}
                                                        << QStringList{"50|↑", "~|~"};
        // Inputs that give a value win over a typed one: 75 - 40 = 35 replaces the 50.
        QTest::newRow("球蛋白 by hand, then computed") << QStringList{"type 2 50", "type 0 75", "visit 2"}
                                                       << QStringList{" 35|↑", " 1.14|↓"};
        // Once 总蛋白 is back at 70, the typed 50 returns, not the 30 that was read. A value typed by
        // hand therefore has to outlast a computation that covered it for a while.
        QTest::newRow("球蛋白 by hand, computed, typed back") << QStringList{"type 2 50", "type 0 75", "visit 2", "type 0 70"}
                                                              << QStringList{"50|↑", " 1.33|↓"};
    }

    void derived_rows_follow_the_inputs_on_the_sheet() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, derived);
        const QString number = today_number(1);
        f.exec("INSERT INTO SH_ZHJY_H (jydh, hzxm, bgrq, sfzj) VALUES (?, '张三', ?, 5)", {number, today_at(8)});
        const QList<QStringList> stored{{"总蛋白", "70", " ", "60", "80"},
                                        {"白蛋白", "40", " ", "35", "55"},
                                        {"球蛋白", " 30", " ", "20", "30"},
                                        {"白蛋白/球蛋白", " 1.33", "↓", "1.5", "2.5"}};
        for (int i = 0; i < stored.size(); ++i)
            f.exec("INSERT INTO SH_ZHJY_B (jydh, xc, jyxm, cdz, bqts, bz_st, bz_en, dj) VALUES (?, ?, ?, ?, ?, ?, ?, 1)",
                   {number, i + 1, stored[i][0], stored[i][1], stored[i][2], stored[i][3], stored[i][4]});
        auto* w = open_sheet();
        click(w, "Cmdedit");
        grid::Grid* g = rows_grid(w);
        for (const QString& step : steps) {
            // Steps are split at blanks, so a typed text cannot contain one. Row numbers refer to
            // the grid at that moment, after any earlier deletion.
            const QStringList part = step.split(' ');
            const int row = part[1].toInt();
            if (part[0] == "type") {
                test::type_cell(g, row, Result, part[2]);
            } else if (part[0] == "empty") {
                test::empty_cell(g, row, Result);
            } else if (part[0] == "visit") {
                test::click_cell(g, row, Item);
            } else if (part[0] == "delete") {
                test::click_cell(g, row, Item);
                test::press(g->view(), Qt::Key_Delete);
            } else {
                test::type_cell(g, row, Xc, part[2], test::Commit::None);
                // Guards the click on the first listed row: the number typed must have the item
                // itself on top. This holds for 5 and 100, the two numbers used in the steps.
                QCOMPARE(test::cell_text(picker(w), 0, 0), part[2]);
                test::click_cell(picker(w), 0, 1);
            }
        }
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        QVERIFY(test::messages().isEmpty());
        // The comparison in ORDER BY is 0 for 球蛋白 and 1 for the ratio, so the two come out in the
        // order expected, whatever their row numbers are.
        QCOMPARE(f.column("SELECT coalesce(cdz, '~') || '|' || coalesce(bqts, '~') FROM SH_ZHJY_B "
                          "WHERE jyxm IN ('球蛋白', '白蛋白/球蛋白') ORDER BY jyxm = '白蛋白/球蛋白'"),
                 derived);
    }

    // A sheet without 白蛋白, whose 球蛋白 its inputs give no value for, corrected by hand: what
    // 确认 stores is what was typed, also where another station deleted the sheet meanwhile and
    // the next 确认 stores it whole as a new sheet.
    void a_globulin_typed_by_hand_is_stored_as_typed_data() {
        QTest::addColumn<bool>("deleted_elsewhere");
        QTest::newRow("stored as corrected") << false;
        QTest::newRow("deleted elsewhere, stored anew") << true;
    }
    void a_globulin_typed_by_hand_is_stored_as_typed() {
        QFETCH(bool, deleted_elsewhere);
        const QString number = today_number(1);
        f.exec("INSERT INTO SH_ZHJY_H (jydh, hzxm, bgrq, sfzj) VALUES (?, '张三', ?, 2)", {number, today_at(8)});
        f.exec("INSERT INTO SH_ZHJY_B (jydh, xc, jyxm, cdz, bqts, bz_st, bz_en, dj) VALUES "
               "(?, 1, '总蛋白', '70', ' ', '60', '80', 1), (?, 2, '球蛋白', '28', ' ', '20', '30', 1)",
               {number, number});
        auto* w = open_sheet();
        grid::Grid* g = rows_grid(w);
        click(w, "Cmdedit");
        // Changing 总蛋白 means that the stored 28 no longer stands as read. Without 白蛋白 no value can
        // be computed either, so the 33 typed next is the one to keep.
        test::type_cell(g, 0, Result, "75");
        test::type_cell(g, 1, Result, "33");
        if (deleted_elsewhere) {
            // The sheet disappears while it is being edited here. The first confirm reports this
            // with one message, stays in edit mode and writes nothing.
            test::OtherStation other(f.database_path());
            other.exec("DELETE FROM SH_ZHJY_B");
            other.exec("DELETE FROM SH_ZHJY_H");
            click(w, "CmdOK");
            QCOMPARE(test::messages().size(), 1);
            QVERIFY(w->in_edit_mode());
            QCOMPARE(f.count_rows("SH_ZHJY_H"), 0);
        }
        // In the deleted case this is the second confirm, which stores the whole sheet as new;
        // otherwise it is the first. Both must end with the same rows, with 33 flagged above 30.
        click(w, "CmdOK");
        QVERIFY2(!w->in_edit_mode(), qPrintable(test::last_message()));
        QCOMPARE(f.column("SELECT jyxm || '|' || cdz || '|' || bqts FROM SH_ZHJY_B ORDER BY xc"),
                 QStringList({"总蛋白|75| ", "球蛋白|33|↑"}));
    }

    // 修改 of a stored sheet, 白蛋白 corrected, while another station changes the sheet: 确认 is
    // refused once where it changed anything, the window then showing the sheet as the file holds
    // it with 白蛋白 as typed and the derived rows from the inputs as they now stand; the next
    // 确认 stores that, renumbered, and the window shows what the file holds.
    void a_sheet_changed_elsewhere_is_refused_once_and_then_stored_from_its_stored_inputs_data() {
        QTest::addColumn<QStringList>("elsewhere");  // the other station's statements
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("stored");     // the bed number, then xc|item|result|flag
        // 70 - 45 = 25 and 45 / 25 = 1.8, both within their ranges. This is the outcome when only
        // the correction made here counts.
        const QStringList albumin_45{"床1", "1|总蛋白|70| ", "2|白蛋白|45| ", "3|球蛋白| 25| ",
                                     "4|白蛋白/球蛋白| 1.8| ", "5|葡萄糖|5| "};
        QTest::newRow("nothing elsewhere") << QStringList() << false << albumin_45;
        // The other station's 80 meets the 45 typed here: 80 - 45 = 35 is above 30, and 45 / 35 =
        // 1.29 is below 1.5.
        const QStringList total_80{"床1", "1|总蛋白|80| ", "2|白蛋白|45| ", "3|球蛋白| 35|↑",
                                   "4|白蛋白/球蛋白| 1.29|↓", "5|葡萄糖|5| "};
        // The other station also writes 40 and 1 into the derived rows. These must not survive,
        // because the derived rows follow the inputs.
        QTest::newRow("an input and its derived rows changed")
            << QStringList{"UPDATE SH_ZHJY_B SET cdz = '80' WHERE jyxm = '总蛋白'",
                           "UPDATE SH_ZHJY_B SET cdz = '40' WHERE jyxm = '球蛋白'",
                           "UPDATE SH_ZHJY_B SET cdz = '1' WHERE jyxm = '白蛋白/球蛋白'"}
            << true << total_80;
        QStringList bed_19 = albumin_45;
        bed_19[0] = "床19";
        QTest::newRow("the header changed") << QStringList{"UPDATE SH_ZHJY_H SET bch = '床19'"} << true << bed_19;
        QStringList without_glucose = albumin_45;
        without_glucose.removeLast();
        QTest::newRow("a row deleted") << QStringList{"DELETE FROM SH_ZHJY_B WHERE jyxm = '葡萄糖'"} << true
                                       << without_glucose;
        QTest::newRow("a row added")
            << QStringList{"INSERT INTO SH_ZHJY_B (jydh, xc, jyxm, cdz, bqts, dj) "
                           "SELECT jydh, 9, '谷丙转氨酶', '30', ' ', 5 FROM SH_ZHJY_H"}
            << true << albumin_45 + QStringList{"6|谷丙转氨酶|30| "};
    }

    void a_sheet_changed_elsewhere_is_refused_once_and_then_stored_from_its_stored_inputs() {
        QFETCH(QStringList, elsewhere);
        QFETCH(bool, refused);
        QFETCH(QStringList, stored);
        const QString number = today_number(1);
        // The stored total of 11 does not match the five rows at 1 each, so the last check of the
        // test passes only if confirm adds the fees up again.
        f.exec("INSERT INTO SH_ZHJY_H (jydh, hzxm, bch, bgrq, sfzj) VALUES (?, '张三', '床1', ?, 11)",
               {number, today_at(8)});
        const QList<QStringList> rows{{"总蛋白", "70", " ", "60", "80"},         {"白蛋白", "40", " ", "35", "55"},
                                      {"球蛋白", " 30", " ", "20", "30"},        {"白蛋白/球蛋白", " 1.33", "↓", "1.5", "2.5"},
                                      {"葡萄糖", "5", " ", "3.9", "6.1"}};
        for (int i = 0; i < rows.size(); ++i)
            f.exec("INSERT INTO SH_ZHJY_B (jydh, xc, jyxm, cdz, bqts, bz_st, bz_en, dj) VALUES (?, ?, ?, ?, ?, ?, ?, 1)",
                   {number, i + 1, rows[i][0], rows[i][1], rows[i][2], rows[i][3], rows[i][4]});
        auto* w = open_sheet();
        grid::Grid* g = rows_grid(w);
        // The rows without their numbers: a refused 确认 renumbers nothing.
        const auto shown = [&](bool numbered) {
            QStringList out{text1(w, 4)->text()};
            for (int r = 0; r < test::row_count(g); ++r) {
                // Skipping rows without an item name lets this work in edit mode, which has a line
                // for a new row, as well as in view mode.
                const QString item = test::cell_text(g, r, Item);
                if (item.isEmpty()) continue;  // the line for a new row
                out << (numbered ? test::cell_text(g, r, Xc) + '|' : QString()) + item + '|' +
                           test::cell_text(g, r, Result) + '|' + test::cell_text(g, r, Flag);
            }
            return out;
        };
        QStringList unnumbered = stored;
        // Starts at 1 because entry 0 is the bed and has no number in front. For the others,
        // everything after the first bar is kept.
        for (int i = 1; i < unnumbered.size(); ++i) unnumbered[i] = unnumbered[i].section('|', 1);
        test::OtherStation other(f.database_path());

        click(w, "Cmdedit");
        test::type_cell(g, 1, Result, "45");
        // The order matters: the window has already read the sheet and holds an unsaved 45 when
        // the other station writes.
        for (const QString& sql : elsewhere) other.exec(sql);
        // Taken after the other station's changes and before confirm. The comparison further down
        // then shows that a refused confirm wrote nothing to the file.
        const QStringList file = other.whole_file();
        click(w, "CmdOK");
        if (refused) {
            QCOMPARE(test::messages().size(), 1);
            QVERIFY2(test::last_message().contains("记录已被其他用户修改或删除，已重新读取。"),
                     qPrintable(test::last_message()));
            QVERIFY(w->in_edit_mode());
            QCOMPARE(shown(false), unnumbered);
            QCOMPARE(other.whole_file(), file);
            // Nothing has changed elsewhere since the refusal reloaded the sheet, so this confirm
            // goes through without a second message.
            click(w, "CmdOK");
        }
        QVERIFY2(!w->in_edit_mode(), qPrintable(test::last_message()));
        QCOMPARE(test::messages().size(), refused ? 1 : 0);
        // Read through the other station's connection, so the values have really been saved and
        // are not just visible to the session under test.
        QCOMPARE(other.rows("SELECT bch FROM SH_ZHJY_H") +
                     other.rows("SELECT xc || '|' || jyxm || '|' || cdz || '|' || bqts FROM SH_ZHJY_B ORDER BY xc"),
                 stored);
        QCOMPARE(shown(true), stored);
        // The fee total is the stored rows' own.
        QCOMPARE(other.rows("SELECT sfzj = (SELECT SUM(dj) FROM SH_ZHJY_B) FROM SH_ZHJY_H"), QStringList{"1"});
    }

    void a_number_saved_meanwhile_elsewhere_moves_this_sheet_to_the_next() {
        auto* w = new_sheet();
        pick_item(w, 1);
        // The window has shown number 1 since the sheet was added, but nothing is stored under it
        // yet, so another sheet can still take it.
        QCOMPARE(text1(w, 0)->text(), today_number(1));
        // Another station saves its own new sheet under the same number first.
        f.exec("INSERT INTO SH_ZHJY_H (jydh, hzxm, bgrq) VALUES (?, '别人', ?)", {today_number(1), today_at(8)});
        f.exec("INSERT INTO SH_ZHJY_B (jydh, xc, jyxm, dj) VALUES (?, 1, '葡萄糖', 3)", {today_number(1)});
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        // The user is told the new number, because the sheet no longer has the one shown while
        // typing.
        QVERIFY(test::last_message().contains(today_number(2)));
        QCOMPARE(text1(w, 0)->text(), today_number(2));
        QCOMPARE(f.scalar("SELECT hzxm FROM SH_ZHJY_H WHERE jydh = ?", {today_number(2)}), QString("张三"));
        QCOMPARE(f.scalar("SELECT sfzj FROM SH_ZHJY_H WHERE jydh = ?", {today_number(2)}).toDouble(), 5.0);
        // The rows must move to number 2 together with their header. The other sheet's 葡萄糖 stays
        // alone under number 1, and neither total takes in the other's fee.
        QCOMPARE(f.column("SELECT jydh || ':' || jyxm FROM SH_ZHJY_B ORDER BY jydh"),
                 QStringList({today_number(1) + ":葡萄糖", today_number(2) + ":谷丙转氨酶"}));
    }
};

// Creates the application object that widgets need and runs the private slots. The moc output is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestCombinationSheet)
#include "tst_combination_sheet.moc"

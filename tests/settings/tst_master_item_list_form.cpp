/*
 * Opens the item and fee lists by window name, works their buttons and grid cells as a user would,
 * and compares the outcome in the grid, in the window's mode and in the database. Rows are seeded
 * by SQL before the window is opened, and the tests count on finding no other rows in the tables.
 * Changes typed in edit mode stay pending in the window's recordset until CmdOK writes them or
 * Cmdcancel drops them. That is why many checks read the table and the grid separately. Dialogs
 * are recorded instead of answered by hand, so an empty record also proves that a step raised no
 * message.
 */
#include "common/record_editing.h"
#include "common/editing.h"
#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "session_fixture.h"
#include "settings/master_item_list_form.h"
#include "settings/window_registration.h"
#include "ui_driver.h"

#include <QPushButton>
#include <QtTest>

using namespace vellidor;
using settings::MasterItemListForm;
using test::click;
using test::click_cell;
using test::type_cell;

// The master item and fee lists: navigation, 新增 numbering, 确认 with the range basis and no
// renumbering, 取消 of exactly the added row, 删除 in view mode, the close guard and the rights.
class TestMasterItemListForm : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    static QString master() { return QStringLiteral("SH_qxjy_XMsz"); }

    // Seeds one row. The bounds fill the eight range columns in order, a start and an end for each
    // of four groups, and a list that is too short leaves the rest NULL. {"1", "2", "~", "~", "~",
    // "~", "3", "4"} fills the zc and child pairs and leaves the woman and oldman pairs NULL. An
    // empty string is stored as an empty string, which lets a test tell it from no value.
    void add_item(const QVariant& xc, const QString& name, const QVariantList& bounds = {}, const QVariant& basis = {}) {
        QVariantList values{xc, name};
        for (int i = 0; i < 8; ++i) {
            const QVariant b = bounds.value(i);
            values << (b.toString() == "~" ? QVariant() : b);  // "~": no value
        }
        // The basis must come last to meet ts_yj: number, name, eight bounds and basis make the
        // eleven placeholders. Left out, it is stored as NULL.
        values << basis;
        f.exec("INSERT INTO sh_sf_ck_szb (xc, jyxm, zc_st, zc_en, woman_st, woman_en, oldman_st, oldman_en, child_st, "
               "child_en, ts_yj) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
               values);
    }

    // Reads the table and not the grid, so a pending change does not show here. Order by rowid is
    // order of insertion, whatever the numbers in xc are.
    QStringList names() { return f.column("SELECT jyxm FROM sh_sf_ck_szb ORDER BY rowid"); }

    // The grid's column of a field in the open window.
    static int col(MasterItemListForm* w, const char* field) { return w->grid()->column_of_field(field); }

private slots:
    // Windows are opened by name below, so they have to be registered before the first test runs.
    void initTestCase() { settings::register_settings_windows(); }
    // Qt Test calls init() and cleanup() around every data row too, so rows of one data-driven
    // test do not see each other's changes.
    void init() { f.start(); }
    void cleanup() { f.finish(); }

    void opens_in_view_mode_with_navigation() {
        for (int i = 1; i <= 3; ++i) add_item(i, QString("i%1").arg(i));
        auto* w = test::open<MasterItemListForm>(master());
        QVERIFY(w);
        QVERIFY(!w->in_edit_mode());
        QVERIFY(!test::find<QPushButton>(w, "CmdOK")->isEnabled());
        QVERIFY(!test::find<QPushButton>(w, "Cmdcancel")->isEnabled());
        QVERIFY(!w->grid()->allow_add_new() && !w->grid()->allow_update());
        QCOMPARE(w->grid()->view()->model()->rowCount(), 3);
        QCOMPARE(w->grid()->current_row(), 0);

        // The counter runs on through the whole program, so only its difference from this reading
        // means anything.
        const int beeps = beep_count();
        click(w, "cmdxq");  // at the first row: beep, stays
        QCOMPARE(beep_count(), beeps + 1);
        QCOMPARE(w->grid()->current_row(), 0);
        click(w, "cmdmd");
        // The view's own current index is checked beside current_row(), since the highlighted row
        // has to follow the list's position.
        QCOMPARE(w->grid()->view()->currentIndex().row(), 2);
        click(w, "cmdnext_1");
        QCOMPARE(beep_count(), beeps + 2);
        QCOMPARE(w->grid()->current_row(), 2);
        click(w, "cmdqd_0");
        QCOMPARE(w->grid()->text(col(w, "jyxm")), QString("i1"));
        QCOMPARE(w->grid()->view()->currentIndex().row(), 0);
    }

    void navigation_on_an_empty_list_does_nothing() {
        auto* w = test::open<MasterItemListForm>(master());
        const int beeps = beep_count();
        for (const char* b : {"cmdqd_0", "cmdxq", "cmdnext_1", "cmdmd"}) click(w, b);
        QCOMPARE(beep_count(), beeps);
        // Without rows there is no current row, given as -1. Unlike a step past the end of a
        // filled list, the buttons do not even beep here.
        QCOMPARE(w->grid()->current_row(), -1);
        QVERIFY(dialogs::seam::shown().isEmpty());
    }

    void add_numbers_the_new_row_after_the_last_data() {
        QTest::addColumn<QVariantList>("numbers");  // xc of the rows there before
        QTest::addColumn<QString>("given");
        QTest::newRow("empty list") << QVariantList{} << "1";
        QTest::newRow("after 7") << QVariantList{1, 2, 3, 4, 5, 6, 7} << "8";
        QTest::newRow("gaps stay") << QVariantList{1, 2, 5} << "6";
        // The list is in xc order, so 9 is last and the new row gets 10. Taking the row inserted
        // last, 4, would give 5.
        QTest::newRow("the list's order decides the last") << QVariantList{9, 2, 4} << "10";
        // NULL sorts before every number in SQLite, so the last row is still 2 and the new one
        // gets 3.
        QTest::newRow("an empty number is listed first") << QVariantList{1, 2, QVariant()} << "3";
        // Text sorts after numbers in SQLite, so "abc" is the last value. Nothing can be counted
        // on from it and the new row stays without a number.
        QTest::newRow("last number not a number") << QVariantList{1, 2, "abc"} << "";
    }
    void add_numbers_the_new_row_after_the_last() {
        QFETCH(QVariantList, numbers);
        QFETCH(QString, given);
        for (int i = 0; i < numbers.size(); ++i) add_item(numbers[i], QString("i%1").arg(i));
        auto* w = test::open<MasterItemListForm>(master());
        click(w, "Cmdadd");
        QVERIFY(w->in_edit_mode());
        QVERIFY(w->findChild<RecordEditor*>()->adding());
        // Rows count from zero, so the number of seeded rows is also the index of the added one.
        QCOMPARE(w->grid()->current_row(), numbers.size());
        QCOMPARE(w->grid()->text(col(w, "xc")), given);
        // The name is what the query after CmdOK finds the row by, as its number may be empty.
        type_cell(w->grid(), numbers.size(), col(w, "jyxm"), "NEW");
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(f.scalar("SELECT xc FROM sh_sf_ck_szb WHERE jyxm = 'NEW'"), given);
        QVERIFY(dialogs::seam::shown().isEmpty());
    }

    void a_last_row_without_a_number_gives_none() {
        add_item(1, "one");
        auto* w = test::open<MasterItemListForm>(master());
        click(w, "Cmdedit");
        type_cell(w->grid(), 1, col(w, "jyxm"), "typed");  // on the new-row line: no number of its own
        click(w, "CmdOK");
        click(w, "Cmdadd");
        QCOMPARE(w->grid()->current_row(), 2);
        // The typed row is still last in the window although it has no number. Read again in xc
        // order it would come first, the last row would be "one", and the new number would be 2.
        QCOMPARE(w->grid()->text(col(w, "xc")), QString());
        click(w, "Cmdcancel");
        QCOMPARE(names(), QStringList({"one", "typed"}));
    }

    void a_second_add_follows_the_first() {
        add_item(7, "seven");
        auto* w = test::open<MasterItemListForm>(master());
        click(w, "Cmdadd");
        type_cell(w->grid(), 1, col(w, "jyxm"), "A");
        click(w, "CmdOK");
        click(w, "Cmdadd");
        // The first added row took 8 after 7, so the next gets 9. It is then cancelled, and only 7
        // and 8 may be in the table.
        QCOMPARE(w->grid()->text(col(w, "xc")), QString("9"));
        click(w, "Cmdcancel");
        QCOMPARE(f.column("SELECT xc FROM sh_sf_ck_szb ORDER BY xc"), QStringList({"7", "8"}));
    }

    void confirm_sets_the_basis_and_keeps_the_numbers() {
        // The numbers 3, 7 and 20 have gaps on purpose: renumbering on CmdOK would turn them into
        // 1, 2 and 3. In this row the zc and child pairs are complete, and the later one, child,
        // gives the basis.
        add_item(3, "a", {"1", "2", "~", "~", "~", "~", "3", "4"});
        // No pair is complete here: the first has a start but an empty end. The row therefore
        // keeps the basis it already had.
        add_item(7, "b", {"1", "", "", ""}, QString::fromUtf8("女值"));
        // Three pairs are complete, and the last of them, oldman, gives the basis.
        add_item(20, "c", {"1", "2", "1", "2", "1", "2"});
        auto* w = test::open<MasterItemListForm>(master());
        click(w, "Cmdedit");
        click(w, "CmdOK");
        // Number and basis are compared as one text. In SQL a NULL basis makes the whole text
        // NULL, so a row that got none cannot pass unnoticed.
        QCOMPARE(f.column("SELECT xc || ts_yj FROM sh_sf_ck_szb ORDER BY xc"),
                 QStringList({QString::fromUtf8("3儿童"), QString::fromUtf8("7女值"), QString::fromUtf8("20老年")}));
        QVERIFY(w->data()->recordset().eof());  // the pass ends after the last row
        QVERIFY(!w->grid()->allow_update());
    }

    // Nothing reaches the table before 确认: 取消 drops the added row and every change since,
    // wherever the position has gone meanwhile.
    void cancel_drops_everything_since_add_data() {
        QTest::addColumn<QString>("moves");
        QTest::newRow("still on the new row") << "";
        QTest::newRow("moved to another row") << "away";
        QTest::newRow("a row before it deleted in the grid") << "delete";
        QTest::newRow("navigated back to it") << "back";
    }
    // Each data row leaves the position somewhere else before Cmdcancel, which has to drop the
    // added row and not whichever row is current at that moment.
    void cancel_drops_everything_since_add() {
        QFETCH(QString, moves);
        for (int i = 1; i <= 3; ++i) add_item(i, QString("i%1").arg(i));
        auto* w = test::open<MasterItemListForm>(master());
        click(w, "Cmdadd");
        type_cell(w->grid(), 3, col(w, "jyxm"), "NEW");
        const QStringList expected{"i1", "i2", "i3"};
        if (moves == "away" || moves == "back") {
            click_cell(w->grid(), 1, col(w, "jyxm"));
            // The added row is at the end of the list, so moving to the last row returns to it.
            if (moves == "back") click(w, "cmdmd");
        } else if (moves == "delete") {
            // Pressed while editing, the Delete key must leave the stored rows alone, and
            // Cmdcancel has to bring back all three in the grid.
            test::select_row(w->grid(), 0);
            test::press(w->grid()->view(), Qt::Key_Delete);
        }
        QCOMPARE(names(), expected);  // a move wrote nothing
        click(w, "Cmdcancel");
        QVERIFY(!w->in_edit_mode());
        QVERIFY(!w->findChild<RecordEditor*>()->adding());
        QCOMPARE(names(), expected);
        // View mode has no new-row line, so the model's count is exactly the number of stored
        // rows.
        QCOMPARE(w->grid()->view()->model()->rowCount(), expected.size());
        QVERIFY(dialogs::seam::shown().isEmpty());

        // The row the grid shows as current is the list's current row, and 删除 takes that one.
        click_cell(w->grid(), 1, col(w, "jyxm"));
        QCOMPARE(w->grid()->view()->currentIndex().row(), w->grid()->current_row());
        QCOMPARE(w->grid()->text(col(w, "jyxm")), QString("i2"));
        click(w, "Cmddelete");
        QCOMPARE(names(), QStringList({"i1", "i3"}));
    }

    void edit_then_cancel_keeps_the_list_as_stored() {
        for (int i = 1; i <= 2; ++i) add_item(i, QString("i%1").arg(i));
        auto* w = test::open<MasterItemListForm>(master());
        click(w, "Cmdedit");
        type_cell(w->grid(), 0, col(w, "jyxm"), "changed");
        click_cell(w->grid(), 1, col(w, "jyxm"));  // left, and still pending
        QCOMPARE(names(), QStringList({"i1", "i2"}));
        type_cell(w->grid(), 1, col(w, "jyxm"), "dropped", test::Commit::None);  // still open
        click(w, "Cmdcancel");
        QCOMPARE(names(), QStringList({"i1", "i2"}));
        // The grid is checked as well as the table, because typed text could stay on show without
        // ever having been saved. This covers both the row already left and the cell still open.
        QCOMPARE(test::cell_text(w->grid(), 0, col(w, "jyxm")), QString("i1"));
        QCOMPARE(test::cell_text(w->grid(), 1, col(w, "jyxm")), QString("i2"));
    }

    void delete_in_view_mode() {
        for (int i = 1; i <= 3; ++i) add_item(i, QString("i%1").arg(i));
        auto* w = test::open<MasterItemListForm>(master());
        click_cell(w->grid(), 1, 1);
        click(w, "Cmddelete");
        QCOMPARE(names(), QStringList({"i1", "i3"}));
        click(w, "Cmdedit");
        QVERIFY(!test::find<QPushButton>(w, "Cmddelete")->isEnabled());
        test::find<QPushButton>(w, "Cmddelete")->click();  // not offered while editing, and refused
        QCOMPARE(names(), QStringList({"i1", "i3"}));
    }

    void delete_on_an_empty_list_does_nothing() {
        auto* w = test::open<MasterItemListForm>(master());
        click(w, "Cmddelete");
        QVERIFY(dialogs::seam::shown().isEmpty());
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM sh_sf_ck_szb"), QString("0"));
    }

    void close_is_refused_while_editing() {
        auto* w = test::open<MasterItemListForm>(master());
        click(w, "Cmdedit");
        // QWidget::close() returns false when the window ignores its close event. Once Cmdcancel
        // has ended the edit, the same call succeeds.
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        click(w, "Cmdcancel");
        QVERIFY(w->close());
    }

    // 确认 is one transaction: when the range basis fails, the window stays in edit mode with the
    // added row still pending, to be corrected or cancelled; nothing of it is in the table.
    void a_failed_confirm_stays_in_edit_mode_with_the_added_row_pending_data() {
        QTest::addColumn<bool>("left_the_row");
        QTest::newRow("added row left before 确认") << true;
        QTest::newRow("added row still being typed") << false;
    }
    void a_failed_confirm_stays_in_edit_mode_with_the_added_row_pending() {
        QFETCH(bool, left_the_row);
        // Both rows have a complete pair and no basis yet, so CmdOK has a basis to write for them
        // before it reaches the added row.
        add_item(1, "one", {"1", "2"});
        add_item(2, "two", {"3", "4"});
        // The trigger fires on an update of ts_yj and not on an insert, and only for the added
        // row. The failure thus comes after the row itself has gone in, and only a rollback of the
        // whole transaction can leave the table as it was.
        f.exec("CREATE TRIGGER no_basis BEFORE UPDATE OF ts_yj ON sh_sf_ck_szb WHEN NEW.jyxm = 'NEW' "
               "BEGIN SELECT RAISE(ABORT, 'basis refused'); END");
        auto* w = test::open<MasterItemListForm>(master());
        click(w, "Cmdadd");
        type_cell(w->grid(), 2, col(w, "jyxm"), "NEW");
        type_cell(w->grid(), 2, col(w, "zc_st"), "5");
        // The cell editor is left open. Depending on the data row, it is taken over by the click
        // on another row or by CmdOK itself.
        type_cell(w->grid(), 2, col(w, "zc_en"), "6", test::Commit::None);
        if (left_the_row) click_cell(w->grid(), 0, col(w, "jyxm"));
        click(w, "CmdOK");
        QCOMPARE(dialogs::seam::shown().size(), 1);
        QVERIFY(dialogs::seam::last_text().contains("basis refused"));
        QVERIFY(w->in_edit_mode());
        QVERIFY(w->findChild<RecordEditor*>()->adding());
        // Nothing half-saved: no row and no basis in the table.
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM sh_sf_ck_szb WHERE ts_yj IS NOT NULL"), QString("0"));
        QCOMPARE(names(), QStringList({"one", "two"}));
        // The recordset still holds the pending row, three in all, while the table has two. After
        // Cmdcancel both have two.
        QCOMPARE(w->data()->recordset().record_count(), 3);
        QCOMPARE(test::cell_text(w->grid(), 2, col(w, "zc_en")), QString("6"));
        click(w, "Cmdcancel");
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(names(), QStringList({"one", "two"}));
        QCOMPARE(w->data()->recordset().record_count(), 2);
        // Still the one message from the failed CmdOK: cancelling raises no second one.
        QCOMPARE(dialogs::seam::shown().size(), 1);
    }

    void the_hepatitis_list_keeps_its_current_row_and_has_no_basis() {
        f.exec("INSERT INTO gy_sf_ck_szb (xc, jyxm, bsfh, jydj) VALUES (1, 'HBsAg', 'S', 10), (2, 'HBsAb', 'A', 12)");
        auto* w = test::open<MasterItemListForm>("GY_Xljy_XMsz");
        QCOMPARE(w->grid()->caption(), QString::fromUtf8("肝炎系列检验项目及收费标准（注意录入顺序）"));
        click(w, "Cmdedit");
        type_cell(w->grid(), 1, 3, "12.5", test::Commit::None);  // taken by 确认
        click(w, "CmdOK");
        // The current row stays where the user typed. The master list differs: its pass over the
        // rows for the basis ends behind the last one.
        QCOMPARE(w->grid()->current_row(), 1);
        QCOMPARE(f.scalar("SELECT jydj FROM gy_sf_ck_szb WHERE xc = 2"), QString("12.5"));
        QCOMPARE(w->grid()->display_text(1, 3), QString("12.5"));
    }

    // A fee the grid refuses is not confirmed past: the cell stays open and nothing is saved.
    void confirm_stops_at_a_refused_number() {
        f.exec("INSERT INTO gy_sf_ck_szb (xc, jyxm, bsfh, jydj) VALUES (1, 'HBsAg', 'S', 10)");
        auto* w = test::open<MasterItemListForm>("GY_Xljy_XMsz");
        click(w, "Cmdedit");
        // The text has the form of a number but is above the largest double, about 1.8e308, so it
        // is refused for its size and not for its characters.
        type_cell(w->grid(), 0, 3, "1e309", test::Commit::None);
        click(w, "CmdOK");
        QVERIFY(w->in_edit_mode());
        QCOMPARE(dialogs::seam::shown().size(), 1);
        QVERIFY(dialogs::seam::last_text().contains("只能填数字"));
        QCOMPARE(f.scalar("SELECT jydj FROM gy_sf_ck_szb WHERE xc = 1"), QString("10"));
    }

    void fees_show_in_each_lists_format() {
        f.exec("INSERT INTO sh_sf_ck_szb (xc, jyxm, jydj) VALUES (1, 'ALT', 1234.5)");
        f.exec("INSERT INTO Xj_gtxl_ck_sf_szb (xc, jyxm, jydj, woman_st) VALUES (1, 'Ca', 8, '2.1')");
        auto* w = test::open<MasterItemListForm>(master());
        // The same field is shown differently by the two lists: here with currency sign, thousands
        // separator and two decimals, in the other window as the plain number. Range bounds there
        // get two decimals, so 2.1 shows as 2.10.
        QCOMPARE(w->grid()->display_text(0, col(w, "jydj")), QString::fromUtf8("¥1,234.50"));
        auto* s = test::open<MasterItemListForm>("XJ_GtXl_XMSZ");
        QCOMPARE(s->grid()->display_text(0, col(s, "jydj")), QString("8"));
        QCOMPARE(s->grid()->display_text(0, col(s, "woman_st")), QString("2.10"));
    }

    // A list changes only for a user who may edit it: 删除 is a change too, so it needs can_edit
    // besides can_delete, on the button and in its handler.
    void the_list_changes_only_with_its_rights_data() {
        // The pair with both rights is left out because the list may then change;
        // delete_with_both_rights_in_view_mode_only() covers it.
        QTest::addColumn<bool>("can_edit");
        QTest::addColumn<bool>("can_delete");
        QTest::newRow("neither") << false << false;
        QTest::newRow("can_delete without can_edit") << false << true;
        QTest::newRow("can_edit without can_delete") << true << false;
    }
    void the_list_changes_only_with_its_rights() {
        QFETCH(bool, can_edit);
        QFETCH(bool, can_delete);
        // init() has already started a session with the default rights. It is ended and started
        // again with the rights under test, and this has to happen before the rows are seeded.
        f.finish();
        f.start({.can_edit = can_edit, .can_delete = can_delete});
        add_item(1, "one");
        add_item(2, "two");
        auto* w = test::open<MasterItemListForm>(master());
        QCOMPARE(test::find<QPushButton>(w, "Cmdadd")->isVisible(), can_edit);
        QCOMPARE(test::find<QPushButton>(w, "Cmdedit")->isVisible(), can_edit);
        // Hidden in all three data rows, as each of them lacks at least one of the two rights.
        QVERIFY(!test::find<QPushButton>(w, "Cmddelete")->isVisible());
        QCOMPARE(w->grid()->view()->model()->rowCount(), 2);  // no new-row line
        // Hidden buttons' handlers check the rights too.
        test::find<QPushButton>(w, "Cmddelete")->click();
        QCOMPARE(names(), QStringList({"one", "two"}));
        if (!can_edit) {
            // QAbstractButton::click() also works on a hidden button as long as it is enabled,
            // which a mouse could not do.
            test::find<QPushButton>(w, "Cmdadd")->click();
            test::find<QPushButton>(w, "Cmdedit")->click();
            QVERIFY(!w->in_edit_mode());
        }
        // Nor the grid, in view mode: no typing, no Delete key.
        type_cell(w->grid(), 0, 1, "changed");
        test::select_row(w->grid(), 0);
        test::press(w->grid()->view(), Qt::Key_Delete);
        if (can_edit) {
            // Editing: the grid takes changes but no deletion.
            click(w, "Cmdedit");
            QVERIFY(!w->grid()->allow_delete());
            test::select_row(w->grid(), 1);
            test::press(w->grid()->view(), Qt::Key_Delete);
            click(w, "CmdOK");
        }
        // The table is compared after closing, so that a write made on the way out would show too.
        w->close();
        QCOMPARE(names(), QStringList({"one", "two"}));
        QVERIFY(dialogs::seam::shown().isEmpty());
    }

    // Deletes twice without clicking in between. Removing i2 at index 1 moves i3 up to index 1,
    // the second Cmddelete takes i3, and i1 and i4 are left.
    void delete_with_both_rights_in_view_mode_only() {
        for (int i = 1; i <= 4; ++i) add_item(i, QString("i%1").arg(i));
        auto* w = test::open<MasterItemListForm>(master());
        QVERIFY(test::find<QPushButton>(w, "Cmddelete")->isVisible());
        click_cell(w->grid(), 1, 1);
        click(w, "Cmddelete");
        // The row shown in its place is the current row, and the next 删除 takes it.
        QCOMPARE(w->grid()->current_row(), 1);
        QCOMPARE(w->grid()->view()->currentIndex().row(), 1);
        QCOMPARE(w->grid()->text(col(w, "jyxm")), QString("i3"));
        click(w, "Cmddelete");
        QCOMPARE(names(), QStringList({"i1", "i4"}));
    }

    // Both kinds of list are tried because they do different things on CmdOK: one goes through its
    // rows for the basis, the other returns to its current row. Neither may fail when there is no
    // row.
    void confirm_on_an_empty_list_returns_to_view_mode_quietly_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("master list") << master();
        QTest::newRow("hepatitis list") << "GY_Xljy_XMsz";
    }
    void confirm_on_an_empty_list_returns_to_view_mode_quietly() {
        QFETCH(QString, window);
        auto* w = test::open<MasterItemListForm>(window);
        click(w, "Cmdedit");
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        QVERIFY(!test::find<QPushButton>(w, "Cmdcancel")->isEnabled());
        QVERIFY(dialogs::seam::shown().isEmpty());  // nothing failed
    }
};

// QTEST_MAIN supplies main(), so each of these test files becomes a program of its own. The moc
// file has to be included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestMasterItemListForm)
#include "tst_master_item_list_form.moc"

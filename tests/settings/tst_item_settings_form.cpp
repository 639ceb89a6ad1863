/*
 * Drives the panel item settings and the simple item lists through their buttons and grid, then
 * reads the tables back. The usual path is rows inserted by SQL, the window opened, Cmdedit to
 * enter edit mode, cells typed, picked or deleted, and CmdOK to write and return to view mode.
 * Until CmdOK, changes wait in the window's recordset and the table stays as it was. Failures are
 * provoked with SQLite triggers or a second connection, and must leave none of the window's
 * changes in the table and the window in edit mode.
 */
#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "platform/windows/button_keys.h"
#include "platform/windows/windows.h"
#include "session_fixture.h"
#include "settings/item_settings_form.h"
#include "settings/window_registration.h"
#include "settings/simple_item_list_form.h"
#include "ui_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QtTest>

using namespace vellidor;
using settings::ItemSettingsForm;
using test::click;
using test::click_cell;
using test::type_cell;

// The panel item settings and the simple item lists: 修改/添置, 删除, 确认 with renumbering and
// the range basis, the master-list pick column, the close guard and the rights.
class TestItemSettingsForm : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    static QString liver() { return QStringLiteral("SH_GGJY_XMSz"); }

    // bounds are four start/end pairs in column order: zc, woman, oldman, child. A short list is
    // enough, since value(i) past its end gives an invalid QVariant, which is stored as NULL. An
    // empty string stays an empty string, so NULL and '' can both be set up.
    void add_liver_item(const QString& name, const QVariant& xc = {}, const QVariantList& bounds = {},
                        const QVariant& basis = {}) {
        QVariantList values{xc, name};
        for (int i = 0; i < 8; ++i) {
            const QVariant b = bounds.value(i);
            values << (b.toString() == "~" ? QVariant() : b);  // "~": no value
        }
        values << basis;
        f.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, zc_st, zc_en, woman_st, woman_en, oldman_st, oldman_en, child_st, "
               "child_en, ts_yj) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
               values);
    }

    // The basis is fixed to 'MASTER', which is none of the texts 确认 sets in these tests, so a
    // basis copied from the master list would be recognisable.
    void add_master_item(int xc, const QString& name, const QString& symbol, const QVariantList& rest) {
        // rest: dw, jydj, then the eight bounds
        QVariantList values{xc, name, symbol};
        // Ten values follow the first three, which makes the thirteen placeholders; those left out
        // of rest become NULL.
        for (int i = 0; i < 10; ++i) values << rest.value(i);
        f.exec("INSERT INTO sh_sf_ck_szb (xc, jyxm, bsfh, dw, jydj, zc_st, zc_en, woman_st, woman_en, oldman_st, "
               "oldman_en, child_st, child_en, ts_yj) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?, 'MASTER')",
               values);
    }

    // View mode is judged by the buttons and the grid together, so a window that left edit mode
    // but forgot one of them fails here. The new-row line is not part of it; tests that care check
    // allow_add_new or the row count themselves.
    static bool in_view_mode(ItemSettingsForm* w) {
        return !w->in_edit_mode() && test::find<QPushButton>(w, "Cmdedit")->isEnabled() &&
               test::find<QPushButton>(w, "Cmdreturn")->isEnabled() && !test::find<QPushButton>(w, "CmdOK")->isEnabled() &&
               !test::find<QPushButton>(w, "Cmddelete")->isEnabled() && !w->grid()->allow_update() &&
               !w->grid()->allow_delete();
    }

private slots:
    void initTestCase() { settings::register_settings_windows(); }
    // Qt Test calls init and cleanup around each data row as well, so no row sees what an earlier
    // one stored.
    void init() { f.start(); }
    void cleanup() { f.finish(); }

    // Two orders are covered: the panels, the myocardial and the rheumatism list number by order
    // of adding, the culture and secretion lists by the numbers already stored. The same 20, 3, 7
    // thus becomes 1, 2, 3 in the former and 3, 1, 2 in the culture list.
    void confirm_numbers_the_rows_in_list_order_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantList>("typed");     // xc of the rows, in the order they were added
        QTest::addColumn<QVariantList>("numbered");  // xc after 确认, same order
        const QVariantList gaps{3, 7, 20};
        QTest::newRow("panel: 3 7 20") << liver() << "sh_ggjy_xmsz" << gaps << QVariantList{1, 2, 3};
        QTest::newRow("panel: order of adding, not of numbers")
            << liver() << "sh_ggjy_xmsz" << QVariantList{20, 3, 7} << QVariantList{1, 2, 3};
        // Duplicates do not survive: the two fives become 1 and 2, in the order they were added.
        QTest::newRow("panel: 5 5 9") << liver() << "sh_ggjy_xmsz" << QVariantList{5, 5, 9} << QVariantList{1, 2, 3};
        QTest::newRow("myocardial list") << "QT_XJMP_XMSZ" << "QT_XJMP_XMSZ" << QVariantList{20, 3, 7}
                                         << QVariantList{1, 2, 3};
        QTest::newRow("rheumatism list") << "Qt_FSJY_XmSz" << "QT_FSJY_XMSZ" << gaps << QVariantList{1, 2, 3};
        QTest::newRow("culture list: order of the numbers")
            << "VS_ZJPY_XMSZ" << "QT_Zdy_XmSz_B" << QVariantList{20, 3, 7} << QVariantList{3, 1, 2};
        // The NULL sorts before 3 and 7, so the second row gets 1, the first 2 and the third 3.
        QTest::newRow("secretion list: an empty number comes first")
            << "VS_FMW_JY_XmSz" << "VS_FmW_JY_XmSZ" << QVariantList{3, QVariant(), 7} << QVariantList{2, 1, 3};
    }
    void confirm_numbers_the_rows_in_list_order() {
        QFETCH(QString, window);
        QFETCH(QString, table);
        QFETCH(QVariantList, typed);
        QFETCH(QVariantList, numbered);
        for (int i = 0; i < typed.size(); ++i)
            f.exec(QString("INSERT INTO %1 (xc, jyxm) VALUES (?, ?)").arg(table), {typed[i], QString("item%1").arg(i)});
        auto* w = test::open<ItemSettingsForm>(window);
        QVERIFY(w);
        QCOMPARE(w->grid()->view()->model()->rowCount(), typed.size());  // no new-row line in view mode
        click(w, "Cmdedit");
        QVERIFY(w->in_edit_mode());
        // Nothing was changed by hand, yet 确认 renumbers: the numbering does not depend on a
        // pending edit.
        click(w, "CmdOK");
        QVERIFY(in_view_mode(w));
        QVERIFY(!w->grid()->allow_add_new());
        // Rows are looked up by name, not by position, so the check holds whichever order the
        // window lists them in.
        for (int i = 0; i < typed.size(); ++i)
            QCOMPARE(f.scalar(QString("SELECT xc FROM %1 WHERE jyxm = ?").arg(table), {QString("item%1").arg(i)}),
                     numbered[i].toString());
        QVERIFY(dialogs::seam::shown().isEmpty());
    }

    // The four rows cover a basis set for the first time, one that stays, one that stays NULL and
    // one that is replaced.
    void confirm_sets_the_range_basis_of_every_row() {
        // The normal and the child pair are filled; the child pair decides, so the basis becomes
        // 儿童.
        add_liver_item("both", 1, {"1", "2", "~", "~", "~", "~", "3", "4"});
        // Both pairs here are only half filled, with an empty text and a blank among the bounds;
        // the row goes in with 女值 and comes out with it.
        add_liver_item("cleared", 2, {"1", "", " ", "2"}, QString::fromUtf8("女值"));
        add_liver_item("never", 3, {});
        // Two empty texts do not make a child range, so the last filled pair, oldman, decides and
        // 老年 replaces the stored 正常.
        add_liver_item("three", 4, {"1", "2", "1", "2", "1", "2", "", ""}, QString::fromUtf8("正常"));
        auto* w = test::open<ItemSettingsForm>(liver());
        click(w, "Cmdedit");
        click(w, "CmdOK");
        QCOMPARE(f.column("SELECT ts_yj FROM sh_ggjy_xmsz ORDER BY idh"),
                 QStringList({QString::fromUtf8("儿童"), QString::fromUtf8("女值"), QString(), QString::fromUtf8("老年")}));
        // A null QString equals an empty one, so the list above cannot tell NULL from ''. The row
        // without ranges must keep a real NULL.
        QVERIFY(f.conn().scalar("SELECT ts_yj FROM sh_ggjy_xmsz WHERE jyxm = 'never'").isNull());
    }

    // Picking copies the master's symbol, unit, price column and bounds into the current row, but
    // not its number; 确认 then derives the number and the basis from the row as it stands.
    void picking_a_master_item_fills_the_row() {
        add_master_item(1, "ALT", "GPT", {"U/L", 5, "0", "40", QVariant(), QVariant(), "5", "45", "1", "30"});
        // A second ALT with different values in each column: if the lookup took this one, the
        // symbol, unit and bounds checked below would all differ.
        add_master_item(2, "ALT", "DUP", {"X", 9, "9", "9", "9", "9", "9", "9", "9", "9"});
        // All eight bounds start filled, so a bound that the pick failed to overwrite or to empty
        // would still show its letter.
        add_liver_item("old", 5, {"a", "b", "c", "d", "e", "f", "g", "h"}, QString::fromUtf8("老年"));
        auto* w = test::open<ItemSettingsForm>(liver());
        QVERIFY(w->findChild<DataControl*>("Ado_xmCX"));
        click(w, "Cmdedit");
        click_cell(w->grid(), 0, 1);
        auto* combo = qobject_cast<QComboBox*>(test::edit_cell(w->grid()));
        QVERIFY(combo);
        QCOMPARE(combo->objectName(), QString("T_down"));
        QCOMPARE(combo->accessibleName(), QString::fromUtf8("检验项目"));
        QCOMPARE(combo->count(), 2);
        test::pick(combo, "ALT");  // the first of the two
        QCOMPARE(w->grid()->text(1), QString("ALT"));
        // The row keeps its own 5 until 确认, though the picked master item has number 1.
        QCOMPARE(w->grid()->text(0), QString("5"));  // never the master's number
        click(w, "CmdOK");
        QSqlQuery q = f.conn().query("SELECT xc, jyxm, bsfh, dw, jydj, zc_st, zc_en, woman_st, woman_en, oldman_st, "
                                     "oldman_en, child_st, child_en, ts_yj FROM sh_ggjy_xmsz");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);  // numbered by 确认
        QCOMPARE(q.value(1).toString(), QString("ALT"));
        QCOMPARE(q.value(2).toString(), QString("GPT"));  // the first ALT in xc order
        QCOMPARE(q.value(3).toString(), QString("U/L"));
        QCOMPARE(q.value(4).toDouble(), 5.0);
        QCOMPARE(q.value(5).toString(), QString("0"));
        QCOMPARE(q.value(6).toString(), QString("40"));
        QVERIFY(q.isNull(7));  // the master's empty female range empties the row's
        QVERIFY(q.isNull(8));
        QCOMPARE(q.value(9).toString(), QString("5"));
        QCOMPARE(q.value(12).toString(), QString("30"));
        // The copied child range 1 to 30 outranks the others, so 儿童 replaces the 老年 the row
        // started with.
        QCOMPARE(q.value(13).toString(), QString::fromUtf8("儿童"));  // set by 确认 from the copied ranges
    }

    // The name is trimmed whether or not it is found; the symbol changes from 'keep' only when the
    // trimmed name is in the master list.
    void typing_an_item_name_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("symbol");  // what the row's 符号 holds afterwards
        QTest::addColumn<QString>("name");    // what the row's 检验项目 shows and the table stores
        QTest::newRow("exact name") << "ALT" << "GPT" << "ALT";
        QTest::newRow("blanks around are dropped") << "  ALT " << "GPT" << "ALT";
        QTest::newRow("a blank after the name, as the sheets look it up") << "ALT " << "GPT" << "ALT";
        QTest::newRow("an unknown name is trimmed too") << " NONE  " << "keep" << "NONE";
        QTest::newRow("an apostrophe is a character like any other") << "O'Neil" << "ON" << "O'Neil";
        QTest::newRow("a name not in the list changes nothing") << "NONE" << "keep" << "NONE";
        // U+3000 is not stripped, so the name does not match ALT, the symbol stays and the blank
        // is stored with the name.
        QTest::newRow("a full-width blank is part of the name")
            << QString::fromUtf8("ALT\u3000") << "keep" << QString::fromUtf8("ALT\u3000");
    }
    void typing_an_item_name() {
        QFETCH(QString, typed);
        QFETCH(QString, symbol);
        QFETCH(QString, name);
        add_master_item(1, "ALT", "GPT", {"U/L", 5});
        add_master_item(2, "O'Neil", "ON", {"g/L", 6});
        // 'keep' marks the row as not filled from the master list; it can only give way to a
        // symbol copied by the lookup.
        f.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, bsfh) VALUES (1, 'x', 'keep')");
        auto* w = test::open<ItemSettingsForm>(liver());
        click(w, "Cmdedit");
        type_cell(w->grid(), 0, 1, typed);
        // The grid already shows the trimmed name and the looked-up symbol before 确认, so both
        // happen when the cell is left, not on writing.
        QCOMPARE(w->grid()->text(1), name);
        QCOMPARE(w->grid()->text(2), symbol);
        click(w, "CmdOK");
        QCOMPARE(f.scalar("SELECT bsfh FROM sh_ggjy_xmsz"), symbol);
        QCOMPARE(f.scalar("SELECT jyxm FROM sh_ggjy_xmsz"), name);
        QCOMPARE(f.scalar("SELECT xc FROM sh_ggjy_xmsz"), QString("1"));
    }

    void a_list_without_a_pick_column_stores_its_names_trimmed() {
        auto* w = test::open<ItemSettingsForm>("QT_XJMP_XMSZ");
        click(w, "Cmdedit");
        // The list is empty, so row 0 is the new-row line itself and typing there starts a row.
        type_cell(w->grid(), 0, 1, "CK-MB ");  // on the new-row line
        QCOMPARE(w->grid()->text(1), QString("CK-MB"));
        click(w, "CmdOK");
        QCOMPARE(f.column("SELECT jyxm FROM qt_xjmp_xmsz"), QStringList({"CK-MB"}));
    }

    // Outside edit mode the grid takes nothing: no new-row line, no change, no pick.
    void nothing_is_typed_outside_edit_mode() {
        add_master_item(1, "ALT", "GPT", {"U/L", 5});
        add_liver_item("old", 1);
        auto* w = test::open<ItemSettingsForm>(liver());
        QCOMPARE(test::row_count(w->grid()), 1);
        // ALT is in the master list, so if the cell took the text, the symbol would be filled as
        // well; the checks below look at both cells and at the recordset.
        type_cell(w->grid(), 0, 1, "ALT");
        QVERIFY(!w->grid()->is_editing());
        QCOMPARE(w->grid()->text(1), QString("old"));
        QCOMPARE(w->grid()->text(2), QString());
        QVERIFY(!w->data()->recordset().has_pending());
    }

    // Typing a name that the master list knows must stay plain text here: no data control for the
    // pick column, no symbol copied and no combo box as the editor.
    void the_myocardial_list_has_no_pick_column() {
        add_master_item(1, "ALT", "GPT", {"U/L", 5});
        auto* w = test::open<ItemSettingsForm>("QT_XJMP_XMSZ");
        QVERIFY(!w->findChild<DataControl*>("Ado_xmCX"));
        click(w, "Cmdedit");
        type_cell(w->grid(), 0, 1, "ALT");
        QCOMPARE(w->grid()->text(2), QString());
        QVERIFY(!qobject_cast<QComboBox*>(w->grid()->view()->open_editor()));
    }

    // Each entry in left is name=number after 确认, which shows both which rows went and that the
    // remaining ones are numbered without a gap.
    void delete_while_editing_then_confirm_closes_the_gap_data() {
        QTest::addColumn<int>("row");      // the row clicked before 删除
        QTest::addColumn<int>("deletes");  // clicks of 删除
        QTest::addColumn<QStringList>("left");
        QTest::newRow("the second of four") << 1 << 1 << QStringList({"i1=1", "i3=2", "i4=3"});
        // After a deletion the row shown in its place is current, and the next 删除 takes it.
        QTest::newRow("twice from the second") << 1 << 2 << QStringList({"i1=1", "i4=2"});
        // Row 3 is i4, the last. With nothing below it, i3 becomes current rather than the new-row
        // line, so the second 删除 takes i3 and i1, i2 remain.
        QTest::newRow("the last, then the one before it") << 3 << 2 << QStringList({"i1=1", "i2=2"});
    }
    void delete_while_editing_then_confirm_closes_the_gap() {
        QFETCH(int, row);
        QFETCH(int, deletes);
        QFETCH(QStringList, left);
        for (int i = 1; i <= 4; ++i) add_liver_item(QString("i%1").arg(i), i);
        auto* w = test::open<ItemSettingsForm>(liver());
        QVERIFY(!test::find<QPushButton>(w, "Cmddelete")->isEnabled());
        click(w, "Cmdedit");
        click_cell(w->grid(), row, 1);
        for (int i = 0; i < deletes; ++i) {
            click(w, "Cmddelete");
            // The grid's current row and the view's cursor have to agree after each deletion; the
            // next 删除 would otherwise take another row than the one the user sees marked.
            QCOMPARE(w->grid()->current_row(), w->grid()->view()->currentIndex().row());
        }
        // Two deletions from four rows leave 4 - 2 + 1 = 3 lines.
        QCOMPARE(test::row_count(w->grid()), 4 - deletes + 1);  // and the new-row line
        // Deletions wait in the recordset, so the table still has all four rows while the grid
        // shows fewer.
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM sh_ggjy_xmsz"), QString("4"));  // deleted by 确认
        click(w, "CmdOK");
        QCOMPARE(f.column("SELECT jyxm || '=' || xc FROM sh_ggjy_xmsz ORDER BY idh"), left);
        QCOMPARE(w->grid()->view()->model()->rowCount(), left.size());
    }

    void confirm_on_an_emptied_list_returns_to_view_mode() {
        add_liver_item("only", 1);
        auto* w = test::open<ItemSettingsForm>(liver());
        click(w, "Cmdedit");
        click(w, "Cmddelete");  // on the new-row line, where 修改/添置 puts the cursor: nothing to delete
        // The stored row and the new-row line are both still there.
        QCOMPARE(test::row_count(w->grid()), 2);
        click_cell(w->grid(), 0, 1);
        click(w, "Cmddelete");
        click(w, "Cmddelete");  // nothing left: does nothing
        // With no row left to number, 确认 still has to write the pending deletion, raise no message
        // and leave edit mode.
        click(w, "CmdOK");
        QVERIFY(in_view_mode(w));
        QVERIFY(dialogs::seam::shown().isEmpty());
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM sh_ggjy_xmsz"), QString("0"));
    }

    // Fails the numbering at its last row, when the first two already have their new numbers, to
    // prove that these are taken back.
    void a_failed_confirm_says_so_and_stays_in_edit_mode() {
        // The bounds give each row a basis to set, so a basis written before the failure and not
        // rolled back would show in the count below.
        for (int i = 1; i <= 3; ++i) add_liver_item(QString("i%1").arg(i), i * 10, {"1", "2"});
        // Rows 10 and 20 may become 1 and 2; the update that would turn 30 into 3 is aborted, and
        // its text has to reach the message.
        f.exec("CREATE TRIGGER third BEFORE UPDATE OF xc ON sh_ggjy_xmsz WHEN NEW.xc = 3 "
               "BEGIN SELECT RAISE(ABORT, 'no third'); END");
        auto* w = test::open<ItemSettingsForm>(liver());
        click(w, "Cmdedit");
        click(w, "CmdOK");
        QCOMPARE(dialogs::seam::shown().size(), 1);
        QVERIFY(dialogs::seam::last_text().contains("no third"));
        QVERIFY(w->in_edit_mode());
        QVERIFY(test::find<QPushButton>(w, "CmdOK")->isEnabled());
        // Nothing half-saved: every number and basis is as it was, and the grid shows that.
        QCOMPARE(f.column("SELECT xc FROM sh_ggjy_xmsz ORDER BY idh"), QStringList({"10", "20", "30"}));
        QVERIFY(f.conn().scalar("SELECT COUNT(*) FROM sh_ggjy_xmsz WHERE ts_yj IS NOT NULL").toInt() == 0);
        QCOMPARE(w->grid()->display_text(0, 0), QString("10"));
        QVERIFY(!w->data()->recordset().has_pending());
        QVERIFY(!w->close());  // still editing

        // With the obstacle gone, the same window confirms without reopening or retyping.
        f.exec("DROP TRIGGER third");
        click(w, "CmdOK");
        QVERIFY(in_view_mode(w));
        QCOMPARE(f.column("SELECT xc FROM sh_ggjy_xmsz ORDER BY idh"), QStringList({"1", "2", "3"}));
    }

    // A 确认 that another station keeps from writing, or that meets a row another station deleted
    // meanwhile, says so and keeps everything typed: the changed row, the deleted one, the new one.
    // Only the row the other station took is read again; the next 确认 writes the rest, once.
    void a_failed_confirm_keeps_what_was_typed_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("busy");  // else another station deleted the changed row first
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("shown");     // after the failure
        QTest::addColumn<QStringList>("stored");    // after the failure
        QTest::addColumn<QStringList>("confirmed"); // after the next 确认
        const QString busy = QString::fromUtf8("数据库正忙（其他工作站正在写入或恢复数据库），请稍后再试。");
        const QString gone = QString::fromUtf8("记录已被其他用户修改或删除，已重新读取。");
        // The panel and the simple list run the same two cases, so both must treat a failed 确认
        // alike.
        for (const auto& [window, table] : {std::pair{liver(), QString("sh_ggjy_xmsz")},
                                            std::pair{QString("Qt_FSJY_XmSz"), QString("QT_FSJY_XMSZ")}}) {
            // The lock blocks every write: the table keeps 10, 20, 30 while the grid shows the
            // typed state without 乙. The next 确认 stores X for 甲, deletes 乙 and adds 新一 as number
            // 3.
            QTest::addRow("%s, busy", qPrintable(window))
                << window << table << true << busy << QStringList({"甲", "丙", "新一"})
                << QStringList({"甲==10", "乙==20", "丙==30"}) << QStringList({"甲=X=1", "丙==2", "新一==3"});
            // 甲 vanishes from the grid together with its typed X, but 乙 is still stored, as its
            // deletion was rolled back with the rest. The next 确认 deletes it and numbers 丙 and 新一
            // as 1 and 2.
            QTest::addRow("%s, row deleted elsewhere", qPrintable(window))
                << window << table << false << gone << QStringList({"丙", "新一"})
                << QStringList({"乙==20", "丙==30"}) << QStringList({"丙==1", "新一==2"});
        }
    }
    void a_failed_confirm_keeps_what_was_typed() {
        QFETCH(QString, window);
        QFETCH(QString, table);
        QFETCH(bool, busy);
        QFETCH(QString, message);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, confirmed);
        for (const char* name : {"甲", "乙", "丙"})
            f.exec(QString("INSERT INTO %1 (xc, jyxm) VALUES (?, ?)").arg(table),
                   {(f.count_rows(table) + 1) * 10, QString::fromUtf8(name)});
        // One text per row, name=symbol=number. coalesce is needed because || with NULL gives NULL
        // and would lose the whole row; an empty symbol shows as 甲==10.
        const QString rows = QString("SELECT jyxm || '=' || coalesce(bsfh, '') || '=' || xc FROM %1 ORDER BY idh").arg(table);
        auto* w = test::open<ItemSettingsForm>(window);
        // Without a timeout a locked database fails at once, rather than after waiting for the
        // other connection, which this same thread could not release meanwhile.
        w->data()->connection().exec("PRAGMA busy_timeout = 0");
        grid::Grid* g = w->grid();
        const int name = g->column_of_field("jyxm");
        click(w, "Cmdedit");
        type_cell(g, 0, g->column_of_field("bsfh"), "X");
        click_cell(g, 1, name);
        click(w, "Cmddelete");
        // 乙 has just left row 1, so 甲 is row 0, 丙 is row 1 and the new-row line is row 2.
        type_cell(g, 2, name, QString::fromUtf8("新一"));

        // A second connection to the same database file acts as the other station.
        db::Connection other(f.database_path());
        // BEGIN IMMEDIATE takes SQLite's write lock without changing anything; it is held across
        // the failing 确认 and released by the ROLLBACK after it.
        if (busy) other.exec("BEGIN IMMEDIATE");
        else other.exec(QString("DELETE FROM %1 WHERE jyxm = ?").arg(table), {QString::fromUtf8("甲")});
        click(w, "CmdOK");
        QCOMPARE(test::messages().size(), 1);
        QVERIFY2(test::last_message().contains(message), qPrintable(test::last_message()));
        if (busy) other.exec("ROLLBACK");
        QVERIFY(w->in_edit_mode());
        QStringList names;
        // Counting by the recordset takes in the typed row, which is pending, but leaves out the
        // empty new-row line below it.
        for (int row = 0; row < w->data()->recordset().record_count(); ++row) names << test::cell_text(g, row, name);
        QCOMPARE(names, shown);
        QCOMPARE(f.column(rows), stored);

        click(w, "CmdOK");
        // Still the one message from before: the second 确认 succeeds silently.
        QCOMPARE(test::messages().size(), 1);
        QVERIFY(in_view_mode(w));
        QCOMPARE(f.column(rows), confirmed);
    }

    // 确认 is one transaction: when numbering fails after the typed row went in, the row goes too.
    void a_failed_numbering_takes_the_typed_row_back_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("table");
        QTest::newRow("panel with ranges") << liver() << "sh_ggjy_xmsz";
        QTest::newRow("simple list") << "Qt_FSJY_XmSz" << "QT_FSJY_XMSZ";
    }
    void a_failed_numbering_takes_the_typed_row_back() {
        QFETCH(QString, window);
        QFETCH(QString, table);
        for (int i = 1; i <= 2; ++i)
            f.exec(QString("INSERT INTO %1 (xc, jyxm) VALUES (?, ?)").arg(table), {i * 10, QString("i%1").arg(i)});
        // The trigger watches updates of xc, not inserts, so the typed row goes in first and only
        // its numbering is aborted.
        f.exec(QString("CREATE TRIGGER no_number BEFORE UPDATE OF xc ON %1 WHEN NEW.jyxm = 'typed' "
                       "BEGIN SELECT RAISE(ABORT, 'no number'); END").arg(table));
        auto* w = test::open<ItemSettingsForm>(window);
        click(w, "Cmdedit");
        type_cell(w->grid(), 2, w->grid()->column_of_field("jyxm"), "typed");  // on the new-row line
        click(w, "CmdOK");
        QCOMPARE(dialogs::seam::shown().size(), 1);
        QVERIFY(dialogs::seam::last_text().contains("no number"));
        QVERIFY(w->in_edit_mode());
        QCOMPARE(f.column(QString("SELECT jyxm || '=' || xc FROM %1 ORDER BY rowid").arg(table)),
                 QStringList({"i1=10", "i2=20"}));
        // The typed row is still shown, to be written by the next 确认.
        QCOMPARE(test::cell_text(w->grid(), 2, w->grid()->column_of_field("jyxm")), QString("typed"));
        QVERIFY(w->data()->recordset().has_pending());

        f.exec("DROP TRIGGER no_number");
        click(w, "CmdOK");
        QVERIFY(in_view_mode(w));
        // After the retry the typed row is there once, so the rolled back insert was neither lost
        // nor repeated.
        QCOMPARE(f.column(QString("SELECT jyxm || '=' || xc FROM %1 ORDER BY rowid").arg(table)),
                 QStringList({"i1=1", "i2=2", "typed=3"}));
    }

    // After 确认 the focus waits on 修改/添置, which starts the next change: the next Enter opens
    // the list again rather than closing the window through 返回. Three items picked (typed where
    // the list has no pick column), 确认 by Tab and Enter, as a user at the keyboard does.
    void enter_after_confirm_starts_the_next_change_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("table");
        QTest::newRow("肝功检验项目设置") << liver() << "sh_ggjy_xmsz";
        QTest::newRow("肾功检验项目设置") << "SH_SGjy_XMsz" << "SH_SGJY_XMSZ";
        QTest::newRow("离子检验项目设置") << "SH_LZjy_XMSZ" << "sh_lzjy_xmsz";
        QTest::newRow("离子肾功检验项目设置") << "SH_LzSGjy_XMSZ" << "sh_lzsgjy_xmsz";
        QTest::newRow("血糖血脂胆固醇项目设置") << "SH_xTXzDGC_xmsz" << "SH_XTXZDGC_XMSZ";
        QTest::newRow("心肌酶谱 (typed names)") << "QT_XJMP_XMSZ" << "QT_XJMP_XMSZ";
        QTest::newRow("风湿类 (typed names)") << "Qt_FSJY_XmSz" << "QT_FSJY_XMSZ";
    }
    void enter_after_confirm_starts_the_next_change() {
        QFETCH(QString, window);
        QFETCH(QString, table);
        // Installed before the window opens, because the test presses its buttons with Enter.
        windows::install_enter_on_buttons();  // as the program does: Enter presses a focused button
        const QStringList items{"ALT", "AST", "TBIL"};
        for (int i = 0; i < items.size(); ++i) add_master_item(i + 1, items[i], items[i].toLower(), {"U/L", 5});
        auto* w = test::open<ItemSettingsForm>(window);
        auto* edit = test::find<QPushButton>(w, "Cmdedit");
        auto* ok = test::find<QPushButton>(w, "CmdOK");
        grid::Grid* g = w->grid();
        const int name = g->column_of_field("jyxm");
        test::press(edit, Qt::Key_Return);
        QVERIFY(w->in_edit_mode());
        for (int row = 0; row < items.size(); ++row) {
            // The data control tells whether the list has a pick column; with one, the name is
            // chosen from the combo box, without one it is typed. Either way each entry goes on
            // the new-row line left by the one before.
            if (w->findChild<DataControl*>("Ado_xmCX")) test::pick_cell(g, row, name, items[row]);
            else type_cell(g, row, name, items[row]);
        }
        // Only the first three texts are compared, which leaves the new-row line out.
        QCOMPARE(test::column_of(g, name).mid(0, 3), items);
        // Out of the grid, and on by Tab to 确认.
        test::key(Qt::Key_Tab, Qt::ControlModifier);
        // The limit of 20 ends the loop if 确认 cannot be reached by Tab; the check after it then
        // fails instead of the test hanging.
        for (int i = 0; i < 20 && QApplication::focusWidget() != ok; ++i) test::key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ok));
        test::key(Qt::Key_Return);
        QVERIFY(test::messages().isEmpty());
        QVERIFY(in_view_mode(w));
        QCOMPARE(f.column(QString("SELECT jyxm || '=' || xc FROM %1 ORDER BY rowid").arg(table)),
                 QStringList({"ALT=1", "AST=2", "TBIL=3"}));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
        // The next Enter starts the next change; the window stays.
        test::key(Qt::Key_Return);
        QVERIFY(w->isVisible());
        QVERIFY(w->in_edit_mode());
    }

    void close_is_refused_while_editing() {
        auto* w = test::open<ItemSettingsForm>(liver());
        // QPointer turns null when the widget is destroyed, which tells a deleted window from one
        // that is merely hidden.
        QPointer<QWidget> alive(w);
        click(w, "Cmdedit");
        QVERIFY(!test::find<QPushButton>(w, "Cmdreturn")->isEnabled());
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QVERIFY(dialogs::seam::shown().isEmpty());
        click(w, "CmdOK");
        QVERIFY(w->close());
        // Deletion after close is only posted; sending the DeferredDelete events here carries it
        // out, so the pointer and the window registry can be checked at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);
        QVERIFY(!windows::instance(liver()));
    }

    // Rows are typed after 修改/添置 and written by 确认 alone: the grid takes none in view mode,
    // and leaving a typed row writes nothing.
    void rows_are_typed_after_edit_and_written_by_confirm() {
        add_liver_item("first", 1);
        auto* w = test::open<ItemSettingsForm>(liver());
        QCOMPARE(w->grid()->view()->model()->rowCount(), 1);
        click(w, "Cmdedit");
        QCOMPARE(w->grid()->view()->model()->rowCount(), 2);
        type_cell(w->grid(), 1, 1, "second");
        // Moving to another row leaves the typed one, and the count after it shows that this alone
        // stores nothing.
        click_cell(w->grid(), 0, 1);
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM sh_ggjy_xmsz"), QString("1"));
        click(w, "CmdOK");
        QCOMPARE(f.scalar("SELECT xc FROM sh_ggjy_xmsz WHERE jyxm = 'second'"), QString("2"));
        QCOMPARE(w->grid()->view()->model()->rowCount(), 2);  // no new-row line after 确认
    }

    // Tries each way to change the list without the edit right: the hidden button, 删除, typing in a
    // cell and the Delete key. The name is read after the window closes, so a write on leaving
    // would be caught too.
    void without_can_edit_the_list_cannot_be_changed() {
        // init has already started a session with the default rights, so it is finished before one
        // with other rights starts; cleanup finishes the second.
        f.finish();
        f.start({.can_edit = false, .can_delete = true});
        add_liver_item("first", 1);
        auto* w = test::open<ItemSettingsForm>(liver());
        QVERIFY(!test::find<QPushButton>(w, "Cmdedit")->isVisible());
        QVERIFY(test::find<QPushButton>(w, "Cmddelete")->isVisible());
        QCOMPARE(w->grid()->view()->model()->rowCount(), 1);  // no new-row line
        test::find<QPushButton>(w, "Cmdedit")->click();  // a hidden button's handler checks the right too
        QVERIFY(!w->in_edit_mode());
        // In view mode 删除 is disabled and a click would never reach its handler; enabling it by
        // hand puts the handler itself to the test.
        test::find<QPushButton>(w, "Cmddelete")->setEnabled(true);
        click(w, "Cmddelete");
        type_cell(w->grid(), 0, 1, "changed");
        test::select_row(w->grid(), 0);
        test::press(w->grid()->view(), Qt::Key_Delete);
        w->close();
        QCOMPARE(f.column("SELECT jyxm FROM sh_ggjy_xmsz"), QStringList({"first"}));
    }

    void without_can_delete_there_is_no_deletion() {
        f.finish();
        f.start({.can_edit = true, .can_delete = false});
        add_liver_item("first", 1);
        auto* w = test::open<ItemSettingsForm>(liver());
        QVERIFY(!test::find<QPushButton>(w, "Cmddelete")->isVisible());
        click(w, "Cmdedit");
        // Edit mode normally goes with deletion in the grid; without the right the grid has to
        // refuse it as well, not just hide the button.
        QVERIFY(!w->grid()->allow_delete());
        click(w, "Cmddelete");
        test::find<QPushButton>(w, "Cmddelete")->click();
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM sh_ggjy_xmsz"), QString("1"));
    }
};

QTEST_MAIN(TestItemSettingsForm)
#include "tst_item_settings_form.moc"

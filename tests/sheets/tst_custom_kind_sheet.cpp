/*
 * Drives the result sheet windows of user-defined kinds, biochemistry and immunology, through
 * their widgets and checks what the screen shows against what the database holds. Before a test
 * function runs, the session is started and the kinds are seeded; the test then opens a window,
 * clicks its buttons, picks kinds and types results. Tests that run for both windows take the
 * table names, number prefix and expected texts from a Member looked up by window name. Other
 * stations are played by further connections to the same database file. The session fixture, the
 * list of messages shown and the list of reports shown are the state the helpers and checks share.
 */
#include "app/rights.h"
#include "app/tool_dispatch.h"
#include "common/date_text.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "platform/report/preview.h"
#include "report_pdf_text.h"
#include "reports/register_reports.h"
#include "other_station.h"
#include "session_fixture.h"
#include "sheets/window_registration.h"
#include "sheets/result_sheet_window.h"
#include "ui_driver.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace vellidor;
using sheets::ResultSheetWindow;
using test::click;

namespace {

// The window names serve three ends: they open the window, find its tool, and select the Member,
// so their mixed case must stay as it is.
const QString kBiochemistry = QStringLiteral("SH_ZdY_Jy_DjB");
const QString kImmunology = QStringLiteral("MY_XDY_JY_DJB");

// Builds a sheet number from prefix, two-digit year, month, day and a serial padded to four
// digits: prefix ZB and serial 1 on 5 March 2024 give ZB2403050001. The padding does not cut, so a
// serial above 9999 would make the number longer. The date is read at each call.
QString today_number(const QString& prefix, int serial) {
    return prefix + QDate::currentDate().toString("yyMMdd") + QString::number(serial).rightJustified(4, '0');
}

// Gives a time of today in the text form the database stores, for sheets the tests insert
// themselves. The hour must be 0 to 23, or QTime is invalid.
QString today_at(int hour) { return stored_date_time_text(QDateTime(QDate::currentDate(), QTime(hour, 0))); }

// What tells the two members apart in these tests.
struct Member {
    QString window;
    // Start of the sheet number, as today_number() takes it.
    QString prefix;
    // Table with one record per sheet: number, kind name, patient, fee and print mark. A new sheet
    // gets its record here at 确认, not at the pick of a kind.
    QString header;
    // Table of the sheet's item rows, tied to the header by jydh and ordered by xc. A new sheet's
    // rows are here from the pick of a kind on, before there is a header.
    QString rows;
    // Table of the kinds, from which both the list in the box and the title of the print come.
    QString kinds;
    QString items;
    QString no_items_message;
    QString report;
};

// Any name other than the biochemistry one gets the immunology values. The values are filled in by
// position and are all strings, so two of them in the wrong order would still compile; keep them
// in the order of the fields.
Member member(const QString& window) {
    // The file mixes the case of table and window names, so copy them from here rather than
    // retyping them in a test.
    if (window == kBiochemistry)
        return {kBiochemistry, "ZB", "qt_zdy_h", "qt_zdy_b", "SH_ZdY_XMSZ_H", "SH_ZdY_XMSZ_B",
                "请在自定检验项目设置中，设置项目", "SH_SHXL_JY_RPT"};
    return {kImmunology, "ZM", "MY_Zdy_JYH", "MY_Zdy_JYB", "MY_Zdy_XmSZ_H", "MY_Zdy_XmSZ_B",
            "请在免疫自定检验项目设置中，设置项目", "QT_FSJY_RPT"};
}

}  // namespace

// The sheets of user-defined kinds: a new sheet starts without rows and takes the items of the
// kind picked while it is added; the kind's report title heads its print.
class TestCustomKindSheet : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    // Three kinds on each side: 肝纤维化 with two items, 微量元素 with one, 空种类 with none;
    // a kind without a name is not listed.
    void kinds() {
        // The titles differ from the kind names, so a print headed by the name instead of the
        // title is noticed. The records go in as 肝纤维化, 微量元素, 空种类, which is not the order the box
        // must show.
        f.exec("INSERT INTO SH_ZdY_XMSZ_H (xmbh, xmmc, btmc) VALUES ('XM0001', '肝纤维化', '肝纤维化检验报告单'), "
               "('XM0002', '微量元素', '微量元素检验报告单'), ('XM0003', '空种类', '空'), ('XM0004', NULL, '无名')");
        // The item with xc 2 goes in before the one with xc 1, so a window that showed rows in the
        // order of insertion would fail. The prices 15 and 20 add up to the 35.0 expected later,
        // and 锌 costs 8. Only 锌 has a female range, 9 to 18 beside the general 10 to 20, and 层粘连蛋白
        // has no range at all.
        f.exec("INSERT INTO SH_ZdY_XMSZ_B (xc, jyxm, bsfh, dw, jydj, zc_st, zc_en, woman_st, woman_en, ts_yj, xmbh) "
               "VALUES (2, '透明质酸', 'HA', 'ng/mL', 20, '0', '100', '', '', '正常', 'XM0001'), "
               "(1, '层粘连蛋白', 'LN', 'ng/mL', 15, '', '', '', '', '正常', 'XM0001'), "
               "(1, '锌', 'Zn', 'umol/L', 8, '10', '20', '9', '18', '女值', 'XM0002')");
        // The same kind numbers and names as on the biochemistry side but other titles, so a
        // window that read the other side's table would print the wrong heading.
        f.exec("INSERT INTO MY_Zdy_XmSZ_H (xmbh, xmmc, btmc) VALUES ('XM0001', '肝纤维化', '过敏原检测报告单'), "
               "('XM0002', '微量元素', '自身抗体报告单'), ('XM0003', '空种类', '空'), ('XM0004', NULL, '无名')");
        // Same names, order and prices as for biochemistry, which lets one test body expect the
        // same rows of both windows. Units and ranges are not given here.
        f.exec("INSERT INTO MY_Zdy_XmSZ_B (xc, jyxm, bsfh, jydj, xmbh) VALUES (2, '透明质酸', 'HA', 20, 'XM0001'), "
               "(1, '层粘连蛋白', 'LN', 15, 'XM0001'), (1, '锌', 'Zn', 8, 'XM0002')");
    }

    // The index is part of the widget's object name. The tests use 0 for the sheet number, 1 for
    // the patient's name, 4 for the bed and 7 for the print mark.
    static QLineEdit* text1(QWidget* w, int i) { return test::find<QLineEdit>(w, QString("Text1_%1").arg(i)); }
    // Index 7 is the kind, the box most tests here turn on; 1 is the sex and 6 is the one that
    // starts as 血清.
    static QComboBox* combo(QWidget* w, int i) { return test::find<QComboBox>(w, QString("Combo_%1").arg(i)); }
    // Columns the tests read in this grid: 1 item name, 3 result, and on biochemistry 4 unit, 5
    // flag, 6 and 7 the lower and upper limit.
    static grid::Grid* rows_grid(QWidget* w) { return test::find<grid::Grid>(w, "TDBGrid1"); }
    // The list of saved sheets, with the sheet number in column 0. A sheet being added must not
    // appear here until it is confirmed.
    static grid::Grid* day_grid(QWidget* w) { return test::find<grid::Grid>(w, "TDBGrid3"); }
    // Reads the text on screen, not the stored value, so a test that cares about both has to query
    // the database as well. An empty grid gives an empty list.
    static QStringList grid_column(grid::Grid* g, int column) {
        QStringList out;
        for (int r = 0; r < test::row_count(g); ++r) out << test::cell_text(g, r, column);
        return out;
    }
    static QStringList entries(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }

    // Leaves the window in adding mode with a number and a patient but no kind and no rows;
    // nothing has been stored yet. Tests that need a number taken by another station rely on that
    // and insert their record after this call.
    ResultSheetWindow* new_sheet(const QString& window, const QString& patient = "张三") {
        auto* w = test::open<ResultSheetWindow>(window);
        click(w, "Cmdadd");
        test::type(text1(w, 1), patient);
        return w;
    }

    // Gives a test one run per window. Qt Test calls the function with the suffix _data first,
    // then runs the test once for each row, with init() and cleanup() around each run, so the two
    // windows do not see each other's records.
    static void add_members() {
        QTest::addColumn<QString>("window");
        QTest::newRow("biochemistry") << kBiochemistry;
        QTest::newRow("immunology") << kImmunology;
    }

private slots:
    // Done once for the whole run, since the registrations do not depend on the session that
    // init() starts anew.
    void initTestCase() {
        sheets::register_sheet_windows();
        reports::register_report_designers();
    }
    // The session comes first because kinds() writes through it, and the kinds must be there
    // before a test opens a window, which reads its list on opening. Clearing the reports shown
    // lets the print tests count from 0.
    void init() {
        f.start();
        report::seam::clear();
        kinds();
    }
    void cleanup() { f.finish(); }

    void each_opens_from_its_tool_under_its_right_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("caption");
        QTest::newRow("biochemistry") << kBiochemistry << "t18" << "生化_自定义检验项目登记表";
        QTest::newRow("immunology") << kImmunology << "t5" << "免疫_自定义检验登记表";
    }
    void each_opens_from_its_tool_under_its_right() {
        QFETCH(QString, window);
        QFETCH(QString, right);
        QFETCH(QString, caption);
        // QVERIFY leaves the test function when it fails, so the pointer is not used below if no
        // tool leads to the window.
        const app::ToolDispatch* d = app::dispatch_for_window(window);
        QVERIFY(d);
        QCOMPARE(app::right_of_tool(d->tool), right);
        QVERIFY(!d->modal);
        auto* w = test::open<ResultSheetWindow>(window);
        QCOMPARE(w->windowTitle(), caption);
    }

    void a_new_sheet_starts_without_rows_data() { add_members(); }
    void a_new_sheet_starts_without_rows() {
        QFETCH(QString, window);
        const Member m = member(window);
        auto* w = test::open<ResultSheetWindow>(window);
        // Sorted by sound: gan, kong, wei. The kinds were inserted in another order, and the one
        // with a NULL name must be missing.
        QCOMPARE(entries(combo(w, 7)), QStringList({"肝纤维化", "空种类", "微量元素"}));  // in Chinese order
        // The caption counts only if it is the buddy of the kind box, which is what ties a label
        // to its field in Qt; the same text on another label would not do.
        bool captioned = false;
        for (QLabel* label : w->findChildren<QLabel*>())
            captioned |= label->buddy() == combo(w, 7) && label->text() == "按\"新增\"后,请选择检验项目种类:";
        QVERIFY(captioned);
        click(w, "Cmdadd");
        QCOMPARE(text1(w, 0)->text(), today_number(m.prefix, 1));
        QCOMPARE(combo(w, 7)->currentText(), QString());
        QCOMPARE(combo(w, 6)->currentText(), QString("血清"));
        QCOMPARE(test::row_count(rows_grid(w)), 0);
        QVERIFY(test::messages().isEmpty());
        // Adding must store neither rows nor header, so a sheet given up before a pick leaves
        // nothing behind.
        QCOMPARE(f.count_rows(m.rows), 0);
        QCOMPARE(f.count_rows(m.header), 0);
    }

    void picking_a_kind_gives_its_rows_and_picking_again_replaces_them_data() { add_members(); }
    // Follows a new sheet through two picks: the first stores two rows at once, the second must
    // remove them and store the one row of the other kind, and 确认 then adds the header with the
    // fee of the rows that are left.
    void picking_a_kind_gives_its_rows_and_picking_again_replaces_them() {
        QFETCH(QString, window);
        const Member m = member(window);
        const bool qualitative = window == kImmunology;
        auto* w = new_sheet(window);
        const QString number = today_number(m.prefix, 1);
        test::pick(combo(w, 7), "肝纤维化");
        QCOMPARE(grid_column(rows_grid(w), 1), QStringList({"层粘连蛋白", "透明质酸"}));  // item order
        // Stored at once, before the header.
        QCOMPARE(f.column(QString("SELECT xc || ':' || jyxm || ':' || dj FROM %1 WHERE jydh = ? ORDER BY xc").arg(m.rows),
                          {number}),
                 QStringList({"1:层粘连蛋白:15.0", "2:透明质酸:20.0"}));
        QCOMPARE(f.count_rows(m.header), 0);
        // An immunology row starts with a negative result already filled in, a biochemistry row
        // starts empty but shows its unit.
        if (qualitative) {
            QCOMPARE(grid_column(rows_grid(w), 3), QStringList({"阴性（－）", "阴性（－）"}));
        } else {
            QCOMPARE(grid_column(rows_grid(w), 4), QStringList({"ng/mL", "ng/mL"}));
            QCOMPARE(grid_column(rows_grid(w), 3), QStringList({"", ""}));
        }
        // Typed only to be lost: after the next pick the result column must show the starting
        // value again, not this one.
        test::type_cell(rows_grid(w), 0, 3, qualitative ? "阳性（＋）" : "12");

        test::pick(combo(w, 7), "微量元素");
        QCOMPARE(grid_column(rows_grid(w), 1), QStringList({"锌"}));
        QCOMPARE(grid_column(rows_grid(w), 3), QStringList({qualitative ? "阴性（－）" : ""}));
        // No WHERE here on purpose of the check: the whole table must hold just the new row, so
        // rows of the first kind left under any number would show up.
        QCOMPARE(f.column(QString("SELECT jydh || ':' || jyxm FROM %1").arg(m.rows)), QStringList({number + ":锌"}));

        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        QVERIFY(test::messages().isEmpty());
        // The fee is the sum of the prices of the rows stored, here 8 for 锌 alone, not 35 from the
        // first pick or 43 from both.
        QCOMPARE(f.scalar(QString("SELECT jyxm_ms || '|' || sfzj || '|' || hzxm FROM %1").arg(m.header)),
                 QString("微量元素|8.0|张三"));
        QCOMPARE(grid_column(day_grid(w), 0), QStringList({number}));
    }

    // Unlike on a new sheet, a pick here leaves the rows alone. The fee therefore stays 15 + 20 =
    // 35.0 although the kind named is now the one whose single item costs 8.
    void a_kind_picked_while_a_saved_sheet_is_edited_changes_only_its_name() {
        auto* w = new_sheet(kBiochemistry);
        test::pick(combo(w, 7), "肝纤维化");
        click(w, "CmdOK");
        click(w, "Cmdedit");
        test::pick(combo(w, 7), "微量元素");
        QCOMPARE(test::row_count(rows_grid(w)), 2);
        click(w, "CmdOK");
        QCOMPARE(f.scalar("SELECT jyxm_ms || '|' || sfzj FROM qt_zdy_h"), QString("微量元素|35.0"));
        QCOMPARE(f.column("SELECT jyxm FROM qt_zdy_b ORDER BY xc"), QStringList({"层粘连蛋白", "透明质酸"}));
    }

    // A saved sheet deleted at another station while it is corrected is kept as a new sheet of
    // the kind its rows are of: the next 确认 stores it whole under that kind, without a pick.
    void a_sheet_deleted_elsewhere_while_corrected_is_stored_again_under_its_kind_data() { add_members(); }
    // Two presses of 确认 are needed: the first finds the sheet gone, says so and stays in edit
    // mode, the second stores it. The corrections made before the loss, a bed and one result, must
    // both arrive in the database.
    void a_sheet_deleted_elsewhere_while_corrected_is_stored_again_under_its_kind() {
        QFETCH(QString, window);
        const Member m = member(window);
        const QString result = window == kImmunology ? "阳性（＋）" : "12";
        const QString number = today_number(m.prefix, 1);
        // The saved sheet is written straight into the tables, so that the window shows it on
        // opening without having gone through a pick of its kind. That is why the kind has to be
        // known from the sheet itself later on.
        f.exec(QString("INSERT INTO %1 (jydh, jyxm_ms, hzxm, bgrq) VALUES (?, '肝纤维化', '张三', ?)").arg(m.header),
               {number, today_at(8)});
        f.exec(QString("INSERT INTO %1 (jydh, xc, jyxm, cdz) VALUES (?, 1, '层粘连蛋白', ''), (?, 2, '透明质酸', ?)")
                   .arg(m.rows),
               {number, number, window == kImmunology ? "阴性（－）" : ""});
        auto* w = test::open<ResultSheetWindow>(window);
        QCOMPARE(text1(w, 0)->text(), number);
        click(w, "Cmdedit");
        test::type(text1(w, 4), "床12");
        test::type_cell(rows_grid(w), 0, 3, result);
        test::OtherStation other(f.database_path());
        // Both tables are emptied through the second connection while the window still shows the
        // sheet in edit mode.
        other.exec(QString("DELETE FROM %1").arg(m.rows));
        other.exec(QString("DELETE FROM %1").arg(m.header));
        click(w, "CmdOK");
        QCOMPARE(test::last_message(),
                 QString("检验单号 %1 已在其他工作站被删除；再按确认将其作为新记录存入，按取消则放弃。").arg(number));
        QVERIFY(w->in_edit_mode());
        QCOMPARE(combo(w, 7)->currentText(), QString("肝纤维化"));
        // Counted after the first 确认, so that its message is included and the second one must add
        // none.
        const int said = test::messages().size();
        click(w, "CmdOK");
        QVERIFY2(!w->in_edit_mode(), qPrintable(test::last_message()));
        QCOMPARE(test::messages().size(), said);
        // Read through the other station's connection, which shows that the sheet was really
        // committed and not just visible to the window's own connection. The number is the old
        // one.
        QCOMPARE(other.rows(QString("SELECT jydh || '|' || jyxm_ms || '|' || hzxm || '|' || bch FROM %1").arg(m.header)),
                 QStringList({number + "|肝纤维化|张三|床12"}));
        QCOMPARE(other.rows(QString("SELECT jydh || '|' || jyxm || '|' || coalesce(cdz, '') FROM %1 ORDER BY xc, jyxm")
                                .arg(m.rows)),
                 QStringList({number + "|层粘连蛋白|" + result,
                              number + "|透明质酸|" + (window == kImmunology ? "阴性（－）" : "")}));
    }

    void a_kind_without_items_cancels_the_new_sheet_data() { add_members(); }
    // The first pick stores two rows, so the pick of the empty kind has something to clean up: it
    // has to remove them, leave adding mode and lock the grid, not just show its message.
    void a_kind_without_items_cancels_the_new_sheet() {
        QFETCH(QString, window);
        const Member m = member(window);
        auto* w = new_sheet(window);
        test::pick(combo(w, 7), "肝纤维化");
        test::pick(combo(w, 7), "空种类");
        QCOMPARE(test::last_message(), m.no_items_message);
        QCOMPARE(test::messages().last().icon, dialogs::Icon::Information);
        QVERIFY(!w->in_edit_mode());
        QVERIFY(!rows_grid(w)->allow_update());
        QCOMPARE(f.count_rows(m.rows), 0);
        QCOMPARE(f.count_rows(m.header), 0);
        QCOMPARE(test::row_count(day_grid(w)), 0);
    }

    // The list was read when the window opened; a kind renamed since is refused by name, and the
    // sheet keeps the rows and the name of the kind it has.
    void a_kind_no_longer_there_is_refused_and_the_rows_stay() {
        auto* w = new_sheet(kBiochemistry);
        // Changes the table behind the open window, whose box still offers the old name. The pick
        // then looks for a name that no longer exists.
        f.exec("UPDATE SH_ZdY_XMSZ_H SET xmmc = '微量元素检验' WHERE xmbh = 'XM0002'");

        test::pick(combo(w, 7), "微量元素");  // the first pick of the window
        QCOMPARE(test::last_message(), QString("没有名为“微量元素”的检验项目种类，请重新选择。"));
        QVERIFY(w->adding());
        QCOMPARE(combo(w, 7)->currentText(), QString());
        QCOMPARE(f.count_rows("qt_zdy_b"), 0);

        // The second refusal differs from the first in what it must go back to: a kind with rows
        // instead of an empty box.
        test::pick(combo(w, 7), "肝纤维化");
        test::pick(combo(w, 7), "微量元素");
        QCOMPARE(combo(w, 7)->currentText(), QString("肝纤维化"));
        QCOMPARE(grid_column(rows_grid(w), 1), QStringList({"层粘连蛋白", "透明质酸"}));
        QCOMPARE(f.column("SELECT jyxm FROM qt_zdy_b ORDER BY xc"), QStringList({"层粘连蛋白", "透明质酸"}));
        click(w, "CmdOK");
        QCOMPARE(f.scalar("SELECT jyxm_ms FROM qt_zdy_h"), QString("肝纤维化"));
    }

    // A pick that cannot be stored (another station holds the write lock past the busy timeout)
    // leaves the sheet as it was: the box names the kind the rows are of, the rows keep what was
    // typed into them, and 确认 stores that kind with those rows.
    void a_pick_refused_while_another_station_writes_leaves_the_kind_and_rows_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("earlier");  // the kind picked before; empty: none
        QTest::addColumn<QStringList>("rows");  // jyxm:cdz of the rows shown and then stored
        for (const QString& window : {kBiochemistry, kImmunology}) {
            const QString typed = window == kImmunology ? "阳性（＋）" : "12";
            const QString untouched = window == kImmunology ? "阴性（－）" : "";
            QTest::addRow("%s first pick", qPrintable(window)) << window << "" << QStringList();
            QTest::addRow("%s pick after another", qPrintable(window))
                << window << "肝纤维化" << QStringList({"层粘连蛋白:" + typed, "透明质酸:" + untouched});
        }
    }
    void a_pick_refused_while_another_station_writes_leaves_the_kind_and_rows() {
        QFETCH(QString, window);
        QFETCH(QString, earlier);
        QFETCH(QStringList, rows);
        const Member m = member(window);
        auto* w = new_sheet(window);
        const QString number = text1(w, 0)->text();
        // The earlier pick has to come before the lock is taken, because it stores rows itself.
        if (!earlier.isEmpty()) {
            test::pick(combo(w, 7), earlier);
            test::type_cell(rows_grid(w), 0, 3, window == kImmunology ? "阳性（＋）" : "12");
        }
        // Gives each row as name:result, the same form the query on the stored rows yields further
        // down, so one expected list serves for both the screen and the database.
        const auto shown = [&] {
            QStringList out;
            for (int r = 0; r < test::row_count(rows_grid(w)); ++r)
                out << test::cell_text(rows_grid(w), r, 1) + ":" + test::cell_text(rows_grid(w), r, 3);
            return out;
        };
        QCOMPARE(shown(), rows);
        const int said = test::messages().size();

        test::OtherStation other(f.database_path());
        // Without this the pick would wait out the busy timeout before it failed.
        test::give_up_at_once_when_locked();
        other.hold_write_lock();
        // Taken after the earlier pick has stored its rows, so any difference found later comes
        // from the refused pick.
        const QStringList before = other.whole_file();
        test::pick(combo(w, 7), "微量元素");
        QCOMPARE(test::messages().size(), said + 1);
        QVERIFY2(test::last_message().contains("数据库正忙"), qPrintable(test::last_message()));
        QVERIFY(w->adding());
        QCOMPARE(combo(w, 7)->currentText(), earlier);
        QCOMPARE(shown(), rows);
        QCOMPARE(other.whole_file(), before);

        // The lock must go before 确认, which has to write. From here on the sheet has to save
        // without a further message.
        other.release();
        click(w, "CmdOK");
        QVERIFY2(!w->in_edit_mode(), qPrintable(test::last_message()));
        QCOMPARE(test::messages().size(), said + 1);
        // Where no kind was picked, the header is stored all the same with no kind name; coalesce
        // turns a NULL into the empty text the data row expects.
        QCOMPARE(other.rows(QString("SELECT coalesce(jyxm_ms, '') FROM %1 WHERE jydh = ?").arg(m.header), {number}),
                 QStringList({earlier}));
        QCOMPARE(other.rows(QString("SELECT jyxm || ':' || coalesce(cdz, '') FROM %1 WHERE jydh = ? ORDER BY xc")
                                .arg(m.rows),
                            {number}),
                 rows);
        QCOMPARE(combo(w, 7)->currentText(), earlier);
    }

    // However the box came to name another kind than the one the new sheet's rows are of (typed
    // over without a pick), 确认 refuses to store it and says why; the sheet stays as typed.
    void a_confirm_refuses_a_kind_the_rows_are_not_of_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("picked");  // the kind whose rows the sheet has; empty: none
        QTest::addColumn<QString>("typed");   // typed over the box
        QTest::addColumn<QString>("message");
        for (const QString& window : {kBiochemistry, kImmunology}) {
            QTest::addRow("%s rows of another kind", qPrintable(window))
                << window << "肝纤维化" << "微量元素"
                << "结果行是检验项目种类“肝纤维化”的项目，与“微量元素”不符，请在列表中重新选择检验项目种类。";
            QTest::addRow("%s no rows yet", qPrintable(window))
                << window << "" << "其他"
                << "检验项目种类“其他”的项目还没有加入本单，请在列表中选择检验项目种类。";
        }
    }
    // The kind in the box is typed over without a pick, so the rows stay those of the kind picked
    // before, or there are none. 确认 must notice the difference, store nothing and leave the typed
    // text standing.
    void a_confirm_refuses_a_kind_the_rows_are_not_of() {
        QFETCH(QString, window);
        QFETCH(QString, picked);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        const Member m = member(window);
        auto* w = new_sheet(window);
        if (!picked.isEmpty()) test::pick(combo(w, 7), picked);
        const QStringList rows = grid_column(rows_grid(w), 1);
        // Emptied first so that the box holds just the typed text and not the earlier name with
        // the new one added.
        combo(w, 7)->lineEdit()->clear();
        test::type(combo(w, 7), typed);
        test::OtherStation other(f.database_path());
        // Taken after the typing and before 确认, so it already includes the rows stored at the
        // pick.
        const QStringList before = other.whole_file();

        click(w, "CmdOK");
        QCOMPARE(test::last_message(), message);
        QCOMPARE(test::messages().last().icon, dialogs::Icon::Exclamation);
        QVERIFY(w->in_edit_mode());
        QCOMPARE(combo(w, 7)->currentText(), typed);
        QCOMPARE(grid_column(rows_grid(w), 1), rows);
        QCOMPARE(other.whole_file(), before);

        // The kind picked from the list is stored with its own rows.
        test::pick(combo(w, 7), "微量元素");
        // In the runs with rows of another kind the box already read 微量元素 before this pick.
        // Picking the same text again must still replace the rows, or 确认 would refuse once more.
        click(w, "CmdOK");
        QVERIFY2(!w->in_edit_mode(), qPrintable(test::last_message()));
        QCOMPARE(f.scalar(QString("SELECT jyxm_ms FROM %1").arg(m.header)), QString("微量元素"));
        QCOMPARE(f.column(QString("SELECT jyxm FROM %1").arg(m.rows)), QStringList({"锌"}));
    }

    // The sign ~ stands for NULL in the query's answer, which keeps a fee of 0 apart from no fee.
    // Biochemistry gives 0.0|~ and immunology ~|~, as neither sheet has a kind.
    void a_sheet_without_rows_costs_0_on_biochemistry_and_nothing_on_immunology_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("fee");
        QTest::newRow("biochemistry") << kBiochemistry << "0.0";
        QTest::newRow("immunology") << kImmunology << "~";
    }
    void a_sheet_without_rows_costs_0_on_biochemistry_and_nothing_on_immunology() {
        QFETCH(QString, window);
        QFETCH(QString, fee);
        const Member m = member(window);
        auto* w = new_sheet(window);
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(f.scalar(QString("SELECT coalesce(sfzj, '~') || '|' || coalesce(jyxm_ms, '~') FROM %1").arg(m.header)),
                 fee + "|~");
        QCOMPARE(f.scalar(QString("SELECT jydh FROM %1").arg(m.header)), today_number(m.prefix, 1));
    }

    // The sex is picked before the kind. 透明质酸 has no female limits, so a female patient gets the
    // general 0 to 100 and 150 is flagged; 锌 has its own, so the female range applies.
    void biochemistry_results_take_the_items_range_and_flag() {
        auto* w = new_sheet(kBiochemistry);
        test::pick(combo(w, 1), "女");
        test::pick(combo(w, 7), "肝纤维化");
        grid::Grid* g = rows_grid(w);
        test::type_cell(g, 1, 3, "150");  // 透明质酸, 0 .. 100
        QCOMPARE(test::cell_text(g, 1, 5), QString("↑"));
        QCOMPARE(test::cell_text(g, 1, 6), QString("0"));
        QCOMPARE(test::cell_text(g, 1, 7), QString("100"));
        test::type_cell(g, 0, 3, "3");  // 层粘连蛋白 has no range: open on both sides
        QCOMPARE(test::cell_text(g, 0, 5), QString(" "));
        test::pick(combo(w, 7), "微量元素");
        // The value 19 tells the two ranges apart: it lies within the general 10 to 20 but above
        // the female 18, so the arrow appears only if the female range was used.
        test::type_cell(g, 0, 3, "19");  // 锌: the female range 9 .. 18
        QCOMPARE(test::cell_text(g, 0, 5), QString("↑"));
        QCOMPARE(test::cell_text(g, 0, 7), QString("18"));
        click(w, "CmdOK");
        // The result, flag and limits are joined in this order: 19, ↑, 9, a dash, 18. The query
        // names no sheet, as the second pick has left a single row in the table.
        QCOMPARE(f.scalar("SELECT cdz || bqts || bz_st || '-' || bz_en FROM qt_zdy_b"), QString("19↑9-18"));
    }

    void the_delete_key_removes_a_row_only_while_editing_data() { add_members(); }
    // Goes through the key three times: in view mode it does nothing, while editing the row leaves
    // the screen but 取消 restores it, and only after 确认 is it gone from the database too.
    void the_delete_key_removes_a_row_only_while_editing() {
        QFETCH(QString, window);
        const Member m = member(window);
        auto* w = new_sheet(window);
        test::pick(combo(w, 7), "肝纤维化");
        click(w, "CmdOK");
        test::click_cell(rows_grid(w), 0, 1);
        test::press(rows_grid(w)->view(), Qt::Key_Delete);
        QCOMPARE(test::row_count(rows_grid(w)), 2);  // view mode: nothing goes

        click(w, "Cmdedit");
        test::click_cell(rows_grid(w), 0, 1);
        test::press(rows_grid(w)->view(), Qt::Key_Delete);
        QCOMPARE(grid_column(rows_grid(w), 1), QStringList({"透明质酸"}));
        click(w, "Cmdcancel");  // 取消 brings it back
        QCOMPARE(grid_column(rows_grid(w), 1), QStringList({"层粘连蛋白", "透明质酸"}));
        QCOMPARE(f.count_rows(m.rows), 2);

        click(w, "Cmdedit");
        test::click_cell(rows_grid(w), 0, 1);
        test::press(rows_grid(w)->view(), Qt::Key_Delete);
        click(w, "CmdOK");
        QCOMPARE(f.column(QString("SELECT jyxm FROM %1").arg(m.rows)), QStringList({"透明质酸"}));
        // The fee follows the rows: 35 less the 15 of the deleted 层粘连蛋白 leaves 20.
        QCOMPARE(f.scalar(QString("SELECT sfzj FROM %1").arg(m.header)).toDouble(), 20.0);
        QVERIFY(test::messages().isEmpty());
    }

    void the_print_is_headed_by_the_kind_title_and_marks_the_sheet_data() { add_members(); }
    // Printing has two results to check: the document, caught by the report seam, and the mark 已印,
    // which must reach both the stored header and the field on screen while the window stays on
    // the same sheet.
    void the_print_is_headed_by_the_kind_title_and_marks_the_sheet() {
        QFETCH(QString, window);
        const Member m = member(window);
        auto* w = new_sheet(window);
        test::pick(combo(w, 7), "肝纤维化");
        click(w, "CmdOK");
        click(w, "CmdPrint");
        QCOMPARE(report::seam::shown().size(), 1);
        const report::seam::Showing& shown = report::seam::shown().first();
        QCOMPARE(shown.designer, m.report);
        QCOMPARE(shown.document.pages.first().text_of("L_BT"),
                 window == kBiochemistry ? QString("肝纤维化检验报告单") : QString("过敏原检测报告单"));
        QCOMPARE(f.scalar(QString("SELECT prt FROM %1").arg(m.header)), QString("已印"));
        QCOMPARE(text1(w, 7)->text(), QString("已印"));
        QCOMPARE(text1(w, 0)->text(), today_number(m.prefix, 1));

        // A kind deleted since: the family's own title.
        f.exec(QString("DELETE FROM %1 WHERE xmmc = '肝纤维化'").arg(m.kinds));
        // The title is looked up at each print and not kept from the first one. With the kind
        // gone, both windows fall back to the same general title.
        click(w, "CmdPrint");
        QCOMPARE(report::seam::shown().size(), 2);
        QCOMPARE(report::seam::shown().last().document.pages.first().text_of("L_BT"), QString("临床化学检验报告单"));
    }

    // Checks the printed text itself by way of pdftotext, and fails rather than skips where that
    // program is missing.
    void the_biochemistry_print_follows_the_result_sheet_lines() {
        QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(), "pdftotext (poppler-utils) is needed");
        auto* w = new_sheet(kBiochemistry);
        test::pick(combo(w, 7), "肝纤维化");
        // Typed with a leading space and no 0, which must come out as 0.75. It lies within 0 to
        // 100, so no flag stands in the printed line.
        test::type_cell(rows_grid(w), 1, 3, " .75");
        click(w, "CmdOK");
        click(w, "CmdPrint");
        QCOMPARE(report::seam::shown().size(), 1);
        QStringList lines;
        for (const QString& page : test::document_pages(report::seam::shown().first().document))
            lines << test::squeezed_lines(page);
        // The 0 goes before a result written without it, as on every biochemistry sheet.
        QVERIFY2(lines.filter(QRegularExpression("^透明质酸 HA 0\\.75 ?ng/mL 0 100$")).size() == 1,
                 qPrintable(lines.join('\n')));
        QCOMPARE(lines.filter("检验项目: 肝纤维化").size(), 1);
    }

    // A number stays with the sheet once its rows are stored; before that another station may
    // take it, and the first pick then moves this sheet on to the next free number.
    void a_number_taken_before_the_first_pick_gives_way() {
        auto* w = new_sheet(kBiochemistry);
        QCOMPARE(text1(w, 0)->text(), today_number("ZB", 1));
        // Another station's new sheet stores its rows under the same number first.
        f.exec("INSERT INTO qt_zdy_b (jydh, xc, jyxm, dj) VALUES (?, 1, '别人的项目', 3)", {today_number("ZB", 1)});
        test::pick(combo(w, 7), "肝纤维化");
        QVERIFY(test::last_message().contains(today_number("ZB", 2)));
        QCOMPARE(text1(w, 0)->text(), today_number("ZB", 2));
        QCOMPARE(grid_column(rows_grid(w), 1), QStringList({"层粘连蛋白", "透明质酸"}));
        test::pick(combo(w, 7), "微量元素");  // the number is this sheet's now
        QCOMPARE(text1(w, 0)->text(), today_number("ZB", 2));
        // Only the rows under number 2 may go; the other station's row under number 1 must still
        // be there.
        click(w, "Cmdcancel");
        QCOMPARE(f.column("SELECT jydh || ':' || jyxm FROM qt_zdy_b"), QStringList({today_number("ZB", 1) + ":别人的项目"}));
    }

    // The kind's rows stored at its pick may be gone by 确认 (a restore of a backup without
    // them, another station removing them): the sheet is stored whole as the window shows it.
    void a_new_sheet_whose_rows_went_is_stored_whole_data() { add_members(); }
    void a_new_sheet_whose_rows_went_is_stored_whole() {
        QFETCH(QString, window);
        const Member m = member(window);
        const QString typed = window == kImmunology ? "阳性（＋）" : "12";
        // Here ~ stands for NULL: a biochemistry row nobody typed into is stored without a result,
        // which the grid shows as empty text.
        const QString untouched = window == kImmunology ? "阴性（－）" : "~";
        auto* w = new_sheet(window);
        const QString number = text1(w, 0)->text();
        test::pick(combo(w, 7), "肝纤维化");
        test::type_cell(rows_grid(w), 0, 3, typed);
        db::Connection other(f.database_path());
        // Removes the rows behind the window's back. There is no header yet, so 确认 has to write
        // the rows again as well as the header, and do so without a message.
        other.exec(QString("DELETE FROM %1 WHERE jydh = ?").arg(m.rows), {number});

        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        QVERIFY2(test::messages().isEmpty(), qPrintable(test::last_message()));
        QCOMPARE(f.scalar(QString("SELECT jyxm_ms || '|' || hzxm FROM %1 WHERE jydh = ?").arg(m.header), {number}),
                 QString("肝纤维化|张三"));
        QCOMPARE(f.column(QString("SELECT jyxm || ':' || coalesce(cdz, '~') FROM %1 WHERE jydh = ? ORDER BY xc")
                              .arg(m.rows),
                          {number}),
                 QStringList({"层粘连蛋白:" + typed, "透明质酸:" + untouched}));
        QCOMPARE(grid_column(rows_grid(w), 3), QStringList({typed, untouched == "~" ? "" : untouched}));
    }

    // Once the rows and the hold went (a restored backup without them) and another station took
    // the number, a kind picked again gives this sheet the next number and leaves the other
    // sheet's rows alone.
    void a_kind_picked_again_after_the_number_was_taken_leaves_the_other_sheet_alone() {
        auto* w = new_sheet(kBiochemistry);
        const QString number = today_number("ZB", 1);
        test::pick(combo(w, 7), "肝纤维化");
        db::Connection other(f.database_path());
        other.exec("DELETE FROM qt_zdy_b WHERE jydh = ?", {number});
        // Hands the hold on the number to someone else, so that the window can no longer take
        // number 1 for its own.
        other.exec("UPDATE sys_jydh_hold SET holder = 'another station' WHERE jydh = ?", {number});
        other.exec("INSERT INTO qt_zdy_b (jydh, xc, jyxm, dj) VALUES (?, 1, '别人的项目', 3)", {number});

        test::pick(combo(w, 7), "微量元素");
        QCOMPARE(text1(w, 0)->text(), today_number("ZB", 2));
        QVERIFY(test::last_message().contains(today_number("ZB", 2)));
        click(w, "CmdOK");
        // A pick replaces the rows stored before it. Had it gone by the old number alone, 别人的项目
        // would have been deleted; instead number 1 keeps that row and 锌 is stored under number 2.
        QCOMPARE(f.column("SELECT jydh || ':' || jyxm FROM qt_zdy_b ORDER BY jydh"),
                 QStringList({number + ":别人的项目", today_number("ZB", 2) + ":锌"}));
        QCOMPARE(f.column("SELECT jydh || ':' || hzxm FROM qt_zdy_h"), QStringList({today_number("ZB", 2) + ":张三"}));
    }

    // A sheet already saved under number 1 makes the new one number 2. 取消 must remove the rows
    // stored at the pick, leave those of number 1, and bring the saved sheet back on screen.
    void cancel_of_a_new_sheet_removes_its_rows_only() {
        f.exec("INSERT INTO qt_zdy_h (jydh, jyxm_ms, hzxm, bgrq) VALUES (?, '微量元素', '甲', ?)",
               {today_number("ZB", 1), today_at(8)});
        f.exec("INSERT INTO qt_zdy_b (jydh, xc, jyxm, dj) VALUES (?, 1, '锌', 8)", {today_number("ZB", 1)});
        auto* w = new_sheet(kBiochemistry);
        QCOMPARE(text1(w, 0)->text(), today_number("ZB", 2));
        test::pick(combo(w, 7), "肝纤维化");
        click(w, "Cmdcancel");
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(f.column("SELECT jydh || ':' || jyxm FROM qt_zdy_b"), QStringList({today_number("ZB", 1) + ":锌"}));
        QCOMPARE(text1(w, 1)->text(), QString("甲"));
        QCOMPARE(combo(w, 7)->currentText(), QString("微量元素"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because a class with Q_OBJECT defined in a .cpp file has no header through which moc's code
// would be built.
QTEST_MAIN(TestCustomKindSheet)
#include "tst_custom_kind_sheet.moc"

/*
 * Drives the sheet windows through their own buttons, cells and boxes, then compares the widgets
 * with what SQL finds in the tables. The fixture f gives one session and connection for seeding,
 * for the windows and for reading back; it is started before a test, or before one data row of a
 * test, and finished after it. A test seeds the antibiotic lists first, because Cmdadd copies or
 * looks up from them, then edits through the result grid and ends with CmdOK or Cmdcancel.
 * Failures are provoked by SQLite triggers, and messages, answers and report previews are caught
 * by test hooks instead of waiting for a user.
 */
#include "app/main_frm.h"
#include "common/date_text.h"
#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "platform/report/preview.h"
#include "platform/windows/windows.h"
#include "reports/register_reports.h"
#include "session_fixture.h"
#include "sheets/window_registration.h"
#include "sheets/result_sheet_window.h"
#include "sheets/sheet_catalogue.h"
#include "statement_log.h"
#include "ui_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDriver>
#include <sqlite3.h>
#include <QtTest>

using namespace vellidor;
using sheets::ResultSheetWindow;
using test::click;

namespace {

const QString kBacilli = QStringLiteral("Vs_GjYm_Djb");
const QString kOthers = QStringLiteral("Vs_QtYm_DjB");

// Builds the sheet number a window is expected to give: prefix, six digits of today's date, serial
// padded with zeros. Serial 1 ends in 0001; a serial of more than four digits would be kept whole,
// not cut.
QString today_number(const QString& prefix, int serial) {
    return prefix + QDate::currentDate().toString("yyMMdd") + QString::number(serial).rightJustified(4, '0');
}
QString today_at(int hour) { return stored_date_time_text(QDateTime(QDate::currentDate(), QTime(hour, 0))); }

// Result grid columns.
enum Column { Xc, Antibiotic, Judgement, Resistant, Susceptible, Number, Fee, Class };

// The four groups with a fixed list: window, prefix, tables.
struct Group {
    // window is the key for group_of; prefix starts the sheet number; header and result are the
    // tables a sheet is stored in; list holds the antibiotics copied into a new sheet;
    // group_header holds the fee in sfbz.
    QString window, prefix, header, result, list, group_header;
};
// Built once and returned by reference, so the references group_of hands out stay valid for the
// whole run. The mixed case of the table names does no harm, since SQLite matches them without
// regard to ASCII case; the window names are compared exactly.
const QList<Group>& fixed_groups() {
    static const QList<Group> g{
        {"Vs_GjYm_Djb", "VA", "vs_gjym_h", "vs_gjym_b", "Vs_gjym_xmSZ", "Vs_gjym_xmSZ_H"},
        {"Vs_FFXYm_DjB", "VB", "vs_ffxym_h", "vs_ffxym_b", "VS_FFXym_xmsz", "VS_FFXym_xmsz_H"},
        {"VS_CqYm_DjB", "VC", "vs_cqym_h", "vs_cqym_b", "vs_cqym_xmsz", "vs_cqym_xmsz_H"},
        {"Vs_PTYm_DjB", "VD", "vs_ptym_h", "vs_ptym_b", "VS_PTym_xmsz", "VS_PTym_xmsz_H"},
    };
    return g;
}
const Group& group_of(const QString& window) {
    for (const Group& g : fixed_groups())
        if (g.window == window) return g;
    // qFatal ends the process, which is why no value is returned after it. A window name that
    // differs only in case ends up here too.
    qFatal("no fixed group %s", qPrintable(window));
}

}  // namespace

// The susceptibility sheets: a new sheet's rows and fee from its group's list, the antibiotic
// look-up, rows added and deleted while editing, renumbering, the other organisms' rows and fee
// by the organism chosen, printing with the printed mark, and saving and deleting as one unit.
class TestSusceptibilitySheet : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    void antibiotic(const QString& list, int xc, const QString& name, const QString& klass, const QVariant& r,
                    const QVariant& s, double fee, const QString& organism = {}) {
        // The table name is placed in the text because SQL cannot bind one, while the values are
        // bound, so a quote in an antibiotic's name needs no escaping. A null breakpoint is stored
        // as NULL, and so is xmbh when no organism is given, as for the fixed groups.
        f.exec(
            QString("INSERT INTO %1 (xc, kss, ksszl, pd_st, pd_en, jydj, xmbh) VALUES (?, ?, ?, ?, ?, ?, ?)").arg(list),
            {xc, name, klass, r, s, fee, organism.isEmpty() ? QVariant() : QVariant(organism)});
    }
    // The bacilli list: places 2, 5 and 9, one row entered twice alike, and the group's fee.
    void bacilli_list() {
        // Entered as 5, 2, 9, 9, so a window that showed rows in order of entry instead of by xc
        // would fail the tests.
        antibiotic("Vs_gjym_xmSZ", 5, "头孢他啶", "头孢菌素类", "14", "18", 6);
        antibiotic("Vs_gjym_xmSZ", 2, "氨苄西林", "青霉素类", "13", "17", 4);
        antibiotic("Vs_gjym_xmSZ", 9, "庆大霉素", "氨基糖苷类", "12", "15", 5);
        antibiotic("Vs_gjym_xmSZ", 9, "庆大霉素", "氨基糖苷类", "12", "15", 5);
        // Two fee rows with different amounts: a sheet that takes 25 used the first, one that
        // takes 99 used the last.
        f.exec("INSERT INTO Vs_gjym_xmSZ_H (btmc, xmmc, sfbz, xmbh) VALUES ('杆菌', '杆菌药敏', 25, 'G')");
        f.exec("INSERT INTO Vs_gjym_xmSZ_H (btmc, xmmc, sfbz, xmbh) VALUES ('杆菌', '杆菌药敏', 99, 'G')");
    }
    // Two organisms whose lists share 青霉素 with other breakpoints; A comes first everywhere.
    void organisms() {
        f.exec("INSERT INTO Vs_QTym_xmSZ_H (xmbh, btmc, xmmc, sfbz, jm) VALUES ('XM0001', '报告', '甲菌', 30, '甲菌')");
        f.exec("INSERT INTO Vs_QTym_xmSZ_H (xmbh, btmc, xmmc, sfbz, jm) VALUES ('XM0002', '报告', '乙菌', 40, '乙菌')");
        // 丙菌 has no row in the antibiotic list below, which makes it the organism whose choice
        // cancels a new sheet.
        f.exec("INSERT INTO Vs_QTym_xmSZ_H (xmbh, btmc, xmmc, sfbz, jm) VALUES ('XM0003', '报告', '丙菌', 50, '丙菌')");
        antibiotic("Vs_QTym_xmSZ", 1, "青霉素", "青霉素类", "15", "20", 3, "XM0001");
        antibiotic("Vs_QTym_xmSZ", 2, "红霉素", "大环内酯类", "13", "23", 3, "XM0001");
        antibiotic("Vs_QTym_xmSZ", 3, "万古霉素", "糖肽类", "9", "12", 7, "XM0002");
        // Entered after place 3 though its own place is 1, so order of entry and order of place
        // differ here. Its 10 and 18 against 15 and 20 under XM0001 show at once which organism a
        // look-up used.
        antibiotic("Vs_QTym_xmSZ", 1, "青霉素", "青霉素类", "10", "18", 2, "XM0002");
    }

    static QLineEdit* text1(QWidget* w, int i) { return test::find<QLineEdit>(w, QString("Text1_%1").arg(i)); }
    static QComboBox* combo(QWidget* w, int i) { return test::find<QComboBox>(w, QString("Combo_%1").arg(i)); }
    static QPushButton* button(QWidget* w, const char* name) { return test::find<QPushButton>(w, name); }
    static grid::Grid* rows_grid(QWidget* w) { return test::find<grid::Grid>(w, "TDBGrid1"); }
    static grid::Grid* day_grid(QWidget* w) { return test::find<grid::Grid>(w, "TDBGrid3"); }
    static QStringList grid_column(grid::Grid* g, int column) {
        QStringList out;
        // While rows may be added, the grid counts one blank line for the new row, and that line
        // is left out here. Three antibiotics in edit mode give a row count of 4 and three texts.
        const int lines = test::row_count(g) - (g->allow_add_new() ? 1 : 0);
        for (int r = 0; r < lines; ++r) out << test::cell_text(g, r, column);
        return out;
    }
    static DataControl* drop_down(QWidget* w) { return w->findChild<DataControl*>("Ado_XMcX"); }
    static QStringList drop_down_names(QWidget* w) {
        QStringList out;
        db::Recordset& rs = drop_down(w)->recordset();
        // Goes by position in the recordset, so the names come out in the order the drop-down
        // query sorted them, repeats included.
        for (int r = 0; r < rs.record_count(); ++r) out << rs.value_at(r, rs.field_index("kss")).toString();
        return out;
    }
    // Index of the blank line at the end, which exists only while the sheet is edited. With three
    // rows the count is 4 and the new row is 3; in view mode the same sum would point at the last
    // stored row.
    static int new_row(QWidget* w) { return test::row_count(rows_grid(w)) - 1; }

    ResultSheetWindow* open(const QString& window) { return test::open<ResultSheetWindow>(window); }
    // The steps of SQLite's machine a statement takes to read all its rows: its work, the same
    // on any machine however loaded.
    int machine_steps(const QString& sql) {
        // The driver's QVariant holds a sqlite3 pointer, so data() points to that pointer and has
        // to be dereferenced once. The handle still belongs to the Qt connection and must not be
        // closed here. Using that connection also keeps the collations registered on it available
        // to the statement.
        sqlite3* handle = *static_cast<sqlite3* const*>(f.conn().database().driver()->handle().data());
        sqlite3_stmt* statement = nullptr;
        // A statement that does not compile gives -1, which the caller's check for a count above
        // zero turns into a failure.
        if (sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) return -1;
        // The body is empty because only the work counts, but every row has to be fetched: the
        // step counter covers just what has been run.
        while (sqlite3_step(statement) == SQLITE_ROW) {
        }
        // Read before sqlite3_finalize, which destroys the statement together with its counters.
        // The last argument 0 leaves the counter as it is instead of resetting it.
        const int steps = sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_VM_STEP, 0);
        sqlite3_finalize(statement);
        return steps;
    }
    // Returns the window still in edit mode, with nothing confirmed. For a fixed group the list
    // must be seeded beforehand, otherwise Cmdadd ends in the setup message; for the other
    // organisms the grid stays empty until Combo_7 is set.
    ResultSheetWindow* new_sheet(const QString& window, const QString& patient = "张三") {
        auto* w = open(window);
        click(w, "Cmdadd");
        test::type(text1(w, 1), patient);
        return w;
    }
    // A stored bacilli sheet of today with rows at the given places.
    void stored_bacilli_sheet(const QString& number, const QString& prt = {}) {
        // The same number goes into the header and both rows, as jydh is what ties them together.
        // An empty prt is stored as NULL, the state of a sheet not yet printed.
        f.exec(
            "INSERT INTO vs_gjym_h (jydh, jyxm_ms, hzxm, bgrq, sfzj, prt, jm) VALUES (?, '杆菌试敏', '甲', ?, 25, ?, "
            "'大肠埃希菌')",
            {number, today_at(8), prt.isEmpty() ? QVariant() : QVariant(prt)});
        f.exec(
            "INSERT INTO vs_gjym_b (jydh, xc, kss, ksszl, pd_st, pd_en, cdz) VALUES (?, 1, '氨苄西林', '青霉素类', "
            "'13', '17', 'R')",
            {number});
        f.exec(
            "INSERT INTO vs_gjym_b (jydh, xc, kss, ksszl, pd_st, pd_en, cdz) VALUES (?, 2, '头孢他啶', "
            "'头孢菌素类', '14', '18', 'S')",
            {number});
    }

private slots:
    // Qt Test runs this once, before the first init. The tests name windows and report designers
    // as strings, so both have to be registered by then.
    void initTestCase() {
        sheets::register_sheet_windows();
        reports::register_report_designers();
    }
    // Runs before every test and before every data row of one. Clearing the recorded previews lets
    // a print test expect exactly one, whatever ran earlier.
    void init() {
        f.start();
        report::seam::clear();
    }
    // Qt Test calls this after a failed test as well, so a session left in the middle of an edit
    // is still finished before the next one starts.
    void cleanup() { f.finish(); }

    // Qt Test pairs this with the slot of the same name without _data and runs that slot once for
    // each row.
    void each_sheet_opens_from_its_tool_under_its_right_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("caption");
        QTest::newRow("杆菌") << "Tool85"
                              << "Vs_GjYm_Djb"
                              << "t21"
                              << "微生物杆菌_抗生素药敏登记表";
        QTest::newRow("非发酵菌") << "Tool86"
                                  << "Vs_FFXYm_DjB"
                                  << "t24"
                                  << "非发酶_药敏报告单";
        QTest::newRow("肠球菌") << "Tool84"
                                << "VS_CqYm_DjB"
                                << "t23"
                                << "肠球药敏报告单";
        QTest::newRow("葡萄球菌") << "Tool99"
                                  << "Vs_PTYm_DjB"
                                  << "t22"
                                  << "微生物_葡萄药敏登记表";
        QTest::newRow("其它菌类") << "Tool100"
                                  << "Vs_QtYm_DjB"
                                  << "t25"
                                  << "微生物_其它药敏报告";
    }
    void each_sheet_opens_from_its_tool_under_its_right() {
        QFETCH(QString, tool);
        QFETCH(QString, window);
        QFETCH(QString, right);
        QFETCH(QString, caption);
        auto main = std::make_unique<app::MainFrm>();
        // Every right is granted and then the one under test taken away, so a refusal can only
        // come from that right. Starting from no rights at all would not tell which one the tool
        // checks.
        test::grant_every_right();
        session::shared().granted_rights.remove(right);
        main->on_tool_clicked(tool);
        QCOMPARE(windows::instance(window), nullptr);

        // Only this right changes between the two clicks, so the window that now opens shows the
        // right is sufficient as well as necessary.
        session::shared().granted_rights.insert(right);
        main->on_tool_clicked(tool);
        auto* w = qobject_cast<ResultSheetWindow*>(windows::instance(window));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->windowModality(), Qt::NonModal);
        QCOMPARE(w->parentWidget(), main.get());  // the main window's own, in front of it
        // Every group's day list shows the test number beside the name.
        QCOMPARE(day_grid(w)->view()->isColumnHidden(0), false);
        // The header of a susceptibility sheet: 采取日期, and the organism on a line of its own.
        QStringList captions;
        for (QLabel* l : w->findChildren<QLabel*>()) captions << l->text();
        QVERIFY(captions.contains("采取日期"));
        QVERIFY(captions.contains("菌    名"));
        QVERIFY(!captions.contains("送检时间"));
        // Editable, so an organism that is not in the list can be typed as free text.
        QVERIFY(combo(w, 7)->isEditable());
        // The sheet is a child of main, which is destroyed when the function returns, so the sheet
        // is closed while its parent still exists.
        w->close_by_program();
        test::close_all_windows();
    }

    // One run for each fixed group. The other organisms are not in fixed_groups, since their rows
    // and fee depend on a choice made after Cmdadd.
    void a_new_sheet_copies_its_group_list_and_takes_the_group_fee_data() {
        QTest::addColumn<QString>("window");
        for (const Group& g : fixed_groups()) QTest::newRow(qPrintable(g.window)) << g.window;
    }
    void a_new_sheet_copies_its_group_list_and_takes_the_group_fee() {
        QFETCH(QString, window);
        const Group& g = group_of(window);
        antibiotic(g.list, 5, "头孢他啶", "头孢菌素类", "14", "18", 6);
        antibiotic(g.list, 2, "氨苄西林", "青霉素类", "13", "17", 4);
        // The upper breakpoint is missing on purpose: it has to arrive in the sheet as NULL, seen
        // below as the ~ in 9:庆大霉素:氨基糖苷类:12:~.
        antibiotic(g.list, 9, "庆大霉素", "氨基糖苷类", "12", QVariant(), 5);
        antibiotic(g.list, 9, "庆大霉素", "氨基糖苷类", "12", QVariant(), 5);  // entered twice alike: one row
        antibiotic(g.list, 7, "O'Neil 素", "其它", "1", "2", 5);               // a quote is an ordinary character
        // Two fees again, 25 before 99, so the header's amount tells which row was read.
        f.exec(QString("INSERT INTO %1 (sfbz) VALUES (25)").arg(g.group_header));
        f.exec(QString("INSERT INTO %1 (sfbz) VALUES (99)").arg(g.group_header));
        auto* w = open(window);
        QVERIFY(!rows_grid(w)->allow_add_new());
        click(w, "Cmdadd");
        // Serial 1, because the header and result tables are still empty.
        const QString number = today_number(g.prefix, 1);
        QCOMPARE(text1(w, 0)->text(), number);
        QCOMPARE(combo(w, 6)->currentText(), QString("血清"));
        QCOMPARE(combo(w, 0)->currentText(), QString("岁"));
        QCOMPARE(combo(w, 1)->currentText(), QString("男"));
        QCOMPARE(text1(w, 6)->text(), QDate::currentDate().toString("yy/MM/dd"));
        QCOMPARE(combo(w, 7)->currentText(), QString());
        // The rows are in the table at once, in place order, with the list's gaps.
        QCOMPARE(grid_column(rows_grid(w), Antibiotic), QStringList({"氨苄西林", "头孢他啶", "O'Neil 素", "庆大霉素"}));
        // This runs before CmdOK, so it shows that Cmdadd itself writes the rows. coalesce turns
        // NULL into ~, since || with a NULL operand would make the whole line NULL. cdz and dj are
        // ~ throughout: a copied row has no judgement yet, and the list's fee is not copied into
        // it.
        QCOMPARE(f.column(QString("SELECT xc || ':' || kss || ':' || ksszl || ':' || pd_st || ':' || "
                                  "coalesce(pd_en, '~') || ':' || coalesce(cdz, '~') || ':' || coalesce(dj, '~') "
                                  "FROM %1 WHERE jydh = ? ORDER BY xc")
                              .arg(g.result),
                          {number}),
                 QStringList({"2:氨苄西林:青霉素类:13:17:~:~", "5:头孢他啶:头孢菌素类:14:18:~:~",
                              "7:O'Neil 素:其它:1:2:~:~", "9:庆大霉素:氨基糖苷类:12:~:~:~"}));

        test::type(text1(w, 1), "张三");
        test::type(text1(w, 5), "尿路感染");
        test::type(combo(w, 7), "大肠埃希菌");
        test::type_cell(rows_grid(w), 0, Judgement, "R");
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        // The fee is the group header's first row, not a sum of the rows.
        QCOMPARE(f.scalar(QString("SELECT jyxm_ms || '|' || hzxm || '|' || hyh || '|' || jm || '|' || sfzj FROM %1")
                              .arg(g.header)),
                 sheets::find_sheet(window)->display_name + "|张三|尿路感染|大肠埃希菌|25.0");
        // The places 2, 5, 7, 9 have become 1 to 4. The query has no condition on jydh, so a row
        // left over under another number would show up as well. In the header above, the fee is
        // 25, where adding up the four antibiotics would give 4 + 6 + 5 + 5 = 20.
        QCOMPARE(f.column(QString("SELECT xc || ':' || coalesce(cdz, '') FROM %1 ORDER BY xc").arg(g.result)),
                 QStringList({"1:R", "2:", "3:", "4:"}));
    }

    // No list is seeded here. The window has to fall back to viewing, which the enabled day list
    // shows, and must leave no header or row behind.
    void an_empty_list_gives_the_setup_message_and_stores_nothing() {
        auto* w = open("VS_CqYm_DjB");
        click(w, "Cmdadd");
        QCOMPARE(test::last_message(), QString("请在肠球药敏检验项目设置中，设置项目"));
        QCOMPARE(test::messages().last().icon, dialogs::Icon::Information);
        QVERIFY(!w->in_edit_mode());
        QVERIFY(day_grid(w)->isEnabled());
        QCOMPARE(f.count_rows("vs_cqym_h"), 0);
        QCOMPARE(f.count_rows("vs_cqym_b"), 0);
    }

    // Three cases run on one sheet: a name typed over a copied row, a name picked into a new row,
    // and a name the list lacks. The drop-down shows 庆大霉素 twice because it lists the seeded rows
    // as they stand, whereas the copied rows hold it once.
    void a_typed_or_picked_antibiotic_brings_its_breakpoints_fee_and_class() {
        bacilli_list();
        auto* w = new_sheet(kBacilli);
        const QString number = today_number("VA", 1);
        grid::Grid* g = rows_grid(w);
        // By class in Chinese order, then place.
        QCOMPARE(drop_down_names(w), QStringList({"庆大霉素", "庆大霉素", "氨苄西林", "头孢他啶"}));

        // Typed over a copied row: the list's values of the new name.
        test::type_cell(g, 0, Antibiotic, "头孢他啶");
        // text() without a row reads the current row, here still the one just typed into. It was
        // 氨苄西林 with 13 and 17, so 14 and 18 can only have come from the look-up.
        QCOMPARE(g->text(Resistant), QString("14"));
        QCOMPARE(g->text(Susceptible), QString("18"));
        QCOMPARE(g->value(Fee).toDouble(), 6.0);
        QCOMPARE(g->text(Class), QString("头孢菌素类"));
        QCOMPARE(g->text(Number), number);

        // Picked from the drop-down into a new row.
        test::pick_cell(g, new_row(w), Antibiotic, "庆大霉素");
        QCOMPARE(g->text(Antibiotic), QString("庆大霉素"));
        QCOMPARE(g->text(Resistant), QString("12"));
        QCOMPARE(g->text(Susceptible), QString("15"));
        QCOMPARE(g->text(Number), number);

        // A name the list does not hold ties the row to the sheet and nothing else.
        test::type_cell(g, new_row(w), Antibiotic, "未知素");
        QCOMPARE(g->text(Number), number);
        QCOMPARE(g->text(Resistant), QString());
        QCOMPARE(g->text(Class), QString());

        // Breakpoints are never typed.
        QVERIFY(!(g->view()->model()->flags(g->view()->model()->index(0, Resistant)) & Qt::ItemIsEditable));
        click(w, "CmdOK");
        // Three copied rows plus two added ones are numbered 1 to 5. dj is filled only where a
        // look-up took place: 6.0 for the retyped row, 5.0 for the picked one. The untouched
        // copies and the unknown name keep NULL.
        QCOMPARE(f.column("SELECT xc || ':' || kss || ':' || coalesce(pd_st, '~') || ':' || coalesce(dj, '~') "
                          "FROM vs_gjym_b WHERE jydh = ? ORDER BY xc",
                          {number}),
                 QStringList(
                     {"1:头孢他啶:14:6.0", "2:头孢他啶:14:~", "3:庆大霉素:12:~", "4:庆大霉素:12:5.0", "5:未知素:~:~"}));
        // IS NULL is asked for separately because jydh <> ? is neither true nor false for a NULL
        // jydh, and such a row would slip past the comparison.
        QCOMPARE(f.scalar("SELECT count(*) FROM vs_gjym_b WHERE jydh IS NULL OR jydh <> ?", {number}), QString("0"));
    }

    void nothing_is_looked_up_outside_the_antibiotic_column_or_in_view_mode() {
        bacilli_list();
        stored_bacilli_sheet(today_number("VA", 1));
        auto* w = open(kBacilli);
        grid::Grid* g = rows_grid(w);
        // The window has just opened and shows the stored sheet in view mode, so clicking the cell
        // must not open an editor.
        QVERIFY(edit_cell_refused(g, 0, Antibiotic));
        click(w, "Cmdedit");
        test::type_cell(g, 0, Judgement, "头孢他啶");  // Enter goes on to the next row's judgement
        QCOMPARE(test::cell_text(g, 0, Judgement), QString("头孢他啶"));
        // The judgement typed above is the name of an antibiotic in the list. A look-up started
        // from the wrong column would have changed 13 to 14 and the class to 头孢菌素类. The row is
        // given explicitly, because the current row has moved on.
        QCOMPARE(test::cell_text(g, 0, Resistant), QString("13"));
        QCOMPARE(test::cell_text(g, 0, Class), QString("青霉素类"));
    }

    // Rows are added only while a sheet is edited, and belong to it from their first cell on.
    void rows_are_added_only_while_editing_and_belong_to_the_sheet() {
        bacilli_list();
        const QString number = today_number("VA", 1);
        stored_bacilli_sheet(number);
        auto* w = open(kBacilli);
        grid::Grid* g = rows_grid(w);
        QVERIFY(!g->allow_add_new());
        QCOMPARE(test::row_count(g), 2);  // no line for a new row
        click(w, "Cmdedit");
        QVERIFY(g->allow_add_new());
        // Two stored rows plus the blank line for a new one.
        QCOMPARE(test::row_count(g), 3);
        test::type_cell(g, 2, Judgement, "S");  // a judgement first, the antibiotic later or never
        // The number is in the row after its first cell, whichever column that was; without it the
        // row could not be found again by jydh.
        QCOMPARE(g->text(Number), number);
        click(w, "CmdOK");
        QVERIFY(!g->allow_add_new());
        QCOMPARE(f.column("SELECT xc || ':' || coalesce(kss, '~') || ':' || cdz FROM vs_gjym_b WHERE jydh = ? "
                          "ORDER BY xc",
                          {number}),
                 QStringList({"1:氨苄西林:R", "2:头孢他啶:S", "3:~:S"}));
        // Counts the whole table, so it also shows that the blank line at the end of the grid was
        // not stored as a row.
        QCOMPARE(f.count_rows("vs_gjym_b"), 3);
    }

    void confirm_numbers_the_rows_in_the_order_shown() {
        bacilli_list();
        auto* w = new_sheet(kBacilli);
        grid::Grid* g = rows_grid(w);
        QCOMPARE(grid_column(g, Antibiotic), QStringList({"氨苄西林", "头孢他啶", "庆大霉素"}));  // places 2, 5, 9
        // Delete while typing into a cell takes a character, not the row.
        test::click_cell(g, 1, Judgement);
        // The Delete key has to reach the open editor, not the grid, so the editor is fetched and
        // checked before the key is sent to it.
        QWidget* editor = test::edit_cell(g);
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Delete);
        g->cancel_edit();
        // Three rows and the blank line: nothing was deleted.
        QCOMPARE(test::row_count(g), 4);
        // The Delete key removes the current row, without a question.
        test::click_cell(g, 1, Judgement);
        test::press(g->view(), Qt::Key_Delete);
        QCOMPARE(grid_column(g, Antibiotic), QStringList({"氨苄西林", "庆大霉素"}));
        QVERIFY(test::messages().isEmpty());
        // In the list 头孢他啶 has place 5, between the other two, but here it is entered last. It is
        // therefore saved as 3, after 庆大霉素: the order on screen decides, not the list's place.
        test::type_cell(g, new_row(w), Antibiotic, "头孢他啶");
        click(w, "CmdOK");
        const QString number = today_number("VA", 1);
        QCOMPARE(f.column("SELECT xc || ':' || kss FROM vs_gjym_b WHERE jydh = ? ORDER BY xc", {number}),
                 QStringList({"1:氨苄西林", "2:庆大霉素", "3:头孢他啶"}));
        // The grid has to show the new numbers too, not only the table.
        QCOMPARE(grid_column(g, Xc), QStringList({"1", "2", "3"}));

        // In view mode Delete does nothing.
        test::click_cell(g, 0, Judgement);
        test::press(g->view(), Qt::Key_Delete);
        // No blank line is counted in view mode, so 3 means all the rows are still there.
        QCOMPARE(test::row_count(g), 3);
    }

    // Cmdadd has already written the rows to the table, so cancelling must take them out again.
    // Rows left behind would also clash with the next sheet, which is given the same number.
    void cancel_of_a_new_sheet_leaves_nothing_and_the_number_is_given_again() {
        bacilli_list();
        auto* w = new_sheet(kBacilli);
        test::type_cell(rows_grid(w), 0, Judgement, "R");
        click(w, "Cmdcancel");
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(f.count_rows("vs_gjym_h"), 0);
        QCOMPARE(f.count_rows("vs_gjym_b"), 0);
        click(w, "Cmdadd");
        QCOMPARE(text1(w, 0)->text(), today_number("VA", 1));
    }

    // The organism box of a fixed group offers the names on its sheets of every year, each once,
    // in Chinese order, blank ones left out; reading them takes the same work however many years
    // of sheets hold them, and a file made before the index on the names shows the same list.
    void organism_list_is_the_names_on_every_years_sheets_data() {
        QTest::addColumn<QString>("window");
        for (const Group& g : fixed_groups()) QTest::newRow(qPrintable(g.window)) << g.window;
    }
    void organism_list_is_the_names_on_every_years_sheets() {
        QFETCH(QString, window);
        const Group& g = group_of(window);
        // Kept outside the lambda and captured by reference, so it counts on from year to year and
        // no sheet number repeats.
        int serial = 0;
        auto year_of_sheets = [&](int year) {
            // Nine sheets a year but only five names to show: one name occurs twice, and NULL, the
            // empty text and two blanks are to be left out.
            for (const QVariant& name : {QVariant("鲍曼不动杆菌"), QVariant("大肠埃希菌"), QVariant(), QVariant(""),
                                         QVariant("  "), QVariant("阿米巴"), QVariant("大肠埃希菌"), QVariant("Proteus"),
                                         QVariant("肺炎克雷伯菌")})
                f.exec(QString("INSERT INTO %1 (jydh, hzxm, bgrq, jm) VALUES (?, '甲', ?, ?)").arg(g.header),
                       {g.prefix + QString::number(++serial), QString("%1-03-12 08:00:00").arg(year), name});
        };
        year_of_sheets(2001);
        auto shown = [](QComboBox* c) {
            QStringList out;
            for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
            return out;
        };
        // The expected list, in the same pinyin collation the window should use. The window may
        // get its list by a different statement; only the outcome is compared.
        const QString every = QString("SELECT DISTINCT jm FROM %1 WHERE jm IS NOT NULL AND TRIM(jm) <> '' "
                                      "ORDER BY jm COLLATE %2")
                                  .arg(g.header, QString::fromLatin1(db::kPinyinCollation));
        // Sorted again by character code, so the contents can be checked against a literal list
        // without relying on the collation. The order itself is checked against the unsorted query
        // result.
        QStringList sorted = f.column(every);
        sorted.sort();
        QCOMPARE(sorted, QStringList({"Proteus", "大肠埃希菌", "肺炎克雷伯菌", "阿米巴", "鲍曼不动杆菌"}));

        QString listing;
        {
            // The log lives only as long as this block, so it catches what opening the window runs
            // and not the inserts before or after. If several statements match, the last one is
            // kept.
            test::StatementLog log;
            QCOMPARE(shown(combo(open(window), 7)), f.column(every));
            for (const QString& sql : log.statements())
                if (sql.contains("ORDER BY jm", Qt::CaseInsensitive)) listing = sql;
        }
        QVERIFY(!listing.isEmpty());
        // Measured while the table holds nine sheets. The same text is measured again below with
        // ninety, after 2002 to 2010 have been added.
        const int one_year = machine_steps(listing);
        for (int year = 2002; year <= 2010; ++year) year_of_sheets(year);
        QVERIFY(one_year > 0);
        // Exact equality is possible because steps are counted, not time. A listing that read
        // every sheet would take more steps for ninety sheets than for nine.
        QCOMPARE(machine_steps(listing), one_year);
        // Closed so that the next open builds a new window, which reads the names again with all
        // ten years in the table.
        test::close_all_windows();
        QCOMPARE(shown(combo(open(window), 7)), f.column(every));
        test::close_all_windows();

        // Without IF EXISTS SQLite raises an error when there is no such index, so the name built
        // here has to match the one in the schema.
        f.exec(QString("DROP INDEX ix_%1_jm").arg(g.header));
        QCOMPARE(shown(combo(open(window), 7)), f.column(every));
    }

    // The other organisms: the rows, the fee and the look-up all follow the organism chosen.
    void the_organism_chosen_gives_the_rows_fee_and_breakpoints() {
        organisms();
        auto* w = new_sheet(kOthers);
        grid::Grid* g = rows_grid(w);
        QCOMPARE(grid_column(g, Antibiotic), QStringList());  // nothing before an organism is chosen
        QVERIFY(drop_down_names(w).isEmpty());
        // Three, because 丙菌 is offered although it has no antibiotics.
        QCOMPARE(combo(w, 7)->count(), 3);

        test::pick(combo(w, 7), "甲菌");
        QCOMPARE(grid_column(g, Antibiotic), QStringList({"青霉素", "红霉素"}));
        // Typed only so that the next choice has something to discard; the judgements are compared
        // with empty texts afterwards.
        test::type_cell(g, 0, Judgement, "R");
        test::pick(combo(w, 7), "乙菌");  // replaces every row, the judgement typed too
        QCOMPARE(grid_column(g, Antibiotic), QStringList({"青霉素", "万古霉素"}));
        QCOMPARE(grid_column(g, Judgement), QStringList({"", ""}));
        // 10 is 乙菌's breakpoint for 青霉素. Had the rows been matched by antibiotic name alone, 甲菌's
        // 15 could stand here.
        QCOMPARE(grid_column(g, Resistant), QStringList({"10", "9"}));
        QCOMPARE(drop_down_names(w), QStringList({"青霉素", "万古霉素"}));  // by class, then place

        // A typed antibiotic takes the chosen organism's breakpoints, not another organism's.
        test::type_cell(g, new_row(w), Antibiotic, "青霉素");
        // The row typed in gets 10, 18 and 2, where 甲菌's entry would give 15, 20 and 3. 青霉素 is
        // already in the sheet, and a second row of it is accepted.
        QCOMPARE(g->text(Resistant), QString("10"));
        QCOMPARE(g->text(Susceptible), QString("18"));
        QCOMPARE(g->value(Fee).toDouble(), 2.0);
        test::type_cell(g, new_row(w), Antibiotic, "红霉素");  // only 甲菌 has it
        QCOMPARE(g->text(Resistant), QString());

        click(w, "CmdOK");
        const QString number = today_number("VE", 1);
        // The fee is the 40 of 乙菌, the organism chosen last, and not the 30 of the first choice.
        QCOMPARE(f.scalar("SELECT jm || '|' || sfzj || '|' || jyxm_ms FROM vs_QtYm_h WHERE jydh = ?", {number}),
                 QString("乙菌|40.0|其它药敏"));
        QCOMPARE(f.column("SELECT xc || ':' || kss || ':' || coalesce(pd_st, '~') FROM vs_QtYm_B WHERE jydh = ? "
                          "ORDER BY xc",
                          {number}),
                 QStringList({"1:青霉素:10", "2:万古霉素:9", "3:青霉素:10", "4:红霉素:~"}));
    }

    void an_organism_without_antibiotics_cancels_the_new_sheet() {
        organisms();
        auto* w = new_sheet(kOthers);
        // The choice finds no antibiotics and ends the edit by itself, without Cmdcancel. The
        // message names the setup of this group, unlike the one for the enterococci.
        test::pick(combo(w, 7), "丙菌");
        QCOMPARE(test::last_message(), QString("请在其它菌类药敏检验项目设置中，设置项目"));
        QCOMPARE(test::messages().last().icon, dialogs::Icon::Information);
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(f.count_rows("vs_QtYm_h"), 0);
        QCOMPARE(f.count_rows("vs_QtYm_B"), 0);
    }

    void editing_an_other_organism_sheet_offers_its_organisms_antibiotics() {
        organisms();
        auto* w = new_sheet(kOthers, "甲");
        test::pick(combo(w, 7), "甲菌");
        click(w, "CmdOK");
        // A second sheet for another organism is saved so that the drop-down holds 乙菌's
        // antibiotics when the first sheet is shown again. The check after Cmdedit then proves
        // that the list was loaded anew.
        click(w, "Cmdadd");
        test::type(text1(w, 1), "乙");
        test::pick(combo(w, 7), "乙菌");
        click(w, "CmdOK");
        QCOMPARE(drop_down_names(w), QStringList({"青霉素", "万古霉素"}));
        click(w, "cmdqd");
        QCOMPARE(text1(w, 1)->text(), QString("甲"));
        click(w, "Cmdedit");
        // Here 红霉素 comes first because the drop-down goes by class, 大环内酯类 before 青霉素类. In the grid
        // below 青霉素 comes first, because the rows go by place.
        QCOMPARE(drop_down_names(w), QStringList({"红霉素", "青霉素"}));
        // While a stored sheet is edited, another organism changes only its name.
        test::pick(combo(w, 7), "乙菌");
        QCOMPARE(grid_column(rows_grid(w), Antibiotic), QStringList({"青霉素", "红霉素"}));
        click(w, "CmdOK");
        // The name has become 乙菌 while the fee is still 甲菌's 30. Only the choice on a new sheet
        // replaces rows and fee.
        QCOMPARE(f.scalar("SELECT jm || '|' || sfzj FROM vs_QtYm_h WHERE hzxm = '甲'"), QString("乙菌|30.0"));
    }

    // An other-organism sheet stores nothing before 确认, so its number is checked again then.
    void an_other_organism_number_saved_meanwhile_elsewhere_moves_this_sheet() {
        organisms();
        auto* w = new_sheet(kOthers);
        test::pick(combo(w, 7), "甲菌");
        QCOMPARE(text1(w, 0)->text(), today_number("VE", 1));
        // Stands for another workstation that saves under the number this window is already
        // showing.
        f.exec("INSERT INTO vs_QtYm_h (jydh, hzxm, bgrq) VALUES (?, '别人', ?)", {today_number("VE", 1), today_at(8)});
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        QVERIFY(test::last_message().contains(today_number("VE", 2)));
        QCOMPARE(f.scalar("SELECT hzxm FROM vs_QtYm_h WHERE jydh = ?", {today_number("VE", 2)}), QString("张三"));
        // The two rows of 甲菌 have to move with the header. Rows left under the old number would be
        // counted by the next check and would belong to the other sheet.
        QCOMPARE(f.scalar("SELECT count(*) FROM vs_QtYm_B WHERE jydh = ?", {today_number("VE", 2)}), QString("2"));
        QCOMPARE(f.scalar("SELECT count(*) FROM vs_QtYm_B WHERE jydh = ?", {today_number("VE", 1)}), QString("0"));
    }

    void classes_print_in_the_order_the_list_shows() {
        bacilli_list();
        auto* w = new_sheet(kBacilli);
        // The classes as the antibiotic drop-down lists them: in Chinese order.
        QStringList listed;
        // Walks the drop-down from top to bottom and keeps a class when it is first met, so listed
        // has each class once in the order shown. The two 庆大霉素 rows thus give one 氨基糖苷类.
        db::Recordset& rs = drop_down(w)->recordset();
        for (int r = 0; r < rs.record_count(); ++r) {
            const QString klass = rs.value_at(r, rs.field_index("ksszl")).toString();
            if (!listed.contains(klass)) listed << klass;
        }
        QCOMPARE(listed, QStringList({"氨基糖苷类", "青霉素类", "头孢菌素类"}));
        click(w, "CmdOK");
        click(w, "CmdPrint");
        // A failed QCOMPARE leaves the function, so first() below is not reached with an empty
        // list.
        QCOMPARE(report::seam::shown().size(), 1);
        QCOMPARE(report::seam::shown().first().document.pages.value(0).texts_of("ksszl"), listed);
    }

    void a_sheet_is_marked_printed_only_when_its_preview_was_shown() {
        // Two sheets are stored, number 1 without rows and number 2 with two, so one window can
        // show both outcomes one after the other.
        bacilli_list();
        // A sheet without rows: no preview, no message, and no mark.
        f.exec("INSERT INTO vs_gjym_h (jydh, jyxm_ms, hzxm, bgrq) VALUES (?, '杆菌试敏', '空单', ?)",
               {today_number("VA", 1), today_at(7)});
        stored_bacilli_sheet(today_number("VA", 2));
        auto* w = open(kBacilli);
        QCOMPARE(text1(w, 1)->text(), QString("空单"));
        click(w, "CmdPrint");
        QVERIFY(report::seam::shown().isEmpty());
        QVERIFY(test::messages().isEmpty());
        // NULL is read as ~, which tells a mark that was never set from one set to an empty text.
        QCOMPARE(f.scalar("SELECT coalesce(prt, '~') FROM vs_gjym_h WHERE jydh = ?", {today_number("VA", 1)}),
                 QString("~"));

        click(w, "cmdnext");
        click(w, "CmdPrint");
        QCOMPARE(report::seam::shown().size(), 1);
        QCOMPARE(report::seam::shown().first().designer, QString("VS_gjJy_Rpt"));
        QCOMPARE(report::seam::shown().first().caption, QString("微生物_杆菌药敏感报告单"));
        QCOMPARE(report::seam::shown().first().document.pages.value(0).text_of("hzxm"), QString("甲"));
        // The mark is checked in the table and then in the window's own field, since either could
        // be updated without the other. The number is compared last: printing must leave the
        // window on the same sheet.
        QCOMPARE(f.scalar("SELECT prt FROM vs_gjym_h WHERE jydh = ?", {today_number("VA", 2)}), QString("已印"));
        QCOMPARE(text1(w, 7)->text(), QString("已印"));
        QCOMPARE(text1(w, 0)->text(), today_number("VA", 2));
    }

    void a_printed_sheet_is_changed_only_with_the_right() {
        // init has already started a session with the default rights, so it is finished first and
        // a new one started without the right to change printed sheets.
        f.finish();
        f.start({.can_edit_printed = false});
        stored_bacilli_sheet(today_number("VA", 1), "已印");
        auto* w = open(kBacilli);
        QVERIFY(!button(w, "Cmdedit")->isVisible());
        // click() on a QPushButton fires even when the button is hidden, as long as it is enabled.
        // Hiding the button is therefore not enough, and the handler has to refuse as well.
        button(w, "Cmdedit")->click();  // however the click arrives
        QVERIFY(!w->in_edit_mode());
        QVERIFY(text1(w, 7)->isReadOnly());
    }

    void a_failed_row_insert_is_reported_and_nothing_of_the_sheet_stays() {
        bacilli_list();
        // RAISE(ABORT) undoes only the statement that failed. Rows written by earlier statements
        // of the same Cmdadd would stay unless the window rolled them back, and the counts of 0
        // below check for that.
        f.exec(
            "CREATE TRIGGER refuse_row BEFORE INSERT ON vs_gjym_b WHEN NEW.kss = '头孢他啶' "
            "BEGIN SELECT RAISE(ABORT, 'row refused'); END");
        auto* w = open(kBacilli);
        click(w, "Cmdadd");
        QVERIFY(test::last_message().contains("row refused"));
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(f.count_rows("vs_gjym_b"), 0);
        QCOMPARE(f.count_rows("vs_gjym_h"), 0);
        // With the trigger gone the same window is used again. It has to give number 1 and all
        // three rows, so the failure left neither a used number nor an open edit.
        f.exec("DROP TRIGGER refuse_row");
        click(w, "Cmdadd");
        QCOMPARE(text1(w, 0)->text(), today_number("VA", 1));
        QCOMPARE(f.count_rows("vs_gjym_b"), 3);
    }

    void confirm_and_delete_land_whole_or_not_at_all() {
        bacilli_list();
        auto* w = new_sheet(kBacilli);
        const QString number = today_number("VA", 1);
        // Deletes 氨苄西林, place 2, in the grid only. The table still has it until CmdOK, which is
        // what the refused save below relies on.
        test::click_cell(rows_grid(w), 0, Judgement);
        test::press(rows_grid(w)->view(), Qt::Key_Delete);
        // Refuses the header, so that the row changes of the same save have to be given up with
        // it.
        f.exec("CREATE TRIGGER refuse_header BEFORE INSERT ON vs_gjym_h BEGIN SELECT RAISE(ABORT, 'refused'); END");
        click(w, "CmdOK");
        QVERIFY(test::last_message().contains("refused"));
        // Still in edit mode, so the user's changes are not lost and CmdOK can be pressed again.
        QVERIFY(w->in_edit_mode());
        // Neither the deletion nor the renumbering reached the table.
        QCOMPARE(f.column("SELECT xc FROM vs_gjym_b WHERE jydh = ? ORDER BY xc", {number}),
                 QStringList({"2", "5", "9"}));
        f.exec("DROP TRIGGER refuse_header");
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        // The second attempt carries out the deletion and the renumbering left over from the
        // first: places 5 and 9 are saved as 1 and 2.
        QCOMPARE(f.column("SELECT xc || ':' || kss FROM vs_gjym_b WHERE jydh = ? ORDER BY xc", {number}),
                 QStringList({"1:头孢他啶", "2:庆大霉素"}));

        f.exec("CREATE TRIGGER refuse_delete BEFORE DELETE ON vs_gjym_h BEGIN SELECT RAISE(ABORT, 'kept'); END");
        // Set before the click, because the question is asked while the click is being handled.
        // One answer serves one message, so it is set again for the second attempt.
        test::answer_next_message(dialogs::Answer::Yes);
        click(w, "Cmddelete");
        QVERIFY(test::last_message().contains("kept"));
        QCOMPARE(f.count_rows("vs_gjym_h"), 1);
        // The trigger guards the header only. If the rows were deleted in a transaction of their
        // own, they would be gone here while the header stayed.
        QCOMPARE(f.count_rows("vs_gjym_b"), 2);
        f.exec("DROP TRIGGER refuse_delete");
        test::answer_next_message(dialogs::Answer::Yes);
        click(w, "Cmddelete");
        QCOMPARE(f.count_rows("vs_gjym_h"), 0);
        QCOMPARE(f.count_rows("vs_gjym_b"), 0);
    }

    // The two rows differ in where Text1_4 comes: at the very end for the bacilli, straight after
    // Combo_3 for the staphylococci.
    void enter_walks_the_header_in_the_members_order_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("order");  // from 送检医生 Combo(3) on
        QTest::newRow("bacilli: 病床号 last")
            << kBacilli << QStringList({"Combo_3", "Text1_5", "Combo_4", "Combo_5", "Text1_6", "Combo_7", "Text1_4"});
        QTest::newRow("staphylococci") << "Vs_PTYm_DjB"
                                       << QStringList({"Combo_3", "Text1_4", "Text1_5", "Combo_4", "Combo_5", "Text1_6",
                                                       "Combo_7"});
    }
    void enter_walks_the_header_in_the_members_order() {
        QFETCH(QString, window);
        QFETCH(QStringList, order);
        const sheets::SheetSpec& spec = *sheets::find_sheet(window);
        // One stored sheet is enough for Cmdedit to have something to edit. Its number is just the
        // prefix, as the number plays no part in this test.
        f.exec(QString("INSERT INTO %1 (jydh, hzxm, bgrq) VALUES ('%2', '甲', ?)").arg(spec.header_table.text(), spec.prefix),
               {today_at(8)});
        auto* w = open(window);
        click(w, "Cmdedit");
        QWidget* at = combo(w, 3);
        QStringList walked{"Combo_3"};
        // Starts at 1 because Combo_3, the control that gets the first Enter, is already in
        // walked.
        for (int i = 1; i < order.size(); ++i) {
            test::press(at, Qt::Key_Return);
            at = QApplication::focusWidget();
            // In an editable combo box the focus lies in its inner line edit, so the loop climbs
            // to the nearest parent with one of the two name prefixes. It ends with null when the
            // focus is on none of them, and the check after it fails the test.
            while (at && !at->objectName().startsWith("Text1_") && !at->objectName().startsWith("Combo_"))
                at = at->parentWidget();
            QVERIFY(at);
            walked << at->objectName();
        }
        QCOMPARE(walked, order);
    }

private:
    // Not a slot, so Qt Test does not run it as a test. It clicks the cell and takes the absence
    // of an editor as the refusal, so the clicked cell becomes the current one either way.
    static bool edit_cell_refused(grid::Grid* g, int row, int column) {
        test::click_cell(g, row, column);
        return test::edit_cell(g) == nullptr;
    }
};

// Creates the QApplication that the widgets need and runs the private slots. The .moc include
// follows because the Q_OBJECT class is defined in a source file, where its generated code has to
// be compiled along with it.
QTEST_MAIN(TestSusceptibilitySheet)
#include "tst_susceptibility_sheet.moc"

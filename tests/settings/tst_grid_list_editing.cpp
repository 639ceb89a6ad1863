#include "platform/datacontrol/datacontrol.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "platform/windows/button_keys.h"
#include "platform/windows/windows.h"
#include "session_fixture.h"
#include "settings/window_registration.h"
#include "ui_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace vellidor;
using test::click;
using test::click_cell;

// What the grid-list windows share as users type their lists: where the cursor goes after 新增
// (修改/添置 in the panel item settings) and where the focus waits after 确认, Enter walking the
// cells, a refused cell said once, a single click opening a pick list, and pending rows written by
// 确认 alone.
class TestGridListEditing : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    static QString master() { return QStringLiteral("SH_qxjy_XMsz"); }
    static QString liver() { return QStringLiteral("SH_GGJY_XMSz"); }
    static QString rods() { return QStringLiteral("Vs_gjym_XmSz"); }
    static QString custom() { return QStringLiteral("SH_ZdY_jY_XMSZ"); }

    // The windows, each with the button that begins a row, the column of its name and its table.
    static void row_columns() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("add");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
    }
    static void windows_data(bool with_custom_kinds) {
        row_columns();
        QTest::newRow("master list") << master() << "Cmdadd" << "jyxm" << "sh_sf_ck_szb";
        QTest::newRow("panel items") << liver() << "Cmdedit" << "jyxm" << "sh_ggjy_xmsz";
        QTest::newRow("antibiotics") << rods() << "Cmdadd" << "kss" << "Vs_gjym_xmSZ";
        if (with_custom_kinds) QTest::newRow("custom kind items") << custom() << "Cmdadd" << "jyxm" << "SH_ZdY_XMSZ_B";
    }

    // The name of the row each list holds when the test begins.
    static QString stored_name(const QString& name) { return QString::fromUtf8(name == "kss" ? "青霉素" : "谷丙转氨酶"); }

    // Sees the list of the drop-down named name shown, anywhere in the program.
    struct ListShown : QObject {
        explicit ListShown(const QString& name) : name(name) { qApp->installEventFilter(this); }
        ~ListShown() override { qApp->removeEventFilter(this); }
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show)
                if (auto* combo = qobject_cast<QComboBox*>(watched->parent() ? watched->parent()->parent() : nullptr))
                    seen = seen || (combo->objectName() == name && combo->view()->isVisible());
            return false;
        }
        QString name;
        bool seen = false;
    };

    static grid::Grid* grid_of(QWidget* w) { return test::find<grid::Grid>(w, "TDBGrid1"); }

    // Keys typed where the focus is, one by one, as a user types them.
    static void type_keys(const QString& text) {
        for (const QChar c : text) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    static void enter() {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    // The window open, with its row begun; the custom kinds begin a kind, whose rows the user
    // then types on the grid's new-row line.
    QWidget* begin_row(const QString& window, const QString& add, const QString& name) {
        QWidget* w = test::open(window);
        click(w, add);
        if (window == custom()) {
            grid::Grid* g = grid_of(w);
            click_cell(g, test::row_count(g) - 1, g->column_of_field(name));
        }
        return w;
    }

    // A row begun with the name NEW, and "abc" typed into its number cell, which refuses it.
    struct RefusedCell {
        QWidget* window = nullptr;
        grid::Grid* grid = nullptr;
        int row = -1;
        int column = -1;
    };
    RefusedCell refuse_a_number(const QString& window, const QString& add, const QString& name, const QString& number) {
        RefusedCell refused;
        refused.window = begin_row(window, add, name);
        refused.grid = grid_of(refused.window);
        refused.row = refused.grid->view()->currentIndex().row();
        refused.column = refused.grid->column_of_field(number);
        type_keys("NEW");
        enter();
        test::type_cell(refused.grid, refused.row, refused.column, "abc");
        return refused;
    }
    // The refused text, still in its open cell, corrected: 确认 then stores the row as typed.
    void correct_and_store(const RefusedCell& refused, const QString& table, const QString& name, const QString& number) {
        auto* editor = qobject_cast<QLineEdit*>(refused.grid->view()->open_editor());
        QVERIFY(editor);
        QCOMPARE(editor->text(), QString("abc"));
        editor->selectAll();
        QTest::keyClicks(editor, "12");
        click(refused.window, "CmdOK");
        QVERIFY(!refused.grid->view()->is_editing());
        QCOMPARE(f.scalar(QString("SELECT COUNT(*) FROM %1 WHERE %2 = 'NEW' AND %3 = 12").arg(table, name, number)),
                 QString("1"));
    }

    int column_after(grid::Grid* g, int column) {
        for (int c = column + 1; c < g->column_count(); ++c)
            if (!g->view()->isColumnHidden(c)) return c;
        return -1;
    }

private slots:
    void initTestCase() { settings::register_settings_windows(); }
    void init() {
        f.start();
        f.exec("INSERT INTO sh_sf_ck_szb (xc, jyxm) VALUES (1, '谷丙转氨酶')");
        f.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm) VALUES (1, '谷丙转氨酶')");
        f.exec("INSERT INTO Vs_gjym_xmSZ (xc, kss) VALUES (1, '青霉素')");
        f.exec("INSERT INTO VS_KSS_XMSZ (xc, ksszl, kss) VALUES (1, '青霉素类', '青霉素')");
    }
    void cleanup() { f.finish(); }

    void adding_puts_the_cursor_in_the_name_cell_data() { windows_data(false); }
    void adding_puts_the_cursor_in_the_name_cell() {
        QFETCH(QString, window);
        QFETCH(QString, add);
        QFETCH(QString, name);
        QFETCH(QString, table);
        QWidget* w = begin_row(window, add, name);
        grid::Grid* g = grid_of(w);
        QCOMPARE(g->view()->currentIndex().column(), g->column_of_field(name));
        QCOMPARE(g->view()->currentIndex().row(), 1);  // the row after the stored one
        type_keys("ALT");
        enter();
        QVERIFY(test::messages().isEmpty());
        QCOMPARE(test::cell_text(g, 1, g->column_of_field(name)), QString("ALT"));
        QCOMPARE(test::cell_text(g, 0, g->column_of_field(name)), stored_name(name));
        click(w, "CmdOK");
        QVERIFY(test::messages().isEmpty());
        QCOMPARE(f.scalar(QString("SELECT COUNT(*) FROM %1 WHERE %2 = 'ALT'").arg(table, name)), QString("1"));
    }

    void enter_walks_the_cells_data() { windows_data(true); }
    void enter_walks_the_cells() {
        QFETCH(QString, window);
        QFETCH(QString, add);
        QFETCH(QString, name);
        QWidget* w = begin_row(window, add, name);
        grid::Grid* g = grid_of(w);
        const int first = g->column_of_field(name);
        const int second = column_after(g, first);
        const int row = g->view()->currentIndex().row();
        type_keys("ALT");
        enter();
        QCOMPARE(g->view()->currentIndex().column(), second);
        type_keys("X");
        enter();
        QCOMPARE(test::cell_text(g, row, first), QString("ALT"));
        QCOMPARE(test::cell_text(g, row, second), QString("X"));
        QCOMPARE(g->view()->currentIndex().column(), column_after(g, second));
    }

    // Tab walks the cells; Ctrl+Tab leaves the grid with what was typed taken, and the buttons
    // are reached by Tab from there: the row is confirmed by keys alone.
    void ctrl_tab_leaves_the_grid_for_the_buttons_data() { windows_data(false); }
    void ctrl_tab_leaves_the_grid_for_the_buttons() {
        QFETCH(QString, window);
        QFETCH(QString, add);
        QFETCH(QString, name);
        QFETCH(QString, table);
        windows::install_enter_on_buttons();
        QWidget* w = begin_row(window, add, name);
        grid::Grid* g = grid_of(w);
        const int row = g->view()->currentIndex().row();
        type_keys("ALT");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QVERIFY(QApplication::focusWidget());
        QVERIFY(!g->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(!g->view()->is_editing());
        QCOMPARE(test::cell_text(g, row, g->column_of_field(name)), QString("ALT"));
        auto* ok = test::find<QAbstractButton>(w, "CmdOK");
        for (int i = 0; i < 20 && QApplication::focusWidget() != ok; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ok));
        QTest::keyClick(ok, Qt::Key_Return);
        QVERIFY(test::messages().isEmpty());
        QVERIFY(!ok->isEnabled());
        QCOMPARE(f.scalar(QString("SELECT COUNT(*) FROM %1 WHERE %2 = 'ALT'").arg(table, name)), QString("1"));
        // The focus waits where the next change starts (新增, or 修改/添置 where there is none),
        // never on 返回, where the next Enter would close the window.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(test::find<QAbstractButton>(w, add)));
    }

    void enter_in_the_last_cell_goes_on_to_the_next_row() {
        f.exec("INSERT INTO sh_sf_ck_szb (xc, jyxm) VALUES (2, '谷草转氨酶')");
        QWidget* w = test::open(master());
        click(w, "Cmdedit");
        grid::Grid* g = grid_of(w);
        click_cell(g, 0, g->column_count() - 1);
        enter();
        QCOMPARE(g->view()->currentIndex().row(), 1);
        QCOMPARE(g->view()->currentIndex().column(), 0);
    }

    void a_refused_value_is_said_once_and_kept_data() { windows_data(true); }
    void a_refused_value_is_said_once_and_kept() {
        QFETCH(QString, window);
        QFETCH(QString, add);
        QFETCH(QString, name);
        QWidget* w = begin_row(window, add, name);
        grid::Grid* g = grid_of(w);
        click_cell(g, g->view()->currentIndex().row(), g->column_of_field("xc"));
        type_keys("ALT");
        enter();
        enter();
        enter();
        QCOMPARE(test::messages().size(), 1);
        QCOMPARE(test::messages().first().text, QString::fromUtf8("项次只能填数字，请重新输入！"));
        auto* editor = qobject_cast<QLineEdit*>(g->view()->open_editor());
        QVERIFY(editor);
        QCOMPARE(editor->text(), QString("ALT"));
        // Another wrong text is said again; 确认, asked for by itself, says it again too.
        type_keys("B");
        enter();
        QCOMPARE(test::messages().size(), 2);
        click(w, "CmdOK");
        QCOMPARE(test::messages().size(), 3);
        QVERIFY(grid_of(w)->view()->is_editing());
    }

    // A number cell holding a refused text keeps it, open, whatever the user does to move on: the
    // navigation buttons, a click on another row, Tab, Enter, 确认; nothing is stored without it.
    // A move says it no more; 确认 says it each time.
    void a_move_keeps_a_refused_text_data() {
        row_columns();
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("move");
        const QStringList everywhere{"click", "tab", "enter", "CmdOK"};
        const QStringList navigation{"cmdqd_0", "cmdxq", "cmdnext_1", "cmdmd"};
        for (const QString& move : navigation + everywhere) {
            QTest::addRow("master list, %s", qPrintable(move))
                << master() << "Cmdadd" << "jyxm" << "sh_sf_ck_szb" << "jydj" << move;
            QTest::addRow("antibiotics, %s", qPrintable(move))
                << rods() << "Cmdadd" << "kss" << "Vs_gjym_xmSZ" << "xc" << move;
        }
        for (const QString& move : everywhere)
            QTest::addRow("panel items, %s", qPrintable(move))
                << liver() << "Cmdedit" << "jyxm" << "sh_ggjy_xmsz" << "jydj" << move;
    }
    void a_move_keeps_a_refused_text() {
        QFETCH(QString, window);
        QFETCH(QString, add);
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(QString, table);
        QFETCH(QString, move);
        const RefusedCell refused = refuse_a_number(window, add, name, number);
        QWidget* w = refused.window;
        grid::Grid* g = refused.grid;
        const int row = refused.row;
        const int column = refused.column;
        QCOMPARE(test::messages().size(), 1);

        if (move == "click") test::click_cell(g, 0, g->column_of_field(name));
        else if (move == "tab") QTest::keyClick(g->view()->open_editor(), Qt::Key_Tab);
        else if (move == "enter") QTest::keyClick(g->view()->open_editor(), Qt::Key_Return);
        else click(w, move);
        QCoreApplication::processEvents();

        auto* editor = qobject_cast<QLineEdit*>(g->view()->open_editor());
        QVERIFY(editor);
        QCOMPARE(editor->text(), QString("abc"));
        QCOMPARE(g->view()->currentIndex(), g->view()->model()->index(row, column));
        const int said = move == "CmdOK" ? 2 : 1;
        QCOMPARE(test::messages().size(), said);
        click(w, "CmdOK");
        QVERIFY(g->view()->is_editing());
        QCOMPARE(f.count_rows(table), 1);
        QCOMPARE(test::messages().size(), said + 1);

        correct_and_store(refused, table, name, number);
        QCOMPARE(test::messages().size(), said + 1);
    }

    // 确认 refused for a cell's text says why each time it is pressed, or the user would see
    // nothing happen; moving about the grid in between does not say it again.
    void a_refused_confirm_says_why_every_time_data() {
        row_columns();
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("presses");
        for (const int presses : {2, 3}) {
            QTest::addRow("master list, %d times", presses)
                << master() << "Cmdadd" << "jyxm" << "sh_sf_ck_szb" << "jydj" << presses;
            QTest::addRow("panel items, %d times", presses)
                << liver() << "Cmdedit" << "jyxm" << "sh_ggjy_xmsz" << "jydj" << presses;
            QTest::addRow("antibiotics, %d times", presses)
                << rods() << "Cmdadd" << "kss" << "Vs_gjym_xmSZ" << "xc" << presses;
        }
    }
    void a_refused_confirm_says_why_every_time() {
        QFETCH(QString, window);
        QFETCH(QString, add);
        QFETCH(QString, name);
        QFETCH(QString, table);
        QFETCH(QString, number);
        QFETCH(int, presses);
        const RefusedCell refused = refuse_a_number(window, add, name, number);
        QWidget* w = refused.window;
        grid::Grid* g = refused.grid;
        const int row = refused.row;
        const int column = refused.column;
        QCOMPARE(test::messages().size(), 1);
        const QString why = test::messages().first().text;
        QVERIFY2(why.endsWith(QString::fromUtf8("只能填数字，请重新输入！")), qPrintable(why));
        for (int pressed = 1; pressed <= presses; ++pressed) {
            click(w, "CmdOK");
            QCOMPARE(test::messages().size(), 1 + pressed);
            QCOMPARE(test::messages().last().text, why);
            QVERIFY(g->view()->is_editing());
        }
        // Moves within the grid are refused without a word.
        test::click_cell(g, 0, g->column_of_field(name));
        QTest::keyClick(g->view()->open_editor(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCOMPARE(test::messages().size(), 1 + presses);
        QCOMPARE(g->view()->currentIndex(), g->view()->model()->index(row, column));
        click(w, "CmdOK");
        QCOMPARE(test::messages().size(), 2 + presses);
        QCOMPARE(f.count_rows(table), 1);

        correct_and_store(refused, table, name, number);
        QCOMPARE(test::messages().size(), 2 + presses);
    }

    void a_single_click_opens_the_pick_list_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("list");
        QTest::newRow("panel items") << liver() << "jyxm" << "T_down";
        QTest::newRow("antibiotics") << rods() << "kss" << "TD";
    }
    void a_single_click_opens_the_pick_list() {
        QFETCH(QString, window);
        QFETCH(QString, name);
        QFETCH(QString, list);
        QWidget* w = test::open(window);
        click(w, "Cmdedit");
        grid::Grid* g = grid_of(w);
        click_cell(g, 0, 0);
        // The list is a window of its own, which the offscreen platform gives no focus: the
        // test sees it shown rather than asking it afterwards.
        ListShown shown(list);
        click_cell(g, 0, g->column_of_field(name));
        QVERIFY(shown.seen);
    }

    // Closed by the program, as the program's end closes every window: the row never confirmed
    // is not in the table.
    void an_unconfirmed_row_is_not_written_data() {
        row_columns();
        QTest::addColumn<bool>("program_end");
        for (const bool end : {false, true}) {
            const char* how = end ? "program end" : "window closed";
            QTest::addRow("master list, %s", how) << master() << "Cmdadd" << "jyxm" << "sh_sf_ck_szb" << end;
            QTest::addRow("panel items, %s", how) << liver() << "Cmdedit" << "jyxm" << "sh_ggjy_xmsz" << end;
            QTest::addRow("antibiotics, %s", how) << rods() << "Cmdadd" << "kss" << "Vs_gjym_xmSZ" << end;
        }
    }
    void an_unconfirmed_row_is_not_written() {
        QFETCH(QString, window);
        QFETCH(QString, add);
        QFETCH(QString, name);
        QFETCH(QString, table);
        QFETCH(bool, program_end);
        QWidget* w = begin_row(window, add, name);
        type_keys("ALT");
        enter();
        QVERIFY(!w->close());  // the user's close is refused while editing
        if (program_end) windows::close_all_by_program();
        else qobject_cast<windows::WorkWindow*>(w)->close_by_program();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!windows::instance(window));
        QVERIFY(test::messages().isEmpty());
        QCOMPARE(f.column(QString("SELECT %1 FROM %2").arg(name, table)), QStringList{stored_name(name)});
    }

    // The navigation stays usable while a row is added; a move writes nothing, neither the row nor
    // a header whose fee 确认 would refuse.
    void a_move_writes_nothing_pending() {
        QWidget* w = begin_row(rods(), "Cmdadd", "kss");
        type_keys("ALT");
        enter();
        test::type(test::find<QLineEdit>(w, "Text1_3"), "abc");
        click(w, "cmdqd_0");
        click(w, "cmdmd");
        QCOMPARE(f.column("SELECT kss FROM Vs_gjym_xmSZ"), QStringList{QString::fromUtf8("青霉素")});
        QCOMPARE(f.count_rows("Vs_gjym_xmSZ_H"), 0);
        click(w, "CmdOK");
        QCOMPARE(test::messages().size(), 1);  // the fee is no number
        QCOMPARE(f.count_rows("Vs_gjym_xmSZ_H"), 0);
        QCOMPARE(f.count_rows("Vs_gjym_xmSZ"), 1);
        QVERIFY(!w->close());
    }

    void a_move_in_the_master_list_writes_nothing() {
        QWidget* w = begin_row(master(), "Cmdadd", "jyxm");
        type_keys("ALT");
        enter();
        click(w, "cmdqd_0");
        QCOMPARE(f.count_rows("sh_sf_ck_szb"), 1);
        click(w, "CmdOK");
        QCOMPARE(f.column("SELECT jyxm || '=' || xc FROM sh_sf_ck_szb ORDER BY xc"),
                 QStringList({QString::fromUtf8("谷丙转氨酶=1"), "ALT=2"}));
    }
};

QTEST_MAIN(TestGridListEditing)
#include "tst_grid_list_editing.moc"

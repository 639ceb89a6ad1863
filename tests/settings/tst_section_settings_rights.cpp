/*
 * Checks access at two levels: a tool's right decides whether its window opens, and can_edit and
 * can_delete decide what may change once it is open. For the second level the windows come from
 * the two catalogues, layout_of() finds a window's tables and columns, and seed() fills them. A
 * dump() taken before opening is then compared with one taken after the buttons, the grid, the
 * keys and the header box have been tried. The session has to be restarted with the wanted rights
 * before seeding, since the fixture starts it with its defaults.
 */
#include "app/main_frm.h"
#include "app/tool_dispatch.h"
#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/bar/bar.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "platform/windows/windows.h"
#include "session_fixture.h"
#include "settings/header_list_window.h"
#include "settings/window_registration.h"
#include "settings/section_settings_catalogue.h"
#include "ui_driver.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace vellidor;
using settings::HeaderListWindow;

namespace {

// Looks among the custom kinds first, then among the antibiotic lists, and returns the layout
// inside the entry found. An unknown name ends the program in qFatal(), so no value is needed
// after it.
const settings::HeaderListSpec& layout_of(const QString& window) {
    if (const auto* s = settings::find_custom_kind(window)) return s->layout;
    if (const auto* s = settings::find_antibiotic_list(window)) return s->layout;
    qFatal("no section settings window %s", qPrintable(window));
}

bool is_custom_kind(const QString& window) { return settings::find_custom_kind(window) != nullptr; }

}  // namespace

// The section settings windows open from their tools under their rights, and nothing in them
// changes a table without the right to edit (nor deletes without the right to delete), by any
// path: buttons shown or hidden, the grid, the Delete key or the header boxes.
class TestSectionSettingsRights : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    // Every row of the window's tables as text, to compare before and after.
    QStringList dump(const settings::HeaderListSpec& s) {
        QStringList out;
        for (const QString& table : {s.header_table.text(), s.list_table.text()}) {
            // A layout may have no header table. Its name is then empty and no query could be
            // built from it.
            if (table.isEmpty()) continue;
            QSqlQuery q = f.conn().query(QString("SELECT * FROM %1 ORDER BY rowid").arg(table));
            while (q.next()) {
                // The table's name leads each line, so equal rows of the two tables stay distinct
                // in the comparison.
                QStringList row{table};
                for (int c = 0; c < q.record().count(); ++c) row << q.value(c).toString();
                out << row.join('|');
            }
        }
        return out;
    }

    // Puts in one header row, if the layout has a header table, and two list rows. In a custom
    // kind the header and its rows share XM0001 in xmbh. In the other lists the rows carry "free",
    // which does not match the header's CODE, and the grid is still expected to show both.
    void seed(const settings::HeaderListSpec& s) {
        const bool kind = is_custom_kind(s.window);
        // The layout's second column tells which field holds the name in this table, jyxm or else
        // kss. The size is tested first so that a shorter layout is not read past its end.
        const QString name = s.columns.size() > 1 && s.columns[1].field == "jyxm" ? "jyxm" : "kss";
        if (!s.header_table.isEmpty())
            f.exec(QString("INSERT INTO %1 (xmbh, btmc, xmmc) VALUES (?, 'title', 'name')").arg(s.header_table.text()),
                   {kind ? "XM0001" : "CODE"});
        for (int i = 1; i <= 2; ++i)
            f.exec(QString("INSERT INTO %1 (xc, %2, xmbh) VALUES (?, ?, ?)").arg(s.list_table.text(), name),
                   {i, QString("row%1").arg(i), kind ? "XM0001" : "free"});
    }

private slots:
    void initTestCase() { settings::register_settings_windows(); }
    void init() { f.start(); }
    void cleanup() { f.finish(); }

    void each_window_opens_from_its_tool_under_its_right_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("right");
        QTest::newRow("biochemistry kinds") << "Tool113" << "SH_ZdY_jY_XMSZ" << "t33";
        QTest::newRow("immunology kinds") << "Tool118" << "MY_ZDy_jY_XMSZ" << "t32";
        QTest::newRow("other organisms") << "Tool106" << "Vs_QtYm_XmSz" << "t36";
        QTest::newRow("bacilli") << "Tool102" << "Vs_gjym_XmSz" << "t36";
        QTest::newRow("non-fermenters") << "Tool103" << "VS_FFX_XmSz" << "t36";
        QTest::newRow("staphylococci") << "Tool105" << "Vs_Ptym_Xmsz" << "t36";
        QTest::newRow("enterococci") << "Tool104" << "Vs_CqYm_Xmsz" << "t36";
        QTest::newRow("antibiotic master list") << "Tool70" << "Vs_YPZHSZ_RpT" << "t36";
    }
    void each_window_opens_from_its_tool_under_its_right() {
        QFETCH(QString, tool);
        QFETCH(QString, window);
        QFETCH(QString, right);
        const app::ToolDispatch* d = app::find_dispatch(tool);
        QVERIFY(d);
        QCOMPARE(QString(d->window), window);
        app::MainFrm main;
        // Every right but one is granted, so a refusal can only come from the right named in the
        // data row.
        test::grant_every_right();
        session::shared().granted_rights.remove(right);
        main.bar().action(tool)->trigger();
        QVERIFY(!windows::instance(window));
        // The same main window is used again without rebuilding its bar, so a right granted later
        // has to count at the next trigger.
        session::shared().granted_rights.insert(right);
        main.bar().action(tool)->trigger();
        auto* w = qobject_cast<HeaderListWindow*>(windows::instance(window));
        QVERIFY(w);
        QCOMPARE(w->objectName(), window);
        QVERIFY(w->isVisible());
        QVERIFY(dialogs::seam::shown().isEmpty());
        // Closes the settings window while the main window still exists, and leaves no instance
        // that the next data row could mistake for its own.
        test::close_all_windows();
    }

    void nothing_changes_without_the_right_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("can_edit");
        QTest::addColumn<bool>("can_delete");
        // The names are gathered from the catalogues, so a window added there gets its three data
        // rows without a change here. The pair with both rights is absent because changes are then
        // allowed.
        QStringList windows;
        for (const auto& s : settings::custom_kind_catalogue()) windows << s.layout.window;
        for (const auto& s : settings::antibiotic_list_catalogue()) windows << s.layout.window;
        for (const QString& w : windows) {
            QTest::addRow("%s: neither right", qPrintable(w)) << w << false << false;
            QTest::addRow("%s: delete without edit", qPrintable(w)) << w << false << true;
            QTest::addRow("%s: edit without delete", qPrintable(w)) << w << true << false;
        }
    }
    void nothing_changes_without_the_right() {
        QFETCH(QString, window);
        QFETCH(bool, can_edit);
        QFETCH(bool, can_delete);
        f.finish();
        f.start({.can_edit = can_edit, .can_delete = can_delete});
        const settings::HeaderListSpec& spec = layout_of(window);
        seed(spec);
        // Taken after seeding and before the window opens, so that a write made by merely opening
        // it would show as a difference.
        const QStringList before = dump(spec);
        auto* w = test::open<HeaderListWindow>(window);
        grid::Grid* g = w->grid();
        const int name = g->column_of_field(spec.columns[1].field);

        QCOMPARE(w->button("Cmdadd")->isVisible(), can_edit);
        QCOMPARE(w->button("Cmdedit")->isVisible(), can_edit);
        QVERIFY(!w->button("Cmddelete")->isVisible());
        QCOMPARE(test::row_count(g), 2);  // no new-row line to type a row into

        // The handlers ask the rights themselves, whatever button reaches them.
        test::answer_next_message(dialogs::Answer::Yes);
        // A Yes has been prepared above. If the handler went as far as asking, the deletion would
        // be accepted and the dump below would differ.
        w->button("Cmddelete")->click();
        if (!can_edit) {
            w->button("Cmdadd")->click();
            w->button("Cmdedit")->click();
            QVERIFY(!w->in_edit_mode());
        }
        QCOMPARE(dump(spec), before);
        // In view mode neither the grid nor the header boxes take a change.
        test::type_cell(g, 0, name, "changed");
        test::select_row(g, 1);
        test::press(g->view(), Qt::Key_Delete);
        // Not every layout has this header box. Where it exists it shows btmc, seeded as "title",
        // and typing must leave that text as it was.
        if (QLineEdit* title = w->box(1)) {
            test::type(title, "changed");
            QCOMPARE(title->text(), QString("title"));
        }
        QCOMPARE(test::row_count(g), 2);
        if (can_edit) {
            // Editing, the rows change but none is deleted: neither by the key nor by the grid.
            test::find<QPushButton>(w, "Cmdedit")->click();
            QVERIFY(w->in_edit_mode());
            QVERIFY(!g->allow_delete());
            // The key is tried in two situations, with one cell current and with a whole row
            // selected, since a grid may treat them differently.
            test::click_cell(g, 1, name);
            test::press(g->view(), Qt::Key_Delete);
            test::select_row(g, 0);
            test::press(g->view(), Qt::Key_Delete);
            QCOMPARE(test::row_count(g), 3);  // two rows and the new-row line
            test::click(w, "CmdOK");
            QVERIFY(!w->in_edit_mode());
        }
        w->close();
        // The edit was confirmed without a change, so even CmdOK and closing must leave every
        // column of every row as seeded, the numbers 1 and 2 included.
        QCOMPARE(dump(spec), before);
        QVERIFY(test::messages().isEmpty());
    }
};

QTEST_MAIN(TestSectionSettingsRights)
#include "tst_section_settings_rights.moc"

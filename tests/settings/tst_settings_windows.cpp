/*
 * Runs one scenario over the windows of three catalogues, taking table, captions and columns from
 * each window's spec. After the common checks the navigates flag picks one of two ways of working.
 * Master lists add a row with Cmdadd and delete in view mode, keeping their numbers, while the
 * other lists delete within an edit and are renumbered by CmdOK. The last test covers a window
 * whose table is missing.
 */
#include "platform/datacontrol/datacontrol.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "platform/windows/windows.h"
#include "session_fixture.h"
#include "settings/item_list_catalogue.h"
#include "settings/item_list_window.h"
#include "settings/window_registration.h"
#include "ui_driver.h"

#include <QLabel>
#include <QtTest>

using namespace vellidor;
using settings::ItemListSpec;
using test::click;
using test::click_cell;
using test::type_cell;

// Every item-list window opens by its name, shows its table's rows under its captions, and keeps
// them through edit, confirm, cancel, delete and the navigation buttons.
class TestSettingsWindows : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    // Sorted by xc and not by rowid, so the result also depends on the numbers the window has
    // given out.
    QStringList names(const ItemListSpec& s) {
        return f.column(QString("SELECT jyxm FROM %1 ORDER BY xc").arg(s.table.text()));
    }

private slots:
    void initTestCase() { settings::register_settings_windows(); }
    void init() { f.start(); }
    void cleanup() { f.finish(); }

    void every_window_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("navigates");
        for (const ItemListSpec& s : settings::item_settings_catalogue()) QTest::newRow(qPrintable(s.window)) << s.window << false;
        for (const ItemListSpec& s : settings::simple_item_list_catalogue()) QTest::newRow(qPrintable(s.window)) << s.window << false;
        // Only the master lists are marked as navigating; the flag also selects their separate add
        // and delete steps below.
        for (const ItemListSpec& s : settings::master_item_list_catalogue()) QTest::newRow(qPrintable(s.window)) << s.window << true;
    }
    void every_window() {
        QFETCH(QString, window);
        QFETCH(bool, navigates);
        const ItemListSpec* spec = settings::find_item_list(window);
        QVERIFY(spec);
        for (int i = 1; i <= 3; ++i)
            f.exec(QString("INSERT INTO %1 (xc, jyxm) VALUES (?, ?)").arg(spec->table.text()), {i, QString("item%1").arg(i)});

        QVERIFY(windows::is_registered(window));
        auto* w = test::open<settings::ItemListWindow>(window);
        QVERIFY(w);
        // Opening the name a second time must return the window already open. The cast gives both
        // sides the same pointer type, which QCOMPARE requires.
        QCOMPARE(windows::open_window(window, false), static_cast<QWidget*>(w));  // one instance
        QCOMPARE(w->objectName(), window);
        QCOMPARE(w->windowTitle(), spec->caption);
        QCOMPARE(w->grid()->caption(), spec->grid_caption);
        QVERIFY(w->grid()->caption_bar()->isVisible());
        QCOMPARE(w->grid()->objectName(), QString("TDBGrid1"));
        QCOMPARE(w->data()->objectName(), spec->data_control);
        auto* model = w->grid()->view()->model();
        QCOMPARE(model->columnCount(), spec->columns.size());
        for (int c = 0; c < spec->columns.size(); ++c)
            QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), spec->columns[c].caption);
        // Rows count from zero, so index 2 is the third seeded row, item3.
        QCOMPARE(w->grid()->display_text(2, w->grid()->column_of_field("jyxm")), QString("item3"));
        const int name = w->grid()->column_of_field("jyxm");

        if (navigates) {
            // The steps depend on each other: from the last row, 2, one back to 1, then to the
            // first, 0, and one forward to 1, the row that is renamed next.
            click(w, "cmdmd");
            QCOMPARE(w->grid()->current_row(), 2);
            click(w, "cmdxq");
            QCOMPARE(w->grid()->current_row(), 1);
            click(w, "cmdqd_0");
            QCOMPARE(w->grid()->current_row(), 0);
            click(w, "cmdnext_1");
            QCOMPARE(w->grid()->current_row(), 1);
            click(w, "Cmdedit");
            type_cell(w->grid(), 1, name, "renamed");
            click(w, "CmdOK");
            QCOMPARE(names(*spec), QStringList({"item1", "renamed", "item3"}));
            click(w, "Cmdadd");
            type_cell(w->grid(), 3, name, "added");
            click(w, "CmdOK");
            QCOMPARE(names(*spec), QStringList({"item1", "renamed", "item3", "added"}));
            QCOMPARE(f.scalar(QString("SELECT xc FROM %1 WHERE jyxm = 'added'").arg(spec->table.text())), QString("4"));
            // A cancelled add leaves the window in view mode, which Cmddelete needs here. The
            // click then makes item1 current, so it is the row that goes.
            click(w, "Cmdadd");
            type_cell(w->grid(), 4, name, "dropped");
            click(w, "Cmdcancel");
            click_cell(w->grid(), 0, name);
            click(w, "Cmddelete");
            QCOMPARE(names(*spec), QStringList({"renamed", "item3", "added"}));
        } else {
            click(w, "Cmdedit");
            type_cell(w->grid(), 1, name, "renamed");
            click_cell(w->grid(), 0, name);
            // Pressed while still in edit mode, where a master list would refuse it. Leaving row 1
            // first must not lose its new name.
            click(w, "Cmddelete");
            click(w, "CmdOK");
            QCOMPARE(names(*spec), QStringList({"renamed", "item3"}));
            // Deleting item1 leaves the numbers 2 and 3, and CmdOK closes the gap to 1 and 2.
            QCOMPARE(f.column(QString("SELECT xc FROM %1 ORDER BY xc").arg(spec->table.text())), QStringList({"1", "2"}));
        }
        QVERIFY(dialogs::seam::shown().isEmpty());
        click(w, "Cmdreturn");
        // An object passed to deleteLater() is destroyed only when its event is delivered, and no
        // event loop runs between these lines. Without this call the closed window could still be
        // found.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!windows::instance(window));
    }

    void a_window_whose_list_cannot_be_read_says_so_and_does_not_open() {
        // The table has to be gone before the window is opened. The failure must then show in
        // three ways: no window returned, exactly one message, and no half-opened instance left
        // under the name.
        f.exec("DROP TABLE sh_sf_ck_szb");
        QVERIFY(!windows::open_window("SH_GGJY_XMSz", false));
        QCOMPARE(dialogs::seam::shown().size(), 1);
        QVERIFY(!windows::instance("SH_GGJY_XMSz"));
    }
};

QTEST_MAIN(TestSettingsWindows)
#include "tst_settings_windows.moc"

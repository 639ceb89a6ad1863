#include "app/main_frm.h"
#include "app/main_tools.h"
#include "app/rights.h"
#include "app/tool_dispatch.h"
#include "app/window_catalogue.h"
#include "common/session.h"
#include "platform/windows/windows.h"
#include "session_fixture.h"
#include "settings/item_list_catalogue.h"
#include "settings/section_settings_catalogue.h"
#include "sheets/sheet_catalogue.h"
#include "ui_driver.h"

#include <QSet>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>

using namespace vellidor;

namespace {

// The windows that do not place themselves over the work area: the dialogs at the screen's centre
// and the reference editors with a placement of their own.
const QSet<QString> kPlacedElsewhere{"Sys_XTYh", "frmSplash", "sys_bmsz",     "Sys_YYsz",   "sys_gzry",
                                     "sys_ylmc", "frmAbout",  "frmODBCLogon", "sYS_ReS_BaK"};

// What a window's own catalogue row takes off the work area's height; a window without such a
// row takes the usual 400 twips.
int height_cut_of(const QString& window) {
    if (const auto* s = sheets::find_sheet(window)) return s->height_cut_twips;
    if (const auto* l = settings::find_item_list(window)) return l->height_cut_twips;
    if (const auto* k = settings::find_custom_kind(window)) return k->layout.height_cut_twips;
    if (const auto* a = settings::find_antibiotic_list(window)) return a->layout.height_cut_twips;
    return 400;
}

}  // namespace

class TestToolDispatch : public QObject {
    Q_OBJECT

    test::SessionFixture f;

private slots:
    void initTestCase() { app::register_all_windows(); }
    void init() {
        f.start();
        for (int i = 1; i <= 44; ++i) session::shared().granted_rights.insert(QString("t%1").arg(i));
    }
    void cleanup() { f.finish(); }

    void each_name_is_compared_once() {
        QSet<QString> names;
        for (const auto& d : app::tool_dispatch()) {
            QVERIFY2(!names.contains(d.tool), d.tool);
            names.insert(d.tool);
            QCOMPARE(app::find_dispatch(d.tool), &d);
        }
        QCOMPARE(names.size(), 77);
    }

    // The dispatch and the windows the program registers agree: a click on each tool opens the
    // window its row names, as modal as the row says; a work window is as high as its own
    // catalogue row says.
    void each_tool_opens_its_window_data() {
        QTest::addColumn<QString>("tool");
        for (const auto& d : app::tool_dispatch())
            if (!d.is_exit()) QTest::newRow(d.tool) << QString::fromLatin1(d.tool);
    }
    void each_tool_opens_its_window() {
        QFETCH(QString, tool);
        const app::ToolDispatch* d = app::find_dispatch(tool);
        QVERIFY(d);
        const QString window = QString::fromLatin1(d->window);
        QCOMPARE(app::dispatch_for_window(window), d);
        QVERIFY2(windows::is_registered(window), d->window);
        app::MainFrm main;
        main.resize(1600, 1000);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.on_tool_clicked(tool);
        QWidget* w = windows::instance(window);
        QVERIFY2(w, qPrintable(tool + ": " + test::last_message()));
        QCOMPARE(w->objectName(), window);
        QCOMPARE(w->windowModality(), d->modal ? Qt::ApplicationModal : Qt::NonModal);
        // Owned by the main window, in front of it, whatever of the main window is used next.
        QVERIFY(w->isWindow());
        QCOMPARE(w->parentWidget(), &main);
        QVERIFY(w->windowHandle());
        QCOMPARE(w->windowHandle()->transientParent(), main.windowHandle());
        if (kPlacedElsewhere.contains(window)) return;
        QCOMPARE(w->height(), windows::work_area().height() - windows::twips_to_pixels(height_cut_of(window)));
    }

    // An owned window is still the one instance of its name, keeps its close guard, closes with
    // the others by the program, and goes with the main window.
    void an_owned_window_keeps_its_instance_and_its_guard() {
        f.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, bsfh, jydj, dw, ts_yj) VALUES (1, '总蛋白', '总', 10, 'g/L', '正常')");
        auto* main = new app::MainFrm;
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        main->on_tool_clicked("Tool11");
        QPointer<QWidget> sheet = windows::instance("SH_GGJY_DJb");
        QVERIFY(sheet);
        QCOMPARE(sheet->parentWidget(), main);
        main->on_tool_clicked("Tool11");
        QCOMPARE(windows::instance("SH_GGJY_DJb"), sheet.data());
        test::click(sheet, "Cmdadd");
        QVERIFY2(!sheet->close(), qPrintable(test::last_message()));
        QCOMPARE(windows::windows_in_edit_mode().size(), 1);
        windows::close_all_by_program();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!sheet);
        QVERIFY(main->isVisible());

        main->on_tool_clicked("Tool11");
        sheet = windows::instance("SH_GGJY_DJb");
        QVERIFY(sheet && sheet->isVisible());
        delete main;
        QVERIFY(!sheet);
        QCOMPARE(windows::instance("SH_GGJY_DJb"), nullptr);
    }

    void eleven_windows_are_modal_and_one_name_is_the_exit() {
        QStringList modal;
        QStringList exits;
        for (const auto& d : app::tool_dispatch()) {
            if (d.modal) modal << d.tool;
            if (d.is_exit()) exits << d.tool;
        }
        QCOMPARE(modal, QString("Tool5 Tool55 Tool6 Tool57 Tool54 Tool56 Tool58 Tool8 Tool14 Tool50 Tool51").split(' '));
        QCOMPARE(exits, QStringList{"Tool19"});
    }

    void names_match_exactly() {
        QVERIFY(app::find_dispatch("Tool11"));
        QCOMPARE(app::find_dispatch("tool11"), nullptr);
        QCOMPARE(app::find_dispatch("Tool11 "), nullptr);
        QCOMPARE(app::find_dispatch("Tool7"), nullptr);
        QCOMPARE(app::find_dispatch("Tool23"), nullptr);
        QCOMPARE(app::find_dispatch("Tool0"), nullptr);
    }

    void every_name_is_a_tool_of_the_main_bar() {
        QSet<QString> buttons;
        for (const auto& t : app::main_tools())
            if (t.kind == bar::ToolKind::Button) buttons.insert(t.name);
        for (const auto& d : app::tool_dispatch()) QVERIFY2(buttons.contains(d.tool), d.tool);
        // Eight tools are known to no row: the two help tools, online service, the clock and the
        // four status panes.
        QCOMPARE(buttons.size(), 77 + 8);
    }

    // Every tool a right switches off at login is a name of the dispatch, governed by that one
    // right; the dispatch's other names are the tools open to every user.
    void each_dispatched_tool_has_at_most_one_right() {
        QSet<QString> governed;
        int flags = 0;
        for (const auto& rule : app::right_rules()) {
            if (rule.effect != app::RightEffect::Tools) {
                ++flags;
                continue;
            }
            for (const QString& t : rule.tools) {
                QVERIFY2(app::find_dispatch(t), qPrintable(t));
                QVERIFY2(!governed.contains(t), qPrintable(t));
                governed.insert(t);
                QCOMPARE(app::right_of_tool(t), rule.column);
            }
        }
        QCOMPARE(flags, 3);
        QCOMPARE(governed.size(), 67);
        QStringList open_to_all;
        for (const auto& d : app::tool_dispatch())
            if (app::right_of_tool(d.tool).isEmpty()) open_to_all << d.tool;
        QCOMPARE(open_to_all,
                 QString("Tool5 Tool19 Tool6 Tool57 Tool56 Tool58 Tool78 Tool59 Tool61 Tool60").split(' '));
    }

    void the_rights_are_applied_in_their_order() {
        QStringList order;
        for (const auto& rule : app::right_rules()) order << rule.column;
        QStringList expected;
        for (int i = 1; i <= 40; ++i) expected << QString("t%1").arg(i);
        expected << "t42" << "t41" << "t43" << "t44";
        QCOMPARE(order, expected);
        QCOMPARE(app::right_rules().last().tools, (QStringList{"Tool127", "Tool126"}));
    }

    void a_right_is_granted_only_by_true_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("granted");
        QTest::newRow("True") << QVariant("True") << true;
        QTest::newRow("blanks around") << QVariant("  True ") << true;
        QTest::newRow("False") << QVariant("False") << false;
        QTest::newRow("small letters") << QVariant("true") << false;
        QTest::newRow("missing") << QVariant() << false;
        QTest::newRow("empty") << QVariant("") << false;
        QTest::newRow("one") << QVariant(1) << false;
    }
    void a_right_is_granted_only_by_true() {
        QFETCH(QVariant, stored);
        QFETCH(bool, granted);
        QCOMPARE(app::right_granted(stored), granted);
    }
};

QTEST_MAIN(TestToolDispatch)
#include "tst_tool_dispatch.moc"

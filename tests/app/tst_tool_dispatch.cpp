#include "app/main_frm.h"
#include "app/main_tools.h"
#include "app/rights.h"
#include "app/tool_dispatch.h"
#include "app/window_catalogue.h"
#include "common/session.h"
#include "platform/windows/windows.h"
#include "session_fixture.h"
#include "reference/reference_editor_config.h"
#include "settings/item_list_catalogue.h"
#include "settings/section_settings_catalogue.h"
#include "sheets/sheet_catalogue.h"
#include "ui_driver.h"
#include "waits.h"

#include <QHash>
#include <QScreen>
#include <QSet>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <optional>

using namespace vellidor;

namespace {

using windows::twips_to_pixels;

// What a window's own catalogue row takes off the work area's height, or nothing when no
// catalogue row places the window.
std::optional<int> height_cut_of(const QString& window) {
    if (const auto* s = sheets::find_sheet(window)) return s->height_cut_twips;
    if (const auto* l = settings::find_item_list(window)) return l->height_cut_twips;
    if (const auto* k = settings::find_custom_kind(window)) return k->layout.height_cut_twips;
    if (const auto* a = settings::find_antibiotic_list(window)) return a->layout.height_cut_twips;
    return std::nullopt;
}

// The reference editor's row of the window, or nullptr.
const reference::ReferenceEditorConfig* reference_row_of(const QString& window) {
    for (reference::ReferenceEditor member : reference::reference_editors())
        if (reference::reference_editor_config(member).window_name == window) return &reference::reference_editor_config(member);
    return nullptr;
}

// Placed over the work area: 30 twips in, 300 down, 60 narrower and height_cut lower than it.
bool over_work_area(const QWidget* w, int height_cut) {
    const QRect area = windows::work_area();
    return w->geometry() == QRect(area.left() + twips_to_pixels(30), area.top() + twips_to_pixels(300),
                                  area.width() - twips_to_pixels(60), area.height() - twips_to_pixels(height_cut));
}

// Placed as a reference editor: its frame 15 twips into the work area and 30 narrower, its top two
// and a half tool-bar heights less 50 twips below the top of the screen.
bool as_reference_editor(const QWidget* w) {
    const QRect area = windows::work_area();
    const int top = w->screen()->availableGeometry().top() + twips_to_pixels(windows::tool_bar_height_twips() * 5 / 2 - 50);
    return w->frameGeometry().topLeft() == QPoint(area.left() + twips_to_pixels(15), top) &&
           w->width() == area.width() - twips_to_pixels(30);
}

// Centred on its screen, to within the frame the window system adds once the window is shown.
bool centred(const QWidget* w) {
    const QPoint off = w->frameGeometry().center() - w->screen()->availableGeometry().center();
    return std::abs(off.x()) <= 4 && std::abs(off.y()) <= 4;
}

// Where the window is, for a failure's message.
QByteArray where(const QWidget* w) {
    const QRect g = w->frameGeometry();
    return QStringLiteral("%1 at %2,%3 %4x%5 (work area %6,%7 %8x%9)")
        .arg(w->objectName())
        .arg(g.x())
        .arg(g.y())
        .arg(g.width())
        .arg(g.height())
        .arg(windows::work_area().x())
        .arg(windows::work_area().y())
        .arg(windows::work_area().width())
        .arg(windows::work_area().height())
        .toUtf8();
}

// Every right of the table that switches tools off.
QStringList tool_rights() {
    QStringList out;
    for (const auto& rule : app::right_rules())
        if (rule.effect == app::RightEffect::Tools) out << rule.column;
    return out;
}

// The tools some right of the table governs.
QSet<QString> governed_tools() {
    QSet<QString> out;
    for (const auto& rule : app::right_rules())
        for (const QString& t : rule.tools) out.insert(t);
    return out;
}

}  // namespace

class TestToolDispatch : public QObject {
    Q_OBJECT

    test::SessionFixture f;

private slots:
    void initTestCase() { app::register_all_windows(); }
    void init() {
        f.start();
        test::grant_every_right();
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
        QVERIFY(QTest::qWaitForWindowExposed(&main, test::kWait));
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
        // Placed as its catalogue row says; a window without such a row places itself by its
        // class, over the work area or centred on the screen.
        if (const auto* row = reference_row_of(window))
            QVERIFY2(row->reference_placement ? as_reference_editor(w) : over_work_area(w, 400), where(w));
        else if (const auto cut = height_cut_of(window))
            QVERIFY2(over_work_area(w, *cut), where(w));
        else
            QVERIFY2(over_work_area(w, 400) || centred(w), where(w));
    }

    // An owned window is still the one instance of its name, keeps its close guard, closes with
    // the others by the program, and goes with the main window.
    void an_owned_window_keeps_its_instance_and_its_guard() {
        f.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, bsfh, jydj, dw, ts_yj) VALUES (1, '总蛋白', '总', 10, 'g/L', '正常')");
        auto* main = new app::MainFrm;
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main, test::kWait));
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

    // Every tool a right governs is a name of the dispatch, and no tool has two rights.
    void each_governed_tool_is_dispatched_and_has_one_right() {
        QHash<QString, QStringList> rights_of;
        for (const auto& rule : app::right_rules())
            for (const QString& t : rule.tools) rights_of[t] << rule.column;
        QStringList twice;
        for (auto it = rights_of.cbegin(); it != rights_of.cend(); ++it) {
            QVERIFY2(app::find_dispatch(it.key()), qPrintable(it.key()));
            if (it.value().size() > 1) twice << it.key() + ": " + it.value().join(' ');
        }
        QCOMPARE(twice, QStringList());
    }

    // A right refused alone at login switches off its own tools on the main window's bar, and a
    // click on one of them opens nothing; every other tool stays on.
    void a_refused_right_switches_off_its_tools_alone_data() {
        QTest::addColumn<QString>("right");
        for (const QString& right : tool_rights()) QTest::newRow(qPrintable(right)) << right;
    }
    void a_refused_right_switches_off_its_tools_alone() {
        QFETCH(QString, right);
        QSet<QString> granted;
        QStringList refused_tools;
        for (const auto& rule : app::right_rules()) {
            if (rule.column == right) refused_tools = rule.tools;
            else granted.insert(rule.column);
        }
        app::MainFrm main;
        app::apply_rights(main.bar(), granted);
        QStringList off;
        for (const auto& d : app::tool_dispatch())
            if (!main.bar().is_enabled(d.tool)) off << d.tool;
        off.sort();
        refused_tools.sort();
        QCOMPARE(off, refused_tools);
        for (const QString& tool : refused_tools) {
            main.on_tool_clicked(tool);
            QVERIFY2(!windows::instance(app::find_dispatch(tool)->window), qPrintable(tool));
        }
    }

    // With no right granted, the tools no right governs stay on and each opens its window.
    void the_tools_no_right_governs_are_open_to_every_user_data() {
        QTest::addColumn<QString>("tool");
        const QSet<QString> governed = governed_tools();
        for (const auto& d : app::tool_dispatch())
            if (!d.is_exit() && !governed.contains(d.tool)) QTest::newRow(d.tool) << QString::fromLatin1(d.tool);
    }
    void the_tools_no_right_governs_are_open_to_every_user() {
        QFETCH(QString, tool);
        app::MainFrm main;
        main.resize(1600, 1000);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main, test::kWait));
        app::apply_rights(main.bar(), {});
        QVERIFY(main.bar().is_enabled(tool));
        main.on_tool_clicked(tool);
        QVERIFY2(windows::instance(app::find_dispatch(tool)->window), qPrintable(tool + ": " + test::last_message()));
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

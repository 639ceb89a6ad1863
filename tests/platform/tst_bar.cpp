/*
 * Builds a small main window with each kind of band, then works it by mouse and keyboard as a user
 * would. bands() and tools() describe the window, init() makes it anew before each test and each
 * data row, and cleanup() takes it down, so no state passes from one test to the next. Most tests
 * watch the tool_clicked signal, whose first argument is the tool's name, or follow the keyboard
 * focus from stop to stop. The focus tests must first wait until the window is active, because
 * without an active window no widget holds the focus.
 */
#include "platform/bar/bar.h"
#include "platform/windows/windows.h"
#include "waits.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QSet>

using namespace vellidor;
using bar::BandKind;
using bar::ToolKind;

namespace {

// The drop-down bands are opened by menu titles that name them in tools(), and the section bands
// become the pages of the side bar in the order written here. Several tests count on that order
// and on there being two sections.
QList<bar::BandSpec> bands() {
    return {
        {"Band1", BandKind::MenuBar, {}},
        {"Band2", BandKind::DropDown, {}},
        {"Band3", BandKind::DropDown, {}},
        {"Band7", BandKind::ToolBar, {}},
        {"Band8", BandKind::SideBar, {}},
        {"ChildBand1", BandKind::Section, "免疫检验"},
        {"ChildBand2", BandKind::Section, "系统设置"},
        {"Band9", BandKind::StatusBar, {}},
    };
}

// The last field of a menu title is the band it drops down. The order matters, since tool_names()
// is compared with this list as it stands. Tool23 and Tool27 start with empty captions, and a
// later test fills them by name.
QList<bar::ToolSpec> tools() {
    return {
        {"Band1", "Tool0", "【检验项目设置】", ToolKind::MenuTitle, "Band2"},
        {"Band1", "Tool92", {}, ToolKind::Separator, {}},
        {"Band1", "Tool3", "【生化分类设置】", ToolKind::MenuTitle, "Band3"},
        {"Band2", "Tool31", "肝炎系列检验", ToolKind::Button, {}},
        {"Band2", "Tool33", {}, ToolKind::Separator, {}},
        {"Band2", "Tool32", "血常规检验", ToolKind::Button, {}},
        {"Band3", "Tool89", "生化全项检验设置", ToolKind::Button, {}},
        {"Band7", "Tool21", {}, ToolKind::Separator, {}},
        {"Band7", "Tool5", "系统优化", ToolKind::Button, {}},
        {"Band7", "Tool23", "", ToolKind::Button, {}},
        {"ChildBand1", "Tool8", "乙肝五项", ToolKind::Button, {}},
        {"ChildBand1", "Tool14", "肝炎系列", ToolKind::Button, {}},
        {"ChildBand2", "Tool54", "医院注册", ToolKind::Button, {}},
        {"Band9", "Tool28", "Morvane软件", ToolKind::Button, {}},
        {"Band9", "Tool29", {}, ToolKind::Separator, {}},
        {"Band9", "Tool27", "", ToolKind::Button, {}},
    };
}

// Clicks a tool where the user would: its button, or its entry in the dropped-down menu.
void click(bar::Bar& b, const QString& name) {
    QWidget* w = b.widget(name);
    // A failed QVERIFY in a helper leaves only the helper, not the test that called it. The
    // failure is still recorded and the test runs on.
    QVERIFY(w);
    // For a tool outside the drop-downs this must be null, so that the plain click below is
    // reached.
    if (auto* menu = qobject_cast<QMenu*>(b.menu(b.band_of(name)))) {
        menu->popup(QPoint(10, 10));
        // The click below takes its place from the laid-out menu, so the menu has to be on the
        // screen first.
        QVERIFY(QTest::qWaitForWindowExposed(menu, test::kWait));
        // An entry of a menu is an action without a widget of its own, so the click goes to the
        // menu at the middle of that entry's rectangle.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(b.action(name)).center());
        return;
    }
    QTest::mouseClick(w, Qt::LeftButton);
}

}  // namespace

class TestBar : public QObject {
    Q_OBJECT

private slots:
    void init() {
        host_ = std::make_unique<QMainWindow>();
        bar_ = new bar::Bar(host_.get(), bands(), tools());
        // The test itself puts the side bar into the window here; the visibility and focus checks
        // need it to be shown there.
        host_->setCentralWidget(bar_->side_bar());
        host_->resize(800, 600);
        host_->show();
        // Sizes, visibility and pictures are taken from the window later, so it has to be on the
        // screen before a test starts.
        QVERIFY(QTest::qWaitForWindowExposed(host_.get(), test::kWait));
    }
    void cleanup() { host_.reset(); }

    void every_tool_is_found_by_name_in_its_band() {
        QStringList expected;
        // The expected names come from tools() itself, separators included, so a tool that is left
        // out or moved shows up here.
        for (const auto& t : tools()) expected << t.name;
        QCOMPARE(bar_->tool_names(), expected);
        QCOMPARE(bar_->tools_in_band("Band2"), (QStringList{"Tool31", "Tool33", "Tool32"}));
        QCOMPARE(bar_->band_of("Tool54"), QString("ChildBand2"));
        // Names are matched by case: "tool8" is unknown although "Tool8" exists.
        QVERIFY(!bar_->has_tool("tool8"));
        QCOMPARE(bar_->caption("Tool31"), QString("肝炎系列检验"));
        QCOMPARE(bar_->caption("Tool0"), QString("【检验项目设置】"));
        QCOMPARE(bar_->caption("Tool28"), QString("Morvane软件"));
        // Bands and tools carry their names as object names.
        QCOMPARE(host_->menuBar()->objectName(), QString("Band1"));
        QCOMPARE(bar_->tool_bar()->objectName(), QString("Band7"));
        QCOMPARE(bar_->side_bar()->objectName(), QString("Band8"));
        QCOMPARE(host_->statusBar()->objectName(), QString("Band9"));
        // findChild gives null unless both type and name fit, so each check covers the kind of
        // widget and its object name. Tool27 is declared as a button, yet in the status bar it is
        // a label.
        QVERIFY(host_->findChild<QToolButton*>("Tool8"));
        QVERIFY(host_->findChild<QLabel*>("Tool27"));
    }

    void sections_carry_their_captions_in_order() {
        QToolBox* box = bar_->side_bar();
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->itemText(0), QString("免疫检验"));
        QCOMPARE(box->itemText(1), QString("系统设置"));
        QCOMPARE(box->widget(1), bar_->section("ChildBand2"));
        // Asks for an ancestor and not for the parent, so widgets may lie between the section and
        // its tool.
        QVERIFY(bar_->section("ChildBand2")->isAncestorOf(bar_->widget("Tool54")));
    }

    void menu_titles_open_their_drop_downs() {
        // The same menu object must hang on the title and be returned for the band, or the entries
        // clicked in these tests would not be the ones a user sees.
        QCOMPARE(bar_->action("Tool0")->menu(), bar_->menu("Band2"));
        QCOMPARE(bar_->action("Tool3")->menu(), bar_->menu("Band3"));
        QVERIFY(host_->menuBar()->actions().contains(bar_->action("Tool92")));
        QVERIFY(bar_->action("Tool92")->isSeparator());
        QVERIFY(bar_->action("Tool33")->isSeparator());
    }

    void a_click_reports_the_tool_name_data() {
        QTest::addColumn<QString>("tool");
        // One row for each place a tool can be clicked: a section of the side bar, the tool bar
        // and two drop-downs, the last two taking the menu path in click().
        QTest::newRow("side bar") << "Tool14";
        QTest::newRow("tool bar") << "Tool5";
        QTest::newRow("drop-down") << "Tool32";
        QTest::newRow("other drop-down") << "Tool89";
    }
    void a_click_reports_the_tool_name() {
        QFETCH(QString, tool);
        // The spy must exist before the click, as it records only signals sent after it was made.
        QSignalSpy spy(bar_, &bar::Bar::tool_clicked);
        click(*bar_, tool);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), tool);
    }

    // Qt Test looks for rows under the test's own name plus _data, so sharing the rows takes this
    // forwarding slot.
    void a_switched_off_tool_cannot_be_clicked_data() { a_click_reports_the_tool_name_data(); }
    void a_switched_off_tool_cannot_be_clicked() {
        QFETCH(QString, tool);
        QSignalSpy spy(bar_, &bar::Bar::tool_clicked);
        bar_->set_enabled(tool, false);
        QVERIFY(!bar_->is_enabled(tool));
        // widget() may hand back the whole menu for a drop-down's tool. That menu stays usable for
        // its other entries, so its own state is not held against the tool.
        QVERIFY(!bar_->widget(tool)->isEnabled() || qobject_cast<QMenu*>(bar_->widget(tool)));
        click(*bar_, tool);
        // The action is also started directly, past button and menu; a disabled QAction must send
        // nothing.
        bar_->action(tool)->trigger();
        QCOMPARE(spy.count(), 0);
        // Switched on again, the tool reports exactly one click, so nothing was held back from the
        // time it was off.
        bar_->set_enabled(tool, true);
        click(*bar_, tool);
        QCOMPARE(spy.count(), 1);
    }

    void captions_are_set_by_name() {
        bar_->set_caption("Tool23", "21:05:03");
        // The new text has to appear both in what caption() returns and on the widget that shows
        // it, so both are read.
        QCOMPARE(bar_->caption("Tool23"), QString("21:05:03"));
        QCOMPARE(qobject_cast<QToolButton*>(bar_->widget("Tool23"))->text(), QString("21:05:03"));
        bar_->set_caption("Tool27", "状态");
        QCOMPARE(host_->findChild<QLabel*>("Tool27")->text(), QString("状态"));
    }

    void tools_can_be_hidden_by_name() {
        bar_->set_visible("Tool8", false);
        QVERIFY(!bar_->is_visible("Tool8"));
        // isVisible() also depends on the parents. Tool8 lies in the section that is open at the
        // start, so here the answer turns on the tool alone.
        QVERIFY(!bar_->widget("Tool8")->isVisible());
        bar_->set_visible("Tool8", true);
        QVERIFY(bar_->widget("Tool8")->isVisible());
    }

    // From the open section's first tool, by keys alone: down its tools, on to the next caption,
    // that section opened, and its tool started.
    void the_side_bar_is_worked_by_keys_data() {
        QTest::addColumn<int>("press");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        // The keypad's Enter is a key code of its own and arrives with the keypad modifier, so it
        // needs its own row beside Return.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
        QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
    }
    void the_side_bar_is_worked_by_keys() {
        QFETCH(int, press);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        // Without an active window focusWidget() is null, and the key clicks below would have no
        // target.
        QVERIFY(QTest::qWaitForWindowActive(host_.get(), test::kWait));
        QSignalSpy spy(bar_, &bar::Bar::tool_clicked);
        QToolBox* box = bar_->side_bar();
        // The walk below holds only if the first section is the open one at the start.
        QCOMPARE(box->currentIndex(), 0);
        bar_->focus_side_bar();
        QCOMPARE(QApplication::focusWidget(), bar_->widget("Tool8"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), bar_->widget("Tool14"));
        // Tool14 is the last tool of the open section, so the next Tab stop is the caption of the
        // section after it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), bar_->section_caption("ChildBand2"));
        QCOMPARE(bar_->section_caption("ChildBand2")->text(), QString("系统设置"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(press), modifiers);
        QCOMPARE(box->currentIndex(), 1);
        // Opening a section by key is not a tool click, so the spy is still empty. The same key
        // sends the signal two steps later, on Tool54.
        QCOMPARE(spy.count(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), bar_->widget("Tool54"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(press), modifiers);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QString("Tool54"));
        // Round through the tool bar, back to the first section: its caption, then its tools again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The chain is a ring: after the last tool of the side bar comes the tool bar, where the
        // separator Tool21 and the clock Tool23 are passed over.
        QCOMPARE(QApplication::focusWidget(), bar_->widget("Tool5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), bar_->section_caption("ChildBand1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(press), modifiers);
        // Opening the first section closes the second, so the next Tab leads to Tool8 and not to
        // the second caption.
        QCOMPARE(box->currentIndex(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), bar_->widget("Tool8"));
    }

    void arrows_step_through_the_side_bar() {
        QVERIFY(QTest::qWaitForWindowActive(host_.get(), test::kWait));
        bar_->focus_side_bar();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), bar_->widget("Tool14"));
        // A closed section's tools are passed over.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), bar_->section_caption("ChildBand2"));
        // The first Up goes from the caption back to Tool14, the last tool of the open section
        // above, and the second to Tool8.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), bar_->widget("Tool8"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        // Above the first tool stands its own section's caption, so Up can reach a caption whose
        // section is already open.
        QCOMPARE(QApplication::focusWidget(), bar_->section_caption("ChildBand1"));
    }

    // The tool bar's buttons are stops of the same chain, before the side bar: reached by Tab and
    // Shift+Tab, stepped along by Right and Left, clicked by Enter or Space. The clock, a text
    // the program writes, is no stop.
    void the_tool_bar_is_worked_by_keys_data() { the_side_bar_is_worked_by_keys_data(); }
    void the_tool_bar_is_worked_by_keys() {
        QFETCH(int, press);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QVERIFY(QTest::qWaitForWindowActive(host_.get(), test::kWait));
        QSignalSpy spy(bar_, &bar::Bar::tool_clicked);
        bar_->focus_side_bar();
        // Focus starts on Tool8; one Up brings it to the caption that stands first in the side
        // bar, right after the tool bar in the chain.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), bar_->section_caption("ChildBand1"));
        // Shift+Tab reaches a Qt widget as the key Backtab with Shift held, so it is sent in that
        // form.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), bar_->widget("Tool5"));
        // The cast gives both sides the same pointer type, which QCOMPARE needs. The button must
        // sit directly on the tool bar, not in a holder of its own.
        QCOMPARE(bar_->widget("Tool5")->parentWidget(), static_cast<QWidget*>(bar_->tool_bar()));
        // Tool5 is the last stop of the tool bar, as the clock is none, so Right leads on into the
        // side bar.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), bar_->section_caption("ChildBand1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), bar_->widget("Tool5"));
        QCOMPARE(bar_->widget("Tool23")->focusPolicy(), Qt::NoFocus);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(press), modifiers);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QString("Tool5"));
        // Nothing of the tool bar moved: its tools stand in their places, and the clock too.
        QCOMPARE(bar_->tool_bar()->actions(), (QList<QAction*>{bar_->action("Tool21"), bar_->action("Tool5"),
                                                               bar_->action("Tool23")}));
    }

    // A section caption that holds the focus is framed, as a tool holding it is: moving the
    // focus from one caption to the next changes both, and the one holding it is the one framed.
    void a_focused_caption_is_framed() {
        QVERIFY(QTest::qWaitForWindowActive(host_.get(), test::kWait));
        QAbstractButton* first = bar_->section_caption("ChildBand1");
        QAbstractButton* second = bar_->section_caption("ChildBand2");
        // Open the second section, so that the first caption's next stop is a tool.
        bar_->side_bar()->setCurrentIndex(1);
        // Focus is parked on the tool bar so that both captions are pictured without a frame.
        // These two pictures are the measure for the later ones.
        bar_->widget("Tool5")->setFocus();
        const QImage first_plain = first->grab().toImage();
        const QImage second_plain = second->grab().toImage();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), first);
        const QImage first_focused = first->grab().toImage();
        QVERIFY(first_focused != first_plain);
        // Only the caption holding the focus may change; a frame on both would fail here.
        QCOMPARE(second->grab().toImage(), second_plain);
        // The first section is closed now, so Down goes straight from its caption to the second
        // one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), second);
        // Once the focus has left, the first caption must look as it did before, with nothing of
        // the frame left behind.
        QCOMPARE(first->grab().toImage(), first_plain);
        QVERIFY(second->grab().toImage() != second_plain);
        // The same frame as a focused tool's: drawn in the colour the tool's frame is drawn in.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), bar_->widget("Tool54"));
        const QImage tool_focused = bar_->widget("Tool54")->grab().toImage();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        const QImage second_focused = second->grab().toImage();
        // Collects the colours of the pixels that differ between two pictures of one widget, that
        // is, what the focus painted. It walks the size of the first picture, so both must be
        // equally large.
        const auto colours_added = [](const QImage& focused, const QImage& plain) {
            QSet<QRgb> added;
            for (int y = 0; y < focused.height(); ++y)
                for (int x = 0; x < focused.width(); ++x)
                    if (focused.pixel(x, y) != plain.pixel(x, y)) added.insert(focused.pixel(x, y));
            return added;
        };
        // The focus has to leave Tool54 before its plain picture is taken. The second section
        // stays open meanwhile, so the tool is still drawn.
        bar_->widget("Tool5")->setFocus();
        const QImage tool_plain = bar_->widget("Tool54")->grab().toImage();
        const QSet<QRgb> tool_frame = colours_added(tool_focused, tool_plain);
        // An empty set means that focus changed nothing on the tool. Checked by itself, this is
        // told apart from a frame in another colour.
        QVERIFY(!tool_frame.isEmpty());
        // One shared colour is enough, since tool and caption may have different backgrounds and
        // so differ in their other changed pixels.
        QVERIFY(tool_frame.intersects(colours_added(second_focused, second_plain)));
    }

    void a_switched_off_tool_is_not_started_by_keys() {
        QVERIFY(QTest::qWaitForWindowActive(host_.get(), test::kWait));
        QSignalSpy spy(bar_, &bar::Bar::tool_clicked);
        bar_->set_enabled("Tool8", false);
        bar_->focus_side_bar();
        // Tool8 would be the first stop, but it is switched off, so the focus goes to the next
        // tool of the section.
        QCOMPARE(QApplication::focusWidget(), bar_->widget("Tool14"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        // Up passes over the switched-off Tool8 as well and lands on the caption.
        QCOMPARE(QApplication::focusWidget(), bar_->section_caption("ChildBand1"));
        bar_->widget("Tool8")->setFocus();  // however it got there
        // The key goes straight to the widget and not to focusWidget(), as Qt gives a disabled
        // widget no focus and the key would land elsewhere.
        QTest::keyClick(bar_->widget("Tool8"), Qt::Key_Return);
        QCOMPARE(spy.count(), 0);
    }

    void band_sizes_are_reported_in_twips() {
        QCOMPARE(bar_->band_height_twips("Band7"), windows::pixels_to_twips(bar_->tool_bar()->height()));
        QCOMPARE(bar_->band_width_twips("Band8"), windows::pixels_to_twips(bar_->side_bar()->width()));
        // Guards the comparison above, which would also hold if both heights were 0.
        QVERIFY(bar_->band_height_twips("Band7") > 0);
        // An unknown band name gives 0 and no error.
        QCOMPARE(bar_->band_height_twips("NoBand"), 0);
    }

private:
    std::unique_ptr<QMainWindow> host_;
    // Points to the bar of the current test only: init() sets it anew, and it must not be used
    // once cleanup() has taken the window down.
    bar::Bar* bar_ = nullptr;
};

// Widgets need a QApplication, which QTEST_MAIN creates in a program built with Qt Widgets; a main
// without a GUI would not do here.
QTEST_MAIN(TestBar)
#include "tst_bar.moc"

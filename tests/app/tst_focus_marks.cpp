// Where the focus is, as a user working by keys alone sees it: windows opened from the main
// window by keys, on the first day when every list is empty, show the widget holding the focus
// from the moment they show, and every stop Tab reaches shows it too.

#include "app/main_frm.h"
#include "app/tool_dispatch.h"
#include "app/window_catalogue.h"
#include "platform/bar/bar.h"
#include "platform/grid/grid_view.h"
#include "platform/windows/button_keys.h"
#include "platform/windows/windows.h"
#include "session_fixture.h"
#include "ui_driver.h"
#include "waits.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <QToolBox>
#include <QWindow>

using namespace vellidor;

namespace {

QWidget* focus() { return QApplication::focusWidget(); }

QString described(const QWidget* w) {
    if (!w) return QStringLiteral("(none)");
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

// Steps the focus with the key until it reaches the target; false when it never does.
bool step_to(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    for (int i = 0; i < 60 && focus() != target; ++i) QTest::keyClick(focus(), key, modifiers);
    return focus() == target;
}

}  // namespace

class TestFocusMarks : public QObject {
    Q_OBJECT

    test::SessionFixture f;
    std::unique_ptr<app::MainFrm> main_;

    // Opens the tool's window from the main window by keys alone, from where the keys start: a
    // side-bar tool by Tab to its section's caption, Enter, Tab to the tool, Enter; a tool-bar
    // button by Shift+Tab to it, Enter; a menu entry by Alt, Right to its menu's title, Down into
    // the menu and on to the entry, Enter. Returns the window once it is the active one.
    QWidget* open_by_keys(const QString& tool) {
        bar::Bar& b = main_->bar();
        const QString band = b.band_of(tool);
        if (QMenu* menu = b.menu(band)) {
            QTest::keyClick(main_->windowHandle(), Qt::Key_Alt);
            QMenuBar* titles = main_->menuBar();
            for (int i = 0; i < 10 && titles->activeAction() != menu->menuAction(); ++i)
                QTest::keyClick(titles, Qt::Key_Right);
            if (titles->activeAction() != menu->menuAction()) return nullptr;
            QTest::keyClick(titles, Qt::Key_Down);
            if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, test::kWait)) return nullptr;
            for (int i = 0; i < 30 && menu->activeAction() != b.action(tool); ++i) QTest::keyClick(menu, Qt::Key_Down);
            if (menu->activeAction() != b.action(tool)) return nullptr;
            QTest::keyClick(menu, Qt::Key_Return);
        } else if (b.tool_bar()->isAncestorOf(b.widget(tool))) {
            if (!step_to(b.widget(tool), Qt::Key_Backtab, Qt::ShiftModifier)) return nullptr;
            QTest::keyClick(focus(), Qt::Key_Return);
        } else {
            if (!step_to(b.section_caption(band), Qt::Key_Tab)) return nullptr;
            QTest::keyClick(focus(), Qt::Key_Return);
            if (!step_to(b.widget(tool), Qt::Key_Tab)) return nullptr;
            QTest::keyClick(focus(), Qt::Key_Return);
        }
        const app::ToolDispatch* d = app::find_dispatch(tool);
        QWidget* w = d ? windows::instance(QString::fromLatin1(d->window)) : nullptr;
        if (!w || !QTest::qWaitFor([w] { return QApplication::activeWindow() == w && w->isAncestorOf(focus()); }, test::kWait))
            return nullptr;
        return w;
    }

private slots:
    void initTestCase() {
        app::register_all_windows();
        windows::install_enter_on_buttons();  // as the program does: Enter presses a focused button
    }
    void init() {
        f.start();
        test::grant_every_right();
        main_ = std::make_unique<app::MainFrm>();
        main_->resize(1366, 768);
        main_->show();
        QVERIFY(QTest::qWaitForWindowActive(main_.get(), test::kWait));
    }
    void cleanup() {
        main_.reset();
        f.finish();
    }

    // Opened by keys on the first day, a window shows where its focus is at once: on a button, on
    // its tab, or on the list it opens on, empty as it is.
    void a_window_opened_by_keys_shows_its_focus_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("on_empty_list");
        QTest::newRow("系统优化") << "Tool5" << false;
        QTest::newRow("数据备份与恢复") << "Tool60" << false;
        QTest::newRow("关于本系统") << "Tool59" << false;
        QTest::newRow("肝功检验") << "Tool11" << true;
        QTest::newRow("生化系列检验") << "Tool36" << true;
        QTest::newRow("肝功检验项目设置") << "Tool37" << true;
        QTest::newRow("免疫生化临检查询修改") << "Tool83" << true;
        QTest::newRow("送检材料") << "Tool78" << true;
        QTest::newRow("病理诊断") << "Tool126" << true;
        QTest::newRow("病理诊断查询统计") << "Tool127" << true;
        QTest::newRow("生化自定项检验设置") << "Tool113" << true;
        QTest::newRow("生化自定项") << "Tool114" << true;
        QTest::newRow("生化自定义检验") << "Tool122" << true;
    }
    void a_window_opened_by_keys_shows_its_focus() {
        QFETCH(QString, tool);
        QFETCH(bool, on_empty_list);
        QWidget* w = open_by_keys(tool);
        QVERIFY2(w, qPrintable(tool + ": " + test::last_message()));
        QWidget* held = focus();
        if (on_empty_list) {
            auto* list = qobject_cast<QAbstractItemView*>(held);
            QVERIFY2(list, qPrintable(described(held)));
            QCOMPARE(list->model()->rowCount(), 0);
        }
        QVERIFY2(test::shows_focus(held), qPrintable(w->windowTitle() + ": " + described(held)));
    }

    // 关于本系统 opens with the focus on 确定, its default button, and Tab takes it to 系统信息. The
    // button holding the focus is the one marked, never told by the default button's frame alone;
    // and since Enter presses the focused button, the default's outline goes with the focus (the
    // rule of platform/windows/button_keys): 确定 looks otherwise once the focus has left it, and
    // takes the outline back when the focus comes back.
    void the_about_box_tells_the_focus_from_its_default_button() {
        QWidget* w = open_by_keys("Tool59");
        QVERIFY2(w, qPrintable(test::last_message()));
        auto* ok = test::find<QPushButton>(w, "cmdOK");
        auto* info = test::find<QPushButton>(w, "cmdSysInfo");
        QCOMPARE(focus(), ok);
        QVERIFY(ok->isDefault());
        QVERIFY(test::shows_focus(ok));
        const QImage ok_focused = ok->grab().toImage();
        const QImage info_unfocused = info->grab().toImage();

        QTest::keyClick(ok, Qt::Key_Tab);
        QCOMPARE(focus(), info);
        QVERIFY(info->isDefault());
        QVERIFY(!ok->isDefault());
        QVERIFY(ok->grab().toImage() != ok_focused);
        QVERIFY(info->grab().toImage() != info_unfocused);
        QVERIFY(test::shows_focus(info));

        QTest::keyClick(info, Qt::Key_Tab);
        QCOMPARE(focus(), ok);
        QVERIFY(ok->isDefault());
        QVERIFY(!info->isDefault());
        QVERIFY(test::shows_focus(ok));
    }

    // 优化 pressed by Enter runs the tidy-up and keeps the focus, shown, for the next Enter.
    void the_tidy_up_run_by_enter_keeps_its_focus_shown() {
        QWidget* w = open_by_keys("Tool5");
        QVERIFY(w);
        auto* run = test::find<QPushButton>(w, "Command1");
        QCOMPARE(focus(), run);
        QTest::keyClick(run, Qt::Key_Return);
        QCOMPARE(test::find<QLabel>(w, "L1")->text(), QString("系统优化处理完毕！欢迎使用。"));
        QCOMPARE(focus(), run);
        QVERIFY(test::shows_focus(run));
    }

    // Round the whole Tab chain of a register and its query, in browse mode: every stop shows the
    // focus. The diagnosis and remark boxes, locked there, are no stops; 新增 opens them again to
    // Tab and Enter.
    void every_stop_shows_the_focus_data() {
        QTest::addColumn<QString>("tool");
        QTest::newRow("病理诊断登记表") << "Tool126";
        QTest::newRow("病理诊断查询统计表") << "Tool127";
    }
    void every_stop_shows_the_focus() {
        QFETCH(QString, tool);
        QWidget* w = open_by_keys(tool);
        QVERIFY(w);
        QWidget* first = focus();
        QSet<QWidget*> stops;
        QStringList unmarked;
        for (int i = 0; i < 200; ++i) {
            QWidget* at = focus();
            QVERIFY2(w->isAncestorOf(at), qPrintable(described(at)));
            if (at == first && i > 0) break;
            if (!stops.contains(at)) {
                stops.insert(at);
                if (!test::shows_focus(at)) unmarked << described(at);
            }
            // A grid keeps Tab for its cells: Ctrl+Tab leaves it.
            QTest::keyClick(at, Qt::Key_Tab, qobject_cast<grid::GridView*>(at) ? Qt::ControlModifier : Qt::NoModifier);
        }
        QCOMPARE(focus(), first);
        QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join(", ")));
        auto* diagnosis = test::find<QPlainTextEdit>(w, "Text1_8");
        QVERIFY(!stops.contains(diagnosis));
        if (tool != "Tool126") return;
        // Open to typing, the box is a stop again, reached by Enter from the specimen box.
        QTest::keyClick(test::find<QPushButton>(w, "Cmdadd"), Qt::Key_Return);
        QWidget* specimen = test::find<QWidget>(w, "Combo_5");
        specimen->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(specimen, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(focus(), static_cast<QWidget*>(diagnosis), test::kWait);
    }
};

QTEST_MAIN(TestFocusMarks)
#include "tst_focus_marks.moc"

// A window whose controls come to need more than the screen, on a real desktop: this program runs
// on an X server of its own (Xvfb) under openbox, at the screen and font its run names, clicks and
// keys as a person gives them (xdotool), and reads from the X server where the window manager has
// put the window and whether it is maximized (xwininfo, xprop). Picking a ward in the statistics
// window fills its doctor list with a name wider than the screen: the window grows within the
// screen's available area and its controls scroll; a maximized window stays maximized. A message
// longer than the screen lies on it too.

#include "administrators_refusal.h"
#include "app/main_frm.h"
#include "app/window_catalogue.h"
#include "desktop_setting.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/button_keys.h"
#include "platform/windows/windows.h"
#include "session_fixture.h"
#include "ui_driver.h"
#include "window_place.h"
#include "x_desktop.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

using namespace vellidor;

namespace {

using test::kWait;

using test::placed;
using test::rect_text;
using test::settled;

bool maximized_for_the_window_manager(const QWidget* w) {
    const QStringList state = test::atoms_of("_NET_WM_STATE", w->winId());
    return state.contains("_NET_WM_STATE_MAXIMIZED_VERT") && state.contains("_NET_WM_STATE_MAXIMIZED_HORZ");
}

// A double click on the window's caption bar, as a person maximizes and restores a window.
bool double_click_caption(const QWidget* w) {
    const std::optional<QPoint> caption = test::caption_on_desktop(w);
    if (!caption) return false;
    const QPoint grip = test::on_x_screen(*caption);
    return test::xdotool({"mousemove", QString::number(grip.x()), QString::number(grip.y()), "click", "--repeat", "2",
                          "--delay", "80", "1"});
}

// An entry picked from a pick list as a person picks it: a click into the box where it shows (its
// arrow may lie past the view of a window that scrolls), Alt+Down to open its list, a click on the
// entry.
bool pick_by_clicks(QComboBox* combo, const QString& entry) {
    const int index = combo->findText(entry, Qt::MatchExactly);
    if (index < 0) return false;
    // A click the desktop took before it had the window where the program put it (a busy machine)
    // reaches nothing: a person clicks again.
    bool focused = false;
    for (int click = 0; click < 4 && !focused; ++click) {
        if (!test::click_on(combo, combo->visibleRegion().boundingRect().center())) return false;
        focused = QTest::qWaitFor([combo] { return combo->hasFocus(); }, kWait / 4);
    }
    if (!focused || !test::press_key("alt+Down")) return false;
    QAbstractItemView* list = combo->view();
    if (!QTest::qWaitFor([list] { return list->isVisible(); }, kWait)) return false;
    const QModelIndex at = combo->model()->index(index, combo->modelColumn(), combo->rootModelIndex());
    list->scrollTo(at);
    return test::click_on(list->viewport(), list->visualRect(at).center());
}

// What is wrong with the window as it stands: its frame (where the window manager has put it) off
// the screen's available area, a control squeezed below what it needs, or controls reaching past
// what the scroll bars can bring into view.
QStringList wrong_with(const QWidget* w) {
    QStringList wrong;
    // At a scale of a fraction, a frame at the screen's edges comes back a pixel larger, by rounding.
    const qreal ratio = w->screen()->devicePixelRatio();
    const int rounding = ratio == std::floor(ratio) ? 0 : 1;
    const QRect available = w->screen()->availableGeometry().adjusted(-rounding, -rounding, rounding, rounding);
    const QRect frame = test::frame_on_desktop(w);
    if (!available.contains(frame))
        wrong << QStringLiteral("the frame %1 lies outside the available %2").arg(rect_text(frame), rect_text(available));
    auto* scroll = w->findChild<QScrollArea*>(QStringLiteral("scrolled"));
    const QWidget* content = scroll ? scroll->widget() : w;
    const QSize need = content->layout()->totalMinimumSize();
    if (content->width() < need.width() || content->height() < need.height())
        wrong << QStringLiteral("the controls have %1x%2 of the %3x%4 they need")
                     .arg(content->width())
                     .arg(content->height())
                     .arg(need.width())
                     .arg(need.height());
    if (scroll) {
        const QSize over = content->size() - scroll->viewport()->size();
        if (scroll->horizontalScrollBar()->maximum() < over.width() || scroll->verticalScrollBar()->maximum() < over.height())
            wrong << QStringLiteral("the bars reach %1x%2 of the %3x%4 beyond the view")
                         .arg(scroll->horizontalScrollBar()->maximum())
                         .arg(scroll->verticalScrollBar()->maximum())
                         .arg(over.width())
                         .arg(over.height());
    }
    return wrong;
}

// What is still wrong with the window once it has come to rest where the window manager put it: a
// busy desktop carries out the layout's requests and the window manager's placing late, so the
// window is given the wait to come right, and what was wrong at its end is told.
QStringList wrong_once_settled(const QWidget* w) {
    QStringList wrong;
    const bool right = QTest::qWaitFor([w, &wrong] {
        wrong = placed(w) ? wrong_with(w) : QStringList{QStringLiteral("the window never settled")};
        return wrong.isEmpty();
    }, kWait);
    Q_UNUSED(right);  // what was wrong tells it
    return wrong;
}

}  // namespace

class TestWindowGrowth : public QObject {
    Q_OBJECT

    test::SessionFixture f;
    std::unique_ptr<app::MainFrm> main_;
    QString doctor_;  // a name wider than the screen

private slots:
    void initTestCase() {
        app::register_all_windows();
        windows::install_enter_on_buttons();  // as the program does
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        QTRY_VERIFY_WITH_TIMEOUT(!test::windows_of("_NET_SUPPORTING_WM_CHECK").isEmpty(), kWait);
        // A doctor's name with the wards he sees, longer than the screen is wide.
        const QFontMetrics metrics(QApplication::font());
        doctor_ = QStringLiteral("欧阳主任医师");
        while (metrics.horizontalAdvance(doctor_) <= QGuiApplication::primaryScreen()->geometry().width())
            doctor_ += QStringLiteral("（心血管内科、呼吸内科会诊）");
    }
    void init() {
        f.start();
        test::grant_every_right();
        f.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0001', '内科', '无')");
        f.exec("INSERT INTO sys_sjys (bmmc, ysbh, ysmc) VALUES ('内科', 'Y0001', ?)", {doctor_});
        // As the program starts it: maximized over the screen.
        main_ = std::make_unique<app::MainFrm>();
        main_->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get(), kWait));
        QTRY_COMPARE_WITH_TIMEOUT(test::active_window(), main_->winId(), kWait);
    }
    void cleanup() {
        main_.reset();
        f.finish();
    }

    // The statistics window at the size it opened at, or maximized by a double click on its
    // caption bar; a ward picked from its list gives the doctor list a name wider than the screen.
    // The window grows within the screen's available area, where the window manager puts it, and
    // its controls scroll, every one of them within reach of the bars; a maximized window stays
    // maximized, and a double click still restores it and maximizes it again.
    void a_window_grows_within_the_screen_and_scrolls_data() {
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("frame_told_wrong");
        QTest::newRow("at the size it opened at") << false << false;
        QTest::newRow("maximized") << true << false;
        QTest::newRow("at the size it opened at, its frame told smaller than it") << false << true;
    }
    void a_window_grows_within_the_screen_and_scrolls() {
        QFETCH(bool, maximized);
        QFETCH(bool, frame_told_wrong);
        QWidget* w = test::open_by_click(*main_, "Tool81", "ZH_SfTj_RPT");
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(settled(w), kWait);
        if (frame_told_wrong) QVERIFY(test::tell_a_frame_smaller_than(w));
        if (maximized) {
            QVERIFY(double_click_caption(w));
            QTRY_VERIFY_WITH_TIMEOUT(maximized_for_the_window_manager(w) && w->isMaximized(), kWait);
        }
        QStringList wrong = wrong_once_settled(w);
        const QRect before = test::frame_on_desktop(w);
        QVERIFY2(wrong.isEmpty(), qPrintable(test::setting_text() + ", as it opened: " + wrong.join("; ")));

        auto* ward = test::find<QComboBox>(w, "A_Bmmc");
        auto* doctors = test::find<QComboBox>(w, "A_Sjys");
        QVERIFY(pick_by_clicks(ward, "内科"));
        QTRY_COMPARE_WITH_TIMEOUT(doctors->count(), 1, kWait);
        QCOMPARE(doctors->itemText(0), doctor_);
        // The window's controls asking for the doctor box's new width (the list refits it a moment
        // after it fills, and may widen the box by itself before the layout has its request), the
        // request handled, and what the program then asked of the window manager, done.
        const auto asked = [w, doctors] {
            const QWidget* content = w->findChild<QWidget*>(QStringLiteral("scrolled_content"));
            return (content ? content : w)->layout()->totalMinimumSize().width() > doctors->minimumSizeHint().width();
        };
        QTRY_VERIFY_WITH_TIMEOUT(asked() && doctors->width() >= doctors->minimumSizeHint().width(), kWait);
        QCoreApplication::processEvents();
        QVERIFY(test::xdotool({"windowactivate", "--sync", QString::number(w->winId())}));
        wrong = wrong_once_settled(w);
        QVERIFY2(wrong.isEmpty(), qPrintable(test::setting_text() + ", the list filled: " + wrong.join("; ")));
        QVERIFY2(w->findChild<QScrollArea*>(QStringLiteral("scrolled")),
                 qPrintable(QStringLiteral("%1: the window at %2 does not scroll the doctor box of %3 (%4 needed)")
                                .arg(test::setting_text(), rect_text(test::frame_on_desktop(w)))
                                .arg(doctors->width())
                                .arg(doctors->minimumSizeHint().width())));
        if (frame_told_wrong) return;  // its frame reckoned, not known: on the screen, not to a pixel
        if (!maximized) {
            // Grown as far as the screen's available width lets it (to a pixel, where Qt rounds).
            // The growth is asked of the window manager as the list fills, and a busy desktop may
            // carry it out after the window has otherwise settled: waited for, not taken at once.
            const int available = w->screen()->availableGeometry().width();
            QTRY_VERIFY2_WITH_TIMEOUT(test::frame_on_desktop(w).width() >= available - 1,
                                      qPrintable(rect_text(before) + " became " + rect_text(test::frame_on_desktop(w))), kWait);
            return;
        }
        QVERIFY2(maximized_for_the_window_manager(w) && w->isMaximized(), qPrintable(test::setting_text() + ": no longer maximized"));
        QCOMPARE(test::frame_on_desktop(w), before);
        // Restored by a double click, still on the screen and whole; maximized again by another.
        QVERIFY(double_click_caption(w));
        QTRY_VERIFY_WITH_TIMEOUT(!maximized_for_the_window_manager(w) && !w->isMaximized(), kWait);
        wrong = wrong_once_settled(w);
        QVERIFY2(wrong.isEmpty(), qPrintable(test::setting_text() + ", restored: " + wrong.join("; ")));
        QVERIFY(double_click_caption(w));
        QTRY_VERIFY_WITH_TIMEOUT(maximized_for_the_window_manager(w) && w->isMaximized(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(test::frame_on_desktop(w), before, kWait);
    }

    // A refusal of a file with a database administrator's twenty indexes, each named with the
    // statement that takes it away, as this desktop shows it: at the start (as the program shows
    // its refusal) and at a restore; at the start also with the engine's words behind its details
    // button shown and hidden again from the keyboard (Tab to the button, Space), as a person
    // does. Each time the box's frame, where the window manager puts it, lies within the screen's
    // available area with 确定 on it, and a click on 确定 closes it.
    void a_long_refusal_lies_on_the_screen_data() {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("details");
        QTest::newRow("the start") << "start" << false;
        QTest::newRow("the restore") << "restore" << false;
        QTest::newRow("the start, its details shown") << "start" << true;
    }
    void a_long_refusal_lies_on_the_screen() {
        QFETCH(QString, refusal);
        QFETCH(bool, details);
        QTemporaryDir dir;
        const QString file = dir.filePath("data_link.db");
        test::write_file_with_administrators_indexes(file, 20);
        QStringList wrong;
        bool closed_by_click = false;
        // Where the box lies once the window manager has it where the program put it.
        const auto look = [&wrong](QMessageBox* box, const QString& when) {
            if (!QTest::qWaitFor([box] { return placed(box); }, kWait)) {
                wrong << when + ": the box never settled at " + rect_text(box->geometry());
                return;
            }
            for (const QString& off : test::off_its_screen(box)) wrong << when + ": " + off;
        };
        const auto refused = [](const QString& text) { return text.contains("DROP INDEX"); };
        const int seen = test::look_at_boxes(
            refused,
            [&](QMessageBox* box) {
                QPushButton* ok = box->defaultButton();
                look(box, "as shown");
                if (details) show_and_hide_details(box, look, wrong);
                QPointer<QMessageBox> shown(box);
                closed_by_click = test::click_on(ok) &&
                                  QTest::qWaitFor([shown] { return !shown || !shown->isVisible(); }, kWait);
            },
            [&] { test::meet_refusal(refusal, file); });
        QCOMPARE(seen, 1);
        QVERIFY2(wrong.isEmpty(), qPrintable(test::setting_text() + ": " + wrong.join("; ")));
        QVERIFY2(closed_by_click, qPrintable(test::setting_text() + ": a click on 确定 did not close the box"));
    }

    // The start's refusal of a file with more of an administrator's indexes than the screen has
    // lines, as it opens: Tab from 确定, pressed on the keyboard, reaches the text of the statements
    // within two presses, whatever order the desktop's theme lays the buttons in, and Ctrl+A
    // Ctrl+C there copies every statement.
    void tab_reaches_the_refusal_text_and_copies_it() {
        QTemporaryDir dir;
        const QString file = dir.filePath("data_link.db");
        const int lines = QGuiApplication::primaryScreen()->availableGeometry().height() / QFontMetrics(QApplication::font()).lineSpacing();
        const QStringList statements = test::write_file_with_administrators_indexes(file, lines + 10);
        QGuiApplication::clipboard()->clear();
        QStringList wrong;
        const int seen = test::look_at_boxes([](const QString& text) { return text.contains("DROP INDEX"); },
                                             [&](QMessageBox* box) { tab_to_the_text_and_copy(box, statements, wrong); },
                                             [&] { test::meet_refusal("start", file); });
        QCOMPARE(seen, 1);
        QVERIFY2(wrong.isEmpty(), qPrintable(test::setting_text() + ": " + wrong.join("; ")));
    }

private:
    // From the box's default button, Tab pressed until the text holds the focus (two presses at
    // most), then Ctrl+A and Ctrl+C; each key given once the box has acted on the last one.
    static void tab_to_the_text_and_copy(QMessageBox* box, const QStringList& statements, QStringList& wrong) {
        auto* text = box->findChild<QPlainTextEdit*>(QStringLiteral("message_text"));
        if (!text || !text->isVisible()) {
            wrong << "the text does not scroll";
            return;
        }
        if (!QTest::qWaitFor([box] { return test::active_window() == box->winId() && box->isActiveWindow(); }, kWait)) {
            wrong << "the box never became the active window";
            return;
        }
        QPushButton* ok = box->defaultButton();
        if (!ok || !ok->hasFocus()) {
            wrong << "确定 does not hold the focus as the box opens";
            return;
        }
        QStringList path;
        for (int tab = 0; tab < 2 && !text->hasFocus(); ++tab) {
            QWidget* before = QApplication::focusWidget();
            if (!test::press_key("Tab") || !QTest::qWaitFor([before] { return QApplication::focusWidget() != before; }, kWait))
                break;
            const auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            path << (button ? button->text() : QApplication::focusWidget()->metaObject()->className());
        }
        if (!text->hasFocus()) {
            wrong << "Tab from 确定 goes " + path.join(", ") + ", not to the text";
            return;
        }
        if (!test::press_key("ctrl+a") || !QTest::qWaitFor([text] { return text->textCursor().hasSelection(); }, kWait)) {
            wrong << "Ctrl+A selects nothing";
            return;
        }
        const auto copied = [&statements] {
            const QString got = QGuiApplication::clipboard()->text();
            return std::all_of(statements.begin(), statements.end(), [&got](const QString& s) { return got.contains(s); });
        };
        if (!test::press_key("ctrl+c") || !QTest::qWaitFor(copied, kWait))
            wrong << "Ctrl+C copied " + QGuiApplication::clipboard()->text().left(200);
    }

    // The box's details shown and hidden again from the keyboard, each key given once the box
    // holds the focus where the last one left it; look is told of the box after each.
    template <class Look>
    static void show_and_hide_details(QMessageBox* box, const Look& look, QStringList& wrong) {
        QAbstractButton* button = nullptr;
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::ActionRole) button = b;
        if (!button) {
            wrong << "the box has no details button";
            return;
        }
        if (!QTest::qWaitFor([box] { return test::active_window() == box->winId() && box->isActiveWindow(); }, kWait)) {
            wrong << "the box never became the active window";
            return;
        }
        for (int tab = 0; tab < 10 && !button->hasFocus(); ++tab) {
            QWidget* before = QApplication::focusWidget();
            if (!test::press_key("Tab") || !QTest::qWaitFor([before] { return QApplication::focusWidget() != before; }, kWait))
                break;
        }
        if (!button->hasFocus()) {
            wrong << "Tab does not reach the details button";
            return;
        }
        for (const bool open : {true, false}) {
            const auto pane_shown = [box] {
                const QWidget* pane = box->findChild<QTextEdit*>();
                return pane && pane->isVisible();
            };
            if (!test::press_key("space") || !QTest::qWaitFor([&] { return pane_shown() == open; }, kWait)) {
                wrong << QStringLiteral("Space did not %1 the details").arg(open ? "show" : "hide");
                return;
            }
            look(box, open ? "its details shown" : "its details hidden again");
        }
    }
};

int main(int argc, char** argv) {
    const QByteArray theme = qgetenv("VELLIDOR_TEST_THEME");
    return test::exec_on_x_desktop<TestWindowGrowth>(argc, argv, __FILE__, theme.isEmpty() ? nullptr : theme.constData());
}

#include "tst_window_growth.moc"

#include "platform/dbfiles/db_error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/button_keys.h"
#include "platform/windows/focus_marks.h"
#include "platform/windows/locked_look.h"
#include "platform/windows/windows.h"
#include "caption_ink.h"
#include "ui_driver.h"
#include "waits.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>

using namespace vellidor;

namespace {

int created = 0;

class GuardedWindow : public windows::WorkWindow {
public:
    bool editing = false;

protected:
    bool refuses_user_close() const override { return editing; }
};

// A window that reads its data in load(), as the editing windows do.
class LoadingWindow : public windows::WorkWindow {
public:
    explicit LoadingWindow(bool fails) : fails_(fails) {}
    void load() {
        if (fails_) throw db::DbError("读取部门", "SELECT * FROM sys_bmsz", "no such table: sys_bmsz");
        loaded = true;
    }
    bool loaded = false;

private:
    bool fails_;
};

// A window too small for its controls, placed so that they scroll: a box at its left, a control
// far past the view's right edge with a label whose shortcut (Alt+D) reaches it, and a box far
// past that.
struct Scrolled {
    QWidget window;
    QLineEdit* first = new QLineEdit(&window);
    QComboBox* target = new QComboBox(&window);
    QLineEdit* last = new QLineEdit(&window);

    Scrolled() {
        auto* layout = new QGridLayout(&window);
        first->setFixedWidth(80);
        target->setEditable(true);
        target->addItems({"内科", "外科"});
        target->setFixedWidth(220);
        last->setFixedWidth(80);
        auto* label = new QLabel("送检医生(&D)", &window);
        label->setBuddy(target);
        layout->addWidget(first, 0, 0);
        layout->addWidget(label, 1, 0);
        layout->addWidget(filler(), 0, 1);
        layout->addWidget(target, 0, 2);
        layout->addWidget(filler(), 0, 3);
        layout->addWidget(last, 0, 4);
        windows::place_window(&window, QRect(100, 100, 600, 300), windows::Sizing::Fixed);
    }
    QScrollArea* scroll() const {
        auto* s = window.findChild<QScrollArea*>();
        if (!s) qFatal("the window does not scroll");
        return s;
    }

private:
    QWidget* filler() {
        auto* f = new QFrame(&window);
        f->setFixedSize(2000, 20);
        return f;
    }
};

}  // namespace

class TestWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> owner_;

private slots:
    void initTestCase() {
        windows::install_enter_on_buttons();
        windows::install_focus_marks();
        windows::install_locked_look();
        windows::set_modal_blocking(false);
        windows::register_window("Counted", [] {
            ++created;
            auto* w = new GuardedWindow;
            new QLineEdit(w);
            return w;
        });
        // Work windows with a box and 返回, as the editing windows have.
        for (const char* name : {"First", "Second", "Third"}) {
            windows::register_window(name, [name] {
                auto* w = new GuardedWindow;
                w->setWindowTitle(name);
                auto* layout = new QVBoxLayout(w);
                auto* box = new QLineEdit(w);
                box->setObjectName("box");
                layout->addWidget(box);
                auto* ret = new QPushButton("返回", w);
                ret->setObjectName("Cmdreturn");
                ret->setAutoDefault(false);
                layout->addWidget(ret);
                QObject::connect(ret, &QPushButton::clicked, w, &windows::WorkWindow::close_by_program);
                return w;
            });
        }
        // A window of buttons alone, as the tidy-up is.
        windows::register_window("Buttons", [] {
            auto* w = new GuardedWindow;
            auto* layout = new QHBoxLayout(w);
            for (const char* caption : {"优化", "退出"}) {
                auto* b = new QPushButton(caption, w);
                b->setAutoDefault(false);
                layout->addWidget(b);
            }
            return w;
        });
    }

    // Until the window is the application's active one (a window owned by the active one counts
    // as active to its QWindow before the activation has reached it).
    static bool becomes_active(QWidget* w) {
        return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, test::kWait);
    }

    // The work windows opened over their owner, each then active in turn; the last is active.
    QList<QPointer<QWidget>> open_over_owner(const QStringList& names) {
        owner_ = std::make_unique<QWidget>();
        owner_->resize(800, 600);
        owner_->show();
        if (!QTest::qWaitForWindowActive(owner_.get(), test::kWait)) qFatal("the owner did not become active");
        QList<QPointer<QWidget>> opened;
        for (const QString& name : names) {
            QWidget* w = windows::open_window(name, false, owner_.get());
            if (!w || !becomes_active(w)) qFatal("%s did not become active", qPrintable(name));
            w->findChild<QLineEdit*>("box")->setFocus();
            opened << w;
        }
        return opened;
    }
    void cleanup() {
        windows::close_all_by_program();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        owner_.reset();
        windows::set_work_area_provider(nullptr);
        windows::set_tool_bar_height_provider(nullptr);
        created = 0;
    }

    void enter_presses_a_focused_button_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("presses");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << true << 1;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true << 1;
        QTest::newRow("Space, as ever") << int(Qt::Key_Space) << int(Qt::NoModifier) << true << 1;
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << true << 0;
        QTest::newRow("disabled") << int(Qt::Key_Return) << int(Qt::NoModifier) << false << 0;
    }
    void enter_presses_a_focused_button() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, enabled);
        QFETCH(int, presses);
        QWidget window;  // a plain window, no dialog
        auto* layout = new QVBoxLayout(&window);
        auto* box = new QLineEdit(&window);
        auto* button = new QPushButton("保存", &window);
        layout->addWidget(box);
        layout->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window, test::kWait));
        button->setFocus();
        button->setEnabled(enabled);
        QSignalSpy clicked(button, &QPushButton::clicked);
        QTest::keyClick(button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(clicked.count(), presses);

        // Enter in a box stays the box's.
        QSignalSpy returned(box, &QLineEdit::returnPressed);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(returned.count(), 1);
        QCOMPARE(clicked.count(), presses);
    }

    void enter_in_a_dialog_presses_one_button_once() {
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* ok = new QPushButton("确认", &dialog);
        auto* other = new QPushButton("查询", &dialog);
        auto* cancel = new QPushButton("取消", &dialog);
        ok->setDefault(true);
        cancel->setAutoDefault(false);  // as the login's 取消
        for (QPushButton* b : {ok, other, cancel}) layout->addWidget(b);
        QSignalSpy ok_clicked(ok, &QPushButton::clicked);
        QSignalSpy other_clicked(other, &QPushButton::clicked);
        QSignalSpy cancel_clicked(cancel, &QPushButton::clicked);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog, test::kWait));

        other->setFocus();  // Qt's own auto-default press, not a second one
        QTest::keyClick(other, Qt::Key_Return);
        QCOMPARE(other_clicked.count(), 1);
        QCOMPARE(ok_clicked.count(), 0);

        cancel->setFocus();  // the focused button, not the dialog's default
        QTest::keyClick(cancel, Qt::Key_Return);
        QCOMPARE(cancel_clicked.count(), 1);
        QCOMPARE(ok_clicked.count(), 0);

        ok->setFocus();
        QTest::keyClick(ok, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(ok_clicked.count(), 1);
        QCOMPARE(other_clicked.count() + cancel_clicked.count(), 2);
    }

    // The widget holding the focus shows it from the window's first paint, before any key has
    // moved it: in a window opened by the registry, on the stop its activation chose, and in a
    // window whose program put it somewhere.
    void a_window_shows_its_focus_before_any_key_data() {
        QTest::addColumn<bool>("by_registry");
        QTest::addColumn<bool>("on_default");
        QTest::newRow("opened by the registry") << true << false;
        QTest::newRow("put by the program") << false << false;
        // The default button's frame is no mark of the focus: it stays when the focus goes.
        QTest::newRow("put by the program on the default button") << false << true;
    }
    void a_window_shows_its_focus_before_any_key() {
        QFETCH(bool, by_registry);
        QFETCH(bool, on_default);
        QWidget* w = nullptr;
        std::unique_ptr<QWidget> plain;
        if (by_registry) {
            open_over_owner({});  // the owner alone, active
            w = windows::open_window("Buttons", false, owner_.get());
            QVERIFY(w && becomes_active(w));
        } else {
            plain = std::make_unique<QWidget>();
            auto* layout = new QHBoxLayout(plain.get());
            layout->addWidget(new QPushButton("查询", plain.get()));
            layout->addWidget(new QPushButton("打印", plain.get()));
            w = plain.get();
            w->show();
            QVERIFY(QTest::qWaitForWindowActive(w, test::kWait));
            w->findChildren<QPushButton*>().last()->setDefault(on_default);
            w->findChildren<QPushButton*>().last()->setFocus(Qt::OtherFocusReason);
        }
        QWidget* held = QApplication::focusWidget();
        QVERIFY(qobject_cast<QPushButton*>(held));
        QVERIFY(w->isAncestorOf(held));
        QVERIFY(test::shows_focus(held));
    }

    void twips_and_pixels_convert_both_ways() {
        QCOMPARE(windows::pixels_to_twips(windows::twips_to_pixels(1440)), 1440);
        QCOMPARE(windows::twips_to_pixels(0), 0);
        QVERIFY(windows::twips_to_pixels(1440) > 0);
    }

    void place_in_work_area_data() {
        QTest::addColumn<int>("cut");
        QTest::newRow("400") << 400;
        QTest::newRow("500") << 500;
    }
    void place_in_work_area() {
        QFETCH(int, cut);
        const QRect area(100, 80, 900, 500);
        windows::set_work_area_provider([area] { return area; });
        QWidget w;
        windows::place_in_work_area(&w, cut);
        QCOMPARE(w.geometry(), QRect(100 + windows::twips_to_pixels(30), 80 + windows::twips_to_pixels(300),
                                     900 - windows::twips_to_pixels(60), 500 - windows::twips_to_pixels(cut)));
    }

    // A window placed over the work area keeps the place where its controls fit; where they need
    // more it grows, within the screen; where the screen is smaller than they need, they scroll,
    // and the keys bring each into view. No control is ever squeezed, nor the frame off the screen.
    void a_placed_window_holds_its_controls_on_the_screen_data() {
        QTest::addColumn<QSize>("need");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("fits its place") << QSize(300, 200) << "kept";
        QTest::newRow("wider than its place") << QSize(900, 200) << "grown";
        QTest::newRow("taller than its place") << QSize(300, 700) << "grown";
        QTest::newRow("wider than the screen") << QSize(2400, 200) << "scrolled";
        QTest::newRow("taller than the screen") << QSize(300, 1400) << "scrolled";
        QTest::newRow("larger every way") << QSize(2400, 1400) << "scrolled";
    }
    void a_placed_window_holds_its_controls_on_the_screen() {
        QFETCH(QSize, need);
        QFETCH(QString, outcome);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect area(available.right() - 700, available.top() + 80, 650, 500);
        windows::set_work_area_provider([area] { return area; });
        QWidget w;
        auto* layout = new QGridLayout(&w);
        auto* first = new QLineEdit(&w);
        auto* filler = new QFrame(&w);
        filler->setMinimumSize(need);
        auto* last = new QPushButton("返回", &w);
        layout->addWidget(first, 0, 0);
        layout->addWidget(filler, 1, 1);
        layout->addWidget(last, 2, 2);
        windows::place_in_work_area(&w, 400, windows::Sizing::Fixed);
        const QRect designed(area.left() + windows::twips_to_pixels(30), area.top() + windows::twips_to_pixels(300),
                             650 - windows::twips_to_pixels(60), 500 - windows::twips_to_pixels(400));
        test::show(&w);
        QVERIFY2(available.contains(w.frameGeometry()), qPrintable(QString("%1,%2 %3x%4").arg(w.x()).arg(w.y()).arg(w.width()).arg(w.height())));
        QVERIFY(filler->width() >= need.width() && filler->height() >= need.height());
        QCOMPARE(w.minimumSize(), w.maximumSize());  // the user does not resize it
        auto* scroll = w.findChild<QScrollArea*>();
        QCOMPARE(scroll != nullptr, outcome == "scrolled");
        if (outcome == "kept") QCOMPARE(w.geometry(), designed);
        if (outcome == "grown") QVERIFY(w.width() > designed.width() || w.height() > designed.height());
        if (outcome != "scrolled") return;
        // Tab goes from the first box to 返回, which the area brings into view, where a click
        // reaches it.
        first->setFocus();
        test::key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), last);
        const QRect seen = scroll->viewport()->rect();
        QVERIFY(seen.contains(QRect(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size())));
        QSignalSpy clicked(last, &QPushButton::clicked);
        QTest::mouseClick(last, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
    }

    // In a window too small for its controls, Tab brings the whole control it reaches into view,
    // not only its text cursor, where the view can hold it; one wider than the view shows its
    // text cursor.
    void tab_shows_the_whole_control_it_reaches_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("width");
        QTest::newRow("a box") << "box" << 220;
        QTest::newRow("a pick list to type in") << "pick list" << 220;
        QTest::newRow("a date box") << "date" << 220;
        QTest::newRow("a box wider than the view") << "box" << 2600;
    }
    void tab_shows_the_whole_control_it_reaches() {
        QFETCH(QString, kind);
        QFETCH(int, width);
        QWidget w;
        auto* layout = new QGridLayout(&w);
        auto* first = new QLineEdit(&w);
        first->setFixedWidth(80);
        // Room before the control, so that it lies past the screen's right edge.
        auto* filler = new QFrame(&w);
        filler->setFixedSize(2000, 20);
        QWidget* control = nullptr;
        if (kind == "box") {
            control = new QLineEdit(&w);
        } else if (kind == "pick list") {
            auto* pick = new QComboBox(&w);
            pick->setEditable(true);
            pick->addItems({"内科", "外科"});
            control = pick;
        } else {
            control = new QDateEdit(&w);
        }
        control->setFixedWidth(width);
        layout->addWidget(first, 0, 0);
        layout->addWidget(filler, 0, 1);
        layout->addWidget(control, 0, 2);
        windows::place_window(&w, QRect(100, 100, 600, 300), windows::Sizing::Fixed);
        test::show(&w);
        auto* scroll = w.findChild<QScrollArea*>();
        QVERIFY(scroll);
        first->setFocus();
        test::key(Qt::Key_Tab);
        QVERIFY(control->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == control);
        QWidget* view = scroll->viewport();
        const QRect seen = view->rect();
        const QRect whole(control->mapTo(view, QPoint(0, 0)), control->size());
        if (width < seen.width()) {
            QVERIFY2(seen.contains(whole), qPrintable(QString("%1,%2 %3x%4 in a view of %5").arg(whole.x()).arg(whole.y())
                                                          .arg(whole.width()).arg(whole.height()).arg(seen.width())));
        } else {
            QWidget* focus = QApplication::focusWidget();
            const QRect cursor = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            QVERIFY(seen.contains(QRect(focus->mapTo(view, cursor.topLeft()), cursor.size())));
        }
        // Shift+Tab brings the first box back whole.
        test::key(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), first);
        QVERIFY(seen.contains(QRect(first->mapTo(view, QPoint(0, 0)), first->size())));
    }

    // In a window too small for its controls, whatever moves the focus to a control, a key or the
    // program, brings the whole control into view, scrolling as little as shows it: Tab and
    // Shift+Tab, a label's shortcut, the program's setFocus (as Up and Down between boxes give it),
    // the focus a window is given before it opens, and one given while a message held the window
    // inactive.
    void every_move_of_the_focus_shows_the_whole_control_data() {
        QTest::addColumn<QString>("move");
        QTest::newRow("Tab") << "Tab";
        QTest::newRow("Shift+Tab") << "Shift+Tab";
        QTest::newRow("a label's shortcut") << "shortcut";
        QTest::newRow("the program") << "program";
        QTest::newRow("the program, before the window opens") << "opening";
        QTest::newRow("the program, behind a message") << "behind a message";
    }
    void every_move_of_the_focus_shows_the_whole_control() {
        QFETCH(QString, move);
        Scrolled s;
        if (move == "opening") s.target->setFocus();
        test::show(&s.window);
        QWidget* view = s.scroll()->viewport();
        if (move == "Tab") {
            s.first->setFocus();
            test::key(Qt::Key_Tab);
        } else if (move == "Shift+Tab") {
            s.last->setFocus();
            QCoreApplication::processEvents();
            test::key(Qt::Key_Backtab);
        } else if (move == "shortcut") {
            s.first->setFocus();
            test::key(Qt::Key_D, Qt::AltModifier);
        } else if (move == "program") {
            s.first->setFocus();
            QCoreApplication::processEvents();
            s.target->setFocus(Qt::OtherFocusReason);
        } else if (move == "behind a message") {
            s.first->setFocus();
            QWidget message;  // a window of its own, as a message box is, active over it
            test::show(&message);
            s.target->setFocus(Qt::OtherFocusReason);
            message.hide();
            test::take_back_activation(&s.window);
        }
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), s.target);
        const QRect whole(s.target->mapTo(view, QPoint(0, 0)), s.target->size());
        QVERIFY2(view->rect().contains(whole), qPrintable(QString("%1,%2 %3x%4 in a view of %5x%6")
                                                              .arg(whole.x()).arg(whole.y()).arg(whole.width())
                                                              .arg(whole.height()).arg(view->width()).arg(view->height())));
        // As little as shows it: it stands at the view's edge it came in by.
        if (move == "Shift+Tab") QCOMPARE(whole.left(), 0);
        else QCOMPARE(whole.right(), view->width() - 1);
    }

    // A click gives the focus where the user points and scrolls nothing under the pointer; a
    // window made active again gives back its focus in the view the user left.
    void a_click_or_a_window_made_active_again_scrolls_nothing_data() {
        QTest::addColumn<QString>("then");
        QTest::newRow("a click on a box partly in view") << "click";
        QTest::newRow("the window made active again") << "active again";
    }
    void a_click_or_a_window_made_active_again_scrolls_nothing() {
        QFETCH(QString, then);
        Scrolled s;
        test::show(&s.window);
        QScrollBar* bar = s.scroll()->horizontalScrollBar();
        QWidget* view = s.scroll()->viewport();
        if (then == "click") {
            // The view's right edge cuts the box in two.
            bar->setValue(s.target->mapTo(s.scroll()->widget(), QPoint(0, 0)).x() - view->width() + 30);
            const int at = bar->value();
            QTest::mouseClick(s.target, Qt::LeftButton, {}, QPoint(10, s.target->height() / 2));
            QCoreApplication::processEvents();
            QCOMPARE(QApplication::focusWidget(), s.target);
            QCOMPARE(bar->value(), at);
        } else {
            s.target->setFocus();
            QCoreApplication::processEvents();
            bar->setValue(0);  // the user scrolls back to the start, the focus left where it was
            QWidget other;
            test::show(&other);
            test::take_back_activation(&s.window);
            QCoreApplication::processEvents();
            QCOMPARE(QApplication::focusWidget(), s.target);
            QCOMPARE(bar->value(), 0);
        }
    }

    // Controls that come to need more than the screen once the window is shown (a caption given a
    // text wider than the screen, as a ward's doctor may have): the window grows within the
    // screen's available area and they scroll, every one within reach of the bars; a maximized
    // window stays maximized at its size, and its controls scroll inside it.
    void a_window_whose_controls_come_to_need_more_than_the_screen_scrolls_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("fixed");
        QTest::newRow("at its place, resizable") << "placed" << false;
        QTest::newRow("at its place, of a fixed size") << "placed" << true;
        QTest::newRow("maximized") << "maximized" << false;
        QTest::newRow("scrolling already, taller than the screen") << "scrolling" << false;
    }
    void a_window_whose_controls_come_to_need_more_than_the_screen_scrolls() {
        QFETCH(QString, shown);
        QFETCH(bool, fixed);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget w;
        auto* layout = new QGridLayout(&w);
        auto* ward = new QComboBox(&w);
        ward->setEditable(true);
        ward->addItems({"内科", "外科"});
        auto* doctor = new QLabel(&w);
        layout->addWidget(new QLabel("病区名称", &w), 0, 0);
        layout->addWidget(ward, 0, 1);
        layout->addWidget(new QLabel("送检医生", &w), 1, 0);
        layout->addWidget(doctor, 1, 1);
        if (shown == "scrolling") {
            auto* tall = new QFrame(&w);
            tall->setMinimumSize(20, available.height() + 200);
            layout->addWidget(tall, 2, 1);
        }
        windows::place_window(&w, QRect(available.left() + 100, available.top() + 100, 600, 300),
                              fixed ? windows::Sizing::Fixed : windows::Sizing::Free);
        test::show(&w);
        if (shown == "maximized") {
            w.showMaximized();
            QTRY_VERIFY_WITH_TIMEOUT(w.isMaximized(), test::kWait);
        }
        QCoreApplication::processEvents();
        const QRect before = w.geometry();
        QString name = "欧阳主任医师";
        while (doctor->fontMetrics().horizontalAdvance(name) <= available.width()) name += "（心血管内科会诊）";
        doctor->setText(name);
        QTRY_VERIFY_WITH_TIMEOUT(doctor->width() >= doctor->minimumSizeHint().width(), test::kWait);
        QCoreApplication::processEvents();
        QVERIFY2(available.contains(w.frameGeometry()),
                 qPrintable(QString("%1,%2 %3x%4").arg(w.x()).arg(w.y()).arg(w.width()).arg(w.height())));
        auto* scroll = w.findChild<QScrollArea*>();
        QVERIFY(scroll);
        const QSize over = scroll->widget()->size() - scroll->viewport()->size();
        QVERIFY(over.width() > 0);
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), over.width());
        QVERIFY(scroll->verticalScrollBar()->maximum() >= over.height());
        if (shown == "maximized") {
            QVERIFY(w.isMaximized());
            QCOMPARE(w.geometry(), before);
        } else {
            // As wide as the room beside the frame reckoned with lets it.
            QVERIFY2(w.width() >= available.width() - 2 * 4,
                     qPrintable(QString("%1 of %2").arg(w.width()).arg(available.width())));
            QCOMPARE(w.minimumSize() == w.maximumSize(), fixed);
        }
    }

    // A window keeps the place and size the user gave it (moved partly past the screen's edge
    // and made larger) when it is shown again, restored or asks its layout again for what its
    // controls need: the placement acts as it first shows and where the controls need more.
    void a_window_keeps_the_place_the_user_gave_it_data() {
        QTest::addColumn<QString>("then");
        QTest::newRow("hidden and shown again") << "shown again";
        QTest::newRow("minimized and restored") << "restored";
        QTest::newRow("a text changed") << "text changed";
    }
    void a_window_keeps_the_place_the_user_gave_it() {
        QFETCH(QString, then);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        windows::set_work_area_provider([available] { return available.adjusted(20, 60, -20, -20); });
        QWidget w;
        auto* layout = new QVBoxLayout(&w);
        auto* label = new QLabel("送检医生", &w);
        layout->addWidget(label);
        layout->addWidget(new QLineEdit(&w));
        windows::place_in_work_area(&w);
        test::show(&w);
        const QRect given(available.right() - 300, available.bottom() - 200, 700, 450);
        w.setGeometry(given);
        QTRY_COMPARE_WITH_TIMEOUT(w.geometry(), given, test::kWait);
        if (then == "shown again") {
            w.hide();
            w.show();
        } else if (then == "restored") {
            w.showMinimized();
            QTRY_VERIFY_WITH_TIMEOUT(w.isMinimized(), test::kWait);
            w.showNormal();
            QTRY_VERIFY_WITH_TIMEOUT(!w.isMinimized(), test::kWait);
        } else {
            label->setText("送检医生姓名");
        }
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(w.geometry(), given);
    }

    // Controls that need more after the window is shown (a longer text) grow it with them.
    void a_shown_window_grows_with_its_controls() {
        QWidget w;
        auto* layout = new QVBoxLayout(&w);
        auto* label = new QLabel("短", &w);
        layout->addWidget(label);
        windows::place_window(&w, QRect(200, 200, 120, 60), windows::Sizing::Fixed);
        test::show(&w);
        label->setText(QString(60, QChar(0x957f)));  // 长 sixty times
        QTRY_VERIFY_WITH_TIMEOUT(label->width() >= label->minimumSizeHint().width(), test::kWait);
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(w.frameGeometry()));
    }

    // A window laid out by positions (a dialog drawn to its design) whose controls need more than
    // their places at a large font grows as a whole: each control gets what it needs, none runs
    // into another, and it is centred on the screen.
    void a_window_laid_out_by_positions_grows_as_a_whole() {
        QWidget w;
        QFont large = w.font();
        large.setPointSize(20);
        w.setFont(large);
        auto* frame = new QFrame(&w);
        frame->setGeometry(0, 0, 240, 60);
        auto* ok = new QPushButton("确认", frame);
        ok->setGeometry(10, 10, 100, 24);
        auto* cancel = new QPushButton("系统信息", frame);
        cancel->setGeometry(120, 10, 100, 24);
        w.setFixedSize(240, 60);
        windows::center_on_screen(&w);
        test::show(&w);
        for (QPushButton* b : {ok, cancel}) {
            const QString cut = test::text_cut(b);
            QVERIFY2(cut.isEmpty(), qPrintable(b->text() + ": " + cut));
        }
        QVERIFY(!ok->geometry().intersects(cancel->geometry()));
        QVERIFY(frame->geometry().contains(cancel->geometry().translated(frame->pos())));
        // Centred to within the frame the window system adds once the window is shown.
        const QPoint off = w.frameGeometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
        QVERIFY(std::abs(off.x()) <= 4 && std::abs(off.y()) <= 4);
    }

    // At the program's fonts a window laid out by positions keeps its designed size where each
    // control's text shows whole in its box, though the box is smaller than Qt's hint for it (a
    // button narrower than the style's buttons, a caption or a box lower than the line its text is
    // set on); it grows only where a text's characters need more than their box.
    void a_window_laid_out_by_positions_keeps_its_design_where_its_texts_fit_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<bool>("grows");
        QTest::newRow("a button narrower than the style's") << "button" << "确认" << QSize(60, 24) << false;
        QTest::newRow("a caption lower than its line") << "caption" << "密  码：" << QSize(57, 17) << false;
        QTest::newRow("a bold box lower than its line, Chinese typed") << "box" << "张伟" << QSize(201, 22) << false;
        QTest::newRow("the same box, Latin typed") << "box" << "data_link" << QSize(201, 22) << false;
        QTest::newRow("a pick list to type in, Chinese typed") << "pick list" << "张伟" << QSize(155, 24) << false;
        QTest::newRow("a caption wider than its box") << "caption" << "服务器名称服务器名称：" << QSize(80, 22) << true;
        QTest::newRow("a button too narrow for its caption") << "button" << "系统信息检验" << QSize(40, 24) << true;
    }
    void a_window_laid_out_by_positions_keeps_its_design_where_its_texts_fit() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QSize, box);
        QFETCH(bool, grows);
        QWidget w;
        auto* frame = new QFrame(&w);
        frame->setGeometry(0, 0, 300, 60);
        QWidget* control = nullptr;
        QFont bold(QStringLiteral("System"));  // a face the desktop lacks, as the program's boxes have
        bold.setPointSize(12);
        bold.setBold(true);
        if (kind == "button") {
            control = new QPushButton(text, frame);
        } else if (kind == "caption") {
            control = new QLabel(text, frame);
        } else if (kind == "box") {
            control = new QLineEdit(frame);
            control->setFont(bold);
        } else {
            auto* pick = new QComboBox(frame);
            pick->setEditable(true);
            pick->setFont(bold);
            control = pick;
        }
        control->setGeometry(QRect(QPoint(20, 18), box));
        w.setFixedSize(300, 60);
        windows::center_on_screen(&w);
        test::show(&w);
        QCOMPARE(w.size() != QSize(300, 60), grows);
        const QString cut = test::text_cut(control, text);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }

    void tool_bar_height_comes_from_its_provider() {
        QCOMPARE(windows::tool_bar_height_twips(), 0);
        windows::set_tool_bar_height_provider([] { return 465; });
        QCOMPARE(windows::tool_bar_height_twips(), 465);
    }

    void a_second_opening_raises_the_same_window() {
        QWidget* first = windows::open_window("Counted", false);
        QVERIFY(first);
        first->findChild<QLineEdit*>()->setText("kept");
        first->move(40, 50);
        QWidget* second = windows::open_window("Counted", false);
        QCOMPARE(second, first);
        QCOMPARE(created, 1);
        QCOMPARE(second->findChild<QLineEdit*>()->text(), QString("kept"));
        QCOMPARE(second->pos(), QPoint(40, 50));
        QCOMPARE(windows::instance("Counted"), first);
    }

    void a_closed_window_loads_anew() {
        QWidget* first = windows::open_window("Counted", false);
        first->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(windows::instance("Counted"), nullptr);
        QVERIFY(windows::open_window("Counted", false));
        QCOMPARE(created, 2);
    }

    // 返回 by keys on the window in front: the keys go to the work window that was active before
    // it and is still shown, not to the owner behind them all.
    void a_closed_window_hands_the_keys_to_the_one_left_in_front_data() {
        QTest::addColumn<QString>("reactivated");  // made active again before the last one
        QTest::addColumn<QString>("hidden");       // hidden meanwhile
        QTest::addColumn<QString>("expected");
        QTest::newRow("the one opened before") << "" << "" << "Second";
        QTest::newRow("the one last active") << "First" << "" << "First";
        QTest::newRow("a hidden one passed over") << "" << "Second" << "First";
    }
    void a_closed_window_hands_the_keys_to_the_one_left_in_front() {
        QFETCH(QString, reactivated);
        QFETCH(QString, hidden);
        QFETCH(QString, expected);
        open_over_owner({"First", "Second"});
        if (!reactivated.isEmpty()) {
            QWidget* w = windows::instance(reactivated);
            w->activateWindow();
            QVERIFY(becomes_active(w));
        }
        if (!hidden.isEmpty()) windows::instance(hidden)->hide();
        QWidget* last = windows::open_window("Third", false, owner_.get());
        QVERIFY(becomes_active(last));
        auto* ret = last->findChild<QPushButton*>("Cmdreturn");
        ret->setFocus();
        QTest::keyClick(ret, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), windows::instance(expected), test::kWait);
        QCOMPARE(QApplication::focusWidget(), windows::instance(expected)->findChild<QLineEdit*>("box"));
        QCOMPARE(windows::instance("Third"), nullptr);
    }

    // A window closed while another is active leaves the activation where it is.
    void a_window_closed_behind_takes_nothing() {
        const QList<QPointer<QWidget>> opened = open_over_owner({"First", "Second"});
        opened[0]->activateWindow();
        QVERIFY(becomes_active(opened[0]));
        static_cast<windows::WorkWindow*>(opened[1].data())->close_by_program();
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), opened[0].data());
    }

    void unknown_names_open_nothing() {
        QCOMPARE(windows::open_window("NoSuchWindow", false), nullptr);
        QVERIFY(!windows::is_registered("counted"));
    }

    void the_close_guard_refuses_the_user_but_not_the_program() {
        auto* w = static_cast<GuardedWindow*>(windows::open_window("Counted", false));
        w->editing = true;
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        windows::close_all_by_program();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(windows::instance("Counted"), nullptr);
    }

    // What the close guard holds is what tells which windows are editing, whether the registry
    // opened them or another window did; a closed one waiting for deletion edits nothing.
    void windows_in_edit_mode_are_those_whose_close_guard_holds() {
        auto* registered = static_cast<GuardedWindow*>(windows::open_window("Counted", false));
        registered->setWindowTitle("b");
        auto own = std::make_unique<GuardedWindow>();
        own->setWindowTitle("a");
        own->show();
        GuardedWindow browsing;
        browsing.setWindowTitle("c");
        browsing.show();
        QCOMPARE(windows::windows_in_edit_mode(), QList<windows::WorkWindow*>());

        registered->editing = true;
        own->editing = true;
        QCOMPARE(windows::windows_in_edit_mode(), (QList<windows::WorkWindow*>{own.get(), registered}));

        own->editing = false;
        QCOMPARE(windows::windows_in_edit_mode(), QList<windows::WorkWindow*>{registered});
        registered->close_by_program();  // deleted later, still editing until then
        QCOMPARE(windows::windows_in_edit_mode(), QList<windows::WorkWindow*>());
    }

    // A modal window holds its opener until it is really closed: a close it refuses (its close
    // guard) leaves the opener waiting.
    void a_modal_window_holds_its_opener_until_it_is_closed() {
        windows::set_modal_blocking(true);
        bool refused = false;
        bool waiting_after_refusal = false;
        QTimer::singleShot(0, [&] {
            auto* w = static_cast<GuardedWindow*>(windows::instance("Counted"));
            w->editing = true;
            refused = !w->close() && w->isVisible();
            QTimer::singleShot(100, [&] {
                waiting_after_refusal = true;
                if (auto* g = static_cast<GuardedWindow*>(windows::instance("Counted"))) g->close_by_program();
            });
        });
        windows::open_window("Counted", true);
        const bool returned_while_waiting = !waiting_after_refusal;
        // Let the pending close run before the locals go.
        QTRY_VERIFY_WITH_TIMEOUT(waiting_after_refusal, test::kWait);
        windows::set_modal_blocking(false);
        QVERIFY(refused);
        QVERIFY(!returned_while_waiting);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(windows::instance("Counted"), nullptr);
    }

    // Every window that cannot load is reported the same way, by the registry, and opens nothing.
    void a_window_is_loaded_before_it_opens_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("loads") << false;
        QTest::newRow("cannot read its data") << true;
    }
    void a_window_is_loaded_before_it_opens() {
        QFETCH(bool, fails);
        dialogs::seam::activate();
        dialogs::seam::clear();
        static QPointer<LoadingWindow> made;
        windows::register_window("Loading", windows::loaded([fails] {
            auto* w = new LoadingWindow(fails);
            made = w;
            return w;
        }));
        QWidget* opened = windows::open_window("Loading", false);
        if (fails) {
            QCOMPARE(opened, nullptr);
            QCOMPARE(dialogs::seam::shown().size(), 1);
            QCOMPARE(dialogs::seam::last_text(), QString("读取部门\nno such table: sys_bmsz"));
            QVERIFY(!made);  // deleted again
            QCOMPARE(windows::instance("Loading"), nullptr);
        } else {
            QCOMPARE(opened, made.data());
            QVERIFY(made->loaded);
            QVERIFY(made->isVisible());
            QVERIFY(dialogs::seam::shown().isEmpty());
        }
        dialogs::seam::deactivate();
    }

    void a_modal_window_is_application_modal() {
        QWidget* w = windows::open_window("Counted", true);
        QVERIFY(w);
        QCOMPARE(w->windowModality(), Qt::ApplicationModal);
    }

    // A locked box reads as easily as a typed one (WCAG's 4.5:1 for text) on whatever background
    // its window gives its boxes, and still looks apart from a box that takes typing.
    void a_locked_box_reads_as_easily_as_an_open_one_data() {
        QTest::addColumn<QColor>("background");  // none: the style's own
        QTest::addColumn<bool>("pick_list");
        QTest::newRow("plain box") << QColor() << false;
        QTest::newRow("a sheet's cyan") << QColor(192, 255, 255) << false;
        QTest::newRow("the case analysis's cyan") << QColor(0xE0, 0xFF, 0xFF) << false;
        QTest::newRow("a pick list on cyan") << QColor(0xE0, 0xFF, 0xFF) << true;
    }
    void a_locked_box_reads_as_easily_as_an_open_one() {
        QFETCH(QColor, background);
        QFETCH(bool, pick_list);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // The line edit that paints the text: the box itself, or the pick list's own.
        const auto make = [&] {
            QWidget* box = nullptr;
            QLineEdit* text = nullptr;
            if (pick_list) {
                auto* c = new QComboBox(&window);
                c->setEditable(true);
                c->setEditText(QStringLiteral("内科病区"));
                box = c;
                text = c->lineEdit();
            } else {
                text = new QLineEdit(QStringLiteral("SB0403120001"), &window);
                box = text;
            }
            if (background.isValid()) windows::set_box_background(box, background);
            layout->addWidget(box);
            return std::pair{box, text};
        };
        const auto [open_box, open_text] = make();
        const auto [locked_box, locked_text] = make();
        locked_box->setEnabled(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, test::kWait));
        const test::Painted open = test::painted(open_text);
        const test::Painted locked = test::painted(locked_text);
        if (background.isValid()) QCOMPARE(open.background, background);
        QCOMPARE_GE(locked.contrast(), 4.5);
        QVERIFY2(locked.background != open.background, qPrintable(locked.background.name()));
    }
};

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"

#include "administrators_refusal.h"
#include "app/login_dialog.h"
#include "app/main_frm.h"
#include "app/tool_dispatch.h"
#include "app/window_catalogue.h"
#include "caption_ink.h"
#include "desktop_setting.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/picture_button.h"
#include "platform/windows/windows.h"
#include "reports/register_reports.h"
#include "session_fixture.h"
#include "sheets/register_catalogue.h"
#include "sheets/sheet_catalogue.h"
#include "ui_driver.h"
#include "waits.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace vellidor;

namespace {

QString name_of(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

QString rect_text(const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

// A widget that holds controls of its own, placed by a layout or by their positions; the
// composite controls (a grid, a combo box, a date box) are looked at whole.
bool holds_controls(const QWidget* w) {
    if (qobject_cast<const QAbstractScrollArea*>(w)) return false;
    const QMetaObject* kind = w->metaObject();
    return w->layout() || kind == &QWidget::staticMetaObject || kind == &QFrame::staticMetaObject ||
           kind == &QGroupBox::staticMetaObject || kind == &QStackedWidget::staticMetaObject;
}

// Where a control shows on its parent: a label's text where it is drawn, any other the whole
// control.
QRect shown_at(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w); label && !label->text().isEmpty() && label->pixmap().isNull()) {
        const int m = label->margin();
        const QRect room = label->contentsRect().adjusted(m, m, -m, -m);
        const int wrap = label->wordWrap() ? int(Qt::TextWordWrap) : 0;
        const QRect text = label->fontMetrics().boundingRect(room, int(label->alignment()) | wrap, label->text());
        return text.intersected(room).translated(label->pos());
    }
    return w->geometry();
}

bool ignores(QSizePolicy::Policy policy) { return policy & QSizePolicy::IgnoreFlag; }

// What a laboratory types into a box: a name in Chinese characters, a server's or a database's
// name and a code in Latin letters, some reaching below the line.
const QStringList kTyped{QStringLiteral("张伟"), QStringLiteral("data_link"), QStringLiteral("Agy9")};

// A control whose face holds its text alone: a caption, a button without a picture, a box.
bool sets_text(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w)) return !label->text().isEmpty() && label->pixmap().isNull();
    if (auto* button = qobject_cast<const QPushButton*>(w))
        return button->metaObject() == &QPushButton::staticMetaObject && button->icon().isNull();
    if (auto* combo = qobject_cast<const QComboBox*>(w)) return combo->isEditable();
    return qobject_cast<const QLineEdit*>(w);
}

// What is wrong with how the controls inside the holder are shown: one over another, one reaching
// out of the holder, one smaller than it needs to show whole.
void look_inside(const QWidget* holder, const QWidget* window, QStringList& wrong) {
    QList<const QWidget*> shown;
    for (const QObject* o : holder->children())
        if (auto* w = qobject_cast<const QWidget*>(o); w && !w->isWindow() && w->isVisibleTo(window)) shown << w;
    // The main window's bars and its work area lie over its body, as the window system's frame
    // lies over a desktop: they are looked at one by one.
    const bool layered = qobject_cast<const QMainWindow*>(holder);
    for (int i = 0; i < shown.size(); ++i) {
        const QWidget* a = shown[i];
        const QString where = name_of(a) + " in " + name_of(holder);
        if (!holder->rect().contains(a->geometry()))
            wrong << QStringLiteral("%1 reaches out: %2 of %3").arg(where, rect_text(a->geometry()), rect_text(holder->rect()));
        for (int j = i + 1; j < shown.size() && !layered; ++j)
            if (shown_at(a).intersects(shown_at(shown[j])))
                wrong << QStringLiteral("%1 over %2: %3 and %4")
                             .arg(where, name_of(shown[j]), rect_text(shown_at(a)), rect_text(shown_at(shown[j])));
        const QSize need = a->minimumSizeHint();
        const QSizePolicy policy = a->sizePolicy();
        if ((need.width() > a->width() && !ignores(policy.horizontalPolicy())) ||
            (need.height() > a->height() && !ignores(policy.verticalPolicy()))) {
            // Smaller than its hint, a control that sets its text in its face is whole where the
            // text is: a line is taller than the characters on it, and a button's hint is no
            // narrower than the style's buttons, whatever its caption.
            if (sets_text(a)) {
                for (const QString& typed : kTyped)
                    if (const QString cut = test::text_cut(const_cast<QWidget*>(a), typed); !cut.isEmpty()) {
                        wrong << QStringLiteral("%1 cut: %2").arg(where, cut);
                        break;
                    }
            } else {
                wrong << QStringLiteral("%1 squeezed: %2x%3 of the %4x%5 it needs")
                             .arg(where)
                             .arg(a->width())
                             .arg(a->height())
                             .arg(need.width())
                             .arg(need.height());
            }
        }
        if (auto* scroll = qobject_cast<const QScrollArea*>(a); scroll && scroll->widget()) {
            // What does not fit scrolls into view.
            const QWidget* content = scroll->widget();
            const QSize over = content->size() - scroll->viewport()->size();
            if (scroll->horizontalScrollBar()->maximum() < over.width() || scroll->verticalScrollBar()->maximum() < over.height())
                wrong << QStringLiteral("%1 scrolls %2x%3 of the %4x%5 it holds beyond its view")
                             .arg(where)
                             .arg(scroll->horizontalScrollBar()->maximum())
                             .arg(scroll->verticalScrollBar()->maximum())
                             .arg(over.width())
                             .arg(over.height());
            look_inside(content, window, wrong);
        } else if (auto* tabs = qobject_cast<const QTabWidget*>(a)) {
            if (tabs->currentWidget()) look_inside(tabs->currentWidget(), window, wrong);
        } else if (holds_controls(a)) {
            look_inside(a, window, wrong);
        }
    }
}

QStringList wrong_with(const QWidget* window) {
    QStringList wrong;
    // At a scale of a fraction, a window filling the screen (the main window maximized) comes back
    // from the device's pixels a pixel larger, by rounding.
    const qreal ratio = window->screen()->devicePixelRatio();
    const int rounding = ratio == std::floor(ratio) ? 0 : 1;
    const QRect available = window->screen()->availableGeometry().adjusted(0, 0, rounding, rounding);
    if (!available.contains(window->frameGeometry()))
        wrong << QStringLiteral("the window (%1) lies outside the screen's available %2")
                     .arg(rect_text(window->frameGeometry()), rect_text(available));
    look_inside(window, window, wrong);
    return wrong;
}

// Every window a tool of the main window opens.
QStringList every_window() {
    QStringList all;
    for (const app::ToolDispatch& d : app::tool_dispatch())
        if (!d.is_exit() && windows::is_registered(QLatin1String(d.window))) all << QString::fromLatin1(d.window);
    return all;
}

// How the control holding the focus lies in the view of the window's scrolled area, where it is
// not whole in view though the view could hold it; nothing where it is whole or outside the area.
QString hidden_in(const QScrollArea* scroll, QWidget* focus) {
    if (!focus) return {};
    // The control whole: a box whose text line holds the focus for it.
    QWidget* control = focus;
    while (control->parentWidget() && control->parentWidget()->focusProxy() == control) control = control->parentWidget();
    if (qobject_cast<QAbstractItemView*>(control->parentWidget())) control = control->parentWidget();  // a grid's cell editor
    if (!scroll->widget()->isAncestorOf(control)) return {};
    const QWidget* view = scroll->viewport();
    const QRect shown(control->mapTo(view, QPoint(0, 0)), control->size());
    if (shown.width() > view->width() || shown.height() > view->height() || view->rect().contains(shown)) return {};
    return QStringLiteral("%1 at %2 in a view of %3x%4").arg(name_of(control), rect_text(shown)).arg(view->width()).arg(view->height());
}

// How a text box of a message box (what it says, scrolled; its details) shows its last line: none
// where the box lies on the screen and scrolls to it.
template <class TextBox>
QString end_out_of_view(TextBox* text, const QRect& available) {
    const QWidget* view = text->viewport();
    const QRect on_screen(view->mapToGlobal(QPoint(0, 0)), view->size());
    if (!available.contains(on_screen)) return QStringLiteral("%1 at %2").arg(name_of(text), rect_text(on_screen));
    // Its scroll bar dragged to the end, as a person reads on, once the text is laid out again for
    // the size the box gave it (a long text is laid out a piece at a time after a resize).
    QTextCursor end(text->document());
    end.movePosition(QTextCursor::End);
    const auto last_line = [text, end] {
        text->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        return text->cursorRect(end);
    };
    if (!QTest::qWaitFor([&] { return view->rect().contains(last_line()); }, test::kWait))
        return QStringLiteral("the last line of %1 at %2 in a view of %3x%4")
            .arg(name_of(text), rect_text(last_line()))
            .arg(view->width())
            .arg(view->height());
    return {};
}

// What of a message box lies off its screen's available area: its frame, 确定, a text it shows.
QStringList off_the_screen(QMessageBox* box, const QString& when) {
    QStringList wrong;
    const QRect available = box->screen()->availableGeometry();
    const QRect frame = box->frameGeometry();
    if (!available.contains(frame)) wrong << QStringLiteral("the box %1 lies outside %2").arg(rect_text(frame), rect_text(available));
    const QPushButton* ok = box->defaultButton();
    const QRect button(ok->mapToGlobal(QPoint(0, 0)), ok->size());
    if (!ok->isVisible() || ok->text() != QStringLiteral("确定") || !available.contains(button) || !frame.contains(button))
        wrong << QStringLiteral("%1 lies at %2").arg(ok->text(), rect_text(button));
    if (auto* said = box->findChild<QPlainTextEdit*>("message_text"); said && said->isVisible())
        wrong << end_out_of_view(said, available);
    if (auto* details = box->findChild<QTextEdit*>(); details && details->isVisible())
        wrong << end_out_of_view(details, available);
    wrong.removeAll(QString());
    for (QString& w : wrong) w = when + ": " + w;
    return wrong;
}

// The button that shows and hides what a message box holds behind it; none where it holds nothing.
QAbstractButton* details_button(const QMessageBox* box) {
    for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) == QMessageBox::ActionRole) return b;
    return nullptr;
}

// What of the message box lies off the screen with its details shown from the keys, as a person
// shows them (Tab to the button, Space), and with them hidden again.
QStringList off_the_screen_with_details(QMessageBox* box, QAbstractButton* details) {
    if (!QTest::qWaitForWindowActive(box, test::kWait)) return {"the box never became the active window"};
    for (int tab = 0; tab < 10 && QApplication::focusWidget() != details; ++tab) test::key(Qt::Key_Tab);
    if (QApplication::focusWidget() != details) return {"Tab does not reach the details button"};
    QStringList wrong;
    for (const bool open : {true, false}) {
        test::key(Qt::Key_Space);
        wrong << off_the_screen(box, open ? "details shown" : "details hidden again");
        const auto* pane = box->findChild<QTextEdit*>();
        if (!pane || pane->isVisible() != open) wrong << QStringLiteral("the details are not %1").arg(open ? "shown" : "hidden");
    }
    return wrong;
}


}  // namespace

// Every window as the screens and fonts of a laboratory's desktops show it: screens from 1024 x
// 768 to 2560 x 1440, scaled, with a larger font resolution, with a large desktop font (the setting
// is the test's environment: it runs once for each). No control lies over another, nothing a
// window holds is cut off or lies outside the screen's available area (what the screen cannot
// hold scrolls; the printed mark at the end of a sheet's button row among what is held), and every
// picture button's caption is drawn whole.
class TestScreenSettings : public QObject {
    Q_OBJECT

    test::SessionFixture f;
    std::unique_ptr<app::MainFrm> main_;

    QWidget* open(const QString& window) {
        const app::ToolDispatch* d = app::dispatch_for_window(window);
        QWidget* w = windows::open_window(window, d && d->modal, main_.get());
        QCoreApplication::processEvents();
        return w;
    }

    static QString report(const QString& window, const QStringList& wrong) {
        return QStringLiteral("%1 (%2):\n  %3").arg(window, test::setting_text(), wrong.join(QStringLiteral("\n  ")));
    }

private slots:
    void initTestCase() {
        app::register_all_windows();
        reports::register_report_designers();
        // Windows read only what they show: one database and one main window serve them all.
        f.start();
        test::grant_every_right();
        main_ = std::make_unique<app::MainFrm>();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        main_->move(available.topLeft());
        main_->resize(available.size());
        main_->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get(), test::kWait));
    }
    void cleanup() { test::close_all_windows(); }
    void cleanupTestCase() {
        main_.reset();
        f.finish();
    }

    void the_main_window_fits() {
        const QStringList wrong = wrong_with(main_.get());
        QVERIFY2(wrong.isEmpty(), qPrintable(report("main_FRM", wrong)));
    }

    void the_login_fits() {
        app::FrmLogin login(main_->bar(), main_.get());
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login, test::kWait));
        const QStringList wrong = wrong_with(&login);
        QVERIFY2(wrong.isEmpty(), qPrintable(report("frmLogin", wrong)));
    }

    void every_window_fits_data() {
        QTest::addColumn<QString>("window");
        for (const QString& window : every_window()) QTest::newRow(qPrintable(window)) << window;
    }
    void every_window_fits() {
        QFETCH(QString, window);
        QWidget* w = open(window);
        QVERIFY2(w, qPrintable(test::last_message()));
        const QStringList wrong = wrong_with(w);
        QVERIFY2(wrong.isEmpty(), qPrintable(report(window, wrong)));
    }

    // Where a window scrolls, each control Tab or Shift+Tab reaches is brought whole into view,
    // where the view can hold it (a grid keeps Tab for its cells: Ctrl+Tab leaves it, as the user
    // does).
    void tab_shows_every_control_it_reaches_whole_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("back");
        for (const QString& window : every_window()) {
            QTest::newRow(qPrintable(window)) << window << false;
            QTest::addRow("%s Shift+Tab", qPrintable(window)) << window << true;
        }
    }
    void tab_shows_every_control_it_reaches_whole() {
        QFETCH(QString, window);
        QFETCH(bool, back);
        QWidget* w = open(window);
        QVERIFY2(w, qPrintable(test::last_message()));
        auto* scroll = w->findChild<QScrollArea*>(QStringLiteral("scrolled"));
        if (!scroll) return;  // all of it in view
        QWidget* first = QApplication::focusWidget();
        if (!first || !w->isAncestorOf(first)) {
            w->setFocus(Qt::TabFocusReason);
            test::key(Qt::Key_Tab);
            first = QApplication::focusWidget();
        }
        QVERIFY(first);
        const Qt::KeyboardModifiers shift = back ? Qt::ShiftModifier : Qt::NoModifier;
        QStringList hidden;
        QWidget* focus = first;
        for (int stop = 0; stop < 300; ++stop) {
            const bool in_grid = qobject_cast<QAbstractItemView*>(focus) || qobject_cast<QAbstractItemView*>(focus->parentWidget());
            test::key(back ? Qt::Key_Backtab : Qt::Key_Tab, in_grid ? shift | Qt::ControlModifier : shift);
            focus = QApplication::focusWidget();
            if (!focus || focus == first) break;
            if (const QString h = hidden_in(scroll, focus); !h.isEmpty()) hidden << h;
        }
        QVERIFY2(hidden.isEmpty(), qPrintable(report(window, hidden)));
    }

    // Where a window scrolls, Up and Down between its boxes (a sheet's header boxes, an editor's),
    // and Enter moving on from box to box, bring each box they reach whole into view, as the
    // program's focus on the first box does.
    void the_keys_show_every_box_they_reach_whole_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("keys");
        for (const QString& window : every_window())
            for (const char* keys : {"Up and Down", "Enter"})
                QTest::addRow("%s %s", qPrintable(window), keys) << window << QString::fromLatin1(keys);
    }
    void the_keys_show_every_box_they_reach_whole() {
        QFETCH(QString, window);
        QFETCH(QString, keys);
        QWidget* w = open(window);
        QVERIFY2(w, qPrintable(test::last_message()));
        auto* scroll = w->findChild<QScrollArea*>(QStringLiteral("scrolled"));
        if (!scroll) return;  // all of it in view
        // The boxes Up and Down go between (the editing layer marks them), in the window's order.
        QWidget* first = nullptr;
        int boxes = 0;
        for (QWidget* c : w->findChildren<QWidget*>())
            if (c->property("vellidor_arrow_focus").toBool() && c->isVisibleTo(w) && c->isEnabled()) {
                if (!first) first = c;
                ++boxes;
            }
        if (!first) return;
        QStringList hidden;
        const auto look = [&] {
            if (const QString h = hidden_in(scroll, QApplication::focusWidget()); !h.isEmpty()) hidden << h;
        };
        first->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        look();
        if (keys == "Enter") {
            // From box to box, up to the first control that is no box (Enter would act there).
            for (int stop = 0; stop < 100; ++stop) {
                QWidget* focus = QApplication::focusWidget();
                if (!qobject_cast<QLineEdit*>(focus) && !qobject_cast<QComboBox*>(focus)) break;
                test::key(Qt::Key_Return);
                if (QApplication::focusWidget() == focus) break;
                look();
            }
        } else {
            // Down to the last box, then Up through every box (it wraps from the first to the last).
            for (int key : {int(Qt::Key_Down), int(Qt::Key_Up)})
                for (int stop = 0; stop < 2 * boxes; ++stop) {
                    QWidget* focus = QApplication::focusWidget();
                    test::key(key);
                    if (QApplication::focusWidget() == focus) break;
                    look();
                }
        }
        QVERIFY2(hidden.isEmpty(), qPrintable(report(window, hidden)));
    }

    // The record windows' square buttons: each caption shows every row and column of its ink.
    void every_caption_is_drawn_whole_data() {
        QTest::addColumn<QString>("window");
        for (const sheets::SheetSpec& s : sheets::sheet_catalogue()) QTest::newRow(qPrintable(s.window)) << s.window;
        for (const sheets::RegisterSpec& r : sheets::register_catalogue()) QTest::newRow(qPrintable(r.window)) << r.window;
        for (const char* editor : {"Sys_YYsz", "sys_QXSZ", "sys_gzry", "sys_bmsz", "SyS_SjYs", "sys_ylmc"})
            QTest::newRow(editor) << QString::fromLatin1(editor);
    }
    void every_caption_is_drawn_whole() {
        QFETCH(QString, window);
        QWidget* w = open(window);
        QVERIFY2(w, qPrintable(test::last_message()));
        QStringList wrong;
        int buttons = 0;
        for (auto* b : w->findChildren<windows::PictureButton*>()) {
            if (!b->isVisibleTo(w)) continue;
            ++buttons;
            if (b->hasFocus()) b->clearFocus();
            if (const QString cut = test::caption_cut(b); !cut.isEmpty()) wrong << b->objectName() + " (" + b->text() + "): " + cut;
        }
        QVERIFY2(buttons >= 10, qPrintable(QString::number(buttons)));
        QVERIFY2(wrong.isEmpty(), qPrintable(report(window, wrong)));
    }

    // The refusal of a file with a database administrator's indexes names each one with the
    // statement that takes it away, at the start and at a restore: shown at this setting, the box
    // lies within the screen's available area with 确定 on it, and every statement is in it whole,
    // where it can be selected and copied. The start's has the engine's words behind its details
    // button, and a message may have details longer than the screen: shown and hidden again from
    // the keys as a person does (Tab to the button, Space), the box still lies within the area with
    // 确定 on it, and every text it shows lies on the screen and scrolls to its last line.
    void a_long_refusal_fits_the_screen_data() {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("indexes");
        for (const char* refusal : {"start", "restore"})
            for (const int n : {12, 20}) QTest::addRow("the %s, %d indexes", refusal, n) << QString(refusal) << n;
        QTest::newRow("a message, details of 200 lines") << "message" << 20;
    }
    void a_long_refusal_fits_the_screen() {
        QFETCH(QString, refusal);
        QFETCH(int, indexes);
        QTemporaryDir dir;
        const QString file = dir.filePath("data_link.db");
        const QStringList statements = test::write_file_with_administrators_indexes(file, indexes);
        // The box as a person meets it, looked at once it is shown and closed with its default
        // button (确定 for the refusal).
        struct Seen {
            QString text;
            QRect frame;
            QRect button;
            QString button_text;
            QString selectable;  // what the box lets be selected and copied whole
            QRect available;
            bool details = false;    // a details button
            QStringList off_screen;  // what lay off the screen with the details shown or hidden again
        };
        QList<Seen> seen;
        bool looking = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (looking || !box || !box->isVisible()) return;
            QPushButton* button = box->defaultButton();
            if (!box->text().contains("DROP INDEX")) {  // a question on the way: its default answer
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
            Seen s;
            s.text = box->text();
            s.frame = box->frameGeometry();
            s.available = box->screen()->availableGeometry();
            s.button = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
            s.button_text = button->isVisible() ? button->text() : QString();
            if (auto* scrolled = box->findChild<QPlainTextEdit*>("message_text"); scrolled && scrolled->isVisible()) {
                if (scrolled->isReadOnly() && (scrolled->textInteractionFlags() & Qt::TextSelectableByKeyboard)) {
                    // Selected whole from the keyboard and copied, as a person takes the statements.
                    scrolled->setFocus();
                    QTest::keyClick(scrolled, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClick(scrolled, Qt::Key_C, Qt::ControlModifier);
                    s.selectable = QGuiApplication::clipboard()->text();
                }
            } else if (auto* label = box->findChild<QLabel*>("qt_msgbox_label");
                       label && label->isVisible() && (label->textInteractionFlags() & Qt::TextSelectableByMouse)) {
                s.selectable = label->text();
            }
            looking = true;
            if (QAbstractButton* details = details_button(box)) {
                s.details = true;
                s.off_screen = off_the_screen_with_details(box, details);
            }
            seen << s;
            QTest::mouseClick(button, Qt::LeftButton);
            looking = false;
        });
        watch.start(20);
        dialogs::seam::show_message_boxes(true);
        if (refusal == "message") {
            QStringList lines;
            for (int line = 1; line <= 200; ++line) lines << QStringLiteral("第 %1 行").arg(line);
            dialogs::system_message("请让数据库管理员执行 " + statements.join(' '), dialogs::Icon::Critical, dialogs::Buttons::Ok,
                                    nullptr, lines.join('\n'));
        } else {
            test::meet_refusal(refusal, file);
        }
        dialogs::seam::show_message_boxes(false);
        watch.stop();
        QCOMPARE(seen.size(), 1);
        const Seen& box = seen.first();
        const QString where = test::setting_text() + ": " + rect_text(box.frame) + " on " + rect_text(box.available);
        QVERIFY2(box.text.contains(statements.join(' ')), qPrintable(box.text));
        QVERIFY2(box.available.contains(box.frame), qPrintable(where));
        QCOMPARE(box.button_text, QString("确定"));
        QVERIFY2(box.frame.contains(box.button) && box.available.contains(box.button),
                 qPrintable(where + ", 确定 at " + rect_text(box.button)));
        for (const QString& statement : statements)
            QVERIFY2(box.selectable.contains(statement), qPrintable(statement + " not selectable in: " + box.selectable));
        QVERIFY2(box.details || refusal == "restore", "no details button");
        QVERIFY2(box.off_screen.isEmpty(), qPrintable(test::setting_text() + ": " + box.off_screen.join("; ")));
        QCOMPARE(f.scalar("SELECT count(*) FROM sqlite_master WHERE name LIKE 'dba_%'"), QString("0"));
    }
};

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    test::use_desktop_font();
    QTEST_SET_MAIN_SOURCE_PATH
    TestScreenSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screen_settings.moc"

// A message box left standing while its screen changes, on a real desktop: this program runs on an
// X server whose screen xrandr resizes, as a monitor's resolution is changed or a remote desktop
// resized (a nested server, Xephyr, in an Xvfb of its own), under openbox and the desktop theme
// its run names. Each box is fitted again: its frame, where the window manager puts it, within the
// screen's new available area, and 确定 on that area and inside the box.

#include "administrators_refusal.h"
#include "app/window_catalogue.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/button_keys.h"
#include "session_fixture.h"
#include "window_place.h"
#include "x_desktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

using namespace vellidor;

namespace {

using test::kWait;

// Sizes the nested server lists, so that xrandr can set either.
const QSize kLarge(1280, 1024);
const QSize kSmall(640, 480);

QString size_text(const QSize& s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

// The screen set to size, as a person sets another resolution, and the program told of it.
bool screen_set_to(const QSize& size) {
    if (!test::run_x_tool("xrandr", {"-s", size_text(size)})) return false;
    return QTest::qWaitFor(
        [size] {
            const QScreen* screen = QGuiApplication::primaryScreen();
            return (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize() == size &&
                   screen->geometry().contains(screen->availableGeometry());
        },
        kWait);
}

// The box's details shown with a click on its details button.
bool show_details(QMessageBox* box) {
    for (QAbstractButton* b : box->buttons()) {
        if (box->buttonRole(b) != QMessageBox::ActionRole) continue;
        if (!test::click_on(b)) return false;
        return QTest::qWaitFor(
            [box] {
                const QWidget* pane = box->findChild<QTextEdit*>();
                return pane && pane->isVisible();
            },
            kWait);
    }
    return false;
}

}  // namespace

class TestScreenChange : public QObject {
    Q_OBJECT

    test::SessionFixture f;

private slots:
    void initTestCase() {
        app::register_all_windows();
        windows::install_enter_on_buttons();  // as the program does
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        QVERIFY2(test::gtk3_theme_loaded(), "the GTK platform theme did not load: install the qt6-gtk-platformtheme package");
        QTRY_VERIFY_WITH_TIMEOUT(!test::windows_of("_NET_SUPPORTING_WM_CHECK").isEmpty(), kWait);
    }
    void init() {
        f.start();
        QVERIFY2(screen_set_to(kLarge), "xrandr did not set the screen's size");
    }
    void cleanup() { f.finish(); }

    // A box shown on the large screen, where the window manager puts it; the screen then made
    // smaller than the box and than the place it stands at: the start's refusal of a file with
    // more of an administrator's indexes than the screen has lines (its text scrolls), the same
    // with its details shown, and a short message.
    void a_standing_box_is_fitted_again_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("details");
        QTest::addColumn<bool>("frame_told_wrong");
        QTest::newRow("the start's refusal") << "refusal" << false << false;
        QTest::newRow("the start's refusal, its details shown") << "refusal" << true << false;
        QTest::newRow("a short message") << "message" << false << false;
        QTest::newRow("a short message, its frame told smaller than the box") << "message" << false << true;
    }
    void a_standing_box_is_fitted_again() {
        QFETCH(QString, box);
        QFETCH(bool, details);
        QFETCH(bool, frame_told_wrong);
        const QString message = QStringLiteral("数据库备份完毕！");
        QTemporaryDir dir;
        const QString file = dir.filePath("data_link.db");
        if (box == "refusal") {
            const int lines = kLarge.height() / QFontMetrics(QApplication::font()).lineSpacing();
            test::write_file_with_administrators_indexes(file, lines + 10);
        }
        QStringList wrong;
        const auto wanted = [&message](const QString& text) { return text.contains("DROP INDEX") || text == message; };
        const int seen = test::look_at_boxes(
            wanted,
            [&](QMessageBox* shown) {
                const auto look = [&](const QString& when) {
                    if (!QTest::qWaitFor([shown] { return test::placed(shown) && test::off_its_screen(shown).isEmpty(); }, kWait))
                        wrong << when + ": " + test::off_its_screen(shown).join("; ");
                };
                if (!QTest::qWaitFor([shown] { return test::active_window() == shown->winId() && shown->isActiveWindow(); }, kWait)) {
                    wrong << "the box never became the active window";
                    return;
                }
                if (details && !show_details(shown)) {
                    wrong << "a click on the details button did not show them";
                    return;
                }
                look("on " + size_text(kLarge));
                if (frame_told_wrong && !test::tell_a_frame_smaller_than(shown)) {
                    wrong << "the box never took the frame told";
                    return;
                }
                const QRect before = shown->frameGeometry();
                if (!screen_set_to(kSmall)) {
                    wrong << "xrandr did not set the screen's size";
                    return;
                }
                look(QStringLiteral("shown at %1 on %2, the screen set to %3").arg(test::rect_text(before), size_text(kLarge), size_text(kSmall)));
            },
            [&] {
                if (box == "refusal") test::meet_refusal("start", file);
                else dialogs::system_message(message, dialogs::Icon::Information, dialogs::Buttons::Ok, nullptr);
            });
        QCOMPARE(seen, 1);
        QVERIFY2(wrong.isEmpty(), qPrintable(test::setting_text() + ": " + wrong.join("; ")));
    }
};

int main(int argc, char** argv) {
    const QByteArray theme = qgetenv("VELLIDOR_TEST_THEME");
    return test::exec_on_x_desktop<TestScreenChange>(argc, argv, __FILE__, theme.isEmpty() ? nullptr : theme.constData(),
                                                      test::XDesktop::Screen::Resizable);
}

#include "tst_screen_change.moc"

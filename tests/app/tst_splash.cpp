/*
 * Checks the picture window in its two uses, as the splash at start-up and as the version window
 * opened from the main window's Tool6. The size and start-up tests make the window directly; the
 * version tests open it through the tool and find it by name with windows::instance. A close is
 * confirmed twice, by a QPointer turned null and by the name no longer being found, after the
 * posted deletes have been carried out by hand. With set_closes_on_click(false) the same input
 * must leave the window open.
 */
#include "app/main_frm.h"
#include "common/session.h"
#include "app/splash_window.h"
#include "app/window_catalogue.h"
#include "platform/bar/bar.h"
#include "platform/windows/windows.h"
#include "waits.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QWindow>
#include <QTest>
#include <QToolButton>

using namespace vellidor;

class TestSplash : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The click or key on Tool6 has to return while the modal window is still open, or the
        // test could not go on to examine and close it.
        windows::set_modal_blocking(false);
        app::register_app_windows();
    }
    void cleanup() {
        windows::close_all_by_program();
        // deleteLater only posts an event; sending it here keeps a closed window from living on
        // into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void the_picture_fills_the_window_at_any_size_data() {
        QTest::addColumn<double>("wider");
        QTest::addColumn<double>("higher");
        QTest::newRow("stored size") << 1.0 << 1.0;
        QTest::newRow("half as wide again") << 1.5 << 1.0;
        QTest::newRow("lower") << 1.0 << 0.5;
    }
    void the_picture_fills_the_window_at_any_size() {
        QFETCH(double, wider);
        QFETCH(double, higher);
        app::SplashWindow splash;
        QCOMPARE(splash.objectName(), QString("frmSplash"));
        // A twip is 1/1440 inch, so at 96 pixels to the inch this is 510 by 316. The "half as wide
        // again" row then asks for 765 by 316, and "lower" for 510 by 158.
        const QSize stored(windows::twips_to_pixels(7650), windows::twips_to_pixels(4740));
        QCOMPARE(splash.size(), stored);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash, test::kWait));
        const QSize size(qRound(stored.width() * wider), qRound(stored.height() * higher));
        splash.resize(size);
        QTRY_COMPARE_WITH_TIMEOUT(splash.picture()->geometry(), QRect(QPoint(0, 0), size), test::kWait);
        QCOMPARE(splash.picture()->objectName(), QString("Picture1"));
        // Our own picture is drawn there: more than one colour.
        const QImage image = splash.picture()->grab().toImage();
        // A flat fill would make all three points equal, so one difference, at the centre or near
        // the far corner, is enough.
        QVERIFY(image.pixel(2, 2) != image.pixel(image.width() / 2, image.height() / 2) ||
                image.pixel(2, 2) != image.pixel(image.width() - 3, image.height() - 3));
    }

    void the_version_tool_shows_it_modally_and_a_click_closes_it() {
        session::reset_shared_state();
        app::MainFrm main;
        main.show();
        QTest::mouseClick(qobject_cast<QToolButton*>(main.bar().widget("Tool6")), Qt::LeftButton);
        auto* splash = qobject_cast<app::SplashWindow*>(windows::instance("frmSplash"));
        QVERIFY(splash);
        QVERIFY(splash->isVisible());
        QCOMPARE(splash->windowModality(), Qt::ApplicationModal);
        // The click below may delete the window, so from then on only the guard may be read, not
        // splash.
        QPointer<QWidget> guard(splash);
        QTest::mouseClick(splash->picture(), Qt::LeftButton, {}, QPoint(30, 20));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
        QCOMPARE(windows::instance("frmSplash"), nullptr);
    }

    // Opened by keys from the tool bar, the version window takes the keys: Esc or Enter closes
    // it, as a click on the picture does.
    void the_version_window_opened_by_keys_closes_by_keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Esc") << int(Qt::Key_Escape) << Qt::KeyboardModifiers();
        QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        // The keypad's Enter has a key code of its own, apart from Key_Return, so a window that
        // handled only one of them would fail here.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }
    void the_version_window_opened_by_keys_closes_by_keys() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        session::reset_shared_state();
        app::MainFrm main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main, test::kWait));
        QWidget* tool = main.bar().widget("Tool6");
        // Walks the focus backwards to the tool as Shift+Tab does. The limit of 20 steps makes an
        // unreachable tool fail the next check instead of looping for ever.
        for (int i = 0; i < 20 && QApplication::focusWidget() != tool; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), tool);
        QTest::keyClick(tool, Qt::Key_Return);
        auto* splash = qobject_cast<app::SplashWindow*>(windows::instance("frmSplash"));
        QVERIFY(splash);
        // Activation and focus can arrive after the window is shown; a key sent before both have
        // settled could miss the picture.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget*>(splash), test::kWait);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), splash->picture(), test::kWait);
        QPointer<QWidget> guard(splash);
        // As the keyboard gives it, to whatever of the window holds the keys.
        QTest::keyClick(splash->windowHandle(), Qt::Key(key), modifiers);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
        QCOMPARE(windows::instance("frmSplash"), nullptr);
    }

    void the_start_up_splash_ignores_clicks_and_keys() {
        app::SplashWindow splash;
        splash.set_closes_on_click(false);
        splash.show();
        QTest::mouseClick(splash.picture(), Qt::LeftButton, {}, QPoint(30, 20));
        QVERIFY(splash.isVisible());
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
            QTest::keyClick(&splash, key);
            QVERIFY(splash.isVisible());
        }
    }
};

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"

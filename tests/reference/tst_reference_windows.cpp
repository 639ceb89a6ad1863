/*
 * Opens the reference editors by window name through the window registry and checks what a caller
 * gets: name, caption, placement, a single instance, and no window when the table can't be read.
 * Registration happens once, before the first test, since opening by name depends on it. The
 * session and the two placement providers are set up anew around each test, so a test may drop a
 * table or give its own tool bar height without affecting the next.
 */
#include "common/session.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/windows.h"
#include "reference/reference_data_editor.h"
#include "reference/window_registration.h"
#include "reference/users_rights_editor.h"
#include "session_fixture.h"
#include "ui_driver.h"
#include "waits.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTest>

using namespace vellidor;
using namespace vellidor::reference;
namespace seam = vellidor::dialogs::seam;

class TstReferenceWindows : public QObject {
    Q_OBJECT
    test::SessionFixture session_;
    // The corner lies away from the origin, so a placement that forgot to add the area's left or
    // top would be noticed.
    const QRect area_{40, 90, 1000, 700};

private slots:
    void initTestCase() { register_reference_windows(); }
    void init() {
        session_.start();
        // The provider captures this test object, and cleanup takes it out again so that the
        // window code doesn't keep hold of it.
        windows::set_work_area_provider([this] { return area_; });
        windows::set_tool_bar_height_provider(nullptr);
    }
    void cleanup() {
        session_.finish();
        windows::set_work_area_provider(nullptr);
        windows::set_tool_bar_height_provider(nullptr);
    }

    // The names keep their mixed case because objectName is compared with them exactly. The last
    // column picks which of the two placement formulas applies.
    void each_editor_opens_by_name_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("reference_placement");
        QTest::newRow("staff") << "sys_gzry" << "系统操作员设置" << true;
        QTest::newRow("departments") << "sys_bmsz" << "部门名称设置" << true;
        QTest::newRow("doctors") << "SyS_SjYs" << "送检医生登记" << false;
        QTest::newRow("materials") << "sys_ylmc" << "送检材料_选项登记" << true;
        QTest::newRow("header") << "Sys_YYsz" << "医院注册_报表表头设置" << true;
        QTest::newRow("users") << "sys_QXSZ" << "系统权限分配管理" << false;
    }
    void each_editor_opens_by_name() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(bool, reference_placement);
        // The QPointer turns null when the window is destroyed, which is how the end of the test
        // sees that closing really deleted it.
        QPointer<QWidget> w = windows::open_window(name, true);
        QVERIFY(w);
        QCOMPARE(w->objectName(), name);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(seam::shown().size(), 0);
        const auto tw = windows::twips_to_pixels;
        // With 15 twips to a pixel, the reference placement is left 41, top 90, 998 wide and 680
        // high: one pixel free on either side and 20 off the height. The other leaves two pixels
        // on either side and starts 20 down.
        const QRect expected = reference_placement
                                   ? QRect(area_.left() + tw(15), area_.top(), area_.width() - tw(30),
                                           area_.height() - tw(300))
                                   : QRect(area_.left() + tw(30), area_.top() + tw(300), area_.width() - tw(60),
                                           area_.height() - tw(400));
        // The reference placement sets the window's outer top and left, so its caption bar lies
        // where the placement says; the other work windows place their inner area.
        const QRect placed = reference_placement ? QRect(w->frameGeometry().topLeft(), w->size()) : w->geometry();
        QCOMPARE(placed, expected);
        // One instance: opening again raises the same window.
        QCOMPARE(windows::open_window(name, true), w.data());
        test::click(w, "Cmdreturn");
        QTRY_VERIFY_WITH_TIMEOUT(!w, test::kWait);
        // The registry must forget the window too, or the next opening would find an instance that
        // is gone.
        QVERIFY(!windows::instance(name));
    }

    // An editor whose table cannot be read says why and does not open, like every window.
    void an_editor_that_cannot_read_its_table_does_not_open_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        QTest::newRow("staff") << "sys_gzry" << "sys_gzry";
        QTest::newRow("departments") << "sys_bmsz" << "sys_bmsz";
        QTest::newRow("doctors") << "SyS_SjYs" << "sys_sjys";
        QTest::newRow("materials") << "sys_ylmc" << "SYS_CLSZ";
        QTest::newRow("header") << "Sys_YYsz" << "sys_gsmc";
        QTest::newRow("users") << "sys_QXSZ" << "wq_pass";
    }
    void an_editor_that_cannot_read_its_table_does_not_open() {
        QFETCH(QString, name);
        QFETCH(QString, table);
        // Dropping the table makes the editor's first read fail. A table name can't be bound as a
        // parameter, so it is put into the text.
        session::conn().exec(QString("DROP TABLE %1").arg(table));
        QVERIFY(!windows::open_window(name, true));
        QCOMPARE(seam::shown().size(), 1);
        // Case is ignored because the editor's SQL may spell the table differently from the data
        // row.
        QVERIFY(seam::last_text().contains(table, Qt::CaseInsensitive));
        QVERIFY(!windows::instance(name));
    }

    void reference_placement_follows_tool_bar() {
        windows::set_tool_bar_height_provider([] { return 420; });
        QPointer<QWidget> w = windows::open_window("sys_bmsz", true);
        QVERIFY(w);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // With a tool bar height given, the top is measured from the screen, not from the work
        // area: 420 * 5 / 2 - 50 is 1000 twips below the screen's top. The left edge still follows
        // the work area.
        QCOMPARE(w->frameGeometry().top(), screen.top() + windows::twips_to_pixels(420 * 5 / 2 - 50));
        QCOMPARE(w->frameGeometry().left(), area_.left() + windows::twips_to_pixels(15));
        QVERIFY(w->geometry().top() > w->frameGeometry().top());  // the caption bar is above the inner area
    }
};

QTEST_MAIN(TstReferenceWindows)
#include "tst_reference_windows.moc"

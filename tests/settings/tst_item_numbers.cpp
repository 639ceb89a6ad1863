/*
 * Checks the number proposed for a row added to the master item list, on the function itself and
 * through the window. One table feeds texts to next_item_number and compares its optional answer;
 * the other stores one row with an odd xc, opens the window, presses Cmdadd and reads the xc cell
 * of the new row. The windows are registered once, before the first test, and a session is started
 * and finished around each data row.
 */
#include "platform/datacontrol/datacontrol.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "session_fixture.h"
#include "settings/window_registration.h"
#include "ui_driver.h"

#include "settings/item_numbers.h"
#include "settings/master_item_list_form.h"

#include <QtTest>
#include <climits>

using namespace vellidor;
using settings::MasterItemListForm;
using test::click;

// The 项次 that 新增 proposes after odd stored numbers: only a whole number in range has a next.
class TestItemNumbers : public QObject {
    Q_OBJECT

    test::SessionFixture f;

private slots:
    void initTestCase() { settings::register_settings_windows(); }
    void init() { f.start(); }
    void cleanup() { f.finish(); }

    void next_number_data() {
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("next");  // -1: none
        QTest::newRow("3") << "3" << 4;
        QTest::newRow("3.0") << "3.0" << 4;
        QTest::newRow("blanks around") << "  7 " << 8;
        QTest::newRow("0, an empty list") << "0" << 1;
        // Exponent text counts as a number: 1e3 is 1000, so 1001 comes next.
        QTest::newRow("1e3") << "1e3" << 1001;
        QTest::newRow("INT_MAX - 1") << QString::number(INT_MAX - 1) << INT_MAX;
        // INT_MAX is itself whole and in range, but one more would overflow int, so there is no
        // next.
        QTest::newRow("INT_MAX") << QString::number(INT_MAX) << -1;
        QTest::newRow("nan") << "nan" << -1;
        QTest::newRow("inf") << "inf" << -1;
        QTest::newRow("-inf") << "-inf" << -1;
        QTest::newRow("1e300") << "1e300" << -1;
        QTest::newRow("2.5") << "2.5" << -1;
        QTest::newRow("-3") << "-3" << -1;
        QTest::newRow("abc") << "abc" << -1;
        QTest::newRow("3abc") << "3abc" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("blanks") << "   " << -1;
    }
    void next_number() {
        QFETCH(QString, last);
        QFETCH(int, next);
        // -1 in the table becomes nullopt, so a returned -1 would fail the comparison rather than
        // pass as none.
        QCOMPARE(settings::next_item_number(last), next < 0 ? std::nullopt : std::optional<int>(next));
    }

    void add_after_an_odd_last_number_data() {
        QTest::addColumn<QVariant>("last");  // xc of the only row, as stored
        QTest::addColumn<QString>("given");
        QTest::newRow("whole") << QVariant(3) << "4";
        QTest::newRow("text 3.0") << QVariant("3.0") << "4";
        QTest::newRow("text nan") << QVariant("nan") << "";
        QTest::newRow("text inf") << QVariant("inf") << "";
        QTest::newRow("text -inf") << QVariant("-inf") << "";
        QTest::newRow("1e300") << QVariant(1e300) << "";
        QTest::newRow("fraction") << QVariant(2.5) << "";
        QTest::newRow("negative") << QVariant(-3) << "";
        QTest::newRow("INT_MAX") << QVariant(INT_MAX) << "";
        QTest::newRow("INT_MAX - 1") << QVariant(INT_MAX - 1) << QString::number(INT_MAX);
    }
    void add_after_an_odd_last_number() {
        QFETCH(QVariant, last);
        QFETCH(QString, given);
        f.exec("INSERT INTO sh_sf_ck_szb (xc, jyxm) VALUES (?, 'only')", {last});
        auto* w = test::open<MasterItemListForm>("SH_qxjy_XMsz");
        QVERIFY(w);
        click(w, "Cmdadd");
        QVERIFY(w->in_edit_mode());
        // The stored row is row 0, so the added one is row 1 and current.
        QCOMPARE(w->grid()->current_row(), 1);
        // Where no next number exists the cell stays empty, and edit mode starts all the same
        // without a message.
        QCOMPARE(w->grid()->text(w->grid()->column_of_field("xc")), given);
        QVERIFY(dialogs::seam::shown().isEmpty());
    }
};

QTEST_MAIN(TestItemNumbers)
#include "tst_item_numbers.moc"

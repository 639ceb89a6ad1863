#include "app/window_catalogue.h"
#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_footer.h"
#include "platform/windows/windows.h"
#include "reports/register_reports.h"
#include "session_fixture.h"
#include "ui_driver.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

using namespace vellidor;

namespace {

const QString kRecordQuery = QStringLiteral("ZH_JYjL_CXxG");

// Columns of the statistics lists.
enum Column { Bgrq, Test, Number, Patient, Sex, Age, Unit, Fee, Ward, Doctor };

QLineEdit* text1(QWidget* w, int i) { return test::find<QLineEdit>(w, QString("Text1_%1").arg(i)); }
grid::Grid* grid_of(QWidget* w, const QString& name) { return test::find<grid::Grid>(w, name); }

void close_window(QWidget* w, const QString& exit_button) {
    const QString name = w->objectName();
    test::click(w, exit_button);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!windows::instance(name));
}

}  // namespace

// A sheet deleted in its own window after the statistics copied it, and its number given again
// to the next patient: the statistics and the record query know the number by its new sheet only.
class TstNumberGivenAgain : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    // 新增, the patient's name, 确认: the number the sheet was given.
    QString confirm_new_sheet(QWidget* sheet, const QString& patient) {
        test::click(sheet, "Cmdadd");
        const QString number = text1(sheet, 0)->text();
        test::type(text1(sheet, 1), patient);
        test::click(sheet, "CmdOK");
        return number;
    }

private slots:
    void initTestCase() {
        app::register_all_windows();
        reports::register_report_designers();
    }
    void init() {
        f.start();
        session::shared().granted_rights = {"t30", "t31"};
    }
    void cleanup() { f.finish(); }

    void the_number_is_shown_under_its_new_patient_only_data();
    void the_number_is_shown_under_its_new_patient_only();
};

void TstNumberGivenAgain::the_number_is_shown_under_its_new_patient_only_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("statistics");
    QTest::addColumn<QString>("copies");       // the consolidated table the statistics read
    QTest::addColumn<QStringList>("setup");     // the items a new sheet takes, and their fee
    QTest::addColumn<QString>("fee_change");  // the fee the next sheet takes
    QTest::addColumn<QString>("new_fee");      // the fee footer of that sheet alone
    QTest::addColumn<bool>("in_record_query");
    QTest::newRow("liver") << "SH_GGJY_DJb"
                           << "ZH_SfTj_RPT"
                           << "hz_sftj_rpt"
                           << QStringList{"INSERT INTO sh_ggjy_xmsz (xc, jyxm, bsfh, jydj, dw, ts_yj) "
                                          "VALUES (1, '总蛋白', 'TP', 10, 'g/L', '正常')"}
                           << "UPDATE sh_ggjy_xmsz SET jydj = 30"
                           << " 30" << true;
    QTest::newRow("bacilli susceptibility")
        << "Vs_GjYm_Djb"
        << "VS_YM_ZHTJB"
        << "vs_ZHTJ_RpT"
        << QStringList{"INSERT INTO Vs_gjym_xmSZ (xc, kss, ksszl, pd_st, pd_en, jydj) "
                       "VALUES (1, '氨苄西林', '青霉素类', '13', '17', 4)",
                       "INSERT INTO Vs_gjym_xmSZ_H (btmc, xmmc, sfbz, xmbh) VALUES ('杆菌', '杆菌药敏', 25, 'G')"}
        << "UPDATE Vs_gjym_xmSZ_H SET sfbz = 40"
        << " 40" << false;
}

void TstNumberGivenAgain::the_number_is_shown_under_its_new_patient_only() {
    QFETCH(QString, sheet);
    QFETCH(QString, statistics);
    QFETCH(QString, copies);
    QFETCH(QStringList, setup);
    QFETCH(QString, fee_change);
    QFETCH(QString, new_fee);
    QFETCH(bool, in_record_query);
    for (const QString& sql : setup) f.exec(sql);

    QWidget* w = test::open(sheet);
    const QString number = confirm_new_sheet(w, "张三");
    // The statistics window opened and closed copies the sheet.
    close_window(test::open(statistics), "A_Exit_0");
    QCOMPARE(f.scalar(QString("SELECT hzxm FROM %1 WHERE jydh = ?").arg(copies), {number}), QString("张三"));

    // Deleted in its own window: its copy goes with it, for every station.
    test::answer_next_message(dialogs::Answer::Yes);
    test::click(w, "Cmddelete");
    {
        db::Connection other(f.database_path());
        QCOMPARE(other.scalar(QString("SELECT COUNT(*) FROM %1 WHERE jydh = ?").arg(copies), {number}).toInt(), 0);
    }

    // The next sheet is given the same number, for the next patient, at another fee.
    f.exec(fee_change);
    QCOMPARE(confirm_new_sheet(w, "李四"), number);

    // 当日统计 lists the number once, under its new patient, with the new fee.
    QWidget* s = test::open(statistics);
    QCOMPARE(test::column_of(grid_of(s, "TDBGrid1"), Patient), QStringList({"李四"}));
    test::show_tab(s, 2);
    test::click(s, "C_RTj");
    grid::Grid* day = grid_of(s, "TDBGrid3");
    QCOMPARE(test::column_of(day, Number), QStringList({number}));
    QCOMPARE(test::column_of(day, Patient), QStringList({"李四"}));
    QCOMPARE(day->findChild<grid::GridFooter*>()->text(Fee), new_fee);
    QCOMPARE(test::last_message(), QString("是否打印统计表？"));  // answered No
    close_window(s, "A_Exit_2");
    if (!in_record_query) return;

    // The record query finds nothing under the deleted sheet's patient, and the number under the
    // new one, whose sheet it opens.
    QWidget* q = test::open(kRecordQuery);
    test::type(test::find<QComboBox>(q, "A_Hzxm"), "张三");
    test::click(q, "CMd_SEARch");
    QCOMPARE(test::row_count(grid_of(q, "TDBGrid3")), 0);
    test::type(test::find<QComboBox>(q, "A_Hzxm"), "李四");
    test::click(q, "CMd_SEARch");
    grid::Grid* found = grid_of(q, "TDBGrid3");
    QCOMPARE(test::column_of(found, 0), QStringList({number}));
    QCOMPARE(test::column_of(found, 1), QStringList({"李四"}));
    test::click_cell(found, 0, 1);
    QCOMPARE(text1(q, 0)->text(), number);
    QCOMPARE(text1(q, 1)->text(), QString("李四"));
}

QTEST_MAIN(TstNumberGivenAgain)
#include "tst_number_given_again.moc"

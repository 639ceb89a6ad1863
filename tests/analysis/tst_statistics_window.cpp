/*
 * Drives the two statistics windows through their widgets and checks what they list, ask and
 * print. Before each test, init() starts a fixture, grants the right, clears recorded previews and
 * stores doctor, ward and sheet rows; a window copies sheets into its own table when it opens, so
 * rows must be added before open_window(). The tests then set pickers and fields, queue answers to
 * the coming message boxes, click a button and compare grid columns, footers, recorded messages
 * and the last recorded preview. Expected counts and sums are worked out by hand from the rows in
 * march() plus those a test adds, so changing march() shifts results in many tests.
 */
#include "app/window_catalogue.h"
#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_footer.h"
#include "platform/report/preview.h"
#include "platform/windows/windows.h"
#include "reports/register_reports.h"
#include "session_fixture.h"
#include "ui_driver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

using namespace vellidor;
using dialogs::Answer;

namespace {

// Window names as windows::open_window() and windows::instance() take them. Opening kGeneral fills
// hz_sftj_rpt and opening kMicro fills vs_ZHTJ_RpT, each from different sheet tables.
const QString kGeneral = QStringLiteral("ZH_SfTj_RPT");
const QString kMicro = QStringLiteral("VS_YM_ZHTJB");

// One sheet row for add(). It is filled by position, so the field order is part of how the tests
// read: a new field belongs at the end, with a default, or the existing brace lists shift.
struct Sheet {
    QString table;
    QString jydh;
    QString test;
    QString patient;
    QString ward;
    // A QVariant so that a sheet can have no doctor at all, QVariant(), as distinct from an empty
    // name, "". The statistics treat both as without a doctor.
    QVariant doctor;
    QString bgrq;
    QVariant fee;
    QString sex = QStringLiteral("男");
    // Text rather than a number, because stored ages may be blank, full-width digits or words such
    // as "不详".
    QString age = QStringLiteral("45");
};

// Columns of the lists.
enum Column { Bgrq, Test, Number, Patient, Sex, Age, Unit, Fee, Ward, Doctor };

// Tabs count from 1 here but from 0 in test::show_tab(): the doctor tab is show_tab(w, 1) and
// list(w, 2).
grid::Grid* list(QWidget* w, int tab) { return test::find<grid::Grid>(w, QString("TDBGrid%1").arg(tab)); }

// Returns null when the grid has no footer child; callers use the result unchecked.
grid::GridFooter* footer(grid::Grid* g) { return g->findChild<grid::GridFooter*>(); }

QDateEdit* picker(QWidget* w, const char* name) { return test::find<QDateEdit>(w, name); }

// What the last preview printed.
const report::seam::Showing* last_print() { return report::seam::shown().isEmpty() ? nullptr : &report::seam::shown().last(); }

// Gathers an element's texts over all pages in page order, so a list that runs over a page break
// still compares as one. An element printed nowhere gives an empty list. s must not be null, so
// callers check last_print() first.
QStringList printed(const report::seam::Showing* s, const QString& element) {
    QStringList out;
    for (const report::Page& p : s->document.pages) out << p.texts_of(element);
    return out;
}

}  // namespace

// The statistics windows as a user works them: opened under the statistics right, lists by
// patient, doctor and period, footers, questions and the tables they print.
class TstStatisticsWindow : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    // The table name goes in with arg() because SQL cannot bind a table name; the values are
    // bound, so a name such as O'Neil needs no escaping. The age unit is fixed to 岁.
    void add(const Sheet& s) {
        f.exec(QString("INSERT INTO %1 (jydh, jyxm_ms, hzxm, nl, sy, xb, bmmc, sjys, bgrq, sfzj) "
                       "VALUES (?, ?, ?, ?, '岁', ?, ?, ?, ?, ?)")
                   .arg(s.table),
               {s.jydh, s.test, s.patient, s.age, s.sex, s.ward, s.doctor, s.bgrq, s.fee});
    }
    void reference() {
        // 儿科 gets no doctor below, which the test of an emptied doctor list relies on.
        for (const char* ward : {"内科", "外科", "儿科"}) f.exec("INSERT INTO sys_bmsz (bmmc, sjbm) VALUES (?, '无')", {ward});
        for (const auto& [ward, doctor] : QList<QPair<QString, QString>>{{"内科", "李医生"}, {"内科", "孙医生"}, {"外科", "赵医生"}})
            f.exec("INSERT INTO sys_sjys (bmmc, ysmc) VALUES (?, ?)", {ward, doctor});
    }
    // Sheets of March 2004 in three sections.
    void march() {
        // The three 张三 sheets sit on the edges of March: its first second, its last second and the
        // first second of April. A range of 1 to 31 March must give 12.5 + 30 = 42.5, and the 100
        // shows at once if April leaks in.
        add({"sh_ggjy_h", "SB0403010001", "肝功检验", "张三", "内科", "李医生", "2004-03-01 00:00:00", 12.5});
        add({"sh_ggjy_h", "SB0403310001", "肝功检验", "张三", "内科", "李医生", "2004-03-31 23:59:59", 30});
        add({"sh_ggjy_h", "SB0404010001", "肝功检验", "张三", "内科", "李医生", "2004-04-01 00:00:00", 100});
        add({"sh_xndfm_h", "SI0403120001", "血、尿淀粉酶检验", "王五", "外科", "赵医生", "2004-03-12 08:05:00", 8, "女", "35"});
        // The quote in the name breaks any filter that pastes the name into its SQL text.
        add({"Sh_ndfm_h", "SH0403120001", "尿淀粉酶检验", "O'Neil", "内科", "孙医生", "2004-03-12 09:00:00", 6});
        // The 儿科 pair has no doctor, once as a missing value and once as an empty text. The fee
        // above one thousand shows where a thousands separator is printed and where it is not.
        add({"XJ_XCG_JyH", "XB0403150001", "血常规检验", "赵六", "儿科", QVariant(), "2004-03-15 10:00:00", 1234.5});
        add({"XJ_XCG_JyH", "XB0403160001", "血常规检验", "钱七", "儿科", "", "2004-03-16 10:00:00", 5});
    }
    QWidget* open_window(const QString& name = kGeneral) {
        QWidget* w = test::open(name);
        return w;
    }
    // Puts no order on the dates: some tests pass a start after the end on purpose.
    void set_range(QWidget* w, const char* start, const char* end, QDate from, QDate to) {
        picker(w, start)->setDate(from);
        picker(w, end)->setDate(to);
    }

private slots:
    // Runs once before the first init(). Windows and report designers are looked up by name
    // afterwards, so both registrations must come before a test opens or prints anything.
    void initTestCase() {
        app::register_all_windows();
        reports::register_report_designers();
    }
    // Runs before each test and before each data row, so rows added by one case never reach the
    // next. f.start() comes first because reference() and march() write to the database it sets
    // up.
    void init() {
        f.start();
        // The right that both windows ask for; a test that needs a refusal clears it again.
        session::shared().granted_rights = {"t31"};
        session::shared().lab_name = "城东医院检验科";
        // Previews are recorded outside the fixture. One left from an earlier test would satisfy
        // last_print() or spoil a check that nothing was printed.
        report::seam::clear();
        reference();
        march();
    }
    void cleanup() { f.finish(); }

    void opens_only_with_the_statistics_right();
    void load_copies_the_sheets_and_lists_them();
    void ward_and_doctor_picks_fill_the_lists();
    void patient_filter_refuses_data();
    void patient_filter_refuses();
    void patient_brief_counts_whole_days_by_test();
    void patient_values_are_taken_as_typed();
    void an_age_lists_only_the_sheets_that_hold_it_data();
    void an_age_lists_only_the_sheets_that_hold_it();
    void patient_detail_prints_the_list();
    void doctor_detail_writes_the_footers();
    void doctor_without_sheets_is_told_and_asked();
    void doctor_summaries_keep_each_ward_together();
    void microbiology_brief_summary_carries_the_period_total();
    void microbiology_total_is_the_sums_own_text_data();
    void microbiology_total_is_the_sums_own_text();
    void periodic_statistics_data();
    void periodic_statistics();
    void close_button_closes_the_window();
};

// Checks the right on both windows, and through the row count that a refused opening stops before
// any sheet is copied. With the right granted the same call copies the seven sheets of march().
void TstStatisticsWindow::opens_only_with_the_statistics_right() {
    session::shared().granted_rights.clear();
    QVERIFY(!windows::open_window(kGeneral, false));
    QVERIFY(!windows::open_window(kMicro, false));
    QCOMPARE(f.count_rows("hz_sftj_rpt"), 0);
    session::shared().granted_rights = {"t31"};
    QVERIFY(open_window());
    QCOMPARE(f.count_rows("hz_sftj_rpt"), 7);
}

void TstStatisticsWindow::load_copies_the_sheets_and_lists_them() {
    // The March sheets are of ten days ago; the list shows the last 30 days the pickers show.
    const QString recent = QDate::currentDate().addDays(-10).toString("yyyy-MM-dd");
    // substr(bgrq, 11) starts at the blank after the date, so each sheet keeps its time of day:
    // "2004-03-12 08:05:00" becomes the recent date followed by " 08:05:00".
    for (const char* table : {"sh_ggjy_h", "sh_xndfm_h", "Sh_ndfm_h", "XJ_XCG_JyH"})
        f.exec(QString("UPDATE %1 SET bgrq = ? || substr(bgrq, 11)").arg(table), {recent});
    // Added after the update above, so it keeps its date of 2001 and falls outside the 30 days. It
    // makes the copied rows 7 + 1 = 8 while the list stays at 7.
    add({"sh_sgjy_h", "SC0101010001", "肾功检验", "孙八", "外科", "赵医生", "2001-01-01 08:00:00", 20});
    // The next two sheets belong to the microbiology window. The general window must leave them
    // out of its count of 8.
    add({"vs_gjym_h", "VA0403120001", "杆菌试敏", "张三", "内科", "李医生", recent + " 11:00:00", 40});
    add({"qt_Zdy_JyH", "VZ0403120001", "真菌培养", "张三", "内科", "李医生", recent + " 12:00:00", 25});
    QWidget* w = open_window();
    QCOMPARE(w->windowTitle(), QString("各项检验_收费及检验次数_统计报表"));
    QCOMPARE(f.count_rows("hz_sftj_rpt"), 8);  // the old sheet is copied, not listed
    QCOMPARE(f.count_rows("vs_ZHTJ_RpT"), 0);
    // By patient in Chinese order (钱, 王, 张, 赵), then test and number.
    QStringList listed = test::column_of(list(w, 1), Number);
    QCOMPARE(listed.size(), 7);
    listed.removeAll("SH0403120001");  // O'Neil: where Latin names stand is the collation's business
    QCOMPARE(listed, QStringList({"XB0403160001", "SI0403120001", "SB0403010001", "SB0403310001", "SB0404010001",
                                  "XB0403150001"}));
    QCOMPARE(list(w, 1)->caption(), QString("患者检验情况_明细报表"));
    QCOMPARE(footer(list(w, 1))->text(Bgrq), QString("总计"));
    QCOMPARE(picker(w, "DTP_AS")->date(), QDate::currentDate().addDays(-30));
    QCOMPARE(picker(w, "DTP_CyEAr")->date(), QDate::currentDate());
    QCOMPARE(test::row_count(list(w, 2)), 0);

    // A sheet saved while the window is open waits for the next opening after it was closed.
    add({"sh_sgjy_h", "SC0403200001", "肾功检验", "孙八", "外科", "赵医生", recent + " 08:00:00", 20});
    // Opening an open window returns the same widget and does not copy again, hence still 8 rows
    // with a ninth sheet stored.
    QCOMPARE(open_window(), w);
    QCOMPARE(f.count_rows("hz_sftj_rpt"), 8);
    test::click(w, "A_Exit_0");
    // Qt carries out deferred deletion from the event loop, which a test does not return to here.
    // Without this the closed window would still be registered and the next opening would not load
    // afresh.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!windows::instance(kGeneral));
    w = open_window();
    QCOMPARE(f.count_rows("hz_sftj_rpt"), 9);
    // The new sheet is recent, so it is both copied and listed: 9 rows in the table, 8 in the list
    // without the one of 2001.
    QCOMPARE(test::row_count(list(w, 1)), 8);

    // The microbiology window lists its own table by test first.
    QWidget* m = open_window(kMicro);
    QCOMPARE(m->windowTitle(), QString("微生物_抗生素药敏综合统计表"));
    QCOMPARE(test::column_of(list(m, 1), Test), QStringList({"杆菌试敏", "真菌培养"}));
    QCOMPARE(f.count_rows("vs_ZHTJ_RpT"), 2);
}

void TstStatisticsWindow::ward_and_doctor_picks_fill_the_lists() {
    // Dated 2001, outside the range the pickers show, to prove that the patient list ignores the
    // dates. The name sorts before 张三 although it is stored last.
    add({"sh_sgjy_h", "SC0403200001", "肾功检验", "艾一", "内科", "李医生", "2001-01-20 08:00:00", 20});
    QWidget* w = open_window();
    auto* ward = test::find<QComboBox>(w, "A_Bmmc");
    QCOMPARE(ward->count(), 3);
    test::pick(ward, "内科");
    auto* doctor = test::find<QComboBox>(w, "A_Sjys");
    QCOMPARE(doctor->count(), 2);
    QCOMPARE(doctor->itemText(0), QString("李医生"));
    test::pick(doctor, "李医生");
    // Each patient once, in name order, whatever the date.
    auto* patient = test::find<QComboBox>(w, "A_Hzxm");
    QStringList names;
    for (int i = 0; i < patient->count(); ++i) names << patient->itemText(i);
    QCOMPARE(names, QStringList({"艾一", "张三"}));
    // Filling the list must not choose a patient; the field stays empty until the user picks.
    QCOMPARE(patient->currentText(), QString());
    // A ward without doctors empties the doctor list.
    test::pick(ward, "儿科");
    QCOMPARE(doctor->count(), 0);
    QCOMPARE(doctor->currentText(), QString());
    // The doctor tab's own ward list.
    test::show_tab(w, 1);
    // Only this tab's ward is picked here, so its doctor list is filled from B_BMMC and not from
    // the patient tab, where 儿科 left the list empty.
    test::pick(test::find<QComboBox>(w, "B_BMMC"), "外科");
    QCOMPARE(test::find<QComboBox>(w, "B_SJys")->itemText(0), QString("赵医生"));
}

// Each row breaks one condition and leaves the others valid, so the message names the check that
// stopped the query. The blanks in the first row count as no patient.
void TstStatisticsWindow::patient_filter_refuses_data() {
    QTest::addColumn<QString>("patient");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("message");
    QTest::newRow("no patient") << "   " << QDate(2004, 3, 1) << "" << "请选好患者姓名，再运行查询。";
    QTest::newRow("start after end") << "张三" << QDate(2004, 4, 1) << "" << "起始时间不能晚于截止时间，请重新设置。";
    // An age that holds no number would read 0 and list sheets of any age text.
    QTest::newRow("age of letters") << "张三" << QDate(2004, 3, 1) << "abc" << "年龄须以数字开头，请重新输入。";
    QTest::newRow("age of an emoji") << "张三" << QDate(2004, 3, 1) << "\U0001F600" << "年龄须以数字开头，请重新输入。";
    QTest::newRow("unit before the age") << "张三" << QDate(2004, 3, 1) << "岁45" << "年龄须以数字开头，请重新输入。";
}

// Lists one known sheet first, then enters the bad values. A refused query must leave that single
// row standing; one that ran for 张三 would change the count.
void TstStatisticsWindow::patient_filter_refuses() {
    QFETCH(QString, patient);
    QFETCH(QDate, start);
    QFETCH(QString, age);
    QFETCH(QString, message);
    QWidget* w = open_window();
    set_range(w, "DTP_AS", "DTP_AE", QDate(2004, 3, 1), QDate(2004, 3, 31));
    test::type(test::find<QComboBox>(w, "A_Hzxm"), "赵六");
    test::click(w, "A_MXb");  // answered No: lists 赵六's sheet without printing it
    QCOMPARE(test::row_count(list(w, 1)), 1);
    set_range(w, "DTP_AS", "DTP_AE", start, QDate(2004, 3, 31));
    test::type(test::find<QComboBox>(w, "A_Hzxm"), patient);
    test::type(test::find<QLineEdit>(w, "NL"), age);
    for (const char* button : {"A_Base", "A_MXb"}) {
        // Yes is queued so that a query slipping past the check would go on to print, which the
        // check for an empty preview list catches.
        test::answer_next_message(Answer::Yes);
        test::click(w, button);
        QCOMPARE(test::last_message(), message);
        QCOMPARE(test::messages().last().icon, dialogs::Icon::Critical);
        QVERIFY(report::seam::shown().isEmpty());
        QCOMPARE(test::row_count(list(w, 1)), 1);  // the list stays as it was
    }
}

// Asks twice for the same table: No leaves the list filled but prints nothing, Yes prints it.
void TstStatisticsWindow::patient_brief_counts_whole_days_by_test() {
    QWidget* w = open_window();
    set_range(w, "DTP_AS", "DTP_AE", QDate(2004, 3, 1), QDate(2004, 3, 31));
    test::type(test::find<QComboBox>(w, "A_Hzxm"), "张三");
    test::answer_next_message(Answer::No);
    test::click(w, "A_Base");
    QCOMPARE(test::last_message(), QString("是否打印统计表？"));
    QVERIFY(report::seam::shown().isEmpty());
    // The first and the last moment of the range count; the next day does not.
    QCOMPARE(test::column_of(list(w, 1), Number), QStringList({"SB0403010001", "SB0403310001"}));

    test::answer_next_message(Answer::Yes);
    test::click(w, "A_Base");
    const report::seam::Showing* s = last_print();
    QVERIFY(s);
    QCOMPARE(s->designer, QString("XM_TJ_RPt"));
    const report::Page& page = s->document.pages.first();
    QCOMPARE(page.text_of("L_BT"), QString("从2004/03/01至2004/03/31患者检验简明表"));
    QCOMPARE(page.text_of("L_SJYS"), QString("患者姓名：张三"));
    QCOMPARE(page.text_of("l_gsmc"), QString("城东医院检验科"));
    QCOMPARE(page.text_of("L_Zb"), QString("admin"));
    // Both March sheets are of the same test, so they print as one line with count 2 and fee 12.5
    // + 30 = 42.50.
    QCOMPARE(printed(s, "Field_jyxm_ms"), QStringList({"肝功检验"}));
    QCOMPARE(printed(s, "Field_zjcs"), QStringList({"2"}));
    QCOMPARE(printed(s, "Field_zje"), QStringList({"42.50"}));
}

// Runs one query after another in the same window. Fields keep their values between queries, so
// each step starts from what the last one left.
void TstStatisticsWindow::patient_values_are_taken_as_typed() {
    QWidget* w = open_window();
    set_range(w, "DTP_AS", "DTP_AE", QDate(2004, 3, 1), QDate(2004, 3, 31));
    // A quote in a name is part of the name.
    test::type(test::find<QComboBox>(w, "A_Hzxm"), "O'Neil");
    test::answer_next_message(Answer::No);
    test::click(w, "A_Base");
    QCOMPARE(test::column_of(list(w, 1), Number), QStringList({"SH0403120001"}));
    // Sex and age narrow the patient's sheets; an age that begins with a number is that number.
    test::type(test::find<QComboBox>(w, "A_Hzxm"), "王五");
    test::type(test::find<QLineEdit>(w, "NL"), "35");
    test::answer_next_message(Answer::No);
    test::click(w, "A_Base");
    QCOMPARE(test::column_of(list(w, 1), Number), QStringList({"SI0403120001"}));
    test::type(test::find<QLineEdit>(w, "NL"), "36");
    test::answer_next_message(Answer::No);
    test::click(w, "A_Base");
    QCOMPARE(test::row_count(list(w, 1)), 0);
    // The age has to be emptied before the sex is tried: with 36 still in it the list would be
    // empty whatever the sex did. 王五's sheet says 女, so 男 lists nothing.
    test::type(test::find<QLineEdit>(w, "NL"), "");
    test::pick(test::find<QComboBox>(w, "XB"), "男");
    test::answer_next_message(Answer::No);
    test::click(w, "A_Base");
    QCOMPARE(test::row_count(list(w, 1)), 0);
}

// Expected numbers are in ascending order because the test sorts what it finds. The row for 0
// guards against reading blank or wordy ages as the number 0.
void TstStatisticsWindow::an_age_lists_only_the_sheets_that_hold_it_data() {
    QTest::addColumn<QString>("age");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("0: not the sheets without an age") << "0" << QStringList{"SI0403140001"};
    QTest::newRow("35: also one typed in full-width digits") << "35" << QStringList{"SI0403120001", "SI0403130001"};
    QTest::newRow("full-width 35") << "３５" << QStringList{"SI0403120001", "SI0403130001"};
    QTest::newRow("35 with its unit") << "35岁" << QStringList{"SI0403120001", "SI0403130001"};
    QTest::newRow("an age nobody has") << "36" << QStringList{};
}

// Stores five more sheets of one patient that differ only in day and age, so the age filter alone
// decides which are listed.
void TstStatisticsWindow::an_age_lists_only_the_sheets_that_hold_it() {
    QFETCH(QString, age);
    QFETCH(QStringList, listed);
    // 王五 has sheets aged 35 (march()), "３５", 0, none, blanks and "不详".
    const auto sheet = [&](const char* jydh, int day, const QString& nl) {
        // The day goes in without padding, which holds as long as callers pass two-digit days.
        add({"sh_xndfm_h", jydh, "血、尿淀粉酶检验", "王五", "外科", "赵医生",
             QString("2004-03-%1 08:05:00").arg(day), 8, "女", nl});
    };
    sheet("SI0403130001", 13, "３５");
    sheet("SI0403140001", 14, "0");
    sheet("SI0403150001", 15, "");
    sheet("SI0403160001", 16, "  ");
    sheet("SI0403170001", 17, "不详");
    QWidget* w = open_window();
    set_range(w, "DTP_AS", "DTP_AE", QDate(2004, 3, 1), QDate(2004, 3, 31));
    test::type(test::find<QComboBox>(w, "A_Hzxm"), "王五");
    test::type(test::find<QLineEdit>(w, "NL"), age);
    test::answer_next_message(Answer::No);
    test::click(w, "A_Base");
    // The print question as last message shows that the age passed the input check, even for the
    // full-width form and for 35 with its unit.
    QCOMPARE(test::last_message(), QString("是否打印统计表？"));
    QStringList shown = test::column_of(list(w, 1), Number);
    // Sorting takes the window's own list order out of the comparison; only which sheets match
    // matters here.
    shown.sort();
    QCOMPARE(shown, listed);
}

void TstStatisticsWindow::patient_detail_prints_the_list() {
    QWidget* w = open_window();
    set_range(w, "DTP_AS", "DTP_AE", QDate(2004, 3, 1), QDate(2004, 4, 30));
    // The order of the picks matters: the ward fills the doctor list and the doctor fills the
    // patient list, so the patient can be picked only last.
    test::pick(test::find<QComboBox>(w, "A_Bmmc"), "内科");
    test::pick(test::find<QComboBox>(w, "A_Sjys"), "李医生");
    test::pick(test::find<QComboBox>(w, "A_Hzxm"), "张三");
    test::answer_next_message(Answer::Yes);
    test::click(w, "A_MXb");
    QCOMPARE(test::messages().last().text, QString("是否打印明细统计表？"));
    const report::seam::Showing* s = last_print();
    QVERIFY(s);
    QCOMPARE(s->designer, QString("HZJY_MX_tJb"));
    QCOMPARE(s->document.pages.first().text_of("L_BT"), QString("从2004/03/01至2004/04/30患者检验统计表"));
    QCOMPARE(printed(s, "L_zjCS"), QStringList({"共计： 3次"}));
    // The printed rows must stand in the same order as the grid. With April in the range there are
    // three sheets, 12.5 + 30 + 100 = 142.50.
    QCOMPARE(printed(s, "Field_jydh"), test::column_of(list(w, 1), Number));
    QCOMPARE(printed(s, "Sum_sfzj"), QStringList({"142.50"}));
    QCOMPARE(s->document.pages.first().text_of("Field_hzxm"), QString("张三"));
}

// Lists and prints one doctor's sheets, then prints the brief table from the same picks. Footers
// start with a blank and give the plain sum, " 42.5", where the printed table writes 42.50.
void TstStatisticsWindow::doctor_detail_writes_the_footers() {
    QWidget* w = open_window();
    test::show_tab(w, 1);
    set_range(w, "DTP_BS", "DTP_BE", QDate(2004, 3, 1), QDate(2004, 3, 31));
    test::pick(test::find<QComboBox>(w, "B_BMMC"), "内科");
    test::pick(test::find<QComboBox>(w, "B_SJys"), "李医生");
    test::answer_next_message(Answer::Yes);
    test::click(w, "Command1");
    QCOMPARE(test::last_message(), QString("是否打印送检统计明细表?"));
    grid::Grid* g = list(w, 2);
    QCOMPARE(test::column_of(g, Number), QStringList({"SB0403010001", "SB0403310001"}));
    QCOMPARE(footer(g)->text(Fee), QString(" 42.5"));
    QCOMPARE(footer(g)->text(Number), QString(" 2"));
    const report::seam::Showing* s = last_print();
    QVERIFY(s);
    QCOMPARE(s->designer, QString("SJyS_SJMX_tjB"));
    QCOMPARE(s->document.pages.first().text_of("L_BT"), QString("自2004/03/01至2004/03/31送检统计明细表"));
    QCOMPARE(printed(s, "L_zjCS"), QStringList({"共计： 2人次"}));
    QCOMPARE(printed(s, "L_cur_page"), QStringList({"第 1页"}));

    // 常规统计: the brief table of the same ward and doctor, without a question.
    report::seam::clear();
    // Remembers the number of messages so that a question from the second button would show up as
    // a difference.
    const int asked = test::messages().size();
    test::click(w, "Command2");
    QCOMPARE(test::messages().size(), asked);
    // Fetched again because s pointed into the list of previews that was just cleared.
    s = last_print();
    QVERIFY(s);
    QCOMPARE(s->designer, QString("XM_TJ_RPt"));
    QCOMPARE(s->document.pages.first().text_of("L_SJYS"), QString("内科   李医生  送检"));
    QCOMPARE(s->document.pages.first().text_of("L_BT"), QString("自2004/03/01至2004/03/31送检统计简明表"));
    QCOMPARE(printed(s, "Sum_zje"), QStringList({"42.50"}));
}

void TstStatisticsWindow::doctor_without_sheets_is_told_and_asked() {
    QWidget* w = open_window();
    test::show_tab(w, 1);
    set_range(w, "DTP_BS", "DTP_BE", QDate(2004, 3, 1), QDate(2004, 3, 31));
    test::pick(test::find<QComboBox>(w, "B_BMMC"), "外科");
    // 赵医生 does have a 外科 sheet on 12 March. The trailing blank is taken as part of the name, so
    // nothing matches and the notice appears.
    test::type(test::find<QComboBox>(w, "B_SJys"), "赵医生 ");  // typed, with a blank after it
    test::click(w, "Command1");
    const QList<dialogs::seam::Shown> shown = test::messages();
    QCOMPARE(shown.at(shown.size() - 2).text, QString("选定的医生本期没有送检记录。"));
    // The notice comes before the print question, so it is the last message but one. An empty
    // result leaves the fee footer empty but still counts " 0".
    QCOMPARE(shown.at(shown.size() - 2).icon, dialogs::Icon::Information);
    QCOMPARE(shown.last().text, QString("是否打印送检统计明细表?"));
    QCOMPARE(footer(list(w, 2))->text(Fee), QString());
    QCOMPARE(footer(list(w, 2))->text(Number), QString(" 0"));
    QVERIFY(report::seam::shown().isEmpty());
}

// The three added sheets break up the stored order of wards and add a second sheet for 孙医生 and
// 赵医生. No ward or doctor is picked, so the summaries take in the whole period.
void TstStatisticsWindow::doctor_summaries_keep_each_ward_together() {
    // Rows stored ward after ward in turn; each ward prints once, in Chinese order (骨科 before
    // 内科, though its character comes later), with its doctors under it.
    add({"sh_sgjy_h", "SC0403200001", "肾功检验", "孙八", "外科", "赵医生", "2004-03-20 08:00:00", 20});
    add({"sh_sgjy_h", "SC0403210001", "肾功检验", "周九", "内科", "孙医生", "2004-03-21 08:00:00", 20});
    add({"sh_sgjy_h", "SC0403220001", "肾功检验", "吴十", "骨科", "钱医生", "2004-03-22 08:00:00", 10});
    QWidget* w = open_window();
    test::show_tab(w, 1);
    set_range(w, "DTP_BS", "DTP_BE", QDate(2004, 3, 1), QDate(2004, 3, 31));
    test::click(w, "Command3");
    const report::seam::Showing* s = last_print();
    QVERIFY(s);
    QCOMPARE(s->designer, QString("SJXM_ZhTj_RPt"));
    QCOMPARE(s->document.pages.first().text_of("L_BT"), QString("自2004/03/01至2004/03/31送检统计简明表"));
    QCOMPARE(printed(s, "Field_bmmc"), QStringList({"儿科", "骨科", "内科", "外科"}));
    // 儿科 has a sheet without a doctor and one with an empty doctor: one group with an empty name.
    QCOMPARE(printed(s, "Sum_doctor_zjcs"), QStringList({"2", "1", "2", "2", "2"}));
    // For 内科 the sum is 12.5 + 30 for 李医生 and 6 + 20 for 孙医生, 68.50 in all. For 儿科 it is 1234.5 +
    // 5, printed with a separator.
    QCOMPARE(printed(s, "Sum_ward_zje"), QStringList({"1,239.50", "10.00", "68.50", "28.00"}));
    // The list by ward, doctor and test.
    QCOMPARE(test::column_of(list(w, 2), Ward),
             QStringList({"儿科", "儿科", "骨科", "内科", "内科", "内科", "内科", "外科", "外科"}));

    report::seam::clear();
    test::click(w, "Command4");
    s = last_print();
    QVERIFY(s);
    QCOMPARE(s->designer, QString("SJYS_JmTJ_RpT"));
    // The empty doctor's line prints no name, only its sum.
    QCOMPARE(printed(s, "Field_sjys"), QStringList({"钱医生", "李医生", "孙医生", "赵医生"}));
    // Five sums stand against four names above, because the nameless group still prints its sum.
    QCOMPARE(printed(s, "Sum_doctor"), QStringList({"1,239.50", "10.00", "42.50", "26.00", "28.00"}));
    QCOMPARE(printed(s, "Sum_ward"), QStringList({"1,239.50", "10.00", "68.50", "28.00"}));
    // The general window prints no period total on this table; the microbiology window does.
    QCOMPARE(printed(s, "L_ZJjE"), QStringList());
}

// Prints the same table for a period with sheets, 12.5 + 30 = 42.5, and for one without. The
// second run must drop the total line rather than print a zero.
void TstStatisticsWindow::microbiology_brief_summary_carries_the_period_total() {
    add({"vs_gjym_h", "VA0403120001", "杆菌试敏", "张三", "内科", "李医生", "2004-03-12 11:00:00", 12.5});
    add({"qt_Zdy_JyH", "VZ0403120001", "真菌培养", "张三", "内科", "李医生", "2004-03-12 12:00:00", 30});
    QWidget* w = open_window(kMicro);
    test::show_tab(w, 1);
    set_range(w, "DTP_BS", "DTP_BE", QDate(2004, 3, 1), QDate(2004, 3, 31));
    test::click(w, "Command4");
    const report::seam::Showing* s = last_print();
    QVERIFY(s);
    QCOMPARE(s->document.pages.first().text_of("L_ZJjE"), QString("本期检验费总计：42.5元"));
    QCOMPARE(s->document.pages.first().text_of("L_BT"), QString("自2004/03/01至2004/03/31送检药敏简明表"));
    QCOMPARE(printed(s, "Sum_doctor"), QStringList({"42.50"}));
    // Another period without microbiology: no total line, no message.
    report::seam::clear();
    const int messages = test::messages().size();
    set_range(w, "DTP_BS", "DTP_BE", QDate(2004, 5, 1), QDate(2004, 5, 31));
    test::click(w, "Command4");
    QCOMPARE(last_print()->document.pages.first().text_of("L_ZJjE"), QString());
    QCOMPARE(test::messages().size(), messages);
    // 医生汇总 titles its table as the microbiology window's.
    test::click(w, "Command3");
    QCOMPARE(last_print()->document.pages.first().text_of("L_BT"), QString("自2004/05/01至2004/05/31细菌鉴定+药敏送检统计简明表"));
}

// The total line shows the sum with no padding zeros and no separators, unlike the table's own
// amounts. The row 0.1 + 0.2 must read 0.3, although the sum of those doubles is slightly more.
// Sheets that sum to zero still print a line.
void TstStatisticsWindow::microbiology_total_is_the_sums_own_text_data() {
    QTest::addColumn<QVariantList>("fees");
    QTest::addColumn<QString>("line");
    QTest::newRow("a fraction below one") << QVariantList{0.5} << "本期检验费总计：0.5元";
    QTest::newRow("a fraction and a whole") << QVariantList{12.5, 30} << "本期检验费总计：42.5元";
    QTest::newRow("whole") << QVariantList{30, 25} << "本期检验费总计：55元";
    QTest::newRow("binary fractions") << QVariantList{0.1, 0.2} << "本期检验费总计：0.3元";
    QTest::newRow("zero") << QVariantList{0, 0} << "本期检验费总计：0元";
    QTest::newRow("large, no separator") << QVariantList{1234567.25, 0.5} << "本期检验费总计：1234567.75元";
}

void TstStatisticsWindow::microbiology_total_is_the_sums_own_text() {
    QFETCH(QVariantList, fees);
    QFETCH(QString, line);
    int serial = 1;
    // Each fee gets its own sheet with a number padded to four digits, VA0403120001, VA0403120002
    // and so on, all at the same moment and for the same doctor.
    for (const QVariant& fee : fees)
        add({"vs_gjym_h", QString("VA040312%1").arg(serial++, 4, 10, QChar('0')), "杆菌试敏", "张三", "内科", "李医生",
             "2004-03-12 11:00:00", fee});
    QWidget* w = open_window(kMicro);
    test::show_tab(w, 1);
    set_range(w, "DTP_BS", "DTP_BE", QDate(2004, 3, 1), QDate(2004, 3, 31));
    test::click(w, "Command4");
    QVERIFY(last_print());
    QCOMPARE(last_print()->document.pages.first().text_of("L_ZJjE"), line);
}

// One row for each way to choose a period, plus two that find nothing. Captions, titles and
// messages differ by button, and the leading blanks in them are part of the expected text.
void TstStatisticsWindow::periodic_statistics_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("with_doctor");
    QTest::addColumn<bool>("without_doctor");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("fees");
    QTest::addColumn<QString>("message");  // shown before the question; empty when none
    // Both ends count as whole days: 12 to 15 March takes in the sheet of the 15th at 10:00, and 8
    // + 6 + 1234.5 = 1248.5.
    QTest::newRow("range") << "C_DQtj" << false << false << "自2004/03/12至2004/03/15时间段内统计细表"
                           << "自2004/03/12至2004/03/15检验统计简明表"
                           << QStringList{"SI0403120001", "SH0403120001", "XB0403150001"} << " 1248.5" << "";
    // Ticking both boxes filters nothing, the same as ticking neither, and the caption gets no
    // suffix.
    QTest::newRow("day, both ticked") << "C_RTj" << true << true << " 2004年 3月 12日统计细表"
                                      << " 2004年 3月 12日项目检验统计简明表"
                                      << QStringList{"SI0403120001", "SH0403120001"} << " 14" << "";
    QTest::newRow("month with doctor") << "C_YFTj" << true << false << " 2004年 3月份统计细表有送检医生"
                                       << " 2004年 3月份项目检验统计简明表"
                                       << QStringList{"SB0403010001", "SI0403120001", "SH0403120001", "SB0403310001"}
                                       << " 56.5" << "";
    // Without a doctor covers the missing value and the empty text alike: 1234.5 + 5 = 1239.5.
    QTest::newRow("year without doctor") << "C_NDTj" << false << true << " 2004年度统计细表无送检医生"
                                         << " 2004年度项目检验统计简明表"
                                         << QStringList{"XB0403150001", "XB0403160001"} << " 1239.5" << "";
    QTest::newRow("empty day") << "C_RTj" << false << false << " 2004年 3月 13日统计细表"
                               << " 2004年 3月 13日项目检验统计简明表" << QStringList{} << ""
                               << "选定日期没有送检记录。";
    // The start lies after the end. Unlike the patient tab, this tab does not refuse that; it
    // finds nothing, says so and still asks to print.
    QTest::newRow("empty range") << "C_DQtj" << false << false << "自2004/03/13至2004/03/11时间段内统计细表"
                                 << "自2004/03/13至2004/03/11检验统计简明表" << QStringList{} << ""
                                 << "选定年度没有送检记录。";
}

// Sets the pickers of all periods on each run, so a button that read the wrong one would list the
// wrong sheets.
void TstStatisticsWindow::periodic_statistics() {
    QFETCH(QString, button);
    QFETCH(bool, with_doctor);
    QFETCH(bool, without_doctor);
    QFETCH(QString, caption);
    QFETCH(QString, title);
    QFETCH(QStringList, numbers);
    QFETCH(QString, fees);
    QFETCH(QString, message);
    QWidget* w = open_window();
    test::show_tab(w, 2);
    // An empty result is expected from two buttons that read different pickers, so the button
    // decides which dates are moved to where no sheet lies.
    const bool empty_day = numbers.isEmpty() && button == "C_RTj";
    const bool empty_range = numbers.isEmpty() && button == "C_DQtj";
    set_range(w, "DTP_CS", "DTP_CE", QDate(2004, 3, empty_range ? 13 : 12), QDate(2004, 3, empty_range ? 11 : 15));
    picker(w, "DTP_CDaY")->setDate(QDate(2004, 3, empty_day ? 13 : 12));
    // Only the month of this picker counts, and only the year of the next one: the 28th still
    // lists the sheet of the 31st, and July lists the sheets of March.
    picker(w, "DTP_CMonth")->setDate(QDate(2004, 3, 28));
    picker(w, "DTP_CyEAr")->setDate(QDate(2004, 7, 1));
    test::tick(test::find<QCheckBox>(w, "C_YSj"), with_doctor);
    test::tick(test::find<QCheckBox>(w, "C_WsJ"), without_doctor);
    test::answer_next_message(Answer::Yes);
    if (!message.isEmpty()) test::answer_next_message(Answer::Yes);  // the first answer goes to the notice
    test::click(w, button);

    grid::Grid* g = list(w, 3);
    QCOMPARE(g->caption(), caption);
    QStringList listed = test::column_of(g, Number);
    QCOMPARE(listed, numbers);
    QCOMPARE(footer(g)->text(Fee), fees);
    // The count is written even when nothing is listed, as " 0", while the fee footer is then
    // empty.
    QCOMPARE(footer(g)->text(Number), " " + QString::number(numbers.size()));
    const QList<dialogs::seam::Shown> shown = test::messages();
    QCOMPARE(shown.last().text, QString("是否打印统计表？"));
    if (!message.isEmpty()) QCOMPARE(shown.at(shown.size() - 2).text, message);
    const report::seam::Showing* s = last_print();
    QVERIFY(s);
    QCOMPARE(s->designer, QString("XM_TJ_RPt"));
    QCOMPARE(s->document.pages.first().text_of("L_BT"), title);
    // The tables name the doctor condition only when exactly one box is ticked.
    const QString presence = with_doctor == without_doctor ? QString() : with_doctor ? "有送检医生" : "无送检医生";
    QCOMPARE(s->document.pages.first().text_of("L_SJYS"), presence);
    int counted = 0;
    // The printed table has one line per test, so its counts are added up to match the number of
    // sheets. With no sheets there are no lines and both sides are 0, yet the table itself is
    // printed.
    for (const QString& c : printed(s, "Field_zjcs")) counted += c.toInt();
    QCOMPARE(counted, numbers.size());
}

// Each tab has its own close button. The window is opened anew for each, and the deferred deletion
// is carried out before the check, since until then the closed window would still be found.
void TstStatisticsWindow::close_button_closes_the_window() {
    for (int tab = 0; tab < 3; ++tab) {
        QWidget* w = open_window();
        test::show_tab(w, tab);
        test::click(w, QString("A_Exit_%1").arg(tab));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!windows::instance(kGeneral));
    }
}

// Builds the main function that creates the application object and runs the private slots. The moc
// file is included below because the Q_OBJECT class is declared in this source and not in a
// header.
QTEST_MAIN(TstStatisticsWindow)
#include "tst_statistics_window.moc"

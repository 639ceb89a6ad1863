/*
 * Drives the case analysis windows through their own controls under Qt Test and checks what a user
 * would get. A test stores sheets and their rows through the fixture, opens a window on March 2004
 * and picks a type, which lists the sheets at once; it then clicks, and reads the grids, the
 * messages shown and the prints recorded by the report seam. Several tests let a second station
 * change the database between the listing and the click, so the order of storing, opening, picking
 * and acting elsewhere is what they test. The session, the fixture and the recorded prints are
 * shared state, set anew before each test.
 */
#include "app/window_catalogue.h"
#include "common/hbv_interpretation.h"
#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/report/preview.h"
#include "platform/windows/windows.h"
#include "report_pdf_text.h"
#include "analysis/case_analysis_catalogue.h"
#include "platform/report/registry.h"
#include "upkeep/backup.h"
#include "upkeep/restore.h"
#include "reports/register_reports.h"
#include "other_station.h"
#include "session_fixture.h"
#include "statement_log.h"
#include "ui_driver.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellidor;
using dialogs::Answer;

namespace {

// One string serves both to open a window and to find its member in the catalogue, which is how a
// test gets from the window it drives to the tables it must fill.
const QString kChemistry = QStringLiteral("SH_xLjY_CxFx");
const QString kHepatitis = QStringLiteral("GY_XLjY_CxFX");
const QString kClinical = QStringLiteral("XJ_XZjy_CxFx");
const QString kSusceptibility = QStringLiteral("VS_Dj_Cx");

// A type of a case analysis window, and the tables its sheets are stored in.
struct Listed {
    // Both lookups are dereferenced, so window and type must be names the catalogue has. The
    // members are initialised in the order they are declared, and each needs one before it: entry
    // is looked up in member, and the two table names are read from entry. Keep that order when
    // adding or moving a member.
    Listed(const QString& window, const QString& type)
        : member(*analysis::find_case_analysis_member(window)), entry(*member.find_type(type)),
          header(entry.test_type().header_table.text()), rows(entry.test_type().result_table.text()),
          susceptibility(member.kind == analysis::CaseAnalysisKind::Susceptibility) {}
    // References to the catalogue's own entries, not copies, so a Listed is good only as long as
    // those entries are.
    const analysis::CaseAnalysisMember& member;
    const analysis::CaseAnalysisType& entry;
    // Kept as plain text because the tests put the table names into their SQL, where a name of a
    // table cannot be a bound value.
    QString header;
    QString rows;
    // Tells the tests how the result table is laid out: a susceptibility row has kss and ksszl
    // where the others have jyxm, and its result stands in grid column 2 instead of 3.
    bool susceptibility;
};

// TDBGrid3 lists the sheets found, one row each; TDBGrid1 shows the rows of the sheet picked
// there. A click in the first therefore changes what the second holds.
grid::Grid* sheets(QWidget* w) { return test::find<grid::Grid>(w, "TDBGrid3"); }
grid::Grid* results(QWidget* w) { return test::find<grid::Grid>(w, "TDBGrid1"); }

// Null where nothing was printed since init() cleared the list, which is how the tests check that
// a click printed nothing. The pointer leads into the list itself, so ask again after a further
// print rather than keep it.
const report::seam::Showing* last_print() {
    return report::seam::shown().isEmpty() ? nullptr : &report::seam::shown().last();
}

// Gathers what one element of the report shows, in page order. An element of the page's head gives
// one text a page, one of the detail a text for each line it prints: a comparison of three sheets
// on one page gives one L_CS but three F_jydh. The showing must not be null, so the tests verify
// last_print() first.
QStringList printed(const report::seam::Showing* s, const QString& element) {
    QStringList out;
    for (const report::Page& p : s->document.pages) out << p.texts_of(element);
    return out;
}

// Every text a print lays out, page after page.
QStringList printed_texts(const report::seam::Showing* s) {
    QStringList out;
    for (const report::Page& p : s->document.pages) out << p.texts();
    return out;
}

}  // namespace

// The case analysis windows as a user works them: listing a type over a period with the
// filters, the comparison of one patient's sheets, and the reprint of the listed sheet.
class TstCaseAnalysisWindow : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    // Stores the head of a sheet. Ward, doctor and prt are variants so that a test can store NULL,
    // which the windows treat otherwise than an empty text; prt left out means a sheet never
    // printed. The listing's period goes by bgrq, not by sjrq: a sheet of 1 April with the default
    // sjrq of 12 March is not listed for March.
    void sheet(const QString& table, const QString& jydh, const QString& patient, const QVariant& ward,
               const QVariant& doctor, const QString& bgrq, const QString& sjrq = "2004-03-12 10:05:00",
               const QVariant& prt = QVariant()) {
        // Only the table's name is put into the text of the statement, since SQL binds no names;
        // the values are bound, so a patient O'Neil is stored as he is written.
        f.exec(QString("INSERT INTO %1 (jydh, hzxm, nl, sy, xb, bmmc, sjys, bgrq, sjrq, prt) "
                       "VALUES (?, ?, '45', '岁', '男', ?, ?, ?, ?, ?)")
                   .arg(table),
               {jydh, patient, ward, doctor, bgrq, sjrq, prt});
    }
    // xc is the row's place on the sheet, whatever the order of saving. bsfh takes the first three
    // characters of the item, so 谷丙转氨酶 is stored with 谷丙转, and a shorter item with the whole of
    // it.
    void row(const QString& table, const QString& jydh, int xc, const QString& item, const QString& value) {
        f.exec(QString("INSERT INTO %1 (jydh, xc, jyxm, bsfh, cdz) VALUES (?, ?, ?, ?, ?)").arg(table),
               {jydh, xc, item, item.left(3), value});
    }
    // Sets the period to March 2004, in which the tests date their sheets. The window itself opens
    // with a start three days before today, which would find none of them.
    QWidget* open_window(const QString& name) {
        QWidget* w = test::open(name);
        test::find<QDateEdit>(w, "DTPicker1")->setDate(QDate(2004, 3, 1));
        test::find<QDateEdit>(w, "DTPicker2")->setDate(QDate(2004, 3, 31));
        return w;
    }
    // Picking the type is itself the search: the list is filled without a click on CmdFIND. Sheets
    // a test wants listed must be stored before this call.
    void pick_type(QWidget* w, const QString& type) { test::pick(test::find<QComboBox>(w, "Combo1"), type); }

private slots:
    // Run once, before the first test: a window can be opened, and a report printed, only by what
    // is registered here, and the registrations serve all the tests that follow.
    void initTestCase() {
        app::register_all_windows();
        reports::register_report_designers();
    }
    // Runs before each test and each data row. The fixture starts first because the inserts below
    // need its database. The rights are given again each time because one test takes them away,
    // and the recorded prints are cleared so that last_print() speaks of this test alone.
    void init() {
        f.start();
        session::shared().granted_rights = {"t37", "t38", "t39", "t40"};
        session::shared().lab_name = "城东医院检验科";
        session::shared().login_name = "admin";
        report::seam::clear();
        // These two wards are the two entries Combo2 is expected to offer when a window opens.
        for (const char* ward : {"内科", "外科"}) f.exec("INSERT INTO sys_bmsz (bmmc, sjbm) VALUES (?, '无')", {ward});
        f.exec("INSERT INTO sys_sjys (bmmc, ysmc) VALUES ('内科', '李医生')");
    }
    // Qt Test calls this however the test ended, so a check that fails midway, and returns there,
    // still leaves the fixture finished for the next start.
    void cleanup() { f.finish(); }

    // Qt Test takes a slot ending in _data as the table of the slot named without it, and runs
    // that one once for each row with init() and cleanup() around it. A test may therefore count
    // on finding nothing stored by the row before.
    void tools_open_their_windows_under_their_rights_data();
    void tools_open_their_windows_under_their_rights();
    void type_lists_whole_days_and_refuses_reversed_dates();
    void staff_lists_are_in_chinese_order();
    void locked_boxes_read_as_easily_as_typed_ones();
    void picking_a_type_reads_the_first_sheets_rows_once();
    void filters_take_a_quote_as_a_character_data();
    void filters_take_a_quote_as_a_character();
    void comparison_prints_the_sheets_in_time_order();
    void comparison_matches_a_missing_ward_as_missing();
    void reprint_never_marks_the_sheet_printed();
    void reprint_refuses_a_sheet_without_rows();
    void hepatitis_reprint_reads_the_rows_in_item_order();
    void susceptibility_query_is_read_only();
    void every_type_prints_through_a_known_designer();
    void hepatitis_reprints_data();
    void hepatitis_reprints();
    void clinical_comparison_carries_its_title();
    void susceptibility_reprint_heads_the_classes_in_chinese_order();
    void a_sheet_saved_elsewhere_while_open_is_found_data();
    void a_sheet_saved_elsewhere_while_open_is_found();
    void reprint_prints_the_sheet_shown_or_nothing_data();
    void reprint_prints_the_sheet_shown_or_nothing();
    void a_refused_reprint_leaves_the_window_on_the_sheet_it_showed_data();
    void a_refused_reprint_leaves_the_window_on_the_sheet_it_showed();
    void a_comparison_with_no_patient_says_so_at_once_data();
    void a_comparison_with_no_patient_says_so_at_once();
};

// One row for each window: the single right that opens it and the title it then bears.
void TstCaseAnalysisWindow::tools_open_their_windows_under_their_rights_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("caption");
    QTest::newRow("biochemistry") << kChemistry << "t38" << "生化_系列检验查询_患者病例分析";
    QTest::newRow("hepatitis") << kHepatitis << "t37" << "肝炎与风湿_档案查询病例分析";
    QTest::newRow("clinical") << kClinical << "t39" << "临床检验_查询";
    QTest::newRow("susceptibility") << kSusceptibility << "t40" << "抗生素药敏查询";
}

// Tries the right from both sides. With the other three rights granted and this one missing the
// window must not open; with this one alone it must. Either half by itself would pass for a window
// that asked for a different right, or for more than one.
void TstCaseAnalysisWindow::tools_open_their_windows_under_their_rights() {
    QFETCH(QString, window);
    QFETCH(QString, right);
    QFETCH(QString, caption);
    session::shared().granted_rights = {"t37", "t38", "t39", "t40"};
    session::shared().granted_rights.remove(right);
    QVERIFY(!windows::open_window(window, false));
    session::shared().granted_rights = {right};
    QWidget* w = test::open(window);
    QCOMPARE(w->windowTitle(), caption);
    // The state before a type is picked: the start three days back, no sheet listed, and the wards
    // already read from the database.
    QCOMPARE(test::find<QDateEdit>(w, "DTPicker1")->date(), QDate::currentDate().addDays(-3));
    QCOMPARE(test::row_count(sheets(w)), 0);
    QCOMPARE(test::find<QComboBox>(w, "Combo2")->count(), 2);
}

// Takes the period at its edges. With 1 to 31 March set, a sheet of 1 March 00:00:00 and one of 31
// March 23:59:59 are listed, while one of 1 April 00:00:00 is not: the last day counts whole. The
// sheet in sh_sgjy_h lies within the period but belongs to another type, and must stay out too.
void TstCaseAnalysisWindow::type_lists_whole_days_and_refuses_reversed_dates() {
    sheet("sh_ggjy_h", "SB0403010001", "张三", "内科", "李医生", "2004-03-01 00:00:00");
    sheet("sh_ggjy_h", "SB0403310001", "李四", "外科", "王医生", "2004-03-31 23:59:59");
    sheet("sh_ggjy_h", "SB0404010001", "张三", "内科", "李医生", "2004-04-01 00:00:00");
    sheet("sh_sgjy_h", "SC0403120001", "张三", "内科", "李医生", "2004-03-12 08:00:00");
    // Saved with xc 2 before xc 1, so that the grid can show 谷丙转氨酶 first only by reading the rows
    // in the order of xc.
    row("sh_ggjy_B", "SB0403010001", 2, "总蛋白", "70");
    row("sh_ggjy_B", "SB0403010001", 1, "谷丙转氨酶", "30");
    QWidget* w = open_window(kChemistry);
    QCOMPARE(results(w)->caption(), QString("生化全项检验报告"));
    pick_type(w, "肝功检验");
    QCOMPARE(test::column_of(sheets(w), 0), QStringList({"SB0403010001", "SB0403310001"}));
    QCOMPARE(results(w)->caption(), QString("肝功_临床化学检验"));
    QCOMPARE(test::find<QLineEdit>(w, "Text1_1")->text(), QString("张三"));
    QCOMPARE(test::column_of(results(w), 1), QStringList({"谷丙转氨酶", "总蛋白"}));
    // 李四's sheet has no rows, so the grid must be emptied; rows still there would be 张三's, shown
    // under another patient's name.
    test::click_cell(sheets(w), 1, 0);
    QCOMPARE(test::find<QLineEdit>(w, "Text1_0")->text(), QString("SB0403310001"));
    QCOMPARE(test::row_count(results(w)), 0);

    // The start, 2 April, now lies after the end, 31 March. The type picked next is refused with a
    // message, and the two sheets listed before remain.
    test::find<QDateEdit>(w, "DTPicker1")->setDate(QDate(2004, 4, 2));
    pick_type(w, "肾功检验");
    QCOMPARE(test::last_message(), QString("起始时间不能晚于截止时间，请重新设置。"));
    QCOMPARE(test::row_count(sheets(w)), 2);  // the listing stays
}

// The tester and checker lists as on every other window: distinct names, in Chinese order, where
// the order of the characters' codes would put them the other way round.
void TstCaseAnalysisWindow::staff_lists_are_in_chinese_order() {
    // 阿明 has two duties but may be listed once, and 白云, whose duty is 检验校对, belongs in both lists.
    // By character code 张 (U+5F20) comes before 白 (U+767D) and 阿 (U+963F), and 李 (U+674E) before
    // 白, so a sort by code would give the reverse of the order expected for both lists.
    const QList<QPair<QString, QString>> staff{{"张三", "检验师"},   {"阿明", "检验师"}, {"阿明", "主管检验师"},
                                              {"李四", "校对"},     {"白云", "检验校对"}};
    for (const auto& [name, duty] : staff) f.exec("INSERT INTO sys_gzry (name, zhwu) VALUES (?, ?)", {name, duty});
    QWidget* w = open_window(kChemistry);
    const auto entries = [w](const char* name) {
        QComboBox* c = test::find<QComboBox>(w, name);
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    };
    QCOMPARE(entries("Combo_4"), QStringList({"阿明", "白云", "张三"}));
    QCOMPARE(entries("Combo_5"), QStringList({"白云", "李四"}));
}

// The window only reads: its locked boxes show the listed sheet as easily read as typed text
// (WCAG's 4.5:1) on their cyan, and still look apart from the window's other boxes.
void TstCaseAnalysisWindow::locked_boxes_read_as_easily_as_typed_ones() {
    sheet("sh_ggjy_h", "SB0403010001", "张三", "内科", "李医生", "2004-03-01 08:00:00");
    QWidget* w = open_window(kChemistry);
    pick_type(w, "肝功检验");
    const test::Painted name = test::painted(test::find<QLineEdit>(w, "Text1_1"));
    QCOMPARE(name.background, QColor(0xE0, 0xFF, 0xFF));
    for (const char* box : {"Text1_0", "Combo_2", "Combo_3"}) {
        QWidget* text = test::find<QWidget>(w, box);
        // An editable combo box draws its text in a line edit of its own, so the colours are
        // measured there and not on the box around it.
        if (auto* c = qobject_cast<QComboBox*>(text)) text = c->lineEdit();
        const test::Painted locked = test::painted(text);
        QCOMPARE_GE(locked.contrast(), 4.5);
        QVERIFY2(locked.background != name.background, box);
    }
}

void TstCaseAnalysisWindow::picking_a_type_reads_the_first_sheets_rows_once() {
    sheet("sh_ggjy_h", "SB0403010001", "张三", "内科", "李医生", "2004-03-01 08:00:00");
    sheet("sh_ggjy_h", "SB0403020001", "李四", "外科", "王医生", "2004-03-02 08:00:00");
    row("sh_ggjy_B", "SB0403010001", 1, "谷丙转氨酶", "30");
    row("sh_ggjy_B", "SB0403020001", 1, "总蛋白", "70");
    QWidget* w = open_window(kChemistry);
    // The log is started after the window is open, so what opening reads is not counted.
    test::StatementLog log;
    pick_type(w, "肝功检验");
    QCOMPARE(test::column_of(results(w), 1), QStringList({"谷丙转氨酶"}));
    // Rows read twice would look the same in the grid; only the count of statements shows that
    // filling the list and settling on its first sheet did not each read them.
    QCOMPARE(log.reads_of_sheet("sh_ggjy_B", "SB0403010001"), 1);
    // Starts the count again, so that the next check counts the reads made by the click alone.
    log.clear();
    test::click_cell(sheets(w), 1, 0);
    QCOMPARE(test::column_of(results(w), 1), QStringList({"总蛋白"}));
    QCOMPARE(log.reads_of_sheet("sh_ggjy_B", "SB0403020001"), 1);
}

// The name is given with blanks around it and must still find O'Neil. Both filters hold together:
// O'Neil lies in 内科 and the patient of 儿'科 is 王五, so the two together find nobody. The last name,
// if it became part of the statement, would list all three sheets; taken as a value it is the name
// of no patient.
void TstCaseAnalysisWindow::filters_take_a_quote_as_a_character_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ward");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("name") << " O'Neil " << "" << QStringList{"SB0403020001"};
    QTest::newRow("ward") << "" << "儿'科" << QStringList{"SB0403030001"};
    QTest::newRow("name and ward") << "O'Neil" << "儿'科" << QStringList{};
    QTest::newRow("injection") << "x' OR '1'='1" << "" << QStringList{};
}

void TstCaseAnalysisWindow::filters_take_a_quote_as_a_character() {
    QFETCH(QString, name);
    QFETCH(QString, ward);
    QFETCH(QStringList, listed);
    sheet("sh_ggjy_h", "SB0403010001", "张三", "内科", "李医生", "2004-03-01 09:00:00");
    sheet("sh_ggjy_h", "SB0403020001", "O'Neil", "内科", "李医生", "2004-03-02 09:00:00");
    sheet("sh_ggjy_h", "SB0403030001", "王五", "儿'科", "李医生", "2004-03-03 09:00:00");
    QWidget* w = open_window(kChemistry);
    pick_type(w, "肝功检验");
    // All three sheets are listed before a filter is set, so whatever is missing afterwards was
    // left out by the filter and not by the period.
    QCOMPARE(test::row_count(sheets(w)), 3);
    test::type(test::find<QLineEdit>(w, "HzXM"), name);
    test::type(test::find<QComboBox>(w, "Combo2"), ward);
    test::click(w, "CmdFIND");
    // Two of the rows expect an empty list, which a search that failed would leave as well; that
    // no message was shown tells the two apart.
    QCOMPARE(test::messages().size(), 0);
    QCOMPARE(test::column_of(sheets(w), 0), listed);
    QCOMPARE(results(w)->caption(), QString("肝功_临床化学检验结果"));
}

// A comparison gathers the sheets that agree with the one shown in patient, ward and doctor. Of
// the four sheets stored, the one under 赵医生 falls out, which leaves the three that L_CS counts.
// The sheets are saved with the latest first and the rows with xc 2 first, so neither order on the
// page can come from the order of saving.
void TstCaseAnalysisWindow::comparison_prints_the_sheets_in_time_order() {
    // Saved out of time order; the same patient under another doctor is someone else's sheet.
    sheet("sh_ggjy_h", "SB0403200001", "张三", "内科", "李医生", "2004-03-20 09:00:00", "2004-03-20 08:00:00");
    sheet("sh_ggjy_h", "SB0403120001", "张三", "内科", "李医生", "2004-03-12 11:00:00", "2004-03-12 10:05:00");
    sheet("sh_ggjy_h", "SB0403150001", "张三", "内科", "李医生", "2004-03-15 09:00:00", "2004-03-15 07:30:00");
    sheet("sh_ggjy_h", "SB0403160001", "张三", "内科", "赵医生", "2004-03-16 09:00:00");
    for (const char* n : {"SB0403200001", "SB0403120001", "SB0403150001", "SB0403160001"}) {
        row("sh_ggjy_B", n, 2, "总蛋白", "70");
        row("sh_ggjy_B", n, 1, "谷丙转氨酶", "30");
    }
    QWidget* w = open_window(kChemistry);
    pick_type(w, "肝功检验");
    // The answer is laid ready before the click, since the question is asked and answered within
    // it. No must end the matter there, with nothing printed.
    test::answer_next_message(Answer::No);
    test::click(w, "CmdPRINT");
    QCOMPARE(test::last_message(), QString("是否打印当前患者的检验对比分析表?"));
    QVERIFY(!last_print());

    test::answer_next_message(Answer::Yes);
    test::click(w, "CmdPRINT");
    const report::seam::Showing* s = last_print();
    QVERIFY(s);
    QCOMPARE(s->designer, QString("SH_XLJY_DbFx_RPT"));
    QCOMPARE(printed(s, "L_CS"), QStringList({"共 3  次"}));
    QCOMPARE(printed(s, "L_BT"), QStringList({"肝功检验_患者检验对照分析表"}));
    // QSRQ is the start of the period set in the window, 1 March, and not the date of the first
    // sheet, 12 March.
    QCOMPARE(printed(s, "QSRQ"), QStringList({"2004/03/01"}));
    QCOMPARE(printed(s, "F_hzxm"), QStringList({"张三"}));
    // Each sheet has two rows, yet its number is printed once, on the first of them; F_jyxm, by
    // contrast, has a text for each row.
    QCOMPARE(printed(s, "F_jydh"), QStringList({"SB0403120001", "SB0403150001", "SB0403200001"}));
    // The stored 2004-03-12 10:05:00 is printed with the month first, without leading zeros in the
    // date and without seconds.
    QCOMPARE(printed(s, "F_sjrq").first(), QString("3/12/2004 10:05"));
    QCOMPARE(printed(s, "F_jyxm").mid(0, 2), QStringList({"谷丙转氨酶", "总蛋白"}));
    QCOMPARE(printed(s, "l_CUR_Page"), QStringList({"第 1页"}));

    // What a person reads on the page: the sheets in time order, the page number once, below
    // the last row.
    const QStringList pages = test::document_pages(s->document);
    // QSKIP leaves the test here where the tool is missing. The checks of the laid-out document
    // stand above it so that they are made on such a machine too.
    if (pages.isEmpty()) QSKIP("pdftotext is not installed");
    const QString text = pages.join(QLatin1Char('\n'));
    // indexOf gives -1 for a text that is not there. Since first must be at least 0 and each place
    // greater than the one before, the single check below also proves that all four texts were
    // found.
    const qsizetype first = text.indexOf("SB0403120001"), second = text.indexOf("SB0403150001"),
                    third = text.indexOf("SB0403200001"), page = text.indexOf("第 1页");
    QVERIFY(first >= 0 && first < second && second < third && third < page);
    QCOMPARE(text.count("第 1页"), 1);
    QVERIFY(page > text.lastIndexOf("总蛋白"));
    QVERIFY(!text.contains("SB0403160001"));
    QVERIFY(text.contains("3/12/2004 10:05"));
}

// The sheet shown has NULL for its ward. In SQL a comparison with NULL by = is never true, so a
// plain match would not find even the sheet itself. Two sheets are expected: the two with NULL,
// but not the third, whose ward is an empty text and so not a missing one.
void TstCaseAnalysisWindow::comparison_matches_a_missing_ward_as_missing() {
    sheet("sh_ggjy_h", "SB0403120001", "张三", QVariant(), "李医生", "2004-03-12 11:00:00");
    sheet("sh_ggjy_h", "SB0403150001", "张三", QVariant(), "李医生", "2004-03-15 09:00:00");
    sheet("sh_ggjy_h", "SB0403160001", "张三", "", "李医生", "2004-03-16 09:00:00");
    for (const char* n : {"SB0403120001", "SB0403150001", "SB0403160001"}) row("sh_ggjy_B", n, 1, "总蛋白", "70");
    QWidget* w = open_window(kChemistry);
    pick_type(w, "肝功检验");
    test::answer_next_message(Answer::Yes);
    test::click(w, "CmdPRINT");
    const report::seam::Showing* s = last_print();
    QVERIFY(s);
    QCOMPARE(printed(s, "L_CS"), QStringList({"共 2  次"}));
    QCOMPARE(printed(s, "F_jydh"), QStringList({"SB0403120001", "SB0403150001"}));
}

// One sheet was never printed and one bears the mark 已印. Both are printed here, and both must keep
// what they had: a reprint neither sets the mark nor clears it.
void TstCaseAnalysisWindow::reprint_never_marks_the_sheet_printed() {
    sheet("sh_ggjy_h", "SB0403120001", "张三", "内科", "李医生", "2004-03-12 11:00:00");
    sheet("sh_ggjy_h", "SB0403130001", "李四", "内科", "李医生", "2004-03-13 11:00:00", "2004-03-13 10:00:00", "已印");
    row("sh_ggjy_B", "SB0403120001", 1, "总蛋白", "70");
    row("sh_ggjy_B", "SB0403130001", 1, "总蛋白", "71");
    QWidget* w = open_window(kChemistry);
    test::click(w, "CUR_PrT");  // no type chosen: nothing at all
    QVERIFY(test::messages().isEmpty());
    pick_type(w, "肝功检验");
    test::click(w, "CUR_PrT");
    QVERIFY(last_print());
    QCOMPARE(last_print()->designer, QString("SH_SHXL_JY_RPT"));
    QCOMPARE(printed(last_print(), "L_BT"), QStringList({"临床化学检验报告单"}));
    test::click_cell(sheets(w), 1, 0);
    test::click(w, "CUR_PrT");
    QCOMPARE(report::seam::shown().size(), 2);
    // COALESCE turns the NULL of the unprinted sheet into a readable word, so that a mark set to
    // an empty text would show up as a difference.
    QCOMPARE(f.column("SELECT COALESCE(prt, 'none') FROM sh_ggjy_h ORDER BY jydh"), QStringList({"none", "已印"}));
}

// Two refusals with texts of their own: the sheet listed first has no rows in sh_ggjy_B, and the
// second type has no sheet at all. Neither may reach the preview.
void TstCaseAnalysisWindow::reprint_refuses_a_sheet_without_rows() {
    sheet("sh_ggjy_h", "SB0403120001", "张三", "内科", "李医生", "2004-03-12 11:00:00");
    QWidget* w = open_window(kChemistry);
    pick_type(w, "肝功检验");
    test::click(w, "CUR_PrT");
    QCOMPARE(test::last_message(), QString("当前记录没有检验结果，不能打印！"));
    QVERIFY(!last_print());
    // A listing that finds nothing has no current record.
    pick_type(w, "肾功检验");
    test::click(w, "CUR_PrT");
    QCOMPARE(test::last_message(), QString("没有当前记录，不能打印！"));
    QVERIFY(!last_print());
}

// The interpretation depends on which value belongs to which marker, so the five rows must be read
// in the order of xc. They are stored from 5 down to 1, and the text printed in Ls_YY is compared
// with the one made from the values in their right order.
void TstCaseAnalysisWindow::hepatitis_reprint_reads_the_rows_in_item_order() {
    sheet("gy_ygwx_h", "GA0403120001", "张三", "内科", "李医生", "2004-03-12 11:00:00");
    // Saved in reverse: in saving order the five would read otherwise.
    const QStringList items{"HBsAg", "抗-HBs", "HBeAg", "抗-HBe", "抗-HBc"};
    const QStringList values{"阳性（＋）", "阴性（－）", "阴性（－）", "阴性（－）", "阴性（－）"};
    for (int i = 4; i >= 0; --i) row("gy_ygwx_b", "GA0403120001", i + 1, items[i], values[i]);
    const QString expected = interpret_hbv_five_items(values);
    QStringList reversed = values;
    std::reverse(reversed.begin(), reversed.end());
    // Guards the test itself: if both orders gave the same interpretation, the check of the
    // printed text would pass whichever way the rows were read.
    QVERIFY(expected != interpret_hbv_five_items(reversed));

    QWidget* w = open_window(kHepatitis);
    pick_type(w, "乙肝五项");
    test::answer_next_message(Answer::Yes);
    test::click(w, "CUR_PrT");
    QCOMPARE(test::last_message(), kHbvInterpretationQuestion);
    QVERIFY(last_print());
    QCOMPARE(last_print()->designer, QString("GY_Ygwx_Rpt"));
    QCOMPARE(printed(last_print(), "Ls_YY"), QStringList({expected}));
    QCOMPARE(f.scalar("SELECT COALESCE(prt, 'none') FROM gy_ygwx_h"), QString("none"));
}

// Tries to change a name and a result as a user might, and then looks in the tables. Checking the
// controls alone would not do, as an edit refused on the screen and one written to the database
// are different matters.
void TstCaseAnalysisWindow::susceptibility_query_is_read_only() {
    sheet("vs_gjym_h", "VA0403120001", "张三", "内科", "李医生", "2004-03-12 11:00:00");
    sheet("vs_gjym_h", "VA0403130001", "李四", "内科", "李医生", "2004-03-13 11:00:00");
    f.exec("INSERT INTO vs_gjym_b (jydh, xc, kss, ksszl, cdz) VALUES ('VA0403120001', 1, '青霉素', 'β-内酰胺类', 'S')");
    QWidget* w = open_window(kSusceptibility);
    QCOMPARE(results(w)->caption(), QString("肠球_抗生素药敏报告"));
    pick_type(w, "杆菌");
    QCOMPARE(results(w)->caption(), QString("杆菌_抗生素药敏结果"));
    QCOMPARE(test::row_count(sheets(w)), 2);
    QCOMPARE(test::cell_text(results(w), 0, 1), QString("青霉素"));

    auto* name = test::find<QLineEdit>(w, "Text1_1");
    QVERIFY(name->isReadOnly());
    test::type(name, "王五");
    test::type_cell(results(w), 0, 2, "R");
    // Moves to another sheet before the tables are read, so that an edit still pending in the grid
    // has its occasion to be written.
    test::click_cell(sheets(w), 1, 0);
    QCOMPARE(f.column("SELECT hzxm FROM vs_gjym_h ORDER BY jydh"), QStringList({"张三", "李四"}));
    QCOMPARE(f.scalar("SELECT cdz FROM vs_gjym_b"), QString("S"));
    // The second sheet has no antibiotic rows: nothing to reprint.
    test::click(w, "CUR_PrT");
    QCOMPARE(test::last_message(), QString("当前记录没有检验结果，不能打印！"));
}

// Goes through the whole catalogue, so a type added later is checked without a change here. A
// member may have no comparison report, which an empty name says; a susceptibility type is not
// asked for a reprint report, though its result table must be named like any other.
void TstCaseAnalysisWindow::every_type_prints_through_a_known_designer() {
    for (const analysis::CaseAnalysisMember& spec : analysis::case_analysis_members()) {
        if (!spec.comparison_report.isEmpty()) QVERIFY(report::is_designer_registered(spec.comparison_report));
        for (const analysis::CaseAnalysisType& type : spec.types) {
            const TestType& t = type.test_type();
            QVERIFY2(!t.result_table.isEmpty(), qPrintable(type.entry));
            if (spec.kind != analysis::CaseAnalysisKind::Susceptibility)
                QVERIFY2(report::is_designer_registered(t.reprint_report), qPrintable(type.entry));
        }
    }
    QCOMPARE(analysis::find_case_analysis_member(kChemistry)->find_type("组合检验")->test_type().reprint_report,
             QString("SH_QXJY_RPT"));
}

void TstCaseAnalysisWindow::hepatitis_reprints_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("designer");
    QTest::addColumn<QString>("title");
    // The answer decides whether the number of rows matters. Six rows under 乙肝五项 are refused when
    // the interpretation is wanted, and printed when it is declined. Under 肝炎系列 four rows are
    // refused with Yes while seven pass. The last two types ask nothing, so the answer in their
    // rows is never used.
    QTest::newRow("five items, six rows, Yes") << "乙肝五项" << "gy_ygwx_h" << "gy_ygwx_b" << 6 << true << int(Answer::Yes)
                                              << "请核对检验结果，是否正确，再执行打印。" << "" << "";
    QTest::newRow("five items, six rows, No") << "乙肝五项" << "gy_ygwx_h" << "gy_ygwx_b" << 6 << true << int(Answer::No)
                                             << "" << "GY_Ygwx_Rpt" << "乙肝五项检验报告单";
    QTest::newRow("series, four rows, Yes") << "肝炎系列" << "gy_xljy_h" << "gy_xljy_b" << 4 << true << int(Answer::Yes)
                                           << "请核对检验结果，是否正确，再执行打印。" << "" << "";
    QTest::newRow("series, seven rows, Yes") << "肝炎系列" << "gy_xljy_h" << "gy_xljy_b" << 7 << true << int(Answer::Yes)
                                            << "" << "GY_Ygwx_Rpt" << "肝炎系列检验报告单";
    QTest::newRow("combination asks nothing") << "组合检验" << "GY_ZhJy_H" << "GY_ZhJy_B" << 2 << false << int(Answer::Yes)
                                             << "" << "GY_Ygwx_Rpt" << "肝炎系列检验报告单";
    QTest::newRow("rheumatism") << "风湿系列" << "QT_FSJY_H" << "QT_FSJY_B" << 3 << false << int(Answer::Yes) << ""
                                << "QT_FSJY_RPT" << "临床化学检验报告单";
}

void TstCaseAnalysisWindow::hepatitis_reprints() {
    QFETCH(QString, type);
    QFETCH(QString, header);
    QFETCH(QString, result);
    QFETCH(int, rows);
    QFETCH(bool, asked);
    QFETCH(int, answer);
    QFETCH(QString, refusal);
    QFETCH(QString, designer);
    QFETCH(QString, title);
    sheet(header, "GX0403120001", "张三", "内科", "李医生", "2004-03-12 11:00:00");
    for (int i = 1; i <= rows; ++i) row(result, "GX0403120001", i, QString("项目%1").arg(i), "阴性（－）");
    QWidget* w = open_window(kHepatitis);
    pick_type(w, type);
    // Laid ready only where a question is expected, since it is meant for the next message,
    // whichever that is.
    if (asked) test::answer_next_message(Answer(answer));
    test::click(w, "CUR_PrT");
    const QList<dialogs::seam::Shown> shown = test::messages();
    // Each message expected counts one: six rows with Yes give the question and the refusal, 2;
    // with No the question alone, 1; 风湿系列 gives 0. A question asked needlessly therefore fails
    // here even though the print is right.
    QCOMPARE(shown.size(), int(asked) + int(!refusal.isEmpty()));
    if (asked) QCOMPARE(shown.first().text, kHbvInterpretationQuestion);
    if (!refusal.isEmpty()) {
        QCOMPARE(shown.last().text, refusal);
        QVERIFY(!last_print());
        return;
    }
    QVERIFY(last_print());
    QCOMPARE(last_print()->designer, designer);
    QCOMPARE(printed(last_print(), "L_BT"), QStringList({title}));
}

// The title does not repeat the entry picked: 凝血象 is printed as 血凝检验, whereas in the biochemistry
// window the title and the entry 肝功检验 agree. Only the first of the two sheets is given a row.
void TstCaseAnalysisWindow::clinical_comparison_carries_its_title() {
    sheet("XJ_XnJy_jyH", "XC0403120001", "张三", "内科", "李医生", "2004-03-12 11:00:00");
    sheet("XJ_XnJy_jyH", "XC0403130001", "张三", "内科", "李医生", "2004-03-13 11:00:00");
    row("XJ_XnJy_jyB", "XC0403120001", 1, "凝血酶原时间", "12");
    QWidget* w = open_window(kClinical);
    pick_type(w, "凝血象");
    test::answer_next_message(Answer::Yes);
    test::click(w, "CmdPRINT");
    QVERIFY(last_print());
    QCOMPARE(last_print()->designer, QString("SH_XLJY_DbFx_RPT"));
    QCOMPARE(printed(last_print(), "L_BT"), QStringList({"血凝检验_患者检验对照分析表"}));
    // A sheet without rows is counted but prints no line.
    QCOMPARE(printed(last_print(), "L_CS"), QStringList({"共 2  次"}));
    QCOMPARE(printed(last_print(), "F_jydh"), QStringList({"XC0403120001"}));
}

// The classes are saved as 头孢菌素类, 青霉素类, 氨基糖苷类. The order expected is that of their pronunciation
// (an, qing, tou), which is neither the order of saving nor that of the character codes, where 头
// would come first.
void TstCaseAnalysisWindow::susceptibility_reprint_heads_the_classes_in_chinese_order() {
    sheet("vs_gjym_h", "VA0403120001", "张三", "内科", "李医生", "2004-03-12 11:00:00");
    f.exec("INSERT INTO vs_gjym_b (jydh, xc, kss, ksszl, cdz) VALUES ('VA0403120001', 1, '头孢他啶', '头孢菌素类', 'S'), "
           "('VA0403120001', 2, '氨苄西林', '青霉素类', 'R'), ('VA0403120001', 3, '庆大霉素', '氨基糖苷类', 'S')");
    QWidget* w = open_window(kSusceptibility);
    pick_type(w, "杆菌");
    test::click(w, "CUR_PrT");
    QVERIFY(last_print());
    QCOMPARE(printed(last_print(), "ksszl"), QStringList({"氨基糖苷类", "青霉素类", "头孢菌素类"}));
}

// One type from each of the four windows, with the table its sheets are searched in.
void TstCaseAnalysisWindow::a_sheet_saved_elsewhere_while_open_is_found_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("table");
    QTest::newRow("biochemistry") << kChemistry << "肝功检验" << "sh_ggjy_h";
    QTest::newRow("hepatitis") << kHepatitis << "乙肝五项" << "gy_ygwx_h";
    QTest::newRow("clinical") << kClinical << "血常规检验" << "XJ_XCG_JyH";
    QTest::newRow("susceptibility") << kSusceptibility << "杆菌" << "vs_gjym_h";
}

// These windows search the sections' own tables: a sheet another station saves while one is
// open is found by the next 查询, with no statistics window opened in between.
void TstCaseAnalysisWindow::a_sheet_saved_elsewhere_while_open_is_found() {
    QFETCH(QString, window);
    QFETCH(QString, type);
    QFETCH(QString, table);
    QWidget* w = open_window(window);
    pick_type(w, type);
    QCOMPARE(test::row_count(sheets(w)), 0);
    {
        // A connection of its own stands for the other station. The block closes it before the
        // window searches again, so nothing of it is left open by then. Only a head is stored,
        // which is enough for the list.
        db::Connection other(session::shared().conn_str);
        other.exec(QString("INSERT INTO %1 (jydh, hzxm, bmmc, sjys, bgrq) VALUES ('XX0403120001', '王五', '内科', "
                           "'李医生', '2004-03-12 11:00:00')")
                       .arg(table));
    }
    test::type(test::find<QLineEdit>(w, "HzXM"), "王五");
    test::click(w, "CmdFIND");
    QCOMPARE(test::column_of(sheets(w), 0), QStringList{"XX0403120001"});
}

void TstCaseAnalysisWindow::reprint_prints_the_sheet_shown_or_nothing_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("elsewhere");
    // Each type is taken through the first four changes; the printed mark is tried on the first
    // type of each window only. The test tells the changes apart by these very words, some by
    // their beginning and some whole, so a text altered here must be altered there too.
    for (const analysis::CaseAnalysisMember& m : analysis::case_analysis_members()) {
        for (const analysis::CaseAnalysisType& t : m.types)
            for (const char* elsewhere : {"deleted, another patient's sheet under its number", "a result corrected",
                                          "put back in an earlier form by a restore", "unchanged"})
                QTest::addRow("%s, %s, %s", qPrintable(m.window), qPrintable(t.entry), elsewhere)
                    << m.window << t.entry << QString(elsewhere);
        // The printed mark is not the sheet's: a sheet printed elsewhere meanwhile is still the one shown.
        const QString first = m.types.first().entry;
        QTest::addRow("%s, %s, printed elsewhere", qPrintable(m.window), qPrintable(first))
            << m.window << first << QString("printed elsewhere");
    }
}

// 张三's sheet of every type is shown with its rows; another station deletes it and stores 王五's
// under its number (taking its rowid), corrects a result of it, or a third station's restore puts
// it back as it was before a correction. 印当前页, after its question where the type asks one,
// previews the sheet shown, or nothing: then it says the sheet changed, and the list is read
// again, showing what the file holds: the sheet shown as it now is, or none in place of one gone.
void TstCaseAnalysisWindow::reprint_prints_the_sheet_shown_or_nothing() {
    QFETCH(QString, window);
    QFETCH(QString, type);
    QFETCH(QString, elsewhere);
    const Listed listed(window, type);
    const analysis::CaseAnalysisType& entry = listed.entry;
    const QString& header = listed.header;
    const QString& rows = listed.rows;
    const bool susceptibility = listed.susceptibility;
    const QString number = "XX0403120001";
    test::OtherStation other(f.database_path());
    // Stores a sheet with five rows, all with the same result, either through the fixture's
    // connection (at is null) or from the other station. Going through one function makes the
    // second patient's sheet the same as the first in all but name and result, so the window
    // cannot tell them apart by a missing column or another number of rows.
    const auto store = [&](const QString& patient, const QString& result, test::OtherStation* at) {
        const auto exec = [&](const QString& sql, const QVariantList& params) {
            if (at) at->exec(sql, params);
            else f.exec(sql, params);
        };
        exec(QString("INSERT INTO %1 (jydh, hzxm, nl, sy, xb, bmmc, sjys, bch, bgrq, sjrq) "
                     "VALUES (?, ?, '45', '岁', '男', '内科', '李医生', '床1', '2004-03-12 11:00:00', '2004-03-12 10:05:00')")
                 .arg(header),
             {number, patient});
        // Five rows: the five hepatitis-B markers where the type interprets them.
        for (int xc = 1; xc <= 5; ++xc) {
            if (susceptibility)
                exec(QString("INSERT INTO %1 (jydh, xc, kss, ksszl, cdz) VALUES (?, ?, ?, '青霉素类', ?)").arg(rows),
                     {number, xc, QString("抗生素%1").arg(xc), result});
            else
                exec(QString("INSERT INTO %1 (jydh, xc, jyxm, cdz) VALUES (?, ?, ?, ?)").arg(rows),
                     {number, xc, QString("项目%1").arg(xc), result});
        }
    };
    store("张三", "3.1", nullptr);
    QTemporaryDir dir;
    const QString backup = dir.filePath("backup.db");
    // The backup is made while the result is still 3.1 and the correction to 4.4 follows, both
    // before the window opens. The window thus shows 4.4, and the restore later brings back 3.1: a
    // form older than the one shown, where the other changes bring a newer one.
    if (elsewhere.startsWith("put back")) {
        upkeep::backup_database(f.conn(), backup);
        other.exec(QString("UPDATE %1 SET cdz = '4.4' WHERE jydh = ? AND xc = 1").arg(rows), {number});
    }
    QWidget* w = open_window(window);
    pick_type(w, type);
    QCOMPARE(test::find<QLineEdit>(w, "Text1_1")->text(), QString("张三"));
    const QString first_result = elsewhere.startsWith("put back") ? "4.4" : "3.1";
    // The result stands in column 2 of the susceptibility grid and in column 3 of the others,
    // which int(!susceptibility) adds up to.
    QCOMPARE(test::cell_text(results(w), 0, 2 + int(!susceptibility)), first_result);

    QString theirs = "张三";
    QString their_result = first_result;
    QStringList file;  // what the file holds once the others have acted: the reprint writes nothing
    // Called once in each run: from within the question where the type asks one, otherwise just
    // before the click. "unchanged" matches none of the branches and only takes the picture of the
    // file.
    const auto act_elsewhere = [&] {
        if (elsewhere.startsWith("deleted")) {
            // The table holds this one sheet, so once it is emptied SQLite gives the next sheet
            // the same rowid. The comparison below makes sure of it: with number and rowid both
            // equal, only the contents can show that the sheet is another patient's. Inside this
            // lambda a failed QCOMPARE leaves the lambda, not the test.
            const QStringList rowid = other.rows(QString("SELECT rowid FROM %1").arg(header));
            other.exec(QString("DELETE FROM %1").arg(rows));
            other.exec(QString("DELETE FROM %1").arg(header));
            store("王五", "8.8", &other);
            QCOMPARE(other.rows(QString("SELECT rowid FROM %1").arg(header)), rowid);
            theirs = "王五";
            their_result = "8.8";
        } else if (elsewhere == "a result corrected") {
            other.exec(QString("UPDATE %1 SET cdz = '5.5' WHERE xc = 1").arg(rows));
            their_result = "5.5";
        } else if (elsewhere.startsWith("put back")) {
            // Replaces the database under the open window, as a restore at a third station would,
            // instead of changing a row within it.
            upkeep::replace_database(f.database_path(), upkeep::prepare_restore(f.database_path(), backup));
            their_result = "3.1";
        } else if (elsewhere == "printed elsewhere") {
            other.exec(QString("UPDATE %1 SET prt = '已印'").arg(header));
        }
        // Taken after the change and not before, so that the later comparison covers only what the
        // reprint itself did.
        file = other.whole_file();
    };
    // The other station acts while the question waits, where the type asks one.
    const ClinicalMeaning meaning = entry.test_type().clinical_meaning;
    const bool asked = meaning == ClinicalMeaning::FiveItems || meaning == ClinicalMeaning::Series;
    if (asked) {
        // The handler runs while the question is on the screen, that is after the reprint has
        // begun. A sheet checked only before asking would be printed although it changed during
        // the wait. No is answered so that the print goes on without an interpretation.
        dialogs::seam::answer_with([&](const dialogs::seam::Shown&) {
            act_elsewhere();
            return Answer::No;
        });
    } else {
        act_elsewhere();
    }

    test::click(w, "CUR_PrT");
    const QList<dialogs::seam::Shown> said = test::messages();
    if (asked) QCOMPARE(said.value(0).text, kHbvInterpretationQuestion);
    // The whole file is compared, not only the sheet, so a printed mark or any other trace of the
    // reprint would be found, whether it printed or refused.
    QCOMPARE(other.whole_file(), file);
    if (elsewhere == "unchanged" || elsewhere == "printed elsewhere") {
        // The question, where one is asked, must be the only message: a mark set elsewhere is no
        // reason to speak of a changed sheet.
        QCOMPARE(said.size(), int(asked));
        QVERIFY(last_print());
        const QStringList texts = printed_texts(last_print());
        QVERIFY2(texts.contains("张三"), qPrintable(texts.join('|')));
        QVERIFY2(texts.contains("3.1"), qPrintable(texts.join('|')));
        return;
    }
    QVERIFY(!last_print());
    // The question where there is one, then the notice, and nothing more.
    QCOMPARE(said.size(), int(asked) + 1);
    QCOMPARE(said.last().text.contains("记录已被其他用户修改或删除，已重新读取。"), true);
    // The list read again: the sheet as the file holds it, with its own rows; none where the sheet
    // shown is gone, another patient's under its number a sheet of its own.
    QCOMPARE(test::column_of(sheets(w), 0), QStringList{number});
    // The list does show the number again, but it is now 王五's sheet. The window must not move on
    // to it by itself, or the user would take the new patient's results for those of 张三.
    if (theirs != "张三") {
        QCOMPARE(test::find<QLineEdit>(w, "Text1_1")->text(), QString());
        QCOMPARE(test::row_count(results(w)), 0);
        return;
    }
    QCOMPARE(test::find<QLineEdit>(w, "Text1_1")->text(), theirs);
    QCOMPARE(test::row_count(results(w)), 5);
    QCOMPARE(test::cell_text(results(w), 0, 2 + int(!susceptibility)), their_result);
}

void TstCaseAnalysisWindow::a_refused_reprint_leaves_the_window_on_the_sheet_it_showed_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("elsewhere");
    // The first type of each window is enough here, as the rows differ in what happens to the list
    // around the sheet.
    for (const analysis::CaseAnalysisMember& m : analysis::case_analysis_members())
        for (const char* elsewhere : {"a result corrected, the sheet before it deleted", "deleted"})
            QTest::addRow("%s, %s", qPrintable(m.window), elsewhere) << m.window << m.types.first().entry << QString(elsewhere);
}

// Three sheets of the type listed, the second picked. Another station corrects one of its results
// and deletes the sheet listed before it, or deletes the sheet picked. 印当前页 prints nothing and
// says so, and the list is read again: the window stays on the sheet it showed, as the file now
// holds it, where the list now has it, or, where it is gone, shows none.
void TstCaseAnalysisWindow::a_refused_reprint_leaves_the_window_on_the_sheet_it_showed() {
    QFETCH(QString, window);
    QFETCH(QString, type);
    QFETCH(QString, elsewhere);
    const Listed listed(window, type);
    const QString& header = listed.header;
    const QString& rows = listed.rows;
    const bool susceptibility = listed.susceptibility;
    const QStringList patients{"张三", "李四", "王五"};
    for (int n = 1; n <= 3; ++n) {
        const QString jydh = QString("XX040312000%1").arg(n);
        // The hour is made from n, so the three sheets are dated 11, 12 and 13 o'clock and are
        // listed as 张三, 李四, 王五.
        sheet(header, jydh, patients[n - 1], "内科", "李医生", QString("2004-03-12 1%1:00:00").arg(n));
        for (int xc = 1; xc <= 5; ++xc) {
            if (susceptibility)
                f.exec(QString("INSERT INTO %1 (jydh, xc, kss, ksszl, cdz) VALUES (?, ?, ?, '青霉素类', '3.1')").arg(rows),
                       {jydh, xc, QString("抗生素%1").arg(xc)});
            else
                row(rows, jydh, xc, QString("项目%1").arg(xc), "3.1");
        }
    }
    // Holds for every message from here on, unlike an answer laid ready for one, because some of
    // the types ask a question before the reprint and others do not.
    dialogs::seam::answer_with([](const dialogs::seam::Shown&) { return Answer::No; });
    QWidget* w = open_window(window);
    pick_type(w, type);
    // The second of three is picked so that it has a neighbour on each side. When the first is
    // deleted, 李四 moves from place 1 to place 0, and a window that kept the place instead of the
    // sheet would end up on 王五.
    test::click_cell(sheets(w), 1, 0);
    QCOMPARE(test::find<QLineEdit>(w, "Text1_1")->text(), QString("李四"));
    const int result = 2 + int(!susceptibility);
    // What the user sees: the patient and the first result of the sheet shown, the list's entry marked.
    const auto shown = [&] {
        return QStringList{test::find<QLineEdit>(w, "Text1_1")->text(),
                           test::row_count(results(w)) ? test::cell_text(results(w), 0, result) : QString(),
                           test::current_text(sheets(w), 0)};
    };

    test::OtherStation other(f.database_path());
    const bool gone = elsewhere == "deleted";
    const QString deleted = gone ? "XX0403120002" : "XX0403120001";
    other.exec(QString("DELETE FROM %1 WHERE jydh = ?").arg(rows), {deleted});
    other.exec(QString("DELETE FROM %1 WHERE jydh = ?").arg(header), {deleted});
    // Without this change the reprint would have nothing to refuse: a deleted neighbour leaves the
    // sheet shown as it was.
    if (!gone) other.exec(QString("UPDATE %1 SET cdz = '5.5' WHERE jydh = 'XX0403120002' AND xc = 1").arg(rows));
    // The messages add up over the test, and a question may come before the notice, so the check
    // is for more than before and not for an exact number.
    const int said = test::messages().size();
    test::click(w, "CUR_PrT");
    QVERIFY(!last_print());
    QVERIFY2(test::messages().size() > said, "nothing said");
    QVERIFY2(test::last_message().contains("记录已被其他用户修改或删除，已重新读取。"), qPrintable(test::last_message()));
    if (!gone) {
        QCOMPARE(test::column_of(sheets(w), 0), QStringList({"XX0403120002", "XX0403120003"}));
        // Patient, result and marked entry are compared together: the name alone could be right
        // while the rows were old or the list marked another sheet.
        QCOMPARE(shown(), QStringList({"李四", "5.5", "XX0403120002"}));
        return;
    }
    QCOMPARE(test::column_of(sheets(w), 0), QStringList({"XX0403120001", "XX0403120003"}));
    // The two remaining sheets are listed but none is taken up in place of the one gone; "-" is
    // how the helper gives a list with no entry marked.
    QCOMPARE(shown(), QStringList({"", "", "-"}));
}

void TstCaseAnalysisWindow::a_comparison_with_no_patient_says_so_at_once_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("way");
    for (const analysis::CaseAnalysisMember& m : analysis::case_analysis_members()) {
        // A window without a comparison report has no comparison to refuse, so it gets no rows.
        if (m.comparison_report.isEmpty()) continue;
        for (const char* way : {"no sheet listed", "a sheet without a patient name", "the sheet shown deleted elsewhere"})
            QTest::addRow("%s, %s", qPrintable(m.window), way) << m.window << m.types.first().entry << QString(way);
    }
}

// With no patient shown (nothing listed, a sheet of no name, or the sheet shown deleted elsewhere
// and 印当前页 refused), 列印 says so at once: it asks nothing and prints nothing.
void TstCaseAnalysisWindow::a_comparison_with_no_patient_says_so_at_once() {
    // Three ways that lead to one state, an empty patient box, which is checked before the click
    // on CmdPRINT. The refusal must depend on that state and not on how it came about.
    QFETCH(QString, window);
    QFETCH(QString, type);
    QFETCH(QString, way);
    const Listed listed(window, type);
    // The second sheet is the one picked below, so it alone goes without a name in that case; the
    // first always has its patient.
    const QStringList patients{"张三", way == "a sheet without a patient name" ? "" : "李四"};
    if (way != "no sheet listed")
        for (int n = 1; n <= 2; ++n) {
            const QString jydh = QString("XX040312000%1").arg(n);
            sheet(listed.header, jydh, patients[n - 1], "内科", "李医生", QString("2004-03-12 1%1:00:00").arg(n));
            row(listed.rows, jydh, 1, "项目1", "3.1");
        }
    QWidget* w = open_window(window);
    pick_type(w, type);
    if (way != "no sheet listed") test::click_cell(sheets(w), 1, 0);
    // The deletion by itself does not change what the window shows. The refused reprint makes it
    // read the list again, and only then is no sheet shown.
    if (way == "the sheet shown deleted elsewhere") {
        test::OtherStation other(f.database_path());
        other.exec(QString("DELETE FROM %1 WHERE jydh = 'XX0403120002'").arg(listed.rows));
        other.exec(QString("DELETE FROM %1 WHERE jydh = 'XX0403120002'").arg(listed.header));
        test::click(w, "CUR_PrT");
        QVERIFY2(test::last_message().contains("记录已被其他用户修改或删除，已重新读取。"), qPrintable(test::last_message()));
    }
    QCOMPARE(test::find<QLineEdit>(w, "Text1_1")->text(), QString());
    const int said = test::messages().size();
    test::click(w, "CmdPRINT");
    // Exactly one message: a question asked first and refused afterwards would make two.
    QCOMPARE(test::messages().size(), said + 1);
    QCOMPARE(test::last_message(), QString("没有当前记录，不能打印！"));
    QCOMPARE(test::messages().last().icon, dialogs::Icon::Critical);
    QVERIFY(!last_print());
}

// Supplies the main function, with the application object that widgets need, and runs the slots.
// The class with Q_OBJECT is declared in a source file and not in a header, so the code moc makes
// for it has to be included below.
QTEST_MAIN(TstCaseAnalysisWindow)
#include "tst_case_analysis_window.moc"

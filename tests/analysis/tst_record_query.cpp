#include "analysis/consolidation.h"
#include "app/window_catalogue.h"
#include "common/session.h"
#include "common/examination_types.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "platform/report/preview.h"
#include "platform/windows/button_keys.h"
#include "platform/windows/windows.h"
#include "upkeep/backup.h"
#include "upkeep/restore.h"
#include "reports/register_reports.h"
#include "other_station.h"
#include "session_fixture.h"
#include "statement_log.h"
#include "test_db.h"
#include "ui_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellidor;
using dialogs::Answer;

namespace {

const QString kWindow = QStringLiteral("ZH_JYjL_CXxG");
const QString kNoRecord = QStringLiteral("没有当前记录，不能打印！");

struct Row {
    QString item;
    QVariant result;
    QString lower;
    QString upper;
};

struct Sheet {
    const TestType* type = nullptr;
    QString jydh;
    QString patient = QStringLiteral("张三");
    QString ward = QStringLiteral("内科");
    QString doctor = QStringLiteral("李医生");
    QString sex = QStringLiteral("男");
    QString bgrq = QStringLiteral("2004-03-12 09:00:00");
    QString prt;
    QList<Row> rows;
};

bool qualitative(const TestType* t) {
    return t->reprint_report == QLatin1String("GY_Ygwx_Rpt") || t->reprint_report == QLatin1String("QT_FSJY_RPT");
}

// The 18 sections the record query opens: fixed display name, a result table, the general copy.
QList<const TestType*> sections() {
    QList<const TestType*> out;
    for (const TestType& t : test_types())
        if (t.has_fixed_name() && !t.result_table.isEmpty() && t.consolidated == Consolidated::General) out << &t;
    return out;
}

const TestType* type_of(const char* prefix) {
    for (const TestType& t : test_types())
        if (t.prefix == QLatin1String(prefix)) return &t;
    qFatal("no type %s", prefix);
}

QList<Row> five_markers(const QStringList& results) {
    QList<Row> rows;
    const char* items[] = {"HBsAg", "抗-HBs", "HBeAg", "抗-HBe", "抗-HBc"};
    for (int i = 0; i < results.size(); ++i) rows << Row{i < 5 ? items[i] : QString("项目%1").arg(i), results[i], {}, {}};
    return rows;
}

grid::Grid* grid_of(QWidget* w, const char* name) { return test::find<grid::Grid>(w, name); }
QLineEdit* text(QWidget* w, int i) { return test::find<QLineEdit>(w, QString("Text1_%1").arg(i)); }
QPushButton* button(QWidget* w, const char* name) { return test::find<QPushButton>(w, name); }
using test::key;
using test::keys;

}  // namespace

// The record query as a user works it: found by each criterion, shown in its own tables,
// corrected with the flags and derived items recomputed, reprinted and deleted, under the
// user's rights.
class TstRecordQuery : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    void add(const Sheet& s, bool copy = true) {
        f.exec(QString("INSERT INTO %1 (jydh, jyxm_ms, hzxm, nl, sy, xb, bmmc, sjys, bgrq, sfzj, prt) "
                       "VALUES (?, ?, ?, '45', '岁', ?, ?, ?, ?, 10, ?)")
                   .arg(s.type->header_table.text()),
               {s.jydh, s.type->display_name, s.patient, s.sex, s.ward, s.doctor, s.bgrq, s.prt});
        int xc = 1;
        for (const Row& r : s.rows) {
            if (qualitative(s.type))
                f.exec(QString("INSERT INTO %1 (jydh, xc, jyxm, cdz) VALUES (?, ?, ?, ?)").arg(s.type->result_table.text()),
                       {s.jydh, xc++, r.item, r.result});
            else
                f.exec(QString("INSERT INTO %1 (jydh, xc, jyxm, cdz, bz_st, bz_en, bqts) VALUES (?, ?, ?, ?, ?, ?, ' ')")
                           .arg(s.type->result_table.text()),
                       {s.jydh, xc++, r.item, r.result, r.lower, r.upper});
        }
        if (copy) analysis::refresh_consolidated_records(f.conn(), Consolidated::General);
    }
    void add(const TestType* type, const QString& jydh, const QList<Row>& rows, const QString& prt = {}) {
        Sheet s;
        s.type = type;
        s.jydh = jydh;
        s.rows = rows;
        s.prt = prt;
        add(s);
    }
    QWidget* open() {
        QWidget* w = test::open(kWindow);
        auto* start = test::find<QDateEdit>(w, "DTP_AS");
        start->setDate(QDate(2004, 1, 1));
        test::find<QDateEdit>(w, "DTP_Ae")->setDate(QDate(2004, 12, 31));
        return w;
    }
    void search(QWidget* w, const QString& patient = "张三") {
        test::type(test::find<QComboBox>(w, "A_Hzxm"), patient);
        test::click(w, "CMd_SEARch");
    }
    grid::Grid* shown_grid(QWidget* w) {
        return grid_of(w, "TDBGrid1")->isVisible() ? grid_of(w, "TDBGrid1") : grid_of(w, "TDBGrid2");
    }
    // The window on sheet jydh, found by its patient, picked and opened to correction, the
    // patient's name typed over.
    QWidget* correct(const QString& jydh, const QString& patient) {
        QWidget* w = open();
        search(w);
        pick(w, jydh);
        test::click(w, "Cmdedit");
        test::type(text(w, 1), patient);
        return w;
    }
    // Three liver sheets of the ward 内科, 李四 1, 张三 2 and 赵六 3, each with its result 6 and its
    // number's last digit, and the window on them, searched by the ward (listed by name).
    QWidget* open_on_three_sheets_of_one_ward() {
        const TestType* liver = type_of("SB");
        add({liver, "SB0403120001", "李四", "内科", "李医生", "男", "2004-03-12 09:00:00", "", {{"总蛋白", "61", "60", "80"}}});
        add({liver, "SB0403120002", "张三", "内科", "李医生", "男", "2004-03-12 10:00:00", "", {{"总蛋白", "62", "60", "80"}}});
        add({liver, "SB0403120003", "赵六", "内科", "李医生", "男", "2004-03-12 11:00:00", "", {{"总蛋白", "63", "60", "80"}}});
        QWidget* w = open();
        test::pick(test::find<QComboBox>(w, "A_Bmmc"), "内科");
        test::click(w, "CMd_SEARch");
        return w;
    }
    void pick(QWidget* w, const QString& jydh) {
        grid::Grid* list = grid_of(w, "TDBGrid3");
        const int row = test::column_of(list, 0).indexOf(jydh);
        QVERIFY2(row >= 0, qPrintable(jydh));
        test::click_cell(list, row, 1);
        QCOMPARE(text(w, 0)->text(), jydh);
    }

private slots:
    void initTestCase() {
        app::register_all_windows();
        reports::register_report_designers();
        windows::install_enter_on_buttons();  // as the program does: Enter presses a focused button
    }
    void init() {
        f.start();
        session::shared().granted_rights = {"t30"};
        report::seam::clear();
        for (const char* ward : {"内科", "外科"}) f.exec("INSERT INTO sys_bmsz (bmmc, sjbm) VALUES (?, '无')", {ward});
        f.exec("INSERT INTO sys_sjys (bmmc, ysmc) VALUES ('内科', '李医生')");
    }
    void cleanup() { f.finish(); }

    void opens_only_with_its_right();
    void search_by_each_criterion_data();
    void search_by_each_criterion();
    void search_refusals();
    void header_boxes_show_the_picked_sheet_data();
    void header_boxes_show_the_picked_sheet();
    void locked_boxes_read_as_easily_as_typed_ones();
    void every_section_is_shown_reprinted_and_deleted_data();
    void every_section_is_shown_reprinted_and_deleted();
    void correction_recomputes_flags_and_derived_items();
    void a_corrected_input_reaches_its_derived_row_data();
    void a_corrected_input_reaches_its_derived_row();
    void derived_rows_follow_the_inputs_on_the_sheet_data();
    void derived_rows_follow_the_inputs_on_the_sheet();
    void a_correction_refused_while_another_station_writes_keeps_its_derived_rows();
    void a_sheet_changed_elsewhere_is_refused_once_and_then_stored_from_its_stored_inputs_data();
    void a_sheet_changed_elsewhere_is_refused_once_and_then_stored_from_its_stored_inputs();
    void qualitative_results_are_chosen_from_their_three_values();
    void a_correction_shows_in_the_open_sheet_window();
    void enter_goes_down_the_results_data();
    void enter_goes_down_the_results();
    void a_correction_is_typed_from_the_keyboard_data();
    void a_correction_is_typed_from_the_keyboard();
    void enter_walks_the_header_boxes_into_the_results();
    void ctrl_tab_leaves_the_results_for_confirm();
    void confirm_leaves_the_focus_on_edit_data();
    void confirm_leaves_the_focus_on_edit();
    void correction_needs_the_rights();
    void failed_correction_stays_in_edit_mode();
    void delete_is_all_or_nothing();
    void pick_of_another_kind_leaves_no_sheet();
    void reprint_refuses_an_empty_source();
    void hepatitis_reprint_interprets_on_request();
    void a_reprint_is_titled_as_its_type_data();
    void a_reprint_is_titled_as_its_type();
    void sheets_saved_since_any_copy_are_found();
    void a_sheet_deleted_elsewhere_keeps_its_correction_data();
    void a_sheet_deleted_elsewhere_keeps_its_correction();
    void a_sheet_deleted_elsewhere_whose_rowid_and_number_were_taken_is_stored_anew();
    void a_sheet_deleted_elsewhere_is_kept_as_new_only_for_a_user_who_may_enter_it_data();
    void a_sheet_deleted_elsewhere_is_kept_as_new_only_for_a_user_who_may_enter_it();
    void delete_removes_only_the_sheet_shown_data();
    void delete_removes_only_the_sheet_shown();
    void a_listed_sheet_deleted_elsewhere_is_not_taken_for_another_data();
    void a_listed_sheet_deleted_elsewhere_is_not_taken_for_another();
    void every_entry_of_a_long_list_opens_its_own_sheet();
    void a_restore_lets_no_other_sheet_pass_for_the_one_corrected_data();
    void a_restore_lets_no_other_sheet_pass_for_the_one_corrected();
    void print_while_correcting_prints_the_sheet_as_stored_data();
    void print_while_correcting_prints_the_sheet_as_stored();
    void a_refused_print_keeps_the_correction_data();
    void a_refused_print_keeps_the_correction();
    void an_entry_opens_and_prints_its_own_sheet_among_sheets_of_one_number();
    void a_refusal_leaves_the_window_on_the_sheet_it_showed_data();
    void a_refusal_leaves_the_window_on_the_sheet_it_showed();
    void a_delete_moves_on_to_the_entry_that_now_follows_data();
    void a_delete_moves_on_to_the_entry_that_now_follows();
    void a_delete_refused_while_another_station_writes_keeps_the_sheet_shown();
    void the_comparison_never_runs_inside_a_windows_write_data();
    void the_comparison_never_runs_inside_a_windows_write();
};

void TstRecordQuery::opens_only_with_its_right() {
    session::shared().granted_rights.clear();
    QVERIFY(!windows::open_window(kWindow, false));
    session::shared().granted_rights = {"t30"};
    QWidget* w = test::open(kWindow);
    QCOMPARE(w->windowTitle(), QString("检验记录查询修改"));
    QCOMPARE(test::find<QDateEdit>(w, "DTP_AS")->date(), QDate::currentDate().addDays(-30));
    QVERIFY(!text(w, 0)->isEnabled());
    QVERIFY(!button(w, "CmdOK")->isEnabled());
    QCOMPARE(test::find<QComboBox>(w, "A_Bmmc")->count(), 2);
}

// Each box of the header frame shows its column of the picked sheet, and takes a correction only
// while the sheet is corrected; the test number never.
void TstRecordQuery::header_boxes_show_the_picked_sheet_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("shown");
    QTest::newRow("检验单号") << "Text1_0" << "SB0403120001";
    QTest::newRow("患者姓名") << "Text1_1" << "张三";
    QTest::newRow("年龄") << "Text1_2" << "45";
    QTest::newRow("年龄单位") << "Combo_0" << "岁";
    QTest::newRow("性别") << "Combo_1" << "男";
    QTest::newRow("病区名称") << "Combo_2" << "内科";
    QTest::newRow("送检医生") << "Combo_3" << "李医生";
}

void TstRecordQuery::header_boxes_show_the_picked_sheet() {
    QFETCH(QString, box);
    QFETCH(QString, shown);
    add(type_of("SB"), "SB0403120001", {{"总蛋白", "70", "60", "80"}});
    QWidget* w = open();
    search(w);
    pick(w, "SB0403120001");
    auto* widget = test::find<QWidget>(w, box);
    const auto text_of = [widget] {
        if (auto* c = qobject_cast<QComboBox*>(widget)) return c->currentText();
        return qobject_cast<QLineEdit*>(widget)->text();
    };
    QCOMPARE(text_of(), shown);
    const bool key = box == QLatin1String("Text1_0");
    const auto takes_typing = [widget] {
        QLineEdit* line = qobject_cast<QComboBox*>(widget) ? qobject_cast<QComboBox*>(widget)->lineEdit()
                                                           : qobject_cast<QLineEdit*>(widget);
        return widget->isEnabled() && !line->isReadOnly();
    };
    QVERIFY(!takes_typing());
    test::click(w, "Cmdedit");
    QCOMPARE(takes_typing(), !key);
}

// The locked test number of a shown sheet reads as easily as typed text (WCAG's 4.5:1), and its
// box still looks apart from the boxes that take a correction.
void TstRecordQuery::locked_boxes_read_as_easily_as_typed_ones() {
    add(type_of("SB"), "SB0403120001", {{"总蛋白", "70", "60", "80"}});
    QWidget* w = open();
    search(w);
    pick(w, "SB0403120001");
    test::click(w, "Cmdedit");
    const test::Painted locked = test::painted(text(w, 0));
    const test::Painted open = test::painted(text(w, 1));
    QCOMPARE_GE(locked.contrast(), 4.5);
    QVERIFY(locked.background != open.background);
}

void TstRecordQuery::search_by_each_criterion_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("patient") << "A_Hzxm" << "张三" << "" << QStringList{"SB0402010001", "SB0403310001"};
    QTest::newRow("quote in name") << "A_Hzxm" << "O'Neil" << "" << QStringList{"SC0403100001"};
    QTest::newRow("ward") << "A_Bmmc" << "外科" << "" << QStringList{"SC0403100001", "XB0403050001"};
    QTest::newRow("doctor") << "A_Sjys" << "王医生" << "" << QStringList{"SC0403100001", "XB0403050001"};
    QTest::newRow("ward and sex") << "A_Bmmc" << "外科" << "女" << QStringList{"XB0403050001"};
}

void TstRecordQuery::search_by_each_criterion() {
    QFETCH(QString, box);
    QFETCH(QString, value);
    QFETCH(QString, sex);
    QFETCH(QStringList, found);
    const TestType* liver = type_of("SB");
    // A period from 1 February to 31 March: the first and the last day whole, nothing outside.
    add({liver, "SB0401310001", "张三", "内科", "李医生", "男", "2004-01-31 23:59:59", "", {}});
    add({liver, "SB0402010001", "张三", "内科", "李医生", "男", "2004-02-01 00:00:00", "", {}});
    add({liver, "SB0403310001", "张三", "内科", "李医生", "男", "2004-03-31 23:59:00", "", {}});
    add({liver, "SB0404010001", "张三", "内科", "李医生", "男", "2004-04-01 00:00:00", "", {}});
    add({type_of("SC"), "SC0403100001", "O'Neil", "外科", "王医生", "男", "2004-03-10 08:00:00", "", {}});
    add({type_of("XB"), "XB0403050001", "李四", "外科", "王医生", "女", "2004-03-05 08:00:00", "", {}});
    QWidget* w = test::open(kWindow);
    test::find<QDateEdit>(w, "DTP_AS")->setDate(QDate(2004, 2, 1));
    test::find<QDateEdit>(w, "DTP_Ae")->setDate(QDate(2004, 3, 31));
    test::type(test::find<QComboBox>(w, box), value);
    if (!sex.isEmpty()) test::type(test::find<QComboBox>(w, "XB"), sex);
    test::click(w, "CMd_SEARch");
    QStringList listed = test::column_of(grid_of(w, "TDBGrid3"), 0);
    listed.sort();
    QCOMPARE(listed, found);
}

void TstRecordQuery::search_refusals() {
    add(type_of("SB"), "SB0403120001", {});
    QWidget* w = open();
    // Sex alone is no criterion.
    test::type(test::find<QComboBox>(w, "XB"), "男");
    test::click(w, "CMd_SEARch");
    QCOMPARE(test::last_message(), QString("附属选项至少有一项不能为空，请核对。"));
    QCOMPARE(test::row_count(grid_of(w, "TDBGrid3")), 0);
    test::find<QDateEdit>(w, "DTP_AS")->setDate(QDate(2005, 1, 1));
    search(w);
    QCOMPARE(test::last_message(), QString("起始时间不能晚于截止时间，请重新设置。"));
    QCOMPARE(test::row_count(grid_of(w, "TDBGrid3")), 0);
}

void TstRecordQuery::every_section_is_shown_reprinted_and_deleted_data() {
    QTest::addColumn<QString>("prefix");
    for (const TestType* t : sections()) QTest::newRow(qPrintable(t->display_name)) << t->prefix;
}

void TstRecordQuery::every_section_is_shown_reprinted_and_deleted() {
    QFETCH(QString, prefix);
    const TestType* t = type_of(qPrintable(prefix));
    const QString jydh = prefix + "0403120001";
    add(t, jydh, five_markers({"阴性（－）", "阳性（＋）", "阴性（－）", "阴性（－）", "阳性（＋）"}));
    QWidget* w = open();
    search(w);
    pick(w, jydh);
    QCOMPARE(text(w, 1)->text(), QString("张三"));
    QCOMPARE(grid_of(w, "TDBGrid2")->isVisible(), qualitative(t));
    QCOMPARE(grid_of(w, "TDBGrid1")->isVisible(), !qualitative(t));
    QCOMPARE(shown_grid(w)->caption(), t->display_name + "结果");
    QCOMPARE(test::row_count(shown_grid(w)), 5);

    // Reprinted through its own designer; the mark stays as it was.
    if (prefix == "GA" || prefix == "GB") test::answer_next_message(Answer::No);  // the interpretation question
    test::click(w, "CmdPrint");
    QCOMPARE(report::seam::shown().size(), 1);
    QCOMPARE(report::seam::shown().last().designer, t->reprint_report);
    QCOMPARE(f.scalar(QString("SELECT COALESCE(prt, '') FROM %1").arg(t->header_table.text())), QString());

    // Deleted whole: rows, header and the copy.
    test::answer_next_message(Answer::Yes);
    test::click(w, "Cmddelete");
    QCOMPARE(test::last_message(), jydh);
    QCOMPARE(f.count_rows(t->header_table.text()), 0);
    QCOMPARE(f.count_rows(t->result_table.text()), 0);
    QCOMPARE(f.count_rows("hz_sftj_rpt"), 0);
    QCOMPARE(text(w, 0)->text(), QString());
    QCOMPARE(test::row_count(shown_grid(w)), 0);
}

void TstRecordQuery::correction_recomputes_flags_and_derived_items() {
    add(type_of("SB"), "SB0403120001",
        {{"总蛋白", "60", "60", "80"},
         {"白蛋白", "40", "35", "55"},
         {"球蛋白", "20", "20", "30"},
         {"白蛋白/球蛋白", " 2", "1.5", "2.5"},
         {"谷丙转氨酶", "20", "0", "40"}});
    QWidget* w = open();
    search(w);
    pick(w, "SB0403120001");
    grid::Grid* g = grid_of(w, "TDBGrid1");
    // Moving through the rows outside a correction changes nothing.
    test::click_cell(g, 2, 3);
    QCOMPARE(test::cell_text(g, 2, 3), QString("20"));

    test::click(w, "Cmdedit");
    QVERIFY(button(w, "CmdOK")->isEnabled());
    test::type_cell(g, 0, 3, "90");
    QCOMPARE(test::cell_text(g, 0, 5), QString("↑"));
    test::type_cell(g, 1, 3, "30");
    QCOMPARE(test::cell_text(g, 1, 5), QString("↓"));
    test::click_cell(g, 2, 3);
    QCOMPARE(test::cell_text(g, 2, 3), QString("60"));  // a difference is written as the number itself
    QCOMPARE(test::cell_text(g, 2, 5), QString("↑"));
    test::click_cell(g, 3, 3);
    QCOMPARE(test::cell_text(g, 3, 3), QString(" .5"));
    QCOMPARE(test::cell_text(g, 3, 5), QString("↓"));
    test::click(w, "CmdOK");
    QVERIFY(button(w, "Cmdedit")->isEnabled());
    QCOMPARE(f.column("SELECT cdz || '|' || bqts FROM sh_ggjy_B ORDER BY xc"),
             QStringList({"90|↑", "30|↓", "60|↑", " .5|↓", "20| "}));
    // The consolidated copy keeps what it was copied with.
    QCOMPARE(f.count_rows("hz_sftj_rpt"), 1);
}

void TstRecordQuery::a_corrected_input_reaches_its_derived_row_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("derived");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("visited");  // the derived row made current before 确认, or not
    const QList<QStringList> cases{{"谷丙转氨酶 52 to 38", "谷丙转氨酶", "38", "谷草/谷丙", " .79"},
                                   {"白蛋白 to 40: 球蛋白", "白蛋白", "40", "球蛋白", "30.1"},
                                   {"白蛋白 to 40: 白蛋白/球蛋白", "白蛋白", "40", "白蛋白/球蛋白", " 1.33"},
                                   {"直接胆红素 to 5: 间接胆红素", "直接胆红素", "5", "间接胆红素", "12.1"},
                                   {"globulin as its own decimal text", "白蛋白", "45.3", "球蛋白", "24.8"},
                                   {"globulin not rounded", "总蛋白", "70.125", "球蛋白", "25.125"},
                                   // The rows then stand as stored: nothing to compute again.
                                   {"the same result typed again", "谷丙转氨酶", "52", "谷草/谷丙", "stale"},
                                   {"another input: untouched", "白蛋白", "40", "谷草/谷丙", "stale"}};
    for (const bool visited : {true, false})
        for (const QStringList& c : cases)
            QTest::newRow(qPrintable(c[0] + (visited ? ", row visited" : ", straight to 确认")))
                << c[1] << c[2] << c[3] << c[4] << visited;
}

// A correction of one input computes its derived rows again from the other input as stored;
// rows whose inputs stand as stored keep their stored values.
void TstRecordQuery::a_corrected_input_reaches_its_derived_row() {
    QFETCH(QString, input);
    QFETCH(QString, typed);
    QFETCH(QString, derived);
    QFETCH(QString, value);
    QFETCH(bool, visited);
    QList<Row> rows;
    // Stale derived values on purpose, so that a row computed again shows.
    for (const auto& [item, result] : QList<std::pair<QString, QString>>{{"总蛋白", "70.1"},
                                                                         {"白蛋白", "45"},
                                                                         {"球蛋白", "stale"},
                                                                         {"白蛋白/球蛋白", "stale"},
                                                                         {"总胆红素", "17.1"},
                                                                         {"直接胆红素", "6.8"},
                                                                         {"间接胆红素", "stale"},
                                                                         {"谷草转氨酶", "30"},
                                                                         {"谷丙转氨酶", "52"},
                                                                         {"谷草/谷丙", "stale"}})
        rows << Row{item, result, "0", "100"};
    add(type_of("SB"), "SB0403120001", rows);
    QWidget* w = open();
    search(w);
    pick(w, "SB0403120001");
    grid::Grid* g = grid_of(w, "TDBGrid1");
    const QStringList items = test::column_of(g, 1);
    test::click(w, "Cmdedit");
    // Moving over every row before anything is typed changes nothing.
    for (int r = 0; r < items.size(); ++r) test::click_cell(g, r, 3);
    QCOMPARE(test::cell_text(g, int(items.indexOf(derived)), 3), QString("stale"));
    test::type_cell(g, int(items.indexOf(input)), 3, typed);
    if (visited) {
        test::click_cell(g, int(items.indexOf(derived)), 3);
        QCOMPARE(test::cell_text(g, int(items.indexOf(derived)), 3), value);
    }
    test::click(w, "CmdOK");
    QVERIFY(button(w, "Cmdedit")->isEnabled());
    QCOMPARE(f.scalar("SELECT cdz FROM sh_ggjy_B WHERE jyxm = ?", {derived}), value);
}

namespace {

// A stored liver sheet whose derived rows follow from its inputs; 白蛋白/球蛋白 is stored with a
// flag its bounds would not give now.
QList<Row> liver_rows() {
    return {{"总蛋白", "70", "60", "80"},         {"白蛋白", "40", "35", "55"},    {"球蛋白", " 30", "20", "35"},
            {"白蛋白/球蛋白", " 1.33", "1", "2.5"}, {"总胆红素", "17.1", "3", "20"}, {"直接胆红素", "6.8", "0", "7"},
            {"间接胆红素", "10.3", "0", "12"}};
}

const QString kDerivedRows = "SELECT coalesce(cdz, '~') || '|' || coalesce(bqts, '~') FROM sh_ggjy_B "
                             "WHERE jyxm IN ('球蛋白', '白蛋白/球蛋白', '间接胆红素') ORDER BY xc";

}  // namespace

void TstRecordQuery::derived_rows_follow_the_inputs_on_the_sheet_data() {
    QTest::addColumn<QStringList>("steps");    // "type R text", "empty R", "visit R"
    QTest::addColumn<QStringList>("derived");  // 球蛋白, 白蛋白/球蛋白, 间接胆红素: "result|flag"
    const QStringList as_read{" 30| ", " 1.33|↓", "10.3| "};
    QTest::newRow("直接胆红素 5, computed, typed back") << QStringList{"type 5 5", "visit 6", "type 5 6.8"} << as_read;
    QTest::newRow("总蛋白 80, computed, typed back")
        << QStringList{"type 0 80", "visit 2", "visit 3", "type 0 70", "visit 2"} << as_read;
    QTest::newRow("直接胆红素 5") << QStringList{"type 5 5"} << QStringList{" 30| ", " 1.33|↓", "12.1|↑"};
    QTest::newRow("球蛋白 beyond a double") << QStringList{"type 0 -1e308", "type 1 1e308"}
                                            << QStringList{"~|~", "~|~", "10.3| "};
    QTest::newRow("直接胆红素 emptied") << QStringList{"visit 6", "empty 5", "visit 6"}
                                        << QStringList{" 30| ", " 1.33|↓", "~|~"};
    QTest::newRow("间接胆红素 by hand, 直接胆红素 typed and back")
        << QStringList{"type 6 9", "type 5 5", "visit 6", "type 5 6.8"} << QStringList{" 30| ", " 1.33|↓", "9| "};
}

// A correction, then 确认: a derived row whose inputs stand as read is stored as typed into it
// by hand, else as read, never as an earlier moment of the correction computed it; once they
// changed, as they now give it, else as typed by hand, else empty without a flag.
void TstRecordQuery::derived_rows_follow_the_inputs_on_the_sheet() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, derived);
    add(type_of("SB"), "SB0403120001", liver_rows());
    f.exec("UPDATE sh_ggjy_B SET bqts = '↓' WHERE jyxm = '白蛋白/球蛋白'");
    QWidget* w = open();
    search(w);
    pick(w, "SB0403120001");
    grid::Grid* g = grid_of(w, "TDBGrid1");
    test::click(w, "Cmdedit");
    for (const QString& step : steps) {
        const QStringList part = step.split(' ');
        const int row = part[1].toInt();
        if (part[0] == "type") test::type_cell(g, row, 3, part[2]);
        else if (part[0] == "empty") test::empty_cell(g, row, 3);
        else test::click_cell(g, row, 1);
    }
    test::click(w, "CmdOK");
    QVERIFY(!button(w, "CmdOK")->isEnabled());
    QVERIFY(test::messages().isEmpty());
    QCOMPARE(f.column(kDerivedRows), derived);
}

// 确认 while another station holds the write lock: said once, nothing stored, still correcting
// with the rows as typed; the next 确认 stores the derived rows the inputs then give.
void TstRecordQuery::a_correction_refused_while_another_station_writes_keeps_its_derived_rows() {
    add(type_of("SB"), "SB0403120001", liver_rows());
    const QStringList before = f.column(kDerivedRows);
    QWidget* w = open();
    search(w);
    pick(w, "SB0403120001");
    grid::Grid* g = grid_of(w, "TDBGrid1");
    test::click(w, "Cmdedit");
    test::type_cell(g, 0, 3, "80");
    // The window's own connection gives up at once rather than waiting out the lock.
    w->findChild<DataControl*>("AdoprimaryRs")->shared_connection()->exec("PRAGMA busy_timeout = 0");
    {
        db::Connection other(f.database_path());
        other.exec("BEGIN IMMEDIATE");
        test::click(w, "CmdOK");
        QCOMPARE(test::messages().size(), 1);
        QVERIFY(button(w, "CmdOK")->isEnabled());
        QCOMPARE(test::cell_text(g, 0, 3), QString("80"));
        other.exec("ROLLBACK");
    }
    QCOMPARE(f.column(kDerivedRows), before);
    test::click(w, "CmdOK");
    QVERIFY(!button(w, "CmdOK")->isEnabled());
    QCOMPARE(test::messages().size(), 1);
    QCOMPARE(f.column(kDerivedRows), QStringList({"40|↑", " 1| ", "10.3| "}));
}

void TstRecordQuery::a_sheet_changed_elsewhere_is_refused_once_and_then_stored_from_its_stored_inputs_data() {
    QTest::addColumn<QStringList>("here");       // "bch=text" for the bed number, "row=result"
    QTest::addColumn<QStringList>("elsewhere");  // the other station's statements
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QStringList>("stored");  // the name|the bed number, then item|result|flag
    const QStringList albumin_45{"张三|", "总蛋白|70| ", "白蛋白|45| ", "球蛋白|25| ", "白蛋白/球蛋白| 1.8| ",
                                 "总胆红素|17.1| ", "直接胆红素|6.8| ", "间接胆红素|10.3| "};
    QTest::newRow("nothing elsewhere") << QStringList{"1=45"} << QStringList() << false << albumin_45;
    QStringList total_80 = albumin_45;
    total_80[1] = "总蛋白|80| ";
    total_80[3] = "球蛋白|35| ";
    total_80[4] = "白蛋白/球蛋白| 1.29| ";
    QTest::newRow("an input and its derived rows changed")
        << QStringList{"1=45"}
        << QStringList{"UPDATE sh_ggjy_B SET cdz = '80' WHERE jyxm = '总蛋白'",
                       "UPDATE sh_ggjy_B SET cdz = '40' WHERE jyxm = '球蛋白'",
                       "UPDATE sh_ggjy_B SET cdz = '1' WHERE jyxm = '白蛋白/球蛋白'"}
        << true << total_80;
    QStringList bed_19 = albumin_45;
    bed_19[0] = "张三|床19";
    QTest::newRow("the header changed") << QStringList{"1=45"} << QStringList{"UPDATE sh_ggjy_h SET bch = '床19'"} << true
                                        << bed_19;
    QStringList both = albumin_45;
    both[0] = "张三|床19";
    both[1] = "总蛋白|66| ";
    both[2] = "白蛋白|77| ";
    both[3] = "球蛋白|-11|↓";
    both[4] = "白蛋白/球蛋白|-7|↓";
    QTest::newRow("the header and an input changed, the header typed here too")
        << QStringList{"bch=床12", "0=66"}
        << QStringList{"UPDATE sh_ggjy_h SET bch = '床19'", "UPDATE sh_ggjy_B SET cdz = '77' WHERE jyxm = '白蛋白'"}
        << true << both;
    QStringList without = albumin_45;
    without.removeLast();
    QTest::newRow("a row deleted") << QStringList{"1=45"} << QStringList{"DELETE FROM sh_ggjy_B WHERE jyxm = '间接胆红素'"}
                                   << true << without;
    QTest::newRow("a row added") << QStringList{"1=45"}
                                 << QStringList{"INSERT INTO sh_ggjy_B (jydh, xc, jyxm, cdz, bqts) "
                                                "VALUES ('SB0403120001', 8, '谷丙转氨酶', '30', ' ')"}
                                 << true << albumin_45 + QStringList{"谷丙转氨酶|30| "};
    // What was typed stays where the other station changed other columns of the header or the row.
    QStringList renamed = albumin_45;
    renamed[0] = "李四|床12";
    QTest::newRow("the header typed here, its name changed")
        << QStringList{"bch=床12", "1=45"} << QStringList{"UPDATE sh_ggjy_h SET hzxm = '李四'"} << true << renamed;
    QTest::newRow("the row typed into, its unit changed")
        << QStringList{"1=45"} << QStringList{"UPDATE sh_ggjy_B SET dw = 'g/L' WHERE jyxm = '白蛋白'"} << true << albumin_45;
    // A result both changed shows the other station's, and the flag stored with it.
    const QStringList albumin_42{"张三|", "总蛋白|70| ", "白蛋白|42| ", "球蛋白| 30| ", "白蛋白/球蛋白| 1.33| ",
                                 "总胆红素|17.1| ", "直接胆红素|6.8| ", "间接胆红素|10.3| "};
    QTest::newRow("the result typed changed, its flag with it")
        << QStringList{"1=60"} << QStringList{"UPDATE sh_ggjy_B SET cdz = '42' WHERE jyxm = '白蛋白'"} << true << albumin_42;
}

// A correction while another station changes the sheet (a row, the header, a row deleted or
// added): 确认 is refused once where anything changed, the window then showing the sheet as the
// file holds it with the rest as typed and the derived rows from the inputs as they now stand;
// the next 确认 stores that, and the window shows what the file holds.
void TstRecordQuery::a_sheet_changed_elsewhere_is_refused_once_and_then_stored_from_its_stored_inputs() {
    QFETCH(QStringList, here);
    QFETCH(QStringList, elsewhere);
    QFETCH(bool, refused);
    QFETCH(QStringList, stored);
    add(type_of("SB"), "SB0403120001", liver_rows());
    QWidget* w = open();
    search(w);
    pick(w, "SB0403120001");
    grid::Grid* g = grid_of(w, "TDBGrid1");
    const auto shown = [&] {
        QStringList out{text(w, 1)->text() + '|' + text(w, 4)->text()};
        for (int r = 0; r < test::row_count(g); ++r)
            out << test::cell_text(g, r, 1) + '|' + test::cell_text(g, r, 3) + '|' + test::cell_text(g, r, 5);
        return out;
    };
    test::OtherStation other(f.database_path());
    test::click(w, "Cmdedit");
    for (const QString& typing : here) {
        const QString what = typing.section('=', 0, 0);
        if (what == "bch") test::type(text(w, 4), typing.section('=', 1));
        else test::type_cell(g, what.toInt(), 3, typing.section('=', 1));
    }
    for (const QString& sql : elsewhere) other.exec(sql);
    const QStringList file = other.whole_file();
    test::click(w, "CmdOK");
    if (refused) {
        QCOMPARE(test::messages().size(), 1);
        QVERIFY2(test::last_message().contains("记录已被其他用户修改或删除，已重新读取。"), qPrintable(test::last_message()));
        QVERIFY(button(w, "CmdOK")->isEnabled());
        QCOMPARE(shown(), stored);
        QCOMPARE(other.whole_file(), file);
        test::click(w, "CmdOK");
    }
    QVERIFY2(!button(w, "CmdOK")->isEnabled(), qPrintable(test::last_message()));
    QCOMPARE(test::messages().size(), refused ? 1 : 0);
    QCOMPARE(other.rows("SELECT hzxm || '|' || coalesce(bch, '') FROM sh_ggjy_h") +
                 other.rows("SELECT jyxm || '|' || cdz || '|' || bqts FROM sh_ggjy_B ORDER BY xc"),
             stored);
    QCOMPARE(shown(), stored);
}

void TstRecordQuery::qualitative_results_are_chosen_from_their_three_values() {
    add(type_of("FS"), "FS0403120001", {{"抗\"O\"", "阴性（－）", {}, {}}, {"类风湿因子", "阴性（－）", {}, {}}});
    QWidget* w = open();
    search(w);
    pick(w, "FS0403120001");
    grid::Grid* g = grid_of(w, "TDBGrid2");
    QVERIFY(g->isVisible());
    test::click(w, "Cmdedit");
    test::pick_cell(g, 1, 3, "弱阳（±）");
    test::click(w, "CmdOK");
    QCOMPARE(f.column("SELECT cdz FROM QT_FSJY_B ORDER BY xc"), QStringList({"阴性（－）", "弱阳（±）"}));
}

// A sheet corrected here shows corrected in its own window, open meanwhile, once the user goes
// back to it: the header as well as the rows.
void TstRecordQuery::a_correction_shows_in_the_open_sheet_window() {
    session::shared().granted_rights = {"t30", "t6"};
    Sheet s;
    s.type = type_of("SB");
    s.jydh = "SB" + QDate::currentDate().toString("yyMMdd") + "0001";
    s.bgrq = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
    s.rows = {{"总蛋白", "70", "60", "80"}};
    add(s);
    f.exec("UPDATE sh_ggjy_h SET bch = '床07'");
    QWidget* sheet = test::open("SH_GGJY_DJb");
    QCOMPARE(text(sheet, 4)->text(), QString("床07"));
    QWidget* w = open();
    test::find<QDateEdit>(w, "DTP_Ae")->setDate(QDate::currentDate());
    search(w);
    pick(w, s.jydh);
    test::click(w, "Cmdedit");
    test::type(text(w, 4), "床19");
    test::type_cell(grid_of(w, "TDBGrid1"), 0, 3, "85");
    test::click(w, "CmdOK");
    QCOMPARE(f.scalar("SELECT bch FROM sh_ggjy_h"), QString("床19"));
    test::take_back_activation(sheet);
    QCOMPARE(text(sheet, 4)->text(), QString("床19"));
    QCOMPARE(test::cell_text(grid_of(sheet, "TDBGrid1"), 0, 3), QString("85"));
}

void TstRecordQuery::enter_goes_down_the_results_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QStringList>("typed");
    QTest::newRow("numeric") << "SC" << "TDBGrid1" << QStringList({"7", "8.5", "9"});
    QTest::newRow("qualitative") << "FS" << "TDBGrid2" << QStringList({"阳性（＋）", "弱阳（±）", "阴性（－）"});
}

// While a sheet is corrected, Enter takes each result and goes on to the next row's, as on the
// sheet itself, from any cell of a row into its result, and from the last result on to 确认,
// which Enter presses: the results are typed and saved from the keyboard alone.
void TstRecordQuery::enter_goes_down_the_results() {
    QFETCH(QString, prefix);
    QFETCH(QString, grid);
    QFETCH(QStringList, typed);
    const TestType* type = type_of(prefix.toLatin1().constData());
    QList<Row> rows;
    for (int i = 0; i < typed.size(); ++i) rows << Row{QString("项目%1").arg(i + 1), "阴性（－）", "1", "10"};
    add(type, prefix + "0403120001", rows);
    QWidget* w = open();
    search(w);
    pick(w, prefix + "0403120001");
    grid::Grid* g = grid_of(w, grid.toLatin1().constData());
    QVERIFY(g->isVisible());
    test::click(w, "Cmdedit");
    const int result = g->column_of_field("cdz");
    test::click_cell(g, 0, 1);
    test::press(g->view(), Qt::Key_Return);
    QCOMPARE(g->view()->currentIndex(), g->view()->model()->index(0, result));
    for (int r = 0; r < typed.size(); ++r) {
        QCOMPARE(g->view()->currentIndex(), g->view()->model()->index(r, result));
        test::type_in_cell(g, typed[r], test::Commit::Enter);
    }
    QVERIFY(!g->is_editing());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button(w, "CmdOK")));
    key(Qt::Key_Return);
    QVERIFY(!button(w, "CmdOK")->isEnabled());
    QCOMPARE(f.column(QString("SELECT cdz FROM %1 ORDER BY xc").arg(type->result_table.text())), typed);
}

// The results keep Tab for their cells; Ctrl+Tab leaves them for 确认 while a sheet is
// corrected, and Ctrl+Shift+Tab goes back to the last header box.
void TstRecordQuery::ctrl_tab_leaves_the_results_for_confirm() {
    add(type_of("SC"), "SC0403120001", {{"尿素", "5", "2", "8"}, {"肌酐", "80", "40", "120"}});
    QWidget* w = open();
    search(w);
    test::click(w, "Cmdedit");
    grid::Grid* g = grid_of(w, "TDBGrid1");
    QCOMPARE(QApplication::focusWidget(), g->view());
    QCOMPARE(g->view()->currentIndex(), g->view()->model()->index(0, 3));
    key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), g->view());
    QCOMPARE(g->view()->currentIndex(), g->view()->model()->index(0, 4));
    key(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(g->view()->currentIndex(), g->view()->model()->index(0, 3));
    keys("6");
    key(Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button(w, "CmdOK")));
    key(Qt::Key_Tab, Qt::ShiftModifier);  // back from the button, as from any control
    QCOMPARE(QApplication::focusWidget(), g->view());
    key(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("Text1_6"));
    key(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), g->view());
    key(Qt::Key_Tab, Qt::ControlModifier);
    key(Qt::Key_Return);
    QVERIFY(!button(w, "CmdOK")->isEnabled());
    QCOMPARE(f.column("SELECT cdz FROM sh_sgjy_b ORDER BY xc"), QStringList({"6", "80"}));
}

void TstRecordQuery::confirm_leaves_the_focus_on_edit_data() {
    QTest::addColumn<bool>("by_keys");  // 确认 reached by Ctrl+Tab and pressed by Enter, or clicked
    QTest::newRow("Enter on 确认") << true;
    QTest::newRow("确认 clicked") << false;
}

// A correction saved: the focus waits on 修改, where the next correction starts, never in a box
// that browsing locks; Enter there starts it, the cursor in the results again.
void TstRecordQuery::confirm_leaves_the_focus_on_edit() {
    QFETCH(bool, by_keys);
    add(type_of("SC"), "SC0403120001", {{"尿素", "5", "2", "8"}, {"肌酐", "80", "40", "120"}});
    QWidget* w = open();
    search(w);
    test::click(w, "Cmdedit");
    grid::Grid* g = grid_of(w, "TDBGrid1");
    QCOMPARE(QApplication::focusWidget(), g->view());
    keys("6");
    key(Qt::Key_Return);
    if (by_keys) {
        key(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button(w, "CmdOK")));
        key(Qt::Key_Return);
    } else {
        test::click(w, "CmdOK");
    }
    QVERIFY(!button(w, "CmdOK")->isEnabled());
    QCOMPARE(f.column("SELECT cdz FROM sh_sgjy_b ORDER BY xc"), QStringList({"6", "80"}));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button(w, "Cmdedit")));
    key(Qt::Key_Return);
    QVERIFY(button(w, "CmdOK")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), g->view());
    QCOMPARE(g->view()->currentIndex().column(), g->column_of_field("cdz"));
}

void TstRecordQuery::a_correction_is_typed_from_the_keyboard_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("kidney") << "SC" << QStringList({"尿素", "肌酐", "尿酸"}) << QStringList({"7", "85", "300"})
                            << QStringList({"7", "85", "300"});
    QTest::newRow("liver, its globulin derived") << "SB" << QStringList({"总蛋白", "白蛋白", "球蛋白"})
                                                 << QStringList({"70", "45"}) << QStringList({"70", "45", "25"});
}

// Found and corrected with the keyboard alone once 修改 is pressed: the cursor stands in the
// first result, what is typed goes there, and Enter takes it and goes on down the results.
void TstRecordQuery::a_correction_is_typed_from_the_keyboard() {
    QFETCH(QString, prefix);
    QFETCH(QStringList, items);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, stored);
    const TestType* type = type_of(prefix.toLatin1().constData());
    QList<Row> rows;
    for (const QString& item : items) rows << Row{item, "1", "0", "500"};
    add(type, prefix + "0403120001", rows);
    QWidget* w = open();
    search(w);
    QCOMPARE(text(w, 0)->text(), prefix + "0403120001");
    test::click(w, "Cmdedit");
    grid::Grid* g = grid_of(w, "TDBGrid1");
    QCOMPARE(QApplication::focusWidget(), g->view());
    QCOMPARE(g->view()->currentIndex(), g->view()->model()->index(0, 3));
    for (const QString& value : typed) {
        keys(value);
        key(Qt::Key_Return);
    }
    QCOMPARE(g->view()->currentIndex().column(), 3);
    test::click(w, "CmdOK");
    QVERIFY(button(w, "Cmdedit")->isEnabled());
    QVERIFY(test::messages().isEmpty());
    QCOMPARE(f.column(QString("SELECT cdz FROM %1 ORDER BY xc").arg(type->result_table.text())), stored);
}

// Enter in a header box moves on to the next, as on the sheets, and from the last one into the
// first result.
void TstRecordQuery::enter_walks_the_header_boxes_into_the_results() {
    add(type_of("SC"), "SC0403120001", {{"尿素", "5", "2", "8"}, {"肌酐", "80", "40", "120"}});
    QWidget* w = open();
    search(w);
    test::click(w, "Cmdedit");
    test::type(text(w, 1), "wang");
    const QStringList walk{"Text1_2", "Combo_0", "Combo_1", "Combo_2", "Text1_3", "Combo_6",
                           "Combo_3", "Text1_4", "Text1_5", "Combo_4", "Combo_5", "Text1_6"};
    for (const QString& next : walk) {
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
    key(Qt::Key_Return);
    grid::Grid* g = grid_of(w, "TDBGrid1");
    QCOMPARE(QApplication::focusWidget(), g->view());
    QCOMPARE(g->view()->currentIndex(), g->view()->model()->index(0, 3));
    keys("6");
    key(Qt::Key_Return);
    test::click(w, "CmdOK");
    QCOMPARE(f.scalar("SELECT hzxm FROM sh_sgjy_h"), QString("wang"));
    QCOMPARE(f.column("SELECT cdz FROM sh_sgjy_b ORDER BY xc"), QStringList({"6", "80"}));
}

void TstRecordQuery::correction_needs_the_rights() {
    add(type_of("SB"), "SB0403120001", {{"总蛋白", "60", "60", "80"}}, "已印");
    add(type_of("SC"), "SC0403120001", {{"尿素", "5", "2", "8"}});
    session::shared().can_edit_printed = false;
    QWidget* w = open();
    search(w);
    pick(w, "SB0403120001");
    test::click(w, "Cmdedit");
    QCOMPARE(test::last_message(), QString("该检验单已印，您没有修改已印检验单的权限。"));
    QVERIFY(!button(w, "CmdOK")->isEnabled());
    QVERIFY(text(w, 1)->isReadOnly());
    // A sheet not printed is corrected.
    pick(w, "SC0403120001");
    test::click(w, "Cmdedit");
    QVERIFY(button(w, "CmdOK")->isEnabled());
    test::type(text(w, 1), "张叁");
    test::click(w, "CmdOK");
    QCOMPARE(f.scalar("SELECT hzxm FROM sh_sgjy_h"), QString("张叁"));
    QCOMPARE(f.scalar("SELECT jydh FROM sh_sgjy_h"), QString("SC0403120001"));

    session::shared().can_edit = false;
    session::shared().can_delete = false;
    test::click(w, "Cmdedit");
    QCOMPARE(test::last_message(), QString("您没有修改检验记录的权限。"));
    QVERIFY(!button(w, "CmdOK")->isEnabled());
    test::answer_next_message(Answer::Yes);
    test::click(w, "Cmddelete");
    QCOMPARE(test::last_message(), QString("您没有删除检验记录的权限。"));
    QCOMPARE(f.count_rows("sh_sgjy_h"), 1);
}

void TstRecordQuery::failed_correction_stays_in_edit_mode() {
    add(type_of("SB"), "SB0403120001", {{"总蛋白", "60", "60", "80"}});
    f.exec("CREATE TRIGGER no_rows BEFORE UPDATE ON sh_ggjy_B BEGIN SELECT RAISE(ABORT, 'locked'); END");
    QWidget* w = open();
    search(w);
    pick(w, "SB0403120001");
    test::click(w, "Cmdedit");
    test::type(text(w, 1), "李四");
    test::type_cell(grid_of(w, "TDBGrid1"), 0, 3, "90");
    test::click(w, "CmdOK");
    QVERIFY(test::last_message().contains("locked"));
    QVERIFY(button(w, "CmdOK")->isEnabled());  // still correcting
    QCOMPARE(f.scalar("SELECT hzxm FROM sh_ggjy_h"), QString("张三"));
    QCOMPARE(f.scalar("SELECT cdz FROM sh_ggjy_B"), QString("60"));
    // Once the table takes it, the same correction lands whole.
    f.exec("DROP TRIGGER no_rows");
    test::click(w, "CmdOK");
    QVERIFY(!button(w, "CmdOK")->isEnabled());
    QCOMPARE(f.scalar("SELECT hzxm FROM sh_ggjy_h"), QString("李四"));
    QCOMPARE(f.scalar("SELECT cdz FROM sh_ggjy_B"), QString("90"));
}

void TstRecordQuery::delete_is_all_or_nothing() {
    add(type_of("SB"), "SB0403120001", {{"总蛋白", "60", "60", "80"}});
    f.exec("CREATE TRIGGER keep_copy BEFORE DELETE ON hz_sftj_rpt BEGIN SELECT RAISE(ABORT, 'kept'); END");
    QWidget* w = open();
    search(w);
    pick(w, "SB0403120001");
    test::answer_next_message(Answer::Yes);
    test::click(w, "Cmddelete");
    QVERIFY(test::last_message().contains("kept"));
    QCOMPARE(f.count_rows("sh_ggjy_h"), 1);
    QCOMPARE(f.count_rows("sh_ggjy_B"), 1);
    QCOMPARE(f.count_rows("hz_sftj_rpt"), 1);
    // Answered No, nothing goes and nothing more is said.
    f.exec("DROP TRIGGER keep_copy");
    const int shown = test::messages().size();
    test::answer_next_message(Answer::No);
    test::click(w, "Cmddelete");
    QCOMPARE(test::messages().size(), shown + 1);
    QCOMPARE(f.count_rows("sh_ggjy_h"), 1);
}

void TstRecordQuery::pick_of_another_kind_leaves_no_sheet() {
    add(type_of("SB"), "SB0403120001", {{"总蛋白", "60", "60", "80"}});
    f.exec("INSERT INTO qt_zdy_h (jydh, jyxm_ms, hzxm, bmmc, sjys, xb, bgrq) "
           "VALUES ('ZB0403120001', '微量元素', '张三', '内科', '李医生', '男', '2004-03-12 10:00:00')");
    analysis::refresh_consolidated_records(f.conn(), Consolidated::General);
    QWidget* w = open();
    search(w);
    pick(w, "SB0403120001");
    grid::Grid* list = grid_of(w, "TDBGrid3");
    test::click_cell(list, test::column_of(list, 0).indexOf("ZB0403120001"), 1);
    QCOMPARE(grid_of(w, "TDBGrid1")->caption(), QString("微量元素结果"));
    QCOMPARE(text(w, 0)->text(), QString());
    QCOMPARE(test::row_count(grid_of(w, "TDBGrid1")), 0);
    // Neither 删除 nor 打印 acts on the sheet shown before: each says there is no sheet, and 删除
    // asks nothing.
    test::click(w, "Cmddelete");
    QCOMPARE(test::last_message(), QString("没有当前记录"));
    QCOMPARE(test::messages().last().buttons, dialogs::Buttons::Ok);
    test::click(w, "CmdPrint");
    QCOMPARE(test::last_message(), kNoRecord);
    QCOMPARE(f.count_rows("sh_ggjy_h"), 1);
    QVERIFY(report::seam::shown().isEmpty());
}

void TstRecordQuery::reprint_refuses_an_empty_source() {
    add(type_of("SB"), "SB0403120001", {});  // a header without rows
    QWidget* w = open();
    search(w);
    pick(w, "SB0403120001");
    test::click(w, "CmdPrint");
    QCOMPARE(test::last_message(), kNoRecord);
    QVERIFY(report::seam::shown().isEmpty());
}

void TstRecordQuery::hepatitis_reprint_interprets_on_request() {
    QStringList results{"阳性（＋）", "阴性（－）", "弱阳（±）", "阴性（－）", "阳性（＋）"};
    for (int i = 0; i < 5; ++i) results << "阴性（－）";
    add(type_of("GB"), "GB0403120001", five_markers(results));
    add(type_of("GA"), "GA0403120001", five_markers(results.mid(0, 4)));
    QWidget* w = open();
    search(w);
    pick(w, "GB0403120001");
    test::answer_next_message(Answer::Yes);
    test::click(w, "CmdPrint");
    QCOMPARE(report::seam::shown().size(), 1);
    const report::Page& page = report::seam::shown().last().document.pages.first();
    QCOMPARE(page.texts_of("Ls_YY").join(""),
             QString("  临床意义：（小三阳）急性HBV感染恢复期，慢性HBsAg携带者，传染性弱（急、慢性感染后期）"));
    QCOMPARE(page.texts_of("L_BT").join(""), QString("肝炎系列检验报告单"));
    // Four rows on the five-item sheet: refused on Yes.
    pick(w, "GA0403120001");
    test::answer_next_message(Answer::Yes);
    test::click(w, "CmdPrint");
    QCOMPARE(test::last_message(), QString("请核对检验结果，是否正确，再执行打印。"));
    QCOMPARE(report::seam::shown().size(), 1);
}

// Each type's reprint carries its title, on a designer another type's reprint titled otherwise
// just before (the hepatitis designer serves the five items, the series and the combination).
void TstRecordQuery::a_reprint_is_titled_as_its_type_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("designer");
    QTest::addColumn<QString>("title");
    QTest::newRow("乙肝五项") << "GA" << "GY_Ygwx_Rpt" << "乙肝五项检验报告单";
    QTest::newRow("肝炎系列") << "GB" << "GY_Ygwx_Rpt" << "肝炎系列检验报告单";
    QTest::newRow("肝炎系列组合") << "GZ" << "GY_Ygwx_Rpt" << "肝炎系列检验报告单";
    QTest::newRow("风湿系列") << "FS" << "QT_FSJY_RPT" << "临床化学检验报告单";
    QTest::newRow("心肌酶谱") << "XJ" << "SH_SHXL_JY_RPT" << "临床化学检验报告单";
    QTest::newRow("肝功, under its designer's own title") << "SB" << "SH_SHXL_JY_RPT" << "临床化学检验报告单";
}

void TstRecordQuery::a_reprint_is_titled_as_its_type() {
    QFETCH(QString, prefix);
    QFETCH(QString, designer);
    QFETCH(QString, title);
    const QList<Row> markers = five_markers({"阴性（－）", "阳性（＋）", "阴性（－）", "阴性（－）", "阳性（＋）"});
    const QString other = prefix == "GB" ? "GZ" : "GB";
    add(type_of(qPrintable(other)), other + "0403110001", markers);
    add(type_of(qPrintable(prefix)), prefix + "0403120001", markers);
    QWidget* w = open();
    search(w);
    int asked = 0;
    for (const QString& jydh : {other + "0403110001", prefix + "0403120001"}) {
        pick(w, jydh);
        const ClinicalMeaning meaning = test_type_of_number(jydh)->clinical_meaning;
        if (meaning == ClinicalMeaning::FiveItems || meaning == ClinicalMeaning::Series) {
            test::answer_next_message(Answer::No);  // the interpretation question
            ++asked;
        }
        test::click(w, "CmdPrint");
    }
    QCOMPARE(test::messages().size(), asked);  // nothing refused
    QCOMPARE(report::seam::shown().size(), 2);
    QCOMPARE(report::seam::shown().last().designer, designer);
    QCOMPARE(report::seam::shown().last().document.pages.first().texts_of("L_BT").join(""), title);
}

void TstRecordQuery::sheets_saved_since_any_copy_are_found() {
    // Saved before the window opens, and never copied by a statistics window.
    Sheet earlier;
    earlier.type = type_of("SB");
    earlier.jydh = "SB0403120001";
    earlier.rows = {{"总蛋白", "60", "60", "80"}};
    add(earlier, false);
    QWidget* w = open();
    // Another station saves a sheet while the window is open.
    {
        db::Connection other(session::shared().conn_str);
        other.exec("INSERT INTO sh_sgjy_h (jydh, jyxm_ms, hzxm, nl, sy, xb, bmmc, sjys, bgrq) "
                   "VALUES ('SC0403130001', '肾功检验', '王五', '45', '岁', '男', '内科', '李医生', '2004-03-13 09:00:00')");
        other.exec("INSERT INTO SH_SGJY_B (jydh, xc, jyxm, cdz) VALUES ('SC0403130001', 1, '尿素', '5')");
    }
    // The patient list of the ward and doctor offers both patients.
    test::pick(test::find<QComboBox>(w, "A_Bmmc"), "内科");
    test::pick(test::find<QComboBox>(w, "A_Sjys"), "李医生");
    auto* patients = test::find<QComboBox>(w, "A_Hzxm");
    QStringList offered;
    for (int i = 0; i < patients->count(); ++i) offered << patients->itemText(i);
    QCOMPARE(offered, QStringList({"王五", "张三"}));
    // Each is found and opens with its rows.
    search(w);
    QCOMPARE(test::column_of(grid_of(w, "TDBGrid3"), 0), QStringList{"SB0403120001"});
    search(w, "王五");
    pick(w, "SC0403130001");
    QCOMPARE(test::column_of(grid_of(w, "TDBGrid1"), 1), QStringList{"尿素"});
    QCOMPARE(f.count_rows("hz_sftj_rpt"), 2);
}

void TstRecordQuery::a_sheet_deleted_elsewhere_keeps_its_correction_data() {
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("close");  // the window closed after the first 确认, giving the sheet up
    QTest::newRow("patient corrected") << true << false << false;
    QTest::newRow("result corrected") << false << true << false;
    QTest::newRow("both corrected") << true << true << false;
    QTest::newRow("nothing corrected") << false << false << false;
    QTest::newRow("both corrected, then given up") << true << true << true;
}

// Another station deletes the sheet being corrected: 确认 says so and keeps everything typed, the
// next 确认 stores it whole as a new sheet (never printed), and closing the window gives it up.
void TstRecordQuery::a_sheet_deleted_elsewhere_keeps_its_correction() {
    QFETCH(bool, header);
    QFETCH(bool, result);
    QFETCH(bool, close);
    session::shared().granted_rights = {"t30", "t6"};  // and the liver sheet's: it may enter one
    add(type_of("SB"), "SB0403120001", {{"总蛋白", "60", "60", "80"}, {"白蛋白", "40", "35", "55"}});
    f.exec("UPDATE sh_ggjy_h SET prt = '已印'");
    QWidget* w = open();
    search(w);
    pick(w, "SB0403120001");
    test::click(w, "Cmdedit");
    if (header) test::type(text(w, 1), "李四");
    if (result) test::type_cell(grid_of(w, "TDBGrid1"), 0, 3, "90");
    // Another station deletes the sheet meanwhile.
    {
        db::Connection other(session::shared().conn_str);
        db::Transaction tx(other);
        other.exec("DELETE FROM sh_ggjy_B WHERE jydh = 'SB0403120001'");
        other.exec("DELETE FROM sh_ggjy_h WHERE jydh = 'SB0403120001'");
        tx.commit();
    }
    const int said = test::messages().size();
    test::click(w, "CmdOK");
    // Said once; the window stays in edit mode with everything typed, nothing stored yet.
    QCOMPARE(test::messages().size(), said + 1);
    QCOMPARE(test::last_message(),
             QString("检验单号 SB0403120001 已在其他工作站被删除；再按确认将其作为新检验单存入，关闭窗口则放弃。"));
    QVERIFY(button(w, "CmdOK")->isEnabled());
    const QString patient = header ? "李四" : "张三";
    QCOMPARE(text(w, 1)->text(), patient);
    QCOMPARE(test::row_count(grid_of(w, "TDBGrid1")), 2);
    QCOMPARE(f.count_rows("sh_ggjy_h"), 0);
    QCOMPARE(f.count_rows("sh_ggjy_B"), 0);
    if (close) {
        QVERIFY(w->close());
        QCOMPARE(f.count_rows("sh_ggjy_h"), 0);
        QCOMPARE(f.count_rows("sh_ggjy_B"), 0);
        return;
    }
    test::click(w, "CmdOK");
    QCOMPARE(test::messages().size(), said + 1);
    QVERIFY(!button(w, "CmdOK")->isEnabled());
    QCOMPARE(f.column("SELECT jydh || '|' || hzxm || '|' || coalesce(prt, '') FROM sh_ggjy_h"),
             QStringList{"SB0403120001|" + patient + "|"});
    QCOMPARE(f.column("SELECT jyxm || '|' || cdz FROM sh_ggjy_B WHERE jydh = 'SB0403120001' ORDER BY xc"),
             QStringList({QString("总蛋白|") + (result ? "90" : "60"), "白蛋白|40"}));
    QCOMPARE(text(w, 0)->text(), QString("SB0403120001"));
    QVERIFY(w->close());
}

// Another station deletes the sheet being corrected and stores another patient's sheet under its
// number, which also takes its rowid: nothing of the correction lands on that sheet; the
// correction is kept and stored as a new sheet under the day's next number.
void TstRecordQuery::a_sheet_deleted_elsewhere_whose_rowid_and_number_were_taken_is_stored_anew() {
    session::shared().granted_rights = {"t30", "t6"};  // and the liver sheet's: it may enter one
    add(type_of("SB"), "SB0403120001", {{"总蛋白", "60", "60", "80"}, {"白蛋白", "40", "35", "55"}});
    QWidget* w = open();
    search(w);
    pick(w, "SB0403120001");
    test::click(w, "Cmdedit");
    test::type(text(w, 1), "李四");
    test::type_cell(grid_of(w, "TDBGrid1"), 0, 3, "90");
    const qint64 rowid = f.scalar("SELECT rowid FROM sh_ggjy_h").toLongLong();
    test::OtherStation other(f.database_path());
    other.exec("DELETE FROM sh_ggjy_B WHERE jydh = 'SB0403120001'");
    other.exec("DELETE FROM sh_ggjy_h WHERE jydh = 'SB0403120001'");
    other.exec("INSERT INTO sh_ggjy_h (jydh, hzxm, bgrq) VALUES ('SB0403120001', '王五', '2004-03-12 11:00:00')");
    other.exec("INSERT INTO sh_ggjy_B (jydh, xc, jyxm, cdz) VALUES ('SB0403120001', 1, '总蛋白', '70')");
    QCOMPARE(f.scalar("SELECT rowid FROM sh_ggjy_h").toLongLong(), rowid);
    const QStringList file = other.whole_file();
    const int said = test::messages().size();
    test::click(w, "CmdOK");
    QCOMPARE(test::messages().size(), said + 1);
    QCOMPARE(test::last_message(),
             QString("检验单号 SB0403120001 已在其他工作站被删除；再按确认将其作为新检验单存入，关闭窗口则放弃。"));
    QCOMPARE(other.whole_file(), file);
    QCOMPARE(text(w, 1)->text(), QString("李四"));
    test::click(w, "CmdOK");
    QCOMPARE(test::last_message(), QString("检验单号 SB0403120001 已被其他检验单使用，本单已存为 SB0403120002。"));
    QCOMPARE(f.column("SELECT jydh || '|' || hzxm FROM sh_ggjy_h ORDER BY jydh"),
             QStringList({"SB0403120001|王五", "SB0403120002|李四"}));
    QCOMPARE(f.column("SELECT jydh || '|' || jyxm || '|' || cdz FROM sh_ggjy_B ORDER BY jydh, xc"),
             QStringList({"SB0403120001|总蛋白|70", "SB0403120002|总蛋白|90", "SB0403120002|白蛋白|40"}));
    QCOMPARE(text(w, 0)->text(), QString("SB0403120002"));
    QVERIFY(w->close());
}

void TstRecordQuery::a_sheet_deleted_elsewhere_is_kept_as_new_only_for_a_user_who_may_enter_it_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("rights");
    QTest::addColumn<bool>("kept");
    // 肝功检验 is entered under t6, 生化组合检验 under t13.
    QTest::newRow("liver sheet, with its right") << "SB" << QStringList{"t30", "t6"} << true;
    QTest::newRow("liver sheet, with another sheet's right") << "SB" << QStringList{"t30", "t13"} << false;
    QTest::newRow("liver sheet, with the query's right alone") << "SB" << QStringList{"t30"} << false;
    QTest::newRow("combination sheet, with its right") << "SZ" << QStringList{"t30", "t13"} << true;
    QTest::newRow("combination sheet, with another sheet's right") << "SZ" << QStringList{"t30", "t6"} << false;
}

// A correction of a sheet another station deleted is stored as a new sheet only for a user who may
// enter that kind of sheet. Any other user is told so at every 确认, nothing is stored, the typing
// stays on screen, and the window may be left, giving it up.
void TstRecordQuery::a_sheet_deleted_elsewhere_is_kept_as_new_only_for_a_user_who_may_enter_it() {
    QFETCH(QString, prefix);
    QFETCH(QStringList, rights);
    QFETCH(bool, kept);
    session::shared().granted_rights = QSet<QString>(rights.begin(), rights.end());
    const TestType* t = type_of(qPrintable(prefix));
    const QString jydh = prefix + "0403120001";
    add(t, jydh, {{"总蛋白", "60", "60", "80"}});
    QWidget* w = open();
    search(w);
    pick(w, jydh);
    test::click(w, "Cmdedit");
    test::type(text(w, 1), "李四");
    test::type_cell(grid_of(w, "TDBGrid1"), 0, 3, "90");
    test::OtherStation other(f.database_path());
    other.exec(QString("DELETE FROM %1").arg(t->result_table.text()));
    other.exec(QString("DELETE FROM %1").arg(t->header_table.text()));
    const QStringList file = other.whole_file();
    const int said = test::messages().size();

    test::click(w, "CmdOK");
    QCOMPARE(test::messages().size(), said + 1);
    QCOMPARE(other.whole_file(), file);
    QVERIFY(button(w, "CmdOK")->isEnabled());
    QCOMPARE(text(w, 1)->text(), QString("李四"));
    QCOMPARE(test::cell_text(grid_of(w, "TDBGrid1"), 0, 3), QString("90"));
    const QString header = QString("SELECT jydh || '|' || hzxm FROM %1").arg(t->header_table.text());
    const QString rows = QString("SELECT jyxm || '|' || cdz FROM %1").arg(t->result_table.text());
    if (kept) {
        QCOMPARE(test::last_message(),
                 QString("检验单号 %1 已在其他工作站被删除；再按确认将其作为新检验单存入，关闭窗口则放弃。").arg(jydh));
        test::click(w, "CmdOK");
        QCOMPARE(test::messages().size(), said + 1);
        QVERIFY(!button(w, "CmdOK")->isEnabled());
        QCOMPARE(other.rows(header), QStringList{jydh + "|李四"});
        QCOMPARE(other.rows(rows), QStringList{"总蛋白|90"});
        QVERIFY(w->close());
        return;
    }
    const QString refusal =
        QString("检验单号 %1 已在其他工作站被删除；您没有录入该类检验单的权限，不能将其作为新检验单存入。关闭窗口则放弃修改。")
            .arg(jydh);
    QCOMPARE(test::last_message(), refusal);
    // Again at the next 确认: nothing stored, the typing still shown.
    test::click(w, "CmdOK");
    QCOMPARE(test::messages().size(), said + 2);
    QCOMPARE(test::last_message(), refusal);
    QCOMPARE(other.whole_file(), file);
    QVERIFY(button(w, "CmdOK")->isEnabled());
    QCOMPARE(text(w, 1)->text(), QString("李四"));
    QCOMPARE(test::cell_text(grid_of(w, "TDBGrid1"), 0, 3), QString("90"));
    QVERIFY(w->close());
    QCOMPARE(other.whole_file(), file);
}

// 删除 of the sheet shown deletes it only while its header is stored as it was read: where
// another station deleted or corrected it, even where a new sheet took over its number, nothing is
// deleted, the user is told, the sheet leaves the window and the list is read again. A printed
// mark set elsewhere meanwhile does not keep it.
void TstRecordQuery::delete_removes_only_the_sheet_shown_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("elsewhere");  // the other station's statements, %1 the header table, %2 the rows'
    QTest::addColumn<bool>("deleted");
    const QStringList gone{"DELETE FROM %2 WHERE jydh = ?", "DELETE FROM %1 WHERE jydh = ?"};
    for (const char* prefix : {"SB", "GA"}) {
        QTest::addRow("%s, deleted elsewhere", prefix) << prefix << gone << false;
        QTest::addRow("%s, deleted and its number taken by a new sheet", prefix)
            << prefix
            << gone + QStringList{"INSERT INTO %1 (jydh, hzxm, bgrq) VALUES (?, '李四', '2004-03-12 11:00:00')",
                                  "INSERT INTO %2 (jydh, xc, jyxm, cdz) VALUES (?, 1, '白蛋白', '40')"}
            << false;
        QTest::addRow("%s, corrected elsewhere", prefix)
            << prefix << QStringList{"UPDATE %1 SET bmmc = '外科' WHERE jydh = ?"} << false;
        QTest::addRow("%s, printed elsewhere", prefix)
            << prefix << QStringList{"UPDATE %1 SET prt = '已印' WHERE jydh = ?"} << true;
    }
}

void TstRecordQuery::delete_removes_only_the_sheet_shown() {
    QFETCH(QString, prefix);
    QFETCH(QStringList, elsewhere);
    QFETCH(bool, deleted);
    const TestType* t = type_of(qPrintable(prefix));
    const QString jydh = prefix + "0403120001";
    add(t, jydh, {{"总蛋白", "60", "60", "80"}});
    QWidget* w = open();
    search(w);
    pick(w, jydh);
    test::OtherStation other(f.database_path());
    for (QString sql : elsewhere)
        other.exec(sql.replace("%1", t->header_table.text()).replace("%2", t->result_table.text()), {jydh});
    const QString sheet = QString("SELECT hzxm || '|' || coalesce(bmmc, '') FROM %1 WHERE jydh = ?").arg(t->header_table.text());
    const QString rows = QString("SELECT jyxm || '|' || cdz FROM %1 WHERE jydh = ?").arg(t->result_table.text());
    const QStringList header_held = other.rows(sheet, {jydh});
    const QStringList rows_held = other.rows(rows, {jydh});
    const int said = test::messages().size();

    test::answer_next_message(Answer::Yes);
    test::click(w, "Cmddelete");
    QCOMPARE(test::messages().size(), said + 2);  // the question, then what happened
    if (deleted) {
        QCOMPARE(test::last_message(), jydh);
        QCOMPARE(f.count_rows(t->header_table.text()), 0);
        QCOMPARE(f.count_rows(t->result_table.text()), 0);
        QCOMPARE(text(w, 0)->text(), QString());
        QCOMPARE(test::row_count(shown_grid(w)), 0);
        return;
    }
    QVERIFY2(test::last_message().contains("记录已被其他用户修改或删除，已重新读取。"), qPrintable(test::last_message()));
    QCOMPARE(other.rows(sheet, {jydh}), header_held);
    QCOMPARE(other.rows(rows, {jydh}), rows_held);
    // The list of 张三's sheets read again: the window shows what the file holds of his under the
    // number, if anything; not another patient's sheet that took the number over.
    const bool his = header_held.value(0).startsWith("张三|");
    QCOMPARE(text(w, 1)->text(), his ? QString("张三") : QString());
    QCOMPARE(test::row_count(shown_grid(w)), his ? rows_held.size() : 0);
}

void TstRecordQuery::a_listed_sheet_deleted_elsewhere_is_not_taken_for_another_data() {
    QTest::addColumn<bool>("with_copy");  // deleted with its copy, as the program deletes; else by other means
    QTest::addColumn<QString>("bgrq");    // the report time of the other patient's sheet
    QTest::addColumn<QString>("ward");    // its ward: listed in the search or not
    for (const char* ward : {"内科", "外科"}) {
        QTest::addRow("deleted with its copy, the same report time, %s", ward) << true << "2004-03-12 09:00:00" << ward;
        QTest::addRow("deleted by other means, a later report time, %s", ward) << false << "2004-03-12 11:00:00" << ward;
        // Nothing but the sheet read tells it from the other: not its copy, its number or its time.
        QTest::addRow("deleted by other means, the same report time, %s", ward) << false << "2004-03-12 09:00:00" << ward;
    }
}

// The sheets of a ward are listed; another station deletes 张三's and stores 王五's under its
// number. Clicking 张三's entry shows nothing of 王五's sheet for it: the user is told, and the
// list is read again, none shown in place of 张三's entry, 王五's sheet listed where the search
// finds it.
// A search that lists more of a section's sheets than one statement names (a ward over a year, say):
// every entry, in the first run of numbers or a later one, opens its own sheet, and one deleted
// elsewhere with another patient's stored under its number is not taken for it.
void TstRecordQuery::every_entry_of_a_long_list_opens_its_own_sheet() {
    const TestType* liver = type_of("SB");
    constexpr int kSheets = 1203;
    f.exec("BEGIN");
    for (int n = 1; n <= kSheets; ++n)
        f.exec("INSERT INTO sh_ggjy_h (jydh, jyxm_ms, hzxm, nl, sy, xb, bmmc, sjys, bgrq, sfzj) "
               "VALUES (?, ?, ?, '45', '岁', '男', '内科', '李医生', '2004-03-12 09:00:00', 10)",
               {QString("SB04031%1").arg(n, 5, 10, QChar('0')), liver->display_name, QString("患者%1").arg(n)});
    f.exec("COMMIT");
    analysis::refresh_consolidated_records(f.conn(), Consolidated::General);
    QWidget* w = open();
    test::pick(test::find<QComboBox>(w, "A_Bmmc"), "内科");
    test::click(w, "CMd_SEARch");
    QCOMPARE(test::column_of(grid_of(w, "TDBGrid3"), 0).size(), kSheets);
    for (const int n : {1, 500, 501, 1000, 1203}) {
        pick(w, QString("SB04031%1").arg(n, 5, 10, QChar('0')));
        QCOMPARE(text(w, 1)->text(), QString("患者%1").arg(n));
    }

    test::OtherStation other(f.database_path());
    other.exec("DELETE FROM sh_ggjy_h WHERE jydh = 'SB0403101100'");
    other.exec("INSERT INTO sh_ggjy_h (jydh, jyxm_ms, hzxm, nl, sy, xb, bmmc, sjys, bgrq, sfzj) "
               "VALUES ('SB0403101100', ?, '王五', '45', '岁', '男', '内科', '李医生', '2004-03-12 09:00:00', 10)",
               {liver->display_name});
    grid::Grid* list = grid_of(w, "TDBGrid3");
    const int said = test::messages().size();
    test::click_cell(list, test::column_of(list, 0).indexOf("SB0403101100"), 1);
    QCOMPARE(test::messages().size(), said + 1);
    QVERIFY2(test::last_message().contains("记录已被其他用户修改或删除，已重新读取。"), qPrintable(test::last_message()));
    QVERIFY(text(w, 1)->text() != QLatin1String("王五"));
}

void TstRecordQuery::a_listed_sheet_deleted_elsewhere_is_not_taken_for_another() {
    QFETCH(bool, with_copy);
    QFETCH(QString, bgrq);
    QFETCH(QString, ward);
    const TestType* liver = type_of("SB");
    add({liver, "SB0403120001", "张三", "内科", "李医生", "男", "2004-03-12 09:00:00", "", {{"总蛋白", "60", "60", "80"}}});
    add({liver, "SB0403120002", "李四", "内科", "李医生", "男", "2004-03-12 10:00:00", "", {{"白蛋白", "40", "35", "55"}}});
    QWidget* w = open();
    test::pick(test::find<QComboBox>(w, "A_Bmmc"), "内科");
    test::click(w, "CMd_SEARch");
    grid::Grid* list = grid_of(w, "TDBGrid3");
    grid::Grid* rows = grid_of(w, "TDBGrid1");
    QCOMPARE(test::column_of(list, 1), QStringList({"李四", "张三"}));

    test::OtherStation other(f.database_path());
    other.exec("DELETE FROM sh_ggjy_B WHERE jydh = 'SB0403120001'");
    other.exec("DELETE FROM sh_ggjy_h WHERE jydh = 'SB0403120001'");
    if (with_copy) other.exec("DELETE FROM hz_sftj_rpt WHERE jydh = 'SB0403120001'");
    other.exec("INSERT INTO sh_ggjy_h (jydh, jyxm_ms, hzxm, bmmc, bgrq) VALUES ('SB0403120001', '肝功检验', '王五', ?, ?)",
               {ward, bgrq});
    other.exec("INSERT INTO sh_ggjy_B (jydh, xc, jyxm, cdz) VALUES ('SB0403120001', 1, '总蛋白', '99')");
    const QStringList sheets = other.rows("SELECT jydh || '|' || hzxm FROM sh_ggjy_h ORDER BY jydh");
    const int said = test::messages().size();

    test::click_cell(list, 1, 1);
    QCOMPARE(test::messages().size(), said + 1);
    QVERIFY2(test::last_message().contains("记录已被其他用户修改或删除，已重新读取。"), qPrintable(test::last_message()));
    const QStringList listed = ward == "内科" ? QStringList{"李四", "王五"} : QStringList{"李四"};
    QCOMPARE(test::column_of(list, 1), listed);
    // None shows in place of the entry of the sheet gone.
    QCOMPARE(text(w, 1)->text(), QString());
    QCOMPARE(test::row_count(rows), 0);
    QCOMPARE(other.rows("SELECT jydh || '|' || hzxm FROM sh_ggjy_h ORDER BY jydh"), sheets);
    if (ward != "内科") return;
    // 王五's sheet, listed as his, is his to see.
    test::click_cell(list, 1, 1);
    QCOMPARE(test::messages().size(), said + 1);
    QCOMPARE(text(w, 1)->text(), QString("王五"));
    QCOMPARE(test::column_of(rows, 3), QStringList{"99"});
}

void TstRecordQuery::a_restore_lets_no_other_sheet_pass_for_the_one_corrected_data() {
    QTest::addColumn<bool>("put_back");  // the restore itself puts 王五's sheet back, else it is entered after
    QTest::newRow("another sheet entered after the restore") << false;
    QTest::newRow("the restore puts another sheet back") << true;
}

// A third station restores a backup while a sheet read before the restore is corrected here: a
// sheet of another patient's under the rowid and number read, entered after the restore or put
// back by it, is never taken for the one read. The correction is kept and stored as a new sheet.
void TstRecordQuery::a_restore_lets_no_other_sheet_pass_for_the_one_corrected() {
    QFETCH(bool, put_back);
    session::shared().granted_rights = {"t30", "t6"};
    QTemporaryDir dir;
    const QString backup = dir.filePath("backup.db");
    test::OtherStation other(f.database_path());
    const auto enter_wang = [&other] {
        other.exec("DELETE FROM sh_ggjy_B WHERE jydh = 'SB0403120001'");
        other.exec("DELETE FROM sh_ggjy_h WHERE jydh = 'SB0403120001'");
        other.exec("INSERT INTO sh_ggjy_h (jydh, hzxm, bgrq) VALUES ('SB0403120001', '王五', '2004-03-12 08:00:00')");
        other.exec("INSERT INTO sh_ggjy_B (jydh, xc, jyxm, cdz) VALUES ('SB0403120001', 1, '总蛋白', '70')");
    };
    add(type_of("SB"), "SB0403110001", {{"总蛋白", "65", "60", "80"}});  // deleted after the backup
    add(type_of("SB"), "SB0403120001", {{"总蛋白", "60", "60", "80"}, {"白蛋白", "40", "35", "55"}});
    if (put_back) {
        enter_wang();
        upkeep::backup_database(f.conn(), backup);
        other.exec("DELETE FROM sh_ggjy_B WHERE jydh = 'SB0403120001'");
        other.exec("DELETE FROM sh_ggjy_h WHERE jydh = 'SB0403120001'");
        add(type_of("SB"), "SB0403120001", {{"总蛋白", "60", "60", "80"}, {"白蛋白", "40", "35", "55"}});
    } else {
        upkeep::backup_database(f.conn(), backup);
    }
    other.exec("DELETE FROM sh_ggjy_B WHERE jydh = 'SB0403110001'");
    other.exec("DELETE FROM sh_ggjy_h WHERE jydh = 'SB0403110001'");
    const qint64 rowid = f.scalar("SELECT rowid FROM sh_ggjy_h WHERE jydh = 'SB0403120001'").toLongLong();
    QWidget* w = open();
    search(w);
    pick(w, "SB0403120001");
    test::click(w, "Cmdedit");
    test::type(text(w, 1), "李四");
    test::type_cell(grid_of(w, "TDBGrid1"), 0, 3, "90");
    upkeep::replace_database(f.database_path(), upkeep::prepare_restore(f.database_path(), backup));
    if (!put_back) enter_wang();
    QCOMPARE(f.scalar("SELECT rowid FROM sh_ggjy_h WHERE jydh = 'SB0403120001'").toLongLong(), rowid);
    const QString wang = "SELECT h.hzxm || '|' || b.cdz FROM sh_ggjy_h h JOIN sh_ggjy_B b ON b.jydh = h.jydh "
                         "WHERE h.jydh = 'SB0403120001'";
    QCOMPARE(other.rows(wang), QStringList{"王五|70"});
    const int said = test::messages().size();
    test::click(w, "CmdOK");
    QCOMPARE(test::messages().size(), said + 1);
    QCOMPARE(test::last_message(),
             QString("检验单号 SB0403120001 已在其他工作站被删除；再按确认将其作为新检验单存入，关闭窗口则放弃。"));
    QCOMPARE(other.rows(wang), QStringList{"王五|70"});
    QCOMPARE(text(w, 1)->text(), QString("李四"));
    test::click(w, "CmdOK");
    QCOMPARE(test::last_message(), QString("检验单号 SB0403120001 已被其他检验单使用，本单已存为 SB0403120002。"));
    QCOMPARE(other.rows(wang), QStringList{"王五|70"});
    QCOMPARE(f.column("SELECT jydh || '|' || jyxm || '|' || cdz FROM sh_ggjy_B WHERE jydh = 'SB0403120002' ORDER BY xc"),
             QStringList({"SB0403120002|总蛋白|90", "SB0403120002|白蛋白|40"}));
    QVERIFY(w->close());
}

void TstRecordQuery::print_while_correcting_prints_the_sheet_as_stored_data() {
    QTest::addColumn<QString>("prefix");
    QTest::newRow("liver") << "SB";
    QTest::newRow("hepatitis B five items, which asks for its clinical meaning") << "GA";
}

// 打印 while a sheet is corrected previews the sheet as stored and writes nothing; the typing stays,
// the correction open, and 确认 stores it.
void TstRecordQuery::print_while_correcting_prints_the_sheet_as_stored() {
    QFETCH(QString, prefix);
    const TestType* t = type_of(qPrintable(prefix));
    const QString jydh = prefix + "0403120001";
    add(t, jydh, five_markers({"阴性（－）", "阳性（＋）", "阴性（－）", "阴性（－）", "阳性（＋）"}));
    QWidget* w = correct(jydh, "李四");
    test::OtherStation other(f.database_path());
    const QStringList file = other.whole_file();

    if (prefix == "GA") test::answer_next_message(Answer::No);
    test::click(w, "CmdPrint");
    QCOMPARE(report::seam::shown().size(), 1);
    QStringList texts;
    for (const report::Page& p : report::seam::shown().last().document.pages) texts << p.texts();
    QVERIFY2(texts.contains("张三") && !texts.contains("李四"), qPrintable(texts.join(',')));
    QCOMPARE(other.whole_file(), file);
    QVERIFY(button(w, "CmdOK")->isEnabled());
    QCOMPARE(text(w, 1)->text(), QString("李四"));

    const int said = test::messages().size();
    test::click(w, "CmdOK");
    QCOMPARE(test::messages().size(), said);
    QVERIFY(!button(w, "CmdOK")->isEnabled());
    QCOMPARE(other.rows(QString("SELECT jydh || '|' || hzxm FROM %1").arg(t->header_table.text())),
             QStringList{jydh + "|李四"});
}

void TstRecordQuery::a_refused_print_keeps_the_correction_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("elsewhere");
    QTest::addColumn<bool>("may_enter");
    QTest::addColumn<bool>("print_again");  // 打印 once more while the offer to store it anew waits
    for (const TestType* t : sections()) {
        const QByteArray name = t->display_name.toUtf8();
        QTest::addRow("%s, replaced, may enter it", name.data()) << t->prefix << "replaced" << true << false;
        QTest::addRow("%s, replaced, may enter it, 打印 again", name.data()) << t->prefix << "replaced" << true << true;
        QTest::addRow("%s, replaced, may not enter it", name.data()) << t->prefix << "replaced" << false << false;
        // The same print step in every section: a sheet that asks its question first, and one that does not.
        if (t->prefix != "GA" && t->prefix != "SB") continue;
        QTest::addRow("%s, deleted", name.data()) << t->prefix << "deleted" << true << false;
        QTest::addRow("%s, changed where no log tells", name.data()) << t->prefix << "changed" << true << false;
    }
}

// 修改 of 张三's sheet, the name typed over; another station then deletes it (replaced: and stores
// 王五's sheet under its number and rowid), or, where no log tells that the sheet read is still the
// one stored, corrects it. 打印 prints nothing and says so: what the user did, what happened, and
// that the correction is still open, for 确认 to decide; it leaves the correction as it was, the
// list as it was read. 确认 then decides it as any correction of a sheet deleted elsewhere: kept to
// be stored anew for a user who may enter such sheets (an 打印 meanwhile changing nothing),
// refused with the typing kept for any other. 王五's sheet is never written into.
void TstRecordQuery::a_refused_print_keeps_the_correction() {
    QFETCH(QString, prefix);
    QFETCH(QString, elsewhere);
    QFETCH(bool, may_enter);
    QFETCH(bool, print_again);
    QSet<QString> rights{"t30"};
    if (may_enter)
        for (int right = 1; right <= 44; ++right) rights << QString("t%1").arg(right);
    session::shared().granted_rights = rights;
    const TestType* t = type_of(qPrintable(prefix));
    const QString jydh = prefix + "0403120001";
    add(t, jydh, five_markers({"阴性（－）", "阳性（＋）", "阴性（－）", "阴性（－）", "阳性（＋）"}));
    const QString header = t->header_table.text();
    QWidget* w = open();
    // The sheet read from a file that keeps no deletion log (as one written before the program kept
    // one): whether it is still the sheet read, only what it holds can tell.
    if (elsewhere == "changed") test::remove_deletion_log(f.conn());
    search(w);
    pick(w, jydh);
    test::click(w, "Cmdedit");
    test::type(text(w, 1), "李四");
    const QStringList listed = test::column_of(grid_of(w, "TDBGrid3"), 0);
    if (elsewhere == "changed") {
        test::StationWithoutTheLog without_log(f.database_path());
        QVERIFY(without_log.exec(QString("UPDATE %1 SET nl = '46'").arg(header)));
    } else {
        test::OtherStation other(f.database_path());
        const QStringList rowid = other.rows(QString("SELECT rowid FROM %1").arg(header));
        other.exec(QString("DELETE FROM %1").arg(t->result_table.text()));
        other.exec(QString("DELETE FROM %1").arg(header));
        if (elsewhere == "replaced") {
            other.exec(QString("INSERT INTO %1 (jydh, jyxm_ms, hzxm, bgrq) VALUES (?, ?, '王五', '2004-03-12 09:00:00')").arg(header),
                       {jydh, t->display_name});
            QCOMPARE(other.rows(QString("SELECT rowid FROM %1").arg(header)), rowid);
        }
    }
    test::OtherStation other(f.database_path());
    const QStringList file = other.whole_file();
    const bool asks = prefix == "GA" || prefix == "GB";  // the clinical meaning's question first
    const auto print_refused = [&] {
        if (asks) test::answer_next_message(Answer::No);
        test::click(w, "CmdPrint");
        QCOMPARE(test::last_message(), QString("打印\n记录已被其他用户修改或删除，没有打印；"
                                               "修改尚未结束，输入的内容仍在，请按确认决定。"));
        QVERIFY(report::seam::shown().isEmpty());
        QCOMPARE(other.whole_file(), file);
        QVERIFY(button(w, "CmdOK")->isEnabled());
        QCOMPARE(text(w, 1)->text(), QString("李四"));
        QCOMPARE(test::row_count(shown_grid(w)), 5);
        QCOMPARE(test::column_of(grid_of(w, "TDBGrid3"), 0), listed);
    };
    print_refused();

    test::click(w, "CmdOK");
    QCOMPARE(other.whole_file(), file);
    QVERIFY(button(w, "CmdOK")->isEnabled());
    QCOMPARE(text(w, 1)->text(), QString("李四"));
    if (!may_enter) {
        QCOMPARE(test::last_message(), QString("检验单号 %1 已在其他工作站被删除；您没有录入该类检验单的权限，"
                                               "不能将其作为新检验单存入。关闭窗口则放弃修改。")
                                           .arg(jydh));
        return;
    }
    QCOMPARE(test::last_message(),
             QString("检验单号 %1 已在其他工作站被删除；再按确认将其作为新检验单存入，关闭窗口则放弃。").arg(jydh));
    if (elsewhere != "replaced") return;
    if (print_again) print_refused();
    test::click(w, "CmdOK");
    QVERIFY(!button(w, "CmdOK")->isEnabled());
    // Stored whole under the day's next number, 王五's sheet left as it was.
    QCOMPARE(other.rows(QString("SELECT jydh || '|' || hzxm FROM %1 ORDER BY rowid").arg(header)),
             QStringList({jydh + "|王五", prefix + "0403120002|李四"}));
    const QString rows = QString("SELECT count(*) FROM %1 WHERE jydh = ?").arg(t->result_table.text());
    QCOMPARE(other.rows(rows, {prefix + "0403120002"}), QStringList{"5"});
    QCOMPARE(other.rows(rows, {jydh}), QStringList{"0"});
}

// An older file may hold two sheets under one number: each entry of the list opens, shows and
// reprints the sheet it lists, not the first stored under the number.
void TstRecordQuery::an_entry_opens_and_prints_its_own_sheet_among_sheets_of_one_number() {
    const TestType* liver = type_of("SB");
    const QString jydh = "SB0403120001";
    add({liver, jydh, "张三", "内科", "李医生", "男", "2004-03-12 08:00:00", "", {{"总蛋白", "60", "60", "80"}}}, false);
    add({liver, jydh, "王五", "内科", "李医生", "女", "2004-03-12 09:00:00", "", {}});
    QCOMPARE(f.count_rows("hz_sftj_rpt"), 2);
    QWidget* w = open();
    test::pick(test::find<QComboBox>(w, "A_Bmmc"), "内科");
    test::click(w, "CMd_SEARch");
    grid::Grid* list = grid_of(w, "TDBGrid3");
    for (const QString patient : {"王五", "张三"}) {
        const int row = int(test::column_of(list, 1).indexOf(patient));
        QVERIFY(row >= 0);
        test::click_cell(list, row, 1);
        QCOMPARE(text(w, 1)->text(), patient);
        QCOMPARE(test::find<QComboBox>(w, "Combo_1")->currentText(), QString(patient == "王五" ? "女" : "男"));
        report::seam::clear();
        test::click(w, "CmdPrint");
        QCOMPARE(report::seam::shown().size(), 1);
        QStringList texts;
        for (const report::Page& p : report::seam::shown().last().document.pages) texts << p.texts();
        QVERIFY2(texts.contains(patient) && !texts.contains(patient == "王五" ? "张三" : "王五"), qPrintable(texts.join(',')));
    }
}

void TstRecordQuery::a_refusal_leaves_the_window_on_the_sheet_it_showed_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("elsewhere");
    QTest::newRow("打印, deleted") << "CmdPrint" << "deleted";
    QTest::newRow("删除, corrected") << "Cmddelete" << "corrected";
    QTest::newRow("删除, deleted") << "Cmddelete" << "deleted";
}

// Three liver sheets of one ward, the second of the list picked. Another station corrects it (a
// result and its diagnosis) or deletes it, with its copy, as the program deletes a sheet; then
// 打印 or 删除 here is refused, and the list is read again. The window stays on the entry it
// showed, its sheet as the file now holds it; where the sheet is gone, it shows none, and 打印
// then prints nothing.
void TstRecordQuery::a_refusal_leaves_the_window_on_the_sheet_it_showed() {
    QFETCH(QString, action);
    QFETCH(QString, elsewhere);
    const TestType* liver = type_of("SB");
    add({liver, "SB0403120001", "张三", "内科", "李医生", "男", "2004-03-12 09:00:00", "", {{"总蛋白", "60", "60", "80"}}});
    add({liver, "SB0403120002", "李四", "内科", "李医生", "男", "2004-03-12 10:00:00", "", {{"总蛋白", "61", "60", "80"}}});
    add({liver, "SB0403120003", "王五", "内科", "李医生", "男", "2004-03-12 11:00:00", "", {{"总蛋白", "62", "60", "80"}}});
    QWidget* w = open();
    test::pick(test::find<QComboBox>(w, "A_Bmmc"), "内科");
    test::click(w, "CMd_SEARch");
    grid::Grid* list = grid_of(w, "TDBGrid3");
    grid::Grid* rows = grid_of(w, "TDBGrid1");
    QCOMPARE(test::column_of(list, 1), QStringList({"李四", "王五", "张三"}));
    pick(w, "SB0403120003");
    // What the user sees: the sheet's number, its diagnosis and results, the list's entry marked.
    const auto shown = [&] {
        return QStringList{text(w, 0)->text(), text(w, 5)->text(), test::column_of(rows, 3).join(','),
                           test::current_text(list, 0)};
    };

    test::OtherStation other(f.database_path());
    if (elsewhere == "deleted") {
        other.exec("DELETE FROM sh_ggjy_B WHERE jydh = 'SB0403120003'");
        other.exec("DELETE FROM sh_ggjy_h WHERE jydh = 'SB0403120003'");
        other.exec("DELETE FROM hz_sftj_rpt WHERE jydh = 'SB0403120003'");
    } else {
        other.exec("UPDATE sh_ggjy_h SET lczd = '肝炎' WHERE jydh = 'SB0403120003'");
        other.exec("UPDATE sh_ggjy_B SET cdz = '66' WHERE jydh = 'SB0403120003'");
    }
    if (action == "Cmddelete") test::answer_next_message(Answer::Yes);
    const int said = test::messages().size();
    test::click(w, action);
    // 删除 asks first.
    QCOMPARE(test::messages().size(), said + 1 + int(action == "Cmddelete"));
    QVERIFY2(test::last_message().endsWith("记录已被其他用户修改或删除，已重新读取。"), qPrintable(test::last_message()));
    QVERIFY(report::seam::shown().isEmpty());
    QCOMPARE(other.rows("SELECT count(*) FROM sh_ggjy_h"), QStringList{elsewhere == "deleted" ? "2" : "3"});
    if (elsewhere == "corrected") {
        QCOMPARE(test::column_of(list, 1), QStringList({"李四", "王五", "张三"}));
        QCOMPARE(shown(), QStringList({"SB0403120003", "肝炎", "66", "SB0403120003"}));
        return;
    }
    QCOMPARE(test::column_of(list, 1), QStringList({"李四", "张三"}));
    QCOMPARE(shown(), QStringList({"", "", "", "-"}));
    test::click(w, "CmdPrint");
    QVERIFY(report::seam::shown().isEmpty());
}

void TstRecordQuery::a_delete_moves_on_to_the_entry_that_now_follows_data() {
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("entered");     // a sheet another station enters meanwhile
    QTest::addColumn<QString>("gone");        // a sheet another station deletes meanwhile, with its copy
    QTest::addColumn<QStringList>("listed");  // the list after the 删除
    QTest::addColumn<QString>("current");     // the sheet shown then; empty: none
    QTest::newRow("a sheet entered before it elsewhere")
        << "SB0403120002" << "阿明" << "" << QStringList({"阿明", "李四", "赵六"}) << "SB0403120003";
    QTest::newRow("the sheet after it deleted elsewhere")
        << "SB0403120002" << "" << "SB0403120003" << QStringList({"李四"}) << "SB0403120001";
    QTest::newRow("the last") << "SB0403120003" << "" << "" << QStringList({"李四", "张三"}) << "SB0403120001";
    QTest::newRow("the last, a sheet entered before it elsewhere")
        << "SB0403120003" << "阿明" << "" << QStringList({"阿明", "李四", "张三"}) << "SB0403120004";
    QTest::newRow("the last one left") << "SB0403120002" << "" << "SB0403120001,SB0403120003" << QStringList() << "";
}

// Three liver sheets of one ward listed by name (李四 1, 张三 2, 赵六 3), one picked. Another station
// enters a sheet whose patient sorts first, or deletes sheets. 删除 of the one picked, answered Yes,
// deletes it, and the list is read again (the new sheet copied into it): the entry that followed
// the deleted one in the list as it now stands is current, its sheet shown, or the first where it
// was the last; where none is left, none, and 打印 says there is nothing to print.
void TstRecordQuery::a_delete_moves_on_to_the_entry_that_now_follows() {
    QFETCH(QString, deleted);
    QFETCH(QString, entered);
    QFETCH(QString, gone);
    QFETCH(QStringList, listed);
    QFETCH(QString, current);
    QWidget* w = open_on_three_sheets_of_one_ward();
    grid::Grid* list = grid_of(w, "TDBGrid3");
    QCOMPARE(test::column_of(list, 1), QStringList({"李四", "张三", "赵六"}));
    pick(w, deleted);
    // What the user sees: the sheet's number and its result, the list's entry marked.
    const auto shown = [&] {
        return QStringList{text(w, 0)->text(), test::column_of(grid_of(w, "TDBGrid1"), 3).join(','),
                           test::current_text(list, 0)};
    };
    const auto sheet = [](const QString& jydh) {
        return jydh.isEmpty() ? QStringList{"", "", "-"} : QStringList{jydh, "6" + jydh.right(1), jydh};
    };

    test::OtherStation other(f.database_path());
    if (!entered.isEmpty()) {
        other.exec("INSERT INTO sh_ggjy_h (jydh, jyxm_ms, hzxm, xb, bmmc, sjys, bgrq) "
                   "VALUES ('SB0403120004', '肝功检验', ?, '男', '内科', '李医生', '2004-03-12 12:00:00')",
                   {entered});
        other.exec("INSERT INTO sh_ggjy_B (jydh, xc, jyxm, cdz) VALUES ('SB0403120004', 1, '总蛋白', '64')");
    }
    for (const QString& jydh : gone.split(',', Qt::SkipEmptyParts)) {
        other.exec("DELETE FROM sh_ggjy_B WHERE jydh = ?", {jydh});
        other.exec("DELETE FROM sh_ggjy_h WHERE jydh = ?", {jydh});
        other.exec("DELETE FROM hz_sftj_rpt WHERE jydh = ?", {jydh});
    }

    const int said = test::messages().size();
    test::answer_next_message(Answer::Yes);
    test::click(w, "Cmddelete");
    QCOMPARE(test::messages().size(), said + 2);  // the question, then the number deleted
    QCOMPARE(test::last_message(), deleted);
    QCOMPARE(f.scalar("SELECT count(*) FROM sh_ggjy_h WHERE jydh = ?", {deleted}), QString("0"));
    QCOMPARE(f.scalar("SELECT count(*) FROM hz_sftj_rpt WHERE jydh = ?", {deleted}), QString("0"));
    QCOMPARE(test::column_of(list, 1), listed);
    QCOMPARE(shown(), sheet(current));
    if (!current.isEmpty()) return;
    test::click(w, "CmdPrint");
    QCOMPARE(test::last_message(), kNoRecord);
    QCOMPARE(test::messages().last().icon, dialogs::Icon::Critical);
    QVERIFY(report::seam::shown().isEmpty());
}

// Three liver sheets of one ward listed by name (李四 1, 张三 2, 赵六 3), 张三's picked. Another
// station holds the file's write lock past the wait: 删除, answered Yes, says the file is busy and
// deletes nothing, and the window stays on 张三's sheet, its entry marked. Once the lock is let go,
// 删除 deletes that sheet with its rows and copy, and moves on to 赵六's.
void TstRecordQuery::a_delete_refused_while_another_station_writes_keeps_the_sheet_shown() {
    QWidget* w = open_on_three_sheets_of_one_ward();
    grid::Grid* list = grid_of(w, "TDBGrid3");
    pick(w, "SB0403120002");
    // What the user sees: the sheet's number, its patient and its result, the list's entry marked.
    const auto shown = [&] {
        return QStringList{text(w, 0)->text(), text(w, 1)->text(), test::column_of(grid_of(w, "TDBGrid1"), 3).join(','),
                           test::current_text(list, 0)};
    };
    const QStringList zhang{"SB0403120002", "张三", "62", "SB0403120002"};
    QCOMPARE(shown(), zhang);

    test::OtherStation other(f.database_path());
    test::give_up_at_once_when_locked();
    const QStringList file = other.whole_file();
    other.hold_write_lock();
    const int said = test::messages().size();
    test::answer_next_message(Answer::Yes);
    test::click(w, "Cmddelete");
    QCOMPARE(test::messages().size(), said + 2);  // the question, then the refusal
    QCOMPARE(test::last_message(), QString("数据库正忙（其他工作站正在写入或恢复数据库），请稍后再试。"));
    other.release();
    QCOMPARE(other.whole_file(), file);
    QCOMPARE(test::column_of(list, 1), QStringList({"李四", "张三", "赵六"}));
    QCOMPARE(shown(), zhang);

    test::answer_next_message(Answer::Yes);
    test::click(w, "Cmddelete");
    QCOMPARE(test::messages().size(), said + 4);  // the question, then the number deleted
    QCOMPARE(test::last_message(), QString("SB0403120002"));
    QCOMPARE(f.column("SELECT jydh FROM sh_ggjy_h ORDER BY jydh"), QStringList({"SB0403120001", "SB0403120003"}));
    QCOMPARE(f.scalar("SELECT count(*) FROM sh_ggjy_B WHERE jydh = 'SB0403120002'"), QString("0"));
    QCOMPARE(f.scalar("SELECT count(*) FROM hz_sftj_rpt WHERE jydh = 'SB0403120002'"), QString("0"));
    QCOMPARE(test::column_of(list, 1), QStringList({"李四", "赵六"}));
    QCOMPARE(shown(), QStringList({"SB0403120003", "赵六", "63", "SB0403120003"}));
}

// Every source set down to be compared whole, sheets never copied among them (as another
// station's 恢复 of an older backup leaves the file) while the window shows a sheet: its 删除,
// 修改 then 确认, and 打印 each write in a transaction that holds no comparison; the comparison
// runs in transactions of its own, before or after, and the list then holds every sheet.
void TstRecordQuery::the_comparison_never_runs_inside_a_windows_write_data() {
    QTest::addColumn<QString>("action");
    for (const char* action : {"删除", "修改 then 确认", "打印"}) QTest::newRow(action) << QString(action);
}

void TstRecordQuery::the_comparison_never_runs_inside_a_windows_write() {
    QFETCH(QString, action);
    QWidget* w = open_on_three_sheets_of_one_ward();
    pick(w, "SB0403120002");
    const TestType* liver = type_of("SB");
    QStringList never_copied;
    for (int i = 1; i <= 300; ++i) {
        never_copied << QString("SB04031301%1").arg(i, 2, 10, QChar('0'));
        add({liver, never_copied.last(), "王五", "内科", "李医生", "男", "2004-03-13 09:00:00", "", {{"总蛋白", "70", "60", "80"}}},
            false);
    }
    f.exec("DELETE FROM consolidation_pending");
    for (const TestType* source : copy_sources(Consolidated::General))
        f.exec("INSERT OR REPLACE INTO consolidation_sweep (tbl, source, done_to) VALUES ('hz_sftj_rpt', ?, '')",
               {source->header_table.text()});

    test::StatementLog log;
    if (action == "删除") {
        test::answer_next_message(Answer::Yes);
        test::click(w, "Cmddelete");
        QCOMPARE(test::last_message(), QString("SB0403120002"));
        QCOMPARE(f.scalar("SELECT count(*) FROM sh_ggjy_h WHERE jydh = 'SB0403120002'"), QString("0"));
    } else if (action == "修改 then 确认") {
        test::click(w, "Cmdedit");
        test::type(text(w, 1), "钱七");
        test::click(w, "CmdOK");
        QVERIFY2(test::messages().isEmpty(), qPrintable(test::last_message()));
        QCOMPARE(f.scalar("SELECT hzxm FROM sh_ggjy_h WHERE jydh = 'SB0403120002'"), QString("钱七"));
    } else {
        test::click(w, "CmdPrint");
        QCOMPARE(report::seam::shown().size(), 1);
    }

    // The statements in the transactions they ran in, by BEGIN and COMMIT or ROLLBACK.
    QList<QStringList> transactions;
    bool open_now = false;
    for (const QString& sql : log.statements()) {
        const QString word = sql.trimmed().section(' ', 0, 0).toUpper();
        if (word == "BEGIN") {
            transactions << QStringList();
            open_now = true;
        } else if (word == "COMMIT" || word == "ROLLBACK" || word == "END") {
            open_now = false;
        } else if (open_now) {
            transactions.last() << sql;
        }
    }
    const QRegularExpression comparison("consolidation_sweep|INSERT INTO hz_sftj_rpt", QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression window_write(
        QString("^\\s*(DELETE FROM|UPDATE|INSERT INTO)\\s+\"?(%1|%2)\\b").arg(liver->header_table.text(), liver->result_table.text()),
        QRegularExpression::CaseInsensitiveOption);
    int writes = 0;
    int comparisons = 0;
    for (const QStringList& t : std::as_const(transactions)) {
        const bool writes_sheet = std::any_of(t.cbegin(), t.cend(), [&](const QString& sql) { return window_write.match(sql).hasMatch(); });
        const bool compares = std::any_of(t.cbegin(), t.cend(), [&](const QString& sql) { return comparison.match(sql).hasMatch(); });
        QVERIFY2(!(writes_sheet && compares), qPrintable(t.join("\n")));
        writes += writes_sheet;
        comparisons += compares;
    }
    QCOMPARE(writes > 0, action != "打印");
    if (action == "删除") {
        // Compared, in runs, the sheets never copied listed after the deletion.
        QVERIFY(comparisons > 1);
        QCOMPARE(f.count_rows("consolidation_sweep"), 0);
        for (const QString& jydh : std::as_const(never_copied))
            QCOMPARE(f.scalar("SELECT count(*) FROM hz_sftj_rpt WHERE jydh = ?", {jydh}), QString("1"));
    }
}

QTEST_MAIN(TstRecordQuery)
#include "tst_record_query.moc"

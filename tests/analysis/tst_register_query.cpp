#include "analysis/consolidation.h"
#include "analysis/register_query_catalogue.h"
#include "analysis/register_query_store.h"
#include "app/window_catalogue.h"
#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "statement_log.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "other_station.h"
#include "platform/grid/grid_view.h"
#include "platform/report/layout.h"
#include "platform/report/preview.h"
#include "platform/report/registry.h"
#include "platform/windows/button_keys.h"
#include "platform/windows/windows.h"
#include "reports/register_reports.h"
#include "session_fixture.h"
#include "test_db.h"
#include "ui_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace vellidor;
using dialogs::Answer;

namespace {

const QString kCustom = QStringLiteral("SH_ZDyjY_CX");
const QString kImmunology = QStringLiteral("MY_ZdYjY_CX");
const QString kCulture = QStringLiteral("VS_ZdYJy_CX");
const QString kPathology = QStringLiteral("QT_BLZD_CxTjB");

grid::Grid* grid_of(QWidget* w, const char* name) { return test::find<grid::Grid>(w, name); }
QLineEdit* text(QWidget* w, int i) { return test::find<QLineEdit>(w, QString("Text1_%1").arg(i)); }
QPushButton* button(QWidget* w, const char* name) { return test::find<QPushButton>(w, name); }
using test::key;
using test::keys;

QStringList printed(const char* element) {
    QStringList out;
    for (const report::Page& p : report::seam::shown().last().document.pages) out << p.texts_of(element);
    return out;
}

}  // namespace

// The record queries of the user-defined tests, the culture and secretion registers and the
// pathology register, worked as a user does.
class TstRegisterQuery : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    void custom_sheet(const QString& jydh, const QString& patient, const QString& bgrq, const QString& prt = {}) {
        f.exec("INSERT INTO qt_zdy_h (jydh, jyxm_ms, hzxm, bmmc, sjys, xb, blh, bgrq, prt) "
               "VALUES (?, '微量元素', ?, '内科', '李医生', '男', '12', ?, ?)",
               {jydh, patient, bgrq, prt});
        for (int xc = 1; xc <= 2; ++xc)
            f.exec("INSERT INTO qt_zdy_b (jydh, xc, jyxm, cdz, bz_st, bz_en) VALUES (?, ?, ?, '5', '3', '10')",
                   {jydh, xc, QString("元素%1").arg(xc)});
    }
    void register_row(const QString& table, const QString& jydh, const QString& bgrq) {
        f.exec(QString("INSERT INTO %1 (jydh, jyxm_ms, hzxm, bmmc, sjys, xb, bgrq, btmc, jyjg) "
                       "VALUES (?, '白带常规', '王芳', '妇科', '赵医生', '女', ?, '分泌物检验报告单', '未见异常')")
                   .arg(table),
               {jydh, bgrq});
    }
    void pathology(const QString& jydh, const QString& unit, const QVariant& doctor, const QString& bgrq) {
        f.exec("INSERT INTO Qt_BLZD_DjB (jydh, hzxm, xb, sjdw, sjys, jyjg, bgrq) VALUES (?, '陈一', '男', ?, ?, '慢性炎症', ?)",
               {jydh, unit, doctor, bgrq});
    }
    // The five record queries of one record each: the window, the register option, the header
    // table, the result rows' table (none for a one-table register) and the bed number's box.
    static void add_members() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("bed");
    }
    static QList<QList<QString>> members() {
        return {{"custom", kCustom, "", "qt_zdy_h", "qt_zdy_b", "Text1_4"},
                {"immunology", kImmunology, "", "MY_Zdy_JYH", "MY_Zdy_JYB", "Text1_4"},
                {"secretion", kCulture, "Option1", "VS_FmW_JYdjb", "", "Text1_4"},
                {"culture", kCulture, "Option2", "qt_Zdy_JyH", "", "Text1_4"},
                {"pathology", kPathology, "", "Qt_BLZD_DjB", "", "Text1_5"}};
    }
    // The columns of add_members and a row for each member.
    static void add_member_rows() {
        add_members();
        for (const QList<QString>& m : members()) QTest::newRow(qPrintable(m[0])) << m[1] << m[2] << m[3] << m[4] << m[5];
    }
    // A record of a member, its result a text of the register or the first of two result rows.
    void member_record(const QString& header, const QString& rows, const QString& jydh, const QString& patient,
                       const QString& bed, const QString& bgrq, const QString& result, test::OtherStation* other = nullptr) {
        const auto exec = [&](const QString& sql, const QVariantList& params) {
            if (other) other->exec(sql, params);
            else f.exec(sql, params);
        };
        if (rows.isEmpty()) {
            exec(QString("INSERT INTO %1 (jydh, hzxm, sjys, bch, bgrq, jyjg) VALUES (?, ?, '赵医生', ?, ?, ?)").arg(header),
                 {jydh, patient, bed, bgrq, result});
            return;
        }
        exec(QString("INSERT INTO %1 (jydh, hzxm, sjys, bch, bgrq) VALUES (?, ?, '赵医生', ?, ?)").arg(header),
             {jydh, patient, bed, bgrq});
        for (int xc = 1; xc <= 2; ++xc)
            exec(QString("INSERT INTO %1 (jydh, xc, jyxm, cdz) VALUES (?, ?, ?, ?)").arg(rows),
                 {jydh, xc, QString("项目%1").arg(xc), result});
    }
    // The record's result as shown: the register's result box, or the first result row.
    static QString shown_result(QWidget* w, const QString& rows) {
        if (rows.isEmpty()) return test::find<QPlainTextEdit>(w, "Text1_8")->toPlainText();
        return test::row_count(grid_of(w, "TDBGrid1")) ? test::cell_text(grid_of(w, "TDBGrid1"), 0, 3) : QString();
    }
    static void type_result(QWidget* w, const QString& rows, const QString& result) {
        if (rows.isEmpty()) test::type(test::find<QPlainTextEdit>(w, "Text1_8"), result);
        else test::type_cell(grid_of(w, "TDBGrid1"), 0, 3, result);
    }
    QWidget* open(const QString& name, QDate from = QDate(2004, 1, 1), QDate to = QDate(2004, 12, 31)) {
        QWidget* w = test::open(name);
        test::find<QDateEdit>(w, "DTP_AS")->setDate(from);
        test::find<QDateEdit>(w, "DTP_Ae")->setDate(to);
        return w;
    }
    // The member's window on the records stored, 张三's picked and 修改 pressed; without_log: the
    // records read from a file that keeps no deletion log (as one written before the program kept
    // one), where only what a record holds tells whether it is still the one read.
    QWidget* correct_zhang_san(const QString& window, const QString& option, bool without_log = false) {
        QWidget* w = open(window);
        if (!option.isEmpty()) test::click(w, option);
        if (without_log) test::remove_deletion_log(f.conn());
        test::click(w, "CMd_SEARch");
        grid::Grid* list = grid_of(w, "TDBGrid3");
        test::click_cell(list, int(test::column_of(list, 1).indexOf("张三")), 0);
        test::click(w, "Cmdedit");
        return w;
    }
    // Another station deletes record X0002 and enters 王五's under its number, taking its rowid.
    void replace_x0002(test::OtherStation& other, const QString& header, const QString& rows) {
        const QString rowid = QString("SELECT rowid FROM %1 WHERE jydh = 'X0002'").arg(header);
        const QStringList before = other.rows(rowid);
        other.exec(QString("DELETE FROM %1 WHERE jydh = 'X0002'").arg(header));
        if (!rows.isEmpty()) other.exec(QString("DELETE FROM %1 WHERE jydh = 'X0002'").arg(rows));
        member_record(header, rows, "X0002", "王五", "床3", "2004-03-12 10:00:00", "6", &other);
        QCOMPARE(other.rows(rowid), before);
    }

private slots:
    void initTestCase() {
        app::register_all_windows();
        reports::register_report_designers();
        // Stand-ins for the register designers where they are not there yet: a page header
        // with the labels the queries set.
        for (const char* name : {"QT_ZdY_TSJY_Rpt", "Qt_BLzd_Rpt"}) {
            if (report::is_designer_registered(name)) continue;
            report::register_designer(name, [] {
                report::Layout l;
                l.page_header.height = 600;
                return l;
            });
        }
    }
    void init() {
        f.start();
        session::shared().granted_rights = {"t37", "t38", "t40", "t44"};
        report::seam::clear();
        f.exec("INSERT INTO sys_bmsz (bmmc, sjbm) VALUES ('内科', '无')");
        f.exec("INSERT INTO sys_sjys (bmmc, ysmc) VALUES ('内科', '李医生')");
    }
    void cleanup() { f.finish(); }

    void windows_open_under_their_rights();
    void custom_search_spans_months_and_binds_names();
    void custom_correction_and_delete();
    void key_and_printed_mark_are_read_only();
    void custom_reprint_takes_the_kind_title();
    void culture_finds_the_end_days_afternoon();
    void culture_kind_switch_is_locked_while_editing();
    void pathology_statistics_count_per_unit();
    void pathology_reprint_marks_printed();
    void patients_saved_since_any_copy_are_offered_data();
    void patients_saved_since_any_copy_are_offered();
    void pick_lists_take_only_a_ward_column();
    void failed_correction_lands_nothing_and_stays_open();
    void a_correction_is_typed_from_the_keyboard();
    void enter_moves_on_through_the_record_panel();
    void enter_walks_the_custom_panel_into_the_results_and_on_to_confirm();
    void the_printed_right_reads_the_mark_of_the_record_read_data();
    void the_printed_right_reads_the_mark_of_the_record_read();
    void the_printed_right_reads_the_kind_searched_in();
    void delete_takes_the_one_record_of_a_repeated_number_data();
    void delete_takes_the_one_record_of_a_repeated_number();
    void delete_leaves_a_record_that_took_over_the_rowid_data();
    void delete_leaves_a_record_that_took_over_the_rowid();
    void delete_of_a_sheet_takes_only_the_sheet_shown_data();
    void delete_of_a_sheet_takes_only_the_sheet_shown();
    void print_acts_on_the_record_read_or_on_none_data();
    void print_acts_on_the_record_read_or_on_none();
    void a_sheet_replaced_right_after_its_check_is_not_printed_data();
    void a_sheet_replaced_right_after_its_check_is_not_printed();
    void a_correction_of_a_record_changed_elsewhere_keeps_what_was_typed_data();
    void a_correction_of_a_record_changed_elsewhere_keeps_what_was_typed();
    void a_correction_of_a_record_deleted_elsewhere_is_refused_once_data();
    void a_correction_of_a_record_deleted_elsewhere_is_refused_once();
    void a_correction_shows_a_row_another_station_changed_meanwhile_data();
    void a_correction_shows_a_row_another_station_changed_meanwhile();
    void print_while_correcting_writes_no_typing_data();
    void print_while_correcting_writes_no_typing();
    void a_refused_print_leaves_the_correction_on_the_record_read_data();
    void a_refused_print_leaves_the_correction_on_the_record_read();
    void edit_after_a_saved_correction_opens_the_record_shown_data();
    void edit_after_a_saved_correction_opens_the_record_shown();
    void a_refusal_leaves_the_window_on_the_record_it_showed_data();
    void a_refusal_leaves_the_window_on_the_record_it_showed();
    void a_mark_kept_out_by_a_busy_file_says_the_record_is_not_marked_data();
    void a_mark_kept_out_by_a_busy_file_says_the_record_is_not_marked();
    void a_delete_moves_on_to_the_record_that_now_follows_data();
    void a_delete_moves_on_to_the_record_that_now_follows();
};

void TstRegisterQuery::windows_open_under_their_rights() {
    session::shared().granted_rights.clear();
    for (const QString& name : {kCustom, kImmunology, kCulture, kPathology}) QVERIFY(!windows::open_window(name, false));
    session::shared().granted_rights = {"t37", "t38", "t40", "t44"};
    QCOMPARE(test::open(kCustom)->windowTitle(), QString("生化_自定义检验查询"));
    QCOMPARE(test::open(kImmunology)->windowTitle(), QString("免疫自定义检验查询"));
    QCOMPARE(test::open(kCulture)->windowTitle(), QString("微生物—自定义检验项目查询"));
    QCOMPARE(test::open(kPathology)->windowTitle(), QString("病理诊断查询统计表"));
}

void TstRegisterQuery::custom_search_spans_months_and_binds_names() {
    custom_sheet("ZB0401310001", "张三", "2004-01-31 23:00:00");
    custom_sheet("ZB0402010001", "张三", "2004-02-01 00:00:00");
    custom_sheet("ZB0403310001", "张三", "2004-03-31 23:59:59");
    custom_sheet("ZB0403150001", "O'Neil", "2004-03-15 10:00:00");
    QWidget* w = open(kCustom, QDate(2004, 2, 1), QDate(2004, 3, 31));
    test::click(w, "CMd_SEARch");
    QCOMPARE(test::column_of(grid_of(w, "TDBGrid3"), 0), QStringList({"ZB0402010001", "ZB0403150001", "ZB0403310001"}));
    test::type(test::find<QComboBox>(w, "A_Hzxm"), "O'Neil");
    test::click(w, "CMd_SEARch");
    QCOMPARE(test::column_of(grid_of(w, "TDBGrid3"), 0), QStringList({"ZB0403150001"}));
    QCOMPARE(test::row_count(grid_of(w, "TDBGrid1")), 2);
}

void TstRegisterQuery::custom_correction_and_delete() {
    custom_sheet("ZB0403120001", "张三", "2004-03-12 09:00:00");
    custom_sheet("ZB0403130001", "张三", "2004-03-13 09:00:00");
    analysis::refresh_consolidated_records(f.conn(), Consolidated::General);
    QWidget* w = open(kCustom);
    test::click(w, "CMd_SEARch");
    test::click(w, "Cmdedit");
    test::type(text(w, 1), "张叁");
    test::type_cell(grid_of(w, "TDBGrid1"), 0, 3, "7");
    QVERIFY(!grid_of(w, "TDBGrid3")->isEnabled());
    test::click(w, "CmdOK");
    QCOMPARE(f.scalar("SELECT hzxm FROM qt_zdy_h WHERE jydh = 'ZB0403120001'"), QString("张叁"));
    QCOMPARE(f.scalar("SELECT cdz FROM qt_zdy_b WHERE jydh = 'ZB0403120001' AND xc = 1"), QString("7"));
    // The case number is stored as it was: nothing shown writes back.
    QCOMPARE(f.scalar("SELECT blh FROM qt_zdy_h WHERE jydh = 'ZB0403120001'"), QString("12"));

    test::answer_next_message(Answer::Yes);
    test::click(w, "Cmddelete");
    QCOMPARE(test::last_message(), QString("ZB0403120001"));
    QCOMPARE(f.column("SELECT jydh FROM qt_zdy_h"), QStringList({"ZB0403130001"}));
    QCOMPARE(f.column("SELECT DISTINCT jydh FROM qt_zdy_b"), QStringList({"ZB0403130001"}));
    QCOMPARE(f.column("SELECT jydh FROM hz_sftj_rpt"), QStringList({"ZB0403130001"}));
    QCOMPARE(text(w, 0)->text(), QString("ZB0403130001"));

    session::shared().can_delete = false;
    test::answer_next_message(Answer::Yes);
    test::click(w, "Cmddelete");
    QCOMPARE(test::last_message(), QString("您没有删除检验记录的权限。"));
    QCOMPARE(f.count_rows("qt_zdy_h"), 1);
}

void TstRegisterQuery::key_and_printed_mark_are_read_only() {
    custom_sheet("ZB0403120001", "张三", "2004-03-12 09:00:00", "已印");
    session::shared().can_edit_printed = false;
    QWidget* w = open(kCustom);
    test::click(w, "CMd_SEARch");
    test::click(w, "Cmdedit");
    QCOMPARE(test::last_message(), QString("该检验单已印，您没有修改已印检验单的权限。"));
    QVERIFY(!button(w, "CmdOK")->isEnabled());
    session::shared().can_edit_printed = true;
    test::click(w, "Cmdedit");
    QVERIFY(button(w, "CmdOK")->isEnabled());
    QVERIFY(!text(w, 0)->isEnabled());
    QVERIFY(text(w, 7)->isReadOnly());
    QVERIFY(!text(w, 1)->isReadOnly());
}

void TstRegisterQuery::custom_reprint_takes_the_kind_title() {
    custom_sheet("ZB0403120001", "张三", "2004-03-12 09:00:00");
    f.exec("INSERT INTO SH_ZdY_XMSZ_H (xmmc, btmc) VALUES ('微量元素', '微量元素检验报告单')");
    QWidget* w = open(kCustom);
    test::click(w, "CMd_SEARch");
    test::click(w, "CmdPrint");
    QCOMPARE(report::seam::shown().size(), 1);
    QCOMPARE(report::seam::shown().last().designer, QString("SH_SHXL_JY_RPT"));
    QCOMPARE(printed("L_BT").first(), QString("微量元素检验报告单"));
    QCOMPARE(f.scalar("SELECT COALESCE(prt, '') FROM qt_zdy_h"), QString());
    // A sheet whose rows are gone is refused, not printed empty.
    f.exec("DELETE FROM qt_zdy_b");
    test::click(w, "CmdPrint");
    QCOMPARE(test::last_message(), QString("没有当前记录，不能打印！"));
    QCOMPARE(report::seam::shown().size(), 1);
}

void TstRegisterQuery::culture_finds_the_end_days_afternoon() {
    register_row("VS_FmW_JYdjb", "VY0403310001", "2004-03-31 15:30:00");
    register_row("VS_FmW_JYdjb", "VY0404010001", "2004-04-01 08:00:00");
    register_row("qt_Zdy_JyH", "VZ0403310001", "2004-03-31 16:00:00");
    analysis::refresh_consolidated_records(f.conn(), Consolidated::Microbiology);
    QWidget* w = open(kCulture, QDate(2004, 3, 1), QDate(2004, 3, 31));
    QVERIFY(test::find<QRadioButton>(w, "Option1")->isChecked());
    QCOMPARE(test::find<QLabel>(w, "Label1_14")->text(), QString("检验结果:"));
    test::click(w, "CMd_SEARch");
    QCOMPARE(test::column_of(grid_of(w, "TDBGrid3"), 0), QStringList({"VY0403310001"}));
    test::click(w, "Option2");
    QCOMPARE(test::find<QLabel>(w, "Label1_14")->text(), QString("培养结果:"));
    QCOMPARE(test::column_of(grid_of(w, "TDBGrid3"), 0), QStringList({"VZ0403310001"}));

    test::click(w, "CmdPrint");
    QCOMPARE(report::seam::shown().last().designer, QString("QT_ZdY_TSJY_Rpt"));
    test::answer_next_message(Answer::Yes);
    test::click(w, "Cmddelete");
    QCOMPARE(f.count_rows("qt_Zdy_JyH"), 0);
    QCOMPARE(f.column("SELECT jydh FROM vs_ZHTJ_RpT ORDER BY jydh"), QStringList({"VY0403310001", "VY0404010001"}));
}

void TstRegisterQuery::culture_kind_switch_is_locked_while_editing() {
    register_row("VS_FmW_JYdjb", "VY0403310001", "2004-03-31 15:30:00");
    QWidget* w = open(kCulture);
    test::click(w, "CMd_SEARch");
    test::click(w, "Cmdedit");
    QVERIFY(!test::find<QRadioButton>(w, "Option2")->isEnabled());
    test::type(text(w, 1), "王芬");
    test::click(w, "CmdOK");
    QVERIFY(test::find<QRadioButton>(w, "Option2")->isEnabled());
    QCOMPARE(f.scalar("SELECT hzxm FROM VS_FmW_JYdjb"), QString("王芬"));
}

void TstRegisterQuery::pathology_statistics_count_per_unit() {
    pathology("BL04030001", "一院", "李医生", "2004-03-01 09:00:00");
    pathology("BL04030002", "一院", "李医生", "2004-03-31 18:00:00");
    pathology("BL04030003", "一院", "王医生", "2004-03-10 09:00:00");
    pathology("BL04030004", "二院", QVariant(), "2004-03-11 09:00:00");
    pathology("BL04040001", "二院", "赵医生", "2004-04-01 00:00:00");
    QWidget* w = open(kPathology, QDate(2004, 3, 1), QDate(2004, 3, 31));
    test::click(w, "CMD_Tj");
    QCOMPARE(report::seam::shown().last().designer, QString("Qt_BLzD_TjB"));
    QCOMPARE(printed("L_BT").first(), QString("自2004/03/01至2004/03/31简明统计表"));
    QStringList units = printed("Field_unit");
    QStringList sums = printed("Sum_unit");
    QCOMPARE(units.size(), 2);
    QMap<QString, QString> per_unit;
    for (int i = 0; i < units.size(); ++i) per_unit[units[i].trimmed()] = sums[i].trimmed();
    QCOMPARE(per_unit.value("一院"), QString("3"));
    QCOMPARE(per_unit.value("二院"), QString("1"));
}

void TstRegisterQuery::pathology_reprint_marks_printed() {
    pathology("BL04030001", "一院", "李医生", "2004-03-01 09:00:00");
    QWidget* w = open(kPathology);
    test::click(w, "CMd_SEARch");
    test::click(w, "CmdPrint");
    QCOMPARE(report::seam::shown().last().designer, QString("Qt_BLzd_Rpt"));
    QCOMPARE(f.scalar("SELECT prt FROM Qt_BLZD_DjB"), QString("已印"));
    QCOMPARE(test::cell_text(grid_of(w, "TDBGrid3"), 0, 2), QString("已印"));
}

void TstRegisterQuery::patients_saved_since_any_copy_are_offered_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("jydh");
    QTest::newRow("biochemistry custom test") << kCustom << "qt_zdy_h" << "ZB0403120001";
    QTest::newRow("immunology custom test") << kImmunology << "MY_Zdy_JYH" << "ZM0403120001";
    QTest::newRow("secretion") << kCulture << "VS_FmW_JYdjb" << "VY0403120001";
    QTest::newRow("culture") << kCulture << "qt_Zdy_JyH" << "VZ0403120001";
}

void TstRegisterQuery::patients_saved_since_any_copy_are_offered() {
    QFETCH(QString, window);
    QFETCH(QString, table);
    QFETCH(QString, jydh);
    f.exec("INSERT INTO sys_bmsz (bmmc, sjbm) VALUES ('妇科', '无')");
    f.exec("INSERT INTO sys_sjys (bmmc, ysmc) VALUES ('妇科', '赵医生')");
    QWidget* w = open(window);
    // Another station saves a test while the window is open; no statistics window copies it.
    {
        db::Connection other(session::shared().conn_str);
        other.exec(QString("INSERT INTO %1 (jydh, jyxm_ms, hzxm, bmmc, sjys, xb, bgrq) "
                           "VALUES (?, '白带常规', '王芳', '妇科', '赵医生', '女', '2004-03-12 10:00:00')")
                       .arg(table),
                   {jydh});
    }
    test::pick(test::find<QComboBox>(w, "A_Bmmc"), "妇科");
    test::pick(test::find<QComboBox>(w, "A_Sjys"), "赵医生");
    auto* patients = test::find<QComboBox>(w, "A_Hzxm");
    QCOMPARE(patients->count(), 1);
    QCOMPARE(patients->itemText(0), QString("王芳"));
}

// The one column name a pick list takes from a member is its ward column, and only a register's
// ward column passes: anything else is refused before any statement is made from it.
void TstRegisterQuery::pick_lists_take_only_a_ward_column() {
    for (const analysis::RegisterQueryMember& m : analysis::register_query_members())
        analysis::RegisterQueryStore(f.conn(), m);
    for (const char* column : {"hzxm", "bmmc FROM wq_pass --", ""}) {
        analysis::RegisterQueryMember m = analysis::register_query_members().first();
        m.ward_column = QString::fromLatin1(column);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, analysis::RegisterQueryStore(f.conn(), m));
    }
}

// A correction whose rows the database refuses writes nothing, its record included, is reported
// once and stays to be saved again; until it is, the close box is refused.
void TstRegisterQuery::failed_correction_lands_nothing_and_stays_open() {
    custom_sheet("ZB0403120001", "张三", "2004-03-12 09:00:00");
    f.exec("CREATE TRIGGER no_rows BEFORE UPDATE ON qt_zdy_b BEGIN SELECT RAISE(ABORT, 'locked'); END");
    QWidget* w = open(kCustom);
    test::click(w, "CMd_SEARch");
    test::click(w, "Cmdedit");
    test::type(text(w, 1), "李四");
    test::type_cell(grid_of(w, "TDBGrid1"), 0, 3, "7");
    test::click(w, "CmdOK");
    QVERIFY(test::last_message().contains("locked"));
    QVERIFY(button(w, "CmdOK")->isEnabled());
    QCOMPARE(f.scalar("SELECT hzxm FROM qt_zdy_h"), QString("张三"));
    QCOMPARE(f.scalar("SELECT cdz FROM qt_zdy_b WHERE xc = 1"), QString("5"));
    QVERIFY(!w->close());

    f.exec("DROP TRIGGER no_rows");
    test::click(w, "CmdOK");
    QVERIFY(!button(w, "CmdOK")->isEnabled());
    QCOMPARE(f.scalar("SELECT hzxm FROM qt_zdy_h"), QString("李四"));
    QCOMPARE(f.scalar("SELECT cdz FROM qt_zdy_b WHERE xc = 1"), QString("7"));
    QVERIFY(w->close());
}

void TstRegisterQuery::the_printed_right_reads_the_mark_of_the_record_read_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("table");
    QTest::newRow("secretion") << kCulture << "Option1" << "VS_FmW_JYdjb";
    QTest::newRow("culture") << kCulture << "Option2" << "qt_Zdy_JyH";
    QTest::newRow("pathology") << kPathology << QString() << "Qt_BLZD_DjB";
}

// Two records share a number (typed numbers may repeat), the first unprinted, the second printed:
// a user without the right to correct printed records may correct the first and not the second.
// Then the first is deleted elsewhere and a printed record of another patient takes its rowid and
// number: 确认 writes nothing on it, nor refuses it as printed; the correction is refused as a
// record changed or deleted elsewhere.
void TstRegisterQuery::the_printed_right_reads_the_mark_of_the_record_read() {
    QFETCH(QString, window);
    QFETCH(QString, option);
    QFETCH(QString, table);
    session::shared().can_edit_printed = false;
    const QString insert =
        QString("INSERT INTO %1 (jydh, hzxm, sjys, bgrq, jyjg, prt) VALUES (?, ?, '赵医生', ?, '未见异常', ?)").arg(table);
    f.exec(insert, {"X0001", "王二", "2004-03-12 10:00:00", "已印"});
    f.exec(insert, {"X0001", "李一", "2004-03-12 11:00:00", QString()});
    QWidget* w = open(window);
    if (!option.isEmpty()) test::click(w, option);
    test::click(w, "CMd_SEARch");
    grid::Grid* list = grid_of(w, "TDBGrid3");
    const int printed_row = test::column_of(list, 1).indexOf("王二");
    const int unprinted_row = 1 - printed_row;
    test::click_cell(list, printed_row, 0);
    test::click(w, "Cmdedit");
    QCOMPARE(test::last_message(), QString("该检验单已印，您没有修改已印检验单的权限。"));
    QVERIFY(!button(w, "CmdOK")->isEnabled());

    test::click_cell(list, unprinted_row, 0);
    QCOMPARE(text(w, 1)->text(), QString("李一"));
    const int said = test::messages().size();
    test::click(w, "Cmdedit");
    QCOMPARE(test::messages().size(), said);
    QVERIFY(button(w, "CmdOK")->isEnabled());
    test::type(text(w, 1), "李壹");
    test::OtherStation other(f.database_path());
    other.exec(QString("DELETE FROM %1 WHERE hzxm = '李一'").arg(table));
    other.exec(insert, {"X0001", "赵六", "2004-03-12 11:00:00", "已印"});
    const QStringList file = other.whole_file();
    test::click(w, "CmdOK");
    QVERIFY2(test::last_message().contains("记录已被其他用户修改或删除"), qPrintable(test::last_message()));
    QCOMPARE(other.whole_file(), file);
    session::shared().can_edit_printed = true;
}

// The printed mark checked is read in the register the list was searched in, not in the one the
// option box names after a search was refused.
void TstRegisterQuery::the_printed_right_reads_the_kind_searched_in() {
    session::shared().can_edit_printed = false;
    register_row("VS_FmW_JYdjb", "VY0403120001", "2004-03-12 09:00:00");
    f.exec("UPDATE VS_FmW_JYdjb SET prt = '已印'");
    register_row("qt_Zdy_JyH", "VY0403120001", "2004-03-12 09:00:00");  // unprinted, the same number
    QWidget* w = open(kCulture);
    test::click(w, "Option1");
    test::click(w, "CMd_SEARch");
    QCOMPARE(test::row_count(grid_of(w, "TDBGrid3")), 1);
    // A start after the end: the search is refused and the list keeps the secretion records.
    test::find<QDateEdit>(w, "DTP_AS")->setDate(QDate(2005, 1, 1));
    test::click(w, "Option2");
    QCOMPARE(test::row_count(grid_of(w, "TDBGrid3")), 1);
    test::click(w, "Cmdedit");
    QCOMPARE(test::last_message(), QString("该检验单已印，您没有修改已印检验单的权限。"));
    QVERIFY(!button(w, "CmdOK")->isEnabled());
    session::shared().can_edit_printed = true;
}

void TstRegisterQuery::delete_takes_the_one_record_of_a_repeated_number_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("jydh");
    QTest::newRow("secretion") << "Option1" << "VS_FmW_JYdjb" << "VY0403120001";
    QTest::newRow("culture") << "Option2" << "qt_Zdy_JyH" << "VZ0403120001";
}

// A register's numbers may repeat (an older file holds such records): 删除 takes the record shown
// and no other; the number's copy is the one that stays, once the copies are brought up to date.
void TstRegisterQuery::delete_takes_the_one_record_of_a_repeated_number() {
    QFETCH(QString, option);
    QFETCH(QString, table);
    QFETCH(QString, jydh);
    for (const auto& [patient, bgrq] : {std::pair{"李一", "2004-03-12 09:00:00"}, std::pair{"王二", "2004-03-12 10:00:00"}})
        f.exec(QString("INSERT INTO %1 (jydh, jyxm_ms, hzxm, bmmc, sjys, xb, bgrq, btmc, jyjg) "
                       "VALUES (?, '白带常规', ?, '妇科', '赵医生', '女', ?, '报告单', '未见异常')")
                   .arg(table),
               {jydh, QString::fromUtf8(patient), QString::fromLatin1(bgrq)});
    analysis::refresh_consolidated_records(f.conn(), Consolidated::Microbiology);
    QWidget* w = open(kCulture);
    test::click(w, option);
    test::click(w, "CMd_SEARch");
    grid::Grid* list = grid_of(w, "TDBGrid3");
    QCOMPARE(test::column_of(list, 1), QStringList({"李一", "王二"}));
    test::click_cell(list, 1, 0);
    QCOMPARE(text(w, 1)->text(), QString("王二"));

    test::answer_next_message(Answer::Yes);
    test::click(w, "Cmddelete");
    QCOMPARE(test::last_message(), jydh);
    QCOMPARE(f.column(QString("SELECT jydh || ':' || hzxm FROM %1").arg(table)), QStringList({jydh + ":李一"}));
    QCOMPARE(test::column_of(list, 1), QStringList({"李一"}));
    QCOMPARE(text(w, 1)->text(), QString("李一"));
    analysis::refresh_consolidated_records(f.conn(), Consolidated::Microbiology);
    QCOMPARE(f.column("SELECT jydh || ':' || hzxm FROM vs_ZHTJ_RpT"), QStringList({jydh + ":李一"}));
}

void TstRegisterQuery::delete_leaves_a_record_that_took_over_the_rowid_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("table");
    QTest::newRow("secretion") << kCulture << "Option1" << "VS_FmW_JYdjb";
    QTest::newRow("culture") << kCulture << "Option2" << "qt_Zdy_JyH";
    QTest::newRow("pathology") << kPathology << QString() << "Qt_BLZD_DjB";
}

// The record shown is deleted at another station and a new record there takes its rowid: 删除
// here leaves that record and its copy alone, says the record changed, and lists what the file
// holds.
void TstRegisterQuery::delete_leaves_a_record_that_took_over_the_rowid() {
    QFETCH(QString, window);
    QFETCH(QString, option);
    QFETCH(QString, table);
    const QString insert = QString("INSERT INTO %1 (jydh, hzxm, sjys, bgrq, jyjg) VALUES (?, ?, '赵医生', ?, '未见异常')").arg(table);
    f.exec(insert, {"X0001", "李一", "2004-03-12 09:00:00"});
    f.exec(insert, {"X0002", "王二", "2004-03-12 10:00:00"});
    QWidget* w = open(window);
    if (!option.isEmpty()) test::click(w, option);
    test::click(w, "CMd_SEARch");
    grid::Grid* list = grid_of(w, "TDBGrid3");
    QCOMPARE(test::column_of(list, 0), QStringList({"X0001", "X0002"}));
    test::click_cell(list, 1, 0);
    QCOMPARE(text(w, 1)->text(), QString("王二"));

    test::OtherStation other(f.database_path());
    const QStringList rowid = other.rows(QString("SELECT rowid FROM %1 WHERE jydh = 'X0002'").arg(table));
    other.exec(QString("DELETE FROM %1 WHERE jydh = 'X0002'").arg(table));
    other.exec(insert, {"X0003", "王三", "2004-03-12 11:00:00"});
    other.exec("INSERT INTO vs_ZHTJ_RpT (jydh, hzxm) VALUES ('X0003', '王三')");
    QCOMPARE(other.rows(QString("SELECT rowid FROM %1 WHERE jydh = 'X0003'").arg(table)), rowid);

    test::answer_next_message(Answer::Yes);
    test::click(w, "Cmddelete");
    QVERIFY2(test::last_message().contains("记录已被其他用户修改或删除，已重新读取。"), qPrintable(test::last_message()));
    QCOMPARE(f.column(QString("SELECT jydh || ':' || hzxm FROM %1 ORDER BY jydh").arg(table)),
             QStringList({"X0001:李一", "X0003:王三"}));
    QVERIFY(f.column("SELECT jydh FROM vs_ZHTJ_RpT").contains("X0003"));
    QCOMPARE(test::column_of(list, 0), QStringList({"X0001", "X0003"}));
}

void TstRegisterQuery::delete_of_a_sheet_takes_only_the_sheet_shown_data() {
    QTest::addColumn<QString>("elsewhere");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QStringList>("left");
    // Deleted there and its number and rowid given to another patient's new sheet: that stays.
    QTest::newRow("number taken over") << "renumbered" << false << QStringList({"ZB0403120001:王五:2"});
    QTest::newRow("corrected") << "corrected" << false << QStringList({"ZB0403120001:张叁:2"});
    // Another station printing it is no reason to keep it.
    QTest::newRow("printed") << "printed" << true << QStringList();
}

// A sheet's 删除 in the register query removes the sheet the user sees, only while its header is
// stored as it was read; otherwise it says so and lists what the file holds.
void TstRegisterQuery::delete_of_a_sheet_takes_only_the_sheet_shown() {
    QFETCH(QString, elsewhere);
    QFETCH(bool, deleted);
    QFETCH(QStringList, left);
    custom_sheet("ZB0403120001", "张三", "2004-03-12 09:00:00");
    QWidget* w = open(kCustom);
    test::click(w, "CMd_SEARch");
    QCOMPARE(text(w, 1)->text(), QString("张三"));

    test::OtherStation other(f.database_path());
    if (elsewhere == "renumbered") {
        const QStringList rowid = other.rows("SELECT rowid FROM qt_zdy_h");
        other.exec("DELETE FROM qt_zdy_b");
        other.exec("DELETE FROM qt_zdy_h");
        other.exec("INSERT INTO qt_zdy_h (jydh, jyxm_ms, hzxm, bmmc, sjys, xb, blh, bgrq) "
                   "VALUES ('ZB0403120001', '微量元素', '王五', '外科', '王医生', '女', '7', '2004-03-12 11:00:00')");
        for (const char* xc : {"1", "2"})
            other.exec("INSERT INTO qt_zdy_b (jydh, xc, jyxm, cdz) VALUES ('ZB0403120001', ?, '元素', '6')", {QString(xc)});
        QCOMPARE(other.rows("SELECT rowid FROM qt_zdy_h"), rowid);
    } else if (elsewhere == "corrected") {
        other.exec("UPDATE qt_zdy_h SET hzxm = '张叁'");
    } else {
        other.exec("UPDATE qt_zdy_h SET prt = 'True'");
    }

    test::answer_next_message(Answer::Yes);
    test::click(w, "Cmddelete");
    if (deleted)
        QCOMPARE(test::last_message(), QString("ZB0403120001"));
    else
        QVERIFY2(test::last_message().contains("记录已被其他用户修改或删除，已重新读取。"), qPrintable(test::last_message()));
    QCOMPARE(f.column("SELECT h.jydh || ':' || h.hzxm || ':' || (SELECT COUNT(*) FROM qt_zdy_b b WHERE b.jydh = h.jydh) "
                      "FROM qt_zdy_h h"),
             left);
    QCOMPARE(test::column_of(grid_of(w, "TDBGrid3"), 0), deleted ? QStringList() : QStringList({"ZB0403120001"}));
}

void TstRegisterQuery::print_acts_on_the_record_read_or_on_none_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("rows");  // the result table, where the record has rows
    QTest::addColumn<QString>("elsewhere");
    const struct {
        const char* name;
        QString window, option, table, rows;
    } kinds[] = {{"custom sheet", kCustom, {}, "qt_zdy_h", "qt_zdy_b"},
                 {"secretion", kCulture, "Option1", "VS_FmW_JYdjb", {}},
                 {"pathology", kPathology, {}, "Qt_BLZD_DjB", {}}};
    for (const auto& k : kinds)
        for (const char* elsewhere : {"deleted, another record under its rowid and number", "corrected",
                                      "corrected out of the search", "printed"})
            QTest::addRow("%s, %s", k.name, elsewhere) << k.window << k.option << k.table << k.rows << QString(elsewhere);
    // The pathology record alone is marked printed: another station acts while its preview shows.
    for (const char* elsewhere : {"deleted while the preview shows, another record under its rowid and number",
                                  "corrected while the preview shows"})
        QTest::addRow("pathology, %s", elsewhere) << kPathology << QString() << "Qt_BLZD_DjB" << QString() << QString(elsewhere);
}

// 打印 prints the record read, as the file now holds it, or nothing: where another station deleted
// it and stored another patient's record under its rowid and number, the user is told, nothing is
// previewed or marked, and the list is read again, none shown in its place; a record corrected or
// printed there is printed
// as it now stands (the pathology register marking it), even where the correction takes it out of
// the patient searched for. Where the pathology record is deleted or corrected while its preview
// shows, its printed mark is refused: the user is told so under 打印, nothing is marked, and the
// list is read again.
void TstRegisterQuery::print_acts_on_the_record_read_or_on_none() {
    QFETCH(QString, window);
    QFETCH(QString, option);
    QFETCH(QString, table);
    QFETCH(QString, rows);
    QFETCH(QString, elsewhere);
    const QString jydh = "X0403120001";
    const QString insert = QString("INSERT INTO %1 (jydh, hzxm, bgrq) VALUES (?, ?, '2004-03-12 09:00:00')").arg(table);
    f.exec(insert, {jydh, "张三"});
    if (!rows.isEmpty())
        f.exec(QString("INSERT INTO %1 (jydh, xc, jyxm, cdz) VALUES (?, 1, '元素', '5')").arg(rows), {jydh});
    QWidget* w = open(window);
    if (!option.isEmpty()) test::click(w, option);
    if (elsewhere == "corrected out of the search") test::type(test::find<QComboBox>(w, "A_Hzxm"), "张三");
    test::click(w, "CMd_SEARch");
    QCOMPARE(text(w, 1)->text(), QString("张三"));

    test::OtherStation other(f.database_path());
    const bool gone = elsewhere.startsWith("deleted");
    QStringList file;
    const auto change = [&] {
        if (gone) {
            const QStringList rowid = other.rows(QString("SELECT rowid FROM %1").arg(table));
            if (!rows.isEmpty()) other.exec(QString("DELETE FROM %1").arg(rows));
            other.exec(QString("DELETE FROM %1").arg(table));
            other.exec(insert, {jydh, "王五"});
            if (!rows.isEmpty())
                other.exec(QString("INSERT INTO %1 (jydh, xc, jyxm, cdz) VALUES (?, 1, '元素', '9')").arg(rows), {jydh});
            QCOMPARE(other.rows(QString("SELECT rowid FROM %1").arg(table)), rowid);
        } else if (elsewhere.startsWith("corrected")) {
            other.exec(QString("UPDATE %1 SET hzxm = '张叁'").arg(table));
        } else {
            other.exec(QString("UPDATE %1 SET prt = '已印'").arg(table));
        }
        file = other.whole_file();
    };
    const int said = test::messages().size();
    const bool during_preview = elsewhere.contains("while the preview shows");
    QVERIFY(test::with_change_elsewhere(during_preview, change, [w] { test::click(w, "CmdPrint"); }));
    const QString marks = QString("SELECT hzxm || '|' || coalesce(prt, '') FROM %1").arg(table);
    if (during_preview) {
        // 张三's record as read was previewed; nothing is marked, the other record nor the correction.
        QCOMPARE(report::seam::shown().size(), 1);
        QVERIFY(report::seam::shown().last().document.pages.first().texts().contains("张三"));
        QCOMPARE(test::messages().size(), said + 1);
        QCOMPARE(test::last_message(), QString("打印\n记录已被其他用户修改或删除，没有标记为已印，已重新读取。"));
        QCOMPARE(other.whole_file(), file);
        QCOMPARE(other.rows(marks), QStringList{(gone ? "王五" : "张叁") + QString("|")});
        // The list read again: what the file holds now, the record printed as it now is, or none
        // in place of one gone, the other patient's record a record of its own.
        QCOMPARE(test::column_of(grid_of(w, "TDBGrid3"), 0), QStringList{jydh});
        QCOMPARE(test::column_of(grid_of(w, "TDBGrid3"), 1), QStringList{gone ? "王五" : "张叁"});
        QCOMPARE(text(w, 1)->text(), QString(gone ? "" : "张叁"));
        return;
    }
    if (gone) {
        QCOMPARE(test::messages().size(), said + 1);
        QVERIFY2(test::last_message().contains("记录已被其他用户修改或删除，已重新读取。"), qPrintable(test::last_message()));
        QVERIFY(report::seam::shown().isEmpty());
        QCOMPARE(other.whole_file(), file);
        // The list read again: what the file holds now, the other patient's record a record of its
        // own, none shown in place of the record gone.
        QCOMPARE(test::column_of(grid_of(w, "TDBGrid3"), 0), QStringList{jydh});
        QCOMPARE(test::column_of(grid_of(w, "TDBGrid3"), 1), QStringList{"王五"});
        QCOMPARE(text(w, 1)->text(), QString());
        return;
    }
    QCOMPARE(test::messages().size(), said);
    QCOMPARE(report::seam::shown().size(), 1);
    const QString name = elsewhere.startsWith("corrected") ? "张叁" : "张三";
    QCOMPARE(text(w, 1)->text(), name);
    const bool marked = window == kPathology || elsewhere == "printed";
    QCOMPARE(other.rows(marks), QStringList{name + "|" + (marked ? "已印" : "")});
}

void TstRegisterQuery::a_sheet_replaced_right_after_its_check_is_not_printed_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("rows");
    QTest::addRow("custom") << kCustom << "qt_zdy_h" << "qt_zdy_b";
    QTest::addRow("immunology") << kImmunology << "MY_Zdy_JYH" << "MY_Zdy_JYB";
}

// 打印 of a user-defined sheet: another station deletes 张三's sheet and stores 王五's under its
// number the moment the program has first read 张三's header again for the print. 王五's sheet is
// never laid out for it: the rows printed are read with the check that the sheet is the one read.
void TstRegisterQuery::a_sheet_replaced_right_after_its_check_is_not_printed() {
    QFETCH(QString, window);
    QFETCH(QString, header);
    QFETCH(QString, rows);
    const QString jydh = "ZB0403120001";
    member_record(header, rows, jydh, "张三", "床12", "2004-03-12 09:00:00", "5");
    QWidget* w = open(window);
    test::type(test::find<QComboBox>(w, "A_Hzxm"), "张三");
    test::click(w, "CMd_SEARch");
    QCOMPARE(text(w, 1)->text(), QString("张三"));

    test::OtherStation other(f.database_path());
    bool replaced = false;
    db::set_statement_tracer({.started = {}, .finished = [&](const char* sql, qint64) {
                                  if (replaced || !QString::fromUtf8(sql).contains(header, Qt::CaseInsensitive)) return;
                                  replaced = true;
                                  other.exec(QString("DELETE FROM %1").arg(rows));
                                  other.exec(QString("DELETE FROM %1").arg(header));
                                  member_record(header, rows, jydh, "王五", "床9", "2004-03-12 09:00:00", "9", &other);
                              }});
    test::click(w, "CmdPrint");
    db::set_statement_tracer({});
    QVERIFY(replaced);
    QVERIFY(report::seam::shown().isEmpty());
    QVERIFY2(test::last_message().contains("记录已被其他用户修改或删除，已重新读取。"), qPrintable(test::last_message()));
    QCOMPARE(other.rows(QString("SELECT hzxm || '|' || coalesce(prt, '') FROM %1").arg(header)), QStringList{"王五|"});
}

void TstRegisterQuery::a_correction_of_a_record_changed_elsewhere_keeps_what_was_typed_data() {
    add_members();
    QTest::addColumn<QString>("elsewhere");  // the other station's correction, %1 the header table
    QTest::addColumn<QString>("shown");      // name|bed after the refusal, and stored by the next 确认
    for (const QList<QString>& m : members()) {
        // Out of the search for 张三: still the record read.
        QTest::addRow("%s, the name corrected", qPrintable(m[0]))
            << m[1] << m[2] << m[3] << m[4] << m[5] << "UPDATE %1 SET hzxm = '张叁'" << "张叁|床12";
        // A column both changed shows the other station's.
        QTest::addRow("%s, the bed corrected", qPrintable(m[0]))
            << m[1] << m[2] << m[3] << m[4] << m[5] << "UPDATE %1 SET bch = '床19'" << "张三|床19";
    }
}

// 修改 of 张三's record found by his name, the bed and the result typed; another station corrects the
// same record. 确认 is refused once, the window still on the record in edit mode: the other
// station's columns show, and what was typed into the rest stays, to be stored by the next 确认.
void TstRegisterQuery::a_correction_of_a_record_changed_elsewhere_keeps_what_was_typed() {
    QFETCH(QString, window);
    QFETCH(QString, option);
    QFETCH(QString, header);
    QFETCH(QString, rows);
    QFETCH(QString, bed);
    QFETCH(QString, elsewhere);
    QFETCH(QString, shown);
    member_record(header, rows, "X0001", "张三", "床1", "2004-03-12 09:00:00", "5");
    QWidget* w = open(window);
    if (!option.isEmpty()) test::click(w, option);
    test::type(test::find<QComboBox>(w, "A_Hzxm"), "张三");
    test::click(w, "CMd_SEARch");
    QCOMPARE(test::column_of(grid_of(w, "TDBGrid3"), 1), QStringList{"张三"});
    test::click(w, "Cmdedit");
    auto* bed_box = test::find<QLineEdit>(w, bed);
    test::type(bed_box, "床12");
    type_result(w, rows, "7");
    test::OtherStation other(f.database_path());
    other.exec(elsewhere.arg(header));
    const QStringList file = other.whole_file();
    const int said = test::messages().size();

    test::click(w, "CmdOK");
    QCOMPARE(test::messages().size(), said + 1);
    QVERIFY2(test::last_message().contains("记录已被其他用户修改或删除，已重新读取。"), qPrintable(test::last_message()));
    QCOMPARE(other.whole_file(), file);
    QVERIFY(button(w, "CmdOK")->isEnabled());
    QCOMPARE(test::column_of(grid_of(w, "TDBGrid3"), 0), QStringList{"X0001"});
    QCOMPARE(text(w, 1)->text() + '|' + bed_box->text(), shown);
    QCOMPARE(shown_result(w, rows), QString("7"));

    test::click(w, "CmdOK");
    QCOMPARE(test::messages().size(), said + 1);
    QVERIFY(!button(w, "CmdOK")->isEnabled());
    QCOMPARE(other.rows(QString("SELECT hzxm || '|' || bch FROM %1").arg(header)), QStringList{shown});
    const QString result = rows.isEmpty() ? QString("SELECT jyjg FROM %1").arg(header)
                                          : QString("SELECT cdz FROM %1 WHERE xc = 1").arg(rows);
    QCOMPARE(other.rows(result), QStringList{"7"});
}

void TstRegisterQuery::a_correction_of_a_record_deleted_elsewhere_is_refused_once_data() {
    add_member_rows();
}

// 修改 of 张三's record, the bed and the result typed; another station deletes it and enters 王五's
// under its number (taking its rowid). 确认 is refused once: the correction ends, the list is read
// again, and nothing of 张三's record nor of the typing stays on screen: none is shown in its place.
void TstRegisterQuery::a_correction_of_a_record_deleted_elsewhere_is_refused_once() {
    QFETCH(QString, window);
    QFETCH(QString, option);
    QFETCH(QString, header);
    QFETCH(QString, rows);
    QFETCH(QString, bed);
    member_record(header, rows, "X0001", "李四", "床1", "2004-03-12 09:00:00", "5");
    member_record(header, rows, "X0002", "张三", "床2", "2004-03-12 10:00:00", "5");
    QWidget* w = correct_zhang_san(window, option);
    grid::Grid* list = grid_of(w, "TDBGrid3");
    QCOMPARE(text(w, 1)->text(), QString("张三"));
    auto* bed_box = test::find<QLineEdit>(w, bed);
    test::type(bed_box, "床12");
    type_result(w, rows, "66");
    test::OtherStation other(f.database_path());
    replace_x0002(other, header, rows);
    const QStringList file = other.whole_file();
    const int said = test::messages().size();

    test::click(w, "CmdOK");
    QCOMPARE(test::messages().size(), said + 1);
    QVERIFY2(test::last_message().contains("记录已被其他用户修改或删除，已重新读取。"), qPrintable(test::last_message()));
    QCOMPARE(other.whole_file(), file);
    QVERIFY(!button(w, "CmdOK")->isEnabled());
    // The list as the file holds it, 王五's record found without another 查询.
    QStringList names = test::column_of(list, 1);
    names.sort();
    QCOMPARE(names, QStringList({"李四", "王五"}));
    QCOMPARE(text(w, 1)->text(), QString());
    QCOMPARE(bed_box->text(), QString());
    QCOMPARE(shown_result(w, rows), QString());
    // 王五's record, picked, shows as stored, with its own rows.
    test::click_cell(list, int(test::column_of(list, 1).indexOf("王五")), 0);
    QCOMPARE(bed_box->text(), QString("床3"));
    QCOMPARE(shown_result(w, rows), QString("6"));
    if (!rows.isEmpty()) QCOMPARE(test::row_count(grid_of(w, "TDBGrid1")), 2);
    QVERIFY(w->close());
}

void TstRegisterQuery::a_correction_shows_a_row_another_station_changed_meanwhile_data() {
    add_members();
    for (const QList<QString>& m : members())
        if (!m[4].isEmpty()) QTest::newRow(qPrintable(m[0])) << m[1] << m[2] << m[3] << m[4] << m[5];
}

// 修改 of 张三's record, the bed and the first result typed; another station corrects the second
// result, which this correction leaves alone. 确认 stores without a word, and the window then shows
// the record as the file holds it: the typing and the other station's result.
void TstRegisterQuery::a_correction_shows_a_row_another_station_changed_meanwhile() {
    QFETCH(QString, window);
    QFETCH(QString, header);
    QFETCH(QString, rows);
    QFETCH(QString, bed);
    member_record(header, rows, "X0001", "张三", "床1", "2004-03-12 09:00:00", "6");
    QWidget* w = open(window);
    test::click(w, "CMd_SEARch");
    grid::Grid* results = grid_of(w, "TDBGrid1");
    QCOMPARE(test::column_of(results, 3), QStringList({"6", "6"}));
    test::click(w, "Cmdedit");
    auto* bed_box = test::find<QLineEdit>(w, bed);
    test::type(bed_box, "床12");
    type_result(w, rows, "66");
    test::OtherStation other(f.database_path());
    other.exec(QString("UPDATE %1 SET cdz = '9.9' WHERE xc = 2").arg(rows));

    test::click(w, "CmdOK");
    QCOMPARE(test::messages().size(), 0);
    QVERIFY(!button(w, "CmdOK")->isEnabled());
    QCOMPARE(other.rows(QString("SELECT bch FROM %1").arg(header)), QStringList{"床12"});
    QCOMPARE(other.rows(QString("SELECT cdz FROM %1 ORDER BY xc").arg(rows)), QStringList({"66", "9.9"}));
    QCOMPARE(bed_box->text(), QString("床12"));
    QCOMPARE(test::column_of(results, 3), QStringList({"66", "9.9"}));
}

void TstRegisterQuery::print_while_correcting_writes_no_typing_data() {
    add_members();
    QTest::addColumn<bool>("may_edit_printed");
    for (const QList<QString>& m : members())
        for (const bool right : {true, false})
            QTest::addRow("%s, %s", qPrintable(m[0]), right ? "may correct printed records" : "may not")
                << m[1] << m[2] << m[3] << m[4] << m[5] << right;
}

// 修改 of 张三's record, his bed typed over; 打印 while the correction is open previews the record as
// stored, and the pathology register writes its printed mark and nothing else. The typing stays in
// its box, the correction open on 张三's record; 确认 then decides it as any correction of a record
// printed meanwhile: stored, or refused to a user who may not correct printed records.
void TstRegisterQuery::print_while_correcting_writes_no_typing() {
    QFETCH(QString, window);
    QFETCH(QString, option);
    QFETCH(QString, header);
    QFETCH(QString, rows);
    QFETCH(QString, bed);
    QFETCH(bool, may_edit_printed);
    session::shared().can_edit_printed = may_edit_printed;
    member_record(header, rows, "X0001", "李四", "床1", "2004-03-12 09:00:00", "5");
    member_record(header, rows, "X0002", "张三", "床甲", "2004-03-12 10:00:00", "5");
    QWidget* w = correct_zhang_san(window, option);
    auto* bed_box = test::find<QLineEdit>(w, bed);
    test::type(bed_box, "床乙");
    test::OtherStation other(f.database_path());
    const QString stored = QString("SELECT hzxm || '|' || bch || '|' || coalesce(prt, '') FROM %1 ORDER BY jydh").arg(header);

    test::click(w, "CmdPrint");
    QCOMPARE(test::messages().size(), 0);
    QCOMPARE(report::seam::shown().size(), 1);
    QStringList texts;
    for (const report::Page& p : report::seam::shown().last().document.pages) texts << p.texts();
    QVERIFY2(texts.contains("床甲") && !texts.contains("床乙"), qPrintable(texts.join(',')));
    const bool marks = window == kPathology;
    QCOMPARE(other.rows(stored), QStringList({"李四|床1|", QString("张三|床甲|") + (marks ? "已印" : "")}));
    QVERIFY(button(w, "CmdOK")->isEnabled());
    QCOMPARE(text(w, 1)->text(), QString("张三"));
    QCOMPARE(bed_box->text(), QString("床乙"));

    test::click(w, "CmdOK");
    QVERIFY(!button(w, "CmdOK")->isEnabled());
    const bool refused = marks && !may_edit_printed;
    if (refused) {
        QCOMPARE(test::messages().size(), 1);
        QCOMPARE(test::last_message(), QString("该检验单已印，您没有修改已印检验单的权限。"));
    } else {
        QCOMPARE(test::messages().size(), 0);
    }
    const QString mark = marks ? "已印" : "";
    QCOMPARE(other.rows(stored), QStringList({"李四|床1|", "张三|" + QString(refused ? "床甲" : "床乙") + "|" + mark}));
    QCOMPARE(text(w, 1)->text(), QString("张三"));
    QCOMPARE(bed_box->text(), QString(refused ? "床甲" : "床乙"));
}

void TstRegisterQuery::a_refused_print_leaves_the_correction_on_the_record_read_data() {
    add_members();
    QTest::addColumn<QString>("elsewhere");
    for (const QList<QString>& m : members()) {
        for (const char* elsewhere : {"replaced", "deleted", "changed where no log tells"})
            QTest::addRow("%s, %s", qPrintable(m[0]), elsewhere) << m[1] << m[2] << m[3] << m[4] << m[5] << QString(elsewhere);
        // The pathology record alone is marked printed, once its preview has closed.
        if (m[1] == kPathology)
            QTest::addRow("%s, replaced while the preview shows", qPrintable(m[0]))
                << m[1] << m[2] << m[3] << m[4] << m[5] << QString("replaced while the preview shows");
    }
}

// 修改 of 张三's record, his bed typed over; another station then deletes it (replaced: and enters
// 王五's under its number and rowid), or, where no log tells that the record read is still the one
// stored, corrects it. 打印 prints nothing and says so: what the user did, what happened, and that
// the correction is still open, for 确认 to decide. Where the pathology record is replaced while
// its preview shows, its printed mark is refused and said so alike. Either way the correction
// stays as it was: on 张三's record, the typing shown, the list as it was read. 确认 then refuses it
// as any correction of a record deleted elsewhere, and only then is the list read again; nothing
// is written into 王五's.
void TstRegisterQuery::a_refused_print_leaves_the_correction_on_the_record_read() {
    QFETCH(QString, window);
    QFETCH(QString, option);
    QFETCH(QString, header);
    QFETCH(QString, rows);
    QFETCH(QString, bed);
    QFETCH(QString, elsewhere);
    member_record(header, rows, "X0001", "李四", "床1", "2004-03-12 09:00:00", "5");
    member_record(header, rows, "X0002", "张三", "床甲", "2004-03-12 10:00:00", "5");
    const bool without_log = elsewhere == "changed where no log tells";
    QWidget* w = correct_zhang_san(window, option, without_log);
    grid::Grid* list = grid_of(w, "TDBGrid3");
    auto* bed_box = test::find<QLineEdit>(w, bed);
    test::type(bed_box, "床乙");
    const QStringList listed = test::column_of(list, 1);
    QStringList file;
    const auto change = [&] {
        if (without_log) {
            test::StationWithoutTheLog station(f.database_path());
            QVERIFY(station.exec(QString("UPDATE %1 SET sjys = '钱医生' WHERE jydh = 'X0002'").arg(header)));
        } else {
            test::OtherStation other(f.database_path());
            if (elsewhere == "deleted") {
                other.exec(QString("DELETE FROM %1 WHERE jydh = 'X0002'").arg(header));
                if (!rows.isEmpty()) other.exec(QString("DELETE FROM %1 WHERE jydh = 'X0002'").arg(rows));
            } else {
                replace_x0002(other, header, rows);
            }
        }
        file = test::OtherStation(f.database_path()).whole_file();
    };
    const bool during_preview = elsewhere.endsWith("while the preview shows");
    QVERIFY(test::with_change_elsewhere(during_preview, change, [w] { test::click(w, "CmdPrint"); }));
    test::OtherStation other(f.database_path());
    QCOMPARE(test::messages().size(), 1);
    if (during_preview) {
        // 张三's record as read was previewed.
        QCOMPARE(report::seam::shown().size(), 1);
        QVERIFY(report::seam::shown().last().document.pages.first().texts().contains("床甲"));
        QCOMPARE(test::last_message(), QString("打印\n记录已被其他用户修改或删除，没有标记为已印；"
                                               "修改尚未结束，输入的内容仍在，请按确认决定。"));
    } else {
        QVERIFY(report::seam::shown().isEmpty());
        QCOMPARE(test::last_message(), QString("打印\n记录已被其他用户修改或删除，没有打印；"
                                               "修改尚未结束，输入的内容仍在，请按确认决定。"));
    }
    QCOMPARE(other.whole_file(), file);
    QVERIFY(button(w, "CmdOK")->isEnabled());
    QCOMPARE(text(w, 1)->text(), QString("张三"));
    QCOMPARE(bed_box->text(), QString("床乙"));
    QCOMPARE(test::column_of(list, 1), listed);

    test::click(w, "CmdOK");
    QCOMPARE(test::messages().size(), 2);
    QVERIFY2(test::last_message().contains("记录已被其他用户修改或删除，已重新读取。"), qPrintable(test::last_message()));
    QCOMPARE(other.whole_file(), file);
    QVERIFY(!button(w, "CmdOK")->isEnabled());
    QStringList names = test::column_of(list, 1);
    names.sort();
    QStringList stored = elsewhere == "deleted" ? QStringList{"李四"}
                         : without_log          ? QStringList{"李四", "张三"}
                                                : QStringList{"李四", "王五"};
    stored.sort();
    QCOMPARE(names, stored);
}

void TstRegisterQuery::edit_after_a_saved_correction_opens_the_record_shown_data() {
    add_member_rows();
}

// 张三's record, between two printed ones in the list, corrected and stored; 修改 again opens 张三's
// record, the one the boxes show, not another of the list (which this user may not correct, being
// printed): the second correction is stored in 张三's record too.
void TstRegisterQuery::edit_after_a_saved_correction_opens_the_record_shown() {
    QFETCH(QString, window);
    QFETCH(QString, option);
    QFETCH(QString, header);
    QFETCH(QString, rows);
    QFETCH(QString, bed);
    session::shared().can_edit_printed = false;
    // 张三 between the two, whether names sort by their characters or by their sound.
    member_record(header, rows, "X0001", "安平", "床1", "2004-03-12 09:00:00", "5");
    member_record(header, rows, "X0002", "张三", "床甲", "2004-03-12 10:00:00", "5");
    member_record(header, rows, "X0003", "赵六", "床3", "2004-03-12 11:00:00", "5");
    f.exec(QString("UPDATE %1 SET prt = '已印' WHERE jydh <> 'X0002'").arg(header));
    QWidget* w = open(window);
    if (!option.isEmpty()) test::click(w, option);
    test::click(w, "CMd_SEARch");
    grid::Grid* list = grid_of(w, "TDBGrid3");
    test::click_cell(list, int(test::column_of(list, 1).indexOf("张三")), 0);
    auto* bed_box = test::find<QLineEdit>(w, bed);
    const QString stored = QString("SELECT hzxm || '|' || bch FROM %1 ORDER BY jydh").arg(header);
    for (const char* typed : {"床乙", "床丙"}) {
        test::click(w, "Cmdedit");
        QVERIFY(button(w, "CmdOK")->isEnabled());
        QCOMPARE(text(w, 1)->text(), QString("张三"));
        test::type(bed_box, typed);
        type_result(w, rows, typed == QString("床乙") ? "7" : "8");
        test::click(w, "CmdOK");
        QCOMPARE(test::messages().size(), 0);
        QCOMPARE(f.column(stored), QStringList({"安平|床1", "张三|" + QString(typed), "赵六|床3"}));
        QCOMPARE(text(w, 1)->text(), QString("张三"));
        QCOMPARE(bed_box->text(), QString(typed));
    }
    const QString result = rows.isEmpty() ? QString("SELECT jyjg FROM %1 ORDER BY jydh").arg(header)
                                          : QString("SELECT cdz FROM %1 WHERE xc = 1 ORDER BY jydh").arg(rows);
    QCOMPARE(f.column(result), QStringList({"5", "8", "5"}));
}

// 修改 puts the cursor into the first result, where the keys then go; Enter takes each result and
// goes on down them.
void TstRegisterQuery::a_correction_is_typed_from_the_keyboard() {
    custom_sheet("ZB0403120001", "张三", "2004-03-12 09:00:00");
    QWidget* w = open(kCustom);
    test::click(w, "CMd_SEARch");
    test::click(w, "Cmdedit");
    grid::Grid* g = grid_of(w, "TDBGrid1");
    QCOMPARE(QApplication::focusWidget(), g->view());
    QCOMPARE(g->view()->currentIndex(), g->view()->model()->index(0, 3));
    for (const char* value : {"7", "8.5"}) {
        keys(QString::fromLatin1(value));
        key(Qt::Key_Return);
    }
    test::click(w, "CmdOK");
    QVERIFY(test::messages().isEmpty());
    QCOMPARE(f.column("SELECT cdz FROM qt_zdy_b WHERE jydh = 'ZB0403120001' ORDER BY xc"), QStringList({"7", "8.5"}));
}

// Enter walks the custom query's boxes from the patient's name on, past the printed mark (the
// program's, never typed) to the kind, into the results and down them, and from the last on to
// 确认, which Enter presses: a correction from the keyboard alone.
void TstRegisterQuery::enter_walks_the_custom_panel_into_the_results_and_on_to_confirm() {
    windows::install_enter_on_buttons();
    custom_sheet("ZB0403120001", "张三", "2004-03-12 09:00:00", "已印");
    QWidget* w = open(kCustom);
    test::click(w, "CMd_SEARch");
    test::click(w, "Cmdedit");
    test::type(text(w, 1), "wang");
    const QStringList walk{"Text1_2", "Combo_0", "Combo_1", "Combo_2", "Text1_3", "Combo_6", "Combo_3",
                           "Text1_4", "Text1_5", "Combo_4", "Combo_5", "Text1_6", "Combo_7"};
    for (const QString& next : walk) {
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
    key(Qt::Key_Return);
    grid::Grid* g = grid_of(w, "TDBGrid1");
    QCOMPARE(QApplication::focusWidget(), g->view());
    QCOMPARE(g->view()->currentIndex(), g->view()->model()->index(0, 3));
    for (const char* value : {"7", "8.5"}) {
        keys(QString::fromLatin1(value));
        key(Qt::Key_Return);
    }
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button(w, "CmdOK")));
    key(Qt::Key_Return);
    QVERIFY(!button(w, "CmdOK")->isEnabled());
    QVERIFY(test::messages().isEmpty());
    QCOMPARE(f.scalar("SELECT hzxm || '|' || prt FROM qt_zdy_h"), QString("wang|已印"));
    QCOMPARE(f.column("SELECT cdz FROM qt_zdy_b WHERE jydh = 'ZB0403120001' ORDER BY xc"), QStringList({"7", "8.5"}));
    // The focus waits on 修改, where the next correction starts, not in a box browsing locks.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button(w, "Cmdedit")));
}

// A register without result rows is corrected from its first box on; Enter moves from box to
// box, through the boxes of several lines too, which keep what was typed as one line.
void TstRegisterQuery::enter_moves_on_through_the_record_panel() {
    pathology("BL04030001", "一院", "李医生", "2004-03-01 09:00:00");
    QWidget* w = open(kPathology);
    test::click(w, "CMd_SEARch");
    test::click(w, "Cmdedit");
    QCOMPARE(QApplication::focusWidget(), text(w, 1));
    keys("chen");
    const QStringList walk{"Text1_2", "Combo_0", "Combo_1", "Combo_2", "Text1_3", "Text1_4",
                           "Text1_5", "Combo_3", "Text1_6", "Combo_4", "Combo_5", "Text1_8"};
    for (const QString& next : walk) {
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
    keys("ok");
    key(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("Text1_9"));
    key(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button(w, "CmdOK")));
    test::click(w, "CmdOK");
    QCOMPARE(f.scalar("SELECT hzxm || '|' || jyjg FROM Qt_BLZD_DjB"), QString("陈一chen|ok慢性炎症"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button(w, "Cmdedit")));
}

void TstRegisterQuery::a_refusal_leaves_the_window_on_the_record_it_showed_data() {
    add_members();
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("elsewhere");
    for (const QList<QString>& m : members()) {
        const auto add = [&](const char* action, const char* elsewhere) {
            QTest::addRow("%s, %s, %s", qPrintable(m[0]), action, elsewhere)
                << m[1] << m[2] << m[3] << m[4] << m[5] << QString(action) << QString(elsewhere);
        };
        add("CmdPrint", "deleted");
        add("Cmddelete", "corrected");
        add("Cmddelete", "deleted");
        add("CmdOK", "deleted");
        // The pathology record alone is marked printed, once its preview has closed.
        if (m[1] == kPathology) {
            add("CmdPrint", "corrected while the preview shows");
            add("CmdPrint", "deleted while the preview shows");
        }
    }
}

// Three records of 张三 listed by their report times, the second shown (with CmdOK: corrected). Another
// station corrects it, its result and its report time, which moves it to the end of the list, or
// deletes it: before 打印, 删除 or 确认, or while the pathology record's preview shows. The action
// is refused, and the list is read again: the window stays on the record it showed, as the file
// now holds it, where the list now has it; where that record is gone, it shows none, and 打印
// then prints nothing.
void TstRegisterQuery::a_refusal_leaves_the_window_on_the_record_it_showed() {
    QFETCH(QString, window);
    QFETCH(QString, option);
    QFETCH(QString, header);
    QFETCH(QString, rows);
    QFETCH(QString, bed);
    QFETCH(QString, action);
    QFETCH(QString, elsewhere);
    for (int n = 1; n <= 3; ++n)
        member_record(header, rows, QString("X000%1").arg(n), "张三", QString("床%1").arg(n),
                      QString("2004-03-1%1 09:00:00").arg(n), "5");
    QWidget* w = open(window);
    if (!option.isEmpty()) test::click(w, option);
    test::click(w, "CMd_SEARch");
    grid::Grid* list = grid_of(w, "TDBGrid3");
    QCOMPARE(test::column_of(list, 0), QStringList({"X0001", "X0002", "X0003"}));
    test::click_cell(list, 1, 0);
    QCOMPARE(text(w, 0)->text(), QString("X0002"));
    if (action == "CmdOK") {
        test::click(w, "Cmdedit");
        test::type(test::find<QLineEdit>(w, bed), "床9");
    }
    // What the user sees of the record current: its number, bed and result, the list's entry marked.
    const auto shown = [&] {
        return QStringList{text(w, 0)->text(), test::find<QLineEdit>(w, bed)->text(), shown_result(w, rows),
                           test::current_text(list, 0)};
    };

    test::OtherStation other(f.database_path());
    const bool gone = elsewhere.startsWith("deleted");
    const auto change = [&] {
        if (gone) {
            other.exec(QString("DELETE FROM %1 WHERE jydh = 'X0002'").arg(header));
            if (!rows.isEmpty()) other.exec(QString("DELETE FROM %1 WHERE jydh = 'X0002'").arg(rows));
            return;
        }
        other.exec(QString("UPDATE %1 SET bgrq = '2004-03-14 09:00:00' WHERE jydh = 'X0002'").arg(header));
        if (rows.isEmpty()) other.exec(QString("UPDATE %1 SET jyjg = '6' WHERE jydh = 'X0002'").arg(header));
        else other.exec(QString("UPDATE %1 SET cdz = '6' WHERE jydh = 'X0002'").arg(rows));
    };
    const bool during_preview = elsewhere.endsWith("while the preview shows");
    if (action == "Cmddelete") test::answer_next_message(Answer::Yes);
    const int said = test::messages().size();
    QVERIFY(test::with_change_elsewhere(during_preview, change, [&] { test::click(w, action); }));
    // 删除 asks first.
    QCOMPARE(test::messages().size(), said + 1 + int(action == "Cmddelete"));
    if (during_preview)
        QCOMPARE(test::last_message(), QString("打印\n记录已被其他用户修改或删除，没有标记为已印，已重新读取。"));
    else
        QVERIFY2(test::last_message().endsWith("记录已被其他用户修改或删除，已重新读取。"), qPrintable(test::last_message()));
    QVERIFY(!button(w, "CmdOK")->isEnabled());
    QCOMPARE(f.column(QString("SELECT jydh FROM %1 WHERE prt = '已印'").arg(header)), QStringList());
    if (!gone) {
        QCOMPARE(test::column_of(list, 0), QStringList({"X0001", "X0003", "X0002"}));
        QCOMPARE(shown(), QStringList({"X0002", "床2", "6", "X0002"}));
        if (during_preview) {
            // 打印 again prints and marks the record shown, and no other.
            test::click(w, "CmdPrint");
            QCOMPARE(report::seam::shown().size(), 2);
            QCOMPARE(f.column(QString("SELECT jydh FROM %1 WHERE prt = '已印'").arg(header)), QStringList{"X0002"});
        }
        return;
    }
    QCOMPARE(test::column_of(list, 0), QStringList({"X0001", "X0003"}));
    QCOMPARE(shown(), QStringList({"", "", "", "-"}));
    const qsizetype previews = report::seam::shown().size();
    test::click(w, "CmdPrint");
    QCOMPARE(test::last_message(), QString("没有当前记录，不能打印！"));
    QCOMPARE(report::seam::shown().size(), previews);
    QCOMPARE(f.column(QString("SELECT jydh FROM %1 WHERE prt = '已印'").arg(header)), QStringList());
}

void TstRegisterQuery::a_delete_moves_on_to_the_record_that_now_follows_data() {
    add_members();
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QStringList>("entered");  // by another station meanwhile: X0000 sorts first, X0004 right after X0002
    QTest::addColumn<QStringList>("gone");     // deleted by another station meanwhile
    QTest::addColumn<QStringList>("listed");   // the list after the 删除
    QTest::addColumn<QString>("current");      // the record shown then; empty: none
    const struct {
        const char* name;
        const char* deleted;
        QStringList entered, gone, listed;
        const char* current;
    } cases[] = {
        {"a record entered before it elsewhere", "X0002", {"X0000"}, {}, {"X0000", "X0001", "X0003"}, "X0003"},
        {"a record entered right after it elsewhere", "X0002", {"X0004"}, {}, {"X0001", "X0004", "X0003"}, "X0004"},
        {"the record after it deleted elsewhere", "X0002", {}, {"X0003"}, {"X0001"}, "X0001"},
        {"the last", "X0003", {}, {}, {"X0001", "X0002"}, "X0001"},
        {"the last, a record entered before it elsewhere", "X0003", {"X0000"}, {}, {"X0000", "X0001", "X0002"}, "X0000"},
        {"the last one left", "X0002", {}, {"X0001", "X0003"}, {}, ""},
    };
    for (const QList<QString>& m : members())
        for (const auto& c : cases)
            QTest::addRow("%s, %s", qPrintable(m[0]), c.name) << m[1] << m[2] << m[3] << m[4] << m[5] << QString(c.deleted)
                                                               << c.entered << c.gone << c.listed << QString(c.current);
}

// Three records of 张三 listed by their report times, one picked. Another station enters a record
// that the list puts before them all or right after the one picked, or deletes others. 删除 of the
// one picked, answered Yes, deletes it alone and lists the register again: the window shows the
// record that followed it in the list as it now stands, or the first where it was the last, or none
// where none is left (and 打印 then says so).
void TstRegisterQuery::a_delete_moves_on_to_the_record_that_now_follows() {
    QFETCH(QString, window);
    QFETCH(QString, option);
    QFETCH(QString, header);
    QFETCH(QString, rows);
    QFETCH(QString, bed);
    QFETCH(QString, deleted);
    QFETCH(QStringList, entered);
    QFETCH(QStringList, gone);
    QFETCH(QStringList, listed);
    QFETCH(QString, current);
    // X000n reported on 2004-03-1n at 09:00 in bed 床n with the result n; X0004 on the 12th at 10:00.
    const auto enter = [&](const QString& jydh, test::OtherStation* other) {
        const QChar n = jydh.back();
        const QString bgrq = n == '4' ? QString("2004-03-12 10:00:00") : QString("2004-03-1%1 09:00:00").arg(n);
        member_record(header, rows, jydh, "张三", QString("床%1").arg(n), bgrq, QString(n), other);
    };
    for (const char* jydh : {"X0001", "X0002", "X0003"}) enter(jydh, nullptr);
    QWidget* w = open(window);
    if (!option.isEmpty()) test::click(w, option);
    test::click(w, "CMd_SEARch");
    grid::Grid* list = grid_of(w, "TDBGrid3");
    QCOMPARE(test::column_of(list, 0), QStringList({"X0001", "X0002", "X0003"}));
    test::click_cell(list, int(test::column_of(list, 0).indexOf(deleted)), 0);
    // What the user sees of the record current: its number, bed and result, the list's entry marked.
    const auto shown = [&] {
        return QStringList{text(w, 0)->text(), test::find<QLineEdit>(w, bed)->text(), shown_result(w, rows),
                           test::current_text(list, 0)};
    };
    const auto record = [](const QString& jydh) {
        return jydh.isEmpty() ? QStringList{"", "", "", "-"}
                              : QStringList{jydh, "床" + jydh.right(1), jydh.right(1), jydh};
    };
    QCOMPARE(shown(), record(deleted));

    test::OtherStation other(f.database_path());
    for (const QString& jydh : entered) enter(jydh, &other);
    for (const QString& jydh : gone) {
        other.exec(QString("DELETE FROM %1 WHERE jydh = ?").arg(header), {jydh});
        if (!rows.isEmpty()) other.exec(QString("DELETE FROM %1 WHERE jydh = ?").arg(rows), {jydh});
    }
    const QString stored = QString("SELECT jydh FROM %1 ORDER BY jydh").arg(header);
    QStringList kept = f.column(stored);
    kept.removeOne(deleted);

    const int said = test::messages().size();
    test::answer_next_message(Answer::Yes);
    test::click(w, "Cmddelete");
    QCOMPARE(test::messages().size(), said + 2);  // the question, then the number deleted
    QCOMPARE(test::last_message(), deleted);
    QCOMPARE(f.column(stored), kept);
    if (!rows.isEmpty())
        QCOMPARE(f.column(QString("SELECT count(*) FROM %1 WHERE jydh = ?").arg(rows), {deleted}), QStringList{"0"});
    QCOMPARE(test::column_of(list, 0), listed);
    QCOMPARE(shown(), record(current));
    if (!current.isEmpty()) return;
    test::click(w, "CmdPrint");
    QCOMPARE(test::last_message(), QString("没有当前记录，不能打印！"));
    QVERIFY(report::seam::shown().isEmpty());
}

void TstRegisterQuery::a_mark_kept_out_by_a_busy_file_says_the_record_is_not_marked_data() {
    QTest::addColumn<bool>("correcting");
    QTest::newRow("browsing") << false;
    QTest::newRow("correcting") << true;
}

// The pathology record 打印ed, browsing or while its correction is open: another station holds the
// file's write lock from the moment the preview shows until past the busy timeout. The mark is
// not written, and the words say under 打印 that the record was printed but not marked 已印, and
// why, asking for no second try (and, correcting, that the correction is still open). The window
// stays on the record, the typing kept; once the lock is given up, 打印 marks it.
void TstRegisterQuery::a_mark_kept_out_by_a_busy_file_says_the_record_is_not_marked() {
    QFETCH(bool, correcting);
    pathology("BL04030001", "一院", "李医生", "2004-03-01 09:00:00");
    pathology("BL04030002", "一院", "李医生", "2004-03-02 09:00:00");
    QWidget* w = open(kPathology);
    test::click(w, "CMd_SEARch");
    test::click_cell(grid_of(w, "TDBGrid3"), 1, 0);
    if (correcting) {
        test::click(w, "Cmdedit");
        test::type(text(w, 5), "床9");
    }
    const QString marks = "SELECT jydh || '|' || coalesce(prt, '') FROM Qt_BLZD_DjB ORDER BY jydh";
    test::OtherStation other(f.database_path());
    test::give_up_at_once_when_locked();
    QVERIFY(test::with_change_elsewhere(true, [&] { other.hold_write_lock(); }, [w] { test::click(w, "CmdPrint"); }));
    other.release();
    QCOMPARE(report::seam::shown().size(), 1);
    QCOMPARE(test::messages().size(), 1);
    QCOMPARE(test::last_message(),
             correcting ? QString("打印\n记录已打印，但数据库正忙（其他工作站正在写入或恢复数据库），没有标记为已印；"
                                  "修改尚未结束，输入的内容仍在，请按确认决定。")
                        : QString("打印\n记录已打印，但数据库正忙（其他工作站正在写入或恢复数据库），没有标记为已印。"));
    QCOMPARE(f.column(marks), QStringList({"BL04030001|", "BL04030002|"}));
    QCOMPARE(text(w, 0)->text(), QString("BL04030002"));
    QCOMPARE(text(w, 7)->text(), QString());
    QCOMPARE(button(w, "CmdOK")->isEnabled(), correcting);
    if (correcting) QCOMPARE(text(w, 5)->text(), QString("床9"));

    test::click(w, "CmdPrint");
    QCOMPARE(report::seam::shown().size(), 2);
    QCOMPARE(test::messages().size(), 1);
    QCOMPARE(f.column(marks), QStringList({"BL04030001|", "BL04030002|已印"}));
}

QTEST_MAIN(TstRegisterQuery)
#include "tst_register_query.moc"

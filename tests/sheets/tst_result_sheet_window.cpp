#include "common/date_text.h"
#include "common/editing.h"
#include "common/printed_mark.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "platform/report/preview.h"
#include "platform/report/registry.h"
#include "platform/windows/button_keys.h"
#include "reports/register_reports.h"
#include "session_fixture.h"
#include "sheets/result_sheet_window.h"
#include "sheets/sheet_behaviour.h"
#include "sheets/sheet_catalogue.h"
#include "sheets/window_registration.h"
#include "other_station.h"
#include "statement_log.h"
#include "ui_driver.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QRandomGenerator>
#include <QtTest>
#include <cmath>

using namespace vellidor;
using sheets::ResultSheetWindow;
using test::click;

namespace {

const QString kLiver = QStringLiteral("SH_GGJY_DJb");

QString today_prefix(const QString& prefix) { return prefix + QDate::currentDate().toString("yyMMdd"); }

// A report time on today, at the given hour.
QString today_at(int hour) { return stored_date_time_text(QDateTime(QDate::currentDate(), QTime(hour, 0))); }

// A member's behaviour that writes down when the window calls it.
class RecordingBehaviour final : public sheets::SheetBehaviour {
public:
    explicit RecordingBehaviour(QStringList& calls) : calls_(calls) {}
    void cell_updating(int column, const QString& text) override {
        calls_ << QString("updating %1 %2 %3").arg(column).arg(text).arg(int(surface().in_edit_mode()));
    }
    void cell_updated(int column) override { calls_ << QString("updated %1").arg(column); }
    void current_row(int row) override { calls_ << QString("row %1").arg(row); }
    void reset() override { calls_ << "reset"; }

private:
    QStringList& calls_;
};

// ---- What a derived row holds, written out for the tests

// The liver sheet's derived rows: name, inputs, and the range its item table gives.
struct Derived {
    QString name, first, second;
    double low, high;
};
const QList<Derived> kDerived{{"球蛋白", "总蛋白", "白蛋白", 20, 35},
                              {"白蛋白/球蛋白", "总蛋白", "白蛋白", 1.5, 2.5},
                              {"间接胆红素", "总胆红素", "直接胆红素", 0, 12}};
const QStringList kInputs{"总蛋白", "白蛋白", "总胆红素", "直接胆红素"};

// The number a result text holds, when it is a plain number other than 0 within a double's range.
std::optional<double> plain_number(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || v == 0 || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Two decimals, a blank before a value of 0 or more, no 0 before the point: " 1.33", "-5".
QString two_decimals(double v) {
    QString t = QString::number(std::round(v * 100) / 100, 'f', 2);
    while (t.contains('.') && (t.endsWith('0') || t.endsWith('.'))) t.chop(1);
    if (t.startsWith("0.")) t.remove(0, 1);
    if (t.startsWith("-0.")) t.remove(1, 1);
    return v >= 0 ? ' ' + t : t;
}

QString flag_of(double v, double low, double high) { return v > high ? "↑" : v < low ? "↓" : " "; }

// "result|flag" a derived row is to hold at 确认: its inputs as read give the value typed into it
// by hand, else the row as read; changed inputs give what they now give, else the value typed by
// hand, else nothing ("~|~").
QString expected_derived(const Derived& d, const QMap<QString, QString>& now, const QMap<QString, QString>& read,
                         const QString& row_as_read, const QMap<QString, QString>& typed) {
    const bool changed = now.value(d.first) != read.value(d.first) || now.value(d.second) != read.value(d.second);
    if (!changed) return typed.value(d.name, row_as_read);
    const std::optional<double> a = plain_number(now.value(d.first));
    const std::optional<double> b = plain_number(now.value(d.second));
    std::optional<double> v;
    if (a && b) {
        if (d.name == "白蛋白/球蛋白") {
            if (*a - *b != 0) v = *b / (*a - *b);
        } else {
            v = *a - *b;
        }
    }
    if (v) return two_decimals(*v) + '|' + flag_of(*v, d.low, d.high);
    return typed.value(d.name, "~|~");
}

}  // namespace

// The result-sheet window on its members: new sheets with their rows, saving as one unit,
// cancelling, deleting, finding, moving, printing with the printed mark, and the rights.
class TestResultSheetWindow : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    void add_item(const QString& table, int xc, const QString& name, const QVariant& fee) {
        f.exec(QString("INSERT INTO %1 (xc, jyxm, bsfh, jydj, dw, ts_yj) VALUES (?, ?, ?, ?, 'U/L', '正常')").arg(table),
               {xc, name, name.left(1), fee});
    }
    void liver_items() {
        add_item("sh_ggjy_xmsz", 3, "总蛋白", 12.5);
        add_item("sh_ggjy_xmsz", 1, "谷丙转氨酶", 10);
        add_item("sh_ggjy_xmsz", 2, "白蛋白", 0);
    }
    // A stored liver sheet of today with two result rows (fees 10 and 12.5).
    void stored_sheet(const QString& jydh, const QString& name, int hour = 8, const QString& prt = {}) {
        f.exec("INSERT INTO sh_ggjy_h (jydh, jyxm_ms, hzxm, bgrq, sfzj, prt) VALUES (?, '肝功检验', ?, ?, 22.5, ?)",
               {jydh, name, today_at(hour), prt.isEmpty() ? QVariant() : QVariant(prt)});
        f.exec("INSERT INTO sh_ggjy_B (jydh, xc, jyxm, cdz, dj) VALUES (?, 1, '谷丙转氨酶', '30', 10)", {jydh});
        f.exec("INSERT INTO sh_ggjy_B (jydh, xc, jyxm, cdz, dj) VALUES (?, 2, '总蛋白', '70', 12.5)", {jydh});
    }

    // Result rows of a stored liver sheet, numbered in order, each {item, result, flag, lower
    // bound, upper bound}, without fees.
    void stored_liver_rows(const QString& number, const QList<QStringList>& rows) {
        for (int i = 0; i < rows.size(); ++i)
            f.exec("INSERT INTO sh_ggjy_B (jydh, xc, jyxm, cdz, bqts, bz_st, bz_en, dj) VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
                   {number, i + 1, rows[i][0], rows[i][1], rows[i][2], rows[i][3], rows[i][4]});
    }

    static QLineEdit* text1(QWidget* w, int i) { return test::find<QLineEdit>(w, QString("Text1_%1").arg(i)); }
    static QComboBox* combo(QWidget* w, int i) { return test::find<QComboBox>(w, QString("Combo_%1").arg(i)); }
    static QPushButton* button(QWidget* w, const char* name) { return test::find<QPushButton>(w, name); }
    static grid::Grid* rows_grid(QWidget* w) { return test::find<grid::Grid>(w, "TDBGrid1"); }
    static grid::Grid* day_grid(QWidget* w) { return test::find<grid::Grid>(w, "TDBGrid3"); }
    static QStringList grid_column(grid::Grid* g, int column) {
        QStringList out;
        for (int r = 0; r < test::row_count(g); ++r) out << test::cell_text(g, r, column);
        return out;
    }

    static bool in_view_mode(ResultSheetWindow* w) {
        return !w->in_edit_mode() && button(w, "Cmdadd")->isEnabled() && button(w, "CmdPrint")->isEnabled() &&
               button(w, "cmdqd")->isEnabled() && !button(w, "CmdOK")->isEnabled() &&
               !button(w, "Cmdcancel")->isEnabled() && day_grid(w)->isEnabled() && !rows_grid(w)->allow_update() &&
               !rows_grid(w)->allow_delete() && text1(w, 1)->isReadOnly();
    }
    static bool in_edit_mode(ResultSheetWindow* w) {
        return w->in_edit_mode() && !button(w, "Cmdadd")->isEnabled() && !button(w, "CmdPrint")->isEnabled() &&
               !button(w, "Cmdreturn")->isEnabled() && !button(w, "cmdnext")->isEnabled() &&
               button(w, "CmdOK")->isEnabled() && button(w, "Cmdcancel")->isEnabled() && !day_grid(w)->isEnabled() &&
               rows_grid(w)->allow_update() && rows_grid(w)->allow_delete() && !rows_grid(w)->allow_add_new() &&
               !text1(w, 1)->isReadOnly();
    }

    ResultSheetWindow* open_liver() { return test::open<ResultSheetWindow>(kLiver); }
    // A sheet of the member (its window, header and result tables, number prefix), for tests that
    // run over the liver sheet and the combination sheet alike.
    struct Member {
        QString window, header, rows, prefix;
    };
    static Member member(const QString& window) {
        const sheets::SheetSpec& spec = *sheets::find_sheet(window);
        return {window, spec.header_table.text(), spec.result_table.text(), spec.prefix};
    }
    // A stored sheet of today for 张三 at bed 床1, with two result rows (fees 10 and 12.5).
    void stored_member_sheet(const Member& m, const QString& number) {
        f.exec(QString("INSERT INTO %1 (jydh, hzxm, bch, bgrq, sfzj) VALUES (?, '张三', '床1', ?, 22.5)").arg(m.header),
               {number, today_at(8)});
        f.exec(QString("INSERT INTO %1 (jydh, xc, jyxm, cdz, dj) VALUES (?, 1, '谷丙转氨酶', '30', 10)").arg(m.rows), {number});
        f.exec(QString("INSERT INTO %1 (jydh, xc, jyxm, cdz, dj) VALUES (?, 2, '总蛋白', '70', 12.5)").arg(m.rows), {number});
    }
    // A new liver sheet of the patient, being entered.
    ResultSheetWindow* new_liver_sheet(const QString& patient) {
        auto* w = open_liver();
        click(w, "Cmdadd");
        test::type(text1(w, 1), patient);
        return w;
    }

    // A new liver sheet of the three items, for the patient, with 35 typed as its first result.
    ResultSheetWindow* new_liver_sheet_with_a_result(const QString& patient) {
        liver_items();
        auto* w = new_liver_sheet(patient);
        test::type_cell(rows_grid(w), 0, 3, "35");
        return w;
    }

private slots:
    void initTestCase() {
        sheets::register_sheet_windows();
        reports::register_report_designers();
    }
    void init() {
        f.start();
        report::seam::clear();
    }
    void cleanup() { f.finish(); }

    void new_sheet_gets_its_rows_and_confirm_stores_it_with_the_fee_total() {
        liver_items();
        auto* w = open_liver();
        QVERIFY(in_view_mode(w));
        QCOMPARE(test::row_count(day_grid(w)), 0);
        click(w, "Cmdadd");
        QVERIFY(in_edit_mode(w));
        QCOMPARE(text1(w, 0)->text(), today_prefix("SB") + "0001");
        QVERIFY(!text1(w, 0)->isEnabled());
        QCOMPARE(combo(w, 6)->currentText(), QString("血清"));
        QCOMPARE(combo(w, 0)->currentText(), QString("岁"));
        QCOMPARE(combo(w, 1)->currentText(), QString("男"));
        QCOMPARE(text1(w, 6)->text(), QDate::currentDate().toString("MM-dd-yyyy"));
        QCOMPARE(grid_column(rows_grid(w), 1), QStringList({"谷丙转氨酶", "白蛋白", "总蛋白"}));  // xc order
        QCOMPARE(f.count_rows("sh_ggjy_h"), 0);  // the header waits for 确认

        test::type(text1(w, 1), "李四");
        test::type(text1(w, 2), "45");
        test::type_cell(rows_grid(w), 0, 3, "35");
        test::type_cell(rows_grid(w), 2, 3, "68");
        click(w, "CmdOK");
        QVERIFY(in_view_mode(w));
        QVERIFY(test::messages().isEmpty());
        const QString number = today_prefix("SB") + "0001";
        QCOMPARE(f.scalar("SELECT hzxm || '|' || nl || '|' || jyxm_ms || '|' || sjcl || '|' || sy || '|' || xb "
                          "FROM sh_ggjy_h WHERE jydh = ?",
                          {number}),
                 QString("李四|45|肝功检验|血清|岁|男"));
        QCOMPARE(f.scalar("SELECT sfzj FROM sh_ggjy_h WHERE jydh = ?", {number}).toDouble(), 22.5);
        QVERIFY(f.scalar("SELECT bgrq FROM sh_ggjy_h").startsWith(QDate::currentDate().toString("yyyy-MM-dd")));
        QCOMPARE(f.column("SELECT coalesce(cdz, '~') FROM sh_ggjy_B WHERE jydh = ? ORDER BY xc", {number}),
                 QStringList({"35", "~", "68"}));
        QCOMPARE(grid_column(day_grid(w), 0), QStringList({number}));
        QCOMPARE(test::cell_text(rows_grid(w), 2, 3), QString("68"));
    }

    void typed_results_are_flagged_where_their_number_decides_data() {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("flag");
        QTest::newRow("above a bound above the range") << "0" << "40" << ">100" << "↑";
        QTest::newRow("below a bound below the range") << "3" << "10" << "<0.5" << "↓";
        QTest::newRow("below a bound inside the range") << "3" << "10" << "<5" << " ";
        QTest::newRow("above a bound inside the range") << "3" << "10" << ">5" << " ";
        QTest::newRow("full-width comparison") << "0" << "40" << "＞１００" << "↑";
        QTest::newRow("negative") << "3" << "10" << "阴性" << " ";
        QTest::newRow("see the attached page") << "3" << "10" << "见附页" << " ";
        QTest::newRow("full-width digits") << "0" << "40" << "４５" << "↑";
        QTest::newRow("full-width digits inside") << "3" << "10" << "５．５" << " ";
    }
    void typed_results_are_flagged_where_their_number_decides() {
        QFETCH(QString, lower);
        QFETCH(QString, upper);
        QFETCH(QString, typed);
        QFETCH(QString, flag);
        liver_items();
        f.exec("UPDATE sh_ggjy_xmsz SET zc_st = ?, zc_en = ? WHERE jyxm = '谷丙转氨酶'", {lower, upper});
        auto* w = new_liver_sheet("李四");
        test::type_cell(rows_grid(w), 0, 3, typed);
        QCOMPARE(test::cell_text(rows_grid(w), 0, 5), flag);
        QCOMPARE(test::cell_text(rows_grid(w), 0, 6), lower);
        click(w, "CmdOK");
        QVERIFY(in_view_mode(w));
        // The result is stored as typed, beside its flag.
        QCOMPARE(f.scalar("SELECT cdz || '|' || bqts FROM sh_ggjy_B WHERE jyxm = '谷丙转氨酶'"), typed + "|" + flag);
    }

    void an_emptied_result_loses_its_flag() {
        liver_items();
        f.exec("UPDATE sh_ggjy_xmsz SET zc_st = '3.5', zc_en = '5.5' WHERE jyxm = '谷丙转氨酶'");
        auto* w = new_liver_sheet("李四");
        test::type_cell(rows_grid(w), 0, 3, "2");
        QCOMPARE(test::cell_text(rows_grid(w), 0, 5), QString("↓"));
        test::empty_cell(rows_grid(w), 0, 3);
        QCOMPARE(test::cell_text(rows_grid(w), 0, 3), QString());
        QCOMPARE(test::cell_text(rows_grid(w), 0, 5), QString(" "));
        click(w, "CmdOK");
        QCOMPARE(f.scalar("SELECT coalesce(cdz, '') || '|' || bqts FROM sh_ggjy_B WHERE jyxm = '谷丙转氨酶'"),
                 QString("| "));
    }

    void confirm_refuses_an_empty_number_or_name_and_stays_in_edit_mode() {
        liver_items();
        auto* w = open_liver();
        click(w, "Cmdadd");
        click(w, "CmdOK");
        QCOMPARE(test::last_message(), QString("患者姓名不能为空。"));
        QCOMPARE(test::messages().last().icon, dialogs::Icon::Exclamation);
        QVERIFY(in_edit_mode(w));
        QVERIFY(w->adding());
        QCOMPARE(f.count_rows("sh_ggjy_h"), 0);
        test::type(text1(w, 1), " ");  // blanks are a name
        click(w, "CmdOK");
        QVERIFY(in_view_mode(w));
        QCOMPARE(f.count_rows("sh_ggjy_h"), 1);
    }

    void a_failing_save_writes_nothing_and_can_be_confirmed_again() {
        auto* w = new_liver_sheet_with_a_result("王五");
        const QString number = text1(w, 0)->text();
        f.exec("CREATE TRIGGER refuse_header BEFORE INSERT ON sh_ggjy_h BEGIN SELECT RAISE(ABORT, 'refused'); END");
        click(w, "CmdOK");
        QVERIFY(test::last_message().contains("refused"));
        QVERIFY(in_edit_mode(w));
        QCOMPARE(f.count_rows("sh_ggjy_h"), 0);
        // The rows typed before the header failed are not in the table either.
        QCOMPARE(f.scalar("SELECT count(*) FROM sh_ggjy_B WHERE cdz IS NOT NULL"), QString("0"));
        QCOMPARE(text1(w, 1)->text(), QString("王五"));

        f.exec("DROP TRIGGER refuse_header");
        click(w, "CmdOK");
        QVERIFY(in_view_mode(w));
        QCOMPARE(f.scalar("SELECT hzxm FROM sh_ggjy_h WHERE jydh = ?", {number}), QString("王五"));
        QCOMPARE(f.scalar("SELECT cdz FROM sh_ggjy_B WHERE jydh = ? AND xc = 1", {number}), QString("35"));
        QCOMPARE(f.scalar("SELECT count(*) FROM sh_ggjy_B"), QString("3"));
    }

    // A new sheet's rows stand in the table from 新增; another station may take them away
    // before 确认 (a restore of a backup without them, a removal), and take its number over once
    // its hold is gone too. 确认 stores the sheet whole as the window shows it all the same.
    void a_new_sheet_whose_rows_went_is_stored_whole_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("saved_as");  // the serial the sheet is stored under
        QTest::newRow("every row removed") << "every row" << 1;
        QTest::newRow("a typed row removed") << "a typed row" << 1;
        QTest::newRow("rows and hold gone, another sheet stored under the number") << "taken, stored" << 2;
        QTest::newRow("rows gone, another station holding the number") << "taken, held" << 2;
    }
    void a_new_sheet_whose_rows_went_is_stored_whole() {
        QFETCH(QString, meanwhile);
        QFETCH(int, saved_as);
        auto* w = new_liver_sheet_with_a_result("李四");
        const QString number = text1(w, 0)->text();
        test::type_cell(rows_grid(w), 2, 3, "68");

        db::Connection other(f.database_path());
        if (meanwhile == "a typed row") {
            other.exec("DELETE FROM sh_ggjy_B WHERE jydh = ? AND xc = 1", {number});
        } else {
            other.exec("DELETE FROM sh_ggjy_B WHERE jydh = ?", {number});
        }
        if (meanwhile == "taken, stored") {
            other.exec("DELETE FROM sys_jydh_hold WHERE jydh = ?", {number});
            other.exec("INSERT INTO sh_ggjy_h (jydh, jyxm_ms, hzxm, bgrq) VALUES (?, '肝功检验', '别人', ?)",
                       {number, today_at(9)});
            other.exec("INSERT INTO sh_ggjy_B (jydh, xc, jyxm, cdz, dj) VALUES (?, 1, '谷丙转氨酶', '99', 10)", {number});
        } else if (meanwhile == "taken, held") {
            other.exec("UPDATE sys_jydh_hold SET holder = 'another station' WHERE jydh = ?", {number});
        }
        click(w, "CmdOK");

        const QString saved = today_prefix("SB") + QString::number(saved_as).rightJustified(4, '0');
        QVERIFY(in_view_mode(w));
        if (saved == number) {
            QVERIFY2(test::messages().isEmpty(), qPrintable(test::last_message()));
        } else {
            QCOMPARE(test::messages().size(), 1);
            QCOMPARE(test::last_message(), QString("检验单号 %1 已被其他检验单使用，本单已存为 %2。").arg(number, saved));
        }
        QCOMPARE(other.scalar("SELECT count(*) FROM sh_ggjy_h WHERE hzxm = '李四'").toInt(), 1);
        QCOMPARE(other.scalar("SELECT jydh || '|' || sfzj FROM sh_ggjy_h WHERE hzxm = '李四'").toString(),
                 saved + "|22.5");
        QSqlQuery q = other.query("SELECT jyxm || ':' || coalesce(cdz, '~') FROM sh_ggjy_B WHERE jydh = ? ORDER BY xc",
                                  {saved});
        QStringList stored;
        while (q.next()) stored << q.value(0).toString();
        QCOMPARE(stored, QStringList({"谷丙转氨酶:35", "白蛋白:~", "总蛋白:68"}));
        QCOMPARE(grid_column(rows_grid(w), 3), QStringList({"35", "", "68"}));
        QCOMPARE(text1(w, 0)->text(), saved);
        // The other station's sheet stays as it stored it.
        if (meanwhile == "taken, stored")
            QCOMPARE(other.scalar("SELECT group_concat(cdz) FROM sh_ggjy_B WHERE jydh = ?", {number}).toString(),
                     QString("99"));
    }

    // 确认 while another station holds the file's write lock (restoring a backup, say) waits for
    // it; once the wait runs out it is refused with a message that says so, and the sheet stays
    // as typed, to be confirmed again.
    void confirm_refused_while_another_station_writes_keeps_the_sheet() {
        auto* w = new_liver_sheet_with_a_result("李四");
        const QString number = text1(w, 0)->text();
        w->connection().exec("PRAGMA busy_timeout = 0");
        db::Connection other(f.database_path());
        other.exec("BEGIN IMMEDIATE");
        click(w, "CmdOK");
        QCOMPARE(test::messages().size(), 1);
        QVERIFY2(test::last_message().contains("数据库正忙（其他工作站正在写入或恢复数据库），请稍后再试。"),
                 qPrintable(test::last_message()));
        QVERIFY(in_edit_mode(w));
        QCOMPARE(text1(w, 1)->text(), QString("李四"));
        QCOMPARE(test::cell_text(rows_grid(w), 0, 3), QString("35"));
        other.exec("ROLLBACK");

        click(w, "CmdOK");
        QVERIFY(in_view_mode(w));
        QCOMPARE(f.scalar("SELECT hzxm FROM sh_ggjy_h WHERE jydh = ?", {number}), QString("李四"));
        QCOMPARE(f.column("SELECT coalesce(cdz, '~') FROM sh_ggjy_B WHERE jydh = ? ORDER BY xc", {number}),
                 QStringList({"35", "~", "~"}));
    }

    void cancel_after_add_leaves_nothing_behind() {
        liver_items();
        stored_sheet(today_prefix("SB") + "0001", "张三");
        auto* w = open_liver();
        click(w, "Cmdadd");
        QCOMPARE(text1(w, 0)->text(), today_prefix("SB") + "0002");
        test::type(text1(w, 1), "李四");
        test::type_cell(rows_grid(w), 0, 3, "35");
        click(w, "Cmdcancel");
        QVERIFY(in_view_mode(w));
        QCOMPARE(f.count_rows("sh_ggjy_h"), 1);
        QCOMPARE(f.scalar("SELECT count(*) FROM sh_ggjy_B WHERE jydh = ?", {today_prefix("SB") + "0002"}), QString("0"));
        QCOMPARE(f.count_rows("sh_ggjy_B"), 2);  // the stored sheet's rows are untouched
        QCOMPARE(grid_column(day_grid(w), 0), QStringList({today_prefix("SB") + "0001"}));
        QCOMPARE(text1(w, 1)->text(), QString("张三"));
        QCOMPARE(grid_column(rows_grid(w), 3), QStringList({"30", "70"}));
    }

    void empty_item_table_shows_the_setup_message_and_stores_nothing() {
        auto* w = test::open<ResultSheetWindow>("SH_SGJY_DJB");
        click(w, "Cmdadd");
        QCOMPARE(test::last_message(), QString("请在肾功检验项目设置中，设置项目"));
        QCOMPARE(test::messages().last().icon, dialogs::Icon::Information);
        QVERIFY(in_view_mode(w));
        QCOMPARE(f.count_rows("sh_sgjy_h"), 0);
        QCOMPARE(f.count_rows("SH_SGJY_B"), 0);
        QCOMPARE(test::row_count(day_grid(w)), 0);
    }

    void cancel_after_edit_puts_the_sheet_back_as_stored() {
        const QString number = today_prefix("SB") + "0001";
        stored_sheet(number, "张三");
        auto* w = open_liver();
        click(w, "Cmdedit");
        QVERIFY(in_edit_mode(w));
        QVERIFY(!w->adding());
        test::type(text1(w, 1), "改名");
        test::type_cell(rows_grid(w), 0, 3, "99");
        test::select_row(rows_grid(w), 1);
        test::press(rows_grid(w)->view(), Qt::Key_Delete);
        QCOMPARE(test::row_count(rows_grid(w)), 1);
        click(w, "Cmdcancel");
        QVERIFY(in_view_mode(w));
        QCOMPARE(f.scalar("SELECT hzxm FROM sh_ggjy_h"), QString("张三"));
        QCOMPARE(f.column("SELECT cdz FROM sh_ggjy_B ORDER BY xc"), QStringList({"30", "70"}));
        QCOMPARE(text1(w, 1)->text(), QString("张三"));
        QCOMPARE(grid_column(rows_grid(w), 3), QStringList({"30", "70"}));
    }

    void cancel_after_edit_shows_the_sheet_added_last_or_the_first() {
        liver_items();
        stored_sheet(today_prefix("SB") + "0001", "甲");
        stored_sheet(today_prefix("SB") + "0002", "乙");
        auto* w = open_liver();
        click(w, "cmdmd");
        click(w, "Cmdedit");
        click(w, "Cmdcancel");
        QCOMPARE(text1(w, 1)->text(), QString("甲"));  // nothing added in this window yet
        click(w, "Cmdadd");
        test::type(text1(w, 1), "丙");
        click(w, "CmdOK");
        click(w, "cmdqd");
        click(w, "Cmdedit");
        click(w, "Cmdcancel");
        QCOMPARE(text1(w, 1)->text(), QString("丙"));
        QCOMPARE(grid_column(rows_grid(w), 1), QStringList({"谷丙转氨酶", "白蛋白", "总蛋白"}));
    }

    void keyboard_moves_through_the_header_boxes() {
        stored_sheet(today_prefix("SB") + "0001", "甲");
        auto* w = open_liver();
        click(w, "Cmdedit");
        test::press(text1(w, 1), Qt::Key_Return);
        QVERIFY(text1(w, 2)->hasFocus());
        test::press(combo(w, 6), Qt::Key_Return);  // the specimen box
        QVERIFY(combo(w, 3)->hasFocus());
        test::press(text1(w, 3), Qt::Key_Down);
        QVERIFY(text1(w, 4)->hasFocus());
        test::press(text1(w, 7), Qt::Key_Down);  // the last box keeps the focus
        QVERIFY(text1(w, 7)->hasFocus());
        test::press(text1(w, 1), Qt::Key_Up);  // the number box above takes no focus
        QVERIFY(text1(w, 1)->hasFocus());
        QVERIFY(test::messages().isEmpty());
    }

    // A whole sheet from the keyboard: Enter walks the header boxes into the result column,
    // passing the printed mark by, then down the results, and on from the last one to 确认.
    void a_sheet_is_entered_from_the_keyboard_alone() {
        liver_items();
        windows::install_enter_on_buttons();
        auto* w = open_liver();
        click(w, "Cmdadd");
        QVERIFY(text1(w, 1)->hasFocus());
        const auto key = [](Qt::Key k) {
            QTest::keyClick(QApplication::focusWidget(), k);
            QCoreApplication::processEvents();  // Enter sends its Tab once the key is handled
        };
        const auto keys = [](const QString& text) {
            for (const QChar c : text) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        };
        keys("wang");
        key(Qt::Key_Return);
        keys("45");
        // 年龄单位, 性别, 病区名称, 病例号, 送检材料, 送检医生, 病床号, 临床诊断, 检验者, 校对者, 送检时间.
        for (int i = 0; i < 12; ++i) key(Qt::Key_Return);
        grid::Grid* rows = rows_grid(w);
        QCOMPARE(QApplication::focusWidget(), rows->view());
        QCOMPARE(rows->view()->currentIndex(), rows->view()->model()->index(0, 3));
        for (const char* result : {"70", "45", "12"}) {
            keys(QString::fromLatin1(result));
            key(Qt::Key_Return);
        }
        QCOMPARE(QApplication::focusWidget(), button(w, "CmdOK"));
        key(Qt::Key_Return);
        QVERIFY(in_view_mode(w));
        QVERIFY(test::messages().isEmpty());
        const QString number = today_prefix("SB") + "0001";
        QCOMPARE(f.scalar("SELECT hzxm || '|' || nl FROM sh_ggjy_h WHERE jydh = ?", {number}), QString("wang|45"));
        QCOMPARE(f.column("SELECT cdz FROM sh_ggjy_B WHERE jydh = ? ORDER BY xc", {number}),
                 QStringList({"70", "45", "12"}));
    }

    void confirm_after_edit_stores_the_rows_and_their_fee_total_together() {
        const QString number = today_prefix("SB") + "0001";
        stored_sheet(number, "张三", 8, "已印");
        auto* w = open_liver();
        click(w, "Cmdedit");
        test::select_row(rows_grid(w), 1);
        test::press(rows_grid(w)->view(), Qt::Key_Delete);
        test::type_cell(rows_grid(w), 0, 3, "31");
        click(w, "CmdOK");
        QVERIFY(in_view_mode(w));
        QCOMPARE(f.column("SELECT cdz FROM sh_ggjy_B"), QStringList({"31"}));
        QCOMPARE(f.scalar("SELECT sfzj FROM sh_ggjy_h").toDouble(), 10.0);
        QCOMPARE(f.scalar("SELECT prt FROM sh_ggjy_h"), QString("已印"));  // the mark stays
    }

    void find_goes_to_the_typed_number_and_a_miss_leaves_no_sheet() {
        liver_items();
        stored_sheet(today_prefix("SB") + "0001", "甲");
        stored_sheet(today_prefix("SB") + "0002", "乙");
        stored_sheet(today_prefix("SB") + "0003", "丙");
        auto* w = open_liver();
        test::answer_next_input(today_prefix("SB") + "0002");
        click(w, "CmdFind");
        QCOMPARE(dialogs::seam::shown().last().text, QString("输入检验单号"));
        QCOMPARE(dialogs::seam::shown().last().title, QString("系统提示"));
        QCOMPARE(text1(w, 1)->text(), QString("乙"));
        QCOMPARE(w->current_number(), today_prefix("SB") + "0002");

        test::answer_next_input(QString("SB0000000000"));
        click(w, "CmdFind");
        QCOMPARE(test::last_message(), QString("没有找到相应记录。"));
        QCOMPARE(test::messages().last().icon, dialogs::Icon::Information);
        QCOMPARE(w->current_number(), QString());
        QCOMPARE(text1(w, 0)->text(), QString());
        QCOMPARE(text1(w, 1)->text(), QString());
        QCOMPARE(test::row_count(rows_grid(w)), 0);
        // With no sheet current, 修改, 删除 and 打印 do nothing to any sheet, and say so.
        click(w, "Cmdedit");
        QVERIFY(in_view_mode(w));
        QCOMPARE(test::last_message(), QString("没有当前记录"));
        click(w, "Cmddelete");
        QCOMPARE(test::last_message(), QString("没有当前记录"));  // nothing to ask about
        QCOMPARE(test::messages().last().buttons, dialogs::Buttons::Ok);
        QCOMPARE(f.count_rows("sh_ggjy_h"), 3);
        click(w, "CmdPrint");
        QCOMPARE(test::last_message(), QString("没有当前记录，不能打印！"));
        QCOMPARE(test::messages().last().icon, dialogs::Icon::Critical);
        QVERIFY(report::seam::shown().isEmpty());
        QCOMPARE(f.scalar("SELECT count(*) FROM sh_ggjy_h WHERE prt IS NOT NULL"), QString("0"));
        // 新增 from there still works.
        click(w, "Cmdadd");
        QCOMPARE(text1(w, 0)->text(), today_prefix("SB") + "0004");
        click(w, "Cmdcancel");
        QVERIFY(in_view_mode(w));
    }

    void navigation_moves_through_the_day_and_brings_the_rows() {
        stored_sheet(today_prefix("SB") + "0001", "甲");
        stored_sheet(today_prefix("SB") + "0002", "乙");
        f.exec("UPDATE sh_ggjy_B SET cdz = 'b' WHERE jydh = ?", {today_prefix("SB") + "0002"});
        auto* w = open_liver();
        QCOMPARE(text1(w, 1)->text(), QString("甲"));  // test-number order at load
        click(w, "cmdmd");
        QCOMPARE(text1(w, 1)->text(), QString("乙"));
        QCOMPARE(grid_column(rows_grid(w), 3), QStringList({"b", "b"}));
        const int beeps = beep_count();
        click(w, "cmdnext");
        QCOMPARE(text1(w, 1)->text(), QString("乙"));
        QCOMPARE(beep_count(), beeps + 1);
        click(w, "cmdxq");
        QCOMPARE(text1(w, 1)->text(), QString("甲"));
        QCOMPARE(grid_column(rows_grid(w), 3), QStringList({"30", "70"}));
        click(w, "cmdmd");
        click(w, "cmdqd");
        QCOMPARE(text1(w, 1)->text(), QString("甲"));
    }

    void a_picked_day_lists_its_sheets_by_patient_name() {
        const QDate yesterday = QDate::currentDate().addDays(-1);
        for (const auto& [number, name] : {std::pair{"SB0000000001", "赵"}, std::pair{"SB0000000002", "安"}})
            f.exec("INSERT INTO sh_ggjy_h (jydh, hzxm, bgrq) VALUES (?, ?, ?)",
                   {number, name, stored_date_time_text(QDateTime(yesterday, QTime(23, 59)))});
        stored_sheet(today_prefix("SB") + "0001", "今");
        auto* w = open_liver();
        QCOMPARE(grid_column(day_grid(w), 1), QStringList({"今"}));
        test::find<QDateEdit>(w, "DTPicker1")->setDate(yesterday);
        QCOMPARE(grid_column(day_grid(w), 1), QStringList({"安", "赵"}));
        QCOMPARE(text1(w, 1)->text(), QString("安"));
    }

    // A user without the right to correct printed sheets corrects the day's last sheet, which
    // another station prints meanwhile: 确认 refuses it and drops the correction, and the window
    // stays on that sheet, shown as stored.
    void a_correction_refused_as_printed_stays_on_its_sheet() {
        f.finish();
        test::Login login;
        login.can_edit_printed = false;
        f.start(login);
        stored_sheet(today_prefix("SB") + "0001", "甲");
        stored_sheet(today_prefix("SB") + "0002", "乙");
        auto* w = open_liver();
        click(w, "cmdmd");
        QCOMPARE(text1(w, 1)->text(), QString("乙"));
        click(w, "Cmdedit");
        test::type(text1(w, 4), "床12");
        test::OtherStation other(f.database_path());
        other.exec("UPDATE sh_ggjy_h SET prt = '已印' WHERE hzxm = '乙'");
        click(w, "CmdOK");
        QCOMPARE(test::last_message(), QString("该检验单已印，您没有修改已印检验单的权限。"));
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(text1(w, 1)->text(), QString("乙"));
        QCOMPARE(text1(w, 7)->text(), QString("已印"));
        QCOMPARE(f.column("SELECT coalesce(bch, '~') FROM sh_ggjy_h ORDER BY jydh"), QStringList({"~", "~"}));
    }

    // A printed sheet corrected with the right to, deleted elsewhere and stored as new: the new
    // sheet was never printed.
    void a_printed_sheet_kept_as_new_is_stored_unprinted() {
        stored_sheet(today_prefix("SB") + "0001", "甲", 8, "已印");
        auto* w = open_liver();
        click(w, "Cmdedit");
        test::type(text1(w, 4), "床12");
        test::OtherStation other(f.database_path());
        other.exec("DELETE FROM sh_ggjy_B");
        other.exec("DELETE FROM sh_ggjy_h");
        click(w, "CmdOK");
        QVERIFY(w->in_edit_mode());
        click(w, "CmdOK");
        QVERIFY2(!w->in_edit_mode(), qPrintable(test::last_message()));
        QCOMPARE(f.column("SELECT hzxm || '|' || bch || '|' || coalesce(prt, '') FROM sh_ggjy_h"), QStringList({"甲|床12|"}));
        QCOMPARE(text1(w, 7)->text(), QString());
    }

    void print_marks_the_sheet_and_guards_editing_data() {
        QTest::addColumn<bool>("can_edit_printed");
        QTest::newRow("with the right to edit printed sheets") << true;
        QTest::newRow("without it") << false;
    }
    void print_marks_the_sheet_and_guards_editing() {
        QFETCH(bool, can_edit_printed);
        f.finish();
        test::Login login;
        login.can_edit_printed = can_edit_printed;
        f.start(login);
        stored_sheet(today_prefix("SB") + "0001", "甲");
        stored_sheet(today_prefix("SB") + "0002", "乙");
        auto* w = open_liver();
        click(w, "cmdmd");
        QVERIFY(button(w, "Cmdedit")->isVisibleTo(w));
        click(w, "CmdPrint");
        QCOMPARE(report::seam::shown().size(), 1);
        QCOMPARE(report::seam::shown().first().designer, QString("SH_SHXL_JY_RPT"));
        QCOMPARE(f.column("SELECT coalesce(prt, '~') FROM sh_ggjy_h ORDER BY jydh"), QStringList({"~", "已印"}));
        QCOMPARE(text1(w, 1)->text(), QString("乙"));  // the same sheet, now marked
        QCOMPARE(text1(w, 7)->text(), QString("已印"));
        QCOMPARE(button(w, "Cmdedit")->isVisibleTo(w), can_edit_printed);
        button(w, "Cmdedit")->click();  // the handler itself, whatever the button shows
        QCOMPARE(w->in_edit_mode(), can_edit_printed);
        if (w->in_edit_mode()) click(w, "Cmdcancel");
        click(w, "cmdqd");  // an unprinted sheet may be edited again
        QVERIFY(button(w, "Cmdedit")->isVisibleTo(w));
    }

    void a_member_under_another_window_name_shows_the_same_sheet_marked() {
        static sheets::SheetSpec spec = *sheets::find_sheet(kLiver);
        spec.window = "statement_marking";
        stored_sheet(today_prefix("SB") + "0001", "甲");
        stored_sheet(today_prefix("SB") + "0002", "乙");
        auto* w = new ResultSheetWindow(spec);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->load();
        test::show(w);
        click(w, "cmdmd");
        click(w, "CmdPrint");
        QCOMPARE(report::seam::shown().size(), 1);
        QCOMPARE(f.column("SELECT coalesce(prt, '~') FROM sh_ggjy_h ORDER BY jydh"), QStringList({"~", "已印"}));
        QCOMPARE(text1(w, 1)->text(), QString("乙"));
        QCOMPARE(text1(w, 7)->text(), QString("已印"));
        w->close_by_program();
    }

    void the_printed_mark_box_takes_no_typing() {
        stored_sheet(today_prefix("SB") + "0001", "甲");
        auto* w = open_liver();
        click(w, "Cmdedit");
        QVERIFY(text1(w, 7)->isReadOnly());
        QTest::keyClicks(text1(w, 7), "X");
        click(w, "CmdOK");
        QCOMPARE(f.conn().scalar("SELECT prt FROM sh_ggjy_h").isNull(), true);
    }

    void delete_asks_first_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void delete_asks_first() {
        QFETCH(bool, yes);
        stored_sheet(today_prefix("SB") + "0001", "甲");
        stored_sheet(today_prefix("SB") + "0002", "乙");
        auto* w = open_liver();
        test::answer_next_message(yes ? dialogs::Answer::Yes : dialogs::Answer::No);
        click(w, "Cmddelete");
        const auto asked = test::messages().last();
        QCOMPARE(asked.text, QString("是否真的删除当前记录 ？"));
        QCOMPARE(asked.icon, dialogs::Icon::Question);
        QCOMPARE(asked.buttons, dialogs::Buttons::YesNo);
        if (yes) {
            QCOMPARE(f.column("SELECT jydh FROM sh_ggjy_h"), QStringList({today_prefix("SB") + "0002"}));
            QCOMPARE(f.scalar("SELECT count(*) FROM sh_ggjy_B WHERE jydh = ?", {today_prefix("SB") + "0001"}),
                     QString("0"));
            QCOMPARE(text1(w, 1)->text(), QString("乙"));  // the next sheet
        } else {
            QCOMPARE(f.count_rows("sh_ggjy_h"), 2);
            QCOMPARE(f.count_rows("sh_ggjy_B"), 4);
            QCOMPARE(text1(w, 1)->text(), QString("甲"));
        }
    }

    void rights_hide_edit_and_delete_and_their_handlers_refuse() {
        f.finish();
        test::Login login;
        login.can_edit = false;
        login.can_delete = false;
        f.start(login);
        stored_sheet(today_prefix("SB") + "0001", "甲");
        auto* w = open_liver();
        QVERIFY(!button(w, "Cmdedit")->isVisibleTo(w));
        QVERIFY(!button(w, "Cmddelete")->isVisibleTo(w));
        button(w, "Cmdedit")->click();
        QVERIFY(in_view_mode(w));
        test::answer_next_message(dialogs::Answer::Yes);
        button(w, "Cmddelete")->click();
        QVERIFY(test::messages().isEmpty());
        QCOMPARE(f.count_rows("sh_ggjy_h"), 1);
    }

    void leaving_the_submission_time_checks_the_date_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("icon");  // dialogs::Icon of the message; -1: no message
        const int information = int(dialogs::Icon::Information);
        const int critical = int(dialogs::Icon::Critical);
        QTest::newRow("liver, no such month") << kLiver << "2004-13-45" << information;
        QTest::newRow("liver, words") << kLiver << "昨天" << information;
        QTest::newRow("kidney, no such day") << "SH_SGJY_DJB" << "02-30-2004" << critical;
        QTest::newRow("full panel, no such day") << "SH_Qxjy_dJ" << "02-30-2004" << critical;
        QTest::newRow("blood amylase, no such day") << "SH_xYdFM_DjB" << "02-30-2004" << critical;
        QTest::newRow("the proposed form") << kLiver << "03-12-2004" << -1;
        QTest::newRow("with a time") << kLiver << "2004/03/12 08:30" << -1;
        QTest::newRow("empty") << kLiver << "" << -1;
    }
    void leaving_the_submission_time_checks_the_date() {
        QFETCH(QString, window);
        QFETCH(QString, typed);
        QFETCH(int, icon);
        const auto* spec = sheets::find_sheet(window);
        add_item(spec->item_table.text(), 1, "总蛋白", 1);
        auto* w = test::open<ResultSheetWindow>(window);
        click(w, "Cmdadd");
        test::type(text1(w, 1), "甲");
        test::type(text1(w, 6), typed);
        test::press(text1(w, 6), Qt::Key_Tab);
        if (icon < 0) {
            QVERIFY(test::messages().isEmpty());
            QVERIFY(!text1(w, 6)->hasFocus());
            return;
        }
        QCOMPARE(test::messages().size(), 1);
        QCOMPARE(test::last_message(), QString("日期格式输入有误，请重新录入。"));
        QCOMPARE(int(test::messages().last().icon), icon);
        QVERIFY(text1(w, 6)->hasFocus());
        // 确认 does not store a time that cannot be read.
        click(w, "CmdOK");
        QVERIFY(w->in_edit_mode());
        QCOMPARE(f.count_rows(spec->header_table.text()), 0);
    }

    void the_window_cannot_be_closed_by_the_user_while_editing() {
        add_item("sh_ggjy_xmsz", 1, "总蛋白", 1);
        auto* w = open_liver();
        click(w, "Cmdadd");
        QCOMPARE(f.count_rows("sh_ggjy_B"), 1);
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QVERIFY(w->in_edit_mode());
        // Closed by the program (the program ending), the new sheet's rows go with it.
        w->close_by_program();
        QVERIFY(!w->isVisible());
        QCOMPARE(f.count_rows("sh_ggjy_B"), 0);
    }

    void entry_rules_are_called_at_their_points() {
        add_item("sh_ggjy_xmsz", 1, "总蛋白", 1);
        add_item("sh_ggjy_xmsz", 2, "白蛋白", 1);
        // The liver member with a behaviour that records the window's calls.
        QStringList calls;
        sheets::SheetSpec spec = *sheets::find_sheet(kLiver);
        spec.window = "SH_GGJY_Recording";
        windows::register_window(spec.window, windows::loaded([&] {
            return new ResultSheetWindow(spec, std::make_unique<RecordingBehaviour>(calls));
        }));
        auto* w = test::open<ResultSheetWindow>(spec.window);
        click(w, "Cmdadd");
        QVERIFY(calls.contains("reset"));  // the new sheet's rows are shown
        calls.clear();
        test::type_cell(rows_grid(w), 1, 3, "45");
        QVERIFY(calls.contains("row 1"));
        const int updating = int(calls.indexOf("updating 3 45 1"));
        QVERIFY(updating >= 0);
        QCOMPARE(calls.indexOf("updated 3"), updating + 1);
        calls.clear();
        test::type(text1(w, 1), "甲");
        click(w, "CmdOK");
        QVERIFY(calls.contains("reset"));
        QVERIFY(!calls.join(' ').contains("updat"));
        delete w;  // its behaviour refers to this test's locals
    }

    // Typing results flags them against the item's range for the patient and fills the derived
    // row when its inputs are in; 确认 stores it all with the sheet.
    void typed_results_are_flagged_and_derived_items_filled() {
        f.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, jydj, ts_yj, zc_st, zc_en, woman_st, woman_en) VALUES "
               "(1, '总蛋白', 1, '女值', '60', '80', '65', '85'), (2, '白蛋白', 1, '正常', '35', '55', NULL, NULL), "
               "(3, '球蛋白', 1, '正常', '20', '30', NULL, NULL)");
        auto* w = new_liver_sheet("王芳");
        test::pick(combo(w, 1), "女");
        test::type_cell(rows_grid(w), 0, 3, "62");  // below the female range, inside the normal one
        test::type_cell(rows_grid(w), 1, 3, "40");
        test::click_cell(rows_grid(w), 2, 3);       // the derived row computes when it is reached
        QCOMPARE(test::cell_text(rows_grid(w), 0, 5), QString("↓"));
        QCOMPARE(test::cell_text(rows_grid(w), 0, 6), QString("65"));
        QCOMPARE(test::cell_text(rows_grid(w), 1, 5), QString(" "));
        QCOMPARE(test::cell_text(rows_grid(w), 2, 3).trimmed(), QString("22"));
        click(w, "CmdOK");
        QVERIFY(in_view_mode(w));
        QCOMPARE(f.column("SELECT bqts || '|' || bz_st || '|' || bz_en FROM sh_ggjy_B ORDER BY xc"),
                 QStringList({"↓|65|85", " |35|55", " |20|30"}));
        QCOMPARE(f.scalar("SELECT trim(cdz) FROM sh_ggjy_B WHERE jyxm = '球蛋白'"), QString("22"));
    }

    // A result typed again after the patient's sex, age or age unit changed takes the range for
    // the patient as now shown and is flagged against it, though its text is what the cell held.
    void a_result_typed_again_is_ranged_for_the_patient_as_now_shown_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("before");  // sex, age, unit
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("first");  // bqts|bz_st|bz_en once typed
        QTest::addColumn<QString>("again");  // the same after the change and the same result typed again
        QTest::newRow("age 60 to 59.9") << "尿素" << "9.0" << QStringList{"男", "60", "岁"}
                                        << QStringList{"男", "59.9", "岁"} << " |3.6|9.5" << "↑|2.9|8.2";
        QTest::newRow("unit 岁 to 月") << "尿素" << "9.0" << QStringList{"男", "70", "岁"}
                                      << QStringList{"男", "70", "月"} << " |3.6|9.5" << "↑|2.9|8.2";
        QTest::newRow("sex 男 to 女") << "谷丙转氨酶" << "28" << QStringList{"男", "40", "岁"}
                                     << QStringList{"女", "40", "岁"} << " |11|30" << "↑|9|27";
    }

    void a_result_typed_again_is_ranged_for_the_patient_as_now_shown() {
        QFETCH(QString, item);
        QFETCH(QString, result);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QString, first);
        QFETCH(QString, again);
        f.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, jydj, ts_yj, zc_st, zc_en, woman_st, woman_en, oldman_st, "
               "oldman_en) VALUES (1, '尿素', 1, '老年', '2.9', '8.2', NULL, NULL, '3.6', '9.5'), "
               "(2, '谷丙转氨酶', 1, '女值', '11', '30', '9', '27', NULL, NULL)");
        auto* w = new_liver_sheet("王芳");
        const auto patient = [&](const QStringList& p) {
            test::pick(combo(w, 1), p[0]);
            test::type(text1(w, 2), p[1]);
            test::pick(combo(w, 0), p[2]);
        };
        const int row = grid_column(rows_grid(w), 1).indexOf(item);
        QVERIFY(row >= 0);
        const auto cells = [&] {
            return QStringList{test::cell_text(rows_grid(w), row, 5), test::cell_text(rows_grid(w), row, 6),
                               test::cell_text(rows_grid(w), row, 7)}
                .join('|');
        };
        patient(before);
        test::type_cell(rows_grid(w), row, 3, result);
        QCOMPARE(cells(), first);
        patient(after);
        QCOMPARE(cells(), first);  // typed rows keep their range until their result is typed again
        test::type_cell(rows_grid(w), row, 3, result);
        QCOMPARE(cells(), again);
        click(w, "CmdOK");
        QVERIFY(in_view_mode(w));
        QCOMPARE(f.scalar("SELECT cdz || '|' || bqts || '|' || bz_st || '|' || bz_en FROM sh_ggjy_B WHERE jyxm = ?",
                          {item}),
                 result + '|' + again);
    }

    // 修改 of a stored sheet: a derived row is computed again from its inputs as the sheet now
    // holds them once one of them is typed, the other one as stored; untouched, it keeps its
    // stored value.
    void a_corrected_input_reaches_its_derived_row_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("derived");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("visited");  // the derived row made current before 确认, or not
        const QList<QStringList> cases{{"谷丙转氨酶 52 to 38", "谷丙转氨酶", "38", "谷草/谷丙", " .79"},
                                       {"谷草转氨酶 30 to 26", "谷草转氨酶", "26", "谷草/谷丙", " .5"},
                                       {"白蛋白 to 40: 球蛋白", "白蛋白", "40", "球蛋白", " 30"},
                                       {"白蛋白 to 40: 白蛋白/球蛋白", "白蛋白", "40", "白蛋白/球蛋白", " 1.33"},
                                       {"总蛋白 to 75: 球蛋白", "总蛋白", "75", "球蛋白", " 30"},
                                       {"直接胆红素 to 5: 间接胆红素", "直接胆红素", "5", "间接胆红素", " 12.1"},
                                       // The rows then stand as stored: nothing to compute again.
                                       {"the same result typed again", "谷丙转氨酶", "52", "谷草/谷丙", "stale"},
                                       {"another input: untouched", "白蛋白", "40", "谷草/谷丙", "stale"}};
        for (const bool visited : {true, false})
            for (const QStringList& c : cases)
                QTest::newRow(qPrintable(c[0] + (visited ? ", row visited" : ", straight to 确认")))
                    << c[1] << c[2] << c[3] << c[4] << visited;
    }

    void a_corrected_input_reaches_its_derived_row() {
        QFETCH(QString, input);
        QFETCH(QString, typed);
        QFETCH(QString, derived);
        QFETCH(QString, value);
        QFETCH(bool, visited);
        const QString number = today_prefix("SB") + "0001";
        f.exec("INSERT INTO sh_ggjy_h (jydh, jyxm_ms, hzxm, bgrq, sfzj) VALUES (?, '肝功检验', '张三', ?, 0)",
               {number, today_at(8)});
        // Stale derived values on purpose, so that a row computed again shows.
        const QList<QStringList> rows{{"总蛋白", "70"},     {"白蛋白", "45"},     {"球蛋白", "stale"},
                                      {"白蛋白/球蛋白", "stale"}, {"总胆红素", "17.1"}, {"直接胆红素", "6.8"},
                                      {"间接胆红素", "stale"}, {"谷草转氨酶", "30"}, {"谷丙转氨酶", "52"},
                                      {"谷草/谷丙", "stale"}};
        for (int i = 0; i < rows.size(); ++i)
            f.exec("INSERT INTO sh_ggjy_B (jydh, xc, jyxm, cdz, dj) VALUES (?, ?, ?, ?, 0)",
                   {number, i + 1, rows[i][0], rows[i][1]});
        for (int i = 0; i < rows.size(); ++i)
            f.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, jydj, ts_yj, zc_st, zc_en) "
                   "VALUES (?, ?, 0, '正常', '0', '100')",
                   {i + 1, rows[i][0]});
        auto* w = open_liver();
        click(w, "Cmdedit");
        QVERIFY(in_edit_mode(w));
        const QStringList items = grid_column(rows_grid(w), 1);
        // Moving over every row before anything is typed changes nothing.
        for (int r = 0; r < items.size(); ++r) test::click_cell(rows_grid(w), r, 3);
        QCOMPARE(test::cell_text(rows_grid(w), int(items.indexOf(derived)), 3), QString("stale"));
        test::type_cell(rows_grid(w), int(items.indexOf(input)), 3, typed);
        if (visited) {
            test::click_cell(rows_grid(w), int(items.indexOf(derived)), 3);
            QCOMPARE(test::cell_text(rows_grid(w), int(items.indexOf(derived)), 3), value);
        }
        click(w, "CmdOK");
        QVERIFY(in_view_mode(w));
        QCOMPARE(f.scalar("SELECT cdz FROM sh_ggjy_B WHERE jyxm = ?", {derived}), value);
    }

    // A new liver sheet: 总蛋白 70 and 白蛋白 40 typed, 球蛋白 computed when reached; then 总蛋白
    // goes or stops holding a number. 确认 stores both derived rows empty with no flag.
    void a_derived_row_computed_from_an_input_that_went_is_emptied_data() {
        QTest::addColumn<QString>("change");
        for (const char* change : {"deleted", "emptied", "溶血"}) QTest::newRow(change) << QString(change);
    }

    void a_derived_row_computed_from_an_input_that_went_is_emptied() {
        QFETCH(QString, change);
        f.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, jydj, ts_yj, zc_st, zc_en) VALUES (1, '总蛋白', 1, '正常', '60', "
               "'80'), (2, '白蛋白', 1, '正常', '35', '55'), (3, '球蛋白', 1, '正常', '20', '30'), "
               "(4, '白蛋白/球蛋白', 1, '正常', '1.5', '2.5')");
        auto* w = new_liver_sheet("王芳");
        grid::Grid* g = rows_grid(w);
        test::type_cell(g, 0, 3, "70");
        test::type_cell(g, 1, 3, "40");
        test::click_cell(g, 2, 3);
        QCOMPARE(test::cell_text(g, 2, 3), QString(" 30"));
        test::click_cell(g, 3, 3);
        QCOMPARE(test::cell_text(g, 3, 3), QString(" 1.33"));
        QCOMPARE(test::cell_text(g, 3, 5), QString("↓"));
        if (change == "deleted") {
            test::select_row(g, 0);
            test::press(g->view(), Qt::Key_Delete);
            QCOMPARE(grid_column(g, 1), QStringList({"白蛋白", "球蛋白", "白蛋白/球蛋白"}));
        } else if (change == "emptied") {
            test::empty_cell(g, 0, 3);
        } else {
            test::type_cell(g, 0, 3, change);
        }
        click(w, "CmdOK");
        QVERIFY(in_view_mode(w));
        QCOMPARE(f.column("SELECT jyxm || '|' || coalesce(cdz, '~') || '|' || coalesce(bqts, '~') FROM sh_ggjy_B "
                          "WHERE jyxm IN ('球蛋白', '白蛋白/球蛋白') ORDER BY xc"),
                 QStringList({"球蛋白|~|~", "白蛋白/球蛋白|~|~"}));
        const QStringList items = grid_column(g, 1);
        for (const char* item : {"球蛋白", "白蛋白/球蛋白"}) {
            QCOMPARE(test::cell_text(g, int(items.indexOf(item)), 3), QString());
            QCOMPARE(test::cell_text(g, int(items.indexOf(item)), 5), QString());
        }
    }

    // 修改 and 确认 of a stored liver sheet nobody types into, or whose input is typed, the derived
    // rows computed from it, and typed back: every row stays as stored, derived rows that do not
    // follow from their inputs (result, flag, bounds) included.
    void a_stored_sheet_nobody_edits_is_saved_unchanged_data() {
        QTest::addColumn<QString>("input");  // none: nothing typed
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("back");
        QTest::newRow("nothing typed") << QString() << QString() << QString();
        QTest::newRow("直接胆红素 5 and back") << "直接胆红素" << "5" << "6.8";
        QTest::newRow("总蛋白 80 and back") << "总蛋白" << "80" << "70";
    }

    void a_stored_sheet_nobody_edits_is_saved_unchanged() {
        QFETCH(QString, input);
        QFETCH(QString, other);
        QFETCH(QString, back);
        const QString number = today_prefix("SB") + "0001";
        f.exec("INSERT INTO sh_ggjy_h (jydh, jyxm_ms, hzxm, bgrq, sfzj) VALUES (?, '肝功检验', '张三', ?, 0)",
               {number, today_at(8)});
        // Inputs within the item table's range as stored; derived rows with bounds and flags of
        // their own.
        const QList<QStringList> rows{{"总蛋白", "70", " ", "0", "100"},     {"白蛋白", "40", " ", "0", "100"},
                                      {"球蛋白", "26", "↑", "1", "2"},        {"白蛋白/球蛋白", "-1", "↓", "1", "2"},
                                      {"总胆红素", "17.1", " ", "0", "100"}, {"直接胆红素", "6.8", " ", "0", "100"},
                                      {"间接胆红素", "4.5", " ", "1", "2"}};
        stored_liver_rows(number, rows);
        for (int i = 0; i < rows.size(); ++i)
            f.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, jydj, ts_yj, zc_st, zc_en) VALUES (?, ?, 0, '正常', '0', '100')",
                   {i + 1, rows[i][0]});
        const QString everything = "SELECT xc || '|' || jyxm || '|' || cdz || '|' || bqts || '|' || bz_st || '|' || "
                                   "bz_en FROM sh_ggjy_B ORDER BY xc";
        const QStringList before = f.column(everything);
        auto* w = open_liver();
        click(w, "Cmdedit");
        grid::Grid* g = rows_grid(w);
        const int row = int(grid_column(g, 1).indexOf(input));
        if (row >= 0) test::type_cell(g, row, 3, other);
        for (int r = 0; r < rows.size(); ++r) test::click_cell(g, r, 3);  // the derived rows computed
        if (row >= 0) test::type_cell(g, row, 3, back);
        click(w, "CmdOK");
        QVERIFY(in_view_mode(w));
        QCOMPARE(f.column(everything), before);
    }

    // 修改 of a stored liver sheet while another station changes it (a row, the header, a row
    // deleted or added): 确认 stores nothing over what the other station stored. Where it changed
    // anything, 确认 is refused once: the window then shows the sheet as the file holds it, with
    // what was typed here into the columns the other station left alone kept (a column both
    // changed shows theirs) and the derived rows following the inputs as they now stand; the next
    // 确认 stores that, and the window shows what the file holds.
    void a_sheet_changed_elsewhere_is_refused_once_and_then_stored_from_its_stored_inputs_data() {
        QTest::addColumn<QStringList>("here");       // "bch=text" for the bed number, "item=result" for a row
        QTest::addColumn<QStringList>("elsewhere");  // the other station's statements
        QTest::addColumn<QStringList>("refused");    // shown after the refused 确认; empty: not refused
        QTest::addColumn<QStringList>("stored");     // stored by the 确认 that lands, and shown then

        const QStringList albumin_45{"张三|床1", "谷丙转氨酶|30| ", "总蛋白|70| ", "白蛋白|45| ", "球蛋白| 25| ",
                                     "白蛋白/球蛋白| 1.8| "};
        const QStringList total_80{"张三|床1", "谷丙转氨酶|30| ", "总蛋白|80| ", "白蛋白|45| ", "球蛋白| 35| ",
                                   "白蛋白/球蛋白| 1.29|↓"};
        QTest::newRow("nothing elsewhere") << QStringList{"白蛋白=45"} << QStringList() << QStringList() << albumin_45;
        QTest::newRow("an input and its derived rows changed")
            << QStringList{"白蛋白=45"}
            << QStringList{"UPDATE sh_ggjy_B SET cdz = '80' WHERE jyxm = '总蛋白'",
                           "UPDATE sh_ggjy_B SET cdz = '40' WHERE jyxm = '球蛋白'",
                           "UPDATE sh_ggjy_B SET cdz = '1' WHERE jyxm = '白蛋白/球蛋白'"}
            << total_80 << total_80;
        QTest::newRow("an input changed")
            << QStringList{"白蛋白=45"} << QStringList{"UPDATE sh_ggjy_B SET cdz = '80' WHERE jyxm = '总蛋白'"}
            << total_80 << total_80;
        QTest::newRow("a derived row changed")
            << QStringList{"白蛋白=45"} << QStringList{"UPDATE sh_ggjy_B SET cdz = '33' WHERE jyxm = '球蛋白'"}
            << albumin_45 << albumin_45;
        QStringList bed_19 = albumin_45;
        bed_19[0] = "张三|床19";
        QTest::newRow("the header changed")
            << QStringList{"白蛋白=45"} << QStringList{"UPDATE sh_ggjy_h SET bch = '床19'"} << bed_19 << bed_19;
        QStringList bed_12 = total_80;
        bed_12[0] = "张三|床12";
        QTest::newRow("the header typed here, an input changed")
            << QStringList{"bch=床12", "白蛋白=45"} << QStringList{"UPDATE sh_ggjy_B SET cdz = '80' WHERE jyxm = '总蛋白'"}
            << bed_12 << bed_12;
        const QStringList both{"张三|床19", "谷丙转氨酶|30| ", "总蛋白|66| ", "白蛋白|77| ", "球蛋白|-11|↓",
                               "白蛋白/球蛋白|-7|↓"};
        QTest::newRow("the header and an input changed, the header typed here too")
            << QStringList{"bch=床12", "总蛋白=66"}
            << QStringList{"UPDATE sh_ggjy_h SET bch = '床19'", "UPDATE sh_ggjy_B SET cdz = '77' WHERE jyxm = '白蛋白'"}
            << both << both;
        // Read again as the other station left it: no input differs from the sheet as read now.
        const QStringList albumin_42{"张三|床1", "谷丙转氨酶|30| ", "总蛋白|70| ", "白蛋白|42| ", "球蛋白|30| ",
                                     "白蛋白/球蛋白|1.33|↓"};
        QTest::newRow("the row typed into changed")
            << QStringList{"白蛋白=45"} << QStringList{"UPDATE sh_ggjy_B SET cdz = '42' WHERE jyxm = '白蛋白'"}
            << albumin_42 << albumin_42;
        // The flag typed with the result goes with it.
        QTest::newRow("the row typed into changed, its flag with it")
            << QStringList{"白蛋白=120"} << QStringList{"UPDATE sh_ggjy_B SET cdz = '42' WHERE jyxm = '白蛋白'"}
            << albumin_42 << albumin_42;
        QStringList without_alt = albumin_45;
        without_alt.removeAt(1);
        QTest::newRow("another row deleted")
            << QStringList{"白蛋白=45"} << QStringList{"DELETE FROM sh_ggjy_B WHERE jyxm = '谷丙转氨酶'"} << without_alt
            << without_alt;
        const QStringList without_total{"张三|床1", "谷丙转氨酶|30| ", "白蛋白|45| ", "球蛋白||", "白蛋白/球蛋白||"};
        QTest::newRow("an input deleted")
            << QStringList{"白蛋白=45"} << QStringList{"DELETE FROM sh_ggjy_B WHERE jyxm = '总蛋白'"} << without_total
            << without_total;
        const QStringList with_ast = albumin_45 + QStringList{"谷草转氨酶|20| "};
        QTest::newRow("a row added")
            << QStringList{"白蛋白=45"}
            << QStringList{"INSERT INTO sh_ggjy_B (jydh, xc, jyxm, cdz, bqts, dj) "
                           "SELECT jydh, 6, '谷草转氨酶', '20', ' ', 0 FROM sh_ggjy_h"}
            << with_ast << with_ast;
        // A value typed by hand into a derived row goes when that row is read again, and stays
        // when another row is.
        QStringList globulin_40{"张三|床1", "谷丙转氨酶|30| ", "总蛋白|70| ", "白蛋白|40| ", "球蛋白|40| ",
                                "白蛋白/球蛋白|1.33|↓"};
        QTest::newRow("a derived row typed by hand changed")
            << QStringList{"球蛋白=33"} << QStringList{"UPDATE sh_ggjy_B SET cdz = '40' WHERE jyxm = '球蛋白'"}
            << globulin_40 << globulin_40;
        QStringList globulin_33 = globulin_40;
        globulin_33[4] = "球蛋白|33| ";
        globulin_33[1] = "谷丙转氨酶|50| ";
        QTest::newRow("a derived row typed by hand, another row changed")
            << QStringList{"球蛋白=33"} << QStringList{"UPDATE sh_ggjy_B SET cdz = '50' WHERE jyxm = '谷丙转氨酶'"}
            << globulin_33 << globulin_33;
        // What was typed into the header or a row stays where the other station changed other columns.
        QStringList renamed = albumin_45;
        renamed[0] = "李四|床12";
        QTest::newRow("the header typed here, its name changed")
            << QStringList{"bch=床12", "白蛋白=45"} << QStringList{"UPDATE sh_ggjy_h SET hzxm = '李四'"} << renamed
            << renamed;
        QTest::newRow("the row typed into, its unit changed")
            << QStringList{"白蛋白=45"} << QStringList{"UPDATE sh_ggjy_B SET dw = 'g/L' WHERE jyxm = '白蛋白'"}
            << albumin_45 << albumin_45;
        QStringList globulin_typed = globulin_40;
        globulin_typed[4] = "球蛋白|33| ";
        QTest::newRow("a derived row typed by hand, its unit changed")
            << QStringList{"球蛋白=33"} << QStringList{"UPDATE sh_ggjy_B SET dw = 'g/L' WHERE jyxm = '球蛋白'"}
            << globulin_typed << globulin_typed;
    }

    void a_sheet_changed_elsewhere_is_refused_once_and_then_stored_from_its_stored_inputs() {
        QFETCH(QStringList, here);
        QFETCH(QStringList, elsewhere);
        QFETCH(QStringList, refused);
        QFETCH(QStringList, stored);
        const QString number = today_prefix("SB") + "0001";
        f.exec("INSERT INTO sh_ggjy_h (jydh, jyxm_ms, hzxm, bch, bgrq, sfzj) VALUES (?, '肝功检验', '张三', '床1', ?, 0)",
               {number, today_at(8)});
        const QList<QStringList> rows{{"谷丙转氨酶", "30", " ", "0", "100"}, {"总蛋白", "70", " ", "0", "100"},
                                      {"白蛋白", "40", " ", "0", "100"},     {"球蛋白", "30", " ", "20", "35"},
                                      {"白蛋白/球蛋白", "1.33", "↓", "1.5", "2.5"}};
        stored_liver_rows(number, rows);
        for (int i = 0; i < rows.size(); ++i)
            f.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, jydj, ts_yj, zc_st, zc_en) VALUES (?, ?, 0, '正常', ?, ?)",
                   {i + 1, rows[i][0], rows[i][3], rows[i][4]});
        auto* w = open_liver();
        grid::Grid* g = rows_grid(w);
        // The bed number, then each result row as item|result|flag: what the window shows, and
        // what the file holds.
        const auto shown = [&] {
            QStringList out{text1(w, 1)->text() + '|' + text1(w, 4)->text()};
            for (int r = 0; r < test::row_count(g); ++r)
                out << test::cell_text(g, r, 1) + '|' + test::cell_text(g, r, 3) + '|' + test::cell_text(g, r, 5);
            return out;
        };
        test::OtherStation other(f.database_path());
        const auto held = [&] {
            return other.rows("SELECT hzxm || '|' || bch FROM sh_ggjy_h") +
                   other.rows("SELECT jyxm || '|' || coalesce(cdz, '') || '|' || coalesce(bqts, '') FROM sh_ggjy_B "
                              "ORDER BY xc");
        };

        click(w, "Cmdedit");
        for (const QString& typing : here) {
            const QString what = typing.section('=', 0, 0);
            const QString text = typing.section('=', 1);
            if (what == "bch") test::type(text1(w, 4), text);
            else test::type_cell(g, int(grid_column(g, 1).indexOf(what)), 3, text);
        }
        for (const QString& sql : elsewhere) other.exec(sql);
        const QStringList file = other.whole_file();
        click(w, "CmdOK");
        if (!refused.isEmpty()) {
            QCOMPARE(test::messages().size(), 1);
            QVERIFY2(test::last_message().contains("记录已被其他用户修改或删除，已重新读取。"),
                     qPrintable(test::last_message()));
            QVERIFY(in_edit_mode(w));
            QCOMPARE(shown(), refused);
            QCOMPARE(other.whole_file(), file);
            click(w, "CmdOK");
        }
        QVERIFY2(in_view_mode(w), qPrintable(test::last_message()));
        QCOMPARE(test::messages().size(), refused.isEmpty() ? 0 : 1);
        QCOMPARE(held(), stored);
        QCOMPARE(shown(), stored);
    }

    // A stored sheet being corrected here is deleted at another station (its number perhaps given
    // to a new sheet there meanwhile): 确认 says so and keeps the header and every row as typed;
    // the next 确认 stores it whole as a new sheet, under the next free number where its own was
    // taken, or 取消 leaves it deleted.
    // The other station may store another patient's sheet after the delete: under the same number
    // or another, in the same minute as the sheet read or later; being the table's last, it takes
    // the deleted sheet's rowid.
    void a_sheet_deleted_elsewhere_while_corrected_loses_nothing_typed_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("taken");  // the serial of the other patient's sheet, or none
        QTest::addColumn<int>("hour");       // its report time
        QTest::addColumn<bool>("store");  // else 取消
        for (const QString& window : {kLiver, QString("SH_zHjY_DJB")})
            for (const auto& [taken, hour, what] : {std::tuple{QString(), 0, "number free"},
                                                    std::tuple{QString("0001"), 10, "number taken"},
                                                    std::tuple{QString("0001"), 8, "number and minute taken"},
                                                    std::tuple{QString("0005"), 8, "rowid taken in the minute"}})
                for (bool store : {true, false})
                    // 取消 is the same whatever took the rowid: tried where the number is free or taken.
                    if (store || hour != 8)
                        QTest::addRow("%s, %s, %s", qPrintable(window), what, store ? "stored again" : "cancelled")
                            << window << taken << hour << store;
    }
    void a_sheet_deleted_elsewhere_while_corrected_loses_nothing_typed() {
        QFETCH(QString, window);
        QFETCH(QString, taken);
        QFETCH(int, hour);
        QFETCH(bool, store);
        const bool number_taken = taken == "0001";
        const Member m = member(window);
        const QString number = today_prefix(m.prefix) + "0001";
        const QString theirs = today_prefix(m.prefix) + taken;
        stored_member_sheet(m, number);
        const QString rowid_read = f.scalar(QString("SELECT rowid FROM %1").arg(m.header));
        auto* w = test::open<ResultSheetWindow>(window);
        grid::Grid* g = rows_grid(w);
        click(w, "Cmdedit");
        test::type(text1(w, 4), "床12");
        test::type_cell(g, 1, 3, "77");
        test::OtherStation other(f.database_path());
        other.exec(QString("DELETE FROM %1 WHERE jydh = ?").arg(m.rows), {number});
        other.exec(QString("DELETE FROM %1 WHERE jydh = ?").arg(m.header), {number});
        if (!taken.isEmpty()) {
            other.exec(QString("INSERT INTO %1 (jydh, hzxm, bch, bgrq) VALUES (?, '李四', '床3', ?)").arg(m.header),
                       {theirs, today_at(hour)});
            other.exec(QString("INSERT INTO %1 (jydh, xc, jyxm, cdz, dj) VALUES (?, 1, '白蛋白', '40', 5)").arg(m.rows),
                       {theirs});
            QCOMPARE(other.rows(QString("SELECT rowid FROM %1").arg(m.header)), QStringList{rowid_read});
        }
        const QString headers =
            QString("SELECT jydh || '|' || hzxm || '|' || bch || '|' || bgrq FROM %1 ORDER BY jydh").arg(m.header);
        const QString rows = QString("SELECT jydh || '|' || jyxm || '|' || cdz || '|' || dj FROM %1 ORDER BY jydh, xc").arg(m.rows);
        const QStringList others_headers =
            taken.isEmpty() ? QStringList() : QStringList{theirs + "|李四|床3|" + today_at(hour)};
        const QStringList others_rows = taken.isEmpty() ? QStringList() : QStringList{theirs + "|白蛋白|40|5.0"};

        click(w, "CmdOK");
        QCOMPARE(test::messages().size(), 1);
        QCOMPARE(test::last_message(),
                 QString("检验单号 %1 已在其他工作站被删除；再按确认将其作为新记录存入，按取消则放弃。").arg(number));
        QVERIFY(w->in_edit_mode());
        QCOMPARE(text1(w, 0)->text(), number);
        QCOMPARE(text1(w, 1)->text(), QString("张三"));
        QCOMPARE(text1(w, 4)->text(), QString("床12"));
        // The combination sheet's grid ends on the row where an item is picked next.
        QCOMPARE(grid_column(g, 1).mid(0, 2), QStringList({"谷丙转氨酶", "总蛋白"}));
        QCOMPARE(grid_column(g, 3).mid(0, 2), QStringList({"30", "77"}));
        QVERIFY(grid_column(g, 1).mid(2).join("").isEmpty());
        QCOMPARE(other.rows(headers), others_headers);
        QCOMPARE(other.rows(rows), others_rows);

        click(w, store ? "CmdOK" : "Cmdcancel");
        QVERIFY2(!w->in_edit_mode(), qPrintable(test::last_message()));
        // A number taken meanwhile gives way to the next free one, and the user is told.
        QCOMPARE(test::messages().size(), store && number_taken ? 2 : 1);
        QStringList expected_headers = others_headers;
        QStringList expected_rows = others_rows;
        if (store) {
            const QString stored_as = today_prefix(m.prefix) + (number_taken ? "0002" : "0001");
            expected_headers << stored_as + "|张三|床12|" + today_at(8);  // on the day it was first added
            expected_rows << stored_as + "|谷丙转氨酶|30|10.0" << stored_as + "|总蛋白|77|12.5";
            // In number order, each sheet's rows in their own order.
            const auto by_number = [](const QString& a, const QString& b) { return a.section('|', 0, 0) < b.section('|', 0, 0); };
            std::stable_sort(expected_headers.begin(), expected_headers.end(), by_number);
            std::stable_sort(expected_rows.begin(), expected_rows.end(), by_number);
            QCOMPARE(other.rows(QString("SELECT sfzj FROM %1 WHERE jydh = ?").arg(m.header), {stored_as}),
                     QStringList({"22.5"}));
            QCOMPARE(text1(w, 0)->text(), stored_as);
        }
        QCOMPARE(other.rows(headers), expected_headers);
        QCOMPARE(other.rows(rows), expected_rows);
        QCOMPARE(test::row_count(day_grid(w)), expected_headers.size());
    }

    // 删除 of the sheet shown deletes it only while its header is stored as it was read: where
    // another station deleted it, even where a new sheet took over its number, nothing is
    // deleted, the user is told, and the day's list shows what the file holds. A printed mark set
    // elsewhere meanwhile does not keep it.
    void delete_removes_only_the_sheet_shown_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("elsewhere");  // the other station's statements, %1 the header table, %2 the rows'
        QTest::addColumn<bool>("deleted");
        const QStringList gone{"DELETE FROM %2 WHERE jydh = ?", "DELETE FROM %1 WHERE jydh = ?"};
        for (const QString& window : {kLiver, QString("SH_zHjY_DJB")}) {
            QTest::addRow("%s, deleted elsewhere", qPrintable(window)) << window << gone << false;
            QTest::addRow("%s, deleted and its number taken by a new sheet", qPrintable(window))
                << window
                << gone + QStringList{"INSERT INTO %1 (jydh, hzxm, bgrq) VALUES (?, '李四', '" + today_at(10) + "')",
                                      "INSERT INTO %2 (jydh, xc, jyxm, cdz) VALUES (?, 1, '白蛋白', '40')"}
                << false;
            QTest::addRow("%s, corrected elsewhere", qPrintable(window))
                << window << QStringList{"UPDATE %1 SET bch = '床9' WHERE jydh = ?"} << false;
            QTest::addRow("%s, printed elsewhere", qPrintable(window))
                << window << QStringList{"UPDATE %1 SET prt = '已印' WHERE jydh = ?"} << true;
        }
    }
    void delete_removes_only_the_sheet_shown() {
        QFETCH(QString, window);
        QFETCH(QStringList, elsewhere);
        QFETCH(bool, deleted);
        const Member m = member(window);
        const QString number = today_prefix(m.prefix) + "0001";
        stored_member_sheet(m, number);
        auto* w = test::open<ResultSheetWindow>(window);
        QCOMPARE(text1(w, 0)->text(), number);
        test::OtherStation other(f.database_path());
        for (QString sql : elsewhere) other.exec(sql.replace("%1", m.header).replace("%2", m.rows), {number});
        const QStringList file = other.whole_file();

        test::answer_next_message(dialogs::Answer::Yes);
        click(w, "Cmddelete");
        QVERIFY(!w->in_edit_mode());
        if (deleted) {
            QCOMPARE(test::messages().size(), 1);  // the question alone
            QCOMPARE(other.rows(QString("SELECT count(*) FROM %1").arg(m.header)), QStringList({"0"}));
            QCOMPARE(other.rows(QString("SELECT count(*) FROM %1").arg(m.rows)), QStringList({"0"}));
            QCOMPARE(test::row_count(day_grid(w)), 0);
            return;
        }
        QCOMPARE(test::messages().size(), 2);
        QVERIFY2(test::last_message().contains("记录已被其他用户修改或删除，已重新读取。"), qPrintable(test::last_message()));
        QCOMPARE(other.whole_file(), file);
        // The list read again, as the file holds it: the sheet shown as it now is, or none where it
        // is gone, another sheet under its number a sheet of its own.
        const QStringList names = other.rows(QString("SELECT hzxm FROM %1").arg(m.header));
        QCOMPARE(grid_column(day_grid(w), 0).size(), names.size());
        QCOMPARE(text1(w, 1)->text(), names == QStringList{"张三"} ? QString("张三") : QString());
    }

    // 打印 prints the sheet read, or nothing: where another station deleted it and stored another
    // patient's sheet under its number in the same minute (which also takes its rowid), nothing
    // is printed or marked, the user is told and the list shows what the file holds, no sheet
    // current in place of the one gone. A sheet
    // printed or corrected elsewhere is still the sheet read: printed, and marked.
    void print_acts_on_the_sheet_read_or_on_none_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("elsewhere");  // %1 the header table, %2 the rows'
        QTest::addColumn<bool>("printed");
        const QStringList gone{"DELETE FROM %2 WHERE jydh = ?", "DELETE FROM %1 WHERE jydh = ?"};
        for (const QString& window : {kLiver, QString("SH_zHjY_DJB")}) {
            QTest::addRow("%s, deleted, its rowid and number taken in the minute", qPrintable(window))
                << window
                << gone + QStringList{"INSERT INTO %1 (jydh, hzxm, bgrq) VALUES (?, '李四', '" + today_at(8) + "')",
                                      "INSERT INTO %2 (jydh, xc, jyxm, cdz) VALUES (?, 1, '白蛋白', '40')"}
                << false;
            QTest::addRow("%s, printed elsewhere", qPrintable(window))
                << window << QStringList{"UPDATE %1 SET prt = '已印' WHERE jydh = ?"} << true;
            QTest::addRow("%s, corrected elsewhere", qPrintable(window))
                << window << QStringList{"UPDATE %1 SET bch = '床9' WHERE jydh = ?"} << true;
        }
    }
    void print_acts_on_the_sheet_read_or_on_none() {
        QFETCH(QString, window);
        QFETCH(QStringList, elsewhere);
        QFETCH(bool, printed);
        const Member m = member(window);
        const QString number = today_prefix(m.prefix) + "0001";
        stored_member_sheet(m, number);
        auto* w = test::open<ResultSheetWindow>(window);
        test::OtherStation other(f.database_path());
        for (QString sql : elsewhere) other.exec(sql.replace("%1", m.header).replace("%2", m.rows), {number});
        const QStringList file = other.whole_file();
        click(w, "CmdPrint");
        if (!printed) {
            QVERIFY(report::seam::shown().isEmpty());
            QCOMPARE(test::messages().size(), 1);
            QVERIFY2(test::last_message().contains("记录已被其他用户修改或删除，已重新读取。"), qPrintable(test::last_message()));
            QCOMPARE(other.whole_file(), file);
            // The list read again: 李四's sheet listed, none shown in place of the one gone.
            QCOMPARE(grid_column(day_grid(w), 0), QStringList{number});
            QCOMPARE(text1(w, 1)->text(), QString());
            return;
        }
        QCOMPARE(report::seam::shown().size(), 1);
        QCOMPARE(other.rows(QString("SELECT hzxm || '|' || prt FROM %1").arg(m.header)), QStringList({"张三|已印"}));
        QCOMPARE(text1(w, 7)->text(), QString("已印"));
    }

    // Seeded sequences of edits on a liver sheet (inputs typed, typed back, emptied, not a
    // number, beyond a double; derived rows visited and typed into by hand), then 确认: each
    // derived row is stored as the rule written out above gives it from the rows as they then
    // stand and as they were read, never as an earlier moment of the edit left it. On a stored
    // sheet, on a new one, and on a new one stored whole because its stored rows went.
    void derived_rows_follow_the_sheet_through_edit_sequences_data() {
        QTest::addColumn<QString>("sheet");  // "stored", "new", "new, stored whole"
        QTest::addColumn<quint32>("seed");
        for (const char* sheet : {"stored", "new", "new, stored whole"})
            for (quint32 seed = 1; seed <= 6; ++seed) QTest::addRow("%s, seed %u", sheet, seed) << QString(sheet) << seed;
    }

    void derived_rows_follow_the_sheet_through_edit_sequences() {
        QFETCH(QString, sheet);
        QFETCH(quint32, seed);
        const QStringList items{"总蛋白", "白蛋白", "球蛋白", "白蛋白/球蛋白", "总胆红素", "直接胆红素", "间接胆红素"};
        const QMap<QString, QPair<QString, QString>> ranges{{"总蛋白", {"60", "80"}},     {"白蛋白", {"35", "55"}},
                                                           {"球蛋白", {"20", "35"}},     {"白蛋白/球蛋白", {"1.5", "2.5"}},
                                                           {"总胆红素", {"3", "20"}},   {"直接胆红素", {"0", "7"}},
                                                           {"间接胆红素", {"0", "12"}}};
        for (int i = 0; i < items.size(); ++i)
            f.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, jydj, ts_yj, zc_st, zc_en) VALUES (?, ?, 0, '正常', ?, ?)",
                   {i + 1, items[i], ranges[items[i]].first, ranges[items[i]].second});
        // The sheet as read: results and flags of every row.
        QMap<QString, QString> read;      // input -> result
        QMap<QString, QString> read_row;  // derived -> "result|flag"
        ResultSheetWindow* w = nullptr;
        const QString number = today_prefix("SB") + "0001";
        if (sheet == "stored") {
            const QList<QStringList> stored{{"总蛋白", "70", " "},       {"白蛋白", "40", " "},
                                            {"球蛋白", " 30", " "},       {"白蛋白/球蛋白", " 1.33", "↓"},
                                            {"总胆红素", "17.1", " "},    {"直接胆红素", "6.8", " "},
                                            {"间接胆红素", " 10.3", " "}};
            f.exec("INSERT INTO sh_ggjy_h (jydh, jyxm_ms, hzxm, bgrq, sfzj) VALUES (?, '肝功检验', '张三', ?, 0)",
                   {number, today_at(8)});
            for (int i = 0; i < stored.size(); ++i) {
                const QStringList& r = stored[i];
                f.exec("INSERT INTO sh_ggjy_B (jydh, xc, jyxm, cdz, bqts, bz_st, bz_en, dj) VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
                       {number, i + 1, r[0], r[1], r[2], ranges[r[0]].first, ranges[r[0]].second});
                if (kInputs.contains(r[0])) read[r[0]] = r[1];
                else read_row[r[0]] = r[1] + '|' + r[2];
            }
            w = open_liver();
            click(w, "Cmdedit");
        } else {
            for (const Derived& d : kDerived) read_row[d.name] = "~|~";
            w = new_liver_sheet("王芳");
        }
        QVERIFY(in_edit_mode(w));
        grid::Grid* g = rows_grid(w);
        QCOMPARE(grid_column(g, 1), items);
        QMap<QString, QString> now = read;
        QMap<QString, QString> typed;  // derived -> "result|flag" typed by hand
        const QMap<QString, QStringList> values{{"总蛋白", {"70", "80", "40", "", "溶血", "1e309"}},
                                                {"白蛋白", {"40", "45", ""}},
                                                {"总胆红素", {"17.1", "20"}},
                                                {"直接胆红素", {"6.8", "5", ""}}};
        const QStringList by_hand{"29", "50", "1"};
        QRandomGenerator random(seed);
        QStringList steps;  // said when the test fails
        for (int step = 0; step < 10; ++step) {
            const int kind = random.bounded(10);
            if (kind < 6) {  // an input typed, typed back or emptied
                const QString input = kInputs[random.bounded(kInputs.size())];
                const QStringList& choice = values[input];
                const QString text = choice[random.bounded(choice.size())];
                steps << input + '=' + text;
                const int row = int(items.indexOf(input));
                if (text.isEmpty()) test::empty_cell(g, row, 3);
                else test::type_cell(g, row, 3, text);
                now[input] = text;
            } else if (kind < 8) {  // a derived row made current
                const Derived& d = kDerived[random.bounded(kDerived.size())];
                steps << "visit " + d.name;
                test::click_cell(g, int(items.indexOf(d.name)), 1);
            } else {  // a value typed by hand into a derived row
                const Derived& d = kDerived[random.bounded(kDerived.size())];
                const QString text = by_hand[random.bounded(by_hand.size())];
                steps << d.name + " by hand " + text;
                test::type_cell(g, int(items.indexOf(d.name)), 3, text);
                typed[d.name] = text + '|' + flag_of(text.toDouble(), d.low, d.high);
            }
        }
        if (sheet == "new, stored whole") f.exec("DELETE FROM sh_ggjy_B WHERE jydh = ?", {number});
        click(w, "CmdOK");
        QVERIFY2(in_view_mode(w), qPrintable(steps.join(", ")));
        QStringList expected, stored;
        for (const Derived& d : kDerived) {
            expected << d.name + '|' + expected_derived(d, now, read, read_row.value(d.name), typed);
            stored << f.scalar("SELECT jyxm || '|' || coalesce(cdz, '~') || '|' || coalesce(bqts, '~') FROM sh_ggjy_B "
                               "WHERE jydh = ? AND jyxm = ?",
                               {number, d.name});
        }
        QVERIFY2(stored == expected, qPrintable(steps.join(", ") + "\n stored:   " + stored.join("  ") +
                                                "\n expected: " + expected.join("  ")));
        QCOMPARE(f.scalar("SELECT count(*) FROM sh_ggjy_B WHERE jydh = ?", {number}), QString::number(items.size()));
    }

    // 确认 while another station holds the write lock: said once, nothing stored, the sheet
    // still in edit mode with the derived rows as the edit left them; the next 确认 stores it.
    void a_refused_save_keeps_the_derived_rows_and_stores_them_next_time() {
        f.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, jydj, ts_yj, zc_st, zc_en) VALUES (1, '总蛋白', 1, '正常', '60', "
               "'80'), (2, '白蛋白', 1, '正常', '35', '55'), (3, '球蛋白', 1, '正常', '20', '30')");
        auto* w = new_liver_sheet("王芳");
        grid::Grid* g = rows_grid(w);
        test::type_cell(g, 0, 3, "70");
        test::type_cell(g, 1, 3, "45");
        w->connection().exec("PRAGMA busy_timeout = 0");
        {
            db::Connection other(f.database_path());
            other.exec("BEGIN IMMEDIATE");
            const qsizetype shown = test::messages().size();
            click(w, "CmdOK");
            QCOMPARE(test::messages().size(), shown + 1);
            QVERIFY(in_edit_mode(w));
            other.exec("ROLLBACK");
        }
        QCOMPARE(f.scalar("SELECT count(*) FROM sh_ggjy_h"), QString("0"));
        QCOMPARE(test::cell_text(g, 2, 3), QString(" 25"));
        click(w, "CmdOK");
        QVERIFY(in_view_mode(w));
        QCOMPARE(f.column("SELECT jyxm || '|' || cdz || '|' || bqts FROM sh_ggjy_B ORDER BY xc"),
                 QStringList({"总蛋白|70| ", "白蛋白|45| ", "球蛋白| 25| "}));
    }

    void every_member_opens_from_its_window_name_and_saves_in_its_own_tables_data() {
        QTest::addColumn<QString>("window");
        // A combination or custom-kind sheet has no panel to start from, a qualitative one no range,
        // a susceptibility sheet no item rows; their own tests drive them.
        for (const sheets::SheetSpec& spec : sheets::sheet_catalogue())
            if (spec.kind == sheets::SheetKind::Derived || spec.kind == sheets::SheetKind::FlagOnly)
                QTest::newRow(qPrintable(spec.window)) << spec.window;
    }
    void every_member_opens_from_its_window_name_and_saves_in_its_own_tables() {
        QFETCH(QString, window);
        const sheets::SheetSpec& spec = *sheets::find_sheet(window);
        add_item(spec.item_table.text(), 1, "O'Neil 项目", 8);  // a quote is an ordinary character
        auto* w = test::open<ResultSheetWindow>(window);
        QCOMPARE(w->objectName(), window);
        QCOMPARE(w->windowTitle(), spec.caption);
        QCOMPARE(rows_grid(w)->caption(), spec.grid_caption);
        QCOMPARE(windows::instance(window), w);
        f.exec(QString("UPDATE %1 SET zc_st = '1', zc_en = '5'").arg(spec.item_table.text()));
        click(w, "Cmdadd");
        QCOMPARE(text1(w, 0)->text(), today_prefix(spec.prefix) + "0001");
        QCOMPARE(combo(w, 6)->currentText(), spec.defaults.specimen);
        test::type(text1(w, 1), "甲");
        test::type_cell(rows_grid(w), 0, 3, "9");  // above the item's range
        QCOMPARE(test::cell_text(rows_grid(w), 0, 5), QString("↑"));
        click(w, "CmdOK");
        QVERIFY(in_view_mode(w));
        QCOMPARE(f.scalar(QString("SELECT jyxm_ms || '|' || sfzj || '|' || sjcl FROM %1").arg(spec.header_table.text())),
                 spec.display_name + "|8.0|" + spec.defaults.specimen);
        QCOMPARE(f.scalar(QString("SELECT jyxm_sm || '|' || jyxm || '|' || cdz || '|' || bqts || '|' || bz_st || '|' || "
                                  "bz_en FROM %1")
                              .arg(spec.result_table.text())),
                 spec.panel_name + "|O'Neil 项目|9|↑|1|5");
    }

    // The full-panel and amylase sheets list only their own day's sheets and number them apart.
    void members_list_and_number_only_their_own_sheets() {
        stored_sheet(today_prefix("SB") + "0001", "肝病人");
        f.exec("INSERT INTO Sh_xdfm_h (jydh, jyxm_ms, hzxm, bgrq) VALUES (?, '血淀粉酶检验', '血病人', ?)",
               {today_prefix("SG") + "0001", today_at(8)});
        for (const char* window : {"SH_Qxjy_dJ", "Sh_Ndfm_DjB", "SH_XNDFM_DJB"}) {
            auto* w = test::open<ResultSheetWindow>(window);
            QVERIFY2(w, window);
            QCOMPARE(test::row_count(day_grid(w)), 0);
        }
        auto* blood = test::open<ResultSheetWindow>("SH_xYdFM_DjB");
        QCOMPARE(grid_column(day_grid(blood), 1), QStringList({"血病人"}));
        add_item("Sh_Xdfm_Xmsz", 1, "血淀粉酶", 5);
        click(blood, "Cmdadd");
        QCOMPARE(text1(blood, 0)->text(), today_prefix("SG") + "0002");
    }

    // 新增 on a panel presets the member's specimen; 打印 goes through the member's designer.
    void a_panel_sheet_starts_and_prints_its_own_way_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("specimen");
        QTest::addColumn<QString>("designer");
        QTest::newRow("liver") << kLiver << "血清" << "SH_SHXL_JY_RPT";
        QTest::newRow("full panel") << "SH_Qxjy_dJ" << "血清" << "SH_QXJY_RPT";
        QTest::newRow("blood amylase") << "SH_xYdFM_DjB" << "血" << "SH_SHXL_JY_RPT";
        QTest::newRow("urine amylase") << "Sh_Ndfm_DjB" << "尿" << "SH_SHXL_JY_RPT";
        QTest::newRow("blood and urine amylase") << "SH_XNDFM_DJB" << "血、尿" << "SH_SHXL_JY_RPT";
    }
    void a_panel_sheet_starts_and_prints_its_own_way() {
        QFETCH(QString, window);
        QFETCH(QString, specimen);
        QFETCH(QString, designer);
        const sheets::SheetSpec& spec = *sheets::find_sheet(window);
        add_item(spec.item_table.text(), 1, "甲项", 1);
        auto* w = test::open<ResultSheetWindow>(window);
        click(w, "Cmdadd");
        QCOMPARE(combo(w, 6)->currentText(), specimen);
        test::type(text1(w, 1), "甲");
        click(w, "CmdOK");
        QVERIFY(in_view_mode(w));
        click(w, "CmdPrint");
        QCOMPARE(report::seam::shown().size(), 1);
        QCOMPARE(report::seam::shown().first().designer, designer);
    }

    void full_panel_prints_through_its_own_designer() {
        add_item("Sh_SHQx_XMsZ", 1, "总蛋白", 5);
        auto* w = test::open<ResultSheetWindow>("SH_Qxjy_dJ");
        click(w, "Cmdadd");
        test::type(text1(w, 1), "甲");
        click(w, "CmdOK");
        click(w, "CmdPrint");
        QCOMPARE(report::seam::shown().size(), 1);
        QCOMPARE(report::seam::shown().first().designer, QString("SH_QXJY_RPT"));
        // The designed title, and the test type after "检验项目:" from the sheet's jyxm_ms.
        const report::Page& page = report::seam::shown().first().document.pages.at(0);
        QCOMPARE(page.text_of("L_BT"), QString("临床化学检验报告单"));
        QCOMPARE(page.text_of("Field57"), QString("生化全项检验"));
        QCOMPARE(f.scalar("SELECT prt FROM sh_shqx_jyh"), kPrintedMark);
    }

    // The full panel shows 测定值, 初值 and 终值 as numbers, the amylase sheets as stored; the
    // stored texts stay as they are.
    void full_panel_shows_results_and_bounds_as_numbers_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("shown");  // 测定值, 初值, 终值 of the two rows
        QTest::newRow("full panel") << "SH_Qxjy_dJ" << QStringList{"0.75", "0.8", "1.5", "阴性", "", "5"};
        QTest::newRow("blood amylase") << "SH_xYdFM_DjB" << QStringList{" .75", "0.80", "1.5", "阴性", "", " 5"};
    }
    void full_panel_shows_results_and_bounds_as_numbers() {
        QFETCH(QString, window);
        QFETCH(QStringList, shown);
        const sheets::SheetSpec& spec = *sheets::find_sheet(window);
        const QString number = today_prefix(spec.prefix) + "0001";
        f.exec(QString("INSERT INTO %1 (jydh, jyxm_ms, hzxm, bgrq) VALUES (?, ?, '甲', ?)").arg(spec.header_table.text()),
               {number, spec.display_name, today_at(8)});
        f.exec(QString("INSERT INTO %1 (jydh, xc, jyxm, cdz, bz_st, bz_en) VALUES (?, 1, '谷草/谷丙', ' .75', "
                       "'0.80', '1.5'), (?, 2, '定性', '阴性', NULL, ' 5')")
                   .arg(spec.result_table.text()),
               {number, number});
        auto* w = test::open<ResultSheetWindow>(window);
        QStringList cells;
        for (int r = 0; r < 2; ++r)
            for (int c : {3, 6, 7}) cells << test::cell_text(rows_grid(w), r, c);
        QCOMPARE(cells, shown);
        QCOMPARE(f.column(QString("SELECT cdz FROM %1 ORDER BY xc").arg(spec.result_table.text())),
                 QStringList({" .75", "阴性"}));
    }

    // On a day without sheets every member refuses 打印 with its own message and the critical
    // icon; nothing is previewed. The blood routine and the coagulation sheet test their number
    // box, the others the patient name.
    void every_member_refuses_to_print_an_empty_day_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("refusal");
        const QStringList by_number{"Xj_XcG_jyDj", "XJ_XnJy_DjB"};
        for (const sheets::SheetSpec& s : sheets::sheet_catalogue())
            QTest::newRow(qPrintable(s.window))
                << s.window << QString(by_number.contains(s.window) ? "没有记录，不能打印" : "没有当前记录，不能打印！");
    }
    void every_member_refuses_to_print_an_empty_day() {
        QFETCH(QString, window);
        QFETCH(QString, refusal);
        auto* w = test::open<ResultSheetWindow>(window);
        QCOMPARE(w->current_number(), QString());
        click(w, "CmdPrint");
        QCOMPARE(test::messages().size(), 1);
        QCOMPARE(test::last_message(), refusal);
        QCOMPARE(test::messages().last().icon, dialogs::Icon::Critical);
        QVERIFY(report::seam::shown().isEmpty());
    }

    void pick_lists_come_from_the_reference_tables() {
        f.exec("INSERT INTO sys_gzry (name, zhwu) VALUES ('检甲', '检验'), ('校乙', '校对'), ('两丙', '检验校对')");
        f.exec("INSERT INTO sys_bmsz (bmmc) VALUES ('内科')");
        f.exec("INSERT INTO sys_sjys (ysmc, bmmc) VALUES ('医生丁', '内科')");
        stored_sheet(today_prefix("SB") + "0001", "甲");
        f.exec("UPDATE sh_ggjy_h SET sjys = '原医生'");
        auto* w = open_liver();
        auto entries = [](QComboBox* c) {
            QStringList out;
            for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
            return out;
        };
        QCOMPARE(entries(combo(w, 4)).size(), 2);  // testers: 检甲, 两丙
        QVERIFY(entries(combo(w, 4)).contains("两丙") && entries(combo(w, 5)).contains("两丙"));
        QCOMPARE(entries(combo(w, 2)), QStringList({"内科"}));
        QCOMPARE(entries(combo(w, 3)), QStringList());
        click(w, "Cmdedit");
        test::pick(combo(w, 2), "内科");
        QCOMPARE(entries(combo(w, 3)), QStringList({"医生丁"}));
        QCOMPARE(combo(w, 3)->currentText(), QString("原医生"));  // the doctor typed stays
    }

    // A sheet corrected at another station since the day's list was read shows as the file holds
    // it once the user comes to it again, whichever way: its header and its rows alike, so that
    // the screen and the print agree. The same sheet read again keeps the result cell the user
    // stood on, its row and its column, whether anything changed or not.
    void a_sheet_come_to_again_shows_what_the_file_holds_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("stood");  // the result row the user stands on
        QTest::newRow("day list entry clicked") << "click" << true << 1;
        QTest::newRow("day list entry clicked, nothing changed") << "click" << false << 1;
        QTest::newRow("day list entry clicked, on the first row") << "click" << true << 0;
        QTest::newRow("moved away and back") << "navigate" << true << 1;
        QTest::newRow("window activated") << "activate" << true << 1;
        QTest::newRow("window activated, nothing changed") << "activate" << false << 1;
        QTest::newRow("window activated, nothing changed, on the first row") << "activate" << false << 0;
    }
    void a_sheet_come_to_again_shows_what_the_file_holds() {
        QFETCH(QString, way);
        QFETCH(bool, changed);
        QFETCH(int, stood);
        const QString first = today_prefix("SB") + "0001";
        stored_sheet(first, "甲", 8);
        stored_sheet(today_prefix("SB") + "0002", "乙", 9);
        f.exec("UPDATE sh_ggjy_h SET bch = '床07'");
        auto* w = open_liver();
        QCOMPARE(text1(w, 4)->text(), QString("床07"));
        grid::Grid* rows = rows_grid(w);
        test::click_cell(rows, stood, 3);  // the user stands on a result
        if (changed) {
            db::Connection other(f.database_path());
            other.exec("UPDATE sh_ggjy_h SET bch = '床19', hzxm = '甲一' WHERE jydh = ?", {first});
            other.exec("UPDATE sh_ggjy_B SET cdz = '45' WHERE jydh = ? AND xc = 1", {first});
        }
        QWidget other_window;
        if (way == "click") {
            test::click_cell(day_grid(w), 0, 1);
        } else if (way == "navigate") {
            click(w, "cmdnext");
            QCOMPARE(text1(w, 1)->text(), QString("乙"));
            click(w, "cmdxq");
        } else {
            test::show(&other_window);
            test::take_back_activation(w);
        }
        QCOMPARE(text1(w, 0)->text(), first);
        QCOMPARE(text1(w, 4)->text(), QString(changed ? "床19" : "床07"));
        QCOMPARE(text1(w, 1)->text(), QString(changed ? "甲一" : "甲"));
        QCOMPARE(test::cell_text(day_grid(w), 0, 1), QString(changed ? "甲一" : "甲"));
        QCOMPARE(grid_column(rows, 3), QStringList({changed ? "45" : "30", "70"}));
        QVERIFY(in_view_mode(w));
        if (way != "navigate") QCOMPARE(rows->view()->currentIndex(), rows->view()->model()->index(stood, 3));
    }

    // While a sheet is edited nothing is read again under the user: what was typed stays, and
    // the rest shows as it was when the edit began.
    void an_edited_sheet_is_not_read_again() {
        const QString first = today_prefix("SB") + "0001";
        stored_sheet(first, "甲", 8);
        auto* w = open_liver();
        click(w, "Cmdedit");
        test::type(text1(w, 4), "床20");
        test::type_cell(rows_grid(w), 0, 3, "31");
        {
            db::Connection other(f.database_path());
            other.exec("UPDATE sh_ggjy_h SET hzxm = '甲一', lczd = '肝炎' WHERE jydh = ?", {first});
        }
        QWidget other_window;
        test::show(&other_window);
        test::take_back_activation(w);
        QVERIFY(in_edit_mode(w));
        QCOMPARE(text1(w, 4)->text(), QString("床20"));
        QCOMPARE(text1(w, 1)->text(), QString("甲"));
        QCOMPARE(text1(w, 5)->text(), QString());
        QCOMPARE(grid_column(rows_grid(w), 3), QStringList({"31", "70"}));
    }

    // Opening reads the first sheet's rows once, and a move reads the next sheet's once.
    void opening_and_moving_read_a_sheets_rows_once() {
        const QString first = today_prefix("SB") + "0001", second = today_prefix("SB") + "0002";
        stored_sheet(first, "甲", 8);
        stored_sheet(second, "乙", 9);
        test::StatementLog log;
        auto* w = open_liver();
        QCOMPARE(text1(w, 0)->text(), first);
        QCOMPARE(test::row_count(rows_grid(w)), 2);
        QCOMPARE(log.reads_of_sheet("sh_ggjy_B", first), 1);
        log.clear();
        click(w, "cmdnext");
        QCOMPARE(text1(w, 0)->text(), second);
        QCOMPARE(test::row_count(rows_grid(w)), 2);
        QCOMPARE(log.reads_of_sheet("sh_ggjy_B", second), 1);
        QCOMPARE(log.reads_of_sheet("sh_ggjy_B", first), 0);
    }
};

QTEST_MAIN(TestResultSheetWindow)
#include "tst_result_sheet_window.moc"

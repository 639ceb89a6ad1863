/*
 * Drives the three register windows through their buttons, boxes and grids, then compares what the
 * window shows with what the database table and the captured print previews hold. init() starts a
 * new session, empties the captured previews and seeds the item tables before each test row, so a
 * test adds its own records and opens a window after that. Most tests run over several windows by
 * way of a _data() slot, with table_of() giving the table behind a window. Changes by another
 * station go through a second connection to the same database file, made while the window still
 * holds the record it read. Answers to questions and prompts are queued before the click that
 * raises them.
 */
#include "app/rights.h"
#include "app/tool_dispatch.h"
#include "common/date_text.h"
#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "other_station.h"
#include "platform/report/preview.h"
#include "reports/register_reports.h"
#include "session_fixture.h"
#include "sheets/register_catalogue.h"
#include "sheets/register_window.h"
#include "sheets/window_registration.h"
#include "ui_driver.h"
#include "waits.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace vellidor;
using sheets::RegisterWindow;
using test::click;

namespace {

// The window names are not the table names, even where they differ in letter case alone, so SQL
// goes through table_of().
const QString kCulture = QStringLiteral("VS_ZJPY_DjB");
const QString kSecretion = QStringLiteral("VS_FMW_JYDJB");
const QString kPathology = QStringLiteral("QT_BlZd_DjB");

// The number expected for a day's record: VZ with serial 1 on 5 March 2024 gives "VZ2403050001".
// rightJustified() pads to four digits but does not cut, so a serial above 9999 would lengthen the
// number.
QString today_number(const QString& prefix, int serial) {
    return prefix + QDate::currentDate().toString("yyMMdd") + QString::number(serial).rightJustified(4, '0');
}

// Like today_number() but without the day, so a serial runs through the month: serial 7 in March
// 2024 gives "BL24030007", ten characters.
QString month_number(const QDate& day, int serial) {
    return "BL" + day.toString("yyMM") + QString::number(serial).rightJustified(4, '0');
}

// Goes through the same text form as the stored dates, so a value made here can be both bound into
// an INSERT and compared exactly with a column read back.
QString at(const QDate& day, int hour) { return stored_date_time_text(QDateTime(day, QTime(hour, 0))); }
QString today_at(int hour) { return at(QDate::currentDate(), hour); }

// Matched with contains(), since the message shown may carry other text around this sentence. The
// message for a refused printed mark is worded differently and does not contain it.
const QString kChangedElsewhere = QStringLiteral("记录已被其他用户修改或删除，已重新读取。");

// A name that matches neither constant falls through to the pathology table, so a new register
// needs its own branch here or its tests would write to the wrong table.
QString table_of(const QString& window) {
    if (window == kCulture) return "qt_Zdy_JyH";
    if (window == kSecretion) return "VS_FmW_JYdjb";
    return "Qt_BLZD_DjB";
}

}  // namespace

// The registers: one row per test with a single text result, in one window class.
class TestRegisterWindow : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    // The rows are picked for their edge cases: Z1 has a title with blanks around it, Z3 repeats
    // Z1's item name with another fee and title, and Z4 has neither name nor title. The item list
    // must come out as two entries, and a pick of the repeated name must take Z1.
    void items() {
        f.exec("INSERT INTO QT_Zdy_XmSz_B (xc, btmc, jyxm, jydj, xmbh) VALUES "
               "(1, '  真菌培养报告单 ', '真菌培养', 35, 'Z1'), (2, '念珠菌报告单', '念珠菌', 20, 'Z2'), "
               "(3, '另一标题', '真菌培养', 99, 'Z3'), (4, NULL, NULL, 1, 'Z4')");
        f.exec("INSERT INTO VS_FmW_JY_XmSZ (xc, btmc, jyxm, jydj, xmbh) VALUES "
               "(1, '分泌物检验报告单', '白带常规', 12, 'F1')");
    }
    // A stored culture or secretion record of today.
    void stored(const QString& window, const QString& jydh, const QString& name, int hour = 8,
                const QString& prt = {}) {
        // An empty prt is bound as NULL, which is how an unprinted record is seeded. The result is
        // fixed, so tests that look for a changed result compare against 阴性.
        f.exec(QString("INSERT INTO %1 (jydh, hzxm, bgrq, prt, jyjg) VALUES (?, ?, ?, ?, '阴性')").arg(table_of(window)),
               {jydh, name, today_at(hour), prt.isEmpty() ? QVariant() : QVariant(prt)});
    }
    // Takes the date as text, since the numbering and doctor list tests need records of other
    // months and years. An empty unit or doctor is stored as NULL, so it is no entry to be listed.
    void pathology(const QString& jydh, const QString& name, const QString& bgrq, const QString& unit = {},
                   const QString& doctor = {}) {
        f.exec("INSERT INTO Qt_BLZD_DjB (jydh, hzxm, bgrq, sjdw, sjys, jyjg) VALUES (?, ?, ?, ?, ?, '慢性炎症')",
               {jydh, name, bgrq, unit.isEmpty() ? QVariant() : QVariant(unit),
                doctor.isEmpty() ? QVariant() : QVariant(doctor)});
    }

    static QLineEdit* text1(QWidget* w, int i) { return test::find<QLineEdit>(w, QString("Text1_%1").arg(i)); }
    // Shares the Text1_ name pattern with text1() but looks for the multi-line class. The result
    // box, index 8, is reached this way; text1() would look for a QLineEdit of that name.
    static QPlainTextEdit* memo(QWidget* w, int i) { return test::find<QPlainTextEdit>(w, QString("Text1_%1").arg(i)); }
    static QComboBox* combo(QWidget* w, int i) { return test::find<QComboBox>(w, QString("Combo_%1").arg(i)); }
    static QPushButton* button(QWidget* w, const char* name) { return test::find<QPushButton>(w, name); }
    static grid::Grid* day_grid(QWidget* w) { return test::find<grid::Grid>(w, "TDBGrid3"); }
    // Reads the text as the grid shows it, top to bottom, so a comparison checks the order of the
    // rows as well as their contents.
    static QStringList grid_column(grid::Grid* g, int column) {
        QStringList out;
        for (int r = 0; r < test::row_count(g); ++r) out << test::cell_text(g, r, column);
        return out;
    }
    static QStringList entries(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }
    // Finds the caption through the label's buddy, not its position or name. A box with no label
    // gives an empty string, which fails the comparison in the caller.
    static QString caption_of(QWidget* w, QWidget* box) {
        for (QLabel* label : w->findChildren<QLabel*>())
            if (label->buddy() == box) return label->text();
        return {};
    }

    RegisterWindow* open(const QString& window) { return test::open<RegisterWindow>(window); }
    // Today's records A1 甲 and A2 乙 (stored last, its result given), the window standing on A2.
    RegisterWindow* open_on_the_second_of_two(const QString& window, const QVariant& result) {
        // A1 is dated 8:00 and A2 9:00, so A2 is listed second, and being inserted last it has the
        // highest rowid. Tests that have a new record take over A2's rowid depend on that.
        f.exec(QString("INSERT INTO %1 (jydh, hzxm, bgrq, jyjg) VALUES ('A1', '甲', ?, '阴性'), ('A2', '乙', ?, ?)")
                   .arg(table_of(window)),
               {today_at(8), today_at(9), result});
        auto* w = open(window);
        test::click_cell(day_grid(w), 1, 1);
        // QVERIFY returns without a value and so cannot be used in a function returning a pointer.
        // A null result tells the caller that the window is not on A2, and the callers check it
        // with QVERIFY.
        if (text1(w, 1)->text() != QString("乙")) return nullptr;
        return w;
    }

private slots:
    // Qt Test runs this once, before the first test. Windows and report designers are registered
    // here because the tests open windows by name and look at the designers that printing used.
    void initTestCase() {
        sheets::register_sheet_windows();
        reports::register_report_designers();
    }
    void init() {
        f.start();
        // The captured previews outlive a test, and several tests expect exactly one or none, so
        // they are dropped before each run.
        report::seam::clear();
        items();
    }
    // Runs after a failed test too, so a session left in edit mode by an early return is still
    // ended before the next one starts.
    void cleanup() { f.finish(); }

    void each_opens_from_its_tool_under_its_right_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("result_caption");
        QTest::newRow("culture") << kCulture << "t26" << "真菌类培养_检验登记表" << "培养结果:";
        QTest::newRow("secretion") << kSecretion << "t27" << "分泌物检验登记表" << "检验结果:";
        QTest::newRow("pathology") << kPathology << "t44" << "病理诊断登记表" << "病理诊断:";
    }
    void each_opens_from_its_tool_under_its_right() {
        QFETCH(QString, window);
        QFETCH(QString, right);
        QFETCH(QString, caption);
        QFETCH(QString, result_caption);
        // Looks the window up in the dispatch table first, so a window that can be opened by name
        // but has no tool leading to it fails here.
        const app::ToolDispatch* d = app::dispatch_for_window(window);
        QVERIFY(d);
        QCOMPARE(app::right_of_tool(d->tool), right);
        QVERIFY(!d->modal);
        auto* w = open(window);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(caption_of(w, memo(w, 8)), result_caption);
        // A window that has just been opened is in view mode: there is nothing to confirm, and the
        // day list is free to be used. Editing turns both round.
        QVERIFY(!button(w, "CmdOK")->isEnabled());
        QVERIFY(day_grid(w)->isEnabled());
    }

    // The windows read and write every column of their table, and only those.
    void each_register_keeps_the_columns_of_its_table() {
        for (const sheets::RegisterSpec& spec : sheets::register_catalogue()) {
            QStringList table = f.conn().table_columns(spec.table.text());
            // The names from the database are lowered, but those from register_columns() are not,
            // so the latter have to be in lower case already for the lists to match.
            for (QString& c : table) c = c.toLower();
            QStringList used = sheets::register_columns(spec);
            // Both lists are sorted so that the order of columns does not matter. They stay lists
            // and not sets, so a column named twice by the register fails too.
            table.sort();
            used.sort();
            QCOMPARE(used, table);
            // A register may have no item table; the item columns are then not looked for.
            if (spec.item_table.isEmpty()) continue;
            const QStringList items = f.conn().table_columns(spec.item_table.text());
            for (const char* c : {"jyxm", "jydj", "btmc", "xc"})
                QVERIFY2(items.contains(QLatin1String(c), Qt::CaseInsensitive), qPrintable(spec.item_table.text() + "." + c));
        }
        // Guards the loop above, which would pass without checking anything if the catalogue were
        // empty.
        QCOMPARE(sheets::register_catalogue().size(), 3);
    }

    void a_culture_is_registered_whole_at_confirm() {
        auto* w = open(kCulture);
        // Four item rows give two entries: the repeated 真菌培养 is merged and the row without a name
        // is left out.
        QCOMPARE(entries(combo(w, 7)), QStringList({"念珠菌", "真菌培养"}));  // once each, none empty
        click(w, "Cmdadd");
        QVERIFY(w->in_edit_mode());
        QVERIFY(!day_grid(w)->isEnabled());
        QCOMPARE(text1(w, 0)->text(), today_number("VZ", 1));
        // The number is given by the window and cannot be typed here, unlike in the pathology
        // register, where the box is open.
        QVERIFY(!text1(w, 0)->isEnabled());
        QCOMPARE(combo(w, 0)->currentText(), QString("岁"));
        QCOMPARE(combo(w, 1)->currentText(), QString("男"));
        QCOMPARE(combo(w, 6)->currentText(), QString("血清"));
        // The box shows month-day-year while the column is stored year-first, as the check on bgrq
        // further down shows.
        QCOMPARE(text1(w, 6)->text(), QDate::currentDate().toString("MM-dd-yyyy"));
        test::type(text1(w, 1), "李四");
        test::pick(combo(w, 7), "真菌培养");
        test::type(memo(w, 8), "白色念珠菌生长");
        QCOMPARE(f.count_rows("qt_Zdy_JyH"), 0);  // nothing before 确认
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        QVERIFY(test::messages().isEmpty());
        // In SQL a NULL operand makes the whole || expression NULL, so one column left unfilled
        // fails the entire comparison. The fee was seeded as 35 and reads back as 35.0, and the
        // title has lost the blanks it was seeded with.
        QCOMPARE(f.scalar("SELECT jydh || '|' || hzxm || '|' || jyxm_ms || '|' || sfzj || '|' || btmc || '|' || jyjg "
                          "|| '|' || sjcl || '|' || sy || '|' || xb FROM qt_Zdy_JyH"),
                 today_number("VZ", 1) + "|李四|真菌培养|35.0|真菌培养报告单|白色念珠菌生长|血清|岁|男");
        // Compares the day alone, since the time of day stored with it depends on when the test
        // runs.
        QVERIFY(f.scalar("SELECT bgrq FROM qt_Zdy_JyH").startsWith(QDate::currentDate().toString("yyyy-MM-dd")));
        QCOMPARE(grid_column(day_grid(w), 0), QStringList({today_number("VZ", 1)}));
    }

    void an_item_pick_sets_fee_and_title_and_a_later_pick_replaces_them() {
        // Takes serial 1 beforehand, so the record added below gets serial 2 and can be told apart
        // in the queries.
        stored(kCulture, today_number("VZ", 1), "甲");
        auto* w = open(kCulture);
        click(w, "Cmdadd");
        test::type(text1(w, 1), "乙");
        test::pick(combo(w, 7), "念珠菌");
        QCOMPARE(text1(w, 9)->text(), QString("念珠菌报告单"));
        // Two items carry this name, with fees 35 and 99. The title shown here and the fee read
        // back after the confirm must both come from the first, so a mix of the two rows would be
        // noticed.
        test::pick(combo(w, 7), "真菌培养");  // the first item of that name: its fee, its title trimmed
        QCOMPARE(text1(w, 9)->text(), QString("真菌培养报告单"));
        QCOMPARE(text1(w, 1)->text(), QString("乙"));  // what was typed stays
        click(w, "CmdOK");
        QCOMPARE(f.scalar("SELECT sfzj || '|' || btmc FROM qt_Zdy_JyH WHERE jydh = ?", {today_number("VZ", 2)}),
                 QString("35.0|真菌培养报告单"));
        // In view mode a pick changes nothing.
        test::pick(combo(w, 7), "念珠菌");
        QCOMPARE(text1(w, 9)->text(), QString("真菌培养报告单"));
        // While a saved record is edited, a pick replaces fee and title.
        click(w, "Cmdedit");
        test::pick(combo(w, 7), "念珠菌");
        click(w, "CmdOK");
        // The name, fee and title must move together: after the pick the record holds 念珠菌 with
        // 20.0, where 35.0 was stored before.
        QCOMPARE(f.scalar("SELECT jyxm_ms || '|' || sfzj || '|' || btmc FROM qt_Zdy_JyH WHERE jydh = ?",
                          {today_number("VZ", 2)}),
                 QString("念珠菌|20.0|念珠菌报告单"));
    }

    void cultures_and_secretion_tests_count_their_own_day() {
        // One record with serial 3 and none below it: the next number must be 4. Counting the
        // records would give 2, and filling the gap would give 1.
        stored(kCulture, today_number("VZ", 3), "甲");
        auto* secretion = open(kSecretion);
        click(secretion, "Cmdadd");
        QCOMPARE(text1(secretion, 0)->text(), today_number("VY", 1));
        // The added record is given up before the second window opens, so nothing of it is stored.
        click(secretion, "Cmdcancel");
        auto* culture = open(kCulture);
        click(culture, "Cmdadd");
        QCOMPARE(text1(culture, 0)->text(), today_number("VZ", 4));
    }

    // The checks come before the day list opens again: while the record waits, no other record
    // can be picked, and nothing of it is written.
    void a_refused_confirm_keeps_the_day_list_locked_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("adding");
        QTest::newRow("culture, new") << kCulture << true;
        QTest::newRow("culture, edited") << kCulture << false;
        QTest::newRow("pathology, new") << kPathology << true;
    }
    void a_refused_confirm_keeps_the_day_list_locked() {
        QFETCH(QString, window);
        QFETCH(bool, adding);
        const QString table = table_of(window);
        // Two records are needed: the window stands on A1, and A2 is the one the test tries to
        // reach while A1 or the new record waits.
        f.exec(QString("INSERT INTO %1 (jydh, hzxm, bgrq) VALUES ('A1', '甲', ?), ('A2', '乙', ?)").arg(table),
               {today_at(8), today_at(9)});
        auto* w = open(window);
        QCOMPARE(w->current_number(), QString("A1"));
        click(w, adding ? "Cmdadd" : "Cmdedit");
        // An empty patient name is what makes the confirm fail, for a new record and for an edited
        // one alike.
        test::type(text1(w, 1), "");
        click(w, "CmdOK");
        QCOMPARE(test::last_message(), QString("患者姓名不能为空。"));
        QVERIFY(w->in_edit_mode());
        QVERIFY(!day_grid(w)->isEnabled());
        // A click on another record does not reach it.
        test::click_cell(day_grid(w), 1, 1);
        QVERIFY(w->in_edit_mode());
        // coalesce turns a missing name into '~', so a record whose name had been emptied by the
        // refused confirm would show in the list and not vanish into a NULL.
        QCOMPARE(f.column(QString("SELECT coalesce(hzxm, '~') FROM %1 ORDER BY jydh").arg(table)),
                 QStringList({"甲", "乙"}));
        // Matters for the adding rows: the names alone would not be enough to describe the aim,
        // which is that no third record was inserted.
        QCOMPARE(f.count_rows(table), 2);
        click(w, "Cmdcancel");
        QVERIFY(!w->in_edit_mode());
        QVERIFY(day_grid(w)->isEnabled());
        // Read again after the cancel, because leaving edit mode must not write the emptied name
        // either.
        QCOMPARE(f.column(QString("SELECT hzxm FROM %1 ORDER BY jydh").arg(table)), QStringList({"甲", "乙"}));
    }

    void cancel_after_edit_leaves_the_stored_record_as_it_was() {
        stored(kSecretion, today_number("VY", 1), "甲");
        auto* w = open(kSecretion);
        click(w, "Cmdedit");
        // A single-line box and the multi-line result box are both changed, since they are
        // different widget classes and both have to be put back.
        test::type(text1(w, 1), "改过的");
        test::type(memo(w, 8), "changed");
        click(w, "Cmdcancel");
        QCOMPARE(text1(w, 1)->text(), QString("甲"));
        QCOMPARE(memo(w, 8)->toPlainText(), QString("阴性"));
        QCOMPARE(f.scalar("SELECT hzxm || '|' || jyjg FROM VS_FmW_JYdjb"), QString("甲|阴性"));
    }

    void a_number_saved_meanwhile_elsewhere_moves_the_record_to_the_next() {
        auto* w = open(kCulture);
        click(w, "Cmdadd");
        test::type(text1(w, 1), "张三");
        // Inserted after 新增 has already shown serial 1, so the clash can come to light no earlier
        // than at the confirm. The window must then take serial 2 by itself and say so.
        stored(kCulture, today_number("VZ", 1), "别人");  // another station saves first
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(test::last_message(),
                 QString("检验单号 %1 已被其他检验单使用，本单已存为 %2。").arg(today_number("VZ", 1), today_number("VZ", 2)));
        // The other record keeps its number and name, which shows that the confirm did not
        // overwrite it.
        QCOMPARE(f.column("SELECT jydh || ':' || hzxm FROM qt_Zdy_JyH ORDER BY jydh"),
                 QStringList({today_number("VZ", 1) + ":别人", today_number("VZ", 2) + ":张三"}));
    }

    // "BL", the year and month, and a serial of the month's records.
    void pathology_numbers_count_by_month_data() {
        QTest::addColumn<QStringList>("stored");  // number @ days back from the first of this month
        QTest::addColumn<QString>("expected");
        const QDate today = QDate::currentDate();
        // The last day of the month before, reached by stepping back one day from the first. This
        // also works in January, where it gives 31 December of the year before.
        const QDate last_month = QDate(today.year(), today.month(), 1).addDays(-1);
        // Last month ended at serial 7, but the new month must start at 1 again.
        QTest::newRow("first of the month") << QStringList{month_number(last_month, 7) + "@1"} << month_number(today, 1);
        QTest::newRow("continues the month")
            << QStringList{month_number(last_month, 7) + "@1", month_number(today, 3) + "@0"} << month_number(today, 4);
        // The record bears this month's number 1 but is dated in the month before. Looking at this
        // month's dates alone would offer 1 again; since that number is held, 2 is expected.
        QTest::newRow("passes a number held in another month")
            << QStringList{month_number(today, 1) + "@1"} << month_number(today, 2);
    }
    void pathology_numbers_count_by_month() {
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);
        const QDate first = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1);
        for (const QString& s : stored) {
            // Splits "number@days": "@0" places the record on the first of this month and "@1" on
            // the day before it, so the same text works whatever day the test runs.
            const QStringList parts = s.split('@');
            pathology(parts[0], "甲", at(first.addDays(-parts[1].toInt()), 8));
        }
        auto* w = open(kPathology);
        click(w, "Cmdadd");
        QCOMPARE(text1(w, 0)->text(), expected);
        QCOMPARE(expected.size(), 10);
        // The culture register presets 血清 for its specimen; this one leaves the choice empty while
        // age unit and sex are preset alike.
        QCOMPARE(combo(w, 5)->currentText(), QString());  // no specimen preset
        QCOMPARE(combo(w, 0)->currentText(), QString("岁"));
        QCOMPARE(combo(w, 1)->currentText(), QString("男"));
    }

    void a_pathology_number_another_record_holds_is_refused() {
        const QDate today = QDate::currentDate();
        pathology(month_number(today, 1), "甲", today_at(8));
        auto* w = open(kPathology);
        click(w, "Cmdadd");
        // Number 1 is held by the record stored above, so 2 is offered, and typing 1 over it makes
        // the clash on purpose.
        QCOMPARE(text1(w, 0)->text(), month_number(today, 2));
        QVERIFY(text1(w, 0)->isEnabled());
        test::type(text1(w, 1), "乙");
        test::type(text1(w, 0), month_number(today, 1));
        click(w, "CmdOK");
        QCOMPARE(test::last_message(), QString("病理编号 %1 已被其他病理记录使用，请重新输入。").arg(month_number(today, 1)));
        QVERIFY(w->in_edit_mode());
        // A refused number has to keep the day list locked like a refused name, or the unsaved
        // record could be left by picking another.
        QVERIFY(!day_grid(w)->isEnabled());
        QCOMPARE(f.count_rows("Qt_BLZD_DjB"), 1);
        // A number that does not follow the BL pattern is accepted as long as it is free.
        test::type(text1(w, 0), "BL-手工-7");
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(f.column("SELECT jydh || ':' || hzxm FROM Qt_BLZD_DjB ORDER BY rowid"),
                 QStringList({month_number(today, 1) + ":甲", "BL-手工-7:乙"}));

        // Editing a record whose number it shares with an older one is not refused while the
        // number stays as it is; changed to the other record's, it is.
        pathology("BL-手工-7", "丙", today_at(10));
        click(w, "Cmdedit");
        test::type(text1(w, 1), "乙二");
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        click(w, "Cmdedit");
        test::type(text1(w, 0), month_number(today, 1));
        click(w, "CmdOK");
        QVERIFY(w->in_edit_mode());
        QCOMPARE(test::last_message(), QString("病理编号 %1 已被其他病理记录使用，请重新输入。").arg(month_number(today, 1)));
        click(w, "Cmdcancel");
        // Checked after the cancel: the refused change of number must not have left a second
        // record under it.
        QCOMPARE(f.scalar("SELECT count(*) FROM Qt_BLZD_DjB WHERE jydh = ?", {month_number(today, 1)}), QString("1"));
    }

    // Two records sharing a number (typed so before the refusal existed, or by another station):
    // the print shows and marks the current one alone.
    void the_pathology_print_acts_on_the_current_record_only() {
        // Both names are set to different texts, so the check on l_gsmc below tells which one was
        // printed. The pathology report shows the hospital's name, while the culture report shows
        // the laboratory's.
        session::shared().hospital_name = "城东医院";
        session::shared().lab_name = "城东医院检验科";
        pathology("BL99990001", "甲", today_at(8));
        pathology("BL99990001", "乙", today_at(9));
        auto* w = open(kPathology);
        // Rows count from 0, so this is the 9:00 record. With the number shared, the row clicked
        // is the one thing that says which of the two is meant.
        test::click_cell(day_grid(w), 1, 1);
        QCOMPARE(text1(w, 1)->text(), QString("乙"));
        click(w, "CmdPrint");
        QCOMPARE(report::seam::shown().size(), 1);
        const report::seam::Showing& shown = report::seam::shown().first();
        QCOMPARE(shown.designer, QString("Qt_BLzd_Rpt"));
        QCOMPARE(shown.caption, QString("病理诊断登记表"));
        const report::Page& page = shown.document.pages.first();
        QCOMPARE(shown.document.pages.size(), 1);
        QCOMPARE(page.text_of("F_hzxm"), QString("乙"));
        QCOMPARE(page.text_of("l_gsmc"), QString("城东医院"));
        QCOMPARE(page.text_of("L_BT"), QString("病 理 诊 断 报 告 单"));
        QVERIFY(!page.texts().join('|').contains("电话"));
        // Ordered by code point, which puts 乙 before 甲. The '~' stands for a mark that is still
        // NULL, so the record sharing the number is shown to be untouched.
        QCOMPARE(f.column("SELECT hzxm || ':' || coalesce(prt, '~') FROM Qt_BLZD_DjB ORDER BY hzxm"),
                 QStringList({"乙:已印", "甲:~"}));
        QCOMPARE(text1(w, 1)->text(), QString("乙"));  // the printed record is current again
        QCOMPARE(text1(w, 7)->text(), QString("已印"));
    }

    void the_print_needs_a_patient_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("culture") << kCulture;
        QTest::newRow("secretion") << kSecretion;
        QTest::newRow("pathology") << kPathology;
    }
    void the_print_needs_a_patient() {
        QFETCH(QString, window);
        // No record has been stored for the window, so it opens without a current one.
        auto* w = open(window);
        click(w, "CmdPrint");
        QCOMPARE(test::last_message(), QString("没有当前记录，不能打印！"));
        QCOMPARE(test::messages().last().icon, dialogs::Icon::Critical);
        QVERIFY(report::seam::shown().isEmpty());
    }

    // Each print starts from the designer's own captions: a culture printed after a secretion
    // test shows "培养结果：" again.
    void result_captions_are_set_for_each_print() {
        session::shared().lab_name = "城东医院检验科";
        session::shared().hospital_phone = "0571-8765432";
        f.exec("INSERT INTO VS_FmW_JYdjb (jydh, hzxm, bgrq, btmc, jyjg) VALUES (?, '甲', ?, '分泌物检验报告单', '未见异常')",
               {today_number("VY", 1), today_at(8)});
        f.exec("INSERT INTO qt_Zdy_JyH (jydh, hzxm, bgrq, btmc, jyjg) VALUES (?, '乙', ?, '真菌培养报告单', '有真菌生长')",
               {today_number("VZ", 1), today_at(8)});
        // The order matters: the secretion print changes the caption, and the culture print after
        // it would show a caption left over.
        auto* secretion = open(kSecretion);
        click(secretion, "CmdPrint");
        auto* culture = open(kCulture);
        click(culture, "CmdPrint");
        QCOMPARE(report::seam::shown().size(), 2);
        const report::Page& first = report::seam::shown().at(0).document.pages.first();
        const report::Page& second = report::seam::shown().at(1).document.pages.first();
        QCOMPARE(report::seam::shown().at(0).designer, QString("QT_ZdY_TSJY_Rpt"));
        // Ends in a half-width colon, while the culture caption below ends in a full-width one.
        // The two are different characters, so the texts must not be made alike.
        QCOMPARE(first.text_of("L_JYJG"), QString("检验结果:"));
        QCOMPARE(first.text_of("L_BT"), QString("分泌物检验报告单"));
        QCOMPARE(first.text_of("F_jyjg"), QString("未见异常"));
        QCOMPARE(second.text_of("L_JYJG"), QString("培养结果："));
        QCOMPARE(second.text_of("L_BT"), QString("真菌培养报告单"));
        QCOMPARE(second.text_of("F_jyjg"), QString("有真菌生长"));
        QCOMPARE(second.text_of("l_gsmc"), QString("城东医院检验科"));
        QCOMPARE(second.text_of("L_phone"), QString("0571-8765432"));
        // UNION ALL keeps both rows; a plain UNION would merge the two equal marks into one, and a
        // single printed record could no longer be told from two.
        QCOMPARE(f.column("SELECT prt FROM qt_Zdy_JyH UNION ALL SELECT prt FROM VS_FmW_JYdjb"),
                 QStringList({"已印", "已印"}));
    }

    void the_title_printed_is_the_record_read_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("culture") << kCulture;
        QTest::newRow("secretion") << kSecretion;
    }
    // Another station's save of the record lands as 打印 begins its read, after the window showed
    // the record: the title printed is the one the record read holds, as is everything else.
    void the_title_printed_is_the_record_read() {
        QFETCH(QString, window);
        const QString table = table_of(window);
        f.exec(QString("INSERT INTO %1 (jydh, hzxm, bgrq, btmc, jyjg) VALUES ('A1', '甲', ?, '甲的标题', '阴性')").arg(table),
               {today_at(8)});
        auto* w = open(window);
        // Makes sure the window holds the old title before the change, otherwise the print check
        // below would prove nothing.
        QCOMPARE(text1(w, 9)->text(), QString("甲的标题"));
        test::OtherStation other(f.database_path());
        // Needs no WHERE clause, as the table holds the one record. Title and result change
        // together, so a page mixing the window's title with the stored result would be caught.
        const auto save = [&] { other.exec(QString("UPDATE %1 SET btmc = '另一标题', jyjg = '阳性'").arg(table)); };
        QVERIFY(test::with_change_as_a_transaction_begins(save, [w] { click(w, "CmdPrint"); }));
        QCOMPARE(report::seam::shown().size(), 1);
        const report::Page& page = report::seam::shown().first().document.pages.first();
        QCOMPARE(page.text_of("F_jyjg"), QString("阳性"));
        QCOMPARE(page.text_of("L_BT"), QString("另一标题"));
    }

    void a_printed_record_is_edited_only_with_the_right() {
        // init() has already started a session with its default rights, so that one is ended and
        // another started without the right to edit printed records. This has to happen before a
        // window is opened.
        f.finish();
        f.start({.name = "user", .can_edit = true, .can_delete = true, .can_edit_printed = false});
        items();
        stored(kCulture, today_number("VZ", 1), "甲", 8, "已印");
        stored(kCulture, today_number("VZ", 2), "乙", 9);
        auto* w = open(kCulture);
        QVERIFY(button(w, "Cmdedit")->isHidden());
        // QAbstractButton::click() still sends the signal of a hidden button if it is enabled, so
        // hiding is not enough: the handler has to refuse as well.
        button(w, "Cmdedit")->click();  // even when reached by code
        QVERIFY(!w->in_edit_mode());
        test::click_cell(day_grid(w), 1, 1);
        // The button depends on the record, not on the user alone: 乙 is not printed, so moving to
        // it brings the button back.
        QVERIFY(!button(w, "Cmdedit")->isHidden());
        QVERIFY(text1(w, 7)->isReadOnly());
    }

    void delete_removes_the_current_record_after_the_question() {
        stored(kSecretion, today_number("VY", 1), "甲");
        stored(kSecretion, today_number("VY", 2), "乙", 9);
        // Copies both records, so the check at the end can tell the removal of one copy from the
        // emptying of the whole table.
        f.exec("INSERT INTO vs_ZHTJ_RpT (jydh, hzxm) SELECT jydh, hzxm FROM VS_FmW_JYdjb");  // as the statistics copy them
        auto* w = open(kSecretion);
        click(w, "Cmddelete");  // answered No
        QCOMPARE(f.count_rows("VS_FmW_JYdjb"), 2);
        QCOMPARE(test::last_message(), QString("是否真的删除当前记录 ？"));
        // Queued before the click, because the question is asked and answered while click() is
        // still running.
        test::answer_next_message(dialogs::Answer::Yes);
        click(w, "Cmddelete");
        QCOMPARE(f.column("SELECT hzxm FROM VS_FmW_JYdjb"), QStringList({"乙"}));
        QCOMPARE(f.column("SELECT hzxm FROM vs_ZHTJ_RpT"), QStringList({"乙"}));  // the record's copy went with it
        QCOMPARE(text1(w, 1)->text(), QString("乙"));
    }

    // The record shown is deleted at another station, and a new record there takes its rowid:
    // 删除 and 打印 here leave that new record alone, say the record changed, and list the day
    // as the file holds it. Where that happens while 打印's preview shows, the record read was
    // previewed, and its printed mark is refused, said so under 打印.
    void a_record_whose_rowid_went_to_a_new_one_is_left_alone_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("during_preview");
        for (const QString& window : {kCulture, kSecretion, kPathology}) {
            for (const char* button : {"Cmddelete", "CmdPrint"})
                QTest::addRow("%s, %s", qPrintable(window), button) << window << QString(button) << false;
            QTest::addRow("%s, CmdPrint, while the preview shows", qPrintable(window)) << window << "CmdPrint" << true;
        }
    }
    void a_record_whose_rowid_went_to_a_new_one_is_left_alone() {
        QFETCH(QString, window);
        QFETCH(QString, button);
        QFETCH(bool, during_preview);
        const QString table = table_of(window);
        // If the delete went by the record now under the rowid, this copy would be removed with
        // it. Its presence at the end shows that A3 was left alone in the statistics table too.
        f.exec("INSERT INTO vs_ZHTJ_RpT (jydh, hzxm) VALUES ('A3', '丙')");  // the new record's copy
        auto* w = open_on_the_second_of_two(window, "阴性");
        QVERIFY(w);
        test::OtherStation other(f.database_path());
        const auto replace = [&] {
            // SQLite gives a new row the highest rowid plus one, unless the table is declared
            // AUTOINCREMENT. Deleting A2, the highest, frees its rowid for A3. The comparison at
            // the end of the lambda confirms this; if it fails it leaves the lambda alone, and the
            // test goes on with a failure recorded.
            const QStringList rowid = other.rows(QString("SELECT rowid FROM %1 WHERE jydh = 'A2'").arg(table));
            other.exec(QString("DELETE FROM %1 WHERE jydh = 'A2'").arg(table));
            other.exec(QString("INSERT INTO %1 (jydh, hzxm, bgrq, jyjg) VALUES ('A3', '丙', ?, '阳性')").arg(table),
                       {today_at(10)});
            QCOMPARE(other.rows(QString("SELECT rowid FROM %1 WHERE jydh = 'A3'").arg(table)), rowid);
        };

        if (button == "Cmddelete") test::answer_next_message(dialogs::Answer::Yes);
        QVERIFY(test::with_change_elsewhere(during_preview, replace, [&] { click(w, qPrintable(button)); }));
        if (during_preview) {
            // The preview had been built from the record as read, so it rightly shows 乙; what must
            // be refused is the mark, which would land on 丙.
            QCOMPARE(report::seam::shown().size(), 1);
            QVERIFY(report::seam::shown().last().document.pages.first().texts().contains("乙"));
            QCOMPARE(test::last_message(), QString("打印\n记录已被其他用户修改或删除，没有标记为已印，已重新读取。"));
        } else {
            QVERIFY2(test::last_message().contains(kChangedElsewhere), qPrintable(test::last_message()));
            QVERIFY(report::seam::shown().isEmpty());
        }
        // Neither record may carry a printed mark, in the preview case as well: '~' stands for
        // NULL in both rows.
        QCOMPARE(f.column(QString("SELECT jydh || ':' || hzxm || ':' || jyjg || ':' || coalesce(prt, '~') FROM %1 "
                                  "ORDER BY jydh")
                              .arg(table)),
                 QStringList({"A1:甲:阴性:~", "A3:丙:阳性:~"}));
        QCOMPARE(f.column("SELECT jydh FROM vs_ZHTJ_RpT"), QStringList({"A3"}));
        QCOMPARE(grid_column(day_grid(w), 0), QStringList({"A1", "A3"}));
        QVERIFY(!w->in_edit_mode());
    }

    // What this window wrote is what it read: a record just corrected here is printed, marked
    // and deleted as it shows, with no talk of a change elsewhere.
    void a_record_corrected_here_is_printed_and_deleted_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("culture") << kCulture;
        QTest::newRow("pathology") << kPathology;
    }
    void a_record_corrected_here_is_printed_and_deleted() {
        QFETCH(QString, window);
        const QString table = table_of(window);
        // The result is stored as NULL here, while the edit below leaves the box empty. The record
        // must still count as the one read, whichever of the two forms is held.
        auto* w = open_on_the_second_of_two(window, QVariant());
        QVERIFY(w);
        click(w, "Cmdedit");
        test::type(text1(w, 1), "乙二");
        // A leading zero is a value whose stored form may differ from the typed one. The window
        // has to compare the record with what the table holds after the save, or its own
        // correction would look like a change made elsewhere.
        test::type(text1(w, 2), "030");
        if (window == kCulture) test::pick(combo(w, 7), "真菌培养");
        test::type(memo(w, 8), "");
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        // Counted after the save, so the comparison at the end covers the print and the delete:
        // one more message is the delete question, and a second would be a refusal.
        const int messages = test::messages().size();
        click(w, "CmdPrint");
        QCOMPARE(report::seam::shown().size(), 1);
        QCOMPARE(f.scalar(QString("SELECT prt FROM %1 WHERE jydh = 'A2'").arg(table)), QString("已印"));
        test::answer_next_message(dialogs::Answer::Yes);
        click(w, "Cmddelete");
        QCOMPARE(test::messages().size(), messages + 1);  // the question alone
        QCOMPARE(f.column(QString("SELECT jydh FROM %1").arg(table)), QStringList({"A1"}));
    }

    // The record being edited is deleted at another station (its rowid perhaps taken by a new
    // record there): 确认 says so and keeps every box as typed; the next 确认 stores it whole as
    // a new record, or 取消 leaves it deleted.
    // Another station corrects another box of the record being edited: 确认 says the record was
    // read again and shows that box as stored, keeping what was typed; the next 确认 stores both.
    void a_record_corrected_elsewhere_keeps_what_was_typed_data() {
        QTest::addColumn<QString>("window");
        for (const QString& window : {kCulture, kSecretion, kPathology}) QTest::newRow(qPrintable(window)) << window;
    }
    void a_record_corrected_elsewhere_keeps_what_was_typed() {
        QFETCH(QString, window);
        const QString table = table_of(window);
        auto* w = open_on_the_second_of_two(window, QVariant());
        QVERIFY(w);
        click(w, "Cmdedit");
        test::type(memo(w, 8), "白色念珠菌生长");
        test::OtherStation other(f.database_path());
        // Changes the name while the window has a changed result, so the two corrections do not
        // touch the same box and both can be kept.
        other.exec(QString("UPDATE %1 SET hzxm = '乙二' WHERE jydh = 'A2'").arg(table));
        click(w, "CmdOK");
        QVERIFY2(test::last_message().contains("记录已被其他用户修改或删除，已重新读取。"), qPrintable(test::last_message()));
        // The first confirm stores nothing and stays in edit mode, so the user sees the other
        // station's name before agreeing to it with the second.
        QVERIFY(w->in_edit_mode());
        QCOMPARE(text1(w, 1)->text(), QString("乙二"));
        QCOMPARE(memo(w, 8)->toPlainText(), QString("白色念珠菌生长"));
        click(w, "CmdOK");
        QVERIFY2(!w->in_edit_mode(), qPrintable(test::last_message()));
        // One row with both corrections: the name from the other station and the result typed
        // here.
        QCOMPARE(f.column(QString("SELECT hzxm || ':' || jyjg FROM %1 WHERE jydh = 'A2'").arg(table)),
                 QStringList{"乙二:白色念珠菌生长"});
    }

    void a_record_deleted_elsewhere_while_edited_loses_nothing_typed_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("taken_at");  // the hour of another patient's record under its rowid; 0: none
        QTest::addColumn<bool>("store");     // else 取消
        // Three windows, three states of the rowid and two endings. Hour 9 is the hardest: the new
        // record then has the same date text as A2 as well as its rowid, so these two together
        // cannot tell them apart and other columns have to.
        for (const QString& window : {kCulture, kSecretion, kPathology})
            for (int hour : {0, 10, 9})
                for (bool store : {true, false})
                    QTest::addRow("%s, %s, %s", qPrintable(window),
                                  hour == 0 ? "rowid free" : hour == 9 ? "rowid taken in the minute" : "rowid taken",
                                  store ? "stored again" : "cancelled")
                        << window << hour << store;
    }
    void a_record_deleted_elsewhere_while_edited_loses_nothing_typed() {
        QFETCH(QString, window);
        QFETCH(int, taken_at);
        QFETCH(bool, store);
        const bool rowid_taken = taken_at != 0;
        const QString table = table_of(window);
        auto* w = open_on_the_second_of_two(window, QVariant());
        QVERIFY(w);
        click(w, "Cmdedit");
        test::type(text1(w, 1), "乙二");
        test::type(memo(w, 8), "白色念珠菌生长");
        test::OtherStation other(f.database_path());
        // A2 has the highest rowid, so the insert that may follow gets the same one.
        other.exec(QString("DELETE FROM %1 WHERE jydh = 'A2'").arg(table));
        if (rowid_taken)
            other.exec(QString("INSERT INTO %1 (jydh, hzxm, bgrq) VALUES ('A3', '丙', ?)").arg(table), {today_at(taken_at)});

        click(w, "CmdOK");
        QCOMPARE(test::last_message(), QString("检验单号 A2 已在其他工作站被删除；再按确认将其作为新记录存入，按取消则放弃。"));
        QVERIFY(w->in_edit_mode());
        QCOMPARE(text1(w, 0)->text(), QString("A2"));
        QCOMPARE(text1(w, 1)->text(), QString("乙二"));
        QCOMPARE(memo(w, 8)->toPlainText(), QString("白色念珠菌生长"));
        // A3 is inserted without a result and so reads '~'. Any text of the edited record written
        // into it would change this row.
        const QStringList others = rowid_taken ? QStringList({"A1:甲:阴性", "A3:丙:~"}) : QStringList({"A1:甲:阴性"});
        const QString records = QString("SELECT jydh || ':' || hzxm || ':' || coalesce(jyjg, '~') FROM %1 ORDER BY jydh").arg(table);
        QCOMPARE(f.column(records), others);

        // The second click must add no message: A2's number is free again, so the record is stored
        // under it and there is no new number to tell.
        const int messages = test::messages().size();
        click(w, store ? "CmdOK" : "Cmdcancel");
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(test::messages().size(), messages);
        QStringList expected = others;
        // The query orders by number, which puts A2 between A1 and A3, or last where there is no
        // A3.
        if (store) expected.insert(1, "A2:乙二:白色念珠菌生长");
        QCOMPARE(f.column(records), expected);
        if (store)  // on the day it was first added
            QCOMPARE(f.scalar(QString("SELECT bgrq FROM %1 WHERE jydh = 'A2'").arg(table)), today_at(9));
        QCOMPARE(grid_column(day_grid(w), 0).size(), expected.size());
    }

    void a_ward_or_a_unit_pick_lists_its_doctors_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QStringList>("doctors");
        QTest::newRow("culture: the ward's referring doctors") << kCulture << "内科" << QStringList{"李医生", "王医生"};
        QTest::newRow("pathology: the doctors stored with the unit") << kPathology << "城西医院" << QStringList{"赵医生"};
    }
    void a_ward_or_a_unit_pick_lists_its_doctors() {
        QFETCH(QString, window);
        QFETCH(QString, place);
        QFETCH(QStringList, doctors);
        f.exec("INSERT INTO sys_bmsz (bmbh, bmmc) VALUES ('B0001', '内科')");
        // Entered as 王 before 李 but expected the other way round, so the list must be sorted. 钱医生
        // belongs to another ward and must stay out.
        f.exec("INSERT INTO sys_sjys (bmmc, ysmc) VALUES ('内科', '王医生'), ('内科', '李医生'), ('外科', '钱医生')");
        // Dated in 2001, so these are not records of the day: the units and doctors have to come
        // from the whole table. Two records share unit and doctor, which must give one entry each.
        pathology("BL00010001", "甲", at(QDate(2001, 1, 5), 8), "城西医院", "赵医生");
        pathology("BL00010002", "乙", at(QDate(2001, 1, 6), 8), "城西医院", "赵医生");
        pathology("BL00010003", "丙", at(QDate(2001, 1, 7), 8), "城北医院", "孙医生");
        auto* w = open(window);
        // Empty until a place is picked, so the doctors compared below come from the pick and were
        // not there before.
        QVERIFY(entries(combo(w, 3)).isEmpty());
        if (window == kPathology) QCOMPARE(entries(combo(w, 2)), QStringList({"城北医院", "城西医院"}));
        test::pick(combo(w, 2), place);  // in view mode too
        QCOMPARE(entries(combo(w, 3)), doctors);
    }

    void enter_in_the_result_box_moves_on() {
        auto* w = open(kSecretion);
        click(w, "Cmdadd");
        test::type(memo(w, 8), "abc");
        test::press(memo(w, 8), Qt::Key_Return);
        // Waits for the focus to leave, as that may take a turn of the event loop. The text is
        // compared afterwards to show that the key was not also put in as a line break.
        QTRY_VERIFY_WITH_TIMEOUT(!memo(w, 8)->hasFocus(), test::kWait);
        QCOMPARE(memo(w, 8)->toPlainText(), QString("abc"));
    }

    void find_moves_to_the_record_of_the_number() {
        stored(kCulture, today_number("VZ", 1), "甲");
        stored(kCulture, today_number("VZ", 2), "乙", 9);
        auto* w = open(kCulture);
        test::answer_next_input(today_number("VZ", 2));
        click(w, "CmdFind");
        // The prompt is recorded among the messages, so its text can be checked although the
        // answer was queued beforehand.
        QCOMPARE(test::last_message(), QString("输入检验单号"));
        QCOMPARE(text1(w, 1)->text(), QString("乙"));
        test::answer_next_input(QString("VZ-none"));
        click(w, "CmdFind");
        // A number that is not found leaves the window without a current record; staying on 乙
        // would make the user take it for the one looked for.
        QCOMPARE(w->current_number(), QString());
        QCOMPARE(text1(w, 1)->text(), QString());
    }

    void the_close_guard_holds_while_editing() {
        auto* w = open(kPathology);
        click(w, "Cmdadd");
        // close() returns false when the window refuses its close event, so a half-typed record
        // cannot be lost that way. After the cancel the same call goes through.
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        click(w, "Cmdcancel");
        QVERIFY(w->close());
    }
};

// Supplies main() for this test program. The .moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file, and it has to follow the class.
QTEST_MAIN(TestRegisterWindow)
#include "tst_register_window.moc"

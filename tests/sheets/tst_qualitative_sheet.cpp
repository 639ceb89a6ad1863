/*
 * Drives the windows of four kinds of result sheet by clicks and typing, then compares their
 * widgets, the stored tables, the messages and the recorded previews with what is expected. A test
 * usually enters laboratory items first, since a new sheet takes its rows or its choices from
 * them, then goes through Cmdadd, results, CmdOK and CmdPrint on the one window. The session
 * fixture and the preview list are renewed before each test, so serial numbers and preview counts
 * start afresh. An answer to a question has to be prepared before the click that raises it,
 * because the question is asked and answered inside that click.
 */
#include "app/main_frm.h"
#include "common/date_text.h"
#include "common/hbv_interpretation.h"
#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "platform/report/preview.h"
#include "platform/windows/windows.h"
#include "reports/register_reports.h"
#include "session_fixture.h"
#include "sheets/window_registration.h"
#include "sheets/result_sheet_window.h"
#include "ui_driver.h"
#include "waits.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace vellidor;
using sheets::ResultSheetWindow;
using test::click;

namespace {

// The window names serve both to open a window and to find it again through windows::instance. The
// last test also branches on them, to choose a set for the series and to pick items for the
// combination.
const QString kFiveItems = QStringLiteral("GY_ygwx_JYdj");
const QString kSeries = QStringLiteral("GY_GYXL_jydj");
const QString kRheumatism = QStringLiteral("QT_FSjy_DJB");
const QString kCombination = QStringLiteral("GY_ZHJY_DJB");

// The texts are compared with cdz character by character, so the full-width brackets and signs
// matter: an ASCII "(-)" would match nothing. A new row starts as kNegative, and the helpers count
// on that when they skip negative results.
const QString kNegative = QStringLiteral("阴性（－）");
const QString kPositive = QStringLiteral("阳性（＋）");
const QString kWeak = QStringLiteral("弱阳（±）");

// Both the five-item window and the series window give this message when the item list is too
// short for the sheet asked for. Rheumatism has a text of its own.
const QString kHepatitisSetUp = QStringLiteral("请在肝炎系列项目设置中，设置检验项目");

// The hepatitis item list as a laboratory keeps it: the five markers first.
const QStringList kHepatitisItems{"乙肝表面抗原", "乙肝表面抗体", "乙肝核心抗体", "乙肝e抗原", "乙肝e抗体", "甲肝抗体",
                                  "丙肝抗体",     "丁肝抗体",     "戊肝抗体",     "庚肝抗体",   "其他一",    "其他二"};

// Prefix, six digits of the day and a serial padded to four: for a day written 240305, ("GA", 1)
// gives GA2403050001. rightJustified pads but does not cut, so a serial above 9999 would simply
// make the number longer.
QString number_of_today(const QString& prefix, int serial) {
    return prefix + QDate::currentDate().toString("yyMMdd") + QString::number(serial).rightJustified(4, '0');
}

// Text for bgrq on the given day at a full hour. Rows put in directly have to carry the same form
// as stored ones, or the window would not find them under their day.
QString day_at(const QDate& day, int hour) { return stored_date_time_text(QDateTime(day, QTime(hour, 0))); }

// The columns of the hepatitis combination's result grid.
enum CombinationColumn { Xc, Item, Symbol, Result, Number, Fee, Note };

}  // namespace

// The qualitative sheets: hepatitis-B five items, hepatitis series with its item sets,
// rheumatism, and the hepatitis combination. Results are chosen from three values, never ranged
// or flagged.
class TestQualitativeSheet : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    // The first count hepatitis items, numbered 1.. with the fee 10 + number, entered last first
    // so that only their numbers give their order.
    void hepatitis_items(int count) {
        // count may be at most 12, the length of kHepatitisItems, because item xc is read from
        // index xc - 1. Item 3, for example, gets the name at index 2, the symbol S3 and the fee
        // 13.
        for (int xc = count; xc >= 1; --xc)
            f.exec("INSERT INTO gy_sf_ck_szb (xc, jyxm, bsfh, jydj) VALUES (?, ?, ?, ?)",
                   {xc, kHepatitisItems.at(xc - 1), QString("S%1").arg(xc), 10 + xc});
    }
    // Repeats the fee rule of hepatitis_items, 10 + number, so the two must change together. Five
    // items cost 11 + 12 + 13 + 14 + 15 = 65, seven cost 98 and ten cost 155.
    static double fees_of_first(int count) {
        double sum = 0;
        for (int xc = 1; xc <= count; ++xc) sum += 10 + xc;
        return sum;
    }
    // The fee is five times the number, so that it differs from the hepatitis fees: items 1 to 3
    // cost 5, 10 and 15. The names are made from the number and the list has no upper limit.
    void rheumatism_items(int count) {
        for (int xc = 1; xc <= count; ++xc)
            f.exec("INSERT INTO QT_FSJY_XMSZ (xc, jyxm, bsfh, jydj) VALUES (?, ?, ?, ?)",
                   {xc, QString("风湿项目%1").arg(xc), QString("F%1").arg(xc), 5 * xc});
    }

    // The index is the control's number in the window: 0 shows the sheet number, 1 takes the
    // patient's name, and 7 shows the printed mark.
    static QLineEdit* text1(QWidget* w, int i) { return test::find<QLineEdit>(w, QString("Text1_%1").arg(i)); }
    // The numbers in the grid names do not follow their use: TDBGrid1 holds the result rows,
    // TDBGrid3 the sheets of the chosen day, and TDBGrid2 the list of items offered in the
    // combination window.
    static grid::Grid* rows_grid(QWidget* w) { return test::find<grid::Grid>(w, "TDBGrid1"); }
    static grid::Grid* day_grid(QWidget* w) { return test::find<grid::Grid>(w, "TDBGrid3"); }
    static grid::Grid* picker(QWidget* w) { return test::find<grid::Grid>(w, "TDBGrid2"); }
    // A negative rows reads the column to its end. In the combination's result grid that end
    // includes the blank line for a new row, which row_count counts as well.
    static QStringList grid_column(grid::Grid* g, int column, int rows = -1) {
        QStringList out;
        if (rows < 0) rows = test::row_count(g);
        for (int r = 0; r < rows; ++r) out << test::cell_text(g, r, column);
        return out;
    }
    // A count of 0 gives an empty list, which is what the series case without items expects to
    // find in the grid.
    static QStringList first_items(int count) { return kHepatitisItems.mid(0, count); }

    ResultSheetWindow* open(const QString& window) { return test::open<ResultSheetWindow>(window); }

    // A saved five-item sheet of today for 张三, its results as given (in item order).
    ResultSheetWindow* saved_five_item_sheet(const QStringList& results = {}) {
        // Needs at least five hepatitis items entered beforehand; otherwise Cmdadd is refused and
        // there are no rows to pick results in.
        auto* w = open(kFiveItems);
        click(w, "Cmdadd");
        test::type(text1(w, 1), "张三");
        // Only results other than negative are picked, since the rows already start negative. For
        // the results +, -, +, +, - the picks go to rows 0, 2 and 3. An empty list leaves the
        // sheet all negative.
        for (int r = 0; r < results.size(); ++r)
            if (results.at(r) != kNegative) test::pick_cell(rows_grid(w), r, 3, results.at(r));
        // The saved sheet stays current in the window, so callers can go straight on to Cmdedit or
        // CmdPrint without choosing it in the day list.
        click(w, "CmdOK");
        return w;
    }

    // Types an item number into the combination's line for a new row and picks that item.
    void pick_item(ResultSheetWindow* w, int xc) {
        // The last row is the line for a new entry, so on an empty sheet row_count is 1 and the
        // pick goes into row 0. The number is typed but not committed, because the picker opens on
        // the text still being typed.
        grid::Grid* g = rows_grid(w);
        test::type_cell(g, test::row_count(g) - 1, Xc, QString::number(xc), test::Commit::None);
        QVERIFY(picker(w)->isVisible());
        grid::Grid* p = picker(w);
        // The picker lists the numbers that begin with the typed digits, so typing 1 offers 1, 10,
        // 11 and 12. The loop therefore compares the whole number instead of taking the first row.
        for (int r = 0; r < test::row_count(p); ++r) {
            if (test::cell_text(p, r, 0) != QString::number(xc)) continue;
            test::click_cell(p, r, 1);
            return;
        }
        // QFAIL, like the QVERIFY above, returns from this helper only. The test is recorded as
        // failed, but its remaining lines still run, so later failures in the same test may just
        // follow from this one.
        QFAIL(qPrintable(QString("item %1 is not listed").arg(xc)));
    }

    // Needs at least one preview since the list was last cleared, because last() must not be
    // called on an empty list. Tests that may have printed nothing check the size of shown()
    // first.
    static const report::seam::Showing& last_print() { return report::seam::shown().last(); }
    // Reads the first page only. A document without pages gives an empty text, which is not the
    // same as the single blank that stands in Ls_YY when no interpretation is printed.
    static QString printed(const QString& element) {
        const report::Document& doc = last_print().document;
        return doc.pages.isEmpty() ? QString() : doc.pages.first().text_of(element);
    }

private slots:
    // QtTest calls this once before the first test. The windows and report designers are
    // registered here and not in init(), which would register them again for each test and data
    // row.
    void initTestCase() {
        sheets::register_sheet_windows();
        reports::register_report_designers();
    }
    // Runs before each test function and again before each of its data rows, so no row sees the
    // sheets or serial numbers of the row before it.
    void init() {
        f.start();
        // Previews are recorded outside the fixture. Without clearing them, the checks on
        // shown().size() would also count the prints of earlier tests.
        report::seam::clear();
    }
    void cleanup() { f.finish(); }

    // ---- The hepatitis-B five items

    void a_five_item_sheet_takes_the_first_five_items_data() {
        // The two cases with a copy tell a count of rows from a count of items. Four items and a
        // copy make five rows in the list but are still refused; five and a copy make six, and the
        // sheet takes the five different ones once each.
        QTest::addColumn<int>("listed");
        QTest::addColumn<bool>("copy");  // the first item entered twice alike
        QTest::addColumn<bool>("taken");
        QTest::newRow("five") << 5 << false << true;
        QTest::newRow("twelve") << 12 << false << true;
        QTest::newRow("five and a copy") << 5 << true << true;
        QTest::newRow("four") << 4 << false << false;
        QTest::newRow("four and a copy") << 4 << true << false;
    }
    void a_five_item_sheet_takes_the_first_five_items() {
        QFETCH(int, listed);
        QFETCH(bool, copy);
        QFETCH(bool, taken);
        hepatitis_items(listed);
        // The copy has the same number, name, symbol and fee as item 1, so nothing in the columns
        // filled here tells the two rows apart.
        if (copy) f.exec("INSERT INTO gy_sf_ck_szb (xc, jyxm, bsfh, jydj) VALUES (1, ?, 'S1', 11)", {kHepatitisItems[0]});
        auto* w = open(kFiveItems);
        QCOMPARE(w->windowTitle(), QString("乙肝五项检验登记"));
        QCOMPARE(rows_grid(w)->caption(), QString("乙肝五项检验结果"));
        click(w, "Cmdadd");
        const QString number = number_of_today("GA", 1);
        // A refused Cmdadd must leave neither header nor rows behind. The same window is then used
        // again once item 5 is entered, which shows that the item list is read at each click and
        // that serial 1 was not used up.
        if (!taken) {
            QCOMPARE(test::messages().size(), 1);
            QCOMPARE(test::last_message(), kHepatitisSetUp);
            QCOMPARE(test::messages().last().icon, dialogs::Icon::Information);
            QVERIFY(!w->in_edit_mode());
            QCOMPARE(f.count_rows("gy_ygwx_b"), 0);
            QCOMPARE(f.count_rows("gy_ygwx_h"), 0);
            // Set up, the next 新增 offers the same number.
            f.exec("INSERT INTO gy_sf_ck_szb (xc, jyxm, bsfh, jydj) VALUES (5, ?, 'S5', 15)", {kHepatitisItems[4]});
            click(w, "Cmdadd");
            QCOMPARE(text1(w, 0)->text(), number);
            return;
        }
        QVERIFY(test::messages().isEmpty());
        QCOMPARE(text1(w, 0)->text(), number);
        QCOMPARE(grid_column(rows_grid(w), 1), first_items(5));
        QCOMPARE(grid_column(rows_grid(w), 3), QStringList(5, kNegative));
        // The rows are already stored here, before CmdOK. The fee reads 11.0 and not 11 because
        // SQLite writes a real value with its decimal part when it is joined into a text.
        QCOMPARE(f.column("SELECT xc || '|' || bsfh || '|' || dj || '|' || jyxm_sm || '|' || cdz FROM gy_ygwx_b "
                          "WHERE jydh = ? ORDER BY xc",
                          {number}),
                 QStringList({"1|S1|11.0|乙肝五项|" + kNegative, "2|S2|12.0|乙肝五项|" + kNegative,
                              "3|S3|13.0|乙肝五项|" + kNegative, "4|S4|14.0|乙肝五项|" + kNegative,
                              "5|S5|15.0|乙肝五项|" + kNegative}));
        test::type(text1(w, 1), "张三");
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        // The header's fee total is checked after CmdOK. It is 65 even with twelve items listed or
        // with item 1 entered twice, so only the rows on the sheet are charged.
        QCOMPARE(f.scalar("SELECT sfzj FROM gy_ygwx_h WHERE jydh = ?", {number}).toDouble(), fees_of_first(5));
        QCOMPARE(f.scalar("SELECT jyxm_ms FROM gy_ygwx_h"), QString("乙肝五项检验"));
    }

    void results_are_chosen_from_the_three_values() {
        hepatitis_items(5);
        auto* w = open(kFiveItems);
        click(w, "Cmdadd");
        test::type(text1(w, 1), "张三");
        grid::Grid* g = rows_grid(w);
        // Clicking the cell opens its editor. The cast gives null for any other kind of editor, so
        // the QVERIFY below fails cleanly before the list is used.
        test::click_cell(g, 0, 3);
        auto* list = qobject_cast<QComboBox*>(test::edit_cell(g));
        QVERIFY(list);
        QVERIFY(!list->isEditable());  // nothing else can be typed
        QStringList entries;
        for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
        QCOMPARE(entries, QStringList({kNegative, kPositive, kWeak}));
        // Closes the editor opened only to read its entries, so that the picks further down start
        // from a grid with no edit pending.
        g->cancel_edit();
        // Item, number and symbol come from the item list.
        auto* model = g->view()->model();
        // The item columns are checked through the model's flags, not by trying to type, so the
        // check holds for any way of starting an edit in the view.
        for (int column : {0, 1, 2}) QVERIFY(!(model->flags(model->index(0, column)) & Qt::ItemIsEditable));

        // Row 4 is set to positive and then back to negative: the last choice is the one stored.
        // Rows 1 and 2 are never touched and keep their starting value.
        test::pick_cell(g, 0, 3, kPositive);
        test::pick_cell(g, 3, 3, kWeak);
        test::pick_cell(g, 4, 3, kPositive);
        test::pick_cell(g, 4, 3, kNegative);
        click(w, "CmdOK");
        const QStringList stored = f.column("SELECT cdz FROM gy_ygwx_b ORDER BY xc");
        QCOMPARE(stored, QStringList({kPositive, kNegative, kNegative, kWeak, kNegative}));
        // Full-width brackets, minus and plus, and the plus-minus sign, as stored.
        QCOMPARE(stored[0], QString::fromUtf16(u"\u9633\u6027\uFF08\uFF0B\uFF09"));
        // The code points are spelled out because a comparison with the constants alone would
        // still pass if a constant itself were mistyped. This ties the stored text to exact
        // characters.
        QCOMPARE(stored[1], QString::fromUtf16(u"\u9634\u6027\uFF08\uFF0D\uFF09"));
        QCOMPARE(stored[3], QString::fromUtf16(u"\u5F31\u9633\uFF08\u00B1\uFF09"));
    }

    // The same key is tried in three states: in view mode it does nothing, while editing it
    // removes a row that Cmdcancel restores, and with CmdOK the removal reaches the table. The
    // order matters, since each part needs the five rows the one before it left.
    void the_delete_key_removes_a_row_only_while_editing() {
        hepatitis_items(5);
        auto* w = saved_five_item_sheet();
        grid::Grid* g = rows_grid(w);
        // The cell is clicked first because the key acts on the current row. The key goes to
        // g->view(), the widget that handles the keyboard.
        test::click_cell(g, 0, 1);
        test::press(g->view(), Qt::Key_Delete);
        QCOMPARE(test::row_count(g), 5);  // view mode: nothing goes

        // 取消 brings a row deleted while editing back.
        click(w, "Cmdedit");
        test::click_cell(g, 1, 1);
        test::press(g->view(), Qt::Key_Delete);
        QCOMPARE(test::row_count(g), 4);
        QVERIFY(test::messages().isEmpty());  // no question
        click(w, "Cmdcancel");
        QCOMPARE(test::row_count(g), 5);
        QCOMPARE(f.count_rows("gy_ygwx_b"), 5);

        // 确认 stores the removal and the fee total of the rows left.
        click(w, "Cmdedit");
        test::click_cell(g, 0, 1);
        test::press(g->view(), Qt::Key_Delete);
        // With the first item gone, row 0 is now the former second item, so the positive result is
        // expected at kHepatitisItems[1].
        test::pick_cell(g, 0, 3, kPositive);  // a result chosen after it is kept too
        click(w, "CmdOK");
        QCOMPARE(f.column("SELECT jyxm || ':' || cdz FROM gy_ygwx_b ORDER BY xc"),
                 QStringList({kHepatitisItems[1] + ":" + kPositive, kHepatitisItems[2] + ":" + kNegative,
                              kHepatitisItems[3] + ":" + kNegative, kHepatitisItems[4] + ":" + kNegative}));
        // The deleted item cost 11, so the total falls from 65 to 54.
        QCOMPARE(f.scalar("SELECT sfzj FROM gy_ygwx_h").toDouble(), fees_of_first(5) - 11);
    }

    void a_picked_day_is_listed_in_each_sheets_order_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("listed");
        // 张 comes after 王 in Chinese order; 张's sheet has the lower number.
        QTest::newRow("five items: by number") << kFiveItems << "gy_ygwx_h" << "GA" << QStringList{"张", "王"};
        // A plain text sort would not pass here: by code point 张 (U+5F20) comes before 王 (U+738B),
        // the same order as by number. Only a Chinese collation puts 王 first.
        QTest::newRow("series: by name") << kSeries << "gy_xljy_h" << "GB" << QStringList{"王", "张"};
        QTest::newRow("rheumatism: by name") << kRheumatism << "QT_FSJY_H" << "FS" << QStringList{"王", "张"};
        QTest::newRow("combination: by name") << kCombination << "GY_ZhJy_H" << "GZ" << QStringList{"王", "张"};
    }
    void a_picked_day_is_listed_in_each_sheets_order() {
        QFETCH(QString, window);
        QFETCH(QString, header);
        QFETCH(QString, prefix);
        QFETCH(QStringList, listed);
        // A day in the past keeps both sheets out of the list the window opens with, so the list
        // is seen empty first and is filled only by the change of date.
        const QDate day = QDate::currentDate().addDays(-3);
        const QString day_part = prefix + day.toString("yyMMdd");
        f.exec(QString("INSERT INTO %1 (jydh, hzxm, bgrq) VALUES (?, '张', ?), (?, '王', ?)").arg(header),
               {day_part + "0001", day_at(day, 9), day_part + "0002", day_at(day, 10)});
        auto* w = open(window);
        QCOMPARE(test::row_count(day_grid(w)), 0);
        // Setting the date is all that is done: the list has to be read anew by the date control's
        // own change, without a button.
        test::find<QDateEdit>(w, "DTPicker1")->setDate(day);
        QCOMPARE(grid_column(day_grid(w), 1), listed);
    }

    void the_five_item_print_asks_for_the_clinical_meaning_data() {
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("meaning");
        const QStringList big_three{kPositive, kNegative, kPositive, kPositive, kNegative};
        // The expected text comes from the interpreting function itself, so this test checks that
        // the right results reach it and that its text reaches the report. The wording is touched
        // only by the check for 大三阳 below.
        QTest::newRow("大三阳") << big_three << true << interpret_hbv_five_items(big_three);
        QTest::newRow("a weak positive is a positive")
            << QStringList{kWeak, kNegative, kWeak, kWeak, kNegative} << true << interpret_hbv_five_items(big_three);
        // All negative gives an empty meaning even when the answer is yes, while declining gives
        // one blank. The two cases must stay distinct here, as the report element is compared
        // exactly.
        QTest::newRow("all negative") << QStringList(5, kNegative) << true << QString();
        QTest::newRow("declined") << big_three << false << QString(" ");
    }
    void the_five_item_print_asks_for_the_clinical_meaning() {
        QFETCH(QStringList, results);
        QFETCH(bool, yes);
        QFETCH(QString, meaning);
        hepatitis_items(5);
        auto* w = saved_five_item_sheet(results);
        // The answer is prepared before the click because CmdPrint asks its question and goes on
        // to print within that one click.
        test::answer_next_message(yes ? dialogs::Answer::Yes : dialogs::Answer::No);
        click(w, "CmdPrint");
        QCOMPARE(test::messages().size(), 1);
        const dialogs::seam::Shown question = test::messages().first();  // a copy: the list is a temporary
        QCOMPARE(question.text, QString("是否打印临床意义？ "));
        QCOMPARE(question.icon, dialogs::Icon::Question);
        QCOMPARE(question.buttons, dialogs::Buttons::YesNo);
        QCOMPARE(report::seam::shown().size(), 1);
        QCOMPARE(last_print().designer, QString("GY_Ygwx_Rpt"));
        QCOMPARE(printed("L_BT"), QString("乙肝五项检验报告单"));
        QCOMPARE(printed("Ls_YY"), meaning);
        // A size above 1 leaves out both the empty text and the single blank, so only the cases
        // with a real interpretation are searched for the name of the pattern.
        if (meaning.size() > 1) QVERIFY(meaning.contains("（大三阳）"));
        QCOMPARE(f.scalar("SELECT prt FROM gy_ygwx_h"), QString("已印"));
    }

    void a_five_item_interpretation_needs_five_rows_each_with_a_result_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        // Too few, too many and no rows share one message; a missing result has its own. In that
        // case the count of five is right, so it is the check on the values that refuses the
        // print.
        const QString check = QStringLiteral("请核对检验结果，是否正确，再执行打印。");
        QTest::newRow("four rows") << "DELETE FROM gy_ygwx_b WHERE xc = 2" << check;
        QTest::newRow("six rows") << "INSERT INTO gy_ygwx_b (jydh, xc, jyxm, cdz) SELECT jydh, 6, '其他', cdz FROM "
                                     "gy_ygwx_b WHERE xc = 1"
                                  << check;
        QTest::newRow("no rows") << "DELETE FROM gy_ygwx_b" << check;
        QTest::newRow("a result missing") << "UPDATE gy_ygwx_b SET cdz = NULL WHERE xc = 3"
                                          << QStringLiteral("测定值不允许为空，请核对！");
    }
    void a_five_item_interpretation_needs_five_rows_each_with_a_result() {
        QFETCH(QString, change);
        QFETCH(QString, message);
        hepatitis_items(5);
        auto* w = saved_five_item_sheet();
        // The rows are changed in the table behind the open window. The refusal below shows that
        // the print goes by what is stored and not by what the grid showed when the sheet was
        // saved.
        f.exec(change);
        // The prepared answer serves one message. The second print below prepares none, and its
        // question then counts as declined.
        test::answer_next_message(dialogs::Answer::Yes);
        click(w, "CmdPrint");
        // Two messages: the question, then the refusal. No preview may appear and prt must still
        // be null, which coalesce turns into "~" so that it cannot be taken for an empty text.
        QCOMPARE(test::messages().size(), 2);
        QCOMPARE(test::last_message(), message);
        QCOMPARE(test::messages().last().icon, dialogs::Icon::Critical);
        QVERIFY(report::seam::shown().isEmpty());
        QCOMPARE(f.scalar("SELECT coalesce(prt, '~') FROM gy_ygwx_h"), QString("~"));

        // Declined, the interpretation is not read: the sheet prints as it is, and is marked.
        click(w, "CmdPrint");
        QCOMPARE(test::messages().size(), 3);
        QCOMPARE(report::seam::shown().size(), 1);
        QCOMPARE(printed("Ls_YY"), QString(" "));
        QCOMPARE(f.scalar("SELECT prt FROM gy_ygwx_h"), QString("已印"));
    }

    void a_print_without_a_patient_asks_nothing() {
        hepatitis_items(5);
        auto* w = open(kFiveItems);
        // With no sheet in the window the check for a current record has to come before the
        // question about the clinical meaning, so exactly one message is expected.
        click(w, "CmdPrint");
        QCOMPARE(test::messages().size(), 1);
        QCOMPARE(test::last_message(), QString("没有当前记录，不能打印！"));
        QCOMPARE(test::messages().last().icon, dialogs::Icon::Critical);
        QVERIFY(report::seam::shown().isEmpty());
    }

    // ---- The hepatitis series and its item sets

    void the_series_takes_the_items_of_the_chosen_set_data() {
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("option");
        // The sets need 7, 8 and 10 items; each is tried with one item too few and with just
        // enough. Op4 needs none and gives 0 rows, which is an accepted sheet and must not be
        // confused with -1. With 12 items listed, Op3 still takes only 10.
        QTest::addColumn<int>("rows");  // -1: refused
        QTest::newRow("6 items, 甲乙丙肝") << 6 << "Op1" << -1;
        QTest::newRow("6 items, 自定义") << 6 << "Op4" << 0;
        QTest::newRow("7 items, 甲乙丙肝") << 7 << "Op1" << 7;
        QTest::newRow("7 items, 甲乙丙丁肝") << 7 << "Op2" << -1;
        QTest::newRow("8 items, 甲乙丙丁肝") << 8 << "Op2" << 8;
        QTest::newRow("9 items, 甲乙丙丁戊庚") << 9 << "Op3" << -1;
        QTest::newRow("10 items, 甲乙丙丁戊庚") << 10 << "Op3" << 10;
        QTest::newRow("12 items, 甲乙丙丁戊庚") << 12 << "Op3" << 10;
    }
    void the_series_takes_the_items_of_the_chosen_set() {
        QFETCH(int, listed);
        QFETCH(QString, option);
        QFETCH(int, rows);
        hepatitis_items(listed);
        auto* w = open(kSeries);
        QCOMPARE(w->windowTitle(), QString("肝炎系列检验登记"));
        QCOMPARE(rows_grid(w)->caption(), QString("肝炎系列检验结果"));
        QStringList captions;
        // The buttons are looked at before the click on the option, since choosing one would hide
        // a choice wrongly made at opening.
        for (const char* name : {"Op1", "Op2", "Op3", "Op4"}) {
            auto* button = test::find<QRadioButton>(w, name);
            QVERIFY(!button->isChecked());  // none chosen as the window opens
            captions << button->text();
        }
        QCOMPARE(captions, QStringList({"甲乙丙肝检验", "甲乙丙丁肝", "甲乙丙丁戊庚", "自定义选项"}));
        click(w, option);
        click(w, "Cmdadd");
        const QString number = number_of_today("GB", 1);
        if (rows < 0) {
            QCOMPARE(test::messages().size(), 1);
            QCOMPARE(test::last_message(), kHepatitisSetUp);
            QCOMPARE(test::messages().last().icon, dialogs::Icon::Information);
            QVERIFY(!w->in_edit_mode());
            QCOMPARE(f.count_rows("gy_xljy_b"), 0);
            QCOMPARE(f.count_rows("gy_xljy_h"), 0);
            return;
        }
        QVERIFY(w->in_edit_mode());
        QCOMPARE(text1(w, 0)->text(), number);
        QCOMPARE(grid_column(rows_grid(w), 1), first_items(rows));
        // DISTINCT folds equal rows into one, so a single line proves that the rows share the same
        // label and the negative result. A sheet without rows gives no line at all.
        QCOMPARE(f.column("SELECT DISTINCT jyxm_sm || '|' || cdz FROM gy_xljy_b"),
                 rows ? QStringList{"肝炎系列|" + kNegative} : QStringList{});
        if (rows == 0) {
            // The custom set does enter edit mode, but with a hint that items are still to be
            // added; the other sets open without a message.
            QCOMPARE(test::last_message(), QString("点确认，请双击表格添加项目."));
            QCOMPARE(test::messages().last().icon, dialogs::Icon::Information);
        } else {
            QVERIFY(test::messages().isEmpty());
        }
        test::type(text1(w, 1), "李四");
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        // A null total is read as "~" so that it differs from a stored 0. With rows the total
        // follows the set: 98 for seven, 116 for eight and 155 for ten.
        const QString fee = f.scalar("SELECT coalesce(sfzj, '~') FROM gy_xljy_h WHERE jydh = ?", {number});
        if (rows) QCOMPARE(fee.toDouble(), fees_of_first(rows));
        else QCOMPARE(fee, QString("~"));  // a sheet without rows has no fee total
        QCOMPARE(f.scalar("SELECT jyxm_ms FROM gy_xljy_h"), QString("肝炎系列检验"));
    }

    void the_series_refuses_a_new_sheet_without_a_chosen_set() {
        hepatitis_items(10);
        auto* w = open(kSeries);
        click(w, "Cmdadd");
        QCOMPARE(test::messages().size(), 1);
        QCOMPARE(test::last_message(), QString("请选择检验项目后，再添加记录。"));
        // The icon is that of a question, yet the only button is OK: it is a notice, and the click
        // on Cmdadd ends there whatever the user does.
        QCOMPARE(test::messages().last().icon, dialogs::Icon::Question);
        QCOMPARE(test::messages().last().buttons, dialogs::Buttons::Ok);
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(f.count_rows("gy_xljy_b"), 0);
        click(w, "Op1");
        click(w, "Cmdadd");
        QCOMPARE(text1(w, 0)->text(), number_of_today("GB", 1));  // the number was not used up
    }

    // The set counts at the moment of Cmdadd. Changing it during editing neither adds rows to the
    // open sheet nor changes what CmdOK stores, but the choice stays and the next Cmdadd builds
    // ten rows from it.
    void a_set_chosen_while_editing_applies_to_the_next_sheet() {
        hepatitis_items(10);
        auto* w = open(kSeries);
        click(w, "Op1");
        click(w, "Cmdadd");
        test::type(text1(w, 1), "李四");
        click(w, "Op3");  // open to a choice in edit mode too
        QVERIFY(test::find<QRadioButton>(w, "Op3")->isChecked());
        QCOMPARE(test::row_count(rows_grid(w)), 7);
        click(w, "CmdOK");
        QCOMPARE(f.count_rows("gy_xljy_b"), 7);
        click(w, "Cmdadd");
        QCOMPARE(test::row_count(rows_grid(w)), 10);
        QVERIFY(!test::find<QRadioButton>(w, "Op1")->isChecked());
    }

    // The sets with items store their rows at Cmdadd, but Op4 has none to store, so its number is
    // only a proposal until CmdOK. If the number has been taken by then, saving must move on to
    // the next serial and leave the other sheet alone.
    void a_set_without_items_holds_its_number_only_once_saved() {
        hepatitis_items(10);
        auto* w = open(kSeries);
        click(w, "Op4");
        click(w, "Cmdadd");
        test::type(text1(w, 1), "李四");
        // Nothing of the sheet is stored yet: another station saves a sheet under its number.
        f.exec("INSERT INTO gy_xljy_h (jydh, hzxm, bgrq) VALUES (?, '别人', ?)",
               {number_of_today("GB", 1), day_at(QDate::currentDate(), 8)});
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        // The box must follow the number really stored, otherwise a later print or correction
        // would be made under the other station's sheet number.
        QCOMPARE(text1(w, 0)->text(), number_of_today("GB", 2));
        QCOMPARE(f.column("SELECT jydh || ':' || hzxm FROM gy_xljy_h ORDER BY jydh"),
                 QStringList({number_of_today("GB", 1) + ":别人", number_of_today("GB", 2) + ":李四"}));
    }

    void the_series_print_interprets_its_first_five_rows() {
        hepatitis_items(10);
        auto* w = open(kSeries);
        click(w, "Op1");
        click(w, "Cmdadd");
        test::type(text1(w, 1), "李四");
        // These five values go both into the grid and into the function that gives the expected
        // text, so the two cannot drift apart.
        const QStringList markers{kPositive, kNegative, kPositive, kNegative, kPositive};  // 小三阳
        for (int r = 0; r < 5; ++r)
            if (markers[r] != kNegative) test::pick_cell(rows_grid(w), r, 3, markers[r]);
        // Row index 6 is the seventh item. If the interpretation read beyond the fifth row, this
        // positive would change the text compared below.
        test::pick_cell(rows_grid(w), 6, 3, kPositive);  // a seventh row is no marker
        click(w, "CmdOK");
        test::answer_next_message(dialogs::Answer::Yes);
        click(w, "CmdPrint");
        QCOMPARE(report::seam::shown().size(), 1);
        QCOMPARE(last_print().designer, QString("GY_Ygwx_Rpt"));
        QCOMPARE(printed("L_BT"), QString("肝炎系列检验报告单"));
        QCOMPARE(printed("Ls_YY"), interpret_hbv_five_items(markers));
        QVERIFY(printed("Ls_YY").contains("（小三阳）"));
        QCOMPARE(f.scalar("SELECT prt FROM gy_xljy_h"), QString("已印"));

        // Every row is checked for a result, the ones after the fifth too.
        f.exec("UPDATE gy_xljy_b SET cdz = NULL WHERE xc = 7");
        // The first print already succeeded, so the preview count must stay at 1. The result now
        // missing belongs to item 7, which plays no part in the interpretation but still stops the
        // print.
        test::answer_next_message(dialogs::Answer::Yes);
        click(w, "CmdPrint");
        QCOMPARE(test::last_message(), QString("测定值不允许为空，请核对！"));
        QCOMPARE(report::seam::shown().size(), 1);
    }

    void a_series_sheet_without_five_rows_is_not_interpreted() {
        hepatitis_items(10);
        auto* w = open(kSeries);
        click(w, "Op4");
        click(w, "Cmdadd");
        test::type(text1(w, 1), "李四");
        click(w, "CmdOK");
        // The custom set gives a sheet with no rows. Answering yes asks for an interpretation of
        // five markers that are not there, and the print is refused; declining skips that check
        // and prints.
        test::answer_next_message(dialogs::Answer::Yes);
        click(w, "CmdPrint");
        QCOMPARE(test::last_message(), QString("请核对检验结果，是否正确，再执行打印。"));
        QVERIFY(report::seam::shown().isEmpty());
        click(w, "CmdPrint");  // declined: its header alone
        QCOMPARE(report::seam::shown().size(), 1);
        QCOMPARE(f.scalar("SELECT prt FROM gy_xljy_h"), QString("已印"));
    }

    // The two windows print through the same designer, GY_Ygwx_Rpt, so the title and the meaning
    // have to be set anew for each print. Series, five items and series again are printed in turn
    // with both windows open, to show that nothing is carried over in either direction.
    void a_title_set_for_one_print_does_not_stick() {
        hepatitis_items(10);
        auto* series = open(kSeries);
        click(series, "Op1");
        click(series, "Cmdadd");
        test::type(text1(series, 1), "李四");
        // Row 1 is the second item, the surface antibody. With the other markers left negative it
        // gives a meaning that can be recognised by the words about vaccination.
        test::pick_cell(rows_grid(series), 1, 3, kPositive);  // 接种后: anti-HBs alone
        click(series, "CmdOK");
        test::answer_next_message(dialogs::Answer::Yes);
        click(series, "CmdPrint");
        QCOMPARE(printed("L_BT"), QString("肝炎系列检验报告单"));
        QVERIFY(printed("Ls_YY").contains("接种乙肝疫苗"));

        auto* five = saved_five_item_sheet();
        click(five, "CmdPrint");  // declined
        QCOMPARE(report::seam::shown().size(), 2);
        QCOMPARE(printed("L_BT"), QString("乙肝五项检验报告单"));
        QCOMPARE(printed("Ls_YY"), QString(" "));
        click(series, "CmdPrint");
        QCOMPARE(printed("L_BT"), QString("肝炎系列检验报告单"));
        QCOMPARE(printed("Ls_YY"), QString(" "));
    }

    // ---- Rheumatism

    void a_rheumatism_sheet_takes_every_item() {
        // Seven items, more than the five of the hepatitis sheet, show that there is no fixed
        // number here: the sheet has as many rows as the list has items.
        rheumatism_items(7);
        auto* w = open(kRheumatism);
        QCOMPARE(w->windowTitle(), QString("抗\"O\"类风湿免疫检验报告单"));
        QCOMPARE(rows_grid(w)->caption(), QString("抗\"O\"类风湿免疫检验结果"));
        click(w, "Cmdadd");
        const QString number = number_of_today("FS", 1);
        QCOMPARE(text1(w, 0)->text(), number);
        QCOMPARE(test::row_count(rows_grid(w)), 7);
        QCOMPARE(f.column("SELECT DISTINCT jyxm_sm || '|' || cdz FROM QT_FSJY_B"), QStringList{"风湿系列|" + kNegative});
        test::type(text1(w, 1), "王五");
        test::pick_cell(rows_grid(w), 6, 3, kPositive);
        click(w, "CmdOK");
        // Five times 1 + 2 + ... + 7, that is 5 × 28 = 140, matching the fee rule in
        // rheumatism_items.
        QCOMPARE(f.scalar("SELECT sfzj FROM QT_FSJY_H").toDouble(), 5.0 * (1 + 2 + 3 + 4 + 5 + 6 + 7));
        QCOMPARE(f.scalar("SELECT jyxm_ms FROM QT_FSJY_H"), QString("风湿系列"));
        QCOMPARE(f.scalar("SELECT cdz FROM QT_FSJY_B WHERE xc = 7"), kPositive);
    }

    void a_rheumatism_sheet_needs_an_item() {
        // No item is entered, so the list is empty. One item fewer than some set is not the
        // question here: a sheet with only two items is accepted in the next test.
        auto* w = open(kRheumatism);
        click(w, "Cmdadd");
        QCOMPARE(test::last_message(), QString("请在风湿系列项目设置中，设置检验项目"));
        QCOMPARE(test::messages().last().icon, dialogs::Icon::Information);
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(f.count_rows("QT_FSJY_H"), 0);
    }

    void rheumatism_prints_under_its_title_and_without_rows_prints_its_header() {
        rheumatism_items(2);
        auto* w = open(kRheumatism);
        click(w, "Cmdadd");
        test::type(text1(w, 1), "王五");
        click(w, "CmdOK");
        // No answer is prepared, because this sheet does not offer an interpretation. The check
        // for no messages near the end covers both prints.
        click(w, "CmdPrint");
        QCOMPARE(report::seam::shown().size(), 1);
        QCOMPARE(last_print().designer, QString("QT_FSJY_RPT"));
        QCOMPARE(printed("L_BT"), QString("临床化学检验报告单"));
        QCOMPARE(f.scalar("SELECT prt FROM QT_FSJY_H"), QString("已印"));

        // Every row removed: the sheet still prints, its header alone, and is marked.
        click(w, "Cmdadd");
        test::type(text1(w, 1), "钱八");
        click(w, "CmdOK");
        const QString second = number_of_today("FS", 2);
        QCOMPARE(text1(w, 0)->text(), second);
        click(w, "Cmdedit");
        // Row 0 is deleted twice: after the first removal the second item has moved up into its
        // place.
        for (int i = 0; i < 2; ++i) {
            test::click_cell(rows_grid(w), 0, 1);
            test::press(rows_grid(w)->view(), Qt::Key_Delete);
        }
        click(w, "CmdOK");
        QCOMPARE(f.scalar("SELECT count(*) FROM QT_FSJY_B WHERE jydh = ?", {second}), QString("0"));
        // With its last row gone the saved sheet's fee total goes back to null, and not to 0, as
        // for a series sheet that never had rows.
        QCOMPARE(f.scalar("SELECT coalesce(sfzj, '~') FROM QT_FSJY_H WHERE jydh = ?", {second}), QString("~"));
        click(w, "CmdPrint");
        QVERIFY(test::messages().isEmpty());
        QCOMPARE(report::seam::shown().size(), 2);
        QCOMPARE(printed("L_BT"), QString("临床化学检验报告单"));
        QCOMPARE(printed("F_hzxm"), QString("钱八"));  // the header, without a result line
        QCOMPARE(f.scalar("SELECT prt FROM QT_FSJY_H WHERE jydh = ?", {second}), QString("已印"));
    }

    // ---- The hepatitis combination

    void a_combination_pick_fills_all_seven_columns() {
        hepatitis_items(12);
        auto* w = open(kCombination);
        QCOMPARE(w->windowTitle(), QString("肝炎系列组合检验_登记表"));
        QCOMPARE(rows_grid(w)->caption(), QString("肝炎系列_组合检验结果"));
        QVERIFY(!picker(w)->isVisible());
        click(w, "Cmdadd");
        QCOMPARE(text1(w, 0)->text(), number_of_today("GZ", 1));
        QCOMPARE(test::row_count(rows_grid(w)), 1);  // the line for a new row alone
        test::type(text1(w, 1), "赵六");
        // The digit is typed without committing it, which opens the picker with the numbers that
        // begin with 1. These are 1, 10, 11 and 12, in numeric order.
        test::type_cell(rows_grid(w), 0, Xc, "1", test::Commit::None);
        QVERIFY(picker(w)->isVisible());
        QCOMPARE(picker(w)->caption(), QString("肝炎系列检验项目_选项表"));
        QStringList heads;
        for (const grid::GridColumn& c : picker(w)->columns()) heads << c.caption;
        QCOMPARE(heads, QStringList({"项次", "检验项目", "表示符号", "收费标准"}));
        QCOMPARE(grid_column(picker(w), 0), QStringList({"1", "10", "11", "12"}));
        test::click_cell(picker(w), 1, 1);  // item 10

        grid::Grid* g = rows_grid(w);
        // The pick overwrites the typed 1 with the number of the chosen item. The fee is 10 + 10 =
        // 20, and the sheet number and the label are filled in by the window, not by the item
        // list.
        QCOMPARE(g->current_row(), 0);
        QCOMPARE(g->text(Xc), QString("10"));
        QCOMPARE(g->text(Item), kHepatitisItems[9]);
        QCOMPARE(g->text(Symbol), QString("S10"));
        QCOMPARE(g->text(Result), kNegative);
        QCOMPARE(g->text(Number), number_of_today("GZ", 1));
        QCOMPARE(g->value(Fee).toDouble(), 20.0);
        QCOMPARE(g->text(Note), QString("肝炎组合检验"));
        QVERIFY(picker(w)->isVisible());  // it stays for the next item

        // Picking over a row already on the sheet replaces its item and resets its result.
        test::pick_cell(g, 0, Result, kPositive);
        QCOMPARE(g->text(Result), kPositive);
        // Typing over row 0 opens the picker for that row, and the pick replaces its item in
        // place. The positive result belonged to the old item, so it must not stay with the new
        // one.
        test::type_cell(g, 0, Xc, "3", test::Commit::None);
        test::click_cell(picker(w), 0, 1);
        QCOMPARE(g->text(Item), kHepatitisItems[2]);
        QCOMPARE(g->text(Result), kNegative);
        QVERIFY(test::messages().isEmpty());
    }

    void a_combination_is_charged_its_picks_the_pending_one_included() {
        hepatitis_items(12);
        auto* w = open(kCombination);
        click(w, "Cmdadd");
        test::type(text1(w, 1), "赵六");
        // The picks are made out of order and one of them twice, so that sorting, renumbering and
        // double charging can all be seen in the stored rows.
        pick_item(w, 5);
        pick_item(w, 12);
        pick_item(w, 3);  // still in its row when 确认 is clicked
        pick_item(w, 5);  // an item picked twice is charged twice
        // Row 1 is the second pick, item 12. In the stored rows the weak result appears with that
        // item in fourth place, so results have to move along with their rows.
        test::pick_cell(rows_grid(w), 1, Result, kWeak);
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        QVERIFY(!picker(w)->isVisible());
        const QString number = number_of_today("GZ", 1);
        // Saving sorts the picks 5, 12, 3, 5 by item number into 3, 5, 5, 12 and then numbers them
        // 1 to 4. The item's own number is therefore no longer in xc; only the name tells which
        // item it was.
        QCOMPARE(f.column("SELECT xc || ':' || jyxm || ':' || cdz || ':' || jyxm_sm FROM GY_ZhJy_B WHERE jydh = ? "
                          "ORDER BY xc",
                          {number}),
                 QStringList({"1:" + kHepatitisItems[2] + ":" + kNegative + ":肝炎组合检验",
                              "2:" + kHepatitisItems[4] + ":" + kNegative + ":肝炎组合检验",
                              "3:" + kHepatitisItems[4] + ":" + kNegative + ":肝炎组合检验",
                              "4:" + kHepatitisItems[11] + ":" + kWeak + ":肝炎组合检验"}));
        // Items 3, 5, 5 and 12 cost 13 + 15 + 15 + 22 = 65.
        QCOMPARE(f.scalar("SELECT sfzj FROM GY_ZhJy_H WHERE jydh = ?", {number}).toDouble(), 13.0 + 15 + 15 + 22);
        QCOMPARE(f.scalar("SELECT jyxm_ms FROM GY_ZhJy_H"), QString("肝炎系列组合检验"));

        // A pick while editing the saved sheet is charged too; a row deleted is not.
        click(w, "Cmdedit");
        pick_item(w, 1);
        // Row 0 of the saved sheet is item 3, the lowest number. Item 1, costing 11, comes in and
        // item 3, costing 13, goes out, so the total changes from 65 to 63 and the four rows are
        // numbered 1 to 4 again.
        test::click_cell(rows_grid(w), 0, Item);
        test::press(rows_grid(w)->view(), Qt::Key_Delete);
        click(w, "CmdOK");
        QCOMPARE(f.scalar("SELECT sfzj FROM GY_ZhJy_H").toDouble(), 15.0 + 15 + 22 + 11);
        QCOMPARE(f.column("SELECT xc FROM GY_ZhJy_B ORDER BY xc"), QStringList({"1", "2", "3", "4"}));
    }

    // Unlike a rheumatism sheet without rows, which prints its header, this one does nothing at
    // all on CmdPrint: no preview, no message and no mark. The header itself is still saved, with
    // a null total.
    void a_combination_without_rows_costs_nothing_and_prints_nothing() {
        hepatitis_items(3);
        auto* w = open(kCombination);
        click(w, "Cmdadd");
        test::type(text1(w, 1), "赵六");
        click(w, "CmdOK");
        QCOMPARE(f.scalar("SELECT coalesce(sfzj, '~') FROM GY_ZhJy_H"), QString("~"));
        click(w, "CmdPrint");
        QVERIFY(report::seam::shown().isEmpty());
        QVERIFY(test::messages().isEmpty());
        QCOMPARE(f.scalar("SELECT coalesce(prt, '~') FROM GY_ZhJy_H"), QString("~"));
    }

    void cancel_of_a_new_combination_leaves_nothing() {
        hepatitis_items(3);
        auto* w = open(kCombination);
        click(w, "Cmdadd");
        pick_item(w, 1);
        pick_item(w, 2);
        // Two picks have been made by now, one of them possibly still pending in its line.
        // Cancelling must drop both and close the picker, and serial 1 must be free for the next
        // Cmdadd.
        click(w, "Cmdcancel");
        QVERIFY(!picker(w)->isVisible());
        QCOMPARE(f.count_rows("GY_ZhJy_H"), 0);
        QCOMPARE(f.count_rows("GY_ZhJy_B"), 0);
        click(w, "Cmdadd");
        QCOMPARE(text1(w, 0)->text(), number_of_today("GZ", 1));
    }

    void a_combination_prints_under_the_series_title_with_a_blank_meaning() {
        hepatitis_items(3);
        auto* w = open(kCombination);
        click(w, "Cmdadd");
        test::type(text1(w, 1), "赵六");
        pick_item(w, 2);
        click(w, "CmdOK");
        // No question comes up although the designer is the one used for the five items, so the
        // meaning has to be filled with a blank and the title is that of the series.
        click(w, "CmdPrint");
        QCOMPARE(report::seam::shown().size(), 1);
        QCOMPARE(last_print().designer, QString("GY_Ygwx_Rpt"));
        QCOMPARE(printed("L_BT"), QString("肝炎系列检验报告单"));
        QCOMPARE(printed("Ls_YY"), QString(" "));
        QVERIFY(test::messages().isEmpty());
        QCOMPARE(f.scalar("SELECT prt FROM GY_ZhJy_H"), QString("已印"));
        // The box is read as well as the table: after marking the sheet the window has to show the
        // mark without being opened again.
        QCOMPARE(text1(w, 7)->text(), QString("已印"));
    }

    // ---- From the main window

    void each_window_opens_from_its_tool_under_its_right_and_runs_the_whole_cycle_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("window");
        // The right is the one that opens the tool, and modal is how the window must then appear.
        // The five-item and series windows block the main window, the other two leave it usable.
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("modal");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("rows");
        QTest::newRow("five items") << "Tool8" << kFiveItems << "t1" << true << "gy_ygwx_h" << "gy_ygwx_b";
        QTest::newRow("series") << "Tool14" << kSeries << "t2" << true << "gy_xljy_h" << "gy_xljy_b";
        QTest::newRow("combination") << "Tool80" << kCombination << "t3" << false << "GY_ZhJy_H" << "GY_ZhJy_B";
        QTest::newRow("rheumatism") << "Tool52" << kRheumatism << "t4" << false << "QT_FSJY_H" << "QT_FSJY_B";
    }
    void each_window_opens_from_its_tool_under_its_right_and_runs_the_whole_cycle() {
        QFETCH(QString, tool);
        QFETCH(QString, window);
        QFETCH(QString, right);
        QFETCH(bool, modal);
        QFETCH(QString, header);
        QFETCH(QString, rows);
        // Both item lists are filled whatever the row, so one body serves the four windows. Ten
        // hepatitis items are more than enough for Op1, which needs seven.
        hepatitis_items(10);
        rheumatism_items(3);
        app::MainFrm main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main, test::kWait));
        // Every right is granted first and then just one is taken away, so the first click can
        // fail only for lack of that right. Granting it again is the only change before the second
        // click.
        test::grant_every_right();
        session::shared().granted_rights.remove(right);
        main.on_tool_clicked(tool);
        QCOMPARE(windows::instance(window), nullptr);
        session::shared().granted_rights.insert(right);
        main.on_tool_clicked(tool);
        auto* w = qobject_cast<ResultSheetWindow*>(windows::instance(window));
        QVERIFY(w);
        // Typing and clicks need the window to be active, so the test waits for it before going
        // on.
        QVERIFY(QTest::qWaitForWindowActive(w, test::kWait));
        QCOMPARE(w->windowModality(), modal ? Qt::ApplicationModal : Qt::NonModal);

        // 新增, a result, 确认.
        if (window == kSeries) click(w, "Op1");
        click(w, "Cmdadd");
        test::type(text1(w, 1), "孙七");
        // The combination starts without rows, so two items are picked before row 0 can be given a
        // result. They are picked in rising order, which keeps item 2 in row 0 and first by xc
        // after saving.
        if (window == kCombination) {
            pick_item(w, 2);
            pick_item(w, 4);
        }
        test::pick_cell(rows_grid(w), 0, 3, kPositive);
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        const QString number = text1(w, 0)->text();
        QCOMPARE(f.scalar(QString("SELECT hzxm FROM %1 WHERE jydh = ?").arg(header), {number}), QString("孙七"));
        QCOMPARE(f.scalar(QString("SELECT cdz FROM %1 WHERE jydh = ? ORDER BY xc LIMIT 1").arg(rows), {number}),
                 kPositive);
        // No condition on the number is needed, since this is the only sheet in the table. The fee
        // differs from window to window, so only a total above 0 is asked for.
        QVERIFY(f.scalar(QString("SELECT sfzj FROM %1").arg(header)).toDouble() > 0);

        // 打印 (the interpretation declined where it is offered), then the printed mark.
        click(w, "CmdPrint");
        QCOMPARE(report::seam::shown().size(), 1);
        QCOMPARE(f.scalar(QString("SELECT prt FROM %1").arg(header)), QString("已印"));

        // 修改 of the printed sheet, 确认.
        click(w, "Cmdedit");
        // The session may correct printed sheets. For a user without that right the click would
        // leave the window in view mode and this check would fail.
        QVERIFY(w->in_edit_mode());
        test::pick_cell(rows_grid(w), 0, 3, kWeak);
        click(w, "CmdOK");
        QCOMPARE(f.scalar(QString("SELECT cdz FROM %1 WHERE jydh = ? ORDER BY xc LIMIT 1").arg(rows), {number}), kWeak);

        // 删除: the header and its rows together.
        test::answer_next_message(dialogs::Answer::Yes);
        // Cmddelete asks for confirmation, so the yes has to be prepared beforehand. Both tables
        // must then be empty, or result rows would be left without their header.
        click(w, "Cmddelete");
        QCOMPARE(f.count_rows(header), 0);
        QCOMPARE(f.count_rows(rows), 0);
        // The window is closed before the local main window is destroyed at the end of the
        // function, so no window is left over for the next data row.
        w->close_by_program();
    }
};

QTEST_MAIN(TestQualitativeSheet)
#include "tst_qualitative_sheet.moc"

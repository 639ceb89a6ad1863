#include "sheets/result_entry.h"

#include "common/result_flags.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"
#include "sheets/sheet_catalogue.h"
#include "test_db.h"
#include "ui_driver.h"

#include <QTest>
#include <memory>

using namespace vellidor;
using namespace vellidor::sheets;

namespace {

const QString kNumber = QStringLiteral("SB0403120001");

const SheetSpec& liver() {
    const SheetSpec* spec = find_sheet(QStringLiteral("SH_GGJY_DJb"));
    if (!spec) qFatal("no liver sheet in the catalogue");
    return *spec;
}

// One item of the item table: name, range basis and the four pairs (no value where not given).
struct Item {
    QString name;
    QVariant basis;
    QVariant zc_st, zc_en, woman_st = {}, woman_en = {}, oldman_st = {}, oldman_en = {}, child_st = {},
                          child_en = {};
};

// A liver panel with the derived items and one item of each range basis.
const QList<Item>& liver_items() {
    static const QList<Item> items{
        {"总蛋白", "正常", "60", "80"},
        {"白蛋白", "正常", "35", "55"},
        {"球蛋白", "正常", "20", "30"},
        {"白蛋白/球蛋白", "正常", "1.5", "2.5"},
        {"总胆红素", "正常", "3.4", "17.1"},
        {"直接胆红素", "正常", "0", "6.8"},
        {"间接胆红素", "正常", "1.7", "10.2"},
        {"谷丙转氨酶", "女值", "0", "40", "0", "35"},
        {"谷草转氨酶", "老年", "0", "40", {}, {}, "0", "50"},
        {"谷草/谷丙", "正常", "0.8", "1.5"},
        {"碱性磷酸酶", "儿童", "40", "150", {}, {}, {}, {}, "40", "350"},
    };
    return items;
}

// A fresh database, the body rows of one liver sheet and the entry working on them, called the
// way the result grid's events call it. The rows are in batch mode, as the window's are: nothing
// is written until the sheet is saved.
class Bench {
public:
    explicit Bench(const SheetSpec& spec = liver(), DerivedItems derived = DerivedItems::Panel)
        : conn(db.path()),
          rows(conn),
          entry(conn, spec, derived, [this] { return header; }),
          item_table_(spec.item_table.text()),
          result_table_(spec.result_table.text()) {
        conn.exec(QStringLiteral("DELETE FROM %1").arg(item_table_));
        rows.set_batch_mode(true);
    }

    void add_item(const Item& i) {
        conn.exec(QStringLiteral("INSERT INTO %1 (jyxm, ts_yj, zc_st, zc_en, woman_st, woman_en, oldman_st, "
                                 "oldman_en, child_st, child_en) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                      .arg(item_table_),
                  {i.name, i.basis, i.zc_st, i.zc_en, i.woman_st, i.woman_en, i.oldman_st, i.oldman_en, i.child_st,
                   i.child_en});
    }

    // A result row of the sheet as 新增 inserts it: no result, bounds or flag, unless given.
    void add_row(const QString& item, const QVariant& cdz = {}, const QVariant& bz_st = {}, const QVariant& bz_en = {},
                 const QVariant& bqts = {}) {
        conn.exec(QStringLiteral("INSERT INTO %1 (jydh, xc, jyxm, cdz, bz_st, bz_en, bqts, jyxm_sm) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, '肝功检验')")
                      .arg(result_table_),
                  {kNumber, ++xc_, item, cdz, bz_st, bz_en, bqts});
    }

    // The liver items, each with an empty row on the sheet, and the rows opened.
    void liver_sheet() {
        for (const Item& i : liver_items()) {
            add_item(i);
            add_row(i.name);
        }
        open_rows();
    }

    void open_rows() {
        rows.open({QStringLiteral("SELECT * FROM %1 WHERE jydh = ? ORDER BY xc").arg(result_table_), {kNumber},
                   db::TableName(result_table_)});
    }

    void go_to(const QString& item) {
        for (int r = 0; r < rows.record_count(); ++r) {
            if (rows.value_at(r, rows.field_index("jyxm")).toString() == item) {
                rows.move_to(r);
                return;
            }
        }
        qFatal("no row %s", qPrintable(item));
    }

    // A result typed into the row's 测定值 cell: cell_updating, the value taken (an empty text
    // as no value, as the grid stores it), cell_updated.
    void type(const QString& item, const QString& text, bool editing = true) {
        go_to(item);
        entry.on_result_editing(rows, QStringLiteral("cdz"), editing);
        rows.set_value(QStringLiteral("cdz"), text.isEmpty() ? QVariant() : QVariant(text));
        entry.on_result_updated(rows, QStringLiteral("cdz"));
    }

    // The row becomes the grid's current row.
    void visit(const QString& item, bool editing = true) {
        go_to(item);
        entry.compute_derived_items(rows, editing);
    }

    // Result, flag, lower and upper bound of the row as "cdz|bqts|bz_st|bz_en" ("~" for no value).
    QString row(const QString& item) {
        go_to(item);
        QStringList cells;
        for (const char* f : {"cdz", "bqts", "bz_st", "bz_en"}) {
            const QVariant v = rows.value(QString::fromLatin1(f));
            cells << (v.isNull() ? QStringLiteral("~") : v.toString());
        }
        return cells.join('|');
    }

    test::TestDatabase db;
    db::Connection conn;
    db::Recordset rows;
    PatientHeader header{.sex = "男", .age = "40", .age_unit = "岁"};
    ResultEntry entry;

private:
    QString item_table_;
    QString result_table_;
    int xc_ = 0;
};

}  // namespace

// Entering results on a sheet with reference ranges: range, flag, kept inputs, derived rows.
class TstResultEntry : public QObject {
    Q_OBJECT
private slots:
    void range_is_chosen_for_the_patient_data();
    void range_is_chosen_for_the_patient();
    void amylase_range_follows_the_age_read_as_a_number_data();
    void amylase_range_follows_the_age_read_as_a_number();
    void the_item_table_basis_decides_not_the_rows_copy();
    void no_range_leaves_the_bounds_data();
    void no_range_leaves_the_bounds();
    void range_only_in_edit_mode_and_only_for_the_result();
    void flag_at_the_bounds_data();
    void flag_at_the_bounds();
    void an_empty_bound_is_stored_as_empty_text();
    void item_name_with_a_quote_is_an_ordinary_name();
    void a_bad_item_table_name_is_refused();

    void derived_rows_data();
    void derived_rows();
    void derived_rows_only_when_current_in_edit_mode();
    void last_typed_input_wins_and_reaches_the_row_when_current_again();
    void a_typed_value_in_a_derived_row_is_replaced_only_while_inputs_allow();
    void only_inputs_changed_in_the_edit_count();
    void inputs_are_matched_by_their_exact_name();
    void flag_only_sheet_computes_nothing();
    void full_panel_and_amylase_sheets_derive_as_the_family_data();
    void full_panel_and_amylase_sheets_derive_as_the_family();

    void grid_events_drive_the_entry();
};

void TstResultEntry::range_is_chosen_for_the_patient_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("bounds");  // "lower|upper"

    // 女值: the female pair for 女 only, trimmed.
    QTest::newRow("女值 女") << "谷丙转氨酶" << "女" << "30" << "岁" << "0|35";
    QTest::newRow("女值 女 with blanks") << "谷丙转氨酶" << " 女 " << "30" << "岁" << "0|35";
    QTest::newRow("女值 男") << "谷丙转氨酶" << "男" << "30" << "岁" << "0|40";
    QTest::newRow("女值 blank sex") << "谷丙转氨酶" << "" << "30" << "岁" << "0|40";
    // 老年: 60 岁 and older.
    QTest::newRow("老年 60 岁") << "谷草转氨酶" << "男" << "60" << "岁" << "0|50";
    QTest::newRow("老年 59.9 岁") << "谷草转氨酶" << "男" << "59.9" << "岁" << "0|40";
    QTest::newRow("老年 800 月") << "谷草转氨酶" << "男" << "800" << "月" << "0|40";
    QTest::newRow("老年 blank age") << "谷草转氨酶" << "男" << "" << "岁" << "0|40";
    QTest::newRow("老年 age with unit typed in") << "谷草转氨酶" << "男" << "72岁" << "岁" << "0|50";
    // 儿童: 12 岁 or younger, or any other unit.
    QTest::newRow("儿童 12 岁") << "碱性磷酸酶" << "女" << "12" << "岁" << "40|350";
    QTest::newRow("儿童 12.5 岁") << "碱性磷酸酶" << "女" << "12.5" << "岁" << "40|150";
    QTest::newRow("儿童 30 月") << "碱性磷酸酶" << "女" << "30" << "月" << "40|350";
    QTest::newRow("儿童 5 天") << "碱性磷酸酶" << "女" << "5" << "天" << "40|350";
    QTest::newRow("儿童 blank age") << "碱性磷酸酶" << "女" << "" << "岁" << "40|350";
    QTest::newRow("儿童 unit with blanks") << "碱性磷酸酶" << "女" << "40" << " 岁 " << "40|150";
    // 正常: the normal pair whoever the patient is.
    QTest::newRow("正常 old woman") << "总蛋白" << "女" << "80" << "岁" << "60|80";
}

void TstResultEntry::range_is_chosen_for_the_patient() {
    QFETCH(QString, item);
    QFETCH(QString, sex);
    QFETCH(QString, age);
    QFETCH(QString, unit);
    QFETCH(QString, bounds);
    Bench b;
    b.liver_sheet();
    b.header = {.sex = sex, .age = age, .age_unit = unit};
    b.type(item, "10");
    QCOMPARE(b.row(item).section('|', 2), bounds);
}

// The amylase sheets choose a range from the age read as the number it begins with; a blank or
// non-numeric age counts as 0 and never stops the entry. Each sheet reads its own item table.
void TstResultEntry::amylase_range_follows_the_age_read_as_a_number_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("bounds");  // "lower|upper"
    struct Case {
        const char* name;
        const char* item;
        const char* sex;
        const char* age;
        const char* unit;
        const char* bounds;
    };
    const Case cases[] = {
        {"老年 60 岁", "老年项", "男", "60", "岁", "0|50"},
        {"老年 59.9 岁", "老年项", "男", "59.9", "岁", "0|40"},
        {"老年 65 followed by 岁", "老年项", "男", "65岁", "岁", "0|50"},
        {"老年 70 月", "老年项", "男", "70", "月", "0|40"},
        {"老年 empty age", "老年项", "男", "", "岁", "0|40"},
        {"老年 no number", "老年项", "男", "不详", "岁", "0|40"},
        {"儿童 12 岁", "儿童项", "男", "12", "岁", "40|350"},
        {"儿童 12.5 岁", "儿童项", "男", "12.5", "岁", "40|150"},
        {"儿童 40 月", "儿童项", "男", "40", "月", "40|350"},
        {"儿童 40 天", "儿童项", "男", "40", "天", "40|350"},
        {"儿童 empty unit", "儿童项", "男", "40", "", "40|350"},
        {"儿童 empty age", "儿童项", "男", "", "岁", "40|350"},
        {"女值 女 with blanks", "女值项", " 女 ", "30", "岁", "0|35"},
        {"女值 男", "女值项", "男", "30", "岁", "0|40"},
        {"女值 empty sex", "女值项", "", "30", "岁", "0|40"},
        {"正常 child", "正常项", "女", "3", "月", "25|125"},
        {"empty basis keeps the bounds", "无依据项", "男", "30", "岁", "1|2"},
        {"item not in the table keeps the bounds", "未设项", "男", "30", "岁", "1|2"},
    };
    for (const char* window : {"SH_xYdFM_DjB", "Sh_Ndfm_DjB", "SH_XNDFM_DJB"})
        for (const Case& c : cases)
            QTest::addRow("%s %s", window, c.name)
                << QString(window) << QString(c.item) << QString(c.sex) << QString(c.age) << QString(c.unit)
                << QString(c.bounds);
}

void TstResultEntry::amylase_range_follows_the_age_read_as_a_number() {
    QFETCH(QString, window);
    QFETCH(QString, item);
    QFETCH(QString, sex);
    QFETCH(QString, age);
    QFETCH(QString, unit);
    QFETCH(QString, bounds);
    const SheetSpec* spec = find_sheet(window);
    QVERIFY(spec);
    Bench b(*spec);
    const QList<Item> items{
        {"正常项", "正常", "25", "125"},
        {"女值项", "女值", "0", "40", "0", "35"},
        {"老年项", "老年", "0", "40", {}, {}, "0", "50"},
        {"儿童项", "儿童", "40", "150", {}, {}, {}, {}, "40", "350"},
        {"无依据项", "", "25", "125"},
    };
    for (const Item& i : items) b.add_item(i);
    b.add_row(item, {}, "1", "2");  // bounds the row holds before the result is typed
    b.open_rows();
    b.header = {.sex = sex, .age = age, .age_unit = unit};
    b.type(item, "45");
    QCOMPARE(b.row(item).section('|', 2), bounds);
    // The flag follows the bounds the row then holds.
    const QString lower = bounds.section('|', 0, 0);
    const QString upper = bounds.section('|', 1, 1);
    QCOMPARE(b.row(item).section('|', 1, 1), flag_result("45", lower, upper));
}

void TstResultEntry::the_item_table_basis_decides_not_the_rows_copy() {
    // The row was inserted when the item was 女值; the item table now says 正常.
    Bench b;
    b.add_item({"谷丙转氨酶", "正常", "0", "40", "0", "35"});
    b.conn.exec("INSERT INTO sh_ggjy_B (jydh, xc, jyxm, ts_yj) VALUES (?, 1, '谷丙转氨酶', '女值')", {kNumber});
    b.open_rows();
    b.header.sex = "女";
    b.type("谷丙转氨酶", "38");
    QCOMPARE(b.row("谷丙转氨酶"), QString("38| |0|40"));
}

void TstResultEntry::no_range_leaves_the_bounds_data() {
    QTest::addColumn<QVariant>("basis");
    QTest::addColumn<bool>("in_table");
    QTest::newRow("no basis") << QVariant() << true;
    QTest::newRow("empty basis") << QVariant("") << true;
    QTest::newRow("basis with a blank") << QVariant("正常 ") << true;
    QTest::newRow("unknown basis") << QVariant("男值") << true;
    QTest::newRow("item not in the table") << QVariant("正常") << false;
}

void TstResultEntry::no_range_leaves_the_bounds() {
    QFETCH(QVariant, basis);
    QFETCH(bool, in_table);
    Bench b;
    if (in_table) b.add_item({"尿酸", basis, "100", "400"});
    b.add_row("尿酸", {}, "1", "2");
    b.add_row("新项目");  // a fresh row: no bounds at all
    b.open_rows();
    // Flagged against the bounds the row already had.
    b.type("尿酸", "5");
    QCOMPARE(b.row("尿酸"), QString("5|↑|1|2"));
    b.type("新项目", "5");
    QCOMPARE(b.row("新项目"), QString("5| |~|~"));
}

void TstResultEntry::range_only_in_edit_mode_and_only_for_the_result() {
    Bench b;
    b.liver_sheet();
    // View mode: no range; the flag still follows the result.
    b.type("总蛋白", "90", false);
    QCOMPARE(b.row("总蛋白"), QString("90| |~|~"));
    // Another cell of the row: no range, no flag.
    b.go_to("总蛋白");
    b.entry.on_result_editing(b.rows, "bz_en", true);
    b.rows.set_value("bz_en", "85");
    b.entry.on_result_updated(b.rows, "bz_en");
    QCOMPARE(b.row("总蛋白"), QString("90| |~|85"));
    // The result retyped: ranged and flagged again (any letter case of the field).
    b.go_to("总蛋白");
    b.entry.on_result_editing(b.rows, "CDZ", true);
    b.entry.on_result_updated(b.rows, "Cdz");
    QCOMPARE(b.row("总蛋白"), QString("90|↑|60|80"));
}

void TstResultEntry::flag_at_the_bounds_data() {
    QTest::addColumn<QVariant>("lower");
    QTest::addColumn<QVariant>("upper");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("row");  // cdz|bqts|bz_st|bz_en

    QTest::newRow("on the upper bound") << QVariant("20") << QVariant("40") << "40" << "40| |20|40";
    QTest::newRow("on the lower bound") << QVariant("20") << QVariant("40") << "20" << "20| |20|40";
    QTest::newRow("just above") << QVariant("20") << QVariant("40") << "40.01" << "40.01|↑|20|40";
    QTest::newRow("just below") << QVariant("20") << QVariant("40") << "19.99" << "19.99|↓|20|40";
    QTest::newRow("bounds trimmed") << QVariant(" 3.5 ") << QVariant(" 5 ") << "5" << "5| |3.5|5";
    QTest::newRow("emptied result") << QVariant("3.5") << QVariant("5") << "" << "~| |3.5|5";
    QTest::newRow("less-than sign") << QVariant("3.5") << QVariant("5") << "<2" << "<2|↓|3.5|5";
    QTest::newRow("lower above upper") << QVariant("10") << QVariant("5") << "7" << "7|↓|10|5";
    // An empty bound is an open end.
    QTest::newRow("no lower, inside") << QVariant() << QVariant("40") << "30" << "30| ||40";
    QTest::newRow("no lower, negative") << QVariant() << QVariant("40") << "-1" << "-1| ||40";
    QTest::newRow("no lower, above") << QVariant() << QVariant("40") << "50" << "50|↑||40";
    QTest::newRow("no upper, far above") << QVariant("3.5") << QVariant() << "1000" << "1000| |3.5|";
    QTest::newRow("no upper, below") << QVariant("3.5") << QVariant() << "1" << "1|↓|3.5|";
    QTest::newRow("blank upper") << QVariant("3.5") << QVariant("  ") << "1000" << "1000| |3.5|";
    QTest::newRow("no bounds") << QVariant() << QVariant() << "7" << "7| ||";
}

void TstResultEntry::flag_at_the_bounds() {
    QFETCH(QVariant, lower);
    QFETCH(QVariant, upper);
    QFETCH(QString, result);
    QFETCH(QString, row);
    Bench b;
    b.add_item({"尿素", "正常", lower, upper});
    b.add_row("尿素", {}, {}, {}, "↑");  // a stale flag never survives
    b.open_rows();
    b.type("尿素", result);
    QCOMPARE(b.row("尿素"), row);
}

void TstResultEntry::an_empty_bound_is_stored_as_empty_text() {
    Bench b;
    b.add_item({"肌酐", "正常", {}, "133"});
    b.add_row("肌酐", {}, "1", "2");
    b.open_rows();
    b.type("肌酐", "90");
    b.rows.update();
    QCOMPARE(b.conn.scalar("SELECT bz_st = '' FROM sh_ggjy_B WHERE jyxm = '肌酐'").toInt(), 1);
    QCOMPARE(b.conn.scalar("SELECT bz_en || bqts || cdz FROM sh_ggjy_B WHERE jyxm = '肌酐'").toString(),
             QString("133 90"));
}

void TstResultEntry::item_name_with_a_quote_is_an_ordinary_name() {
    Bench b;
    b.add_item({"γ'谷氨酰转肽酶", "女值", "11", "50", "7", "32"});
    b.add_item({"γ", "正常", "0", "1"});  // what the text before the quote would find
    b.add_row(" γ'谷氨酰转肽酶 ");         // the row's name is trimmed for the look-up
    b.open_rows();
    b.header.sex = "女";
    b.type(" γ'谷氨酰转肽酶 ", "40");
    QCOMPARE(b.row(" γ'谷氨酰转肽酶 "), QString("40|↑|7|32"));
}

void TstResultEntry::a_bad_item_table_name_is_refused() {
    SheetSpec spec = liver();
    // Refused as it becomes the member's table name, before the range look-up is written.
    QVERIFY_THROWS_EXCEPTION(db::DbError, spec.item_table = "sh_ggjy_xmsz; DROP TABLE sh_ggjy_B");
}

void TstResultEntry::derived_rows_data() {
    QTest::addColumn<QStringList>("typed");  // item=result, in typing order
    QTest::addColumn<QString>("derived");
    QTest::addColumn<QString>("row");  // cdz|bqts|bz_st|bz_en after the derived row was current

    const QString untouched = "99|↑|1|2";  // what the derived row held before
    QTest::newRow("球蛋白") << QStringList{"总蛋白=70", "白蛋白=45"} << "球蛋白" << " 25| |20|30";
    QTest::newRow("白蛋白/球蛋白") << QStringList{"总蛋白=70", "白蛋白=45"} << "白蛋白/球蛋白" << " 1.8| |1.5|2.5";
    QTest::newRow("谷草/谷丙 below 1") << QStringList{"谷草转氨酶=30", "谷丙转氨酶=40"} << "谷草/谷丙"
                                    << " .75|↓|0.8|1.5";
    QTest::newRow("间接胆红素") << QStringList{"总胆红素=17.1", "直接胆红素=6.8"} << "间接胆红素" << " 10.3|↑|1.7|10.2";
    QTest::newRow("negative globulin") << QStringList{"总蛋白=40", "白蛋白=45"} << "球蛋白" << "-5|↓|20|30";
    QTest::newRow("negative ratio") << QStringList{"总蛋白=40", "白蛋白=45"} << "白蛋白/球蛋白" << "-9|↓|1.5|2.5";
    QTest::newRow("zero globulin") << QStringList{"总蛋白=45", "白蛋白=45"} << "球蛋白" << " 0|↓|20|30";
    // Inputs that give no value empty the row, its bounds staying.
    const QString emptied = "~|~|1|2";
    QTest::newRow("zero divisor") << QStringList{"总蛋白=45", "白蛋白=45"} << "白蛋白/球蛋白" << emptied;
    QTest::newRow("globulin beyond a double as divisor") << QStringList{"总蛋白=-1e308", "白蛋白=1e308"} << "白蛋白/球蛋白"
                                                         << emptied;
    QTest::newRow("halfway down to even") << QStringList{"谷草转氨酶=1", "谷丙转氨酶=8"} << "谷草/谷丙"
                                          << " .12|↓|0.8|1.5";
    QTest::newRow("halfway up to even") << QStringList{"谷草转氨酶=3", "谷丙转氨酶=8"} << "谷草/谷丙"
                                        << " .38|↓|0.8|1.5";
    QTest::newRow("one input not typed") << QStringList{"总胆红素=17.1"} << "间接胆红素" << emptied;
    QTest::newRow("divisor typed as 0") << QStringList{"谷草转氨酶=30", "谷丙转氨酶=0"} << "谷草/谷丙" << emptied;
    QTest::newRow("input emptied") << QStringList{"谷草转氨酶=30", "谷丙转氨酶=40", "谷丙转氨酶="} << "谷草/谷丙"
                                   << emptied;
    QTest::newRow("input no number") << QStringList{"总蛋白=70", "白蛋白=阴性"} << "球蛋白" << emptied;
    QTest::newRow("no input typed") << QStringList{"谷丙转氨酶=40"} << "球蛋白" << untouched;
    QTest::newRow("input with blanks") << QStringList{"总蛋白= 7 0", "白蛋白=45"} << "球蛋白" << " 25| |20|30";
}

void TstResultEntry::derived_rows() {
    QFETCH(QStringList, typed);
    QFETCH(QString, derived);
    QFETCH(QString, row);
    Bench b;
    for (const Item& i : liver_items()) {
        b.add_item(i);
        if (i.name == derived)
            b.add_row(i.name, "99", "1", "2", "↑");
        else
            b.add_row(i.name);
    }
    b.open_rows();
    for (const QString& t : typed) b.type(t.section('=', 0, 0), t.section('=', 1));
    b.visit(derived);
    QCOMPARE(b.row(derived), row);
}

// The full-panel and amylase sheets compute the family's derived items, ranged and flagged from
// their own item tables.
void TstResultEntry::full_panel_and_amylase_sheets_derive_as_the_family_data() {
    QTest::addColumn<QString>("window");
    for (const char* window : {"SH_Qxjy_dJ", "SH_xYdFM_DjB", "Sh_Ndfm_DjB", "SH_XNDFM_DJB"})
        QTest::newRow(window) << QString(window);
}

void TstResultEntry::full_panel_and_amylase_sheets_derive_as_the_family() {
    QFETCH(QString, window);
    const SheetSpec* spec = find_sheet(window);
    QVERIFY(spec);
    QCOMPARE(spec->kind, SheetKind::Derived);
    Bench b(*spec);
    b.liver_sheet();
    b.type("总蛋白", "70");
    b.type("白蛋白", "40");
    b.visit("球蛋白");
    b.visit("白蛋白/球蛋白");
    QCOMPARE(b.row("球蛋白"), QString(" 30| |20|30"));
    QCOMPARE(b.row("白蛋白/球蛋白"), QString(" 1.33|↓|1.5|2.5"));
    // Guarded as on every member: no divisor, no value.
    b.visit("谷草/谷丙");
    QCOMPARE(b.row("谷草/谷丙"), QString("~|~|~|~"));
}

void TstResultEntry::derived_rows_only_when_current_in_edit_mode() {
    Bench b;
    b.liver_sheet();
    b.type("总蛋白", "70");
    b.type("白蛋白", "45");
    // Typing the inputs alone fills nothing.
    QCOMPARE(b.row("球蛋白"), QString("~|~|~|~"));
    // In view mode the row stays as it is.
    b.visit("球蛋白", false);
    QCOMPARE(b.row("球蛋白"), QString("~|~|~|~"));
    // An input row being current computes nothing.
    b.visit("总蛋白");
    QCOMPARE(b.row("总蛋白"), QString("70| |60|80"));
    b.visit("球蛋白");
    QCOMPARE(b.row("球蛋白"), QString(" 25| |20|30"));
    // The computed value is written with its row.
    b.rows.update_batch();
    QCOMPARE(b.conn.scalar("SELECT cdz || '|' || bqts FROM sh_ggjy_B WHERE jyxm = '球蛋白'").toString(),
             QString(" 25| "));
}

void TstResultEntry::last_typed_input_wins_and_reaches_the_row_when_current_again() {
    Bench b;
    b.liver_sheet();
    b.type("总蛋白", "70");
    b.type("白蛋白", "45");
    b.visit("球蛋白");
    b.type("白蛋白", "40");
    QCOMPARE(b.row("球蛋白"), QString(" 25| |20|30"));
    b.visit("球蛋白");
    QCOMPARE(b.row("球蛋白"), QString(" 30| |20|30"));
    // The range is read again whenever the value is written: the item settings changed meanwhile.
    b.conn.exec("UPDATE sh_ggjy_xmsz SET zc_st = '22', zc_en = '28' WHERE jyxm = '球蛋白'");
    b.visit("球蛋白");
    QCOMPARE(b.row("球蛋白"), QString(" 30|↑|22|28"));
}

void TstResultEntry::a_typed_value_in_a_derived_row_is_replaced_only_while_inputs_allow() {
    Bench b;
    b.liver_sheet();
    b.type("谷草/谷丙", "2");  // typed by hand: ranged and flagged like any result
    QCOMPARE(b.row("谷草/谷丙"), QString("2|↑|0.8|1.5"));
    b.type("谷草转氨酶", "30");
    b.visit("谷草/谷丙");
    QCOMPARE(b.row("谷草/谷丙"), QString("2|↑|0.8|1.5"));
    b.type("谷丙转氨酶", "30");
    b.visit("谷草/谷丙");
    QCOMPARE(b.row("谷草/谷丙"), QString(" 1| |0.8|1.5"));
}

void TstResultEntry::only_inputs_changed_in_the_edit_count() {
    Bench b;
    b.liver_sheet();
    const QStringList typed{"总蛋白=70", "白蛋白=45", "总胆红素=17", "直接胆红素=6", "谷草转氨酶=30", "谷丙转氨酶=40"};
    const QStringList derived{"球蛋白", "白蛋白/球蛋白", "间接胆红素", "谷草/谷丙"};
    for (const QString& t : typed) b.type(t.section('=', 0, 0), t.section('=', 1));
    // 取消: what was typed goes, and nothing is computed from it.
    b.rows.cancel_batch();
    for (const QString& d : derived) {
        b.visit(d);
        QCOMPARE(b.row(d), QString("~|~|~|~"));
    }
    // Saved, then the sheet read again for 修改: its derived rows hold what they were saved with,
    // and moving over them changes nothing while no input is typed.
    for (const QString& t : typed) b.type(t.section('=', 0, 0), t.section('=', 1));
    for (const QString& d : derived) b.visit(d);
    b.go_to("球蛋白");
    b.rows.set_value("cdz", " 26");  // as a sheet stored by an older correction might hold it
    b.rows.update_batch();
    b.open_rows();
    for (const QString& d : derived) b.visit(d);
    QVERIFY(!b.rows.has_pending());
    QCOMPARE(b.row("球蛋白"), QString(" 26| |20|30"));
    // One input corrected reaches its derived rows with its partner as the sheet holds it.
    b.type("白蛋白", "40");
    b.visit("球蛋白");
    b.visit("白蛋白/球蛋白");
    QCOMPARE(b.row("球蛋白"), QString(" 30| |20|30"));
    QCOMPARE(b.row("白蛋白/球蛋白"), QString(" 1.33|↓|1.5|2.5"));
    QCOMPARE(b.row("间接胆红素"), QString(" 11|↑|1.7|10.2"));
}

void TstResultEntry::inputs_are_matched_by_their_exact_name() {
    Bench b;
    b.liver_sheet();
    b.conn.exec("UPDATE sh_ggjy_B SET jyxm = '白蛋白(ALB)' WHERE jyxm = '白蛋白'");
    b.conn.exec("UPDATE sh_ggjy_B SET jyxm = ' 总蛋白 ' WHERE jyxm = '总蛋白'");
    b.open_rows();
    b.type(" 总蛋白 ", "70");  // blanks around the name do not count
    b.type("白蛋白(ALB)", "45");  // anything added does
    b.visit("球蛋白");
    QCOMPARE(b.row("球蛋白"), QString("~|~|~|~"));
}

void TstResultEntry::flag_only_sheet_computes_nothing() {
    // The liver member's tables as a flag-only sheet's: nothing derived.
    Bench b(liver(), DerivedItems::None);
    QVERIFY(!b.entry.computes_derived_items());
    b.liver_sheet();
    b.type("总蛋白", "70");
    b.type("白蛋白", "45");
    b.visit("球蛋白");
    QCOMPARE(b.row("球蛋白"), QString("~|~|~|~"));
    // Ranges and flags as on any sheet.
    QCOMPARE(b.row("总蛋白"), QString("70| |60|80"));
    b.header = {.sex = "女", .age = "30", .age_unit = "岁"};
    b.type("谷丙转氨酶", "38");
    QCOMPARE(b.row("谷丙转氨酶"), QString("38|↑|0|35"));
    // A row the window writes itself is ranged and flagged too.
    b.go_to("球蛋白");
    b.rows.set_value("cdz", "31");
    b.entry.apply_range_and_flag(b.rows);
    QCOMPARE(b.row("球蛋白"), QString("31|↑|20|30"));
}

void TstResultEntry::grid_events_drive_the_entry() {
    // The result grid wired to the entry as the sheet window wires it; a user types and moves.
    test::TestDatabase db;
    DataControl body;
    body.set_connection_string(db.path());
    db::Connection& conn = body.connection();
    conn.exec("DELETE FROM sh_ggjy_xmsz");
    int xc = 0;
    for (const Item& i : liver_items()) {
        conn.exec("INSERT INTO sh_ggjy_xmsz (jyxm, ts_yj, zc_st, zc_en, woman_st, woman_en) VALUES (?, ?, ?, ?, ?, ?)",
                  {i.name, i.basis, i.zc_st, i.zc_en, i.woman_st, i.woman_en});
        conn.exec("INSERT INTO sh_ggjy_B (jydh, xc, jyxm) VALUES (?, ?, ?)", {kNumber, ++xc, i.name});
    }
    body.set_batch_mode(true);  // as the sheet window's body: written when the sheet is saved
    body.set_record_source({"SELECT * FROM sh_ggjy_B WHERE jydh = ? ORDER BY xc", {kNumber}, "sh_ggjy_B"});
    body.refresh();

    bool editing = true;  // 新增 disabled
    PatientHeader header{.sex = "女", .age = "30", .age_unit = "岁"};
    ResultEntry entry(conn, liver(), DerivedItems::Panel, [&] { return header; });
    grid::Grid grid;
    grid.set_columns(liver().result_grid_columns);
    grid.set_data_control(&body);
    grid.set_allow_update(true);
    const auto field_of = [&](int column) { return grid.columns().value(column).field; };
    connect(&grid, &grid::Grid::cell_updating, &grid, [&](int column, const QString&, bool*) {
        entry.on_result_editing(body.recordset(), field_of(column), editing);
    });
    connect(&grid, &grid::Grid::cell_updated, &grid,
            [&](int column) { entry.on_result_updated(body.recordset(), field_of(column)); });
    connect(&grid, &grid::Grid::current_row_event, &grid,
            [&](int) { entry.compute_derived_items(body.recordset(), editing); });
    grid.resize(900, 500);
    test::show(&grid);

    const int cdz = 3, bqts = 5, bz_st = 6, bz_en = 7;
    test::type_cell(&grid, 7, cdz, "38");  // 谷丙转氨酶, a woman
    QCOMPARE(test::cell_text(&grid, 7, bqts), QString("↑"));
    QCOMPARE(test::cell_text(&grid, 7, bz_en), QString("35"));
    test::type_cell(&grid, 8, cdz, "19");  // 谷草转氨酶
    test::click_cell(&grid, 9, cdz);       // 谷草/谷丙 becomes current
    QCOMPARE(test::cell_text(&grid, 9, cdz), QString(" .5"));
    QCOMPARE(test::cell_text(&grid, 9, bqts), QString("↓"));
    QCOMPARE(test::cell_text(&grid, 9, bz_st), QString("0.8"));
    // Saving writes it.
    test::click_cell(&grid, 0, cdz);
    body.recordset().update_batch();
    QCOMPARE(conn.scalar("SELECT cdz || bqts FROM sh_ggjy_B WHERE jyxm = '谷草/谷丙'").toString(), QString(" .5↓"));
}

QTEST_MAIN(TstResultEntry)
#include "tst_result_entry.moc"

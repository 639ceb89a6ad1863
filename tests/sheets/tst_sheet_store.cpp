/*
 * Runs SheetStore on a test database and compares what the tables hold afterwards. Tests that
 * touch data build their own TestDatabase, fill it by plain SQL through the helpers, and make a
 * store from a connection and a SheetSpec. The flow they pin down is that add_sheet picks a number
 * and stores the result rows at once, while the header comes only when a window saves the sheet.
 * Until then the rows alone hold the number, and drop_new_sheet_rows can take them back;
 * delete_sheet removes a saved sheet.
 */
#include "sheets/sheet_store.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "sheets/sheet_catalogue.h"
#include "test_db.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace vellidor;
using namespace vellidor::sheets;

namespace {

// A fixed time makes the numbers predictable: the date gives the 040312 in SB0403120001. The 41
// seconds are there to show that the report time drops them.
const QDateTime kNow(QDate(2004, 3, 12), QTime(9, 30, 41));

// Stops the whole run on an unknown window name, so a misspelling in a test cannot end in a null
// dereference.
const SheetSpec& member(const char* window) {
    const SheetSpec* spec = find_sheet(QString::fromLatin1(window));
    if (!spec) qFatal("no member %s", window);
    return *spec;
}

// The member most tests use. Its prefix is SB and its tables are sh_ggjy_h for headers, sh_ggjy_B
// for rows and sh_ggjy_xmsz for items, which the tests write out in their SQL.
const SheetSpec& liver() { return member("SH_GGJY_DJb"); }

// A table name cannot be bound as a parameter, so it goes into the text while the values are
// bound. The statement names dw and ts_yj, so it suits only item tables that have both columns.
void add_item(db::Connection& conn, const QString& table, int xc, const QString& jyxm, double jydj,
              const QString& ts_yj = "正常", const QString& dw = "U/L", const QString& bsfh = "X") {
    conn.exec(QStringLiteral("INSERT INTO %1 (xc, jyxm, bsfh, jydj, dw, ts_yj) VALUES (?, ?, ?, ?, ?, ?)").arg(table),
              {xc, jyxm, bsfh, jydj, dw, ts_yj});
}

// The date is passed as text and stored as given, which lets a test store a date without a time or
// one that disagrees with the number.
void add_header(db::Connection& conn, const QString& table, const QString& jydh, const QString& bgrq,
                const QString& hzxm = "张三") {
    conn.exec(QStringLiteral("INSERT INTO %1 (jydh, bgrq, hzxm) VALUES (?, ?, ?)").arg(table), {jydh, bgrq, hzxm});
}

// Stores a row without any header, which is the state of a sheet that was added but not yet saved.
// dj is the fee that sum_fees adds up.
void add_row(db::Connection& conn, const QString& table, const QString& jydh, int xc, const QVariant& dj,
             const QString& jyxm = "总蛋白") {
    conn.exec(QStringLiteral("INSERT INTO %1 (jydh, xc, jyxm, dj) VALUES (?, ?, ?, ?)").arg(table), {jydh, xc, jyxm, dj});
}

int count(db::Connection& conn, const QString& sql, const QVariantList& params = {}) {
    return conn.scalar(sql, params).toInt();
}

// Every row of a record source or query, each value as text ("~" for no value), joined by "|".
QStringList rows_of(db::Connection& conn, const QString& sql, const QVariantList& params = {}) {
    QSqlQuery q = conn.query(sql, params);
    QStringList rows;
    while (q.next()) {
        QStringList values;
        // NULL has to be asked for first, because toString() would turn it into the same empty
        // text as a stored "". Numbers come out in short form: 10.0 reads as 10 and 12.5 as 12.5.
        for (int i = 0; i < q.record().count(); ++i) values << (q.isNull(i) ? "~" : q.value(i).toString());
        rows << values.join('|');
    }
    return rows;
}

QStringList rows_of(db::Connection& conn, const db::Query& source) { return rows_of(conn, source.sql, source.params); }

}  // namespace

// The statements of the result-sheet family over one member's tables.
class TstSheetStore : public QObject {
    Q_OBJECT
private slots:
    // Qt Test does not run a slot ending in _data as a test; it calls it first to supply the rows
    // for the slot of the same name.
    void numbering_data();
    void numbering();
    void two_stations_allocating_in_turn_never_share_a_number();
    void a_failing_row_insert_leaves_nothing_of_the_new_sheet();
    void new_sheet_copies_the_items_in_item_order_data();
    void new_sheet_copies_the_items_in_item_order();
    void item_texts_are_stored_as_they_are();
    void empty_item_table_stores_nothing();
    void fee_total();
    void delete_removes_header_and_rows_together();
    void cancelling_a_new_sheet_never_touches_a_saved_one();
    void the_printed_mark_set_elsewhere_leaves_the_sheet_the_one_read();
    void day_lists();
    void pick_lists();
    void qualitative_result_tables();
    void table_names_must_be_plain();
};

// Each row sets up stored headers and loose result rows, and names the number the next sheet must
// get. Taken together, the next number is one above the highest that this member's header or
// result table holds for the prefix and day.
void TstSheetStore::numbering_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("headers");  // "table|jydh|bgrq" stored headers
    QTest::addColumn<QStringList>("rows");     // "table|jydh" result rows of sheets not saved
    QTest::addColumn<QString>("number");       // of a sheet added on 12 March 2004 at 09:30
    QTest::newRow("first of the day, earlier days present")
        << "SH_GGJY_DJb" << QStringList{"sh_ggjy_h|SB0403110005|2004-03-11 10:00:00"} << QStringList{}
        << "SB0403120001";
    // The header with 0009 is stored before the one with 0008, so taking the last one entered
    // would give 0009 again. The step to 0010 also shows that the number keeps its four digits.
    QTest::newRow("after 0009") << "SH_GGJY_DJb"
                                << QStringList{"sh_ggjy_h|SB0403120009|2004-03-12 09:00:00",
                                               "sh_ggjy_h|SB0403120008|2004-03-12 08:00:00"}
                                << QStringList{} << "SB0403120010";
    // 0999 plus one fills all four digits, with no padding left.
    QTest::newRow("after 0999") << "SH_GGJY_DJb" << QStringList{"sh_ggjy_h|SB0403120999|2004-03-12 07:00:00"}
                                << QStringList{} << "SB0403121000";
    // Midnight of the 13th is the first moment of the next day, and its 0050 must not lift the
    // count: 0003 is followed by 0004.
    QTest::newRow("another day's sheets ignored")
        << "SH_GGJY_DJb"
        << QStringList{"sh_ggjy_h|SB0403120003|2004-03-12 08:00:00", "sh_ggjy_h|SB0403130050|2004-03-13 00:00:00"}
        << QStringList{} << "SB0403120004";
    QTest::newRow("held only by result rows") << "SH_GGJY_DJb" << QStringList{}
                                              << QStringList{"sh_ggjy_B|SB0403120001"} << "SB0403120002";
    // The header ends at 0003 but unsaved rows reach 0005, so looking at headers alone would hand
    // out 0004 a second time.
    QTest::newRow("rows of unsaved sheets after the last header")
        << "SH_GGJY_DJb" << QStringList{"sh_ggjy_h|SB0403120003|2004-03-12 08:00:00"}
        << QStringList{"sh_ggjy_B|SB0403120004", "sh_ggjy_B|SB0403120005"} << "SB0403120006";
    // The report date says the 11th, the number says the 12th. The number decides, so 0001 counts
    // as taken.
    QTest::newRow("a number stored under another day is not given again")
        << "SH_GGJY_DJb" << QStringList{"sh_ggjy_h|SB0403120001|2004-03-11 23:59:00"} << QStringList{}
        << "SB0403120002";
    // The liver tables hold SB 0007 and even a row numbered SC 0003, yet the kidney member looks
    // only at its own header, 0002, and gives 0003.
    QTest::newRow("a member counts its own tables only")
        << "SH_SGJY_DJB"
        << QStringList{"sh_ggjy_h|SB0403120007|2004-03-12 08:00:00", "sh_sgjy_h|SC0403120002|2004-03-12 08:00:00"}
        << QStringList{"sh_ggjy_B|SC0403120003"} << "SC0403120003";
    QTest::newRow("ion-kidney") << "SH_LZSG_DJB" << QStringList{} << QStringList{} << "SE0403120001";
    // The remaining rows repeat the rule on other members: here a header holds 0001, in the next
    // row only a result row does, and both lead to 0002.
    QTest::newRow("ion") << "SH_LZJY_DJB" << QStringList{"SH_lzJY_H|SD0403120001|2004-03-12 08:00:00"}
                         << QStringList{} << "SD0403120002";
    QTest::newRow("glucose-lipid") << "SH_XtXzDGC_DJB" << QStringList{} << QStringList{"SH_XTXZDGC_B|SF0403120001"}
                                   << "SF0403120002";
}

void TstSheetStore::numbering() {
    QFETCH(QString, window);
    QFETCH(QStringList, headers);
    QFETCH(QStringList, rows);
    QFETCH(QString, number);
    test::TestDatabase db;
    db::Connection conn(db.path());
    for (const QString& h : headers) {
        // The fields are split at "|", which occurs in neither the numbers nor the dates.
        const QStringList p = h.split('|');
        add_header(conn, p[0], p[1], p[2]);
    }
    for (const QString& r : rows) {
        const QStringList p = r.split('|');
        add_row(conn, p[0], p[1], 1, 10);
    }
    const SheetSpec& spec = member(window.toLatin1().constData());
    // One item makes add_sheet store exactly one row, which the count at the end relies on.
    add_item(conn, spec.item_table.text(), 1, "总蛋白", 10);
    SheetStore store(conn, spec);
    const NewSheet sheet = store.add_sheet(kNow);
    QCOMPARE(sheet.number, number);
    QCOMPARE(sheet.report_time, QString("2004-03-12 09:30:00"));
    // A count of two would mean that the number was already held by a row stored before.
    QCOMPARE(count(conn, QString("SELECT COUNT(*) FROM %1 WHERE jydh = ?").arg(spec.result_table.text()), {number}), 1);
}

// Both stores work on one database file through connections of their own. A number is taken as
// soon as add_sheet has stored its rows, so the other station sees it although no header exists
// yet.
void TstSheetStore::two_stations_allocating_in_turn_never_share_a_number() {
    test::TestDatabase db;
    db::Connection a(db.path());
    db::Connection b(db.path());
    add_item(a, "sh_ggjy_xmsz", 1, "总蛋白", 10);
    add_item(a, "sh_ggjy_xmsz", 2, "白蛋白", 12.5);
    SheetStore first(a, liver());
    SheetStore second(b, liver());
    QStringList numbers;
    // Since C++17 the operands of << are evaluated from left to right, so the calls really
    // alternate between the two stations.
    numbers << first.add_sheet(kNow).number << second.add_sheet(kNow).number << first.add_sheet(kNow).number
            << second.add_sheet(kNow).number;
    QCOMPARE(numbers, (QStringList{"SB0403120001", "SB0403120002", "SB0403120003", "SB0403120004"}));
    // Each number holds exactly its own two rows.
    QCOMPARE(rows_of(a, "SELECT jydh, COUNT(*) FROM sh_ggjy_B GROUP BY jydh ORDER BY jydh"),
             (QStringList{"SB0403120001|2", "SB0403120002|2", "SB0403120003|2", "SB0403120004|2"}));
    // One station's cancel removes its own rows only.
    second.drop_new_sheet_rows("SB0403120002");
    QCOMPARE(rows_of(a, "SELECT DISTINCT jydh FROM sh_ggjy_B ORDER BY jydh"),
             (QStringList{"SB0403120001", "SB0403120003", "SB0403120004"}));
}

// The first item can be stored and the second is refused, so this shows that add_sheet keeps
// either all the rows of a sheet or none.
void TstSheetStore::a_failing_row_insert_leaves_nothing_of_the_new_sheet() {
    test::TestDatabase db;
    db::Connection conn(db.path());
    add_item(conn, "sh_ggjy_xmsz", 1, "总蛋白", 10);
    add_item(conn, "sh_ggjy_xmsz", 2, "refused", 12.5);
    // The trigger fires on the copied row, not on the item. In SQLite, RAISE(ABORT) takes back
    // only the failing statement and leaves an open transaction open, so rows stored by earlier
    // statements go only with a rollback.
    conn.exec("CREATE TRIGGER refuse BEFORE INSERT ON sh_ggjy_B WHEN NEW.jyxm = 'refused' "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    SheetStore store(conn, liver());
    QVERIFY_THROWS_EXCEPTION(db::DbError, store.add_sheet(kNow));
    QCOMPARE(count(conn, "SELECT COUNT(*) FROM sh_ggjy_B"), 0);
    // The connection is usable again and the number was not used up.
    conn.exec("DROP TRIGGER refuse");
    QCOMPARE(store.add_sheet(kNow).number, QString("SB0403120001"));
}

// The panel name is written into every row of the sheet. All five members listed share one set of
// result columns; a member with other columns would not fit the expected rows.
void TstSheetStore::new_sheet_copies_the_items_in_item_order_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("panel_name");
    QTest::newRow("liver") << "SH_GGJY_DJb" << "肝功检验";
    QTest::newRow("kidney") << "SH_SGJY_DJB" << "肾功检验";
    QTest::newRow("ion-kidney") << "SH_LZSG_DJB" << "离子肾功";
    QTest::newRow("ion") << "SH_LZJY_DJB" << "离子检验";
    QTest::newRow("glucose-lipid") << "SH_XtXzDGC_DJB" << "血糖血脂胆固醇";
}

void TstSheetStore::new_sheet_copies_the_items_in_item_order() {
    QFETCH(QString, window);
    QFETCH(QString, panel_name);
    test::TestDatabase db;
    db::Connection conn(db.path());
    const SheetSpec& spec = member(window.toLatin1().constData());
    // Entered out of order: the sheet lists its rows by xc all the same.
    add_item(conn, spec.item_table.text(), 3, "白蛋白", 12.5, "女值", "g/L", "ALB");
    add_item(conn, spec.item_table.text(), 1, "总蛋白", 10, "正常", "g/L", "TP");
    add_item(conn, spec.item_table.text(), 2, "谷丙转氨酶", 8, "儿童", "U/L", "ALT");
    SheetStore store(conn, spec);
    const NewSheet sheet = store.add_sheet(kNow);
    QCOMPARE(sheet.items.size(), 3);
    // Only members with this flag promise that the returned items come in xc order. For the others
    // only the stored rows are checked, and sheet_rows reads those in xc order.
    if (spec.items_in_xc_order) {
        QStringList read;
        for (const PanelItem& item : sheet.items) read << item.jyxm;
        QCOMPARE(read, (QStringList{"总蛋白", "谷丙转氨酶", "白蛋白"}));
    }
    const QString n = sheet.number;
    // The item's jydj arrives as the row's dj (10, 8 and 12.5), and the panel name follows ts_yj.
    // Each "~" is a column that a new sheet leaves NULL.
    QCOMPARE(rows_of(conn, store.sheet_rows(n)),
             (QStringList{n + "|1|总蛋白|TP|~|g/L|10|~|正常|" + panel_name + "|~|~|~",
                          n + "|2|谷丙转氨酶|ALT|~|U/L|8|~|儿童|" + panel_name + "|~|~|~",
                          n + "|3|白蛋白|ALB|~|g/L|12.5|~|女值|" + panel_name + "|~|~|~"}));
    QVERIFY(n.startsWith(spec.prefix));
    // The header reaches the table only when the window saves it.
    QCOMPARE(count(conn, QString("SELECT COUNT(*) FROM %1").arg(spec.header_table.text())), 0);
}

// Quotes in a text must neither break the statement nor be altered, and item columns left empty
// must arrive as empty text.
void TstSheetStore::item_texts_are_stored_as_they_are() {
    test::TestDatabase db;
    db::Connection conn(db.path());
    add_item(conn, "sh_ggjy_xmsz", 1, "O'Neill 试验", 10, "正常", "mmol/L", "O'N");
    conn.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, jydj) VALUES (2, '无单位', 5)");  // bsfh, dw, ts_yj empty
    SheetStore store(conn, liver());
    const QString n = store.add_sheet(kNow).number;
    // typeof tells empty text from NULL: a NULL dw would give "null" here, and rows_of would show
    // it as "~". The second item therefore reads as its name, three empty values and "text".
    QCOMPARE(rows_of(conn, "SELECT jyxm, bsfh, dw, ts_yj, typeof(dw) FROM sh_ggjy_B WHERE jydh = ? ORDER BY xc", {n}),
             (QStringList{"O'Neill 试验|O'N|mmol/L|正常|text", "无单位||||text"}));
}

// Without items add_sheet still succeeds and returns a number; the empty items list is how a
// caller can tell that nothing was set up.
void TstSheetStore::empty_item_table_stores_nothing() {
    test::TestDatabase db;
    db::Connection conn(db.path());
    SheetStore store(conn, liver());
    const NewSheet sheet = store.add_sheet(kNow);
    QVERIFY(sheet.items.isEmpty());
    QCOMPARE(sheet.number, QString("SB0403120001"));
    QCOMPARE(count(conn, "SELECT COUNT(*) FROM sh_ggjy_B"), 0);
    QCOMPARE(count(conn, "SELECT COUNT(*) FROM sh_ggjy_h"), 0);
    // Nothing was used up: the set-up done, the same number comes again.
    add_item(conn, "sh_ggjy_xmsz", 1, "总蛋白", 10);
    QCOMPARE(store.add_sheet(kNow).number, QString("SB0403120001"));
}

void TstSheetStore::fee_total() {
    test::TestDatabase db;
    db::Connection conn(db.path());
    add_row(conn, "sh_ggjy_B", "SB0403120001", 1, 10);
    add_row(conn, "sh_ggjy_B", "SB0403120001", 2, 12.5);
    add_row(conn, "sh_ggjy_B", "SB0403120002", 1, 99);
    SheetStore store(conn, liver());
    // Only the rows of the given number are added: 10 + 12.5 = 22.5, without the 99 of the next
    // sheet.
    QCOMPARE(store.sum_fees("SB0403120001"), std::optional<double>(22.5));
    // A sheet without rows has no total, which is not the same as a total of 0.
    QCOMPARE(store.sum_fees("SB0403120003"), std::optional<double>());
}

// delete_sheet takes the open header record instead of a number, and has to remove header and rows
// as one step.
void TstSheetStore::delete_removes_header_and_rows_together() {
    test::TestDatabase db;
    db::Connection conn(db.path());
    for (const QString n : {"SB0403120001", "SB0403120002"}) {
        add_header(conn, "sh_ggjy_h", n, "2004-03-12 08:00:00");
        add_row(conn, "sh_ggjy_B", n, 1, 10);
        add_row(conn, "sh_ggjy_B", n, 2, 12.5);
    }
    SheetStore store(conn, liver());
    db::Recordset header(conn);
    // Reopens the one recordset on the header asked for, so the record shown before is replaced.
    // The reference returned stays good because header lives as long as the test.
    const auto shown = [&](const QString& number) -> db::Recordset& {
        header.open({"SELECT * FROM sh_ggjy_h WHERE jydh = ?", {number}, "sh_ggjy_h"});
        return header;
    };
    store.delete_sheet(shown("SB0403120001"));
    QCOMPARE(rows_of(conn, "SELECT jydh FROM sh_ggjy_h"), QStringList{"SB0403120002"});
    QCOMPARE(rows_of(conn, "SELECT DISTINCT jydh FROM sh_ggjy_B"), QStringList{"SB0403120002"});
    // A refused header delete leaves the rows too.
    conn.exec("CREATE TRIGGER keep BEFORE DELETE ON sh_ggjy_h BEGIN SELECT RAISE(ABORT, 'kept'); END");
    // The trigger refuses the header, and both rows must still be there, whichever of the two
    // deletes the store runs first.
    QVERIFY_THROWS_EXCEPTION(db::DbError, store.delete_sheet(shown("SB0403120002")));
    QCOMPARE(count(conn, "SELECT COUNT(*) FROM sh_ggjy_B WHERE jydh = 'SB0403120002'"), 2);
}

// Only 0001 has a header. Dropping 0002 removes its rows, dropping 0001 does nothing because a
// header marks it as saved, and 0003 stays because nobody asked for it.
void TstSheetStore::cancelling_a_new_sheet_never_touches_a_saved_one() {
    test::TestDatabase db;
    db::Connection conn(db.path());
    add_header(conn, "sh_ggjy_h", "SB0403120001", "2004-03-12 08:00:00");
    add_row(conn, "sh_ggjy_B", "SB0403120001", 1, 10);
    add_row(conn, "sh_ggjy_B", "SB0403120002", 1, 10);
    add_row(conn, "sh_ggjy_B", "SB0403120003", 1, 10);
    SheetStore store(conn, liver());
    store.drop_new_sheet_rows("SB0403120002");
    store.drop_new_sheet_rows("SB0403120001");  // saved: not a new sheet's rows
    QCOMPARE(rows_of(conn, "SELECT jydh FROM sh_ggjy_B ORDER BY jydh"),
             (QStringList{"SB0403120001", "SB0403120003"}));
}

// The day list names the printed mark as a mark: another station printing a sheet leaves it the
// sheet read, while any other change makes it another.
void TstSheetStore::the_printed_mark_set_elsewhere_leaves_the_sheet_the_one_read() {
    // The second connection plays the other station. The list keeps the values it read at opening,
    // and current_standing compares them with what the database holds at the moment of the call.
    test::TestDatabase db;
    db::Connection conn(db.path());
    db::Connection other(db.path());
    add_header(conn, "sh_ggjy_h", "SB0403120001", "2004-03-12 08:00:00");
    SheetStore store(conn, liver());
    db::Recordset list(conn);
    list.open(store.day_list_at_load(QDate(2004, 3, 12)));
    QCOMPARE(list.current_standing(), db::Recordset::Standing::AsRead);
    other.exec("UPDATE sh_ggjy_h SET prt = '已印'");
    QCOMPARE(list.current_standing(), db::Recordset::Standing::AsRead);
    // stored_value reads the database and not the loaded record, so it gives the mark that the
    // other station set.
    QCOMPARE(list.stored_value("prt").toString(), QString("已印"));
    // bch stands for any column that is not named as a mark; a change to it makes the sheet
    // another one.
    other.exec("UPDATE sh_ggjy_h SET bch = '7'");
    QCOMPARE(list.current_standing(), db::Recordset::Standing::Changed);
    // The header put back has the same values as the one first read, and SQLite gives the first
    // row of an emptied table the same rowid again. Even so the sheet read counts as gone, and
    // stored_value has nothing to return.
    other.exec("DELETE FROM sh_ggjy_h");
    add_header(other, "sh_ggjy_h", "SB0403120001", "2004-03-12 08:00:00");  // the same rowid and number
    QCOMPARE(list.current_standing(), db::Recordset::Standing::Gone);
    QVERIFY(!list.stored_value("prt").isValid());
}

// The list at load follows the sheet number, not the time: 0002 has a date without a time and
// would sort first by bgrq. The list of a picked day follows the patient's name.
void TstSheetStore::day_lists() {
    test::TestDatabase db;
    db::Connection conn(db.path());
    // By character code the three names would run 张三, 李四, 王五 (U+5F20, U+674E, U+738B), so the
    // picked-day list can pass only with a real Chinese ordering.
    add_header(conn, "sh_ggjy_h", "SB0403120003", "2004-03-12 10:00:00", "张三");
    add_header(conn, "sh_ggjy_h", "SB0403120001", "2004-03-12 08:00:00", "王五");
    add_header(conn, "sh_ggjy_h", "SB0403120002", "2004-03-12", "李四");  // the date alone counts for its day
    // These two headers lie just outside the day, one minute before it starts and at the midnight
    // that ends it; neither may be listed.
    add_header(conn, "sh_ggjy_h", "SB0403110001", "2004-03-11 23:59:00", "李四");
    add_header(conn, "sh_ggjy_h", "SB0403130001", "2004-03-13 00:00:00", "李四");
    SheetStore store(conn, liver());
    // Reads the columns by name, so the two queries may return them in different positions.
    auto names = [&](const db::Query& source) {
        QStringList out;
        QSqlQuery q = conn.query(source.sql, source.params);
        while (q.next()) out << q.value("jydh").toString() + " " + q.value("hzxm").toString();
        return out;
    };
    QCOMPARE(names(store.day_list_at_load(QDate(2004, 3, 12))),
             (QStringList{"SB0403120001 王五", "SB0403120002 李四", "SB0403120003 张三"}));
    // A picked day by patient name, in Chinese order (li, wang, zhang), not in code order.
    QCOMPARE(names(store.day_list_of_picked_day(QDate(2004, 3, 12))),
             (QStringList{"SB0403120002 李四", "SB0403120001 王五", "SB0403120003 张三"}));
    QVERIFY(names(store.day_list_of_picked_day(QDate(2004, 3, 14))).isEmpty());
}

void TstSheetStore::pick_lists() {
    test::TestDatabase db;
    db::Connection conn(db.path());
    // The tables are emptied first so that the lists hold only the names inserted below.
    conn.exec("DELETE FROM sys_gzry");
    conn.exec("DELETE FROM sys_bmsz");
    conn.exec("DELETE FROM sys_sjys");
    conn.exec("DELETE FROM SYS_CLSZ");
    // A post may carry both words: 检验 makes a tester, 校对 a checker, so 王五 with 检验校对 is in both
    // lists, and only once although stored twice. 赵六 matches neither word, and the row without a
    // name is left out.
    conn.exec("INSERT INTO sys_gzry (name, zhwu) VALUES ('张三', '检验师'), ('李四', '校对'), ('王五', '检验校对'), "
              "('王五', '检验校对'), ('赵六', '护士'), (NULL, '检验')");
    conn.exec("INSERT INTO sys_bmsz (bmmc) VALUES ('外科'), ('内科'), ('内科'), (NULL)");
    conn.exec("INSERT INTO sys_sjys (bmmc, ysmc) VALUES ('内科', '张医生'), ('内科', '李医生'), ('外科', '王医生'), "
              "('内科', NULL)");
    conn.exec("INSERT INTO SYS_CLSZ (clmc) VALUES ('血清'), ('全血'), ('尿')");
    SheetStore store(conn, liver());
    // Sorted by pronunciation, wang before zhang; by character code 张三 would come first.
    QCOMPARE(store.testers(), (QStringList{"王五", "张三"}));
    QCOMPARE(store.checkers(), (QStringList{"李四", "王五"}));
    QCOMPARE(store.wards(), (QStringList{"内科", "外科"}));
    QCOMPARE(store.specimens(), (QStringList{"尿", "全血", "血清"}));
    // Blanks around the ward name are ignored, and the doctor row without a name is skipped.
    QCOMPARE(store.doctors_of_ward(" 内科 "), (QStringList{"李医生", "张医生"}));
    // The quote must not end the SQL text early: an unknown ward gives an empty list, not an
    // error.
    QCOMPARE(store.doctors_of_ward("O'Brien ward"), QStringList{});
}

void TstSheetStore::qualitative_result_tables() {
    // A qualitative member's tables: no unit, flag, basis or bounds; rows start negative.
    SheetSpec five_items = liver();
    five_items.prefix = "GA";
    five_items.panel_name = "乙肝五项";
    five_items.header_table = "gy_ygwx_h";
    five_items.result_table = "gy_ygwx_b";
    five_items.item_table = "gy_sf_ck_szb";
    five_items.kind = SheetKind::Qualitative;
    // This setting has to agree with the result table named above, because it decides which
    // columns the new rows are written and read with.
    five_items.result_columns = ResultColumns::Qualitative;
    test::TestDatabase db;
    db::Connection conn(db.path());
    // Inserted directly because add_item would also name dw and ts_yj. The items go in as 2, then
    // 1, and the sheet must still list them by xc.
    conn.exec("INSERT INTO gy_sf_ck_szb (xc, jyxm, bsfh, jydj) VALUES (2, '抗-HBs', 'HBsAb', 8), "
              "(1, 'HBsAg', 'HBsAg', 6)");
    SheetStore store(conn, five_items);
    const QString n = store.add_sheet(kNow).number;
    QCOMPARE(n, QString("GA0403120001"));
    // Seven values instead of the thirteen of a full panel, the last being the negative result
    // that every new row starts with.
    QCOMPARE(rows_of(conn, store.sheet_rows(n)),
             (QStringList{n + "|1|HBsAg|HBsAg|6|乙肝五项|阴性（－）", n + "|2|抗-HBs|HBsAb|8|乙肝五项|阴性（－）"}));
}

void TstSheetStore::table_names_must_be_plain() {
    SheetSpec spec = liver();
    // Refused as it becomes the member's table name, before any store can run it.
    QVERIFY_THROWS_EXCEPTION(db::DbError, spec.result_table = "sh_ggjy_B; DROP TABLE sh_ggjy_h");
    // The refused assignment leaves the spec with the table name it had before.
    QCOMPARE(spec.result_table.text(), QString("sh_ggjy_B"));
}

// Defines main(), so this file has to be linked as a test program of its own.
QTEST_GUILESS_MAIN(TstSheetStore)
#include "tst_sheet_store.moc"

/*
 * Lays out small hand-built layouts over rows held in memory and compares the resulting document,
 * page by page and item by item, with values worked out by hand. The layout tests call the engine
 * directly, and later ones go through a Designer, which adds row sources and label texts that last
 * for one run. The last tests cover the registry of named designers and the preview, both as
 * recorded by the test seam and as a real dialog. Before each test the seam is switched on and its
 * records are emptied, so a test that needs the real dialog must switch it off itself.
 */
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/dbfiles/db_error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/designer.h"
#include "platform/report/engine.h"
#include "platform/report/preview.h"
#include "platform/report/registry.h"

#include <QApplication>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace vellidor;
using namespace vellidor::report;

namespace {

// Font sizes are in points and element boxes in twips, 20 to a point, so this 11.25 point face is
// 225 twips high and fits the boxes of about 283 used with it.
const Font kSong = font("宋体", 11.25);

// Column names come first, and each inner list holds one row's values in that same order. Tests
// that build rows in a loop pass their QList here and get the QVector the row set is made from.
RowSet rows_of(const QStringList& columns, const QList<QVariantList>& rows) {
    return RowSet(columns, QVector<QVariantList>(rows.begin(), rows.end()));
}

// Gives the short codes from which the expected traces are written. There is no default branch, so
// a kind that is not listed falls through to an empty code and would show in a trace as a bare
// ":0".
QString band_code(BandKind k) {
    switch (k) {
    case BandKind::PageHeader: return "PH";
    case BandKind::GroupHeader1: return "GH1";
    case BandKind::GroupHeader2: return "GH2";
    case BandKind::Detail: return "D";
    case BandKind::GroupFooter2: return "GF2";
    case BandKind::GroupFooter1: return "GF1";
    case BandKind::PageFooter: return "PF";
    }
    return {};
}

// The items of one element across the whole document, with their page.
QList<QPair<int, Item>> items_of(const Document& doc, const QString& element) {
    // Pages are walked in order and items in the order they were laid out, so first() is the
    // earliest showing of the element. The page index counts from 0, unlike the printed page
    // number.
    QList<QPair<int, Item>> out;
    for (int p = 0; p < doc.pages.size(); ++p)
        for (const Item& it : doc.pages.at(p).items)
            if (it.element == element) out.append({p, it});
    return out;
}

}  // namespace

// The layout engine on laid-out documents: band order and group breaks, pages, two columns,
// format events, sources, the registry and the preview.
class TestReportLayout : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so a preview
    // recorded by one test can't be counted by the next.
    void init() {
        dialogs::seam::activate();
        dialogs::seam::clear();
        seam::clear();
    }
    // Runs after a failed test as well, and also after the one test that has already switched the
    // seam off, so it has to bear being called twice.
    void cleanup() { dialogs::seam::deactivate(); }

    void centimetres_become_the_twips_of_the_layouts() {
        // An inch is 2.54 cm and 1440 twips, so a centimetre is 566.9 twips and results are
        // rounded to whole ones: 0.75 cm is 425.2 and becomes 425, 15 cm is 8503.9 and becomes
        // 8504.
        QCOMPARE(cm(2.54), 1440);
        // The frame of the qualitative sheets: 0.75 to 15.75 cm is the 425 / 8504 of the twips layouts.
        QCOMPARE(cm_box(0.75, 1, 15, 1), QRect(425, 567, 8504, 567));
        QCOMPARE(cm(0.5), 283);  // a one-line control
    }

    // In a trace each entry is a band code and the row its event saw. A header sees the first row
    // of its group and a footer the last, which is why a footer's number is lower than that of the
    // header printed after it.
    void bands_print_in_group_order_data() {
        QTest::addColumn<QString>("group1");
        QTest::addColumn<QString>("group2");
        QTest::addColumn<QStringList>("keys");  // per row: outer value, inner value
        QTest::addColumn<QString>("trace");
        QTest::newRow("groups without columns") << "" << "" << QStringList{"xa", "xb"}
                                                << "RS:0 PH:0 GH1:0 GH2:0 D:0 D:1 GF2:1 GF1:1 PF:1";
        // Rows 0 and 1 share both values. Row 2 changes only the inner value, so just GF2 and GH2
        // run between D:1 and D:2. Row 3 changes the outer value, so both footers close on row 2,
        // inner first, and both headers open on row 3, outer first.
        QTest::newRow("nested") << "g1" << "g2" << QStringList{"xa", "xa", "xb", "ya"}
                                << "RS:0 PH:0 GH1:0 GH2:0 D:0 D:1 GF2:1 GH2:2 D:2 GF2:2 GF1:2 "
                                   "GH1:3 GH2:3 D:3 GF2:3 GF1:3 PF:3";
        // The inner value is "a" in both rows and would not break by itself; the change from "x"
        // to "y" has to close and reopen the inner group too.
        QTest::newRow("outer change breaks the inner group") << "g1" << "g2" << QStringList{"xa", "ya"}
                                                             << "RS:0 PH:0 GH1:0 GH2:0 D:0 GF2:0 GF1:0 "
                                                                "GH1:1 GH2:1 D:1 GF2:1 GF1:1 PF:1";
        QTest::newRow("inner group without column follows the outer") << "g1" << "" << QStringList{"xa", "xb", "ya"}
                                                                      << "RS:0 PH:0 GH1:0 GH2:0 D:0 D:1 GF2:1 GF1:1 "
                                                                         "GH1:2 GH2:2 D:2 GF2:2 GF1:2 PF:2";
        // The outer group has no column, so the change from "x" to "x" is not what is tested: its
        // header opens on row 0 and its footer closes on row 1, around two inner groups.
        QTest::newRow("only the inner group breaks") << "" << "g2" << QStringList{"xa", "xb"}
                                                     << "RS:0 PH:0 GH1:0 GH2:0 D:0 GF2:0 GH2:1 D:1 GF2:1 GF1:1 PF:1";
        QTest::newRow("a value coming back is a new group") << "g1" << "" << QStringList{"xa", "ya", "xa"}
                                                            << "RS:0 PH:0 GH1:0 GH2:0 D:0 GF2:0 GF1:0 GH1:1 GH2:1 "
                                                               "D:1 GF2:1 GF1:1 GH1:2 GH2:2 D:2 GF2:2 GF1:2 PF:2";
        // Without rows the events see row -1, and no group or detail band runs. The page header
        // and footer still do, so the document keeps its one page.
        QTest::newRow("empty source") << "g1" << "g2" << QStringList{} << "RS:-1 PH:-1 PF:-1";
    }
    void bands_print_in_group_order() {
        QFETCH(QString, group1);
        QFETCH(QString, group2);
        QFETCH(QStringList, keys);
        QFETCH(QString, trace);
        QStringList seen;
        Layout l;
        // The handlers outlive this statement inside the layout and write to a local by reference,
        // which holds because the layout is used only within this function.
        l.report_start = [&seen](FormatContext& c) { seen << QString("RS:%1").arg(c.row()); };
        for (BandKind k : {BandKind::PageHeader, BandKind::GroupHeader1, BandKind::GroupHeader2, BandKind::Detail,
                           BandKind::GroupFooter2, BandKind::GroupFooter1, BandKind::PageFooter}) {
            // Each band gets a height and a recording handler but no elements, since the order of
            // the events is all that is compared. At 100 twips apiece the longest trace still fits
            // on one page, so no repeated page header gets into it.
            l.band(k).height = 100;
            l.band(k).on_format = [&seen](FormatContext& c) {
                seen << QString("%1:%2").arg(band_code(c.band())).arg(c.row());
            };
        }
        l.group1.column = group1;
        l.group2.column = group2;
        QList<QVariantList> rows;
        // Splits a key into its two group values: "xa" becomes the row "x", "a".
        for (const QString& k : keys) rows << QVariantList{k.left(1), k.mid(1, 1)};
        const Document doc = lay_out(l, rows_of({"G1", "G2"}, rows), {});
        QCOMPARE(doc.pages.size(), 1);
        QCOMPARE(seen.join(' '), trace);
    }

    // The amounts mix numbers, numeric text, a null and the text "abc". Text that reads as a
    // number counts, as in 10 + "20.5" = 30.50, while the null and "abc" add nothing, so their
    // group prints 0.00 and not an empty text.
    void sums_restart_with_each_group() {
        Layout l;
        l.group1.column = "bmmc";
        l.group2.column = "sjys";
        l.detail.height = 200;
        l.group2.footer.height = 200;
        l.group2.footer.add(sum("s2", "zje", SumOver::Group2, {0, 0, 1000, 200}, kSong, Align::Right, "#,##0.00"));
        l.group1.footer.height = 200;
        // The column is spelled "ZJE" here and "zje" in the rows on purpose: column names are
        // matched without regard to case.
        l.group1.footer.add(sum("s1", "ZJE", SumOver::Group1, {0, 0, 1000, 200}, kSong, Align::Right, "#,##0.00"));
        l.group1.header.height = 200;
        // A sum in a header stands before the rows it adds up, so the engine must know the group's
        // rows ahead of printing them. With no format given the value prints plainly, 35.5 and not
        // 35.50.
        l.group1.header.add(sum("s1_head", "zje", SumOver::Group1, {0, 0, 1000, 200}, kSong));
        l.page_footer.height = 200;
        l.page_footer.add(sum("all", "zje", SumOver::AllRows, {0, 0, 1000, 200}, kSong, Align::Right, "0.00"));
        // The doctor 张 occurs in both wards, and his 7 in the second must not join the 30.50 of
        // the first. The wards come to 30.5 + 5 = 35.5 and 7, and all rows to 42.5.
        const RowSet rows = rows_of({"bmmc", "sjys", "zje"}, {{"内科", "张", 10},
                                                               {"内科", "张", "20.5"},
                                                               {"内科", "李", 5},
                                                               {"外科", "张", 7},
                                                               {"外科", "王", QVariant()},
                                                               {"外科", "王", "abc"}});
        const Page page = lay_out(l, rows, {}).pages.value(0);
        QCOMPARE(page.texts_of("s2"), (QStringList{"30.50", "5.00", "7.00", "0.00"}));
        QCOMPARE(page.texts_of("s1"), (QStringList{"35.50", "7.00"}));
        QCOMPARE(page.texts_of("s1_head"), (QStringList{"35.5", "7"}));  // a header knows its group's total
        QCOMPARE(page.text_of("all"), QString("42.50"));
    }

    // The same column stands in the page header, the detail and the page footer, so the page
    // itself shows which row each band was given: the header the page's first, the footer its
    // last.
    void pages_break_and_repeat_their_header() {
        Layout l;
        l.page.top_margin = 500;
        l.page.bottom_margin = 500;
        l.page_header.height = 1000;
        l.page_header.add(field("top_row", "n", {0, 0, 2000, 300}, kSong));
        l.detail.height = 1000;
        l.detail.add(field("n", "n", {100, 0, 2000, 300}, kSong));
        l.page_footer.height = 500;
        l.page_footer.add(field("bottom_row", "n", {0, 0, 2000, 300}, kSong));
        l.page_footer.add(page_number("pn", {3000, 0, 1000, 300}, kSong));
        l.page_footer.add(page_count("pc", {5000, 0, 1000, 300}, kSong));
        QList<QVariantList> rows;
        for (int i = 1; i <= 40; ++i) rows << QVariantList{i};
        const Document doc = lay_out(l, rows_of({"N"}, rows), {});
        // A4 is 16840 twips high: 16840 - 500 - 500 - 1000 - 500 leaves room for 14 rows a page.
        QCOMPARE(doc.pages.size(), 3);
        // Holds the number of the first row expected on the coming page. With 14 rows a page it
        // goes 1, 15, 29 and ends at 41, one past the last row, which shows that no row was lost
        // or printed twice at a break.
        int next = 1;
        for (int p = 0; p < doc.pages.size(); ++p) {
            const Page& page = doc.pages.at(p);
            const QStringList details = page.texts_of("n");
            QCOMPARE(details.first(), QString::number(next));
            QCOMPARE(page.text_of("top_row"), QString::number(next));  // the page's first row
            next += details.size();
            QCOMPARE(page.text_of("bottom_row"), QString::number(next - 1));  // and its last
            QCOMPARE(page.text_of("pn"), QString::number(p + 1));
            // The total is already right on page 1, before the later pages have been filled.
            QCOMPARE(page.text_of("pc"), QString("3"));
        }
        QCOMPARE(next, 41);
        const auto first_rows = items_of(doc, "n");
        QCOMPARE(first_rows.first().second.box.top(), 500 + 1000);  // right below the page header
        // Item 0 of the second page is the repeated header's field, so item 1 is its first detail,
        // at the top margin of 500 plus the header's 1000.
        QCOMPARE(doc.pages.at(1).items.value(1).box.top(), 1500);
        // The page footer stands at the foot of the page.
        QCOMPARE(doc.paper_height, 16840);
        QCOMPARE(items_of(doc, "pn").first().second.box.top(), doc.paper_height - 500 - 500);
        // The print width is centred across the A4 paper, 11,900 twips wide.
        QCOMPARE(items_of(doc, "n").first().second.box.left(), (11900 - l.print_width) / 2 + 100);
    }

    // Covers the placing of details in two columns: the second cell of a line is shifted by
    // column_offset, and the line moves down by the detail height only when both cells are used or
    // a group ends.
    void two_columns_fill_across_then_down() {
        Layout l;
        l.print_width = 9000;
        l.detail_columns = 2;
        l.column_offset = 4535;
        l.group2.column = "ksszl";
        l.group2.header.height = 285;
        l.group2.header.add(field("class", "ksszl", {0, 0, 9000, 283}, kSong));
        l.detail.height = 300;
        l.detail.add(field("kss", "kss", {425, 0, 2000, 283}, kSong));
        const RowSet rows = rows_of({"ksszl", "kss"}, {{"A", "a1"}, {"A", "a2"}, {"A", "a3"}, {"B", "b1"}, {"B", "b2"}});
        const Document doc = lay_out(l, rows, {});
        const auto cls = items_of(doc, "class");
        const auto kss = items_of(doc, "kss");
        QCOMPARE(kss.size(), 5);
        const int left = kss.at(0).second.box.left();
        // The positions are measured from the first heading and not from the paper's edge, so the
        // test doesn't depend on the default margins. The first detail line starts 285, the
        // heading's height, below it.
        const int top = cls.at(0).second.box.top() + 285;
        auto at = [&kss](int i) { return kss.at(i).second.box.topLeft(); };
        QCOMPARE(at(0), QPoint(left, top));
        QCOMPARE(at(1), QPoint(left + 4535, top));        // across
        QCOMPARE(at(2), QPoint(left, top + 300));         // then down
        // a1 and a2 share the first line and a3 stands alone on the second. The cell beside a3
        // stays empty, so the heading of B comes at 2 × 300 = 600 and its first row goes back to
        // the left column.
        QCOMPARE(cls.at(1).second.box.top(), top + 600);  // the heading of B takes a new line
        QCOMPARE(at(3), QPoint(left, top + 600 + 285));
        QCOMPARE(at(4), QPoint(left + 4535, top + 600 + 285));
    }

    void format_events_change_what_prints() {
        // The result-line rule of the biochemistry sheets, written as a detail handler.
        Layout l;
        l.detail.height = 315;
        l.detail.add(field("Field25", "jyxm", {709, 0, 2126, 283}, kSong));
        l.detail.add(field("Field51", "bqts", {5811, 0, 567, 283}, kSong, Align::Centre));
        l.detail.add(field("Field54", "bz_en", {7512, 0, 1275, 283}, kSong, Align::Right));
        l.detail.add(line("Line36", {7228, 142}, {7795, 142}));
        // The handler runs for each row before it prints and sees the row's values through
        // c.text(). Visibility is set on every row, true or false, so the answer for one row never
        // depends on the row before. "line36" finds "Line36", as element names ignore case.
        l.detail.on_format = [](FormatContext& c) {
            const QString item = c.text("Field25").trimmed();
            c.set_visible("line36", item != "谷草/谷丙");
            if (item == "谷草/谷丙") c.set_text("Field51", "");
            if (item == "白蛋白/球蛋白") c.set_text("Field54", c.text("Field54") + ":1");
        };
        // The second name carries spaces around it, so the rule only applies because the handler
        // trims the text before comparing.
        const RowSet rows = rows_of({"jyxm", "bqts", "bz_en"}, {{"谷丙转氨酶", "↑", "40"},
                                                                 {" 谷草/谷丙 ", "↑", "3"},
                                                                 {"白蛋白/球蛋白", "", "2.5"},
                                                                 {"白蛋白/球蛋白", "", ""}});
        const Page page = lay_out(l, rows, {}).pages.value(0);
        QCOMPARE(page.texts_of("Field51"), QStringList{"↑"});  // the ratio's flag printed empty
        // The last row's empty value still becomes ":1", because the handler appends without
        // looking at it. A text changed for one row doesn't carry over to the next. An empty text
        // leaves no entry in the list, as the flags above show.
        QCOMPARE(page.texts_of("Field54"), (QStringList{"40", "3", "2.5:1", ":1"}));
        int lines = 0;
        for (const Item& it : page.items) lines += it.kind == Item::Kind::Line ? 1 : 0;
        QCOMPARE(lines, 3);  // hidden on the ratio's line only, shown again after it
    }

    // The start event runs once for each layout run, before any page, so the page number is still
    // 0. It can already read the first row and set elements of bands that print much later, here
    // the group footer.
    void report_start_reads_the_first_row_and_sets_labels() {
        Layout l;
        int starts = 0;
        l.report_start = [&starts](FormatContext& c) {
            ++starts;
            QVERIFY(c.in_report_start());
            QCOMPARE(c.page(), 0);
            c.set_text("L_sjrq", c.has_row() ? "送 " + c.value("SJRQ").toString() : "没有行");
        };
        l.page_header.height = 300;
        l.page_header.add(label("L_BT", "临床化学检验报告单", {0, 0, 9000, 300}, kSong));
        l.group1.footer.height = 300;
        l.group1.footer.add(label("L_sjrq", "", {0, 0, 4000, 300}, kSong));
        l.page_footer.height = 300;
        l.page_footer.add(label("L_sjrq_copy", "", {0, 0, 4000, 300}, kSong));
        // Reads a label of another band by name. The text set at the start is there even when that
        // band never prints, and the run without rows relies on this.
        l.page_footer.on_format = [](FormatContext& c) { c.set_text("L_sjrq_copy", c.text("L_sjrq")); };
        l.detail.height = 300;

        const Page page = lay_out(l, rows_of({"sjrq"}, {{"2004-03-12"}, {"2005-01-01"}}), {}).pages.value(0);
        QCOMPARE(starts, 1);
        QCOMPARE(page.text_of("L_sjrq"), QString("送 2004-03-12"));
        QCOMPARE(page.text_of("L_sjrq_copy"), QString("送 2004-03-12"));

        // The same layout is run again, so the counter reaches 2 and the text set by the first run
        // must be replaced by the one for no rows.
        const Page empty = lay_out(l, RowSet({"sjrq"}, {}), {}).pages.value(0);
        QCOMPARE(starts, 2);
        QCOMPARE(empty.text_of("L_BT"), QString("临床化学检验报告单"));
        QCOMPARE(empty.text_of("L_sjrq_copy"), QString("没有行"));  // no group bands without rows
        QCOMPARE(empty.text_of("L_sjrq"), QString());
    }

    void hidden_and_zero_height_elements_do_not_print() {
        Layout l;
        l.page_header.height = 300;
        l.page_header.add(label("shown", "看得见", {0, 0, 2000, 300}, kSong));
        l.page_header.add(label("hidden", "看不见", {2000, 0, 2000, 300}, kSong).hidden());
        l.detail.height = 0;  // a band without height prints nothing, even with elements
        l.detail.add(field("jyjg", "jyjg", {0, 0, 2000, 300}, kSong));
        int details = 0;
        l.detail.on_format = [&details](FormatContext&) { ++details; };
        const Page page = lay_out(l, rows_of({"jyjg"}, {{"阴性"}}), {}).pages.value(0);
        QCOMPARE(page.texts(), QStringList{"看得见"});
        QCOMPARE(details, 1);  // its event still runs
    }

    // A caption set on a designer covers the next run only and then falls back to the one in the
    // layout. Without this a title chosen for one sheet would appear on the next sheet printed
    // from the same designer.
    void designer_label_applies_to_one_showing() {
        Layout l;
        l.caption = "乙肝五项检验报告单";
        l.page_header.height = 600;
        l.page_header.add(label("L_BT", "乙肝五项检验报告单", {0, 0, 9000, 600}, kSong));
        l.page_header.add(label("Ls_YY", "", {0, 300, 9000, 300}, kSong));
        Designer d(l, "GY_Ygwx_Rpt");
        // Rows are given once and serve both runs; it is only the label texts that are dropped
        // after a run.
        d.set_rows(RowSet({"x"}, {{1}}));
        QCOMPARE(d.label("l_bt"), QString("乙肝五项检验报告单"));
        d.set_label("L_BT", "肝炎系列检验报告单");
        d.set_label("ls_yy", "临床意义");
        QCOMPARE(d.label("L_BT"), QString("肝炎系列检验报告单"));
        const Page first = d.run().pages.value(0);
        QCOMPARE(first.text_of("L_BT"), QString("肝炎系列检验报告单"));
        QCOMPARE(first.text_of("Ls_YY"), QString("临床意义"));
        QCOMPARE(d.label("L_BT"), QString("乙肝五项检验报告单"));
        const Page second = d.run().pages.value(0);
        QCOMPARE(second.text_of("L_BT"), QString("乙肝五项检验报告单"));
        QCOMPARE(second.text_of("Ls_YY"), QString());
    }

    // One designer is taken through three sources in turn: a statement, a recordset and a failing
    // statement. Setting a source replaces the one before, so the order of the steps matters.
    void sources_sql_with_parameters_and_recordsets() {
        QTemporaryDir dir;
        const QString path = dir.filePath("r.db");
        // The file exists, still empty, before the connection is opened on its path. The designer
        // later gets only this path and not the connection used to fill the table.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        db::Connection conn(path);
        conn.exec("CREATE TABLE t (jydh TEXT, jyxm TEXT, xc INTEGER)");
        for (int i = 1; i <= 3; ++i) conn.exec("INSERT INTO t VALUES (?, ?, ?)", {"A1", QString("项%1").arg(i), i});
        conn.exec("INSERT INTO t VALUES (?, ?, ?)", {"B2", "别的", 1});

        Layout l;
        l.detail.height = 300;
        l.detail.add(field("item", "JYXM", {0, 0, 2000, 300}, kSong));
        Designer d(l);
        d.set_connection_string(path);
        // A value with a quote in it is no trouble for a bound parameter.
        d.set_record_source("SELECT JyXm FROM t WHERE jydh = ? OR jydh = ? ORDER BY xc DESC", {"A1", "x' OR '1'='1"});
        // The second parameter is compared as a plain value and matches no row. Read as part of
        // the statement, it would make the condition true for all rows and bring in 别的 from B2 as
        // well. The field's "JYXM" finds the column the statement calls "JyXm".
        QCOMPARE(d.run().pages.value(0).texts_of("item"), (QStringList{"项3", "项2", "项1"}));

        db::Recordset rs(conn);
        rs.open({"SELECT jyxm FROM t ORDER BY jydh, xc"});
        // The cursor is put on the third of four rows, so the run below also shows that the report
        // takes the rows from the first on and not from the cursor.
        rs.move_to(2);
        d.set_rows(rs);
        QCOMPARE(rs.position(), 2);  // the window's cursor stays where it was
        QCOMPARE(d.run().pages.value(0).texts_of("item"), (QStringList{"项1", "项2", "项3", "别的"}));

        d.set_record_source("SELECT nothing FROM nowhere");
        d.set_label("item", "x");
        QVERIFY_THROWS_EXCEPTION(db::DbError, d.run());
        QCOMPARE(d.label("item"), QString());  // a failed showing does not keep its captions
    }

    // The two lookups differ only in case and must give the same object, with the layout built a
    // single time. An unknown name throws and doesn't create an empty designer.
    void registry_keeps_one_designer_per_name() {
        int made = 0;
        register_designer("SH_SHXL_JY_RPT", [&made] {
            ++made;
            Layout l;
            l.caption = "生化系列检验报告单";
            return l;
        });
        Designer& a = designer("SH_SHXL_JY_RPT");
        Designer& b = designer("sh_shxl_jy_rpt");
        QCOMPARE(&a, &b);
        QCOMPARE(made, 1);
        QCOMPARE(a.caption(), QString("生化系列检验报告单"));
        QVERIFY(is_designer_registered("Sh_Shxl_Jy_Rpt"));
        QVERIFY(!is_designer_registered("nothing"));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, designer("nothing"));
    }

    void preview_under_the_test_seam_is_recorded() {
        register_designer("QT_FSJY_RPT", [] {
            Layout l;
            l.caption = "抗\"O\"类风湿免疫检验报告单";
            l.page_header.height = 300;
            l.page_header.add(label("L_BT", "临床化学检验报告单", {0, 0, 9000, 300}, kSong));
            return l;
        });
        // The two calls look the designer up separately, so the caption only reaches the preview
        // because the registry hands back the same object both times.
        designer("QT_FSJY_RPT").set_label("L_BT", "自定义");
        designer("QT_FSJY_RPT").show_preview();
        QCOMPARE(seam::shown().size(), 1);
        QCOMPARE(seam::shown().at(0).designer, QString("QT_FSJY_RPT"));
        QCOMPARE(seam::shown().at(0).caption, QString("抗\"O\"类风湿免疫检验报告单"));
        QCOMPARE(seam::shown().at(0).document.pages.value(0).text_of("L_BT"), QString("自定义"));
    }

    // Drives a real preview from timers, since show_preview() blocks in its own event loop until
    // the dialog closes. The print helper calls itself for rounds 0 and 1, printing in each, and
    // on round 2 closes the preview, which lets the test go on.
    void preview_is_modal_titled_and_prints_any_number_of_times() {
        dialogs::seam::deactivate();
        QTemporaryDir dir;
        Layout l;
        l.caption = "送检医生—收费简明统计表";
        l.page_header.height = 300;
        l.page_header.add(text("统计", {0, 0, 2000, 300}, kSong));
        Designer d(l);
        QString title;
        bool modal = false;
        QList<bool> open_after_print;
        QList<qint64> printed_sizes;
        const QString file = dir.filePath("printed.pdf");
        // A QPointer turns null when the dialog is destroyed, so a late timer can tell that the
        // preview is gone.
        QPointer<QPrintPreviewDialog> preview;
        // Prints from the preview's own print button to a file, as a user would to a printer.
        std::function<void(int)> print = [&](int n) {
            if (!preview || !preview->isVisible() || n == 2) {
                if (preview) preview->reject();  // the user closes the preview
                return;
            }
            // Sends the output to a file whose size can be checked, so no printer is needed. It is
            // set again in each round, before the print button is pressed.
            preview->printer()->setOutputFormat(QPrinter::PdfFormat);
            preview->printer()->setOutputFileName(file);
            QAction* action = nullptr;
            for (QAction* a : preview->findChildren<QAction*>())
                if (a->text() == "Print") action = a;
            QVERIFY(action);
            // This must be queued before the button is triggered: the print dialog then runs its
            // own loop inside trigger(), and only a timer already waiting can accept it. The round
            // number is copied because the call that holds it may have returned by the time the
            // timers fire.
            QTimer::singleShot(0, [&, n] {
                if (auto* dlg = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) dlg->accept();
                // accept() merely ends the dialog; the printing follows after this callback has
                // returned. One more turn of the event loop is needed before the file can be
                // measured.
                QTimer::singleShot(0, [&, n] {
                    open_after_print << (preview && preview->isVisible());
                    printed_sizes << QFileInfo(file).size();
                    // A missing file has size 0, so removing it after each round makes the second
                    // size prove that the second print wrote a file of its own.
                    QFile::remove(file);
                    print(n + 1);
                });
            });
            action->trigger();
        };
        // Queued before show_preview() for the same reason: it fires inside the preview's loop,
        // where the preview is the active modal widget.
        QTimer::singleShot(0, [&] {
            preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!preview) return;
            title = preview->windowTitle();
            modal = preview->isModal();
            print(0);
        });
        d.show_preview();  // returns once the user has closed the preview
        QTest::qWait(10);  // nothing left pending on this test's locals
        QCOMPARE(title, QString("送检医生—收费简明统计表"));
        QVERIFY(modal);
        QCOMPARE(open_after_print, (QList<bool>{true, true}));
        QCOMPARE(printed_sizes.size(), 2);
        QVERIFY(printed_sizes.at(0) > 0);
        QVERIFY(printed_sizes.at(1) > 0);
        // With the seam off the preview was really shown, so nothing may have been recorded.
        QVERIFY(seam::shown().isEmpty());
    }
};

// Provides the QApplication that the real dialogs need. The moc output is included after it
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestReportLayout)
#include "tst_report_layout.moc"

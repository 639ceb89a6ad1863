/*
 * Checks printed susceptibility sheets from database rows through to page texts, positions and PDF
 * text. A test inserts a header row and its result rows with add_header and add_rows, then calls
 * run, which reads them back for one sheet number and lays them out with the designer named in the
 * Group. Assertions look either at the Document, where elements and boxes can be told apart, or at
 * the text of its PDF pages. The designers are registered once, while the database fixture starts
 * and finishes around each test, so the rows must be inserted before run is called.
 */
#include "print_rows.h"
#include "report_pdf_text.h"
#include "test_db.h"

#include "platform/db/connection.h"
#include "platform/report/report.h"
#include "reports/register_reports.h"
#include "reports/susceptibility_report.h"

#include <QtTest>

using namespace vellidor;
using namespace vellidor::reports;

namespace {

const char* const kSheet = "VA0403120001";

// One result row as add_rows stores it: xc is the row number, klass goes to ksszl, antibiotic to
// kss, resistant to pd_st, susceptible to pd_en and judgement to cdz. The class comes before the
// antibiotic here, but the insert binds them the other way round.
struct Row {
    int xc;
    QString klass, antibiotic, resistant, susceptible, judgement;
};

// Names a designer together with the two tables that feed it. The members are plain pointers, so
// the strings behind them must live as long as the Group.
struct Group {
    const char* report;
    const char* header;
    const char* result;
};

const Group kBacilli{kBacilliReport, "vs_gjym_h", "vs_gjym_b"};
const Group kEnterococci{kEnterococciReport, "vs_cqym_h", "vs_cqym_b"};

// Apart from the sheet number, the values are fixed, and the tests compare against them literally.
// Table names cannot be bound as SQL parameters, so the name is put into the text while jydh is
// bound. Calling this twice with one number adds a second header row.
void add_header(db::Connection& conn, const Group& g, const QString& jydh) {
    conn.exec(QString("INSERT INTO %1 (jydh, jyxm_ms, hzxm, nl, sy, xb, bmmc, sjys, blh, bch, sjrq, bgrq, jyz, hyh, "
                      "sjcl, jdz, jm, sfzj, prt) VALUES (?, '杆菌试敏', '王小明', '45', '岁', '男', '内科', '李医生', "
                      "'B123', '12', '04/03/12', '2004-03-12 08:05:00', '王检', '尿路感染', '尿', '赵校', "
                      "'大肠埃希菌', 30, '')")
                  .arg(g.header),
              {jydh});
}

// Rows are inserted in list order, whatever their xc, so a test can store them out of order and
// see whether the print sorts them. The fixed 3 in dj is the fee that the header test looks for on
// the page.
void add_rows(db::Connection& conn, const Group& g, const QString& jydh, const QList<Row>& rows) {
    for (const Row& r : rows)
        conn.exec(
            QString("INSERT INTO %1 (jydh, xc, kss, ksszl, pd_st, pd_en, cdz, dj) VALUES (?, ?, ?, ?, ?, ?, ?, 3)")
                .arg(g.result),
            {jydh, r.xc, r.antibiotic, r.klass, r.resistant, r.susceptible, r.judgement});
}

SusceptibilityPrint print_of(const Group& g) {
    SusceptibilityPrint p;
    p.report = g.report;
    p.header_table = g.header;
    p.result_table = g.result;
    p.lab_name = "城东医院检验科";
    p.telephone = "0571-8765432";
    return p;
}

// The printed texts of one element, page by page in print order.
QStringList texts_of(const report::Document& doc, const QString& element) {
    QStringList out;
    for (const report::Page& p : doc.pages) out << p.texts_of(element);
    return out;
}

// Every text item of the print, with where it stands.
QList<report::Item> text_items(const report::Document& doc) {
    // The items are copied, not pointed to, so the result stays valid when the print passed in is
    // a temporary, as in a range-for over text_items(run(...)).
    QList<report::Item> out;
    for (const report::Page& p : doc.pages)
        for (const report::Item& i : p.items)
            if (i.kind == report::Item::Kind::Text) out << i;
    return out;
}

}  // namespace

// The five susceptibility designers: the breakpoint signs, the class headings, the two detail
// columns, each member's captions and footer, and a print long enough for a second page.
class TestSusceptibilityReport : public QObject {
    Q_OBJECT

    test::DatabaseFixture f_;

    // The print of sheet jydh, its rows read through its header row as the sheet's window reads them.
    report::Document run(const Group& g, const QString& jydh = kSheet) {
        // The same description serves both the reading and the layout, so the tables read and the
        // designer used always belong to one Group.
        const SusceptibilityPrint what = print_of(g);
        return prepare_susceptibility_sheet(what, test::sheet_rows(f_.path(), what, jydh)).run();
    }

private slots:
    void initTestCase() { register_report_designers(); }
    // QtTest calls init and cleanup around each test function, and around each data row of a
    // data-driven one.
    void init() { f_.start(); }
    void cleanup() { f_.finish(); }

    void a_sign_stands_only_before_a_filled_breakpoint() {
        // The four rows cover both breakpoints filled, both empty, a "0" beside blanks, and a null
        // beside a value. They expect "0" to count as filled, while a string of spaces counts as
        // empty.
        add_header(f_.conn(), kBacilli, kSheet);
        // One class, rows in this order: signed, blank, "0" and blanks, then signed on S only.
        add_rows(f_.conn(), kBacilli, kSheet,
                 {{1, "青霉素类", "氨苄西林", "15", "21", "R"},
                  {2, "青霉素类", "哌拉西林", "", "", "S"},
                  {3, "青霉素类", "阿莫西林", "0", "  ", "I"},
                  {4, "青霉素类", "美洛西林", QString(), "18", ""}});
        const report::Document doc = run(kBacilli);
        // This also guards the position lookups below: with each antibiotic known to be printed,
        // an empty result from sign_of means that the sign is missing, not the row.
        QCOMPARE(texts_of(doc, "kss"), QStringList({"氨苄西林", "哌拉西林", "阿莫西林", "美洛西林"}));
        // Each sign where its row has a breakpoint (≤ 2268 twips right of the antibiotic, ≥ 2835);
        // an empty sign prints nothing at all.
        const QList<report::Item> items = text_items(doc);
        // Looks up the antibiotic's box first, then a sign of the given element at the same height
        // and at a fixed distance to the right: 2693 - 425 = 2268 for L_XY and 3260 - 425 = 2835
        // for L_DY. The distance is relative to the row's own cell, so it holds in either detail
        // column. If nothing stands there, the result is an empty string.
        auto sign_of = [&](const QString& antibiotic, const QString& element) {
            const int offset = element == "L_XY" ? 2693 - 425 : 3260 - 425;
            QRect row;
            for (const report::Item& i : items)
                if (i.element == "kss" && i.text == antibiotic) row = i.box;
            for (const report::Item& i : items)
                if (i.element == element && i.box.top() == row.top() && i.box.left() - row.left() == offset)
                    return i.text;
            return QString();
        };
        QCOMPARE(sign_of("氨苄西林", "L_XY"), QString("≤"));
        QCOMPARE(sign_of("氨苄西林", "L_DY"), QString("≥"));
        QCOMPARE(sign_of("哌拉西林", "L_XY"), QString());
        QCOMPARE(sign_of("哌拉西林", "L_DY"), QString());
        QCOMPARE(sign_of("阿莫西林", "L_XY"), QString("≤"));
        QCOMPARE(sign_of("阿莫西林", "L_DY"), QString());
        QCOMPARE(sign_of("美洛西林", "L_XY"), QString());
        QCOMPARE(sign_of("美洛西林", "L_DY"), QString("≥"));
        // The judgement prints as typed; nothing is derived from the breakpoints.
        QCOMPARE(texts_of(doc, "cdz"), QStringList({"R", "S", "I"}));

        const QStringList pages = test::document_pages(doc);
        QCOMPARE(pages.size(), 1);
        // The PDF must agree with the items: ≤ comes from the first and third rows, ≥ from the
        // first and fourth.
        QCOMPARE(pages.first().count("≤"), 2);
        QCOMPARE(pages.first().count("≥"), 2);
    }

    void rows_fill_two_columns_across_then_down() {
        add_header(f_.conn(), kBacilli, kSheet);
        add_rows(f_.conn(), kBacilli, kSheet,
                 {{1, "青霉素类", "氨苄西林", "13", "17", "S"},
                  {2, "青霉素类", "哌拉西林", "17", "21", "S"},
                  {3, "青霉素类", "美洛西林", "17", "21", "R"}});
        // Three rows are the fewest that show both directions: the second stands beside the first,
        // and the third wraps back to the left column.
        QRect first, second, third;
        // The drug table of the footer names some of them too.
        for (const report::Item& i : text_items(run(kBacilli))) {
            if (i.element != "kss") continue;
            if (i.text == "氨苄西林") first = i.box;
            if (i.text == "哌拉西林") second = i.box;
            if (i.text == "美洛西林") third = i.box;
        }
        QCOMPARE(second.top(), first.top());
        // The right column starts 4535 twips after the left one, and a detail line is 300 high.
        QCOMPARE(second.left() - first.left(), 4535);
        QCOMPARE(third.left(), first.left());
        QCOMPARE(third.top() - first.top(), 300);
    }

    void three_classes_print_three_headings() {
        // The rows go in with classes mixed and numbers out of order. Sorted by class and then
        // number, the 头孢菌素类 rows 3 and 5 come together at the end although row 4, of another
        // class, lies between them.
        add_header(f_.conn(), kBacilli, kSheet);
        add_rows(f_.conn(), kBacilli, kSheet,
                 {{3, "头孢菌素类", "头孢他啶", "14", "18", "S"},
                  {1, "青霉素类", "氨苄西林", "13", "17", "R"},
                  {2, "青霉素类", "哌拉西林", "17", "21", "S"},
                  {4, "氨基糖苷类", "庆大霉素", "12", "15", "S"},
                  {5, "头孢菌素类", "头孢唑林", "14", "18", "I"}});
        const report::Document doc = run(kBacilli);
        // By class in Chinese order (as the windows list them), then row number; each heading
        // before the rows of its class.
        QCOMPARE(texts_of(doc, "ksszl"), QStringList({"氨基糖苷类", "青霉素类", "头孢菌素类"}));
        QCOMPARE(texts_of(doc, "kss"), QStringList({"庆大霉素", "氨苄西林", "哌拉西林", "头孢他啶", "头孢唑林"}));
        const QStringList lines = test::squeezed_lines(test::document_pages(doc).value(0));
        // Gives the first line that contains the text, so a name repeated further down the page,
        // as in the footer, counts where it first appears. A missing text gives -1.
        auto line_of = [&](const QString& text) {
            for (int i = 0; i < lines.size(); ++i)
                if (lines[i].contains(text)) return i;
            return -1;
        };
        // The start of the chain is checked by itself, since a -1 on the left of a "less than"
        // would pass unnoticed. On the right of one it fails the comparison.
        QVERIFY(line_of("氨基糖苷类") >= 0);
        QVERIFY(line_of("氨基糖苷类") < line_of("庆大霉素"));
        QVERIFY(line_of("庆大霉素") < line_of("青霉素类"));
        QVERIFY(line_of("青霉素类") < line_of("氨苄西林"));
        QVERIFY(line_of("哌拉西林") < line_of("头孢菌素类"));
        QVERIFY(line_of("头孢菌素类") < line_of("头孢他啶"));
    }

    void the_enterococci_sheet_keeps_row_order_and_its_captions() {
        const QString number = "VC0403120001";
        add_header(f_.conn(), kEnterococci, number);
        // Sorted by number, the rows read 1, 2, 3, so 青霉素类 is interrupted by 糖肽类 and needs its
        // heading a second time. Sorting by class would have joined rows 1 and 3 under one
        // heading.
        add_rows(f_.conn(), kEnterococci, number,
                 {{3, "青霉素类", "氨苄西林", "16", "17", "S"},
                  {1, "青霉素类", "青霉素", "14", "15", "R"},
                  {2, "糖肽类", "万古霉素", "14", "17", "S"}});
        const report::Document doc = run(kEnterococci, number);
        QCOMPARE(doc.caption, QString("肠球抗生素药敏报告单"));
        // By row number first: the class is headed again where it comes back.
        QCOMPARE(texts_of(doc, "kss"), QStringList({"青霉素", "万古霉素", "氨苄西林"}));
        QCOMPARE(texts_of(doc, "ksszl"), QStringList({"青霉素类", "糖肽类", "青霉素类"}));
        // QStringList::contains compares whole strings, so the runs of spaces inside these
        // captions are part of what is checked.
        const QStringList texts = doc.pages.value(0).texts();
        QVERIFY(texts.contains("化  验  号:"));
        QVERIFY(!texts.contains("临床诊断:"));
        QVERIFY(texts.contains("采取日期:"));
        QVERIFY(!texts.contains("送检时间:"));
        QVERIFY(texts.contains("菌        名:"));
        QVERIFY(texts.contains("肠球菌抗微生物药选择说明"));
        QCOMPARE(doc.pages.value(0).text_of("hyh"), QString("尿路感染"));

        // The bacilli sheet captions the same columns its own way.
        add_header(f_.conn(), kBacilli, kSheet);
        add_rows(f_.conn(), kBacilli, kSheet, {{1, "青霉素类", "氨苄西林", "13", "17", "S"}});
        const QStringList bacilli = run(kBacilli).pages.value(0).texts();
        QVERIFY(bacilli.contains("临床诊断:"));
        QVERIFY(bacilli.contains("送检时间:"));
        QVERIFY(bacilli.contains("菌       名:"));
        QVERIFY(!bacilli.contains("化  验  号:"));

        // In squeezed PDF text a run of spaces becomes one, so the caption with double spaces
        // above is looked for here with single ones.
        const QStringList pdf = test::squeezed_lines(test::document_pages(doc).value(0));
        QVERIFY(pdf.join('\n').contains("化 验 号:"));
        QVERIFY(pdf.join('\n').contains("采取日期:"));
    }

    void the_header_times_and_signatures() {
        add_header(f_.conn(), kBacilli, kSheet);
        add_rows(f_.conn(), kBacilli, kSheet, {{1, "青霉素类", "氨苄西林", "13", "17", "S"}});
        // Taking value(0) copies the page out of the temporary print, and a print without pages
        // would give an empty page whose comparisons fail instead of an access out of range.
        const report::Page page = run(kBacilli).pages.value(0);
        QCOMPARE(page.text_of("l_gsmc"), QString("城东医院检验科"));
        QCOMPARE(page.text_of("L_BT"), QString("细菌鉴定及药敏报告单"));
        QCOMPARE(page.text_of("L_phone"), QString("0571-8765432"));
        QCOMPARE(page.text_of("jydh"), QString(kSheet));
        QCOMPARE(page.text_of("jm"), QString("大肠埃希菌"));
        // The stored '04/03/12' is printed with its full year, and month and day lose their
        // leading zeros.
        QCOMPARE(page.text_of("L_sjrq"), QString(" 2004年 3月 12日"));
        // The report time keeps hour and minute, so 08:05:00 becomes 8时 5分 and the seconds are
        // dropped.
        QCOMPARE(page.text_of("L_bgrq"), QString(" 2004年 3月 12日 8时 5分"));
        QCOMPARE(page.text_of("jyz"), QString("王检"));
        QCOMPARE(page.text_of("jdz"), QString("赵校"));
        // The fee is in the print's rows but never printed.
        QVERIFY(!page.texts().contains("3"));
    }

    void a_second_page_repeats_the_page_header_and_the_footer_prints_once() {
        add_header(f_.conn(), kBacilli, kSheet);
        QList<Row> rows;
        // Integer division puts ten rows in each class: rows 1 to 10 give (i - 1) / 10 + 1 = 1,
        // row 11 gives 2 and row 70 gives 7. Seven headings and their rows overfill a single page.
        for (int i = 1; i <= 70; ++i)
            rows << Row{i, QString("第%1类").arg((i - 1) / 10 + 1), QString("抗生素%1").arg(i), "13", "17", "S"};
        add_rows(f_.conn(), kBacilli, kSheet, rows);
        const QStringList pages = test::document_pages(run(kBacilli));
        QVERIFY(pages.size() >= 2);
        // The title, the patient, the organism and the column captions must be found on each page,
        // so a page taken by itself can still be matched to its patient.
        for (const QString& page : pages) {
            QVERIFY(page.contains("细菌鉴定及药敏报告单"));
            QVERIFY(page.contains("王小明"));
            QVERIFY(page.contains("大肠埃希菌"));
            QVERIFY(page.contains("结果判定"));
        }
        // Counting over the joined pages shows that the footer is printed once, and the check on
        // the last page shows where.
        const QString footer = "代表药物的敏感与耐药可预测同类药物的敏感与耐药情况";
        QCOMPARE(pages.join('\n').count(footer), 1);
        QVERIFY(pages.last().contains(footer));
        QCOMPARE(pages.join('\n').count("报告时间:"), 1);
        QVERIFY(pages.last().contains("抗生素70"));
    }

    // Each row pairs a designer with its own tables and the texts that tell its sheet from the
    // others. An empty footer is not skipped: it switches the test to checking that no footer note
    // appears.
    void every_member_lays_out_its_own_sheet_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("footer");      // a text of its footer block; empty: none
        QTest::addColumn<QString>("submission");  // the caption before the submission time
        QTest::newRow("bacilli") << kBacilliReport << "vs_gjym_h"
                                 << "vs_gjym_b"
                                 << "微生物_杆菌药敏感报告单"
                                 << "头孢拉定、头孢克罗、头孢氨苄"
                                 << "送检时间:";
        QTest::newRow("non-fermenters") << kNonFermenterReport << "vs_ffxym_h"
                                        << "vs_ffxym_b"
                                        << "非发酵_抗生素药敏报告单"
                                        << "预   测   药   物"
                                        << "采取日期:";
        QTest::newRow("enterococci") << kEnterococciReport << "vs_cqym_h"
                                     << "vs_cqym_b"
                                     << "肠球抗生素药敏报告单"
                                     << "  2、青霉素（R）：应用万古霉素。"
                                     << "采取日期:";
        QTest::newRow("staphylococci") << kStaphylococciReport << "vs_ptym_h"
                                       << "vs_ptym_b"
                                       << "微生物葡萄球菌_抗生素药敏报告表"
                                       << "葡萄球菌抗微生物药选择说明"
                                       << "采取日期:";
        QTest::newRow("other organisms") << kOtherOrganismReport << "vs_QtYm_h"
                                         << "vs_QtYm_B"
                                         << "其它_抗生素药敏报告表"
                                         << ""
                                         << "采取日期:";
    }
    void every_member_lays_out_its_own_sheet() {
        QFETCH(QString, report);
        QFETCH(QString, header);
        QFETCH(QString, result);
        QFETCH(QString, caption);
        QFETCH(QString, footer);
        QFETCH(QString, submission);
        // The byte arrays are named locals because the Group keeps only their pointers;
        // constData() of a temporary would dangle once the statement ended.
        const QByteArray h = header.toLatin1(), b = result.toLatin1(), r = report.toLatin1();
        const Group g{r.constData(), h.constData(), b.constData()};
        add_header(f_.conn(), g, kSheet);
        add_rows(f_.conn(), g, kSheet, {{1, "青霉素类", "氨苄西林", "13", "17", "S"}});
        // The local QString called report does not get in the way of the namespace here, since
        // lookup of a name before :: ignores variables.
        QCOMPARE(report::designer(report).caption(), caption);
        const report::Document doc = run(g);
        QCOMPARE(doc.caption, caption);
        QCOMPARE(doc.pages.size(), 1);
        const QStringList texts = doc.pages.first().texts();
        QCOMPARE(texts.count("细菌鉴定及药敏报告单"), 1);
        QCOMPARE(texts.count("结果判定"), 2);  // once over each column
        QVERIFY(texts.contains(submission));
        QCOMPARE(doc.pages.first().text_of("kss"), QString("氨苄西林"));
        if (!footer.isEmpty()) QVERIFY2(texts.contains(footer), qPrintable(footer));
        // These notes come from the footers of other sheets, so finding one on a sheet without a
        // footer would mean that a foreign block had been printed.
        const QStringList notes{"代表药物的敏感与耐药可预测同类药物的敏感与耐药情况", "肠球菌抗微生物药选择说明",
                                "葡萄球菌抗微生物药选择说明"};
        if (footer.isEmpty())
            for (const QString& n : notes) QVERIFY(!texts.contains(n));
        // The print stays inside its layout's width, centred across the paper the page is printed on.
        const int width = report::designer(report).layout().print_width;
        const QPageLayout paper(QPageSize(doc.page.paper), doc.page.orientation, QMarginsF());
        const int left = (qRound(paper.fullRect(QPageLayout::Point).width() * 20) - width) / 2;
        for (const report::Item& i : text_items(doc)) QVERIFY2(i.box.right() <= left + width, qPrintable(i.text));
    }

    void the_print_query_binds_the_header_row() {
        // The two queries differ in their first sort key, class for the bacilli and row number for
        // the enterococci, which is the order the heading tests see on paper. The rowid comes last
        // and settles ties between equal rows.
        const QString sql = susceptibility_print_query(kBacilliReport, "vs_gjym_h", "vs_gjym_b");
        QVERIFY(!sql.contains(kSheet));
        QVERIFY(sql.endsWith("ORDER BY vs_gjym_b.ksszl COLLATE PINYIN, vs_gjym_b.xc, vs_gjym_b.rowid"));
        QVERIFY(susceptibility_print_query(kEnterococciReport, "vs_cqym_h", "vs_cqym_b")
                    .endsWith("ORDER BY vs_cqym_b.xc, vs_cqym_b.ksszl COLLATE PINYIN, vs_cqym_b.rowid"));
        // Table names become part of the SQL text and cannot be bound, so a name that is not a
        // plain identifier has to be refused with an error before any query is run.
        QVERIFY_THROWS_EXCEPTION(db::DbError, susceptibility_print_query(kBacilliReport, "vs_gjym_h; DROP", "vs_gjym_b"));
        // A number with a quote is an ordinary number.
        add_header(f_.conn(), kBacilli, "VA'1");
        add_rows(f_.conn(), kBacilli, "VA'1", {{1, "青霉素类", "氨苄西林", "13", "17", "S"}});
        QCOMPARE(run(kBacilli, "VA'1").pages.value(0).text_of("jydh"), QString("VA'1"));
        // The parameter names the header row: another header row under the same number (the
        // sheet entered again at another station) prints its own patient with each row once.
        add_header(f_.conn(), kBacilli, kSheet);
        add_rows(f_.conn(), kBacilli, kSheet, {{1, "青霉素类", "氨苄西林", "13", "17", "S"}});
        add_header(f_.conn(), kBacilli, kSheet);
        // The highest rowid is the header row inserted last. Only that row is renamed, so reading
        // 李四 proves which of the two was used, and a size of 1 proves that the shared result row
        // was not doubled by the other header.
        const QVariant again = f_.conn().scalar("SELECT MAX(rowid) FROM vs_gjym_h");
        f_.conn().exec("UPDATE vs_gjym_h SET hzxm = '李四' WHERE rowid = ?", {again});
        const report::RowSet rows = read_susceptibility_rows(f_.conn(), print_of(kBacilli), again);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.value(0, "hzxm").toString(), QString("李四"));
        QCOMPARE(rows.value(0, "kss").toString(), QString("氨苄西林"));
    }
};

// The moc include after this line supplies the meta-object of the class declared above, through
// which QtTest finds the slots to run.
QTEST_MAIN(TestSusceptibilityReport)
#include "tst_susceptibility_report.moc"

/*
 * Renders layouts to PDF files in a temporary folder, reads the text back with pdftotext and
 * compares the lines of each page with what should be printed. Most tests build a layout, give a
 * Designer rows or a database statement, and pass it to a shared render step that returns one text
 * per page. Later tests check the proposed name and folder of a saved copy, and the zoom, printer
 * settings and geometry of the preview dialog. A counter shared by the tests keeps their files
 * apart, and tests that depend on the user's folders replace the environment for their own
 * duration.
 */
#include "report_pdf_text.h"

#include "platform/db/connection.h"
#include "platform/report/designer.h"
#include "platform/report/registry.h"
#include "waits.h"

#include <QMainWindow>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellidor;
using namespace vellidor::report;

namespace {

const Font kSong = font("宋体", 11.25);
const Font kMing = font("細明體", 11.25);
const Font kTitle = font("宋体", 18, true);

// HOME in a temporary folder for one test, with or without its Documents folder, and user
// folders from no settings of the machine's own.
struct Home {
    // The members take the old values of the environment as they are initialised, before the
    // constructor's body overwrites them. The folder is the first member and so is removed last,
    // after the destructor has already put the old values back.
    QTemporaryDir dir;
    QByteArray home = qgetenv("HOME");
    QByteArray config = qgetenv("XDG_CONFIG_HOME");
    explicit Home(bool with_documents) {
        if (with_documents) QDir(dir.path()).mkpath("Documents");
        qputenv("HOME", QFile::encodeName(dir.path()));
        // On Linux, Qt reads the place of the documents folder from a file under this directory.
        // The new one holds no such file, so the folder falls back to Documents under the
        // temporary HOME.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(".config")));
    }
    ~Home() {
        qputenv("HOME", home);
        // qgetenv gives an empty value for a variable that was not set, so an empty one is unset
        // again and not left behind as an empty string.
        if (config.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
        else qputenv("XDG_CONFIG_HOME", config);
    }
};

}  // namespace

// Reports rendered to PDF and read back with pdftotext: what a person would see on each page.
class TestReportPdf : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Numbers reports and databases alike, so a database d1.db is followed by a report r2.pdf, and
    // no test reads a file left by another.
    int files_ = 0;

    // Gives the text of each page, or an empty list when the file could not be written. The
    // callers then fail on the page count or on the lines of a missing first page.
    QStringList render(Designer& d) {
        const QString path = dir_.filePath(QString("r%1.pdf").arg(++files_));
        if (!d.render_pdf(path)) return {};
        return test::pdf_pages(path);
    }

    // Creates the table with one statement and runs the insert once for each row, binding the
    // row's values in order. Only the path is returned, and the designer under test is given that
    // as its connection string.
    QString make_database(const QString& create, const QString& insert, const QList<QVariantList>& rows) {
        const QString path = dir_.filePath(QString("d%1.db").arg(++files_));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.close();
        db::Connection conn(path);
        conn.exec(create);
        for (const QVariantList& r : rows) conn.exec(insert, r);
        return path;
    }

    // Those of `lines` that contain one of the markers, in page order.
    static QStringList lines_with(const QStringList& pages, const QStringList& markers) {
        QStringList out;
        for (const QString& page : pages)
            for (const QString& line : test::squeezed_lines(page))
                for (const QString& m : markers)
                    if (line.contains(m)) {
                        out << line;
                        break;
                    }
        return out;
    }

private slots:
    void initTestCase() {
        // When this fails Qt Test skips all the test functions, so a machine without the tool
        // reports one clear reason and not a failure in each test.
        QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(), "pdftotext (poppler-utils) is needed");
    }

    // The outer group has no column, so all 100 rows form one group and its footer belongs only on
    // the last page, while the page header comes back on each.
    void page_header_repeats_and_the_group_footer_prints_once() {
        Layout l;
        l.caption = "生化系列检验报告单";
        l.print_width = 9105;
        l.page_header.height = 1500;
        l.page_header.add(label("L_BT", "临床化学检验报告单", {425, 0, 8504, 567}, font("宋体", 21.75), Align::Centre));
        l.page_header.add(text("检验单号:", {567, 850, 1134, 284}, font("宋体", 9.75)));
        l.page_header.add(field("Field46", "jydh", {1701, 850, 1559, 284}, font("宋体", 9.75)));
        l.page_header.add(hline("Line1", 425, 1200, 8504));
        l.detail.height = 315;
        l.detail.add(field("Field25", "jyxm", {709, 0, 2126, 283}, kSong));
        l.detail.add(field("Field29", "cdz", {3827, 0, 992, 283}, kSong, Align::Right));
        l.group1.footer.height = 960;
        l.group1.footer.add(hline("Line37", 425, 142, 8504));
        l.group1.footer.add(text("送检时间:", {705, 285, 1275, 285}, kSong, Align::Centre));
        l.group1.footer.add(field("Field56", "jyz", {6803, 283, 992, 284}, kSong));
        QList<QVariantList> rows;
        for (int i = 1; i <= 100; ++i) rows << QVariantList{"SH200403120001", QString("项目%1").arg(i), i, "王检"};
        Designer d(l);
        d.set_rows(RowSet({"JYDH", "jyxm", "cdz", "jyz"}, QVector<QVariantList>(rows.begin(), rows.end())));

        const QStringList pages = render(d);
        // A page of 16840 twips less the header's 1500 leaves 15340, or at most 48 rows of 315
        // even without margins. So 100 rows need at least three pages, and the exact number is
        // left to the default margins.
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        QList<int> printed;
        // The number after 项目 is the row's own, so collecting it over all pages gives back the
        // order of printing. Lines of the header and footer don't match and are passed over.
        static const QRegularExpression item("项目(\\d+)");
        for (int p = 0; p < pages.size(); ++p) {
            const QStringList lines = test::squeezed_lines(pages.at(p));
            QCOMPARE(lines.value(0), QString("临床化学检验报告单"));
            QCOMPARE(lines.value(1), QString("检验单号: SH200403120001"));
            // True as 1 on the last page and 0 on the others: the footer must neither repeat nor
            // come early.
            QCOMPARE(pages.at(p).count("送检时间:"), p == pages.size() - 1 ? 1 : 0);
            for (const QString& line : lines) {
                const auto m = item.match(line);
                if (m.hasMatch()) printed << m.captured(1).toInt();
            }
        }
        QCOMPARE(printed.size(), 100);  // every row once, in order
        for (int i = 0; i < printed.size(); ++i) QCOMPARE(printed.at(i), i + 1);
        const QStringList last = test::squeezed_lines(pages.last());
        // The footer follows right after the last row, so row 100 has to be the last line but one.
        QCOMPARE(last.value(last.size() - 2), QString("项目100 100"));
        QCOMPARE(last.last(), QString("送检时间: 王检"));
    }

    // Two group levels, their sums and the total are checked from a database to the printed page.
    // The statement has to sort by ward and then doctor, because a group ends wherever the value
    // differs from the row before.
    void nested_groups_break_and_their_sums_restart() {
        const QString path = make_database(
            "CREATE TABLE hz (bmmc TEXT, sjys TEXT, jyxm_ms TEXT, sfzj REAL, bgrq TEXT)",
            "INSERT INTO hz VALUES (?, ?, ?, ?, ?)",
            {{"内科", "张医生", "肝功", 10, "2004-03-01 09:00:00"},
             {"内科", "张医生", "肾功", 1234.5, "2004-03-02 09:00:00"},
             {"内科", "李医生", "肝功", 5, "2004-03-03 09:00:00"},
             {"外科", "张医生", "血糖", 7, "2004-03-04 09:00:00"},
             {"外科", "王医生", "离子", 99, "2004-04-01 09:00:00"}});  // outside the period
        Layout l;
        l.print_width = 11265;
        l.page_header.height = 600;
        l.page_header.add(label("L_BT", "", {142, 0, 10913, 567}, kTitle, Align::Centre));
        l.group1.column = "bmmc";
        l.group1.header.height = 435;
        l.group1.header.add(text("病区", {142, 0, 1000, 425}, kSong));
        l.group1.header.add(field("ward", "bmmc", {1500, 0, 3000, 425}, font("宋体", 15.75, true)));
        l.group2.column = "sjys";
        l.group2.header.height = 300;
        l.group2.header.add(text("医师", {142, 0, 1000, 283}, kSong));
        l.group2.header.add(field("doctor", "sjys", {1500, 0, 3000, 283}, font("宋体", 12, true)));
        l.detail.height = 300;
        l.detail.add(field("item", "jyxm_ms", {142, 0, 2976, 283}, kSong));
        l.detail.add(field("fee", "zje", {4110, 0, 1276, 283}, kSong, Align::Right, "#,##0.00"));
        l.group2.footer.height = 420;
        l.group2.footer.add(field("doctor_end", "sjys", {3000, 0, 2000, 283}, kSong, Align::Right));
        // The label and the sum stand in the same band at the same height, so they come back from
        // the PDF as one line together with the doctor's name.
        l.group2.footer.add(text("本期送检统计：", {6661, 0, 1701, 283}, kSong));
        l.group2.footer.add(sum("doctor_sum", "zje", SumOver::Group2, {8504, 0, 2000, 283}, kSong, Align::Right,
                                "#,##0.00"));
        l.group1.footer.height = 420;
        l.group1.footer.add(field("ward_end", "bmmc", {3000, 0, 2000, 283}, kSong, Align::Right));
        l.group1.footer.add(text("送检本期总计：", {6661, 0, 1701, 283}, kSong));
        l.group1.footer.add(sum("ward_sum", "zje", SumOver::Group1, {8504, 0, 2000, 283}, kSong, Align::Right,
                                "#,##0.00"));
        l.page_footer.height = 400;
        l.page_footer.add(text("总计", {142, 0, 1000, 283}, kSong));
        l.page_footer.add(sum("all", "zje", SumOver::AllRows, {8504, 0, 2000, 283}, kSong, Align::Right, "#,##0.00"));
        Designer d(l);
        // The title is an empty label in the layout and gets its text here, for the one run that
        // follows.
        d.set_label("L_BT", "自 2004/03/01 至 2004/03/31 送检统计简明表");
        d.set_connection_string(path);
        // The dates are compared as text. "2004-04-01 09:00:00" sorts after "2004-04-01", so the
        // upper bound shuts out the row of 99, while the whole of 31 March would still be let in.
        // The sum is named zje, which is the name the layout's fields ask for.
        d.set_record_source("SELECT bmmc, sjys, jyxm_ms, sum(sfzj) AS zje FROM hz WHERE bgrq >= ? AND bgrq < ? "
                            "GROUP BY bmmc, sjys, jyxm_ms ORDER BY bmmc, sjys, jyxm_ms",
                            {"2004-03-01", "2004-04-01"});
        const QStringList pages = render(d);
        QCOMPARE(pages.size(), 1);
        // The sums can be followed down the page: 10 + 1,234.50 = 1,244.50 for the first doctor,
        // 5.00 more makes 1,249.50 for the ward, and the 7.00 of the second ward brings the total
        // to 1,256.50. The page footer stands at the foot and so is the last line.
        QCOMPARE(test::squeezed_lines(pages.at(0)),
                 (QStringList{"自 2004/03/01 至 2004/03/31 送检统计简明表",
                              "病区 内科",
                              "医师 张医生",
                              "肝功 10.00",
                              "肾功 1,234.50",
                              "张医生 本期送检统计： 1,244.50",
                              "医师 李医生",
                              "肝功 5.00",
                              "李医生 本期送检统计： 5.00",
                              "内科 送检本期总计： 1,249.50",
                              "病区 外科",
                              "医师 张医生",  // the same doctor in the next ward is a group of its own
                              "血糖 7.00",
                              "张医生 本期送检统计： 7.00",
                              "外科 送检本期总计： 7.00",
                              "总计 1,256.50"}));
    }

    // The page header has to repeat its heading by hand for the second column: 142 + 4535 = 4677
    // is the left edge of the second 编号. The cells themselves are shifted by the engine.
    void two_columns_with_a_class_heading_on_a_new_line() {
        Layout l;
        l.print_width = 9270;
        l.detail_columns = 2;
        l.column_offset = 4535;
        l.page_header.height = 300;
        l.page_header.add(text("编号", {142, 0, 567, 284}, kMing, Align::Centre));
        l.page_header.add(text("编号", {4677, 0, 567, 284}, kMing, Align::Centre));
        l.group2.column = "ksszl";
        l.group2.header.height = 285;
        l.group2.header.add(field("ksszl", "ksszl", {142, 0, 9071, 283}, font("宋体", 9, true), Align::Centre));
        l.detail.height = 300;
        l.detail.add(field("xc", "xc", {142, 0, 283, 283}, font("宋体", 9, true)));
        l.detail.add(field("kss", "kss", {425, 0, 2268, 283}, font("宋体", 9)));
        l.detail.add(label("L_XY", "≤", {2693, 0, 283, 283}, font("宋体", 9)));
        l.detail.add(field("pd_st", "pd_st", {2976, 0, 284, 283}, font("宋体", 9), Align::Centre));
        // The rightmost field ends at 3685 + 709 = 4394, short of the column offset of 4535, so
        // the cells of the two columns don't run into each other.
        l.detail.add(field("cdz", "cdz", {3685, 0, 709, 283}, font("宋体", 9, true), Align::Centre));
        // The sign is set anew for each row, either way. Two spaces count as empty once trimmed,
        // while "0" is a value like any other and keeps its sign.
        l.detail.on_format = [](FormatContext& c) {
            c.set_text("L_XY", c.text("pd_st").trimmed().isEmpty() ? "" : "≤");
        };
        Designer d(l);
        d.set_rows(RowSet({"ksszl", "xc", "kss", "pd_st", "cdz"}, {{"甲类", 1, "青霉素", "15", "S"},
                                                                  {"甲类", 2, "苯唑西林", "  ", "R"},
                                                                  {"甲类", 3, "万古霉素", "0", "S"},
                                                                  {"乙类", 4, "红霉素", "", "I"},
                                                                  {"乙类", 5, "克林霉素", "21", "R"}}));
        const QStringList pages = render(d);
        QCOMPARE(pages.size(), 1);
        // Cells of one line are read from left to right across both columns. Row 3 stands alone
        // because the next class starts a new line, and rows 2 and 4 have no limit and so no sign
        // either.
        QCOMPARE(test::squeezed_lines(pages.at(0)), (QStringList{"编号 编号",
                                                                 "甲类",
                                                                 "1 青霉素 ≤ 15 S 2 苯唑西林 R",
                                                                 "3 万古霉素 ≤ 0 S",
                                                                 "乙类",
                                                                 "4 红霉素 I 5 克林霉素 ≤ 21 R"}));
    }

    // The total stands in the page header and so prints on page 1 before the later pages have
    // their rows; it must be the final count there too. The current number is set by the footer's
    // handler from c.page(), which counts from 1.
    void page_numbers_and_the_same_total_on_every_page() {
        Layout l;
        l.page_header.height = 600;
        l.page_header.add(text("共计：", {8079, 0, 708, 284}, font("宋体", 9.75)));
        l.page_header.add(page_count("pages", {8787, 0, 425, 284}, font("宋体", 9.75)));
        l.page_header.add(text("页", {9212, 0, 284, 284}, font("宋体", 9.75)));
        l.detail.height = 480;
        l.detail.add(field("n", "n", {567, 0, 3260, 283}, kSong));
        l.page_footer.height = 510;
        l.page_footer.add(label("L_cur_Page", "", {3969, 142, 1276, 283}, font("宋体", 9.75), Align::Centre));
        l.page_footer.on_format = [](FormatContext& c) {
            c.set_text("L_cur_Page", "第 " + QString::number(c.page()) + "页");
        };
        QVector<QVariantList> rows;
        // Header and footer leave at most 16840 - 600 - 510 = 15730 twips, or 32 rows of 480, so
        // 75 rows can't fit on two pages. They stay at three as long as the margins leave room for
        // 25 rows a page.
        for (int i = 1; i <= 75; ++i) rows << QVariantList{QString("第%1行").arg(i)};
        Designer d(l);
        d.set_rows(RowSet({"n"}, rows));
        const QStringList pages = render(d);
        QCOMPARE(pages.size(), 3);
        for (int p = 0; p < pages.size(); ++p) {
            const QStringList lines = test::squeezed_lines(pages.at(p));
            QCOMPARE(lines.first(), QString("共计： 3 页"));
            QCOMPARE(lines.last(), QString("第 %1页").arg(p + 1));
        }
    }

    // The same rule as for a plain designer, but carried through the registry to the printed page:
    // the second showing finds the designer under another spelling, keeps its rows and has lost
    // both captions.
    void a_label_set_for_one_showing_returns_to_its_caption() {
        register_designer("GY_Ygwx_Rpt", [] {
            Layout l;
            l.caption = "乙肝五项检验报告单";
            l.page_header.height = 1200;
            l.page_header.add(label("L_BT", "乙肝五项检验报告单", {425, 0, 8504, 567}, font("宋体", 21.75),
                                    Align::Centre));
            // An empty label by default, so the second showing has no line for it at all and its
            // list is one shorter.
            l.page_header.add(label("Ls_YY", "", {567, 600, 8220, 567}, font("宋体", 9.75)).wrapped());
            l.detail.height = 300;
            l.detail.add(field("jyxm", "jyxm", {567, 0, 2551, 283}, kSong));
            return l;
        });
        Designer& d = designer("GY_Ygwx_Rpt");
        d.set_rows(RowSet({"jyxm"}, {{"乙肝表面抗原"}}));
        d.set_label("L_BT", "肝炎系列检验报告单");
        d.set_label("Ls_YY", "提示乙肝病毒感染");
        QCOMPARE(test::squeezed_lines(render(d).value(0)),
                 (QStringList{"肝炎系列检验报告单", "提示乙肝病毒感染", "乙肝表面抗原"}));
        QCOMPARE(test::squeezed_lines(render(designer("gy_ygwx_rpt")).value(0)),
                 (QStringList{"乙肝五项检验报告单", "乙肝表面抗原"}));
    }

    // The statement is valid but matches nothing, since the table only holds A1. The page header
    // still prints, with its jydh field empty, and the group footer is left out together with its
    // fixed text, so the title is the only line.
    void an_empty_source_gives_a_page_without_failing() {
        const QString path = make_database("CREATE TABLE h (jydh TEXT, sjrq TEXT)", "INSERT INTO h VALUES (?, ?)",
                                           {{"A1", "2004-03-12 08:05:00"}});
        Layout l;
        l.page_header.height = 900;
        l.page_header.add(label("L_BT", "临床化学检验报告单", {425, 0, 8504, 567}, kTitle, Align::Centre));
        l.page_header.add(field("jydh", "jydh", {1701, 600, 1559, 284}, kSong));
        l.report_start = [](FormatContext& c) {
            // Reading the first row of an empty source gives no value, not a failure.
            c.set_text("L_sjrq", c.value("sjrq").toString());
        };
        l.detail.height = 300;
        l.detail.add(field("x", "jydh", {0, 0, 2000, 283}, kSong));
        l.group1.footer.height = 600;
        l.group1.footer.add(text("送检时间:", {705, 0, 1275, 285}, kSong));
        l.group1.footer.add(label("L_sjrq", "", {1843, 0, 3118, 284}, kSong));
        Designer d(l);
        d.set_connection_string(path);
        d.set_record_source("SELECT jydh, sjrq FROM h WHERE jydh = ?", {"NO-SUCH"});
        const QStringList pages = render(d);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(test::squeezed_lines(pages.at(0)), QStringList{"临床化学检验报告单"});
    }

    // The second fee is the text "88" and must be formatted as a number, to 88.00. The dates are
    // text too, and their month, day and hour print without a leading zero: 2004-03-02 08:00:00
    // becomes 3/2/2004 8:00, with the seconds dropped.
    void a_fee_prints_with_thousands_and_two_decimals() {
        Layout l;
        l.detail.height = 315;
        l.detail.add(field("sfzj", "sfzj", {4819, 0, 1559, 283}, kSong, Align::Right, "#,##0.00"));
        l.detail.add(field("sjrq", "sjrq", {6520, 0, 2409, 283}, kSong, Align::Left, "m/d/yyyy h:mm"));
        Designer d(l);
        d.set_rows(RowSet({"sfzj", "sjrq"}, {{1234.5, "2004-03-12 10:05:00"}, {"88", "2004-03-02 08:00:00"}}));
        QCOMPARE(test::squeezed_lines(render(d).value(0)),
                 (QStringList{"1,234.50 3/12/2004 10:05", "88.00 3/2/2004 8:00"}));
    }

    // The fonts draw many ideographs with a radical's glyph; the saved text must still be the
    // ideographs printed (白蛋白, not ⽩蛋⽩), read straight from pdftotext.
    void saved_text_is_the_printed_characters_data() {
        QTest::addColumn<QString>("face");
        QTest::addColumn<bool>("bold");
        QTest::newRow("宋体") << "宋体" << false;
        QTest::newRow("宋体 bold") << "宋体" << true;
        QTest::newRow("黑体") << "黑体" << false;
        QTest::newRow("黑体 bold") << "黑体" << true;
    }
    // Runs pdftotext itself and does not use the shared render step, so that what is compared is
    // the tool's own output. The label is one line wide enough for the whole sample, as a line
    // break within it would make the search fail.
    void saved_text_is_the_printed_characters() {
        QFETCH(QString, face);
        QFETCH(bool, bold);
        const QString text = "白蛋白 项目 血清 女 总胆红素 长 高 页 日 月 见 门 走 里 身 龙";
        Layout l;
        l.page_header.height = 600;
        l.page_header.add(label("L_BT", text, {567, 0, 9000, 450}, font(face, 12, bold)));
        Designer d(l);
        const QString path = dir_.filePath(QString("raw%1.pdf").arg(++files_));
        QVERIFY(d.render_pdf(path));
        QProcess p;
        p.start(QStandardPaths::findExecutable("pdftotext"), {"-enc", "UTF-8", path, "-"});
        QVERIFY(p.waitForFinished(test::kWait));
        const QString raw = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(raw.contains(text), qPrintable(raw));
        // This range covers the two Unicode blocks of CJK radicals. 白 is U+767D, while the radical
        // that looks the same is U+2F69 and lies inside it. Searching for the sample is not
        // enough, because a radical elsewhere in the output would go unnoticed.
        for (const uint c : raw.toUcs4()) QVERIFY2(c < 0x2E80 || c > 0x2FDF, qPrintable(raw));
    }

    // A name is made of caption, subject and day. Without a subject two copies from one day would
    // get the same name, so the time to the second is added: 09:30:05 gives 20240312-093005.
    // Characters that don't fit a file name turn into "-", and spaces around the subject are
    // dropped.
    void a_saved_copy_is_proposed_by_caption_subject_and_day_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("name");
        QTest::newRow("a sheet") << "血凝检验报告单" << "XN0403120001" << "血凝检验报告单_XN0403120001_20240312.pdf";
        QTest::newRow("a period") << "医师统计" << "2024-03-01-2024-03-31" << "医师统计_2024-03-01-2024-03-31_20240312.pdf";
        QTest::newRow("nothing of its own: to the second") << "病人查询" << "" << "病人查询_20240312-093005.pdf";
        QTest::newRow("unfit characters") << "抗\"O\"检验" << " A/B:1 " << "抗-O-检验_A-B-1_20240312.pdf";
    }
    void a_saved_copy_is_proposed_by_caption_subject_and_day() {
        QFETCH(QString, caption);
        QFETCH(QString, subject);
        QFETCH(QString, name);
        Document doc;
        doc.caption = caption;
        doc.subject = subject;
        // Made before the path is asked for, so that the documents folder is looked up in the
        // temporary home. Its destructor restores the environment even when the comparison returns
        // early.
        const Home home(true);
        QCOMPARE(proposed_pdf_path(doc, QDateTime(QDate(2024, 3, 12), QTime(9, 30, 5))),
                 QDir(home.dir.path()).filePath("Documents/" + name));
    }

    // The print dialog refuses a file in a folder that is not there: the documents folder is
    // proposed only where it exists, else the home folder.
    void a_saved_copy_is_proposed_in_a_folder_that_exists_data() {
        QTest::addColumn<bool>("documents");
        QTest::addColumn<QString>("folder");
        QTest::newRow("a documents folder") << true << "Documents";
        // An empty folder stands for the home folder itself in the expected path below.
        QTest::newRow("no documents folder: home") << false << "";
    }
    void a_saved_copy_is_proposed_in_a_folder_that_exists() {
        QFETCH(bool, documents);
        QFETCH(QString, folder);
        const Home home(documents);
        Document doc;
        doc.caption = "血凝检验报告单";
        doc.subject = "XN0403120001";
        const QString path = proposed_pdf_path(doc, QDateTime(QDate(2024, 3, 12), QTime(9, 30, 5)));
        const QFileInfo proposed(path);
        QCOMPARE(proposed.absolutePath(), QFileInfo(QDir(home.dir.path()).filePath(folder)).absoluteFilePath());
        QVERIFY(proposed.dir().exists());
        // What the print dialog then writes lands there.
        QCOMPARE(write_pdf(Designer(Layout{}).run(), path), true);
        QVERIFY(QFileInfo::exists(path));
    }

    // The preview opens at the page's width, and its print dialog proposes the sheet's own file
    // while a real printer, where there is one, stays chosen.
    void the_preview_opens_at_page_width_proposing_its_file() {
        Layout l;
        l.caption = "血凝检验报告单";
        l.detail.height = 315;
        l.detail.add(field("jydh", "jydh", {567, 0, 2000, 283}, kSong));
        Designer d(l);
        d.set_rows(RowSet({"jydh"}, {{"XN0403120001"}}));
        const Document doc = d.run();
        // The test sets no subject; the document gets it from its rows, as the jydh of the only
        // row.
        QCOMPARE(doc.subject, QString("XN0403120001"));
        // Declared before the dialog and so destroyed after it: the dialog works on this printer
        // and doesn't own it.
        QPrinter printer(QPrinter::HighResolution);
        const std::unique_ptr<QPrintPreviewDialog> dialog = make_preview_dialog(doc, printer);
        const QPrintPreviewWidget* preview = dialog->findChild<QPrintPreviewWidget*>();
        QVERIFY(preview);
        QCOMPARE(preview->zoomMode(), QPrintPreviewWidget::FitToWidth);
        // The two paths are made at different moments, yet they agree: with a subject the name
        // holds only the day and not the time.
        QCOMPARE(printer.outputFileName(), proposed_pdf_path(doc, QDateTime::currentDateTime()));
        // Giving a QPrinter a file name that ends in .pdf also switches it to PDF output. The
        // format therefore has to be set back afterwards, or a real printer would no longer be the
        // one chosen.
        if (!QPrinterInfo::availablePrinters().isEmpty()) QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
    }

    // The preview opens over the main window at its size, whichever window printed; with no main
    // window, over the screen's available area.
    void the_preview_opens_at_the_main_windows_size_data() {
        QTest::addColumn<QString>("printer");
        QTest::newRow("the main window") << "main";
        QTest::newRow("a window of its own") << "work";
        QTest::newRow("no main window") << "none";
    }
    void the_preview_opens_at_the_main_windows_size() {
        QFETCH(QString, printer);
        QMainWindow main;
        // The main window and the work window differ in both place and size, so a preview that
        // opened over the wrong one can't pass by chance.
        main.setGeometry(40, 30, 1100, 760);
        QWidget work;
        work.setGeometry(200, 150, 500, 400);
        // In the last case the main window exists but is never shown, and it must then count as
        // absent.
        if (printer != "none") {
            main.show();
            QVERIFY(QTest::qWaitForWindowExposed(&main, test::kWait));
        }
        work.show();
        QVERIFY(QTest::qWaitForWindowExposed(&work, test::kWait));
        const Document doc = Designer(Layout{}).run();
        QPrinter target(QPrinter::HighResolution);
        const std::unique_ptr<QPrintPreviewDialog> dialog =
            make_preview_dialog(doc, target, printer == "main" ? static_cast<QWidget*>(&main) : &work);
        // Compared with the geometry the window reports and not with the 1100 by 760 asked for, as
        // a window manager may have changed it while the window was being shown.
        const QRect expected = printer == "none" ? work.screen()->availableGeometry() : main.geometry();
        QCOMPARE(dialog->geometry(), expected);
    }

    // At 9.75 points a character is 195 twips wide. Ten take 1950 of the 2000 and an eleventh
    // would need 2145, so the line breaks after ten. Three lines need at least 585 twips and the
    // box has 450, so the last five characters must be left out and not run over what lies below.
    void wrapped_text_stays_in_its_box() {
        Layout l;
        l.page_header.height = 600;
        // Ten characters of 9.75 pt fill a line of 2000 twips; the box holds two lines.
        l.page_header.add(label("Ls_YY", "一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯辰", {567, 0, 2000, 450},
                                font("宋体", 9.75))
                              .wrapped());
        Designer d(l);
        QCOMPARE(test::squeezed_lines(render(d).value(0)), (QStringList{"一二三四五六七八九十", "甲乙丙丁戊己庚辛壬癸"}));
    }
};

// A full QApplication is needed here as well, because the preview tests create windows and wait
// for them to appear on a screen.
QTEST_MAIN(TestReportPdf)
#include "tst_report_pdf.moc"

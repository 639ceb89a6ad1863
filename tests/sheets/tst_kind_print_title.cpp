#include "app/window_catalogue.h"
#include "common/date_text.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/preview.h"
#include "reports/register_reports.h"
#include "other_station.h"
#include "session_fixture.h"
#include "ui_driver.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QtTest>

using namespace vellidor;

namespace {

const QString kChemistryTitle = QStringLiteral("临床化学检验报告单");

// A user-defined kind's sheet window, the query that reprints its sheets, and their tables.
struct Member {
    QString sheet;
    QString query;
    QString header;
    QString rows;
    QString kinds;
    QString prefix;
};

const Member kMembers[] = {
    {"SH_ZdY_Jy_DjB", "SH_ZDyjY_CX", "qt_zdy_h", "qt_zdy_b", "SH_ZdY_XMSZ_H", "ZB"},
    {"MY_XDY_JY_DJB", "MY_ZdYjY_CX", "MY_Zdy_JYH", "MY_Zdy_JYB", "MY_Zdy_XmSZ_H", "ZM"},
};

const Member& member(const QString& sheet) {
    for (const Member& m : kMembers)
        if (m.sheet == sheet) return m;
    qFatal("no member %s", qPrintable(sheet));
}

QString today_at(int hour) { return stored_date_time_text(QDateTime(QDate::currentDate(), QTime(hour, 0))); }

QString printed_title() { return report::seam::shown().last().document.pages.first().text_of("L_BT"); }

}  // namespace

// The title heading the print of a user-defined kind's sheet is the kind's report title, looked
// up once the same way in every window that prints the sheet, for the kind the sheet read names.
class TstKindPrintTitle : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    // Today's sheet of 张三 under the kind named kind, with two results.
    void store_sheet(const Member& m, const QString& kind) {
        const QString jydh = m.prefix + QDate::currentDate().toString("yyMMdd") + "0001";
        f.exec(QString("INSERT INTO %1 (jydh, jyxm_ms, hzxm, bgrq) VALUES (?, ?, '张三', ?)").arg(m.header),
               {jydh, kind, today_at(8)});
        for (int xc = 1; xc <= 2; ++xc)
            f.exec(QString("INSERT INTO %1 (jydh, xc, jyxm, cdz) VALUES (?, ?, ?, '5')").arg(m.rows),
                   {jydh, xc, QString("项目%1").arg(xc)});
    }
    // The title the sheet's own window prints, then the one its query prints.
    QStringList titles_printed(const Member& m) {
        QStringList titles;
        QWidget* sheet = test::open(m.sheet);
        test::click(sheet, "CmdPrint");
        if (report::seam::shown().size() == 1) titles << printed_title();
        QWidget* query = test::open(m.query);
        test::find<QDateEdit>(query, "DTP_AS")->setDate(QDate::currentDate());
        test::find<QDateEdit>(query, "DTP_Ae")->setDate(QDate::currentDate());
        test::click(query, "CMd_SEARch");
        test::click(query, "CmdPrint");
        if (report::seam::shown().size() == 2) titles << printed_title();
        return titles;
    }

private slots:
    void initTestCase() {
        app::register_all_windows();
        reports::register_report_designers();
    }
    void init() {
        f.start();
        test::grant_every_right();
        report::seam::clear();
    }
    void cleanup() { f.finish(); }

    void every_window_prints_the_kind_title_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QVariantList>("kinds");  // xmbh, xmmc, btmc of each kind, in the order stored
        QTest::addColumn<QString>("title");
        const QString kind = QStringLiteral("肝纤维化");
        for (const Member& m : kMembers) {
            const auto row = [&](const char* name, const QVariantList& kinds, const QString& title) {
                QTest::addRow("%s, %s", qPrintable(m.sheet), name) << m.sheet << kinds << title;
            };
            row("its title", {"K1", kind, "肝纤维化检验报告单"}, "肝纤维化检验报告单");
            row("an empty title", {"K1", kind, ""}, kChemistryTitle);
            row("a title of blanks", {"K1", kind, "   "}, kChemistryTitle);
            row("no title", {"K1", kind, QVariant()}, kChemistryTitle);
            row("no kind of the name", {"K1", "肝纤维化四项", "肝纤维化检验报告单"}, kChemistryTitle);
            // Two kinds under one name: the first by code, whichever the file gives first.
            row("two kinds of the name", {"K2", kind, "第二个标题", "K1", kind, "第一个标题"}, "第一个标题");
        }
    }
    void every_window_prints_the_kind_title() {
        QFETCH(QString, sheet);
        QFETCH(QVariantList, kinds);
        QFETCH(QString, title);
        const Member& m = member(sheet);
        for (int k = 0; k < kinds.size(); k += 3)
            f.exec(QString("INSERT INTO %1 (xmbh, xmmc, btmc) VALUES (?, ?, ?)").arg(m.kinds), kinds.mid(k, 3));
        store_sheet(m, "肝纤维化");
        QCOMPARE(titles_printed(m), QStringList({title, title}));
    }

    void the_title_is_that_of_the_kind_read_data() {
        QTest::addColumn<QString>("sheet");
        for (const Member& m : kMembers) QTest::newRow(qPrintable(m.sheet)) << m.sheet;
    }
    // Another station names the sheet's kind anew as 打印 begins its read, after the window showed
    // the sheet: the sheet printed is the one stored then, under its kind's title.
    void the_title_is_that_of_the_kind_read() {
        QFETCH(QString, sheet);
        const Member& m = member(sheet);
        f.exec(QString("INSERT INTO %1 (xmbh, xmmc, btmc) VALUES ('K1', '甲类', '甲类报告单'), ('K2', '乙类', '乙类报告单')")
                   .arg(m.kinds));
        store_sheet(m, "甲类");
        QWidget* w = test::open(m.sheet);
        QCOMPARE(test::find<QLineEdit>(w, "Text1_1")->text(), QString("张三"));
        test::OtherStation other(f.database_path());
        const auto save = [&] { other.exec(QString("UPDATE %1 SET jyxm_ms = '乙类'").arg(m.header)); };
        QVERIFY(test::with_change_as_a_transaction_begins(save, [w] { test::click(w, "CmdPrint"); }));
        QCOMPARE(report::seam::shown().size(), 1);
        QCOMPARE(printed_title(), QString("乙类报告单"));
    }
};

QTEST_MAIN(TstKindPrintTitle)
#include "tst_kind_print_title.moc"

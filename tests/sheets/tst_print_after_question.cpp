#include "app/window_catalogue.h"
#include "common/date_text.h"
#include "common/hbv_interpretation.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/preview.h"
#include "reports/register_reports.h"
#include "other_station.h"
#include "session_fixture.h"
#include "ui_driver.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

using namespace vellidor;
using dialogs::Answer;

namespace {

const QString kChanged = QStringLiteral("记录已被其他用户修改或删除，已重新读取。");
const QString kNegative = QStringLiteral("阴性（－）");
const QString kPositive = QStringLiteral("阳性（＋）");
const QString kNumber = QStringLiteral("GA0403120001");

// A window that asks "是否打印临床意义？ " before it prints a hepatitis sheet, and the sheet's tables.
struct Window {
    QString name;
    QString header;
    QString rows;
    QString display_name;
    bool record_query = false;  // 检验记录查询修改: it finds the sheet by a search, and never marks it
};

const Window kWindows[] = {
    {"GY_ygwx_JYdj", "gy_ygwx_h", "gy_ygwx_b", "乙肝五项检验"},
    {"GY_GYXL_jydj", "gy_xljy_h", "gy_xljy_b", "肝炎系列检验"},
    {"ZH_JYjL_CXxG", "gy_ygwx_h", "gy_ygwx_b", "乙肝五项检验", true},
};

const Window& window_named(const QString& name) {
    for (const Window& w : kWindows)
        if (w.name == name) return w;
    qFatal("no window %s", qPrintable(name));
}

// 张三's results (大三阳), those of the sheet corrected elsewhere, and 王五's.
const QStringList kRead{kPositive, kNegative, kPositive, kPositive, kNegative};
const QStringList kCorrected{kNegative, kNegative, kPositive, kPositive, kNegative};
const QStringList kOther{kNegative, kPositive, kNegative, kNegative, kNegative};

QString today_at(int hour) { return stored_date_time_text(QDateTime(QDate::currentDate(), QTime(hour, 0))); }

}  // namespace

// 打印 on a hepatitis sheet asks whether to print the clinical meaning; whatever another station
// does while the question waits, what is laid out and previewed is the sheet read, as the file
// holds it once the question is answered, or nothing: the user is told, and no other sheet is ever
// marked printed, nor a sheet changed while its preview shows.
class TstPrintAfterQuestion : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    // A sheet of today: its header and its five results, under the number.
    static void store_sheet(const std::function<void(const QString&, const QVariantList&)>& exec, const Window& w,
                            const QString& patient, const QStringList& results) {
        exec(QString("INSERT INTO %1 (jydh, jyxm_ms, hzxm, nl, sy, xb, bmmc, sjys, bch, bgrq) "
                     "VALUES (?, ?, ?, '45', '岁', '男', '内科', '李医生', '床12', ?)")
                 .arg(w.header),
             {kNumber, w.display_name, patient, today_at(8)});
        for (int xc = 1; xc <= results.size(); ++xc)
            exec(QString("INSERT INTO %1 (jydh, xc, jyxm, bsfh, cdz) VALUES (?, ?, ?, ?, ?)").arg(w.rows),
                 {kNumber, xc, QString("标志物%1").arg(xc), QString("M%1").arg(xc), results.at(xc - 1)});
    }

    QWidget* open_on_the_sheet(const Window& w) {
        QWidget* window = test::open(w.name);
        if (w.record_query) {
            test::type(test::find<QComboBox>(window, "A_Hzxm"), "张三");
            test::click(window, "CMd_SEARch");
        }
        return window;
    }

    static QLineEdit* name_box(QWidget* w) { return test::find<QLineEdit>(w, "Text1_1"); }
    static const report::Page& previewed() { return report::seam::shown().last().document.pages.first(); }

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

    void print_lays_out_the_sheet_read_once_the_question_is_answered_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("during_preview");  // else while the question waits
        QTest::addColumn<bool>("yes");
        for (const Window& w : kWindows)
            for (const char* elsewhere : {"replaced", "corrected", "unchanged"})
                for (const bool yes : {false, true})
                    QTest::addRow("%s, %s while the question waits, %s", qPrintable(w.name), elsewhere, yes ? "是" : "否")
                        << w.name << QString(elsewhere) << false << yes;
        // The sheet windows mark the sheet printed once its preview has closed (the record query
        // never does): another station acts while the preview shows.
        for (const Window& w : kWindows)
            for (const char* elsewhere : {"replaced", "corrected"})
                if (!w.record_query)
                    QTest::addRow("%s, %s while the preview shows", qPrintable(w.name), elsewhere)
                        << w.name << QString(elsewhere) << true << false;
    }
    // replaced: another station deletes 张三's sheet and stores 王五's under its number, in the same
    // second (it takes the header's rowid too); corrected: it corrects 张三's name and a result.
    // While the preview shows, the sheet read is what was previewed, and its printed mark is
    // refused: the user is told so under 打印, and the day's sheets are read again.
    void print_lays_out_the_sheet_read_once_the_question_is_answered() {
        QFETCH(QString, window);
        QFETCH(QString, elsewhere);
        QFETCH(bool, during_preview);
        QFETCH(bool, yes);
        const Window& w = window_named(window);
        store_sheet([this](const QString& sql, const QVariantList& p) { f.exec(sql, p); }, w, "张三", kRead);
        QWidget* shown = open_on_the_sheet(w);
        QCOMPARE(name_box(shown)->text(), QString("张三"));

        test::OtherStation other(f.database_path());
        const QStringList rowid = other.rows(QString("SELECT rowid FROM %1").arg(w.header));
        // The sheets' tables as the other station leaves them (the record query brings its copies
        // up to date as it reads its list again).
        const auto sheets = [&] {
            return other.rows(QString("SELECT * FROM %1 ORDER BY rowid").arg(w.header)) +
                   other.rows(QString("SELECT * FROM %1 ORDER BY rowid").arg(w.rows));
        };
        QStringList file;
        const auto change = [&] {
            if (elsewhere == "replaced") {
                other.exec(QString("DELETE FROM %1 WHERE jydh = ?").arg(w.rows), {kNumber});
                other.exec(QString("DELETE FROM %1 WHERE jydh = ?").arg(w.header), {kNumber});
                other.exec("DELETE FROM hz_sftj_rpt WHERE jydh = ?", {kNumber});
                store_sheet([&](const QString& sql, const QVariantList& p) { other.exec(sql, p); }, w, "王五", kOther);
            } else if (elsewhere == "corrected") {
                other.exec(QString("UPDATE %1 SET hzxm = '张叁' WHERE jydh = ?").arg(w.header), {kNumber});
                other.exec(QString("UPDATE %1 SET cdz = ? WHERE jydh = ? AND xc = 1").arg(w.rows), {kNegative, kNumber});
            }
            file = sheets();
        };
        dialogs::seam::answer_with([&](const dialogs::seam::Shown& question) {
            if (question.text != kHbvInterpretationQuestion) return Answer::No;
            if (!during_preview) change();
            return yes ? Answer::Yes : Answer::No;
        });
        if (during_preview)
            QVERIFY(test::with_change_elsewhere(true, change, [shown] { test::click(shown, "CmdPrint"); }));
        else
            test::click(shown, "CmdPrint");  // the answer to the question makes the change

        QCOMPARE(test::messages().first().text, kHbvInterpretationQuestion);
        const QString marks = QString("SELECT hzxm || '|' || coalesce(prt, '') FROM %1").arg(w.header);
        if (during_preview) {
            // 张三's sheet as read was previewed; nothing is marked, neither it nor another sheet.
            QCOMPARE(report::seam::shown().size(), 1);
            QCOMPARE(previewed().text_of("F_hzxm"), QString("张三"));
            QCOMPARE(previewed().texts_of("Field29"), kRead);
            QCOMPARE(test::messages().size(), 2);
            QCOMPARE(test::last_message(), QString("打印\n记录已被其他用户修改或删除，没有标记为已印，已重新读取。"));
            QCOMPARE(sheets(), file);
            const QString now = elsewhere == "replaced" ? "王五" : "张叁";
            QCOMPARE(other.rows(marks), QStringList{now + "|"});
            // The day's sheets read again: the sheet shown is the one stored, if any.
            QVERIFY(name_box(shown)->text() != "张三");
            return;
        }
        if (elsewhere == "replaced") {
            QCOMPARE(other.rows(QString("SELECT rowid FROM %1").arg(w.header)), rowid);
            QVERIFY(report::seam::shown().isEmpty());
            QCOMPARE(test::messages().size(), 2);
            QVERIFY2(test::last_message().contains(kChanged), qPrintable(test::last_message()));
            // Nothing written: 王五's sheet is not marked printed.
            QCOMPARE(sheets(), file);
            QCOMPARE(other.rows(marks), QStringList{"王五|"});
            QVERIFY(name_box(shown)->text() != "张三");
            return;
        }
        const bool corrected = elsewhere == "corrected";
        const QStringList results = corrected ? kCorrected : kRead;
        const QString name = corrected ? "张叁" : "张三";
        QCOMPARE(test::messages().size(), 1);
        QCOMPARE(report::seam::shown().size(), 1);
        QCOMPARE(previewed().text_of("F_hzxm"), name);
        QCOMPARE(previewed().texts_of("Field29"), results);
        QCOMPARE(previewed().text_of("Ls_YY"), yes ? interpret_hbv_five_items(results) : QString(" "));
        QCOMPARE(name_box(shown)->text(), name);
        QCOMPARE(other.rows(marks), QStringList{name + "|" + (w.record_query ? "" : "已印")});
    }
};

QTEST_MAIN(TstPrintAfterQuestion)
#include "tst_print_after_question.moc"

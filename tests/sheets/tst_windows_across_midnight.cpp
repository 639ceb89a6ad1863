// A window of records listed by day (every result sheet and register) opened before midnight and
// used after it, the program's clock moved across midnight while it is open: a record saved in it,
// before midnight or after, is the record it shows whatever the clock did meanwhile. 修改 and 确认
// correct it in place, 打印 prints and marks it, 删除 deletes it: it is never taken for a record
// deleted at another station, nor stored a second time. Another station's program, in a process
// of its own with its clock past midnight too, enters and deletes records meanwhile: what it
// really deleted is still told as deleted.

#include "day_list_members.h"
#include "new_records.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/preview.h"
#include "reports/register_reports.h"
#include "session_fixture.h"
#include "sheets/day_list_record_window.h"
#include "sheets/register_catalogue.h"
#include "sheets/window_registration.h"
#include "station_program.h"
#include "test_clock.h"
#include "ui_driver.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QtTest>

using namespace vellidor;
using sheets::DayListRecordWindow;
using test::DayListMember;

namespace {

// The last day of a year, so that the day, the month and the year all turn at midnight.
const QDate kBefore(2023, 12, 31);
const QDate kAfter(2024, 1, 1);
const QDateTime kOpened(kBefore, QTime(23, 59, 20));
const QDateTime kLateEvening(kBefore, QTime(23, 59, 40));
const QDateTime kPastMidnight(kAfter, QTime(0, 0, 30));

const QString kDeleteQuestion = QStringLiteral("是否真的删除当前记录 ？");
const QString kNotFound = QStringLiteral("没有找到相应记录。");

// When the record is begun (新增) and when it is saved (确认), as against midnight; or both on a
// day after the one the user picked in the window.
enum class Moment { BothBefore, BegunBeforeSavedAfter, BothAfter, AfterTheDayPicked };

// The period a new record's number names: its day, or its month where the register numbers by month.
QString period_text(const QString& window, const QDate& day) {
    for (const sheets::RegisterSpec& r : sheets::register_catalogue())
        if (r.window == window && r.numbering == sheets::RegisterNumbering::Monthly) return day.toString("yyMM");
    return day.toString("yyMMdd");
}

QLineEdit* box(QWidget* w, int index) { return test::find<QLineEdit>(w, QStringLiteral("Text1_%1").arg(index)); }

}  // namespace

class TestWindowsAcrossMidnight : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    // The records of the window's table: number, patient and printed mark, by number.
    QStringList stored(const DayListMember& m) {
        return f.column(QString("SELECT jydh || '|' || hzxm || '|' || coalesce(prt, '') FROM %1 ORDER BY jydh").arg(m.table));
    }
    // The result rows stored under a number, where the window has rows.
    QString rows_under(const DayListMember& m, const QString& number) {
        if (m.rows.isEmpty()) return {};
        return f.scalar(QString("SELECT count(*) FROM %1 WHERE jydh = ?").arg(m.rows), {number});
    }
    // What the user sees of the record current: its number, its name and its printed mark in the
    // boxes, the list's entry marked.
    static QStringList shown(DayListRecordWindow* w) {
        return {box(w, 0)->text(), box(w, 1)->text(), box(w, 7)->text(), test::current_text(w->day_list(), 0)};
    }
    static QDate picked(DayListRecordWindow* w) { return test::find<QDateEdit>(w, "DTPicker1")->date(); }
    // 确认 as its user presses it; true when it said nothing and the window browses again.
    static bool confirmed(DayListRecordWindow* w) {
        const qsizetype said = test::messages().size();
        test::click(w, "CmdOK");
        return test::messages().size() == said && !w->in_edit_mode();
    }
    static QString said_since(qsizetype said) {
        QStringList out;
        for (const auto& m : test::messages().mid(said)) out << m.text;
        return out.join(" / ");
    }

private slots:
    void initTestCase() {
        sheets::register_sheet_windows();
        reports::register_report_designers();
    }
    void init() {
        f.start();
        report::seam::clear();
        test::seed_for_new_records([this](const QString& sql, const QVariantList& params) { f.exec(sql, params); });
    }
    void cleanup() { f.finish(); }

    void a_record_saved_across_midnight_is_the_record_shown_data() {
        test::add_member_columns();
        QTest::addColumn<Moment>("moment");
        const std::pair<const char*, Moment> moments[] = {{"saved before midnight", Moment::BothBefore},
                                                          {"begun before, saved after", Moment::BegunBeforeSavedAfter},
                                                          {"saved after midnight", Moment::BothAfter},
                                                          {"saved while the day before is picked", Moment::AfterTheDayPicked}};
        for (const DayListMember& m : test::day_list_windows())
            for (const auto& [name, moment] : moments)
                QTest::addRow("%s, %s", qPrintable(m.window), name) << m.window << m.table << m.prefix << m.rows << moment;
    }
    // The window opened at 23:59:20 of the year's last day lists that day. A record is begun and
    // saved before midnight, or begun before it and saved after it, or both after it; past
    // midnight it is corrected (修改, 确认), printed (打印) and deleted (删除): each acts on that
    // one record, in place, with nothing said but 删除's question; the window shows it throughout,
    // its day picked and its entry marked in the list, until 删除 takes it. So too where the window,
    // opened past midnight, lists the day before, picked by the user.
    void a_record_saved_across_midnight_is_the_record_shown() {
        const DayListMember m = test::fetched_member();
        QFETCH(Moment, moment);
        const bool after = moment == Moment::BothAfter || moment == Moment::AfterTheDayPicked;
        test::TestClock clock(moment == Moment::AfterTheDayPicked ? kPastMidnight : kOpened);
        auto* w = test::open<DayListRecordWindow>(m.window);
        if (moment == Moment::AfterTheDayPicked) test::find<QDateEdit>(w, "DTPicker1")->setDate(kBefore);
        QCOMPARE(picked(w), kBefore);

        clock.set(after ? kPastMidnight : kLateEvening);
        test::begin_new_record(w, m.window, "张三");
        const QString number = box(w, 0)->text();
        const QDate day = after ? kAfter : kBefore;
        QVERIFY2(number.startsWith(m.prefix + period_text(m.window, day)), qPrintable(number));
        if (moment == Moment::BegunBeforeSavedAfter) clock.set(kPastMidnight);
        const qsizetype said = test::messages().size();
        QVERIFY2(confirmed(w), qPrintable(said_since(said)));
        clock.set(kPastMidnight);
        QCOMPARE(stored(m), QStringList{number + "|张三|"});
        const QString rows = rows_under(m, number);
        QCOMPARE(shown(w), QStringList({number, "张三", "", number}));

        // Corrected in place: one record, the corrected name, its rows as they were.
        test::click(w, "Cmdedit");
        QVERIFY(w->in_edit_mode());
        test::type(box(w, 1), "张三丰");
        QVERIFY2(confirmed(w), qPrintable(said_since(said)));
        QCOMPARE(stored(m), QStringList{number + "|张三丰|"});
        QCOMPARE(rows_under(m, number), rows);
        QCOMPARE(shown(w), QStringList({number, "张三丰", "", number}));

        // Printed and marked.
        test::click(w, "CmdPrint");
        QCOMPARE(report::seam::shown().size(), 1);
        QCOMPARE(stored(m), QStringList{number + "|张三丰|已印"});
        QCOMPARE(shown(w), QStringList({number, "张三丰", "已印", number}));
        // Listed among the records of its own day.
        QCOMPARE(picked(w), day);

        // Deleted, with its rows.
        const qsizetype asked = test::messages().size();
        test::answer_next_message(dialogs::Answer::Yes);
        test::click(w, "Cmddelete");
        QCOMPARE(said_since(asked), kDeleteQuestion);
        QCOMPARE(stored(m), QStringList());
        if (!m.rows.isEmpty()) QCOMPARE(rows_under(m, number), QString("0"));
        QCOMPARE(test::row_count(w->day_list()), 0);
    }

    void another_station_past_midnight_data() {
        test::add_member_columns();
        for (const DayListMember& m : test::day_list_kinds())
            QTest::newRow(qPrintable(m.window)) << m.window << m.table << m.prefix << m.rows;
    }
    // The window open since 23:59:20; past midnight another station's program enters a record
    // through its own window, and this station then enters one, corrects and prints it: the window
    // shows the new day's records, the other station's with its own, and its own record corrected
    // in place. The other station's program then deletes it with its 删除: 修改 and 确认 here say
    // so (a real deletion is still told), 取消 leaves it deleted, and 查询 of its number says it is
    // not there; 查询 of the other station's number finds that record, and 删除 here deletes it.
    void another_station_past_midnight() {
        const DayListMember m = test::fetched_member();
        test::TestClock clock(kOpened);
        auto* w = test::open<DayListRecordWindow>(m.window);
        clock.set(kPastMidnight);
        const QStringList station_clock{"--clock", QDateTime(kAfter, QTime(0, 0, 10)).toString(Qt::ISODate)};

        test::StationProgram entering(station_clock + QStringList{"enter-record", f.database_path(), m.window, "王五"});
        const QString entered = entering.next_line();
        QVERIFY2(entered.startsWith("saved "), qPrintable(entered));
        QCOMPARE(entering.finish(), 0);
        const QString theirs = entered.mid(6);

        test::begin_new_record(w, m.window, "张三");
        const qsizetype said = test::messages().size();
        QVERIFY2(confirmed(w), qPrintable(said_since(said)));
        const QString ours = box(w, 0)->text();
        QVERIFY(ours != theirs);
        test::click(w, "Cmdedit");
        test::type(box(w, 1), "张三丰");
        QVERIFY2(confirmed(w), qPrintable(said_since(said)));
        test::click(w, "CmdPrint");
        QCOMPARE(report::seam::shown().size(), 1);
        QStringList both{theirs + "|王五|", ours + "|张三丰|已印"};
        both.sort();
        QCOMPARE(stored(m), both);
        QStringList listed{theirs, ours};
        listed.sort();
        QCOMPARE(test::column_of(w->day_list(), 0), listed);
        QCOMPARE(shown(w), QStringList({ours, "张三丰", "已印", ours}));
        QCOMPARE(picked(w), kAfter);

        test::StationProgram deleting(station_clock + QStringList{"delete-record", f.database_path(), m.window, ours});
        QCOMPARE(deleting.next_line(), QString("deleted"));
        QCOMPARE(deleting.finish(), 0);
        QCOMPARE(stored(m), QStringList{theirs + "|王五|"});

        test::click(w, "Cmdedit");
        test::type(box(w, 1), "张三");
        const qsizetype refused = test::messages().size();
        test::click(w, "CmdOK");
        QCOMPARE(said_since(refused),
                 QString("检验单号 %1 已在其他工作站被删除；再按确认将其作为新记录存入，按取消则放弃。").arg(ours));
        test::click(w, "Cmdcancel");
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(stored(m), QStringList{theirs + "|王五|"});

        test::answer_next_input(ours);
        test::click(w, "CmdFind");
        QCOMPARE(test::last_message(), kNotFound);
        QCOMPARE(box(w, 0)->text(), QString());
        const qsizetype found = test::messages().size();
        test::answer_next_input(theirs);
        test::click(w, "CmdFind");
        QCOMPARE(test::messages().size(), found);
        QCOMPARE(shown(w), QStringList({theirs, "王五", "", theirs}));
        test::answer_next_message(dialogs::Answer::Yes);
        test::click(w, "Cmddelete");
        QCOMPARE(test::last_message(), kDeleteQuestion);
        QCOMPARE(stored(m), QStringList());
    }
};

QTEST_MAIN(TestWindowsAcrossMidnight)
#include "tst_windows_across_midnight.moc"

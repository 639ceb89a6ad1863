#include "day_list_members.h"
#include "other_station.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/report/preview.h"
#include "reports/register_reports.h"
#include "session_fixture.h"
#include "sheets/day_list_record_window.h"
#include "sheets/window_registration.h"
#include "ui_driver.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QtTest>

using namespace vellidor;
using sheets::DayListRecordWindow;
using test::DayListMember;
using test::today_number;

namespace {

const QString kNoRecord = QStringLiteral("没有当前记录");
const QString kNotFound = QStringLiteral("没有找到相应记录。");
const QString kDeleteQuestion = QStringLiteral("是否真的删除当前记录 ？");

// Today's patients, 1 to 3 entered here, 4 and 5 by another station: 李四, 张三, 赵六; 阿明, who
// sorts before them all, and 张四, who sorts right after 张三. Their numbers sort as their names do,
// so that a day listed by number and a day listed by name list them alike.
const QStringList kPatients{"李四", "张三", "赵六", "阿明", "张四"};
int number_of(int patient) { return QList<int>{2, 4, 6, 1, 5}.at(patient - 1); }

}  // namespace

// The day list of every result sheet and register window when no record is current (the record
// shown deleted elsewhere) and after a 删除, another station entering and deleting records
// meanwhile: 修改 and 删除 with no record say so at once; 查询 finds a number whatever the list
// holds and says when it is not there; a 删除 moves on to the record that followed the deleted one
// in the list as it now stands, or to the first where it was the last.
class TestDayListMoves : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    // Records 1 to count of kPatients, entered here.
    void enter_records(const DayListMember& m, int count) {
        const auto here = [&](const QString& sql, const QVariantList& params) { f.exec(sql, params); };
        for (int p = 1; p <= count; ++p) test::enter_record(here, m, number_of(p), kPatients[p - 1]);
    }
    // What the user sees of the record current: its number and name in the boxes, the list's entry
    // marked, and for a sheet its results under it.
    static QStringList shown(DayListRecordWindow* w, const DayListMember& m) {
        QStringList out{test::find<QLineEdit>(w, "Text1_0")->text(), test::find<QLineEdit>(w, "Text1_1")->text(),
                        test::current_text(w->day_list(), 0)};
        if (m.rows.isEmpty()) return out;
        db::Recordset& rows = w->findChild<DataControl*>("Adodc_Body_General")->recordset();
        QStringList results;
        for (int r = 0; rows.is_open() && r < rows.record_count(); ++r)
            results << rows.value_at(r, rows.field_index("cdz")).toString();
        return out << results.join(',');
    }
    static QString number(const DayListMember& m, int patient) { return today_number(m.prefix, number_of(patient)); }
    // What the user is to see of the patient's record (none where patient is 0).
    static QStringList record(const DayListMember& m, int patient) {
        if (!patient) return m.rows.isEmpty() ? QStringList{"", "", "-"} : QStringList{"", "", "-", ""};
        const int n = number_of(patient);
        QStringList out{number(m, patient), kPatients[patient - 1], number(m, patient)};
        if (!m.rows.isEmpty()) out << QString("%1,%2").arg(10 * n + 1).arg(10 * n + 2);
        return out;
    }
    static void select(DayListRecordWindow* w, const DayListMember& m, int patient) {
        test::click_cell(w->day_list(), int(test::column_of(w->day_list(), 0).indexOf(number(m, patient))), 0);
    }
    static void remove_record(test::OtherStation& other, const DayListMember& m, int patient) {
        other.exec(QString("DELETE FROM %1 WHERE jydh = ?").arg(m.table), {number(m, patient)});
        if (!m.rows.isEmpty()) other.exec(QString("DELETE FROM %1 WHERE jydh = ?").arg(m.rows), {number(m, patient)});
    }
    static void enter_there(test::OtherStation& other, const DayListMember& m, int patient) {
        const auto there = [&](const QString& sql, const QVariantList& params) { other.exec(sql, params); };
        test::enter_record(there, m, number_of(patient), kPatients[patient - 1]);
    }
    QStringList stored_numbers(const DayListMember& m) {
        return f.column(QString("SELECT jydh FROM %1 ORDER BY jydh").arg(m.table));
    }

private slots:
    void initTestCase() {
        sheets::register_sheet_windows();
        reports::register_report_designers();
    }
    void init() {
        f.start({.name = "user", .can_edit = true, .can_delete = true, .can_edit_printed = false});
        report::seam::clear();
    }
    void cleanup() { f.finish(); }

    void with_no_record_current_find_brings_one_back_data() {
        test::add_member_columns();
        QTest::addColumn<int>("listed");
        for (const DayListMember& m : test::day_list_windows())
            for (int listed : {2, 3})
                QTest::addRow("%s, %d listed", qPrintable(m.window), listed) << m.window << m.table << m.prefix << m.rows
                                                                             << listed;
    }
    // 张三's record shown, deleted elsewhere: 打印 prints nothing, and the list, read again, holds
    // the others with none current. 修改 and 删除 then say so at once, open nothing, ask nothing,
    // delete nothing; 查询 for the number gone says it is not there; 查询 for 李四's brings his record
    // back, with its rows, though the list holds him alone; 修改 then opens it.
    void with_no_record_current_find_brings_one_back() {
        const DayListMember m = test::fetched_member();
        QFETCH(int, listed);
        enter_records(m, listed);
        auto* w = test::open<DayListRecordWindow>(m.window);
        select(w, m, 2);
        QCOMPARE(shown(w, m), record(m, 2));
        test::OtherStation other(f.database_path());
        remove_record(other, m, 2);
        test::click(w, "CmdPrint");
        QVERIFY(report::seam::shown().isEmpty());
        QCOMPARE(shown(w, m), record(m, 0));
        QCOMPARE(test::row_count(w->day_list()), listed - 1);
        const QStringList file = other.whole_file();

        for (const char* button : {"Cmdedit", "Cmddelete"}) {
            const int said = int(test::messages().size());
            test::click(w, button);
            QCOMPARE(test::messages().size(), said + 1);
            QCOMPARE(test::last_message(), kNoRecord);
            QCOMPARE(test::messages().last().icon, dialogs::Icon::Critical);
            QVERIFY(!w->in_edit_mode());
            QVERIFY(test::find<QLineEdit>(w, "Text1_1")->isReadOnly());
        }
        QCOMPARE(other.whole_file(), file);

        test::answer_next_input(number(m, 2));
        test::click(w, "CmdFind");
        QCOMPARE(test::last_message(), kNotFound);
        QCOMPARE(shown(w, m), record(m, 0));

        test::answer_next_input(number(m, 1));
        const int said = int(test::messages().size());
        test::click(w, "CmdFind");
        QCOMPARE(test::messages().size(), said);  // found: nothing to say
        QCOMPARE(shown(w, m), record(m, 1));
        test::click(w, "Cmdedit");
        QVERIFY(w->in_edit_mode());
        test::click(w, "Cmdcancel");
        QCOMPARE(shown(w, m), record(m, 1));
        QCOMPARE(other.whole_file(), file);
    }

    void find_goes_by_the_numbers_the_file_holds_data() {
        test::add_member_columns();
        QTest::addColumn<bool>("renumbered");
        for (const DayListMember& m : test::day_list_windows())
            for (bool renumbered : {false, true})
                QTest::addRow("%s, %s", qPrintable(m.window), renumbered ? "numbered anew elsewhere" : "deleted elsewhere")
                    << m.window << m.table << m.prefix << m.rows << renumbered;
    }
    // 李四's record shown; another station deletes 张三's record, or gives it another number (with
    // its rows), after this window read the day. 查询 for 张三's number then says it is not there
    // and shows no record, not blank boxes in silence nor 张三 under the new number; 查询 for the
    // new number finds 张三's record, with its rows.
    void find_goes_by_the_numbers_the_file_holds() {
        const DayListMember m = test::fetched_member();
        QFETCH(bool, renumbered);
        enter_records(m, 3);
        auto* w = test::open<DayListRecordWindow>(m.window);
        select(w, m, 1);
        QCOMPARE(shown(w, m), record(m, 1));
        test::OtherStation other(f.database_path());
        const QString anew = today_number(m.prefix, 9);
        if (renumbered) {
            other.exec(QString("UPDATE %1 SET jydh = ? WHERE jydh = ?").arg(m.table), {anew, number(m, 2)});
            if (!m.rows.isEmpty())
                other.exec(QString("UPDATE %1 SET jydh = ? WHERE jydh = ?").arg(m.rows), {anew, number(m, 2)});
        } else {
            remove_record(other, m, 2);
        }
        const QStringList file = other.whole_file();

        const int said = int(test::messages().size());
        test::answer_next_input(number(m, 2));
        test::click(w, "CmdFind");
        QCOMPARE(test::messages().size(), said + 1);
        QCOMPARE(test::last_message(), kNotFound);
        QCOMPARE(shown(w, m), record(m, 0));
        if (renumbered) {
            test::answer_next_input(anew);
            test::click(w, "CmdFind");
            QCOMPARE(test::messages().size(), said + 1);  // found: nothing to say
            QStringList found = record(m, 2);
            found[0] = found[2] = anew;
            QCOMPARE(shown(w, m), found);
        }
        QCOMPARE(other.whole_file(), file);
    }

    void a_delete_moves_on_to_the_record_that_now_follows_data() {
        test::add_member_columns();
        QTest::addColumn<int>("deleted");           // the record 删除 is pressed on
        QTest::addColumn<QList<int>>("entered");    // records another station enters meanwhile
        QTest::addColumn<QList<int>>("gone");       // and deletes
        QTest::addColumn<QList<int>>("listed");     // the list after the 删除, in name order
        QTest::addColumn<int>("current");           // the record it shows; 0: none
        const struct {
            const char* name;
            int deleted;
            QList<int> entered, gone, listed;
            int current;
        } cases[] = {
            {"the first", 1, {}, {}, {2, 3}, 2},
            {"a record entered before it elsewhere", 2, {4}, {}, {4, 1, 3}, 3},
            {"a record entered right after it elsewhere", 2, {5}, {}, {1, 5, 3}, 5},
            {"the record after it deleted elsewhere", 2, {}, {3}, {1}, 1},
            {"the last", 3, {}, {}, {1, 2}, 1},
            {"the last, a record entered before it elsewhere", 3, {4}, {}, {4, 1, 2}, 4},
            {"the last one left", 2, {}, {1, 3}, {}, 0},
        };
        for (const DayListMember& m : test::day_list_windows())
            for (const auto& c : cases)
                QTest::addRow("%s, %s", qPrintable(m.window), c.name)
                    << m.window << m.table << m.prefix << m.rows << c.deleted << c.entered << c.gone << c.listed << c.current;
    }
    // The day's records listed as the day picked lists them (by name, or by number), one of them picked; another station enters
    // or deletes records; 删除 of the one picked, answered Yes, deletes it alone, and the window shows
    // the record that followed it in the list as the file holds it, with its rows, or the first
    // where it was the last, or none where none is left.
    void a_delete_moves_on_to_the_record_that_now_follows() {
        const DayListMember m = test::fetched_member();
        QFETCH(int, deleted);
        QFETCH(QList<int>, entered);
        QFETCH(QList<int>, gone);
        QFETCH(QList<int>, listed);
        QFETCH(int, current);
        enter_records(m, 3);
        auto* w = test::open<DayListRecordWindow>(m.window);
        auto* picker = test::find<QDateEdit>(w, "DTPicker1");
        picker->setDate(QDate::currentDate().addDays(-1));
        picker->setDate(QDate::currentDate());
        QCOMPARE(test::column_of(w->day_list(), 1), QStringList({"李四", "张三", "赵六"}));
        select(w, m, deleted);
        QCOMPARE(shown(w, m), record(m, deleted));

        test::OtherStation other(f.database_path());
        for (int n : entered) enter_there(other, m, n);
        for (int n : gone) remove_record(other, m, n);
        QStringList kept = stored_numbers(m);
        kept.removeOne(number(m, deleted));

        const int said = int(test::messages().size());
        test::answer_next_message(dialogs::Answer::Yes);
        test::click(w, "Cmddelete");
        QCOMPARE(test::messages().size(), said + 1);
        QCOMPARE(test::last_message(), kDeleteQuestion);
        QCOMPARE(stored_numbers(m), kept);
        if (!m.rows.isEmpty())
            QCOMPARE(f.column(QString("SELECT count(*) FROM %1 WHERE jydh = ?").arg(m.rows), {number(m, deleted)}),
                     QStringList{"0"});
        QStringList names;
        for (int n : listed) names << kPatients[n - 1];
        QCOMPARE(test::column_of(w->day_list(), 1), names);
        QCOMPARE(shown(w, m), record(m, current));
        QVERIFY(!w->in_edit_mode());
    }
};

QTEST_MAIN(TestDayListMoves)
#include "tst_day_list_moves.moc"

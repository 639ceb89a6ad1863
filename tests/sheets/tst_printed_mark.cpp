#include "common/date_text.h"
#include "common/session.h"
#include "day_list_members.h"
#include "other_station.h"
#include "platform/db/connection.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/grid/grid.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/preview.h"
#include "reports/register_reports.h"
#include "session_fixture.h"
#include "test_db.h"
#include "sheets/day_list_record_window.h"
#include "sheets/window_registration.h"
#include "ui_driver.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace vellidor;
using sheets::DayListRecordWindow;

namespace {

const QString kPrintedRefusal = QStringLiteral("该检验单已印，您没有修改已印检验单的权限。");

using Member = test::DayListMember;
using test::enter_record;
using test::today_number;

const QString kNotMarked = QStringLiteral("打印\n记录已被其他用户修改或删除，没有标记为已印，已重新读取。");
const QString kBusyNotMarked =
    QStringLiteral("打印\n记录已打印，但数据库正忙（其他工作站正在写入或恢复数据库），没有标记为已印。");

}  // namespace

// The printed mark as every sheet and register window reads it: a record is printed when its mark
// is exactly "已印"; a blank before or after it, or any other text, leaves it unprinted, so a user
// without the right to correct printed records sees 修改 on it, and 修改 and 确认 let the
// correction through.
class TestPrintedMark : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    // The columns window, header, rows and prefix, and a row for each member.
    static void add_rows(const QList<Member>& members) {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("prefix");
        for (const Member& m : members) QTest::newRow(qPrintable(m.window)) << m.window << m.table << m.rows << m.prefix;
    }
    // The window on today's records of patients, numbered from 1, the second picked; every
    // question answered No, no preview shown yet.
    DayListRecordWindow* open_on_the_second(const QString& window, const QString& header, const QString& rows,
                                            const QString& prefix, const QStringList& patients) {
        dialogs::seam::answer_with([](const dialogs::seam::Shown&) { return dialogs::Answer::No; });
        report::seam::clear();
        const auto here = [&](const QString& sql, const QVariantList& params) { f.exec(sql, params); };
        for (int n = 1; n <= patients.size(); ++n) enter_record(here, {window, header, prefix, rows}, n, patients[n - 1]);
        auto* w = test::open<DayListRecordWindow>(window);
        test::click_cell(w->day_list(), 1, 0);
        return w;
    }

private slots:
    void initTestCase() {
        sheets::register_sheet_windows();
        reports::register_report_designers();
    }
    void init() { f.start({.name = "user", .can_edit = true, .can_delete = true, .can_edit_printed = false}); }
    void cleanup() { f.finish(); }

    void only_the_exact_mark_counts_as_printed_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<bool>("printed");
        const QList<std::pair<QString, bool>> marks{{"已印", true}, {"已印 ", false}, {" 已印", false}};
        for (const Member& m : test::day_list_kinds())
            for (const auto& [mark, printed] : marks)
                QTest::addRow("%s, \"%s\"", qPrintable(m.window), qPrintable(mark))
                    << m.window << m.table << m.prefix << mark << printed;
    }
    void only_the_exact_mark_counts_as_printed() {
        QFETCH(QString, window);
        QFETCH(QString, table);
        QFETCH(QString, prefix);
        QFETCH(QString, mark);
        QFETCH(bool, printed);
        const QString jydh = prefix + QDate::currentDate().toString("yyMMdd") + "0001";
        const QString bgrq = stored_date_time_text(QDateTime(QDate::currentDate(), QTime(8, 0)));
        f.exec(QString("INSERT INTO %1 (jydh, hzxm, bgrq, prt) VALUES (?, '张三', ?, ?)").arg(table), {jydh, bgrq, mark});
        auto* w = test::open<DayListRecordWindow>(window);
        QCOMPARE(test::find<QLineEdit>(w, "Text1_1")->text(), QString("张三"));
        QCOMPARE(test::find<QLineEdit>(w, "Text1_7")->text(), mark);
        auto* edit = test::find<QPushButton>(w, "Cmdedit");
        QCOMPARE(edit->isVisibleTo(w), !printed);

        const int said = test::messages().size();
        edit->click();  // the handler itself, whatever the button shows
        QCOMPARE(w->in_edit_mode(), !printed);
        if (printed) {
            QCOMPARE(test::messages().size(), said + 1);
            QCOMPARE(test::last_message(), kPrintedRefusal);
            return;
        }
        // 确认 reads the mark again, as stored, and lets the correction through.
        test::type(test::find<QLineEdit>(w, "Text1_1"), "李四");
        test::click(w, "CmdOK");
        QVERIFY2(!w->in_edit_mode(), qPrintable(test::last_message()));
        QCOMPARE(test::messages().size(), said);
        QCOMPARE(f.column(QString("SELECT hzxm || '|' || prt FROM %1").arg(table)), QStringList{"李四|" + mark});
        QVERIFY(edit->isVisibleTo(w));
    }

    void the_mark_needs_every_row_as_printed_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("during_preview");  // else before 打印 is pressed
        QTest::addColumn<bool>("marked");
        const struct {
            const char* elsewhere;
            bool during_preview;
            bool marked;
        } cases[] = {
            {"nothing", true, true},
            {"a result corrected", true, false},
            {"a row deleted", true, false},
            {"a row added", true, false},
            {"the header corrected", true, false},
            // Printed as the file then held it, and shown so: the mark stands on what was printed.
            {"a result corrected", false, true},
            {"a row deleted", false, true},
        };
        for (const Member& m : test::day_list_kinds()) {
            if (m.rows.isEmpty()) continue;  // a register's record is one row
            for (const auto& c : cases)
                QTest::addRow("%s, %s %s", qPrintable(m.window), c.elsewhere,
                              c.during_preview ? "while the preview shows" : "before 打印")
                    << m.window << m.table << m.rows << m.prefix << QString(c.elsewhere) << c.during_preview
                    << c.marked;
        }
    }
    // A sheet not yet printed, 打印: another station corrects one of its results, deletes or adds
    // one of its rows, or corrects its header. Where it does so while the preview shows, what was
    // printed is no longer what the file holds: the mark is refused, and the window shows the
    // sheet as the file now holds it. Where it did so before, the sheet printed is the one stored,
    // and marked.
    void the_mark_needs_every_row_as_printed() {
        QFETCH(QString, window);
        QFETCH(QString, header);
        QFETCH(QString, rows);
        QFETCH(QString, prefix);
        QFETCH(QString, elsewhere);
        QFETCH(bool, during_preview);
        QFETCH(bool, marked);
        dialogs::seam::answer_with([](const dialogs::seam::Shown&) { return dialogs::Answer::No; });
        report::seam::clear();
        const QString jydh = prefix + QDate::currentDate().toString("yyMMdd") + "0001";
        const QString bgrq = stored_date_time_text(QDateTime(QDate::currentDate(), QTime(8, 0)));
        f.exec(QString("INSERT INTO %1 (jydh, jyxm_ms, hzxm, bgrq) VALUES (?, '检验', '张三', ?)").arg(header), {jydh, bgrq});
        for (int xc = 1; xc <= 3; ++xc)
            f.exec(QString("INSERT INTO %1 (jydh, xc, cdz) VALUES (?, ?, ?)").arg(rows), {jydh, xc, QString::number(30 + xc)});
        auto* w = test::open<DayListRecordWindow>(window);
        QCOMPARE(test::find<QLineEdit>(w, "Text1_1")->text(), QString("张三"));

        test::OtherStation other(f.database_path());
        const auto change = [&] {
            if (elsewhere == "a result corrected")
                other.exec(QString("UPDATE %1 SET cdz = '66' WHERE jydh = ? AND xc = 2").arg(rows), {jydh});
            else if (elsewhere == "a row deleted")
                other.exec(QString("DELETE FROM %1 WHERE jydh = ? AND xc = 3").arg(rows), {jydh});
            else if (elsewhere == "a row added")
                other.exec(QString("INSERT INTO %1 (jydh, xc, cdz) VALUES (?, 4, '34')").arg(rows), {jydh});
            else if (elsewhere == "the header corrected")
                other.exec(QString("UPDATE %1 SET hzxm = '张叁' WHERE jydh = ?").arg(header), {jydh});
        };
        const int said = test::messages().size();
        QVERIFY(test::with_change_elsewhere(during_preview, change, [w] { test::click(w, "CmdPrint"); }));
        QCOMPARE(report::seam::shown().size(), 1);

        const QString results = QString("SELECT group_concat(cdz, ',') FROM (SELECT cdz FROM %1 WHERE jydh = ? ORDER BY xc)").arg(rows);
        QCOMPARE(other.rows(QString("SELECT coalesce(prt, '') FROM %1").arg(header)), QStringList{marked ? "已印" : ""});
        // Refused in words, after the preview (a question may come before it), or marked without one.
        QStringList after;
        for (const auto& m : test::messages().mid(said)) after << m.text;
        if (marked) QVERIFY2(!after.contains(kNotMarked), qPrintable(after.join('/')));
        else QCOMPARE(test::last_message(), kNotMarked);
        // The window shows the results the file holds, whatever the preview showed.
        db::Recordset& shown = w->findChild<DataControl*>("Adodc_Body_General")->recordset();
        QStringList cdz;
        for (int r = 0; r < shown.record_count(); ++r) cdz << shown.value_at(r, shown.field_index("cdz")).toString();
        QCOMPARE(QStringList{cdz.join(',')}, other.rows(results, {jydh}));
    }

    void a_refused_mark_leaves_the_window_on_the_record_printed_data() { add_rows(test::day_list_windows()); }
    // Three records of the day, the second picked. While its preview shows, another station
    // corrects it and enters a record that the list puts before it: the mark is refused, and the
    // window stays on the record printed, as the file now holds it, where the list now has it; 打印
    // then prints and marks that record. While its next preview shows, another station deletes it:
    // the mark is refused alike, and the window shows no record; 打印 then prints nothing and marks
    // no other record.
    void a_refused_mark_leaves_the_window_on_the_record_printed() {
        QFETCH(QString, window);
        QFETCH(QString, header);
        QFETCH(QString, rows);
        QFETCH(QString, prefix);
        auto* w = open_on_the_second(window, header, rows, prefix, {"张三", "李四", "王五"});
        QCOMPARE(test::find<QLineEdit>(w, "Text1_1")->text(), QString("李四"));
        grid::Grid* list = w->day_list();
        const QString printed = today_number(prefix, 2);
        const QString marked = QString("SELECT jydh FROM %1 WHERE prt = '已印'").arg(header);
        // What the user sees of the record current: the number and the name in the boxes, the
        // list's entry marked.
        const auto shown = [&] {
            return QStringList{test::find<QLineEdit>(w, "Text1_0")->text(), test::find<QLineEdit>(w, "Text1_1")->text(),
                               test::current_text(list, 0)};
        };

        test::OtherStation other(f.database_path());
        const auto there = [&](const QString& sql, const QVariantList& params) { other.exec(sql, params); };
        const auto correct = [&] {
            other.exec(QString("UPDATE %1 SET hzxm = '李肆' WHERE jydh = ?").arg(header), {printed});
            enter_record(there, {window, header, prefix, rows}, 0, "赵六");
        };
        QVERIFY(test::with_change_elsewhere(true, correct, [w] { test::click(w, "CmdPrint"); }));
        QCOMPARE(report::seam::shown().size(), 1);
        QCOMPARE(test::last_message(), kNotMarked);
        QCOMPARE(f.column(marked), QStringList());
        QCOMPARE(test::column_of(list, 0),
                 QStringList({today_number(prefix, 0), today_number(prefix, 1), printed, today_number(prefix, 3)}));
        QCOMPARE(shown(), QStringList({printed, "李肆", printed}));
        test::click(w, "CmdPrint");
        QCOMPARE(report::seam::shown().size(), 2);
        QCOMPARE(f.column(marked), QStringList{printed});

        const auto remove = [&] {
            other.exec(QString("DELETE FROM %1 WHERE jydh = ?").arg(header), {printed});
            if (!rows.isEmpty()) other.exec(QString("DELETE FROM %1 WHERE jydh = ?").arg(rows), {printed});
        };
        QVERIFY(test::with_change_elsewhere(true, remove, [w] { test::click(w, "CmdPrint"); }));
        QCOMPARE(report::seam::shown().size(), 3);
        QCOMPARE(test::last_message(), kNotMarked);
        QCOMPARE(test::column_of(list, 0),
                 QStringList({today_number(prefix, 0), today_number(prefix, 1), today_number(prefix, 3)}));
        QCOMPARE(shown(), QStringList({"", "", "-"}));
        const int said = test::messages().size();
        test::click(w, "CmdPrint");
        QCOMPARE(report::seam::shown().size(), 3);
        QCOMPARE(test::messages().size(), said + 1);
        QCOMPARE(f.column(marked), QStringList());
    }

    void a_mark_kept_out_by_a_busy_file_says_the_record_is_not_marked_data() { add_rows(test::day_list_kinds()); }
    // Another station holds the file's write lock from the moment the preview shows until past the
    // busy timeout: the mark is not written, and the words say under 打印 that the record was
    // printed but not marked 已印, and why, asking for no second try. The window stays on the
    // record, unmarked; once the lock is given up, 打印 marks it.
    void a_mark_kept_out_by_a_busy_file_says_the_record_is_not_marked() {
        QFETCH(QString, window);
        QFETCH(QString, header);
        QFETCH(QString, rows);
        QFETCH(QString, prefix);
        auto* w = open_on_the_second(window, header, rows, prefix, {"张三", "李四"});
        const QString marks = QString("SELECT jydh || '|' || coalesce(prt, '') FROM %1 ORDER BY jydh").arg(header);

        // What the window says, a question it asks before the preview aside.
        const auto told = [](int since) {
            QStringList out;
            for (const auto& m : test::messages().mid(since))
                if (m.buttons == dialogs::Buttons::Ok) out << m.text;
            return out;
        };

        test::OtherStation other(f.database_path());
        test::give_up_at_once_when_locked();
        const int said = test::messages().size();
        QVERIFY(test::with_change_elsewhere(true, [&] { other.hold_write_lock(); }, [w] { test::click(w, "CmdPrint"); }));
        other.release();
        QCOMPARE(report::seam::shown().size(), 1);
        QCOMPARE(told(said), QStringList{kBusyNotMarked});
        QCOMPARE(f.column(marks), QStringList({today_number(prefix, 1) + "|", today_number(prefix, 2) + "|"}));
        QCOMPARE(test::find<QLineEdit>(w, "Text1_0")->text(), today_number(prefix, 2));
        QCOMPARE(test::find<QLineEdit>(w, "Text1_7")->text(), QString());

        test::click(w, "CmdPrint");
        QCOMPARE(report::seam::shown().size(), 2);
        QCOMPARE(told(said), QStringList{kBusyNotMarked});
        QCOMPARE(f.column(marks), QStringList({today_number(prefix, 1) + "|", today_number(prefix, 2) + "|已印"}));
        QCOMPARE(test::find<QLineEdit>(w, "Text1_7")->text(), QString("已印"));
    }

    void a_mark_set_where_no_log_tells_is_no_other_record_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("prefix");
        for (const Member& m : test::day_list_kinds()) QTest::newRow(qPrintable(m.window)) << m.window << m.table << m.prefix;
    }
    // This station's open could not make the file's log, and another station, running a program
    // that keeps none, prints the record being corrected. The record is still the one read: 确认
    // stores the correction in it, the mark kept, without a word.
    void a_mark_set_where_no_log_tells_is_no_other_record() {
        QFETCH(QString, window);
        QFETCH(QString, table);
        QFETCH(QString, prefix);
        session::shared().can_edit_printed = true;
        const QString jydh = prefix + QDate::currentDate().toString("yyMMdd") + "0001";
        const QString bgrq = stored_date_time_text(QDateTime(QDate::currentDate(), QTime(8, 0)));
        f.exec(QString("INSERT INTO %1 (jydh, hzxm, bgrq) VALUES (?, '张三', ?)").arg(table), {jydh, bgrq});
        test::remove_deletion_log(f.conn());
        test::StationWithoutTheLog other(f.database_path());
        DayListRecordWindow* w = nullptr;
        {
            const test::OpenedWithoutTheLog without([&] { QVERIFY(other.exec("BEGIN IMMEDIATE")); });
            w = test::open<DayListRecordWindow>(window);
        }
        QVERIFY(other.exec("ROLLBACK"));
        test::click(w, "Cmdedit");
        test::type(test::find<QLineEdit>(w, "Text1_1"), "李四");
        QVERIFY(other.exec(QString("UPDATE %1 SET prt = '已印'").arg(table)));

        const int said = test::messages().size();
        test::click(w, "CmdOK");
        QCOMPARE(test::messages().size(), said);
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(f.column(QString("SELECT jydh || '|' || hzxm || '|' || prt FROM %1").arg(table)),
                 QStringList{jydh + "|李四|已印"});
        QCOMPARE(other.column("SELECT count(*) FROM sqlite_master WHERE name = 'sys_row_deletions'"), QStringList{"0"});
    }
};

QTEST_MAIN(TestPrintedMark)
#include "tst_printed_mark.moc"

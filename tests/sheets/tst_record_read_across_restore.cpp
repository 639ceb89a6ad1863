#include "common/date_text.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/report/preview.h"
#include "upkeep/backup.h"
#include "upkeep/restore.h"
#include "reports/register_reports.h"
#include "session_fixture.h"
#include "test_db.h"
#include "sheets/register_window.h"
#include "sheets/result_sheet_window.h"
#include "sheets/sheet_catalogue.h"
#include "sheets/window_registration.h"
#include "other_station.h"
#include "ui_driver.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellidor;
using sheets::ResultSheetWindow;
using test::click;

namespace {

QString today_prefix(const QString& prefix) { return prefix + QDate::currentDate().toString("yyMMdd"); }
QString at(int days_ago, int hour) {
    return stored_date_time_text(QDateTime(QDate::currentDate().addDays(-days_ago), QTime(hour, 0)));
}

QLineEdit* text1(QWidget* w, int i) { return test::find<QLineEdit>(w, QString("Text1_%1").arg(i)); }
grid::Grid* rows_grid(QWidget* w) { return test::find<grid::Grid>(w, "TDBGrid1"); }

}  // namespace

// A third station restores a backup while this one corrects or prints a sheet it read before the
// restore: the restore turns the file back to an earlier state, under which another patient's sheet
// (or an earlier form of the same one) may stand under the rowid and number read. Only the sheet
// exactly as read is the sheet read; anything else goes the way of a sheet deleted elsewhere: the
// typing is kept and stored as a new sheet at the next 确认, nothing is printed or marked, and
// nothing is ever written into the other record.
class TestRecordReadAcrossRestore : public QObject {
    Q_OBJECT

    test::SessionFixture f;
    QTemporaryDir dir_;
    int n_ = 0;

    struct Member {
        QString window, header, rows, prefix;
    };
    static Member member(const QString& window) {
        const sheets::SheetSpec& spec = *sheets::find_sheet(window);
        return {window, spec.header_table.text(), spec.result_table.text(), spec.prefix};
    }
    void store_sheet(const Member& m, const QString& number, const QString& name, const QString& bed,
                     const QString& when) {
        f.exec(QString("INSERT INTO %1 (jydh, hzxm, bch, bgrq, sfzj) VALUES (?, ?, ?, ?, 22.5)").arg(m.header),
               {number, name, bed, when});
        f.exec(QString("INSERT INTO %1 (jydh, xc, jyxm, cdz, dj) VALUES (?, 1, '谷丙转氨酶', '30', 10)").arg(m.rows), {number});
        f.exec(QString("INSERT INTO %1 (jydh, xc, jyxm, cdz, dj) VALUES (?, 2, '总蛋白', '70', 12.5)").arg(m.rows), {number});
    }
    void delete_sheet(test::OtherStation& other, const Member& m, const QString& number) {
        other.exec(QString("DELETE FROM %1 WHERE jydh = ?").arg(m.rows), {number});
        other.exec(QString("DELETE FROM %1 WHERE jydh = ?").arg(m.header), {number});
    }
    // The third station: the program's own backup and restore, on the same file.
    QString backup(bool without_log) {
        const QString file = dir_.filePath(QString("backup-%1.db").arg(++n_));
        upkeep::backup_database(f.conn(), file);
        if (without_log) {  // made before the file kept its log
            db::Connection c(file);
            test::remove_deletion_log(c);
        }
        return file;
    }
    void restore(const QString& file) {
        upkeep::WorkingFile checked = upkeep::prepare_restore(f.database_path(), file);
        upkeep::replace_database(f.database_path(), std::move(checked));
    }
    // The list read again after a refusal: the record the file holds under the number (theirs)
    // listed as a record of its own, none shown in place of the record read.
    static void shows_none_in_place_of_the_record_read(ResultSheetWindow* w, const QString& number, const QString& theirs) {
        grid::Grid* list = w->day_list();
        QCOMPARE(test::column_of(list, 0), QStringList{number});
        QCOMPARE(test::column_of(list, 1), QStringList{theirs});
        QCOMPARE(text1(w, 0)->text(), QString());
        QCOMPARE(text1(w, 1)->text(), QString());
    }

private slots:
    void initTestCase() {
        sheets::register_sheet_windows();
        reports::register_report_designers();
    }
    void init() {
        f.start();
        report::seam::clear();
    }
    void cleanup() { f.finish(); }

    void a_restore_never_lets_another_sheet_pass_for_the_one_read_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("action");  // 确认 (twice where the first is refused), 打印 or 删除
        for (const QString& window : {QString("SH_GGJY_DJb"), QString("SH_zHjY_DJB")})
            for (const char* how : {"restored, then taken over", "restored from a backup without the log, then taken over",
                                    "the restore puts another back", "the restore puts an older form back",
                                    "the restore puts it back as read"})
                for (const char* action : {"确认", "打印", "删除"})
                    QTest::addRow("%s, %s, %s", qPrintable(window), how, action) << window << QString(how) << QString(action);
    }
    void a_restore_never_lets_another_sheet_pass_for_the_one_read() {
        QFETCH(QString, window);
        QFETCH(QString, how);
        QFETCH(QString, action);
        const bool print = action == "打印";
        const Member m = member(window);
        const QString number = today_prefix(m.prefix) + "0001";
        const QString next = today_prefix(m.prefix) + "0002";
        test::OtherStation other(f.database_path());
        // Sheets of other days, deleted after the backup: the log's sequence moves on meanwhile.
        store_sheet(m, "Y1", "赵六", "床5", at(1, 8));
        store_sheet(m, "Y2", "钱七", "床6", at(1, 9));
        QString file;
        QString theirs;  // the patient of the record the file holds under the number at the end
        if (how == "the restore puts another back") {
            store_sheet(m, number, "王五", "床7", at(0, 8));
            file = backup(false);
            delete_sheet(other, m, number);
            store_sheet(m, number, "张三", "床1", at(0, 8));  // under 王五's rowids
            theirs = "王五";
        } else if (how == "the restore puts an older form back") {
            store_sheet(m, number, "张三", "床1", at(0, 8));
            file = backup(false);
            other.exec(QString("UPDATE %1 SET bch = '床2' WHERE jydh = ?").arg(m.header), {number});
            theirs = "张三";
        } else {
            store_sheet(m, number, "张三", "床1", at(0, 8));
            file = backup(how.contains("without the log"));
            theirs = how.contains("taken over") ? "王五" : "张三";
        }
        delete_sheet(other, m, "Y1");
        delete_sheet(other, m, "Y2");
        const QString rowid_read = f.scalar(QString("SELECT rowid FROM %1 WHERE jydh = ?").arg(m.header), {number});

        auto* w = test::open<ResultSheetWindow>(window);
        QCOMPARE(text1(w, 0)->text(), number);
        QCOMPARE(text1(w, 1)->text(), QString("张三"));
        if (action == "确认") {
            click(w, "Cmdedit");
            test::type(text1(w, 4), "床12");
            test::type_cell(rows_grid(w), 1, 3, "66");
        }
        restore(file);
        if (how.contains("taken over")) {
            delete_sheet(other, m, number);
            other.exec(QString("INSERT INTO %1 (jydh, hzxm, bch, bgrq) VALUES (?, '王五', '床7', ?)").arg(m.header),
                       {number, at(0, 8)});
            other.exec(QString("INSERT INTO %1 (jydh, xc, jyxm, cdz, dj) VALUES (?, 1, '谷丙转氨酶', '31', 10)").arg(m.rows),
                       {number});
            other.exec(QString("INSERT INTO %1 (jydh, xc, jyxm, cdz, dj) VALUES (?, 2, '总蛋白', '71', 12.5)").arg(m.rows),
                       {number});
        }
        QCOMPARE(other.rows(QString("SELECT rowid FROM %1 WHERE jydh = ?").arg(m.header), {number}),
                 QStringList{rowid_read});
        const QString record = QString("SELECT hzxm || '|' || bch || '|' || coalesce(prt, '') FROM %1 WHERE jydh = ?").arg(m.header);
        const QString results = QString("SELECT group_concat(cdz, ',') FROM (SELECT cdz FROM %1 WHERE jydh = ? ORDER BY xc)").arg(m.rows);
        const QStringList record_before = other.rows(record, {number});
        const QStringList results_before = other.rows(results, {number});
        const bool as_read = how == "the restore puts it back as read";

        if (action == "删除") {
            const QStringList file_before = other.whole_file();
            test::answer_next_message(dialogs::Answer::Yes);
            click(w, "Cmddelete");
            if (as_read) {
                QCOMPARE(other.rows(record, {number}), QStringList());
                return;
            }
            QCOMPARE(test::messages().size(), 2);  // the question, then the refusal
            QVERIFY2(test::last_message().contains("记录已被其他用户修改或删除，已重新读取。"), qPrintable(test::last_message()));
            QCOMPARE(other.whole_file(), file_before);
            shows_none_in_place_of_the_record_read(w, number, theirs);
            return;
        }
        if (print) {
            click(w, "CmdPrint");
            if (as_read) {
                QCOMPARE(report::seam::shown().size(), 1);
                QCOMPARE(other.rows(record, {number}), QStringList{"张三|床1|已印"});
                return;
            }
            QVERIFY(report::seam::shown().isEmpty());
            QCOMPARE(test::messages().size(), 1);
            QVERIFY2(test::last_message().contains("记录已被其他用户修改或删除，已重新读取。"), qPrintable(test::last_message()));
            QCOMPARE(other.rows(record, {number}), record_before);  // not marked
            shows_none_in_place_of_the_record_read(w, number, theirs);
            return;
        }

        click(w, "CmdOK");
        if (as_read) {
            QVERIFY2(!w->in_edit_mode(), qPrintable(test::last_message()));
            QCOMPARE(test::messages().size(), 0);
            QCOMPARE(other.rows(record, {number}), QStringList{"张三|床12|"});
            QCOMPARE(other.rows(results, {number}), QStringList{"30,66"});
            return;
        }
        QCOMPARE(test::messages().size(), 1);
        QCOMPARE(test::last_message(),
                 QString("检验单号 %1 已在其他工作站被删除；再按确认将其作为新记录存入，按取消则放弃。").arg(number));
        QVERIFY(w->in_edit_mode());
        QCOMPARE(text1(w, 1)->text(), QString("张三"));
        QCOMPARE(text1(w, 4)->text(), QString("床12"));
        QCOMPARE(other.rows(record, {number}), record_before);
        QCOMPARE(other.rows(results, {number}), results_before);

        click(w, "CmdOK");
        QVERIFY2(!w->in_edit_mode(), qPrintable(test::last_message()));
        QCOMPARE(test::messages().size(), 2);  // the number was taken: the new one is told
        QCOMPARE(other.rows(record, {number}), record_before);
        QCOMPARE(other.rows(results, {number}), results_before);
        QCOMPARE(other.rows(record, {next}), QStringList{"张三|床12|"});
        QCOMPARE(other.rows(results, {next}), QStringList{"30,66"});
    }

    // The contents a restore kept are restored in their turn: a station that read the restored
    // file in between finds another patient's sheet under the rowid and number it read (李四's, in
    // the file put back, where the first restore had put 王五's), and corrects nothing of it: 确认
    // takes the sheet read for one deleted elsewhere, keeps the typing and stores it as a new sheet
    // at the next 确认.
    void restoring_the_kept_contents_lets_no_other_sheet_pass_for_the_one_read() {
        const Member m = member("SH_GGJY_DJb");
        const QString number = today_prefix(m.prefix) + "0001";
        const QString next = today_prefix(m.prefix) + "0002";
        test::OtherStation other(f.database_path());
        store_sheet(m, number, "王五", "床7", at(0, 8));
        const QString file = backup(false);
        const QString rowid = f.scalar(QString("SELECT rowid FROM %1 WHERE jydh = ?").arg(m.header), {number});
        delete_sheet(other, m, number);
        store_sheet(m, number, "李四", "床1", at(0, 8));
        QCOMPARE(f.scalar(QString("SELECT rowid FROM %1 WHERE jydh = ?").arg(m.header), {number}), rowid);
        const QString kept = upkeep::replace_database(f.database_path(), upkeep::prepare_restore(f.database_path(), file));

        auto* w = test::open<ResultSheetWindow>(m.window);
        QCOMPARE(text1(w, 0)->text(), number);
        QCOMPARE(text1(w, 1)->text(), QString("王五"));
        click(w, "Cmdedit");
        test::type(text1(w, 2), "45");
        upkeep::replace_database(f.database_path(), upkeep::prepare_restore(f.database_path(), kept));
        const QString record = QString("SELECT hzxm || '|' || coalesce(nl, '') || '|' || bch FROM %1 WHERE jydh = ?").arg(m.header);
        QCOMPARE(other.rows(record, {number}), QStringList{"李四||床1"});
        const QStringList file_before = other.whole_file();

        click(w, "CmdOK");
        QCOMPARE(test::messages().size(), 1);
        QCOMPARE(test::last_message(),
                 QString("检验单号 %1 已在其他工作站被删除；再按确认将其作为新记录存入，按取消则放弃。").arg(number));
        QVERIFY(w->in_edit_mode());
        QCOMPARE(text1(w, 1)->text(), QString("王五"));
        QCOMPARE(text1(w, 2)->text(), QString("45"));
        QCOMPARE(other.whole_file(), file_before);

        click(w, "CmdOK");
        QVERIFY2(!w->in_edit_mode(), qPrintable(test::last_message()));
        QCOMPARE(other.rows(record, {number}), QStringList{"李四||床1"});
        QCOMPARE(other.rows(record, {next}), QStringList{"王五|45|床7"});
    }

    // The registers likewise: a record read before the restore, whose rowid another patient's
    // record takes after it, is neither corrected nor printed.
    void a_restore_never_lets_another_register_record_pass_for_the_one_read_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("print");
        for (const auto& [window, table] : {std::pair{"VS_FMW_JYDJB", "VS_FmW_JYdjb"}, std::pair{"VS_ZJPY_DjB", "qt_Zdy_JyH"}})
            for (bool print : {false, true})
                QTest::addRow("%s, %s", window, print ? "打印" : "确认") << QString(window) << QString(table) << print;
    }
    void a_restore_never_lets_another_register_record_pass_for_the_one_read() {
        QFETCH(QString, window);
        QFETCH(QString, table);
        QFETCH(bool, print);
        f.exec(QString("INSERT INTO %1 (jydh, hzxm, bgrq, jyjg) VALUES ('Y1', '赵六', ?, '阴性'), ('A1', '甲', ?, '阴性'), "
                       "('A2', '乙', ?, '阴性')")
                   .arg(table),
               {at(1, 8), at(0, 8), at(0, 9)});
        const QString file = backup(false);
        test::OtherStation other(f.database_path());
        other.exec(QString("DELETE FROM %1 WHERE jydh = 'Y1'").arg(table));
        auto* w = test::open<sheets::RegisterWindow>(window);
        test::click_cell(test::find<grid::Grid>(w, "TDBGrid3"), 1, 1);
        QCOMPARE(text1(w, 1)->text(), QString("乙"));
        auto* result = test::find<QPlainTextEdit>(w, "Text1_8");
        if (!print) {
            click(w, "Cmdedit");
            test::type(result, "白色念珠菌生长");
        }
        restore(file);
        const QStringList rowid = other.rows(QString("SELECT rowid FROM %1 WHERE jydh = 'A2'").arg(table));
        other.exec(QString("DELETE FROM %1 WHERE jydh = 'A2'").arg(table));
        other.exec(QString("INSERT INTO %1 (jydh, hzxm, bgrq, jyjg) VALUES ('A3', '丙', ?, '阳性')").arg(table), {at(0, 9)});
        QCOMPARE(other.rows(QString("SELECT rowid FROM %1 WHERE jydh = 'A3'").arg(table)), rowid);
        const QString records =
            QString("SELECT jydh || ':' || hzxm || ':' || coalesce(jyjg, '~') || ':' || coalesce(prt, '') FROM %1 ORDER BY jydh")
                .arg(table);
        const QStringList others{"A1:甲:阴性:", "A3:丙:阳性:", "Y1:赵六:阴性:"};
        QCOMPARE(other.rows(records), others);

        if (print) {
            click(w, "CmdPrint");
            QVERIFY(report::seam::shown().isEmpty());
            QVERIFY2(test::last_message().contains("记录已被其他用户修改或删除，已重新读取。"), qPrintable(test::last_message()));
            QCOMPARE(other.rows(records), others);
            return;
        }
        click(w, "CmdOK");
        QCOMPARE(test::last_message(), QString("检验单号 A2 已在其他工作站被删除；再按确认将其作为新记录存入，按取消则放弃。"));
        QCOMPARE(result->toPlainText(), QString("白色念珠菌生长"));
        QCOMPARE(other.rows(records), others);
        click(w, "CmdOK");
        QVERIFY2(!w->in_edit_mode(), qPrintable(test::last_message()));
        QCOMPARE(other.rows(records), QStringList({"A1:甲:阴性:", "A2:乙:白色念珠菌生长:", "A3:丙:阳性:", "Y1:赵六:阴性:"}));
    }
};

QTEST_MAIN(TestRecordReadAcrossRestore)
#include "tst_record_read_across_restore.moc"

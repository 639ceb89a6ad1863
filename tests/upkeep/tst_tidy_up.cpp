/*
 * Checks the database tidy-up through its window: a click on Command1 sends a fixed list of delete
 * statements to the shared session connection, and the tests look at which rows are left, what the
 * label L1 and the progress bar show, and which dialogs were raised. initTestCase seeds one
 * database with good and bad rows and makes a single run over it; the row ids, bar values and
 * closing text stay in members that the first two test functions read back. The later window tests
 * start a SessionFixture of their own and set up the rows and the obstacle they need, such as a
 * lapsed hold, a refused write, a lock or an open window. Order matters, because the run stops at
 * the first statement that fails.
 */
#include "common/number_holds.h"
#include "failing_disk.h"
#include "common/session.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/windows.h"
#include "other_station.h"
#include "upkeep/tidy_up.h"
#include "upkeep/tidy_up_store.h"
#include "upkeep/upkeep_windows.h"
#include "session_fixture.h"
#include "sheets/sheet_catalogue.h"
#include "sheets/sheet_store.h"
#include "test_db.h"
#include "ui_driver.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <sqlite3.h>

using namespace vellidor;
using test::click;
using test::find;

namespace {

// An invalid QVariant stands for SQL NULL in the seeds. It is kept apart from the empty string
// because the statements treat the two differently: a result row with an empty number goes from
// every sheet table, one with NULL only from some.
const QVariant kNull{};

// One row put into the database before the run, and whether the run must leave it.
struct Seed {
    // Doubles as the test row's title and as the key into rowids_, so it must be unique: a second
    // seed of the same name would replace the first one's row id.
    QString name;
    QString table;
    QVariantMap values;
    bool kept;
};

// Every header table with its result table, and whether result rows without a number go too.
struct SheetTables {
    const char* header;
    const char* result;
    // For example, MY_Zdy_JYB has true here, so its seed with a NULL number must be gone after the
    // run, while the same seed in sh_ggjy_B has false and must still be there.
    bool result_needs_number;
};

// The mixed upper and lower case does no harm in the queries, since SQLite matches table names
// without regard to ASCII case. A new sheet type needs a line here, which gives it the seven
// generated seeds below.
const SheetTables kSheetTables[] = {
    {"sh_ggjy_h", "sh_ggjy_B", false},     {"sh_sgjy_h", "SH_SGJY_B", false},
    {"SH_ZHJY_H", "SH_ZHJY_B", false},     {"gy_ygwx_h", "gy_ygwx_b", false},
    {"SH_lzsg_jyh", "SH_lzsg_jyb", false}, {"GY_ZhJy_H", "GY_ZhJy_B", false},
    {"SH_lzJY_H", "SH_lzJY_B", false},     {"SH_XTXZDGC_H", "SH_XTXZDGC_B", false},
    {"sh_shqx_jyh", "sh_shqx_jyb", false}, {"QT_XJMP_JYH", "QT_XJMP_JYB", false},
    {"QT_FSJY_H", "QT_FSJY_B", false},     {"MY_Zdy_JYH", "MY_Zdy_JYB", true},
    {"qt_zdy_h", "qt_zdy_b", false},       {"vs_ffxym_h", "vs_ffxym_b", false},
    {"vs_cqym_h", "vs_cqym_b", true},      {"vs_ptym_h", "vs_ptym_b", true},
    {"vs_QtYm_h", "vs_QtYm_B", true},      {"vs_gjym_h", "vs_gjym_b", true},
    {"XJ_XnJy_jyH", "XJ_XnJy_jyB", false}, {"XJ_XCG_JyH", "XJ_XCG_Jyb", false},
    {"XJ_GTXL_jyH", "XJ_GTXL_jyB", false},
    // The amylase sheets: an interrupted new sheet leaves result rows without their header.
    {"Sh_xdfm_h", "Sh_xdfm_b", false},     {"Sh_ndfm_h", "Sh_ndfm_b", false},
    {"sh_xndfm_h", "sh_xndfm_b", false},
};

// Called once to fill the database and again to build the test rows, so it must return the same
// names and verdicts on each call.
QList<Seed> seeds() {
    auto jydh = [](const QVariant& v) { return QVariantMap{{"jydh", v}}; };
    QList<Seed> all;
    // Each test type: complete sheets stay, headers without a number go, result rows go when
    // their number matches no header (the empty number included), and rows without any number
    // go only from the tables whose results need one.
    for (const SheetTables& t : kSheetTables) {
        // For sh_ggjy_h the shared number becomes ZZSH_GGJY_H and the orphan's ORPHAN-ZZSH_GGJY_H.
        // Building it from the header's name keeps the numbers of the sheet types apart.
        const QString h = t.header;
        const QString r = t.result;
        const QString number = QStringLiteral("ZZ%1").arg(h.toUpper());
        // The two headers without a usable number also test the order of the statements. While a
        // header with an empty number stood, the result with an empty number would match it and
        // stay; and one NULL among the header numbers would keep SQL's NOT IN from ever being
        // true, so no orphan would go. Both headers must therefore be deleted before the result
        // table is cleaned.
        all << Seed{h + ": header", h, jydh(number), true}
            << Seed{h + ": header with empty number", h, jydh(""), false}
            << Seed{h + ": header without number", h, jydh(kNull), false}
            << Seed{r + ": result of a header", r, jydh(number), true}
            << Seed{r + ": orphan result", r, jydh("ORPHAN-" + number), false}
            << Seed{r + ": result with empty number", r, jydh(""), false}
            << Seed{r + ": result without number", r, jydh(kNull), !t.result_needs_number};
    }
    // Hand-written cases follow the generated ones. Besides the master data they hold rows that
    // look just as faulty but must stay, in tables such as gy_xljy_h, gy_xljy_b and hz_sftj_rpt:
    // they show that the run leaves tables outside its list alone.
    return all + QList<Seed>{
        {"staff complete", "sys_gzry", {{"name", "张三"}, {"bmmc", "内科"}}, true},
        {"staff without department", "sys_gzry", {{"name", "李四"}, {"bmmc", kNull}}, false},
        {"staff with empty name", "sys_gzry", {{"name", ""}, {"bmmc", "内科"}}, false},
        {"department without number", "sys_bmsz", {{"bmmc", "外科"}, {"bmbh", kNull}}, true},
        {"department with empty name", "sys_bmsz", {{"bmmc", ""}, {"bmbh", "B0001"}}, false},
        {"doctor complete", "sys_sjys", {{"bmmc", "内科"}, {"ysmc", "王医生"}}, true},
        {"doctor without name", "sys_sjys", {{"bmmc", "内科"}, {"ysmc", kNull}}, false},
        {"only header row without laboratory", "sys_gsmc", {{"yymc", "某医院"}, {"jybm", kNull}}, false},
        {"material without code", "SYS_CLSZ", {{"clmc", "血清"}, {"clbh", kNull}}, true},
        {"material with empty name", "SYS_CLSZ", {{"clmc", ""}, {"clbh", "CL0001"}}, false},
        {"liver header", "sh_ggjy_h", jydh("GG2401010001"), true},
        {"liver header without results", "sh_ggjy_h", jydh("GG2401010002"), true},
        {"liver header empty number", "sh_ggjy_h", jydh(""), false},
        {"liver header missing number", "sh_ggjy_h", jydh(kNull), false},
        {"liver result of a header", "sh_ggjy_B", jydh("GG2401010001"), true},
        {"liver result orphan", "sh_ggjy_B", jydh("GG2401019999"), false},
        {"liver result empty number", "sh_ggjy_B", jydh(""), false},
        {"liver result missing number", "sh_ggjy_B", jydh(kNull), true},
        {"enterococcus header", "vs_cqym_h", jydh("CQ2401010001"), true},
        {"enterococcus result of a header", "vs_cqym_b", jydh("CQ2401010001"), true},
        {"enterococcus result missing number", "vs_cqym_b", jydh(kNull), false},
        {"non-fermenter result missing number, no headers", "vs_ffxym_b", jydh(kNull), true},
        {"non-fermenter result orphan, no headers", "vs_ffxym_b", jydh("FF2401010001"), false},
        {"immunology custom result empty number", "MY_Zdy_JYB", jydh(""), false},
        {"serum mineral result orphan", "XJ_GTXL_jyB", jydh("GT2401010001"), false},
        {"hepatitis series header empty number", "gy_xljy_h", jydh(""), true},
        {"hepatitis series result orphan", "gy_xljy_b", jydh("XL2401019999"), true},
        {"blood amylase result orphan", "Sh_xdfm_b", jydh("SG2401019999"), false},
        {"blood and urine amylase result orphan (last statement)", "sh_xndfm_b", jydh("SI2401019999"), false},
        {"fungal culture empty number", "qt_Zdy_JyH", jydh(""), true},
        {"secretion register missing number", "VS_FmW_JYdjb", jydh(kNull), true},
        {"pathology register empty number", "Qt_BLZD_DjB", jydh(""), true},
        {"statistics row empty number", "hz_sftj_rpt", jydh(""), true},
    };
}

// Returns the new row's id, by which row_exists finds it again even when several rows carry the
// same values.
qint64 insert(const QString& table, const QVariantMap& values) {
    // One placeholder for each column. QVariantMap gives keys() and values() in the same key
    // order, so each value is bound to its own column: {name, bmmc} is written as (bmmc,name) with
    // the values in that order too. Table and column names go into the text itself, as SQL cannot
    // bind them.
    QStringList marks(values.size(), QStringLiteral("?"));
    session::conn().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, values.keys().join(','), marks.join(',')),
                     values.values());
    // Must be read right after the insert and on the same connection, since SQLite keeps the last
    // row id per connection.
    return session::conn().last_insert_rowid();
}

// Looks for the row id instead of the content, so an equal row elsewhere in the table cannot stand
// in for a deleted one. SQLite may give a freed id to a later insert, so rows to be checked this
// way should all be in place before the run.
bool row_exists(const QString& table, qint64 rowid) {
    return session::conn().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE rowid = ?").arg(table), {rowid}).toInt() == 1;
}

// The key is the one under which the window is looked up again with windows::instance in the last
// test.
upkeep::TidyUpWindow* open_tidy_up() {
    return test::open<upkeep::TidyUpWindow>(QStringLiteral("Sys_XTYh"), true);
}

}  // namespace

class TestTidyUp : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> seeded_;
    // Row id of each seed by its name. A name that is missing here would yield 0, and that reads
    // like a deleted row, so the names must come from the same seeds() as the test rows.
    QHash<QString, qint64> rowids_;
    // Each value the bar took during the first run, in order. It is copied out along with the
    // label's text because the window is closed before the test functions start.
    QList<int> bar_values_;
    QString text_after_run_;

private slots:
    // A failed QVERIFY in here makes Qt Test skip all the test functions, so none of them reads
    // members left half filled.
    void initTestCase() {
        // Before any connection opens: every one goes through it.
        test::FailingDisk::instance();
        dialogs::seam::activate();
        windows::set_modal_blocking(false);
        upkeep::register_upkeep_windows();
        // A plain work window to stand in the way of the tidy-up. Its title matters: the refusal
        // message must repeat it.
        windows::register_window("test_sheet", [] {
            auto* sheet = new windows::WorkWindow;
            sheet->setWindowTitle("乙肝五项检验登记");
            return sheet;
        });

        // One run over a database holding every kind of row, checked row by row below.
        seeded_ = std::make_unique<test::TestDatabase>();
        // Has to come before the inserts, since insert() writes through session::conn().
        seeded_->make_shared();
        for (const Seed& s : seeds()) rowids_.insert(s.name, insert(s.table, s.values));
        auto* w = open_tidy_up();
        QVERIFY(w);
        auto* bar = find<QProgressBar>(w, "ProgressBar1");
        // Attached after the window is open and before the click, so it records the run's changes
        // alone. valueChanged comes only when the value differs from the last one, so repeated
        // values do not show up.
        QSignalSpy spy(bar, &QProgressBar::valueChanged);
        click(w, "Command1");
        for (const auto& args : spy) bar_values_ << args.at(0).toInt();
        text_after_run_ = find<QLabel>(w, "L1")->text();
        w->close();
    }

    void cleanupTestCase() { dialogs::seam::deactivate(); }

    // Runs before each test function and each of its data rows, so the checks for exactly one
    // dialog count from zero.
    void init() { dialogs::seam::clear(); }
    // Runs even when a check has failed and left the test early, so a disk still set to refuse
    // cannot spoil the next test.
    void cleanup() { test::FailingDisk::instance().heal(); }

    // One test row per seed, all judged against the single run made in initTestCase, so a failure
    // names the very row that was wrongly kept or deleted.
    void run_keeps_exactly_the_rows_its_statements_spare_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("seed");
        QTest::addColumn<bool>("kept");
        for (const Seed& s : seeds()) QTest::newRow(qPrintable(s.name)) << s.table << s.name << s.kept;
    }
    void run_keeps_exactly_the_rows_its_statements_spare() {
        QFETCH(QString, table);
        QFETCH(QString, seed);
        QFETCH(bool, kept);
        // Makes the seeded database the shared one again before looking, since row_exists reads
        // through session::conn() and has no database of its own.
        seeded_->make_shared();
        QCOMPARE(row_exists(table, rowids_.value(seed)), kept);
    }

    void run_shows_its_progress_and_ends_with_the_closing_text() {
        // The steps are uneven and the last value is 0: a completed run sets the bar back, while a
        // run that stops on an error leaves it where it was.
        QCOMPARE(bar_values_, (QList<int>{50, 100, 200, 400, 600, 800, 1000, 0}));
        QCOMPARE(text_after_run_, QString("系统优化处理完毕！欢迎使用。"));
        QVERIFY(dialogs::seam::shown().isEmpty());
    }

    void the_statements_touch_only_their_tables_in_order() {
        const auto& statements = upkeep::tidy_up_statements();
        // The index counts from 0 but the messages to the user count from 1, so at(53) is
        // statement 54. The last six, at(54) to at(59), are the three amylase pairs of header and
        // result.
        QCOMPARE(statements.size(), 60);
        QCOMPARE(QString(statements.first().sql),
                 QString("delete from sys_gzry where name='' or name is null or bmmc is null or bmmc=''"));
        // Added to the orphan deletes: a number under a live hold is spared even without a header,
        // because its sheet is still being entered. The "jydh is not null" in front of it leaves
        // rows without a number alone.
        const QString spare_held =
            " and jydh not in (select jydh from sys_jydh_hold where " + live_hold_condition() + ")";
        QCOMPARE(QString(statements.at(53).sql),
                 QString("delete from XJ_GTXL_jyB where jydh is not null and jydh not in "
                         "(select distinct jydh from XJ_GTXL_jyH)") + spare_held);
        // The amylase tables come last, each header table before its result table.
        QCOMPARE(QString(statements.at(54).sql), QString("delete from Sh_xdfm_h where jydh is null or jydh=''"));
        QCOMPARE(QString(statements.last().sql),
                 QString("delete from sh_xndfm_b where jydh is not null and jydh not in "
                         "(select distinct jydh from sh_xndfm_h)") + spare_held);
    }

    // The first click removes the orphan and leaves one of the two result rows; the second must
    // find nothing else to delete and still end with the closing text.
    void a_second_run_deletes_nothing_more() {
        test::SessionFixture session;
        session.start();
        const qint64 header = insert("sh_ggjy_h", {{"jydh", "GG2401010001"}});
        const qint64 result = insert("sh_ggjy_B", {{"jydh", "GG2401010001"}});
        insert("sh_ggjy_B", {{"jydh", "GG2401010009"}});
        auto* w = open_tidy_up();
        auto* run = find<QPushButton>(w, "Command1");
        click(run);
        QCOMPARE(session::conn().scalar("SELECT count(*) FROM sh_ggjy_B").toInt(), 1);
        click(run);
        QVERIFY(row_exists("sh_ggjy_h", header));
        QVERIFY(row_exists("sh_ggjy_B", result));
        QCOMPARE(session::conn().scalar("SELECT count(*) FROM sh_ggjy_B").toInt(), 1);
        QCOMPARE(find<QLabel>(w, "L1")->text(), QString("系统优化处理完毕！欢迎使用。"));
        w->close();
    }

    // Another station adds a liver sheet: its result rows stand under a held number, its header
    // not yet. Its rows stay while the hold is renewed and go once it has lapsed (the station
    // ended without 确认 or 取消); an orphan row goes either way.
    void rows_of_a_sheet_being_added_elsewhere_stay_while_its_hold_lives_data() {
        QTest::addColumn<int>("unrenewed_for");
        QTest::addColumn<bool>("kept");
        QTest::newRow("renewed just now") << 0 << true;
        // The 30 seconds on either side of the limit leave room for the time the test itself
        // takes, so a slow machine does not tip a row over to the other verdict.
        QTest::newRow("renewed within the limit") << kHoldAbandonedAfterSeconds - 30 << true;
        QTest::newRow("not renewed for longer: abandoned") << kHoldAbandonedAfterSeconds + 30 << false;
    }
    void rows_of_a_sheet_being_added_elsewhere_stay_while_its_hold_lives() {
        QFETCH(int, unrenewed_for);
        QFETCH(bool, kept);
        test::SessionFixture session;
        session.start();
        // Two items are defined because adding a sheet writes one result row per item; this is
        // where the 2 in the checks below comes from.
        session.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, bsfh, jydj) VALUES (1, '谷丙转氨酶', 'ALT', 5)");
        session.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, bsfh, jydj) VALUES (2, '总蛋白', 'TP', 4)");
        // A second connection to the same database file plays the other station, so the tidy-up
        // sees only what that station has stored.
        db::Connection other(session.database_path());
        sheets::SheetStore station(other, *sheets::find_sheet("SH_GGJY_DJb"));
        const sheets::NewSheet sheet = station.add_sheet(QDateTime::currentDateTime());
        QCOMPARE(sheet.items.size(), 2);
        // Moves the hold's last renewal back instead of waiting. With 0 it is fresh and the
        // sheet's two rows stay; with 30 seconds more than the limit it counts as abandoned and
        // both go.
        other.exec("UPDATE sys_jydh_hold SET beat = beat - ?", {unrenewed_for});
        // An orphan that no hold covers. It must go in all three cases, which shows that a live
        // hold spares its own number and not the whole table.
        insert("sh_ggjy_B", {{"jydh", "GG2401019999"}});

        auto* w = open_tidy_up();
        click(w, "Command1");
        QCOMPARE(find<QLabel>(w, "L1")->text(), QString("系统优化处理完毕！欢迎使用。"));
        QCOMPARE(session.scalar("SELECT count(*) FROM sh_ggjy_B WHERE jydh = ?", {sheet.number}).toInt(),
                 kept ? 2 : 0);
        QCOMPARE(session.scalar("SELECT count(*) FROM sh_ggjy_B WHERE jydh = 'GG2401019999'").toInt(), 0);
        w->close();
    }

    void a_press_without_click_only_says_to_wait() {
        test::SessionFixture session;
        session.start();
        // The run would delete this header, so finding it afterwards proves that no run took
        // place.
        insert("sh_ggjy_h", {{"jydh", ""}});
        auto* w = open_tidy_up();
        auto* run = find<QPushButton>(w, "Command1");
        // A Qt button emits clicked for the left button only, so a right press and release reaches
        // the window's handling of the press without starting the run.
        QTest::mousePress(run, Qt::RightButton);
        QTest::mouseRelease(run, Qt::RightButton);
        QCOMPARE(find<QLabel>(w, "L1")->text(), QString("请稍侯.........."));
        QCOMPARE(session::conn().scalar("SELECT count(*) FROM sh_ggjy_h").toInt(), 1);
        w->close();
    }

    void a_failing_statement_stops_the_run_and_says_which() {
        test::SessionFixture session;
        session.start();
        // These numbers are places in tidy_up_statements(), counted from 1. Adding or moving a
        // statement ahead of them changes the numbers expected in the messages below as well.
        const qint64 before = insert("sh_ggjy_h", {{"jydh", ""}});   // statement 6
        const qint64 after = insert("SH_lzsg_jyh", {{"jydh", ""}});  // statement 14
        session::conn().exec("DROP TABLE gy_ygwx_b");                     // statement 13 fails
        auto* w = open_tidy_up();
        auto* bar = find<QProgressBar>(w, "ProgressBar1");
        click(w, "Command1");

        // What ran before the failure stays done: statement 6 has deleted its row and is not
        // rolled back, while statement 14, right after the failing one, was not reached.
        QVERIFY(!row_exists("sh_ggjy_h", before));
        QVERIFY(row_exists("SH_lzsg_jyh", after));
        QCOMPARE(dialogs::seam::shown().size(), 1);
        const QString text = dialogs::seam::last_text();
        QVERIFY2(text.contains("第 13 条") && text.contains("gy_ygwx_b"), qPrintable(text));
        const QString l1 = find<QLabel>(w, "L1")->text();
        QVERIFY(l1 != "系统优化处理完毕！欢迎使用。");
        QVERIFY2(l1.contains("第 13 条"), qPrintable(l1));
        // The bar keeps the last step it reached instead of returning to 0 as it does after a
        // complete run.
        QCOMPARE(bar->value(), 200);
        w->close();
    }

    // A full or failing disk refuses the first statement's write: the run stops there and says
    // so in plain words, the engine's in the details; nothing of that statement is done, and the
    // run goes through once the disk works again.
    void a_write_the_disk_refuses_stops_the_run_and_says_so_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("engine");
        // The second value is SQLite's own wording for the code. It is looked for in the dialog's
        // details, while the main text must be the same for both errors.
        QTest::newRow("disk full") << SQLITE_FULL << "database or disk is full";
        QTest::newRow("input/output error") << SQLITE_IOERR_WRITE << "disk I/O error";
    }
    void a_write_the_disk_refuses_stops_the_run_and_says_so() {
        QFETCH(int, code);
        QFETCH(QString, engine);
        test::SessionFixture session;
        session.start();
        const qint64 nameless = insert("sys_gzry", {{"name", ""}, {"bmmc", "内科"}});  // statement 1
        auto* w = open_tidy_up();
        // The disk refuses only while the click is being handled. The result must be above 0, or
        // no write was refused and the checks below would prove nothing.
        QVERIFY(test::FailingDisk::instance().refusing(test::FailingDisk::Everything, code,
                                                        [&] { click(w, "Command1"); }) > 0);
        QCOMPARE(dialogs::seam::shown().size(), 1);
        QCOMPARE(dialogs::seam::last_text(),
                 QString("系统优化在第 1 条语句处停止：数据写入失败（磁盘已满或读写错误），"
                         "这条语句没有改变数据，后面的语句没有执行。"));
        const QString details = dialogs::seam::shown().first().details;
        QVERIFY2(details.contains(engine) && details.contains("sys_gzry"), qPrintable(details));
        QVERIFY(row_exists("sys_gzry", nameless));
        QVERIFY2(find<QLabel>(w, "L1")->text().contains("第 1 条"), qPrintable(find<QLabel>(w, "L1")->text()));

        click(w, "Command1");
        // Still one dialog, the one from the refused run: the second run raised none.
        QCOMPARE(dialogs::seam::shown().size(), 1);
        QVERIFY(!row_exists("sys_gzry", nameless));
        QCOMPARE(find<QLabel>(w, "L1")->text(), QString("系统优化处理完毕！欢迎使用。"));
        w->close();
    }

    // Another station holds the write lock past the wait: the run stops at its first statement
    // with the sentence every window gives for a busy file, the statement and the engine's words
    // in the details; the wait cursor is gone before it is said, and the run goes through once the
    // other station lets go.
    void a_run_while_another_station_writes_says_the_database_is_busy() {
        test::SessionFixture session;
        session.start();
        const qint64 nameless = insert("sys_gzry", {{"name", ""}, {"bmmc", "内科"}});  // statement 1
        auto* w = open_tidy_up();
        test::OtherStation other(session.database_path());
        other.hold_write_lock();
        const int timeout = db::busy_timeout();
        // Shortens the wait so the test soon reaches the busy error. The old value is put back
        // before the first check, because a failing check returns at once and would leave the
        // short wait to the tests that follow.
        db::set_busy_timeout(50);
        bool waited = false;
        // Called while the connection waits for the lock. waited turns true only if a wait
        // happened and the wait cursor was up during it, so one flag covers both.
        db::test_seam::set_busy_wait_turn([&](int) { waited = waited || QGuiApplication::overrideCursor(); });
        // Starts as true so that the check also fails if no dialog appears and the answer function
        // is never called.
        bool cursor_at_message = true;
        dialogs::seam::answer_with([&](const dialogs::seam::Shown&) {
            cursor_at_message = QGuiApplication::overrideCursor() != nullptr;
            return dialogs::Answer::Ok;
        });
        click(w, "Command1");
        // The hook writes to a local variable of this test, so it is taken off before the test can
        // end.
        db::test_seam::set_busy_wait_turn({});
        db::set_busy_timeout(timeout);

        QVERIFY(waited);
        QVERIFY(!cursor_at_message);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(dialogs::seam::shown().size(), 1);
        const dialogs::seam::Shown said = dialogs::seam::shown().first();
        QCOMPARE(said.text, QString::fromUtf8(db::kBusySentence) + "\n系统优化在第 1 条语句处停止，后面的语句没有执行。");
        QVERIFY2(said.details.contains(QString::fromUtf8(upkeep::tidy_up_statements().first().sql)) &&
                     said.details.contains("database is locked"),
                 qPrintable(said.details));
        QVERIFY(row_exists("sys_gzry", nameless));
        QVERIFY2(find<QLabel>(w, "L1")->text().contains("第 1 条"), qPrintable(find<QLabel>(w, "L1")->text()));

        other.release();
        click(w, "Command1");
        QCOMPARE(dialogs::seam::shown().size(), 1);
        QVERIFY(!row_exists("sys_gzry", nameless));
        QCOMPARE(find<QLabel>(w, "L1")->text(), QString("系统优化处理完毕！欢迎使用。"));
        w->close();
    }

    void it_does_not_run_while_another_work_window_is_open() {
        test::SessionFixture session;
        session.start();
        // The result rows of a sheet being added stand before its header does.
        insert("sh_ggjy_B", {{"jydh", "GG2401010005"}});
        // A QPointer, because the window may be destroyed when it is closed; it then turns null
        // instead of dangling.
        QPointer<QWidget> sheet = test::open("test_sheet");
        QVERIFY(sheet && sheet->isVisible());
        auto* w = open_tidy_up();
        auto* bar = find<QProgressBar>(w, "ProgressBar1");
        click(w, "Command1");

        // The refusal comes before the first statement: the orphan is still there, the label shows
        // its opening note and the bar stands at 0.
        QCOMPARE(session::conn().scalar("SELECT count(*) FROM sh_ggjy_B").toInt(), 1);
        QCOMPARE(dialogs::seam::shown().size(), 1);
        // The message names the window to close, which may lie hidden behind the main window.
        QCOMPARE(dialogs::seam::last_text(), QString("请先关闭其他窗口，再进行系统优化。\n乙肝五项检验登记"));
        QCOMPARE(dialogs::seam::shown().first().icon, dialogs::Icon::Critical);
        QCOMPARE(find<QLabel>(w, "L1")->text(), QString("注：定期优化数据可以，改正录入错误，增强系统稳定性。"));
        QCOMPARE(bar->value(), 0);

        // Once the other window is closed the run goes ahead.
        sheet->close();
        click(w, "Command1");
        // The row was inserted directly, with no hold on its number, so the run now treats it as
        // an orphan and deletes it.
        QCOMPARE(session::conn().scalar("SELECT count(*) FROM sh_ggjy_B").toInt(), 0);
        QCOMPARE(find<QLabel>(w, "L1")->text(), QString("系统优化处理完毕！欢迎使用。"));
        w->close();
    }

    void tidy_up_opens_as_one_instance() {
        test::SessionFixture session;
        session.start();
        auto* first = open_tidy_up();
        QVERIFY(first);
        QCOMPARE(first->windowTitle(), QString("系统数据库优化处理"));
        QCOMPARE(find<QLabel>(first, "L1")->text(), QString("注：定期优化数据可以，改正录入错误，增强系统稳定性。"));
        // Opening the window again hands back the one already open instead of building a second.
        QCOMPARE(open_tidy_up(), first);
        // 退出 closes the window, which goes with it: nothing may read it afterwards.
        const QPointer<QWidget> window(first);
        click(first, "Command2");
        // Qt carries out deleteLater only when its events are processed, and no event loop runs
        // here, so the pending deletions are sent by hand. Without this the pointer below could
        // still be set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
        QVERIFY(!windows::instance("Sys_XTYh"));
    }
};

// Supplies main() and runs the private slots in the order they are declared. The moc file has to
// follow because a Q_OBJECT class defined in a .cpp file needs its generated code included there.
QTEST_MAIN(TestTidyUp)
#include "tst_tidy_up.moc"

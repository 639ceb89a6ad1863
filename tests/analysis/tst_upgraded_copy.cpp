// A file an earlier version wrote before the numbers to copy were noted, brought forward by this
// program's start, and the first consolidated copy after it: every sheet the earlier version never
// copied is copied once, as it stands, in short runs between which other stations save; a window
// reads every sheet; a station stopped midway leaves whole runs, which the next copy goes on from.
// The same for a file that an earlier version of the program brought forward in one, noting every
// number of the years: started here, or put back here by 恢复, its notes are compared in short runs.

#include "analysis/consolidation.h"
#include "app/window_catalogue.h"
#include "common/examination_types.h"
#include "common/schema_check.h"
#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "platform/db/deletion_log.h"
#include "platform/db/raw_database.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/windows/windows.h"
#include "session_fixture.h"
#include "small_disk.h"
#include "station_program.h"
#include "ui_driver.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <sqlite3.h>

using namespace vellidor;
using test::StationProgram;

namespace {

// The columns every source is filled in, where it has them.
const QStringList kFilled{"jydh", "jyxm_ms", "hzxm", "bmmc", "sjys", "bgrq", "sfzj"};

// What a source's sheet holds, as its copy is to hold it.
QString sheet_text(const QString& jydh, int serial) {
    return QString("%1|患者%2|2004-03-12 08:%3:00|%4").arg(jydh).arg(serial % 7).arg(serial % 60, 2, 10, QChar('0')).arg(serial);
}

}  // namespace

class TestUpgradedCopy : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
    // Every number a source holds, with what its sheet holds, by consolidated table.
    QMap<QString, QMap<QString, QString>> sheets_;

    // The earlier version's file (the layout before the numbers were noted), with the sheets of
    // years: sheets in every source, a third of them copied as that version's copy left them, and
    // headers without a number, which are never copied. The first source the sweep takes holds
    // the most, so that it takes runs.
    void write_earlier_file() {
        dir_ = std::make_unique<QTemporaryDir>();
        path_ = dir_->filePath("data_link.db");
        QFile made(QFINDTESTDATA("../data/earlier-databases/bdc8556.db.qz"));
        QVERIFY(made.open(QIODevice::ReadOnly));
        QFile file(path_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(qUncompress(made.readAll()));
        file.close();
        const db::RawDatabase earlier(path_, SQLITE_OPEN_READWRITE, "test");
        QCOMPARE(earlier.column("SELECT count(*) FROM sqlite_master WHERE name = 'consolidation_pending'"), QStringList("0"));
        sheets_.clear();
        QStringList sweep_order;
        for (const Consolidated which : {Consolidated::General, Consolidated::Microbiology})
            for (const TestType* t : copy_sources(which)) sweep_order << t->header_table.text();
        std::sort(sweep_order.begin(), sweep_order.end());
        earlier.exec("BEGIN");
        int serial = 0;
        for (const Consolidated which : {Consolidated::General, Consolidated::Microbiology}) {
            const QString target = consolidated_table(which);
            for (const TestType* t : copy_sources(which)) {
                const QString table = t->header_table.text();
                const QStringList present = earlier.column("SELECT name FROM pragma_table_info(?)", {table});
                QStringList columns;
                for (const QString& c : kFilled)
                    if (present.contains(c, Qt::CaseInsensitive)) columns << c;
                const QString insert = QString("INSERT INTO %1 (%2) VALUES (%3)")
                                           .arg("%1", columns.join(", "), QStringList(columns.size(), "?").join(", "));
                const int count = table == sweep_order.first() ? 3000 : 120;
                for (int i = 1; i <= count; ++i) {
                    const QString jydh = t->prefix + QString("0403%1").arg(i, 6, 10, QChar('0'));
                    const QString text = sheet_text(jydh, ++serial);
                    QVariantList values;
                    for (const QString& c : columns) {
                        const QStringList parts = text.split('|');
                        if (c == "jydh") values << jydh;
                        else if (c == "jyxm_ms") values << table;
                        else if (c == "hzxm") values << parts.at(1);
                        else if (c == "bgrq") values << parts.at(2);
                        else if (c == "sfzj") values << parts.at(3).toInt();
                        else values << "内科";
                    }
                    earlier.exec(insert.arg(table), values);
                    sheets_[target][jydh] = text;
                    if (i % 3 == 0) earlier.exec(insert.arg(target), values);
                }
                earlier.exec(QString("INSERT INTO %1 (jydh, hzxm, bgrq) VALUES ('', '无号', '2004-03-12'), "
                                     "('   ', '无号', '2004-03-12'), (NULL, '无号', '2004-03-12')")
                                 .arg(table));
            }
        }
        earlier.exec("COMMIT");
    }

    // What the consolidated table holds of the sheets, as sheet_text gives them.
    static QMap<QString, QStringList> copied(db::Connection& conn, const QString& target) {
        QMap<QString, QStringList> out;
        QSqlQuery q = conn.query(QString("SELECT jydh, hzxm, bgrq, CAST(sfzj AS INTEGER) FROM %1").arg(target));
        while (q.next())
            out[q.value(0).toString()] << QString("%1|%2|%3|%4").arg(q.value(0).toString(), q.value(1).toString(),
                                                                     q.value(2).toString(), q.value(3).toString());
        return out;
    }

    // Every sheet with a number copied once, as it stands; nothing else copied but extra.
    void every_sheet_copied_once(db::Connection& conn, const QStringList& extra = {}) {
        for (const Consolidated which : {Consolidated::General, Consolidated::Microbiology}) {
            const QString target = consolidated_table(which);
            const QMap<QString, QStringList> held = copied(conn, target);
            const QMap<QString, QString>& sheets = sheets_.value(target);
            for (auto it = sheets.cbegin(); it != sheets.cend(); ++it)
                QCOMPARE(held.value(it.key()), QStringList{it.value()});
            QStringList others;
            for (auto it = held.cbegin(); it != held.cend(); ++it)
                if (!sheets.contains(it.key())) others << it.key();
            QStringList wanted;
            for (const QString& n : extra)
                if (test_type_of_number(n)->consolidated == which) wanted << n;
            QCOMPARE(others, wanted);
        }
        QCOMPARE(conn.scalar("SELECT count(*) FROM consolidation_sweep").toInt(), 0);
    }

    void start_this_station() {
        session::open_database(path_);
        session::read_hospital_header();
        test::grant_every_right();
        auto& s = session::shared();
        s.login_name = "admin";
        s.can_edit = s.can_delete = s.can_edit_printed = true;
    }

    // How a file reaches the first copy: as the earlier version wrote it (its start here sets every
    // source down to be compared whole); or as the version that first noted numbers left it, every
    // number of every source noted, copied or not, and nothing set down, started here or put back
    // here by 恢复 over a file whose copy is whole.
    enum class Reached { SetDown, NotedStarted, NotedRestored };

    // What the earlier file is brought to before the test's station starts on it.
    void note_every_number_as_the_earlier_version_did() {
        start_this_station();
        session::reset_shared_state();
        const db::RawDatabase file(path_, SQLITE_OPEN_READWRITE, "test");
        file.exec("DROP TABLE consolidation_sweep");
        for (const Consolidated which : {Consolidated::General, Consolidated::Microbiology})
            for (const TestType* t : copy_sources(which))
                file.exec(QString("INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) SELECT ?, jydh FROM %1 "
                                  "WHERE jydh > '' AND TRIM(jydh) <> ''")
                              .arg(t->header_table.text()),
                          {consolidated_table(which)});
    }

    // This station started on the file as reached; how many numbers it holds noted.
    int reach(Reached reached) {
        if (reached != Reached::SetDown) note_every_number_as_the_earlier_version_did();
        if (reached == Reached::NotedRestored) {
            const QString backup = dir_->filePath("noted.db");
            if (!QFile::copy(path_, backup)) return -1;
            start_this_station();
            for (const Consolidated which : {Consolidated::General, Consolidated::Microbiology})
                analysis::refresh_consolidated_records(session::conn(), which);
            if (session::conn().scalar("SELECT count(*) FROM consolidation_pending").toInt() != 0) return -1;
            test::answer_file_dialog(backup);
            test::answer_next_message(dialogs::Answer::Yes);
            test::click(test::open("sYS_ReS_BaK"), "cmdrestore");
            if (!test::last_message().startsWith("数据库恢复完毕！")) return -1;
            dialogs::seam::clear();
            test::close_all_windows();
        } else {
            start_this_station();
        }
        return session::conn().scalar("SELECT count(*) FROM consolidation_pending").toInt();
    }

    static void add_reached_rows(std::initializer_list<Reached> which) {
        QTest::addColumn<int>("reached");
        for (const Reached r : which)
            QTest::newRow(r == Reached::SetDown         ? "the earlier file, every source set down"
                          : r == Reached::NotedStarted ? "every number noted, started here"
                                                       : "every number noted, restored here")
                << int(r);
    }

private slots:
    void initTestCase() { app::register_all_windows(); }
    void init() {
        dialogs::seam::activate();
        dialogs::seam::clear();
        windows::set_modal_blocking(false);
        write_earlier_file();
    }
    void cleanup() {
        analysis::test_seam::set_after_sweep_run({});
        test::close_all_windows();
        dialogs::seam::deactivate();
        session::reset_shared_state();
        dir_.reset();
    }

    // The start sets every source down to be compared, writing a row a source under the write
    // lock, not a note a sheet; the first copy compares them in runs and copies each sheet never
    // copied once, as it stands, the copies the earlier version made kept, a header without a
    // number never copied; the next copy has nothing left to do.
    void every_sheet_never_copied_is_copied_once_in_runs() {
        start_this_station();
        db::Connection& conn = session::conn();
        int sources = 0;
        for (const Consolidated which : {Consolidated::General, Consolidated::Microbiology})
            sources += int(copy_sources(which).size());
        QCOMPARE(conn.scalar("SELECT count(*) FROM consolidation_sweep WHERE done_to = ''").toInt(), sources);
        QCOMPARE(conn.scalar("SELECT count(*) FROM consolidation_pending").toInt(), 0);
        int runs = 0;
        analysis::test_seam::set_after_sweep_run([&runs] { ++runs; });
        int added = 0;
        for (const Consolidated which : {Consolidated::General, Consolidated::Microbiology})
            added += analysis::refresh_consolidated_records(conn, which);
        QVERIFY2(runs > sources, qPrintable(QString("%1 runs for %2 sources").arg(runs).arg(sources)));
        int never_copied = 0;
        for (const QMap<QString, QString>& sheets : std::as_const(sheets_)) never_copied += int(sheets.size());
        QCOMPARE(added, never_copied - never_copied / 3);
        every_sheet_copied_once(conn);
        for (const Consolidated which : {Consolidated::General, Consolidated::Microbiology})
            QCOMPARE(analysis::refresh_consolidated_records(conn, which), 0);
    }

    // Another station's program copies; between two of its runs this station saves a sheet, and
    // is not refused as busy (its wait for another station's lock is short here), and its record
    // query finds every sheet of a patient, the copy being brought up to date first; the other
    // station then finishes. Every sheet is copied once, the one saved here too.
    void every_number_noted_is_compared_in_short_runs_data() {
        add_reached_rows({Reached::NotedStarted, Reached::NotedRestored});
    }
    void every_number_noted_is_compared_in_short_runs() {
        QFETCH(int, reached);
        const int noted = reach(Reached(reached));
        int sheets = 0;
        for (const QMap<QString, QString>& of_table : std::as_const(sheets_)) sheets += int(of_table.size());
        QCOMPARE(noted, sheets);
        db::Connection& conn = session::conn();
        QCOMPARE(conn.scalar("SELECT count(*) FROM consolidation_sweep").toInt(), 0);
        // After each run: fewer notes left, and every sheet whose note is cleared copied.
        QList<int> left;
        analysis::test_seam::set_after_sweep_run([&] {
            QVERIFY(!db::write_lock_held());
            left << conn.scalar("SELECT count(*) FROM consolidation_pending").toInt();
            for (const Consolidated which : {Consolidated::General, Consolidated::Microbiology})
                for (const TestType* t : copy_sources(which))
                    QCOMPARE(conn.scalar(QString("SELECT count(*) FROM %1 AS s WHERE TRIM(s.jydh) <> '' "
                                                 "AND NOT EXISTS (SELECT 1 FROM consolidation_pending AS p "
                                                 "WHERE p.tbl = ? AND p.jydh = s.jydh) "
                                                 "AND NOT EXISTS (SELECT 1 FROM %2 AS c WHERE c.jydh = s.jydh)")
                                             .arg(t->header_table.text(), consolidated_table(which)),
                                         {consolidated_table(which)})
                                 .toInt(),
                             0);
        });
        int added = 0;
        for (const Consolidated which : {Consolidated::General, Consolidated::Microbiology})
            added += analysis::refresh_consolidated_records(conn, which);
        QVERIFY2(left.size() > 4, qPrintable(QString("%1 runs for %2 notes").arg(left.size()).arg(noted)));
        QVERIFY(left.first() > 0);
        for (int i = 1; i < left.size(); ++i) QVERIFY(left.at(i) < left.at(i - 1) || left.at(i) == 0);
        QCOMPARE(left.last(), 0);
        QCOMPARE(added, sheets - sheets / 3);
        every_sheet_copied_once(conn);
        QCOMPARE(conn.scalar("SELECT count(*) FROM consolidation_pending").toInt(), 0);
        for (const Consolidated which : {Consolidated::General, Consolidated::Microbiology})
            QCOMPARE(analysis::refresh_consolidated_records(conn, which), 0);
    }

    void between_runs_another_station_saves_and_a_window_reads_every_sheet_data() {
        add_reached_rows({Reached::SetDown, Reached::NotedStarted, Reached::NotedRestored});
    }
    void between_runs_another_station_saves_and_a_window_reads_every_sheet() {
        QFETCH(int, reached);
        QVERIFY(reach(Reached(reached)) >= 0);
        session::conn().exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, bsfh, jydj, dw, ts_yj) "
                             "VALUES (1, '谷丙转氨酶', 'ALT', 10, 'U/L', '正常')");
        db::set_busy_timeout(300);
        const auto busy = qScopeGuard([] { db::set_busy_timeout(10000); });
        StationProgram copying({"copy", path_, "--pause-at", "run"});
        QCOMPARE(copying.next_line(), QString("paused run"));

        QWidget* sheet = test::open("SH_GGJY_DJb");
        test::click(sheet, "Cmdadd");
        const QString saved = test::find<QLineEdit>(sheet, "Text1_0")->text();
        test::type(test::find<QLineEdit>(sheet, "Text1_1"), "赵六");
        test::click(sheet, "CmdOK");
        QVERIFY2(test::messages().isEmpty(), qPrintable(test::last_message()));
        QCOMPARE(session::conn().scalar("SELECT hzxm FROM sh_ggjy_h WHERE jydh = ?", {saved}).toString(), QString("赵六"));

        QWidget* query = test::open("ZH_JYjL_CXxG");
        test::find<QDateEdit>(query, "DTP_AS")->setDate(QDate(2004, 1, 1));
        test::find<QDateEdit>(query, "DTP_Ae")->setDate(QDate(2004, 12, 31));
        test::type(test::find<QComboBox>(query, "A_Hzxm"), "患者3");
        test::click(query, "CMd_SEARch");
        QStringList listed = test::column_of(test::find<grid::Grid>(query, "TDBGrid3"), 0);
        listed.sort();
        QStringList wanted;
        for (auto it = sheets_.value("hz_sftj_rpt").cbegin(); it != sheets_.value("hz_sftj_rpt").cend(); ++it)
            if (it.value().section('|', 1, 1) == "患者3") wanted << it.key();
        wanted.sort();
        QCOMPARE(listed, wanted);

        copying.say();
        QVERIFY2(copying.next_line().startsWith("copied "), "the other station's copy did not end");
        QCOMPARE(copying.finish(), 0);
        every_sheet_copied_once(session::conn(), {saved});
    }

    // A start stopped (kill -9) between the short transactions that bring the file forward: what
    // it made stands, the working tables with every source set down together; another station
    // may start and save meanwhile (its start makes the rest); this station's start then finds
    // the file whole, and its first copy takes every sheet once, the one saved meanwhile too.
    void a_start_stopped_midway_leaves_a_file_the_next_start_makes_whole_data() {
        QTest::addColumn<bool>("another_saves");
        QTest::newRow("another station starts and saves meanwhile") << true;
        QTest::newRow("nobody works meanwhile") << false;
    }
    void a_start_stopped_midway_leaves_a_file_the_next_start_makes_whole() {
        QFETCH(bool, another_saves);
        {
            const db::RawDatabase earlier(path_, SQLITE_OPEN_READWRITE, "test");
            earlier.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, bsfh, jydj, dw, ts_yj) VALUES (1, '谷丙转氨酶', 'ALT', 10, 'U/L', '正常')");
        }
        StationProgram stopped({"start", path_, "--pause-at", "short-write"});
        QCOMPARE(stopped.next_line(), QString("paused short-write"));
        int sources = 0;
        for (const Consolidated which : {Consolidated::General, Consolidated::Microbiology})
            sources += int(copy_sources(which).size());
        {
            // The working tables, with every source set down, and not yet all of the rest.
            const db::RawDatabase midway(path_, SQLITE_OPEN_READONLY, "test");
            QCOMPARE(midway.column("SELECT count(*) FROM consolidation_sweep WHERE done_to = ''"), QStringList(QString::number(sources)));
            QCOMPARE(midway.column("SELECT count(*) FROM consolidation_pending"), QStringList("0"));
            QVERIFY(!judge_schema(midway).isEmpty());
        }
        QStringList saved;
        if (another_saves) {
            StationProgram other({"save-sheet", path_, "钱七"});
            const QString said = other.next_line();
            QVERIFY2(said.startsWith("saved "), qPrintable(said));
            QCOMPARE(other.finish(), 0);
            saved << said.mid(6);
        }
        stopped.kill();

        start_this_station();
        db::Connection& conn = session::conn();
        QCOMPARE(conn.scalar("PRAGMA integrity_check").toString(), QString("ok"));
        QVERIFY(judge_schema(db::RawStatements(db::handle_of(conn.database()), "test")).isEmpty());
        for (const Consolidated which : {Consolidated::General, Consolidated::Microbiology})
            analysis::refresh_consolidated_records(conn, which);
        every_sheet_copied_once(conn, saved);
    }

    // Stations starting the older file at the same moment each bring it forward and make the
    // deletion log in short writes of their own, between which the others change the schema:
    // each statement that meets a changed schema is read again and goes on. Every station starts,
    // run after run, the file kept with a write-ahead log or with a rollback journal; the file is
    // then the program's whole, every table a record set reads logging its deletions.
    void stations_starting_the_older_file_at_once_all_start_data() {
        QTest::addColumn<int>("stations");
        QTest::addColumn<QString>("journal");
        for (const int n : {2, 4})
            for (const char* journal : {"wal", "delete"})
                QTest::addRow("%d stations, journal %s", n, journal) << n << QString(journal);
    }
    void stations_starting_the_older_file_at_once_all_start() {
        QFETCH(int, stations);
        QFETCH(QString, journal);
        for (int run = 0; run < 12; ++run) {
            const QString path = dir_->filePath(QString("run%1.db").arg(run));
            QVERIFY(QFile::copy(path_, path));
            {
                const db::RawDatabase earlier(path, SQLITE_OPEN_READWRITE, "test");
                QCOMPARE(earlier.column("PRAGMA journal_mode=" + journal), QStringList(journal));
            }
            std::vector<std::unique_ptr<StationProgram>> starting;
            for (int i = 0; i < stations; ++i) {
                starting.push_back(std::make_unique<StationProgram>(QStringList{"start", path, "--pause-at", "begin"}));
                QCOMPARE(starting.back()->next_line(), QString("paused begin"));
            }
            for (const auto& station : starting) station->say();
            for (const auto& station : starting) {
                QCOMPARE(station->next_line(), QString("started"));
                QCOMPARE(station->finish(), 0);
            }
            const db::RawDatabase started(path, SQLITE_OPEN_READWRITE, "test");
            QCOMPARE(started.column("PRAGMA integrity_check"), QStringList("ok"));
            QVERIFY(judge_schema(started).isEmpty());
            for (const QString& table : started.column("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'sh%'"))
                QVERIFY2(db::logs_deletions_of(started.handle(), table), qPrintable(table));
        }
    }

    // Another station's program stopped (kill -9) after its first run: the runs committed are
    // whole (every sheet up to the number reached copied, none after it, the copies before
    // kept), the sources it had not reached are as they were, and the next copy here goes on
    // and copies every sheet once.
    void a_full_disk_during_the_first_copy_is_told_as_a_full_disk_data();
    void a_full_disk_during_the_first_copy_is_told_as_a_full_disk();

    void a_copy_stopped_midway_leaves_whole_runs() {
        start_this_station();
        StationProgram copying({"copy", path_, "--pause-at", "run"});
        QCOMPARE(copying.next_line(), QString("paused run"));
        copying.kill();

        db::Connection& conn = session::conn();
        QMap<QString, QString> reached;
        for (QSqlQuery q = conn.query("SELECT tbl || '|' || lower(source), done_to FROM consolidation_sweep"); q.next();)
            reached.insert(q.value(0).toString(), q.value(1).toString());
        int sources = 0;
        for (const Consolidated which : {Consolidated::General, Consolidated::Microbiology})
            sources += int(copy_sources(which).size());
        QVERIFY(reached.size() < sources || std::any_of(reached.cbegin(), reached.cend(), [](const QString& to) { return !to.isEmpty(); }));
        QVERIFY(!reached.isEmpty());
        for (const Consolidated which : {Consolidated::General, Consolidated::Microbiology}) {
            const QString target = consolidated_table(which);
            const QMap<QString, QStringList> held = copied(conn, target);
            for (const TestType* t : copy_sources(which)) {
                const QString key = target + '|' + t->header_table.text().toLower();
                const bool finished = !reached.contains(key);
                const QString to = reached.value(key);
                int serial = 0;
                for (auto it = sheets_.value(target).cbegin(); it != sheets_.value(target).cend(); ++it) {
                    if (!it.key().startsWith(t->prefix)) continue;
                    const bool copied_before = it.key().right(6).toInt() % 3 == 0;
                    const bool swept = finished || it.key() <= to;
                    QCOMPARE(held.value(it.key()), (copied_before || swept) ? QStringList{it.value()} : QStringList{});
                    ++serial;
                }
                QVERIFY(serial > 0);
            }
        }

        for (const Consolidated which : {Consolidated::General, Consolidated::Microbiology})
            analysis::refresh_consolidated_records(conn, which);
        every_sheet_copied_once(conn);
    }
};

// The file brought forward on a disk that fills as the first copy writes, the record query's
// opening making it: the window says which folder's disk is full and what to do, never that
// something typed was not saved; the runs committed are whole, and once there is room the next
// opening copies every sheet once.
void TestUpgradedCopy::a_full_disk_during_the_first_copy_is_told_as_a_full_disk_data() {
    QTest::addColumn<int>("free_kib");
    for (const int kib : {0, 16, 64, 256}) QTest::newRow(qPrintable(QString("%1 KiB free").arg(kib))) << kib;
}

void TestUpgradedCopy::a_full_disk_during_the_first_copy_is_told_as_a_full_disk() {
    QFETCH(int, free_kib);
    test::SmallDisk disk(QFileInfo(dir_->path()).canonicalFilePath() + "/disk", "32m");
    if (!disk.mounted()) QSKIP("mounting a file system is not permitted here");
    const auto closed = qScopeGuard([] {
        test::close_all_windows();
        session::reset_shared_state();
    });
    const QString on_disk = disk.folder() + "/data_link.db";
    QVERIFY(QFile::copy(path_, on_disk));
    path_ = on_disk;
    start_this_station();
    QVERIFY(session::conn().scalar("SELECT count(*) FROM consolidation_sweep").toInt() > 0);
    // Nothing kept in the log: every write of the copy needs room.
    session::conn().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    QVERIFY(disk.fill_leaving(qint64(free_kib) * 1024));

    QVERIFY(!windows::open_window("ZH_JYjL_CXxG", false));
    const QString shown = QDir::toNativeSeparators(path_);
    QCOMPARE(test::messages().size(), 1);
    QCOMPARE(test::messages().first().text, "文件夹 " + QDir::toNativeSeparators(disk.folder()) +
                                                " 所在的磁盘已满，不能建立或写入数据库的日志文件 " + shown + "-wal 和 " +
                                                shown + "-shm。\n请在该磁盘上腾出空间。");
    test::close_all_windows();
    dialogs::seam::clear();
    db::Connection& conn = session::conn();
    QCOMPARE(conn.scalar("PRAGMA integrity_check").toString(), QString("ok"));

    QVERIFY(disk.free_room());
    QWidget* query = test::open("ZH_JYjL_CXxG");
    QVERIFY(query);
    QVERIFY2(test::messages().isEmpty(), qPrintable(test::last_message()));
    // The record query copies the general table; the other is a statistics window's.
    analysis::refresh_consolidated_records(conn, Consolidated::Microbiology);
    every_sheet_copied_once(conn);
}

QTEST_MAIN(TestUpgradedCopy)
#include "tst_upgraded_copy.moc"

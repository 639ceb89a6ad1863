#include "bench_paths.h"

#include "analysis/consolidation.h"
#include "analysis/periods.h"
#include "common/printed_mark.h"
#include "app/login_dialog.h"
#include "app/main_frm.h"
#include "app/startup.h"
#include "common/database_creation.h"
#include "common/schema_check.h"
#include "common/session.h"
#include "common/examination_types.h"
#include "platform/db/connection.h"
#include "platform/report/designer.h"
#include "platform/report/preview.h"
#include "platform/windows/windows.h"
#include "upkeep/backup.h"
#include "upkeep/restore.h"
#include "reports/statistics_print.h"
#include "reports/statistics_reports.h"
#include "sheets/sheet_catalogue.h"
#include "bench_sql.h"
#include "ui_driver.h"
#include "waits.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <sqlite3.h>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
#include <memory>
#include <stdexcept>
#include <thread>

namespace vellidor::bench {

namespace {

const QString kSheetWindow = QStringLiteral("SH_GGJY_DJb");  // the liver panel, the busiest biochemistry sheet
const QString kRecordQuery = QStringLiteral("ZH_JYjL_CXxG");
const QString kStatistics = QStringLiteral("ZH_SfTj_RPT");

void settle() { QCoreApplication::processEvents(); }

void close_windows() {
    windows::close_all_by_program();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget* open_window(const QString& name) {
    QWidget* w = windows::open_window(name, false);
    if (!w) throw std::runtime_error("window " + name.toStdString() + " did not open");
    settle();
    return w;
}

// The window opened last by before(), for run() to work on.
QWidget* g_window = nullptr;

// 新增 and a patient's name, in the sheet window opened last.
void add() {
    test::click(g_window, QStringLiteral("Cmdadd"));
    test::type(test::find<QLineEdit>(g_window, QStringLiteral("Text1_1")), QStringLiteral("测试患者"));
}

void confirm() { test::click(g_window, QStringLiteral("CmdOK")); }

// 新增, a patient's name, 确认, in the sheet window opened last.
void add_and_confirm() {
    add();
    confirm();
}

void set_period(QWidget* w, const char* from_box, const char* to_box, const QDate& from, const QDate& to) {
    test::find<QDateEdit>(w, QString::fromLatin1(from_box))->setDate(from);
    test::find<QDateEdit>(w, QString::fromLatin1(to_box))->setDate(to);
}

// The consolidated copies of the newest day go, as if that day's sheets had never been copied.
void forget_copies_of(const QDate& day) {
    const QString from = day.toString(QStringLiteral("yyyy-MM-dd"));
    for (Consolidated which : {Consolidated::General, Consolidated::Microbiology})
        session::conn().exec(QStringLiteral("DELETE FROM ") + consolidated_table(which) + QStringLiteral(" WHERE bgrq >= ?"),
                             {from});
}

// The rows of the doctor detail table: enough of the newest sheets for about a hundred pages.
report::RowSet table_rows(int count) {
    const QStringList& columns = consolidated_columns(Consolidated::General);
    QSqlQuery q = session::conn().query(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                                        QStringLiteral(" FROM ") + consolidated_table(Consolidated::General) +
                                        QStringLiteral(" ORDER BY bgrq DESC LIMIT ?"),
                                        {count});
    return report::RowSet::from_query(q);
}

report::Designer& table_designer(int rows) {
    reports::StatisticsPrint what;
    what.report = QString::fromLatin1(reports::kDoctorDetailReport);
    what.conn_str = session::shared().conn_str;
    what.lab_name = QStringLiteral("检验科");
    what.login_name = session::shared().login_name;
    what.labels = {{QStringLiteral("L_BT"), QStringLiteral("送检统计明细表")}};
    what.rows = table_rows(rows);
    return reports::prepare_statistics_print(what);
}

// How many rows make a hundred pages of the table, from a trial print.
int rows_for_hundred_pages() {
    const int trial = 2000;
    const int pages = table_designer(trial).run().pages.size();
    if (pages <= 0) throw std::runtime_error("the statistics table printed no page");
    int rows = trial * 100 / pages;
    int made = 0;
    // The last page may hold fewer rows than the others: add a few rows until the hundredth page is there.
    while ((made = table_designer(rows).run().pages.size()) < 100) rows += trial / pages / 2 + 1;
    std::fprintf(stderr, "statistics table: %d rows make %d pages\n", rows, made);
    return rows;
}


// The period of the busiest doctor's newest sheets that makes about a hundred pages of the
// doctor detail table: the day of the row that many rows back, or the doctor's first day.
QDate hundred_page_start(const Workload& w, int rows) {
    const QString day = session::conn()
                            .scalar(QStringLiteral("SELECT bgrq FROM hz_sftj_rpt WHERE bmmc = ? AND sjys = ? "
                                                   "ORDER BY bgrq DESC LIMIT 1 OFFSET ?"),
                                    {w.ward, w.doctor, rows - 1})
                            .toString();
    if (!day.isEmpty()) return QDate::fromString(day.left(10), QStringLiteral("yyyy-MM-dd"));
    return QDate::fromString(session::conn()
                                 .scalar(QStringLiteral("SELECT MIN(bgrq) FROM hz_sftj_rpt WHERE bmmc = ? AND sjys = ?"),
                                         {w.ward, w.doctor})
                                 .toString()
                                 .left(10),
                             QStringLiteral("yyyy-MM-dd"));
}

// The engine alone copying the file page by page, as the backup does, from a connection of its own.
void engine_backup(const QString& database, const QString& target) {
    sqlite3* source = nullptr;
    sqlite3* copy = nullptr;
    if (sqlite3_open_v2(database.toUtf8().constData(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_open_v2(target.toUtf8().constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(source);
        sqlite3_close(copy);
        throw std::runtime_error("the engine's backup could not open its files");
    }
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
    const int step = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
    sqlite3_backup_finish(backup);
    sqlite3_close(copy);
    sqlite3_close(source);
    if (step != SQLITE_DONE) throw std::runtime_error("the engine's backup failed");
}

// A station's commit on a connection of its own, as another station writes: a department added.
void commit_at_another_station(const QString& database) {
    sqlite3* station = nullptr;
    const bool done = sqlite3_open_v2(database.toUtf8().constData(), &station, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                      sqlite3_busy_timeout(station, db::busy_timeout()) == SQLITE_OK &&
                      sqlite3_exec(station, "INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B9999', '恢复时写入', '无')",
                                   nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(station);
    if (!done) throw std::runtime_error("the other station's commit failed");
}

// Another station reading the contents from before a restore (a long statistics run): its read
// begins before the restore and ends a set time after it is let go.
class LongReader {
public:
    ~LongReader() { end(); }

    void begin(const QString& database) {
        end();
        release_at_ = 0;
        std::promise<bool> reading;
        std::future<bool> started = reading.get_future();
        thread_ = std::thread([this, database, reading = std::move(reading)]() mutable {
            sqlite3* station = nullptr;
            // A read in an open transaction holds the state it read until the transaction ends.
            const bool read = sqlite3_open_v2(database.toUtf8().constData(), &station, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                              sqlite3_exec(station, "BEGIN; SELECT COUNT(*) FROM sys_bmsz", nullptr, nullptr, nullptr) == SQLITE_OK;
            reading.set_value(read);
            while (read && (release_at_ == 0 || clock::now().time_since_epoch().count() < release_at_))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            sqlite3_exec(station, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(station);
        });
        if (!started.get()) {
            end();
            throw std::runtime_error("the other station's read failed");
        }
    }
    // The read ends this long from now.
    void release_after(std::chrono::milliseconds wait) {
        release_at_ = std::max<clock::rep>(1, (clock::now() + wait).time_since_epoch().count());
    }
    void end() {
        if (!thread_.joinable()) return;
        if (release_at_ == 0) release_after(std::chrono::milliseconds(0));
        thread_.join();
    }

private:
    using clock = std::chrono::steady_clock;
    std::thread thread_;
    std::atomic<clock::rep> release_at_{0};
};

void remove_file(const QString& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
}

// The copies of the replaced contents a restore keeps beside the database, each as large as it.
void remove_kept_copies(const QString& database) {
    const QFileInfo db(database);
    for (const QString& name : db.dir().entryList({db.fileName() + QStringLiteral(".bak-*")}, QDir::Files))
        QFile::remove(db.dir().filePath(name));
}

// A program of the build folder, copied beside the working copy: the program finds its
// database beside itself.
QString beside_database(const Workload& w, const QString& program) {
    const QString copy = QDir(w.work_dir).filePath(program);
    if (!QFile::exists(copy)) {
        const QString built = QDir(QCoreApplication::applicationDirPath()).filePath(program);
        if (!QFile::copy(built, copy)) throw std::runtime_error("cannot copy " + built.toStdString());
    }
    return copy;
}

QProcessEnvironment offscreen_environment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// The rows the engine's run of recorded inserts adds, taken away after it: each run then works
// on the database as the program's run found it, and the paths after it see only the program's
// own sheets, not the same sheet inserted again under one number by every engine run.
class InsertedRows {
public:
    explicit InsertedRows(std::shared_ptr<std::vector<std::string>> statements) : statements_(std::move(statements)) {}

    void mark() {
        last_.clear();
        for (const QString& table : tables())
            last_[table] = session::conn().scalar(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM ") + table).toLongLong();
    }
    void take_away() {
        for (auto it = last_.cbegin(); it != last_.cend(); ++it)
            session::conn().exec(QStringLiteral("DELETE FROM ") + it.key() + QStringLiteral(" WHERE rowid > ?"), {it.value()});
    }

private:
    // The tables the statements insert into, and the notes the sheet tables' triggers write.
    QStringList tables() const {
        static const QRegularExpression insert(QStringLiteral("^\\s*INSERT\\s+(?:OR\\s+\\w+\\s+)?INTO\\s+(\\w+)"),
                                               QRegularExpression::CaseInsensitiveOption);
        QStringList out{QStringLiteral("consolidation_pending")};
        for (const std::string& sql : *statements_) {
            const QRegularExpressionMatch m = insert.match(QString::fromStdString(sql));
            if (m.hasMatch() && !out.contains(m.captured(1), Qt::CaseInsensitive)) out << m.captured(1);
        }
        return out;
    }

    std::shared_ptr<std::vector<std::string>> statements_;
    QHash<QString, qint64> last_;
};

// The sheet the print path prints, unmarked before each run on both sides, so that every run
// marks it printed as a person's first print does.
struct PrintedSheet {
    QString header_table;
    QString number;   // found on the first run
    QVariant mark;    // the mark it had then, if not already printed; else none

    void unmark() const {
        if (number.isEmpty()) return;
        session::conn().exec(QStringLiteral("UPDATE ") + header_table + QStringLiteral(" SET prt = ? WHERE jydh = ?"),
                             {mark, number});
    }
    void note(QWidget* window) {
        if (!number.isEmpty()) return;
        number = test::find<QLineEdit>(window, QStringLiteral("Text1_0"))->text();
        const QVariant was = session::conn().scalar(
            QStringLiteral("SELECT prt FROM ") + header_table + QStringLiteral(" WHERE jydh = ?"), {number});
        mark = was.toString() == kPrintedMark ? QVariant() : was;
    }
};

// What a file of the layout before the consolidated copy noted its numbers holds of the schema:
// the type and name (in small letters) of each object of the file the program's creation wrote
// then (commit bdc8556), kept with the tests.
QSet<QString> earlier_layout(const QString& work_dir) {
    QFile made(QStringLiteral(VELLIDOR_SOURCE_DIR "/tests/data/earlier-databases/bdc8556.db.qz"));
    if (!made.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + made.fileName().toStdString());
    const QString file = QDir(work_dir).filePath(QStringLiteral("earlier-layout-schema.db"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(qUncompress(made.readAll())) <= 0)
            throw std::runtime_error("cannot write " + file.toStdString());
    }
    QSet<QString> objects;
    {
        const RawDatabase earlier(file.toStdString());
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(earlier.handle(), "SELECT type || ' ' || lower(name) FROM sqlite_master WHERE sql IS NOT NULL", -1,
                           &q, nullptr);
        while (q && sqlite3_step(q) == SQLITE_ROW)
            objects.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 0))));
        sqlite3_finalize(q);
    }
    remove_file(file);
    if (objects.isEmpty()) throw std::runtime_error("the earlier layout's file holds no schema");
    return objects;
}

// The working copy cut back once to that layout: every object the program added to its schema
// since is taken out (the working tables, the copy's triggers, the later indexes, the deletion
// log), all its sheets and their copies kept, as a laboratory's five-year file of that version
// holds them. Each run of a path takes a copy of it (fresh_earlier_copy).
QString earlier_layout_file(const Workload& w) {
    const QString file = QDir(w.work_dir).filePath(QStringLiteral("earlier-layout.db"));
    if (QFileInfo::exists(file)) return file;
    const QSet<QString> earlier = earlier_layout(w.work_dir);
    // Everything in the log goes into the file first, so the copy is whole.
    session::conn().query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    if (!QFile::copy(w.database, file)) throw std::runtime_error("cannot copy the working copy");
    const RawDatabase cut(file.toStdString());
    QList<QPair<QString, QString>> added;
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(cut.handle(),
                       "SELECT type, name FROM sqlite_master WHERE sql IS NOT NULL "
                       "ORDER BY CASE type WHEN 'trigger' THEN 0 WHEN 'view' THEN 1 WHEN 'index' THEN 2 ELSE 3 END",
                       -1, &q, nullptr);
    while (q && sqlite3_step(q) == SQLITE_ROW) {
        const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 1)));
        if (!earlier.contains(type + QLatin1Char(' ') + name.toLower())) added.append({type, name});
    }
    sqlite3_finalize(q);
    for (const auto& [type, name] : added) {
        const QByteArray drop = QStringLiteral("DROP %1 \"%2\"").arg(type.toUpper(), name).toUtf8();
        if (sqlite3_exec(cut.handle(), drop.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("cannot cut back: ") + sqlite3_errmsg(cut.handle()));
    }
    sqlite3_exec(cut.handle(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    std::fprintf(stderr, "earlier layout: %lld objects taken out of the working copy\n", static_cast<long long>(added.size()));
    return file;
}

// A fresh copy of the five-year file of the earlier layout, for one run.
QString fresh_earlier_copy(const Workload& w) {
    const QString from = earlier_layout_file(w);
    const QString copy = QDir(w.work_dir).filePath(QStringLiteral("upgraded.db"));
    remove_file(copy);
    if (!QFile::copy(from, copy)) throw std::runtime_error("cannot copy the earlier layout's file");
    return copy;
}

// The five-year file as the version that first noted the copy's numbers left it: brought forward in
// one, every number of every source noted (copied or not), no source set down to be compared whole.
// Made once in the work folder; each run of a path takes a copy of it (fresh_noted_copy).
QString noted_layout_file(const Workload& w) {
    const QString file = QDir(w.work_dir).filePath(QStringLiteral("noted-layout.db"));
    if (QFileInfo::exists(file)) return file;
    const QString made = fresh_earlier_copy(w);
    { db::Connection brought(made, program_contents(made)); }
    {
        const RawDatabase noted(made.toStdString());
        QStringList steps{QStringLiteral("BEGIN"), QStringLiteral("DROP TABLE consolidation_sweep")};
        for (const Consolidated which : {Consolidated::General, Consolidated::Microbiology})
            for (const TestType* source : copy_sources(which))
                steps << QStringLiteral("INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) SELECT '%1', jydh FROM %2 "
                                        "WHERE jydh > '' AND TRIM(jydh) <> ''")
                             .arg(consolidated_table(which), source->header_table.text());
        steps << QStringLiteral("COMMIT") << QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)");
        for (const QString& step : std::as_const(steps))
            if (sqlite3_exec(noted.handle(), step.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                throw std::runtime_error(std::string("cannot note the numbers: ") + sqlite3_errmsg(noted.handle()));
    }
    if (!QFile::rename(made, file)) throw std::runtime_error("cannot keep the noted file");
    return file;
}

QString fresh_noted_copy(const Workload& w) {
    const QString from = noted_layout_file(w);
    const QString copy = QDir(w.work_dir).filePath(QStringLiteral("upgraded.db"));
    remove_file(copy);
    if (!QFile::copy(from, copy)) throw std::runtime_error("cannot copy the noted file");
    return copy;
}

// Another station's program (the tests' station program, beside the benchmark) bringing the
// consolidated copies of database up to date, paused after the first run of its comparison of
// the sources set down whole, until told to go on.
std::unique_ptr<QProcess> copying_station(const QString& database) {
    auto station = std::make_unique<QProcess>();
    station->setProcessEnvironment(offscreen_environment());
    station->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    station->start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vellidor-test-station")),
                   {QStringLiteral("copy"), database, QStringLiteral("--pause-at"), QStringLiteral("run")});
    if (!station->waitForStarted(10000)) throw std::runtime_error("the copying station did not start");
    QByteArray said;
    while (!said.contains('\n')) {
        if (!station->waitForReadyRead(120000)) throw std::runtime_error("the copying station said nothing");
        said += station->readLine();
    }
    if (!said.startsWith("paused run")) throw std::runtime_error("the copying station said: " + said.toStdString());
    return station;
}

}  // namespace

void log_in_administrator(const QString& database) {
    session::reset_shared_state();
    session::open_database(database);
    session::read_hospital_header();
    auto& s = session::shared();
    s.login_name = QStringLiteral("admin");
    s.can_edit = true;
    s.can_delete = true;
    s.can_edit_printed = true;
    for (int i = 1; i <= kRightsCount; ++i) s.granted_rights.insert(QStringLiteral("t%1").arg(i));
}

std::vector<Path> make_paths(const Workload& w) {
    std::vector<Path> paths;

    paths.push_back({.name = "sheet_window_open",
                     .what = "Open the liver sheet window: today's day list and the first sheet's rows",
                     .target_ms = 100,
                     .fresh_connection = true,
                     .opens_connection = true,
                     .iterations = 30,
                     .run = [] { open_window(kSheetWindow); },
                     .after = close_windows});

    const QString added_sheet = QStringLiteral("a %1-item sheet (%2)").arg(w.add_items).arg(w.add_window);
    auto add_statements = std::make_shared<std::vector<std::string>>();
    auto added_by_engine = std::make_shared<InsertedRows>(add_statements);
    paths.push_back({.name = "sheet_add_confirm",
                     .what = QStringLiteral("新增 then 确认 of %1, number included").arg(added_sheet).toStdString(),
                     .target_ms = 50,
                     .fresh_connection = true,
                     .iterations = 30,
                     .before = [window = w.add_window] { g_window = open_window(window); },
                     .run = add_and_confirm,
                     .after = close_windows,
                     .raw_before = [added_by_engine] { added_by_engine->mark(); },
                     .raw_after = [added_by_engine] { added_by_engine->take_away(); },
                     .share_statements = add_statements});

    const QDate today = QDate::currentDate();
    paths.push_back({.name = "record_query_patient",
                     .what = "Record query: one patient's sheets over every year",
                     .target_ms = 300,
                     .fresh_connection = true,
                     .iterations = 20,
                     .before =
                         [patient = w.patient, today] {
                             g_window = open_window(kRecordQuery);
                             set_period(g_window, "DTP_AS", "DTP_Ae", QDate(2000, 1, 1), today);
                             test::type(test::find<QComboBox>(g_window, QStringLiteral("A_Hzxm")), patient);
                         },
                     .run = [] { test::click(g_window, QStringLiteral("CMd_SEARch")); },
                     .after = close_windows});

    paths.push_back({.name = "record_query_month",
                     .what = "Record query: one ward's sheets of one month",
                     .target_ms = 300,
                     .fresh_connection = true,
                     .iterations = 20,
                     .before =
                         [ward = w.ward, last = w.last_day] {
                             g_window = open_window(kRecordQuery);
                             set_period(g_window, "DTP_AS", "DTP_Ae", last.addMonths(-1).addDays(1), last);
                             test::type(test::find<QComboBox>(g_window, QStringLiteral("A_Bmmc")), ward);
                         },
                     .run = [] { test::click(g_window, QStringLiteral("CMd_SEARch")); },
                     .after = close_windows});

    // The copy alone, as the statistics window (and the query windows) start it, on a connection
    // opened just before: with nothing new, and with the newest day's sheets to copy.
    auto copy_conn = std::make_shared<std::unique_ptr<db::Connection>>();
    auto copy_both = [copy_conn] {
        for (Consolidated which : {Consolidated::General, Consolidated::Microbiology})
            analysis::refresh_consolidated_records(**copy_conn, which);
    };
    for (const bool new_day : {false, true})
        paths.push_back({.name = new_day ? "copy_new_day" : "copy_nothing_new",
                         .what = new_day ? "The consolidated copy (both tables) takes the newest day's sheets"
                                         : "The consolidated copy (both tables) with nothing new",
                         .target_ms = new_day ? 0.0 : 20.0,
                         .fresh_connection = true,
                         .iterations = new_day ? 10 : 20,
                         .before =
                             [copy_conn, new_day, last = w.last_day, database = w.database] {
                                 // Sheets added by the paths before are copied first: nothing is new.
                                 for (Consolidated which : {Consolidated::General, Consolidated::Microbiology})
                                     analysis::refresh_consolidated_records(session::conn(), which);
                                 if (new_day) forget_copies_of(last);
                                 *copy_conn = std::make_unique<db::Connection>(database);
                             },
                         .run = copy_both,
                         .after = [copy_conn] { copy_conn->reset(); },
                         .raw_before =
                             [new_day, last = w.last_day] {
                                 if (new_day) forget_copies_of(last);
                             }});

    paths.push_back({.name = "statistics_open",
                     .what = "Open the statistics window: the consolidated copy with nothing new",
                     .target_ms = 200,
                     .fresh_connection = true,
                     .opens_connection = true,
                     .iterations = 20,
                     .run = [] { open_window(kStatistics); },
                     .after = close_windows});

    paths.push_back({.name = "statistics_open_new_day",
                     .what = "Open the statistics window: the consolidated copy takes a day of new sheets",
                     .fresh_connection = true,
                     .opens_connection = true,
                     .iterations = 10,
                     .before = [last = w.last_day] { forget_copies_of(last); },
                     .run = [] { open_window(kStatistics); },
                     .after = close_windows,
                     .raw_before = [last = w.last_day] { forget_copies_of(last); }});

    paths.push_back({.name = "doctor_statistics_year",
                     .what = "Doctor statistics: one doctor's sheets and fees of a year",
                     .fresh_connection = true,
                     .iterations = 10,
                     .before =
                         [ward = w.ward, doctor = w.doctor, last = w.last_day] {
                             g_window = open_window(kStatistics);
                             set_period(g_window, "DTP_BS", "DTP_BE", last.addYears(-1).addDays(1), last);
                             test::pick(test::find<QComboBox>(g_window, QStringLiteral("B_BMMC")), ward);
                             test::pick(test::find<QComboBox>(g_window, QStringLiteral("B_SJys")), doctor);
                         },
                     .run =
                         [] {
                             test::answer_next_message(dialogs::Answer::No);  // no print this time
                             test::click(g_window, QStringLiteral("Command1"));
                         },
                     .after = close_windows});

    // Opening the other kinds of sheet window, as the liver one above.
    const struct {
        const char* name;
        const char* window;
        const char* what;
    } other_sheets[] = {
        {"sheet_window_open_blood", "Xj_XcG_jyDj", "Open the blood routine sheet window: today's day list and the first sheet's rows"},
        {"sheet_window_open_kidney", "SH_SGJY_DJB", "Open the kidney sheet window: today's day list and the first sheet's rows"},
        {"sheet_window_open_susceptibility", "Vs_GjYm_Djb",
         "Open the bacillus susceptibility sheet window: today's day list and the first sheet's rows"},
        {"sheet_window_open_hepatitis", "GY_ygwx_JYdj",
         "Open the hepatitis five items sheet window: today's day list and the first sheet's rows"},
    };
    for (const auto& sheet : other_sheets)
        paths.push_back({.name = sheet.name,
                         .what = sheet.what,
                         .target_ms = 100,
                         .fresh_connection = true,
                         .opens_connection = true,
                         .iterations = 20,
                         .run = [window = QString::fromLatin1(sheet.window)] { open_window(window); },
                         .after = close_windows});

    auto printed = std::make_shared<PrintedSheet>();
    printed->header_table = sheets::find_sheet(kSheetWindow)->header_table.text();
    paths.push_back({.name = "result_sheet_print",
                     .what = "Print the liver sheet shown (打印), not yet printed: the sheet laid out for the preview, "
                             "marked printed",
                     .fresh_connection = true,
                     .iterations = 20,
                     .before =
                         [printed] {
                             // The first run finds the sheet and unmarks it before the window
                             // reads it, so that run, whose statements the engine replays,
                             // marks it too.
                             if (printed->number.isEmpty()) {
                                 printed->note(open_window(kSheetWindow));
                                 close_windows();
                             }
                             printed->unmark();
                             g_window = open_window(kSheetWindow);
                         },
                     .run = [] { test::click(g_window, QStringLiteral("CmdPrint")); },
                     .after = close_windows,
                     .raw_before = [printed] { printed->unmark(); }});

    const QString kCaseAnalysis = QStringLiteral("SH_xLjY_CxFx");
    for (const bool year : {true, false})
        paths.push_back({.name = year ? "case_analysis_year" : "case_analysis_month",
                         .what = year ? "Case analysis: the liver sheets of a year listed, the first one's rows"
                                      : "Case analysis: the liver sheets of a month listed, the first one's rows",
                         .fresh_connection = true,
                         .iterations = 10,
                         .before =
                             [kCaseAnalysis, year, last = w.last_day] {
                                 g_window = open_window(kCaseAnalysis);
                                 set_period(g_window, "DTPicker1", "DTPicker2",
                                            year ? last.addYears(-1).addDays(1) : last.addMonths(-1).addDays(1), last);
                             },
                         .run = [] { test::pick(test::find<QComboBox>(g_window, QStringLiteral("Combo1")), QStringLiteral("肝功检验")); },
                         .after = close_windows});

    // The doctor detail table printed from the statistics window, for the busiest doctor over
    // the period that makes about a hundred pages.
    const int table_rows = rows_for_hundred_pages();
    const QDate table_from = hundred_page_start(w, table_rows);
    auto document = std::make_shared<report::Document>();
    paths.push_back({.name = "statistics_print_100_pages",
                     .what = QStringLiteral("Statistics window: a doctor's detail table of about 100 pages (%1 to %2) listed "
                                            "and laid out for its preview (是 to 是否打印)")
                                 .arg(table_from.toString(Qt::ISODate), w.last_day.toString(Qt::ISODate))
                                 .toStdString(),
                     .target_ms = 5000,
                     .fresh_connection = true,
                     .iterations = 5,
                     .before =
                         [w, table_from] {
                             g_window = open_window(kStatistics);
                             set_period(g_window, "DTP_BS", "DTP_BE", table_from, w.last_day);
                             test::pick(test::find<QComboBox>(g_window, QStringLiteral("B_BMMC")), w.ward);
                             test::pick(test::find<QComboBox>(g_window, QStringLiteral("B_SJys")), w.doctor);
                             report::seam::clear();
                         },
                     .run =
                         [] {
                             test::answer_next_message(dialogs::Answer::Yes);
                             test::click(g_window, QStringLiteral("Command1"));
                         },
                     .after =
                         [document] {
                             if (report::seam::shown().isEmpty()) throw std::runtime_error("the statistics table was not printed");
                             if (document->pages.isEmpty()) {
                                 *document = report::seam::shown().last().document;
                                 std::fprintf(stderr, "statistics table from the window: %lld pages\n",
                                              static_cast<long long>(document->pages.size()));
                             }
                             report::seam::clear();
                             close_windows();
                         }});
    paths.push_back({.name = "table_pdf_100_pages",
                     .what = "Write that statistics table to PDF",
                     .target_ms = 5000,
                     .ratio_target = false,
                     .iterations = 3,
                     .run =
                         [document, pdf = w.pdf_path] {
                             if (document->pages.isEmpty()) throw std::runtime_error("no statistics table to write");
                             if (!report::write_pdf(*document, pdf)) throw std::runtime_error("the PDF was not written");
                         }});

    auto startup_statements = std::make_shared<std::vector<std::string>>();
    auto started = std::make_shared<app::Startup>();
    auto login = std::make_shared<std::unique_ptr<app::FrmLogin>>();
    paths.push_back({.name = "startup_to_login",
                     .what = "Start-up inside a started process to the login dialog (database opened, main window shown), "
                             "without the splash pause",
                     .fresh_connection = true,
                     .opens_connection = true,
                     .iterations = 10,
                     .before = [] { session::reset_shared_state(); },
                     .run =
                         [started, login, database = w.database] {
                             *started = app::start_up(database, {.busy_delay_ms = 0});
                             if (!started->main) throw std::runtime_error(started->error.toStdString());
                             *login = std::make_unique<app::FrmLogin>(started->main->bar(), started->main.get());
                             (*login)->show();
                             settle();
                         },
                     .after =
                         [started, login, database = w.database] {
                             login->reset();
                             started->main.reset();
                             close_windows();
                             log_in_administrator(database);
                         },
                     .share_statements = startup_statements});

    // The program started as a person starts it, up to its login dialog: the process, its
    // libraries, the splash with its fixed pause, the database, the main window. The floor is
    // the engine alone as a process running the same statements.
    auto process = std::make_shared<QProcess>();
    const QString statements_file = QDir(w.work_dir).filePath(QStringLiteral("startup-statements.sql"));
    paths.push_back({.name = "startup_process",
                     .what = "Start-up as a process to the login dialog (vellidor-startup-probe: the program's own start-up, "
                             "its 1.2 s splash pause included)",
                     .ratio_target = false,
                     .iterations = 5,
                     .before =
                         [process, w] {
                             process->setProgram(beside_database(w, QStringLiteral("vellidor-startup-probe")));
                             process->setWorkingDirectory(w.work_dir);
                             process->setProcessEnvironment(offscreen_environment());
                             process->setProcessChannelMode(QProcess::SeparateChannels);
                         },
                     .run =
                         [process] {
                             process->start();
                             if (!process->waitForStarted(10000)) throw std::runtime_error("the start-up probe did not start");
                             QByteArray said;
                             while (!said.contains("login")) {
                                 if (!process->waitForReadyRead(30000))
                                     throw std::runtime_error("the start-up probe showed no login dialog: " +
                                                              process->readAllStandardError().toStdString());
                                 said += process->readAllStandardOutput();
                             }
                         },
                     .after =
                         [process] {
                             if (!process->waitForFinished(30000)) process->kill();
                             process->waitForFinished(test::kWait);
                         },
                     .engine_whole =
                         [startup_statements, statements_file, w] {
                             QFile f(statements_file);
                             if (!f.exists()) {
                                 if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the statements");
                                 for (const std::string& sql : *startup_statements) {
                                     f.write(sql.c_str());
                                     f.write("\0", 1);
                                 }
                                 f.close();
                             }
                             QProcess replay;
                             replay.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vellidor-replay")),
                                          {w.database, statements_file});
                             if (!replay.waitForFinished(30000) || replay.exitCode() != 0)
                                 throw std::runtime_error("the engine's replay failed: " +
                                                          replay.readAllStandardError().toStdString());
                         }});

    paths.push_back({.name = "tidy_up",
                     .what = "Tidy-up (系统数据库优化处理, 优化) over every sheet table",
                     .fresh_connection = true,
                     .iterations = 3,
                     .before = [] { g_window = open_window(QStringLiteral("Sys_XTYh")); },
                     .run = [] { test::click(g_window, QStringLiteral("Command1")); },
                     .after = close_windows});

    const QString backup_file = QDir(w.work_dir).filePath(QStringLiteral("backup.db"));
    paths.push_back({.name = "backup",
                     .what = "Backup of the whole file (数据库备份, 备份) to a new file",
                     .ratio_target = false,
                     .iterations = 3,
                     .before =
                         [backup_file] {
                             remove_file(backup_file);
                             g_window = open_window(QStringLiteral("sYS_ReS_BaK"));
                         },
                     .run =
                         [backup_file] {
                             test::answer_file_dialog(backup_file);
                             test::answer_next_message(dialogs::Answer::Ok);
                             test::click(g_window, QStringLiteral("cmdback"));
                         },
                     .after =
                         [backup_file] {
                             close_windows();
                             remove_file(backup_file);
                         },
                     .raw_before = [backup_file] { remove_file(backup_file); },
                     .engine_whole = [backup_file, database = w.database] { engine_backup(database, backup_file); }});

    // The first write after a restore of the whole file, at the station that restored it: the
    // restore (数据库恢复, 恢复, not timed) puts a backup of the working copy in its place, then
    // the sheet window opens on the restored file. The engine's runs follow a restore too.
    const QString restore_file = QDir(w.work_dir).filePath(QStringLiteral("restore-source.db"));
    const auto make_restore_file = [restore_file] {
        if (!QFileInfo::exists(restore_file)) upkeep::backup_database(session::conn(), restore_file);
    };
    paths.push_back({.name = "first_confirm_after_restore",
                     .what = QStringLiteral("新增 then 确认 of %1, the first write after a restore of the whole file")
                                 .arg(added_sheet)
                                 .toStdString(),
                     .target_ms = 50,
                     .fresh_connection = true,
                     .iterations = 3,
                     .before =
                         [make_restore_file, restore_file, window = w.add_window, database = w.database] {
                             make_restore_file();
                             QWidget* restoring = open_window(QStringLiteral("sYS_ReS_BaK"));
                             dialogs::seam::clear();
                             test::answer_file_dialog(restore_file);
                             test::answer_next_message(dialogs::Answer::Yes);
                             test::click(restoring, QStringLiteral("cmdrestore"));
                             const QString said = test::last_message();
                             remove_kept_copies(database);
                             close_windows();
                             if (!said.startsWith(QStringLiteral("数据库恢复完毕！")))
                                 throw std::runtime_error("the restore failed: " + said.toStdString());
                             g_window = open_window(window);
                         },
                     .run = add_and_confirm,
                     .after = close_windows,
                     .raw_before =
                         [make_restore_file, restore_file, database = w.database] {
                             make_restore_file();
                             upkeep::replace_database(database, upkeep::prepare_restore(database, restore_file));
                             remove_kept_copies(database);
                         }});

    // The restore of the whole file from the window (数据库恢复, 恢复, 是), timed from 恢复 until its
    // message: alone, and beside another station whose read of the contents from before it began
    // before 恢复 and ends 3 s after the chosen contents are in place, which the restore waits for
    // before it copies them into the file.
    for (const bool beside_a_reader : {false, true}) {
        auto reader = std::make_shared<LongReader>();
        paths.push_back(
            {.name = beside_a_reader ? "restore_beside_a_long_reader" : "restore",
             .what = beside_a_reader
                         ? "Restore of the whole file (数据库恢复, 恢复, 是) while another station reads the contents from "
                           "before it until 3 s after they are replaced: from 恢复 to its message"
                         : "Restore of the whole file (数据库恢复, 恢复, 是): from 恢复 to its message",
             .ratio_target = false,
             .iterations = 3,
             .before =
                 [make_restore_file, reader, beside_a_reader, database = w.database] {
                     make_restore_file();
                     dialogs::seam::clear();
                     g_window = open_window(QStringLiteral("sYS_ReS_BaK"));
                     if (!beside_a_reader) return;
                     reader->begin(database);
                     upkeep::test_seam::set_unlocked([reader](upkeep::test_seam::Unlocked at) {
                         if (at == upkeep::test_seam::Unlocked::Replaced) reader->release_after(std::chrono::seconds(3));
                     });
                 },
             .run =
                 [restore_file] {
                     test::answer_file_dialog(restore_file);
                     test::answer_next_message(dialogs::Answer::Yes);
                     test::click(g_window, QStringLiteral("cmdrestore"));
                 },
             .after =
                 [reader, database = w.database] {
                     reader->end();
                     upkeep::test_seam::set_unlocked({});
                     const QString said = test::last_message();
                     remove_kept_copies(database);
                     close_windows();
                     if (!said.startsWith(QStringLiteral("数据库恢复完毕！")))
                         throw std::runtime_error("the restore failed: " + said.toStdString());
                 },
             .engine_runs = false});
    }

    // Another station's 确认 while this one restores the whole file: the restore (not timed) runs
    // beside the program, as at another station, and the station's 新增 is made before it starts;
    // 确认 (timed) is pressed the moment the restore holds the write lock, and waits for it to be
    // given up. It must go through within the stations' busy wait of 10 s. In the second path a
    // third station commits while the restore keeps the present contents, as the stations of a
    // working laboratory do, so the kept copy is brought to the lock's moment under the lock.
    for (const bool committed_meanwhile : {false, true}) {
        auto restoring = std::make_shared<std::thread>();
        auto restore_failure = std::make_shared<std::string>();
        paths.push_back(
            {.name = committed_meanwhile ? "confirm_during_restore_after_a_commit" : "confirm_during_restore",
             .what = QStringLiteral("确认 of %1 at a station that finds the write lock held by another station's restore "
                                    "of the whole file%2: its wait until it goes through")
                         .arg(added_sheet,
                              committed_meanwhile
                                  ? QStringLiteral(", a third station having committed while the restore kept the present "
                                                   "contents")
                                  : QString())
                         .toStdString(),
             .target_ms = double(db::busy_timeout()),
             .ratio_target = false,
             .iterations = 3,
             .before =
                 [make_restore_file, restore_file, restoring, restore_failure, committed_meanwhile, window = w.add_window,
                  database = w.database] {
                     make_restore_file();
                     dialogs::seam::clear();
                     g_window = open_window(window);
                     add();
                     auto checked = std::make_shared<upkeep::WorkingFile>(upkeep::prepare_restore(database, restore_file));
                     *restore_failure = {};
                     if (committed_meanwhile)
                         upkeep::test_seam::set_unlocked([database](upkeep::test_seam::Unlocked at) {
                             if (at == upkeep::test_seam::Unlocked::Kept) commit_at_another_station(database);
                         });
                     // The restore says when it holds the write lock, before it copies the chosen
                     // contents in: 确认 is pressed then, and never meets another station's commit.
                     auto locked = std::make_shared<std::promise<void>>();
                     auto told = std::make_shared<std::once_flag>();
                     const auto tell_locked = [locked, told] { std::call_once(*told, [&locked] { locked->set_value(); }); };
                     upkeep::test_seam::set_between_copies([tell_locked](const QString&) { tell_locked(); });
                     *restoring = std::thread([database, checked, restore_failure, tell_locked] {
                         try {
                             upkeep::replace_database(database, std::move(*checked));
                         } catch (const std::exception& e) {
                             *restore_failure = e.what();
                         }
                         // A restore that failed before the lock ends the wait all the same.
                         tell_locked();
                     });
                     locked->get_future().wait();
                 },
             .run = confirm,
             .after =
                 [restoring, restore_failure, database = w.database] {
                     restoring->join();
                     upkeep::test_seam::set_unlocked({});
                     upkeep::test_seam::set_between_copies({});
                     remove_kept_copies(database);
                     if (!restore_failure->empty()) throw std::runtime_error("the restore failed: " + *restore_failure);
                     if (!test::messages().isEmpty())
                         std::fprintf(stderr, "warning: the station's 确认 showed \"%s\" (%s)\n",
                                      qPrintable(test::last_message()), qPrintable(test::messages().last().details));
                     close_windows();
                 },
             .engine_runs = false});
    }

    // A laboratory's five-year file of the layout before the consolidated copy noted its numbers,
    // opened as the program starts on it (brought forward: what the program added since made in
    // it) and then copied for the first time, as the first record query or statistics window
    // does: no step may hold the write lock longer than an ordinary 确认 holds it.
    auto upgraded = std::make_shared<QString>();
    const auto start_and_copy = [upgraded] {
        db::Connection conn(*upgraded, program_contents(*upgraded));
        for (Consolidated which : {Consolidated::General, Consolidated::Microbiology})
            analysis::refresh_consolidated_records(conn, which);
    };
    paths.push_back({.name = "first_copy_after_upgrade",
                     .what = "A five-year file of the layout before the copy's notes (bdc8556) opened as the start opens it "
                             "(brought forward) and its first consolidated copy of both tables, as the first record query "
                             "or statistics window makes it; write lock: the longest hold of any of its steps",
                     .ratio_target = false,
                     .iterations = 3,
                     .before = [upgraded, w] { *upgraded = fresh_earlier_copy(w); },
                     .run = start_and_copy,
                     .after = [upgraded] { remove_file(*upgraded); },
                     .engine_runs = false,
                     .lock_within = "sheet_add_confirm"});

    // The same file as the version that first noted the numbers brought it forward (a note for every
    // number of the years, nothing set down), started here and copied for the first time: its noted
    // numbers are compared in runs, none holding the write lock longer than an ordinary 确认.
    paths.push_back({.name = "first_copy_of_a_noted_file",
                     .what = "The five-year file as the version that first noted the copy's numbers left it (every number "
                             "noted, nothing set down) opened as the start opens it and its first consolidated copy of "
                             "both tables; write lock: the longest hold of any of its steps",
                     .ratio_target = false,
                     .iterations = 3,
                     .before = [upgraded, w] { *upgraded = fresh_noted_copy(w); },
                     .run = start_and_copy,
                     .after = [upgraded] { remove_file(*upgraded); },
                     .engine_runs = false,
                     .lock_within = "sheet_add_confirm"});

    // Another station's 确认 while this first copy runs at a station of its own (the tests'
    // station program): the file brought forward by this station's start, its 新增 made, the
    // copy let go after its first run; 确认 (timed) then meets the copy's runs, waits for one at
    // most, and is stored, never refused as busy.
    auto copying = std::make_shared<std::unique_ptr<QProcess>>();
    paths.push_back(
        {.name = "confirm_during_first_copy_after_upgrade",
         .what = QStringLiteral("确认 of %1 at a station while another station makes the first consolidated copy after "
                                "a five-year file of the layout before the copy's notes was brought forward: its wait "
                                "until it is stored, never refused as busy")
                     .arg(added_sheet)
                     .toStdString(),
         .target_ms = double(db::busy_timeout()),
         .ratio_target = false,
         .iterations = 3,
         .before =
             [upgraded, copying, w] {
                 *upgraded = fresh_earlier_copy(w);
                 close_windows();
                 log_in_administrator(*upgraded);
                 dialogs::seam::clear();
                 g_window = open_window(w.add_window);
                 add();
                 *copying = copying_station(*upgraded);
             },
         .run =
             [copying] {
                 (*copying)->write("go on\n");
                 (*copying)->waitForBytesWritten(10000);
                 confirm();
             },
         .after =
             [upgraded, copying, w] {
                 QProcess& station = **copying;
                 station.waitForFinished(600000);
                 const bool ended = station.state() == QProcess::NotRunning;
                 const QByteArray said = station.readAll().trimmed();
                 copying->reset();
                 const QString shown = test::messages().isEmpty() ? QString() : test::last_message();
                 close_windows();
                 log_in_administrator(w.database);
                 remove_file(*upgraded);
                 if (!ended || !said.startsWith("copied"))
                     throw std::runtime_error("the copying station did not end: " + said.toStdString());
                 if (!shown.isEmpty()) throw std::runtime_error("the station's 确认 was refused: " + shown.toStdString());
             },
         .engine_runs = false});
    return paths;
}

}  // namespace vellidor::bench

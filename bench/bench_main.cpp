// Measures the program's daily paths on a years-long database against the engine alone running
// the same statements on the same file. Usage:
//   vellidor-bench --db FILE [--report FILE.md] [Google Benchmark options]
// The database is copied first: the paths add sheets and the file given stays as it was.

#include "bench_paths.h"
#include "bench_sql.h"

#include "app/window_catalogue.h"
#include "common/session.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/windows.h"
#include "reports/register_reports.h"
#include "sheets/sheet_catalogue.h"
#include "ui_driver.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sys/resource.h>

namespace vellidor::bench {

namespace {

// The handler that was in place before quiet_platform_notes. main stores what
// qInstallMessageHandler returns here, and a message that is not dropped is passed on to it.
QtMessageHandler g_default_handler = nullptr;


// The offscreen platform says for every window that it cannot raise it; nothing else is dropped.
void quiet_platform_notes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Both the severity and the opening words must match: the same text sent as anything but a
    // warning still goes through.
    if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support"))) return;
    g_default_handler(type, context, text);
}

// On Linux getrusage gives ru_maxrss in KiB, which is why results_table divides it by 1024 to
// print MiB.
long peak_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The process's resident memory and its peak since the peak was last cleared, in KiB (Linux).
struct Memory {
    // -1 stands for a figure that could not be read; register_path notes no memory rise unless
    // both figures are zero or more.
    long resident = -1;
    long peak = -1;
};

Memory memory_kib() {
    Memory m;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return m;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // Both labels are six characters long, so mid(6) leaves the padding, the number and its
        // unit: from "VmRSS:  123456 kB" the trimmed text is "123456 kB" and its first word gives
        // 123456.
        if (line.startsWith("VmRSS:")) m.resident = line.mid(6).trimmed().split(' ').value(0).toLong();
        else if (line.startsWith("VmHWM:")) m.peak = line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return m;
}

// The peak becomes the memory held now, so that the next peak read is a path's own.
bool clear_peak() {
    // The write is buffered, and reaches the kernel when refs is closed on return. A false result,
    // as where the file cannot be opened, makes register_path leave out the memory rise, since the
    // peak would then still hold what earlier paths used.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// How far each path's program runs raised the process's resident memory above what it held when
// they began, at most, in KiB: memory the path needed, not what the process holds in all.
std::map<std::string, long> g_rise_kib;

// Each measured run's time, per iteration, in milliseconds: the program's whole path, its time
// inside statements, the engine alone on the statements, the engine alone doing the whole work
// from a fresh connection. Kept by benchmark name; a run measured again replaces its figures.
struct Samples {
    std::vector<double> ms;
    // Filled by the program/ runs alone, as is write_lock_ms; the sqlite/ and whole/ runs only add
    // to ms, so a spread of their other figures comes out empty.
    std::vector<double> in_statements_ms;
    std::vector<double> write_lock_ms;  // the longest time the run held the file's write lock
};
// The keys are "program/", "sqlite/" or "whole/" followed by the path's name, so two paths of one
// name would overwrite each other's figures. Looking up a missing key with [] adds an empty entry,
// which spread reports as empty.
std::map<std::string, Samples> g_samples;

double elapsed_ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The spread of a run's iterations.
struct Spread {
    double min = 0, median = 0, max = 0;
    // Tells a run that was never measured from one that took 0 ms; callers look at it before they
    // print or divide.
    bool empty = true;
};

// Takes its own copy because it sorts: the stored samples keep the order in which the iterations
// ran.
Spread spread(std::vector<double> v) {
    Spread s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.min = v.front();
    s.max = v.back();
    // An even count has no middle value, so the two nearest are averaged: 4, 1, 3, 2 sorts to 1,
    // 2, 3, 4 and gives (2 + 3) / 2 = 2.5. Three values give the one at index 1.
    s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    s.empty = false;
    return s;
}

// Prints each run's spread.
class ResultsReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // The function name is the name given at registration, without what the library
            // appends for iterations and real time, so it is the same string as the key in
            // g_samples.
            const std::string name = run.run_name.function_name;
            const Spread s = spread(g_samples[name].ms);
            if (!s.empty)
                std::printf("    %-40s min %9.2f  median %9.2f  max %9.2f ms over %zu\n", name.c_str(), s.min, s.median,
                            s.max, g_samples[name].ms.size());
        }
        std::fflush(stdout);
    }
};

// A null result becomes an empty string, so on an empty table the callers get an empty name, or a
// date that does not parse.
QString scalar_text(const QString& sql, const QVariantList& params = {}) {
    return session::conn().scalar(sql, params).toString();
}

// The sheet window whose 新增 takes the number of items nearest to 20.
void choose_add_window(Workload& w) {
    int best = -1;
    for (const sheets::SheetSpec& spec : sheets::sheet_catalogue()) {
        // Passed over are sheets with no item table, those with items_taken set, and those whose
        // kind is neither Derived nor FlagOnly.
        if (spec.item_table.isEmpty() || spec.items_taken ||
            (spec.kind != sheets::SheetKind::Derived && spec.kind != sheets::SheetKind::FlagOnly))
            continue;
        const int items = session::conn().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + spec.item_table.text()).toInt();
        // A sheet must be strictly nearer to replace the one held, so the first in the catalogue
        // wins a tie: with 18 items held, a sheet of 22 is just as far from 20 and is not taken.
        // While best is -1 the first sheet that fits is taken whatever its count.
        if (best < 0 || std::abs(items - 20) < std::abs(best - 20)) {
            best = items;
            w.add_window = spec.window;
        }
    }
    // Stays -1, with add_window left as it was, if no sheet fits.
    w.add_items = best;
}

Workload read_workload(const QString& database, const QString& pdf) {
    Workload w;
    w.database = database;
    w.pdf_path = pdf;
    // The temporary folder main made. The paths put their backups, earlier layouts and copied
    // programs here, beside the database, and all of it goes with the folder.
    w.work_dir = QFileInfo(database).absolutePath();
    // Only the first ten characters are parsed, so a time after the date does no harm: "2024-03-05
    // 08:30" is read as "2024-03-05".
    w.last_day = QDate::fromString(scalar_text(QStringLiteral("SELECT MAX(bgrq) FROM hz_sftj_rpt")).left(10),
                                   QStringLiteral("yyyy-MM-dd"));
    // The patient with the most rows makes the query path work hardest. Equal counts are settled
    // by name, so one database gives the same patient each time.
    w.patient = scalar_text(QStringLiteral("SELECT hzxm FROM hz_sftj_rpt GROUP BY hzxm ORDER BY COUNT(*) DESC, hzxm LIMIT 1"));
    // Ward and doctor are chosen as a pair, the one with the most rows from a year before the
    // newest day onward, because the statistics paths pick both boxes together. Without a row both
    // stay unset.
    QSqlQuery q = session::conn().query(QStringLiteral("SELECT bmmc, sjys FROM hz_sftj_rpt WHERE bgrq >= ? "
                                                       "GROUP BY bmmc, sjys ORDER BY COUNT(*) DESC LIMIT 1"),
                                        {w.last_day.addYears(-1).toString(QStringLiteral("yyyy-MM-dd"))});
    if (q.next()) {
        w.ward = q.value(0).toString();
        w.doctor = q.value(1).toString();
    }
    choose_add_window(w);
    return w;
}

// Runs the path once, untimed, to learn which statements it sends. The engine's benchmarks and
// print_detail replay that list, so this has to come before either of them.
void record(Path& path) {
    path.before();
    dialogs::seam::clear();  // forget what earlier paths showed
    {
        // The recorder lives only around run(): what before() and after() send is not part of the
        // path and must not be replayed.
        StatementRecorder recorder;
        path.run();
        path.statements = recorder.take();
    }
    // Hands the list to code that was built before it was known: sheet_add_confirm's InsertedRows
    // finds in it the tables to clear after an engine run, and startup_process writes the
    // statements of startup_to_login out for its replay.
    if (path.share_statements) *path.share_statements = path.statements;
    // Nobody watches the run, so a message box, such as a refusal, would otherwise pass unnoticed
    // and the path be measured on the wrong work. Some paths do show a message when they succeed.
    for (const auto& shown : test::messages())
        std::fprintf(stderr, "warning: %s showed \"%s\"\n", path.name.c_str(), qPrintable(shown.text));
    path.after();
}

// Registers up to three benchmarks for a path: program/, sqlite/ and whole/. Nothing runs yet. The
// lambdas hold references to path and raw, so both must outlive RunSpecifiedBenchmarks and the
// vector of paths must not grow or move after this; the database name is copied instead.
void register_path(Path& path, const std::string& database, RawDatabase& raw) {
    benchmark::RegisterBenchmark(("program/" + path.name).c_str(),
                                 [&path, key = "program/" + path.name](benchmark::State& state) {
                                     Samples& samples = g_samples[key];
                                     // The library may call this function more than once for one
                                     // benchmark, as with repetitions. Starting empty keeps the
                                     // iterations of one call from mixing with those of the call
                                     // before.
                                     samples = {};
                                     const bool cleared = clear_peak();
                                     // Read after the peak is cleared and before the first
                                     // before(), so the rise counts what the path's set-up takes
                                     // as well as its run.
                                     const long held = memory_kib().resident;
                                     for (auto _ : state) {
                                         state.PauseTiming();
                                         path.before();
                                         state.ResumeTiming();
                                         {
                                             // The path is timed by its own clock because the
                                             // library reports only a mean, while the table needs
                                             // each iteration. PauseTiming and ResumeTiming act on
                                             // the library's figure alone; before() and after()
                                             // stay out of this one by lying outside the two
                                             // readings.
                                             const auto start = std::chrono::steady_clock::now();
                                             // A new clock for each iteration, so its statement
                                             // time and longest lock belong to this run only.
                                             StatementClock clock;
                                             path.run();
                                             samples.ms.push_back(elapsed_ms(start));
                                             samples.in_statements_ms.push_back(static_cast<double>(clock.nanoseconds()) / 1e6);
                                             samples.write_lock_ms.push_back(static_cast<double>(clock.longest_write_lock()) / 1e6);
                                         }
                                         state.PauseTiming();
                                         path.after();
                                         state.ResumeTiming();
                                     }
                                     const long peak = memory_kib().peak;
                                     // Noted only if the clearing worked and both readings
                                     // succeeded; otherwise the table shows a dash. With 200000
                                     // KiB held and a peak of 260000 the rise is 60000 KiB,
                                     // printed as 58.6 MiB. The max keeps a peak below the first
                                     // reading from giving a negative rise.
                                     if (cleared && held >= 0 && peak >= 0) g_rise_kib[key] = std::max(0L, peak - held);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(path.iterations);
    // Nothing to compare with: the path has turned the engine's runs off, or it sent no statements
    // and brings no engine_whole of its own. A path with only engine_whole skips sqlite/ and gets
    // whole/.
    if (!path.engine_runs || (path.statements.empty() && !path.engine_whole)) return;
    if (!path.statements.empty()) {
        benchmark::RegisterBenchmark(("sqlite/" + path.name).c_str(),
                                     [&path, &raw, database, key = "sqlite/" + path.name](benchmark::State& state) {
                                         Samples& samples = g_samples[key];
                                         samples = {};
                                         long long rows = 0;
                                         // Preparing is timed on neither side (SQLite's trace times a
                                         // statement from its first step), so it is done first here.
                                         std::unique_ptr<PreparedStatements> kept;
                                         // On a connection that stays open the statements are
                                         // prepared once and serve all iterations. A path with a
                                         // fresh connection prepares them anew in each one.
                                         if (!path.fresh_connection)
                                             kept = std::make_unique<PreparedStatements>(raw.handle(), path.statements);
                                         for (auto _ : state) {
                                             state.PauseTiming();
                                             // Puts the data back to what the program's run found.
                                             // It comes before the new connection is opened
                                             // because it may replace the database file itself, as
                                             // the path after a restore does.
                                             path.raw_before();
                                             // A path on a connection opened just before starts on a cold cache:
                                             // so does the engine's run; the opening is timed on neither side.
                                             std::unique_ptr<RawDatabase> fresh;
                                             std::unique_ptr<PreparedStatements> prepared;
                                             if (path.fresh_connection) {
                                                 fresh = std::make_unique<RawDatabase>(database);
                                                 prepared = std::make_unique<PreparedStatements>(fresh->handle(), path.statements);
                                             }
                                             state.ResumeTiming();
                                             const auto start = std::chrono::steady_clock::now();
                                             rows = (prepared ? *prepared : *kept).run();
                                             samples.ms.push_back(elapsed_ms(start));
                                             state.PauseTiming();
                                             // Statements belong to their connection, and SQLite
                                             // will not fully close one that still has unfinalized
                                             // statements, so they go first. Both are gone before
                                             // raw_after() changes the data through the program's
                                             // connection.
                                             prepared.reset();
                                             fresh.reset();
                                             path.raw_after();
                                             state.ResumeTiming();
                                         }
                                         state.counters["statements"] = static_cast<double>(path.statements.size());
                                         // The rows of the last iteration, not a sum over all of
                                         // them.
                                         state.counters["rows"] = static_cast<double>(rows);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(path.iterations);
    }
    // The same work done whole by the engine alone: the connection opened (where the program's
    // path opens one), every statement prepared, run and finalized, the connection closed.
    benchmark::RegisterBenchmark(("whole/" + path.name).c_str(),
                                 [&path, &raw, database, key = "whole/" + path.name](benchmark::State& state) {
                                     Samples& samples = g_samples[key];
                                     samples = {};
                                     for (auto _ : state) {
                                         state.PauseTiming();
                                         path.raw_before();
                                         state.ResumeTiming();
                                         // For work that replaying statements in this process
                                         // cannot stand for, such as the backup's page copy or a
                                         // start-up as a process of its own. The function does the
                                         // whole job, so the rest of the loop body is skipped.
                                         if (path.engine_whole) {
                                             const auto start = std::chrono::steady_clock::now();
                                             path.engine_whole();
                                             samples.ms.push_back(elapsed_ms(start));
                                             state.PauseTiming();
                                             path.raw_after();
                                             state.ResumeTiming();
                                             continue;
                                         }
                                         // A connection the path finds open starts on a cold cache all the
                                         // same where the window opened it just before: its opening is not timed.
                                         std::unique_ptr<RawDatabase> fresh;
                                         // Three cases follow. A path that opens its connection
                                         // has opening and closing timed; one that finds a
                                         // connection just opened gets a new one with the opening
                                         // untimed; any other uses the long-lived raw connection.
                                         if (path.fresh_connection && !path.opens_connection) {
                                             state.PauseTiming();
                                             fresh = std::make_unique<RawDatabase>(database);
                                             // The program's connection has read the schema when its window
                                             // opened: so has this one.
                                             PreparedStatements(fresh->handle(), {"SELECT count(*) FROM sqlite_master"}).run();
                                             state.ResumeTiming();
                                         }
                                         const auto start = std::chrono::steady_clock::now();
                                         {
                                             if (path.opens_connection) fresh = std::make_unique<RawDatabase>(database);
                                             {
                                                 // The inner braces finalize the statements before
                                                 // the connection is closed below, and inside the
                                                 // timed stretch, since finalizing is part of the
                                                 // whole work.
                                                 PreparedStatements prepared(fresh ? fresh->handle() : raw.handle(),
                                                                             path.statements);
                                                 prepared.run();
                                             }
                                             if (path.opens_connection) fresh.reset();
                                         }
                                         samples.ms.push_back(elapsed_ms(start));
                                         state.PauseTiming();
                                         // Closes the connection that was opened untimed; where
                                         // the path opens its own it is already closed and this
                                         // does nothing.
                                         fresh.reset();
                                         path.raw_after();
                                         state.ResumeTiming();
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(path.iterations);
}

// Each statement of a path, the program's time beside the engine's alone, for finding where a
// path loses its time.
void print_detail(Path& path, RawDatabase& raw) {
    // Runs the path once more on each side, with the same set-up and clearing as the benchmarks,
    // and prints single times rather than medians. It needs the statements that record() left in
    // the path.
    path.before();
    std::vector<std::pair<std::string, long long>> program;
    {
        StatementClock clock(true);
        path.run();
        program = clock.each();
    }
    path.after();
    path.raw_before();
    std::vector<std::pair<std::string, long long>> alone;
    {
        // The replay uses the shared raw connection even for a path marked fresh_connection, so
        // pages may already be in its cache.
        PreparedStatements prepared(raw.handle(), path.statements);
        prepared.run(&alone);
    }
    path.raw_after();
    auto shorten = [](const std::string& sql) { return sql.size() > 110 ? sql.substr(0, 110) + "…" : sql; };
    std::printf("\n== %s\n-- program (first step to done):\n", path.name.c_str());
    for (const auto& [sql, ns] : program) std::printf("%9.3f ms  %s\n", ns / 1e6, shorten(sql).c_str());
    std::printf("-- the engine alone:\n");
    for (const auto& [sql, ns] : alone) std::printf("%9.3f ms  %s\n", ns / 1e6, shorten(sql).c_str());
    std::fflush(stdout);
}

// Two decimals below 100 ms and none from there on, which keeps the columns narrow: 45.678 becomes
// "45.68" and 123.4 becomes "123".
QString figure(double ms) { return ms >= 100 ? QString::number(ms, 'f', 0) : QString::number(ms, 'f', 2); }

QString spread_text(const Spread& s) {
    return figure(s.median) + QStringLiteral(" (") + figure(s.min) + QStringLiteral("–") + figure(s.max) + QStringLiteral(")");
}

QString ratio_text(double ratio) { return QString::number(ratio, 'f', 2) + QStringLiteral("×"); }

QString results_table(const std::vector<Path>& paths, const Workload& w, qint64 sheets,
                      qint64 file_bytes) {
    QString out;
    QTextStream s(&out);
    s << "Database: " << sheets << " sheets, " << QString::number(file_bytes / 1048576.0, 'f', 0)
      << " MiB, last day " << w.last_day.toString(Qt::ISODate) << ".\n";
    s << "Milliseconds per run: median (minimum–maximum) over the runs. Whole ratio: the program's whole path against "
         "the engine alone doing the same work from a fresh connection (opening and preparing included). Statement "
         "ratio: the program's time inside its statements against the engine alone running them. Write lock: the "
         "longest time a run held the file's write lock (every other station's write waits meanwhile). Memory rise: the "
         "most the process's resident memory rose, over the path's runs (set-up included), above what it held when they "
         "began.\n\n";
    s << "| path | runs | program ms | engine whole ms | whole ratio | in statements ms | engine statements ms | "
         "statement ratio | statements | write lock ms | target | met | memory rise MiB |\n";
    s << "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|---|---:|\n";
    for (const Path& p : paths) {
        const std::string name = "program/" + p.name;
        const auto found = g_samples.find(name);
        // A path left out by a benchmark filter has no samples and gets no row.
        if (found == g_samples.end() || found->second.ms.empty()) continue;
        const Spread program = spread(found->second.ms);
        const Spread in_statements = spread(found->second.in_statements_ms);
        // These lookups may add empty entries to the map; found stays valid, because inserting
        // into a std::map does not disturb its iterators.
        const Spread alone = spread(g_samples["sqlite/" + p.name].ms);
        const Spread whole = spread(g_samples["whole/" + p.name].ms);
        // A target of 0 means that no time is asked. Otherwise the median must be strictly below
        // it: a median of exactly 50 ms misses a target of 50.
        bool met = p.target_ms <= 0 || program.median < p.target_ms;
        QStringList target;
        if (p.target_ms > 0) target << QStringLiteral("< %1 ms").arg(p.target_ms);
        QString whole_text = QStringLiteral("–"), whole_ratio = QStringLiteral("–");
        QString alone_text = QStringLiteral("–"), statement_ratio = QStringLiteral("–");
        // Guards the division: without engine samples, or with a median of 0, the cells keep their
        // dash.
        if (!whole.empty && whole.median > 0) {
            whole_text = spread_text(whole);
            whole_ratio = ratio_text(program.median / whole.median);
        }
        if (!alone.empty && alone.median > 0) {
            // Medians are compared, so one slow iteration does not decide: 3.0 ms in statements
            // against 2.0 ms alone gives 1.50× and meets the limit of 2. If the sqlite/ benchmark
            // did not run, this target is not asked at all.
            const double ratio = in_statements.median / alone.median;
            alone_text = spread_text(alone);
            statement_ratio = ratio_text(ratio);
            if (p.ratio_target) {
                target << QStringLiteral("≤ 2×");
                met = met && ratio <= 2.0;
            }
        }
        const Spread lock = spread(found->second.write_lock_ms);
        if (!p.lock_within.empty()) {
            // No step held the lock longer than the path named held it in any of its runs: each is
            // the longest over its runs, which the disk's slowest moments of the run set alike.
            const Spread within = spread(g_samples["program/" + p.lock_within].write_lock_ms);
            target << QStringLiteral("longest write lock ≤ %1's (%2 ms)")
                          .arg(QString::fromStdString(p.lock_within), within.empty ? QStringLiteral("–") : figure(within.max));
            // The worst hold is compared, not the median. If the path named in lock_within was not
            // measured, the target counts as not met.
            met = met && !within.empty && lock.max <= within.max;
        }
        const auto rise = g_rise_kib.find(name);
        // The met column says yes only if all the targets listed held, and shows a dash where the
        // path has none.
        s << "| " << QString::fromStdString(p.what) << " | " << found->second.ms.size() << " | " << spread_text(program)
          << " | " << whole_text << " | " << whole_ratio << " | " << spread_text(in_statements) << " | " << alone_text
          << " | " << statement_ratio << " | " << p.statements.size() << " | " << spread_text(lock) << " | "
          << (target.isEmpty() ? QStringLiteral("–") : target.join(", ")) << " | "
          << (target.isEmpty() ? QStringLiteral("–") : met ? QStringLiteral("yes") : QStringLiteral("no")) << " | "
          << (rise == g_rise_kib.end() ? QStringLiteral("–") : QString::number(rise->second / 1024.0, 'f', 1)) << " |\n";
    }
    s << "\nPeak memory of the whole run: " << QString::number(peak_rss_kib() / 1024.0, 'f', 0) << " MiB.\n";
    return out;
}

}  // namespace

}  // namespace vellidor::bench

// Copies the database, logs in on the copy, reads from it what the paths work with and builds
// them. Then it goes one of three ways: one path repeated for a profiler, a statement-by-statement
// listing, or the benchmarks with their table. The last two first record each path's statements.
// Returns 2 for wrong arguments, 1 if the copy or a path fails, else 0.
int main(int argc, char* argv[]) {
    using namespace vellidor;
    // Takes the library's own options out of argv first; whatever is left must be one of the
    // options below or it is refused.
    benchmark::Initialize(&argc, argv);
    QString source, report_file;
    bool detail = false;
    QString profile_path;
    int profile_runs = 0;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // An option given last, without its value, fails this test and ends up as an unknown
        // argument.
        if (arg == QLatin1String("--db") && i + 1 < argc) {
            source = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == QLatin1String("--profile") && i + 2 < argc) {
            profile_path = QString::fromLocal8Bit(argv[++i]);
            // Text that is not a number gives 0, and the path is then not run.
            profile_runs = QString::fromLocal8Bit(argv[++i]).toInt();
        } else if (arg == QLatin1String("--detail")) {
            detail = true;
        } else if (arg == QLatin1String("--report") && i + 1 < argc) {
            report_file = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "unknown argument: %s\nusage: vellidor-bench --db FILE [--report FILE.md | --detail | --profile PATH RUNS] [--benchmark_...]\n",
                         argv[i]);
            return 2;
        }
    }
    if (source.isEmpty() || !QFileInfo(source).isFile()) {
        std::fprintf(stderr, "usage: vellidor-bench --db FILE [--report FILE.md]\n(make FILE with vellidor-sample-db)\n");
        return 2;
    }
    // Has to be set before QApplication is made, since Qt chooses its platform there. A value
    // already in the environment is kept, so the windows can be watched.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::g_default_handler = qInstallMessageHandler(bench::quiet_platform_notes);

    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("data_link.db"));
    std::fprintf(stderr, "copying %s ...\n", qPrintable(source));
    {
        // Everything in the write-ahead log goes into the file first, so the copy is whole.
        db::Connection checkpoint(source);
        checkpoint.query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    if (!QFile::copy(source, database)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
        return 1;
    }

    // The paths open windows by name, so the windows and report designers must be registered, and
    // the dialogs put under the program's control, before the first path is built or run.
    app::register_all_windows();
    reports::register_report_designers();
    dialogs::seam::activate();
    windows::set_modal_blocking(false);

    int status = 0;
    // The paths report a failed step by throwing. That ends the measuring, but the clearing up
    // after the catch still runs.
    try {
        // Opens the session's connection, which read_workload, the counts below and make_paths all
        // query.
        bench::log_in_administrator(database);
        const bench::Workload workload = bench::read_workload(database, dir.filePath(QStringLiteral("table.pdf")));
        if (workload.last_day != QDate::currentDate())
            std::fprintf(stderr, "note: the newest sheets are of %s, not today: today's day lists are empty\n",
                         qPrintable(workload.last_day.toString(Qt::ISODate)));
        const qint64 sheets = session::conn().scalar(QStringLiteral("SELECT COUNT(*) FROM hz_sftj_rpt")).toLongLong() +
                              session::conn().scalar(QStringLiteral("SELECT COUNT(*) FROM vs_ZHTJ_RpT")).toLongLong();
        const qint64 bytes = QFileInfo(database).size();

        // Not only a list: building the paths already prints trial tables to find how many rows
        // fill a hundred pages. The vector is not resized afterwards, as the benchmarks refer to
        // its elements.
        std::vector<bench::Path> paths = bench::make_paths(workload);
        if (!profile_path.isEmpty()) {
            // One path run again and again and nothing else, for a profiler.
            for (bench::Path& p : paths) {
                // A name that matches no path runs nothing and is not reported.
                if (QString::fromStdString(p.name) != profile_path) continue;
                for (int i = 0; i < profile_runs; ++i) {
                    p.before();
                    p.run();
                    p.after();
                }
            }
        } else {
            // All paths are recorded before any is registered, because register_path looks at the
            // recorded statements to decide which engine benchmarks exist, and one path may replay
            // what another recorded.
            for (bench::Path& p : paths) bench::record(p);
            bench::RawDatabase raw(database.toStdString());
            if (detail) {
                for (bench::Path& p : paths) bench::print_detail(p, raw);
            } else {
                for (bench::Path& p : paths) bench::register_path(p, database.toStdString(), raw);

                bench::ResultsReporter reporter;
                benchmark::RunSpecifiedBenchmarks(&reporter);
                // Built after the benchmarks, from the samples they left in g_samples and
                // g_rise_kib.
                const QString table = bench::results_table(paths, workload, sheets, bytes);
                std::printf("\n%s", table.toUtf8().constData());
                if (!report_file.isEmpty()) {
                    QFile out(report_file);
                    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(table.toUtf8());
                }
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        status = 1;
    }
    // The windows go before the session state they work with is reset. No event loop runs here, so
    // their deferred deletions have to be sent by hand in between.
    windows::close_all_by_program();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    session::reset_shared_state();
    benchmark::Shutdown();
    return status;
}

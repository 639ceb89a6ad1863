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
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sys/resource.h>

namespace vellidor::bench {

namespace {

QtMessageHandler g_default_handler = nullptr;

// The offscreen platform says for every window that it cannot raise it; nothing else is dropped.
void quiet_platform_notes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support"))) return;
    g_default_handler(type, context, text);
}

long peak_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Keeps each run's time per iteration and the peak memory once the program's run of it is over.
class ResultsReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name;
            ms[name] = run.GetAdjustedRealTime();
            rss_kib[name] = peak_rss_kib();
            if (const auto db = run.counters.find("db_ms"); db != run.counters.end()) database_ms[name] = db->second.value;
        }
    }
    std::map<std::string, double> ms;
    std::map<std::string, long> rss_kib;
    std::map<std::string, double> database_ms;  // of the program's runs: its time in statements
};

QString scalar_text(const QString& sql, const QVariantList& params = {}) {
    return session::conn().scalar(sql, params).toString();
}

// The sheet window whose 新增 takes the number of items nearest to 20.
void choose_add_window(Workload& w) {
    int best = -1;
    for (const sheets::SheetSpec& spec : sheets::sheet_catalogue()) {
        if (spec.item_table.isEmpty() || spec.items_taken || spec.kind_table.size() ||
            (spec.branch != sheets::SheetBranch::Derived && spec.branch != sheets::SheetBranch::FlagOnly))
            continue;
        const int items = session::conn().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + spec.item_table).toInt();
        if (best < 0 || std::abs(items - 20) < std::abs(best - 20)) {
            best = items;
            w.add_window = spec.window;
        }
    }
    w.add_items = best;
}

Workload read_workload(const QString& database, const QString& pdf) {
    Workload w;
    w.database = database;
    w.pdf_path = pdf;
    w.last_day = QDate::fromString(scalar_text(QStringLiteral("SELECT MAX(bgrq) FROM hz_sftj_rpt")).left(10),
                                   QStringLiteral("yyyy-MM-dd"));
    w.patient = scalar_text(QStringLiteral("SELECT hzxm FROM hz_sftj_rpt GROUP BY hzxm ORDER BY COUNT(*) DESC, hzxm LIMIT 1"));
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

void record(Path& path) {
    path.before();
    dialogs::seam::clear();  // forget what earlier paths showed
    {
        StatementRecorder recorder;
        path.run();
        path.statements = recorder.take();
    }
    for (const auto& shown : test::messages())
        std::fprintf(stderr, "warning: %s showed \"%s\"\n", path.name.c_str(), qPrintable(shown.text));
    path.after();
}

void register_path(Path& path, const std::string& database, RawDatabase& raw) {
    benchmark::RegisterBenchmark(("program/" + path.name).c_str(),
                                 [&path](benchmark::State& state) {
                                     long long database_ns = 0;
                                     for (auto _ : state) {
                                         state.PauseTiming();
                                         path.before();
                                         state.ResumeTiming();
                                         {
                                             StatementClock clock;
                                             path.run();
                                             database_ns += clock.nanoseconds();
                                         }
                                         state.PauseTiming();
                                         path.after();
                                         state.ResumeTiming();
                                     }
                                     state.counters["db_ms"] = benchmark::Counter(
                                         static_cast<double>(database_ns) / 1e6, benchmark::Counter::kAvgIterations);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(path.iterations);
    if (path.statements.empty()) return;
    benchmark::RegisterBenchmark(("sqlite/" + path.name).c_str(),
                                 [&path, &raw, database](benchmark::State& state) {
                                     long long rows = 0;
                                     // Preparing is timed on neither side (SQLite's trace times a
                                     // statement from its first step), so it is done first here.
                                     std::unique_ptr<PreparedStatements> kept;
                                     if (!path.fresh_connection)
                                         kept = std::make_unique<PreparedStatements>(raw.handle(), path.statements);
                                     for (auto _ : state) {
                                         state.PauseTiming();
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
                                         rows = (prepared ? *prepared : *kept).run();
                                         state.PauseTiming();
                                         prepared.reset();
                                         fresh.reset();
                                         state.ResumeTiming();
                                     }
                                     state.counters["statements"] = static_cast<double>(path.statements.size());
                                     state.counters["rows"] = static_cast<double>(rows);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(path.iterations);
}

// Each statement of a path, the program's time beside the engine's alone, for finding where a
// path loses its time.
void print_detail(Path& path, RawDatabase& raw) {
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
        PreparedStatements prepared(raw.handle(), path.statements);
        prepared.run(&alone);
    }
    auto shorten = [](const std::string& sql) { return sql.size() > 110 ? sql.substr(0, 110) + "…" : sql; };
    std::printf("\n== %s\n-- program (first step to done):\n", path.name.c_str());
    for (const auto& [sql, ns] : program) std::printf("%9.3f ms  %s\n", ns / 1e6, shorten(sql).c_str());
    std::printf("-- the engine alone:\n");
    for (const auto& [sql, ns] : alone) std::printf("%9.3f ms  %s\n", ns / 1e6, shorten(sql).c_str());
    std::fflush(stdout);
}

QString figure(double ms) { return ms >= 100 ? QString::number(ms, 'f', 0) : QString::number(ms, 'f', 2); }

QString results_table(const std::vector<Path>& paths, const ResultsReporter& r, const Workload& w, qint64 sheets,
                      qint64 file_bytes) {
    QString out;
    QTextStream s(&out);
    s << "Database: " << sheets << " sheets, " << QString::number(file_bytes / 1048576.0, 'f', 0)
      << " MiB, last day " << w.last_day.toString(Qt::ISODate) << ".\n\n";
    s << "| path | program ms | of it in statements ms | SQLite alone ms | ratio | statements | target | met | peak memory MiB |\n";
    s << "|---|---:|---:|---:|---:|---:|---|---|---:|\n";
    for (const Path& p : paths) {
        const auto prog = r.ms.find("program/" + p.name);
        if (prog == r.ms.end()) continue;
        const auto raw = r.ms.find("sqlite/" + p.name);
        const double program_ms = prog->second;
        const double database_ms = r.database_ms.count("program/" + p.name) ? r.database_ms.at("program/" + p.name) : 0;
        QString raw_text = QStringLiteral("–"), ratio_text = QStringLiteral("–");
        bool met = p.target_ms <= 0 || program_ms < p.target_ms;
        QStringList target;
        if (p.target_ms > 0) target << QStringLiteral("< %1 ms").arg(p.target_ms);
        if (raw != r.ms.end()) {
            // The program's statements, with its work on their rows, against the same statements alone.
            const double ratio = database_ms / raw->second;
            raw_text = figure(raw->second);
            ratio_text = QString::number(ratio, 'f', 2) + QStringLiteral("×");
            if (p.ratio_target) {
                target << QStringLiteral("≤ 2×");
                met = met && ratio <= 2.0;
            }
        }
        const long rss = r.rss_kib.at("program/" + p.name);
        s << "| " << QString::fromStdString(p.what) << " | " << figure(program_ms) << " | " << figure(database_ms) << " | "
          << raw_text << " | "
          << ratio_text << " | " << p.statements.size() << " | " << (target.isEmpty() ? QStringLiteral("–") : target.join(", "))
          << " | " << (target.isEmpty() ? QStringLiteral("–") : met ? QStringLiteral("yes") : QStringLiteral("no")) << " | "
          << QString::number(rss / 1024.0, 'f', 0) << " |\n";
    }
    s << "\nPeak memory of the whole run: " << QString::number(peak_rss_kib() / 1024.0, 'f', 0) << " MiB.\n";
    return out;
}

}  // namespace

}  // namespace vellidor::bench

int main(int argc, char* argv[]) {
    using namespace vellidor;
    benchmark::Initialize(&argc, argv);
    QString source, report_file;
    bool detail = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--db") && i + 1 < argc) {
            source = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == QLatin1String("--detail")) {
            detail = true;
        } else if (arg == QLatin1String("--report") && i + 1 < argc) {
            report_file = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "unknown argument: %s\nusage: vellidor-bench --db FILE [--report FILE.md | --detail] [--benchmark_...]\n",
                         argv[i]);
            return 2;
        }
    }
    if (source.isEmpty() || !QFileInfo(source).isFile()) {
        std::fprintf(stderr, "usage: vellidor-bench --db FILE [--report FILE.md]\n(make FILE with vellidor-sample-db)\n");
        return 2;
    }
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

    app::register_all_windows();
    reports::register_report_designers();
    dialogs::seam::activate();
    windows::set_modal_blocking(false);

    int status = 0;
    try {
        bench::log_in_administrator(database);
        const bench::Workload workload = bench::read_workload(database, dir.filePath(QStringLiteral("table.pdf")));
        if (workload.last_day != QDate::currentDate())
            std::fprintf(stderr, "note: the newest sheets are of %s, not today: today's day lists are empty\n",
                         qPrintable(workload.last_day.toString(Qt::ISODate)));
        const qint64 sheets = session::conn().scalar(QStringLiteral("SELECT COUNT(*) FROM hz_sftj_rpt")).toLongLong() +
                              session::conn().scalar(QStringLiteral("SELECT COUNT(*) FROM vs_ZHTJ_RpT")).toLongLong();
        const qint64 bytes = QFileInfo(database).size();

        std::vector<bench::Path> paths = bench::make_paths(workload);
        for (bench::Path& p : paths) bench::record(p);
        bench::RawDatabase raw(database.toStdString());
        if (detail) {
            for (bench::Path& p : paths) bench::print_detail(p, raw);
        } else {
            for (bench::Path& p : paths) bench::register_path(p, database.toStdString(), raw);

            bench::ResultsReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            const QString table = bench::results_table(paths, reporter, workload, sheets, bytes);
            std::printf("\n%s", table.toUtf8().constData());
            if (!report_file.isEmpty()) {
                QFile out(report_file);
                if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(table.toUtf8());
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        status = 1;
    }
    windows::close_all_by_program();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    session::reset_shared_state();
    benchmark::Shutdown();
    return status;
}

#include "analysis/consolidation.h"

#include "platform/db/connection.h"
#include "platform/db/raw_database.h"
#include "platform/dbfiles/file_rights.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace vellidor::analysis {

namespace {

const QString kPending = QStringLiteral("consolidation_pending");
const QString kSweep = QStringLiteral("consolidation_sweep");

// How many numbers the first run compares; each next run takes as many as the last one's time
// says fit in a short write transaction (db::kShortWriteNs), at most twice as many as the last
// (numbers already copied cost far less than numbers to copy, and the next run may meet the other
// kind), within these bounds.
constexpr int kFirstRun = 64;
constexpr int kFewestRun = 16;
constexpr int kMostRun = 16384;
// A run of noted numbers may meet, after a stretch of numbers already copied, as many that are
// still to copy (an earlier version noted every number, copied or not): it grows no further than
// a run of numbers all to copy still fits.
constexpr int kMostNotedRun = 2048;

std::function<void()>& after_sweep_run() {
    static std::function<void()> hook;
    return hook;
}

int& fixed_run_numbers() {
    static int numbers = 0;
    return numbers;
}

// How many numbers the next run compares.
class RunSize {
public:
    explicit RunSize(int most = kMostRun) : most_(most) {}
    int numbers() const { return fixed_run_numbers() > 0 ? fixed_run_numbers() : numbers_; }
    // Numbers that may cost otherwise (another source's): small runs again.
    void start_again() { numbers_ = kFirstRun; }
    // After a run of numbers() numbers that held the write lock held_ns.
    void after(qint64 held_ns) {
        const qint64 fit = qint64(numbers_) * db::kShortWriteNs / std::max<qint64>(held_ns, 1);
        numbers_ = int(std::clamp<qint64>(std::min<qint64>(fit, qint64(numbers_) * 2), kFewestRun, most_));
    }

private:
    int most_;
    int numbers_ = kFirstRun;
};

// One run: step in a write transaction of its own, committed where it found work to do (step
// says so); how long it held the write lock (from the moment it took it, however long it waited
// for another station's, until it gave it up), nothing where nothing was left.
std::optional<qint64> one_run(db::Connection& conn, const std::function<bool()>& step) {
    db::Transaction tx(conn);
    QElapsedTimer held;
    held.start();
    if (!step()) return std::nullopt;
    tx.commit();
    return held.nsecsElapsed();
}

// A run's hold told to the size of the next.
std::optional<qint64> sized(RunSize& size, std::optional<qint64> held) {
    if (held) size.after(*held);
    return held;
}

// Runs run until nothing is left, giving way after each for as long as it held the lock, so that
// other stations write between two.
void in_short_runs(db::Connection& conn, const std::function<std::optional<qint64>()>& run) {
    const db::CommitsUnwaited unwaited(db::handle_of(conn.database()));
    while (const std::optional<qint64> held = run()) {
        if (after_sweep_run()) after_sweep_run()();
        db::give_way(*held);
    }
}

// The tables whose numbers the database notes for the copy as they are written: a source with
// both of its triggers, a consolidated table with both of its own. A table made anew without
// them (an older layout of a register, an older file) is compared whole at every copy.
struct Notes {
    bool table = false;  // the noted numbers' table is there
    QSet<QString> noted;  // lower-case names of the tables that note their numbers

    bool notes(const QString& table_name) const { return table && noted.contains(table_name.toLower()); }
};

Notes read_notes(db::Connection& conn) {
    Notes n;
    n.table = conn.table_exists(kPending);
    if (!n.table) return n;
    QSet<QString> triggers;
    QSqlQuery q = conn.query(QStringLiteral("SELECT lower(name), lower(tbl_name) FROM sqlite_master WHERE type = 'trigger'"));
    while (q.next()) triggers.insert(q.value(0).toString() + QLatin1Char('\n') + q.value(1).toString());
    auto has = [&triggers](const QString& table, const char* suffix) {
        const QString t = table.toLower();
        return triggers.contains(t + QLatin1String(suffix) + QLatin1Char('\n') + t);
    };
    for (const Consolidated which : {Consolidated::General, Consolidated::Microbiology}) {
        const QString target = consolidated_table(which);
        if (has(target, "_copy_gone") && has(target, "_copy_renumbered")) n.noted.insert(target.toLower());
        for (const TestType* source : copy_sources(which))
            if (has(source->header_table.text(), "_copy_new") && has(source->header_table.text(), "_copy_renumbered"))
                n.noted.insert(source->header_table.text().toLower());
    }
    return n;
}

QStringList columns_to_copy(db::Connection& conn, const TestType& source, const QStringList& wanted) {
    const QString doing = QStringLiteral("汇总检验记录");
    const QStringList present = conn.table_columns(source.header_table.text());
    if (present.isEmpty())
        throw db::DbError(doing, {}, QStringLiteral("数据表不存在：%1").arg(source.header_table.text()));
    QStringList columns;
    for (const QString& c : wanted)
        if (present.contains(c, Qt::CaseInsensitive)) columns << c;
    if (!columns.contains(QStringLiteral("jydh")))
        throw db::DbError(doing, {}, QStringLiteral("数据表 %1 没有检验单号").arg(source.header_table.text()));
    return columns;
}

// The sweep of the sources set down for a consolidated table: run after run, each a short write
// transaction of its own: the numbers of the first source still to compare, from where the last
// run ended, copied where the table lacks them, and the number reached written down with them (the
// source taken off once its last number is compared).
class Sweep {
public:
    Sweep(db::Connection& conn, Consolidated which) : conn_(conn), which_(which), target_(consolidated_table(which)) {}

    // Every source set down compared; how many rows were copied.
    int run_all() {
        if (!conn_.table_exists(kSweep) ||
            !conn_.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE tbl = ?)").arg(kSweep), {target_}).toBool())
            return 0;
        // What each source gives is read before the lock.
        for (const TestType* source : copy_sources(which_))
            sources_.insert(source->header_table.text().toLower(),
                            {source->header_table.text(), columns_to_copy(conn_, *source, consolidated_columns(which_))});
        int added = 0;
        in_short_runs(conn_, [&] { return sized(size_, one_run(conn_, [&] { return run(added); })); });
        return added;
    }

private:
    // One run's work under the write lock; false where no source is left.
    bool run(int& added) {
        QSqlQuery left = conn_.query(
            QStringLiteral("SELECT source, done_to FROM %1 WHERE tbl = ? ORDER BY source LIMIT 1").arg(kSweep), {target_});
        if (!left.next()) return false;
        const QString set_down = left.value(0).toString();
        const QString done_to = left.value(1).toString();
        left.finish();
        if (set_down != last_source_) size_.start_again();
        last_source_ = set_down;
        // A table the copy does not take from has nothing to give. The statements name the
        // catalogue's table, never a name read from the file.
        const auto source = sources_.constFind(set_down.toLower());
        bool finished = source == sources_.constEnd();
        QVariant reached;
        if (!finished) {
            const QString& table = source->table;
            reached = conn_.scalar(QStringLiteral("SELECT jydh FROM %1 WHERE jydh > ? ORDER BY jydh LIMIT 1 OFFSET ?").arg(table),
                                   {done_to, size_.numbers() - 1});
            finished = !reached.isValid();
            added += finished ? conn_.exec(sweep_statement(target_, source->columns, table, false), {done_to})
                              : conn_.exec(sweep_statement(target_, source->columns, table, true), {done_to, reached});
        }
        if (finished)
            conn_.exec(QStringLiteral("DELETE FROM %1 WHERE tbl = ? AND source = ?").arg(kSweep), {target_, set_down});
        else
            conn_.exec(QStringLiteral("UPDATE %1 SET done_to = ? WHERE tbl = ? AND source = ?").arg(kSweep),
                       {reached, target_, set_down});
        return true;
    }

    db::Connection& conn_;
    const Consolidated which_;
    const QString target_;
    // Each source by its name in small letters.
    QHash<QString, CopySource> sources_;
    RunSize size_;
    QString last_source_;  // the source the last run compared
};

// The numbers noted for a consolidated table, compared run after run, each a short write
// transaction of its own: the first numbers noted, in number order; each noted source's sheet of
// such a number copied where the table lacks it (a copy of a sheet no longer stored replaced
// first); and those notes cleared with them, so that a copy stopped midway has dealt with whole
// runs. However many notes a file holds (an earlier version noted every number of the years), no
// run holds the write lock longer than a 确认 does. A number noted meanwhile by another station
// is taken by a later run; the run that finds no more notes than it takes is the last.
class NotedRuns {
public:
    NotedRuns(db::Connection& conn, const QString& target, QList<CopySource> sources)
        : conn_(conn), target_(target), sources_(std::move(sources)) {
        for (const bool bounded : {false, true}) {
            Statements& s = statements_[bounded];
            QStringList asks;
            for (qsizetype i = 0; i < sources_.size(); ++i) {
                const QString& table = sources_.at(i).table;
                asks << QStringLiteral("SELECT %1 WHERE (SELECT MAX(jydh) FROM %3) >= ?%4 AND EXISTS "
                                       "(SELECT 1 FROM %2 AS p, %3 AS s WHERE p.tbl = ?%5 AND s.jydh = p.jydh)")
                            .arg(i)
                            .arg(kPending, table,
                                 bounded ? QStringLiteral(" AND (SELECT MIN(jydh) FROM %1 WHERE jydh > '') <= ?").arg(table)
                                         : QString(),
                                 bounded ? QStringLiteral(" AND p.jydh <= ?") : QString());
                s.replace_stale << (sources_.at(i).columns.contains(QStringLiteral("bgrq"))
                                        ? replace_stale_statement(target_, table, bounded)
                                        : QString());
                s.copy << copy_noted_statement(target_, sources_.at(i).columns, table, bounded);
            }
            s.copy_together = copy_noted_in_order_statement(target_, sources_, bounded);
            s.holding = asks.join(QStringLiteral(" UNION ALL "));
            s.clear = QStringLiteral("DELETE FROM %1 WHERE tbl = ?%2").arg(kPending, bounded ? QStringLiteral(" AND jydh <= ?") : QString());
        }
    }

    int run_all() {
        // Every statement a run may take is prepared before the first run takes the lock.
        for (const QString& sql : {reached_, first_, any_}) conn_.keep(sql);
        for (const Statements& s : statements_) {
            for (const QString& sql : s.replace_stale + s.copy + QStringList{s.holding, s.copy_together, s.clear})
                if (!sql.isEmpty()) conn_.keep(sql);
        }
        int added = 0;
        bool last = false;
        in_short_runs(conn_, [&]() -> std::optional<qint64> {
            if (last) return std::nullopt;
            return sized(size_, one_run(conn_, [&] { return run(added, last); }));
        });
        return added;
    }

private:
    // A run's statements, with and without the run's last number as a bound.
    struct Statements {
        QString holding;  // which sources hold any of the run's numbers
        QStringList replace_stale;  // by source; empty where the source has no report time
        QStringList copy;           // by source
        QString copy_together;      // the sources bound to take part, in number order
        QString clear;
    };

    // The runs' statements are prepared once (Connection::kept_query): preparing them would be
    // most of a short run's work.
    QVariant scalar(const QString& sql, const QVariantList& params) {
        QSqlQuery& q = conn_.kept_query(sql, params);
        const QVariant value = q.next() ? q.value(0) : QVariant();
        q.finish();
        return value;
    }
    int exec(const QString& sql, const QVariantList& params) {
        QSqlQuery& q = conn_.kept_query(sql, params);
        const int rows = q.numRowsAffected();
        q.finish();
        return rows;
    }

    bool run(int& added, bool& last) {
        const QVariant reached = scalar(reached_, {target_, size_.numbers() - 1});
        last = !reached.isValid();
        if (last && !scalar(any_, {target_}).toBool()) return false;
        const Statements& s = statements_[!last];
        const QVariantList bound = last ? QVariantList{target_} : QVariantList{target_, reached};
        const QList<qsizetype> held = holding(s, bound);
        QVariantList each;
        for (qsizetype i = 0; i < sources_.size(); ++i) {
            if (held.contains(i) && !s.replace_stale.at(i).isEmpty()) exec(s.replace_stale.at(i), bound);
            each << held.contains(i) << bound;
        }
        // A run of one source's numbers copies them in number order; a run of several sources'
        // copies them in one statement, in number order too, so that the table holds a copy's
        // rows in one order however its runs fell. Most runs are of one source: its own statement
        // costs less.
        if (held.size() == 1) added += exec(s.copy.at(held.first()), bound);
        else if (held.size() > 1) added += exec(s.copy_together, each);
        // Every number of the run is now copied, or held by none of the noted sources.
        exec(s.clear, bound);
        return true;
    }

    // The sources that hold any of the run's numbers (bound: the table, and the run's last number
    // where it has one), asked in one statement: the others have nothing to copy and no copy to
    // replace. A source whose numbers all lie outside the run's (two looks at its number index)
    // is passed over before its numbers are looked up one by one: a run's notes, in number
    // order, are mostly of one source.
    QList<qsizetype> holding(const Statements& s, const QVariantList& bound) {
        QList<qsizetype> out;
        const QVariant first = scalar(first_, {target_});
        if (sources_.isEmpty() || !first.isValid()) return out;
        QVariantList each;
        for (qsizetype i = 0; i < sources_.size(); ++i) {
            each << first;
            if (bound.size() > 1) each << bound.at(1);
            each << bound;
        }
        QSqlQuery& q = conn_.kept_query(s.holding, each);
        while (q.next()) out << q.value(0).toInt();
        q.finish();
        return out;
    }

    db::Connection& conn_;
    const QString target_;
    const QList<CopySource> sources_;
    Statements statements_[2];  // without a bound, with one
    const QString reached_ = QStringLiteral("SELECT jydh FROM %1 WHERE tbl = ? ORDER BY jydh LIMIT 1 OFFSET ?").arg(kPending);
    const QString first_ = QStringLiteral("SELECT jydh FROM %1 WHERE tbl = ? ORDER BY jydh LIMIT 1").arg(kPending);
    const QString any_ = QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE tbl = ?)").arg(kPending);
    RunSize size_{kMostNotedRun};
};

// A copy the disk refused is told by its cause, with the folder and what to do, wherever it runs:
// nothing typed was refused.
db::DbError told_by_cause(const db::Connection& conn, const db::DbError& e) {
    if (!e.write_failed() || !e.refused().isEmpty()) return e;
    return db::refused_by_disk(conn.path(), e.engine_code(), e.system_error(), e.doing(), e.driver_text());
}

}  // namespace

QString copy_statement(const QString& target, const QStringList& columns, const QString& source) {
    QStringList taken;
    for (const QString& c : columns) taken << QStringLiteral("s.") + c;
    // The new numbers are the source's numbers less the copied ones. Both sides are read in
    // number order from their indexes and merged (the ORDER BY asks SQLite for the merge), and
    // the copied side only over the source's own range of numbers: years of sheets with nothing
    // new cost two index reads, not a look-up per sheet.
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 AS s WHERE s.jydh IN ("
                          "SELECT n.jydh FROM %4 AS n WHERE n.jydh > '' AND TRIM(n.jydh) <> '' "
                          "EXCEPT SELECT c.jydh FROM %1 AS c "
                          "WHERE c.jydh >= (SELECT MIN(m.jydh) FROM %4 AS m WHERE m.jydh > '') "
                          "AND c.jydh <= (SELECT MAX(m.jydh) FROM %4 AS m) "
                          "ORDER BY 1)")
        .arg(target, columns.join(QStringLiteral(", ")), taken.join(QStringLiteral(", ")), source);
}

QString copy_noted_statement(const QString& target, const QStringList& columns, const QString& source, bool bounded) {
    QStringList taken;
    for (const QString& c : columns) taken << QStringLiteral("s.") + c;
    // Only the noted numbers are looked up, each by the source's and the copy's number indexes;
    // the bound value is the consolidated table the numbers were noted for.
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 AS s WHERE s.jydh IN ("
                          "SELECT p.jydh FROM %5 AS p WHERE p.tbl = ?%6) "
                          "AND NOT EXISTS (SELECT 1 FROM %1 AS c WHERE c.jydh = s.jydh)")
        .arg(target, columns.join(QStringLiteral(", ")), taken.join(QStringLiteral(", ")), source, kPending,
             bounded ? QStringLiteral(" AND p.jydh <= ?") : QString());
}

QString copy_noted_in_order_statement(const QString& target, const QList<CopySource>& sources, bool bounded) {
    // The consolidated table's columns that any source gives, in the order the sources name them.
    QStringList columns;
    for (const CopySource& source : sources)
        for (const QString& c : source.columns)
            if (!columns.contains(c, Qt::CaseInsensitive)) columns << c;
    // Each source's part looks up only the noted numbers, each by the source's and the copy's
    // number indexes, and only where the source takes part (its first bound value; its next are
    // the consolidated table the numbers were noted for and, bounded, the run's last number). The
    // parts are all read before a row is written, so a number two sources hold is copied once,
    // from the first source in copy order; the rows go in number order.
    QStringList parts;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        QStringList taken{QStringLiteral("%1 AS k").arg(i)};
        for (const QString& c : columns)
            taken << (sources.at(i).columns.contains(c, Qt::CaseInsensitive) ? QStringLiteral("s.") + c : QStringLiteral("NULL")) +
                         QStringLiteral(" AS ") + c;
        parts << QStringLiteral("SELECT %1 FROM %2 AS s WHERE ? AND s.jydh IN (SELECT p.jydh FROM %3 AS p WHERE p.tbl = ?%4) "
                                "AND NOT EXISTS (SELECT 1 FROM %5 AS c WHERE c.jydh = s.jydh)")
                     .arg(taken.join(QStringLiteral(", ")), sources.at(i).table, kPending,
                          bounded ? QStringLiteral(" AND p.jydh <= ?") : QString(), target);
    }
    const QString named = columns.join(QStringLiteral(", "));
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM (SELECT *, RANK() OVER (PARTITION BY jydh ORDER BY k) AS nth "
                          "FROM (%3) AS noted) AS run WHERE nth = 1 ORDER BY jydh, k")
        .arg(target, named, parts.join(QStringLiteral(" UNION ALL ")));
}

QString sweep_statement(const QString& target, const QStringList& columns, const QString& source, bool bounded) {
    QStringList taken;
    for (const QString& c : columns) taken << QStringLiteral("s.") + c;
    // The run's numbers read in order from the source's number index, each looked up in the
    // copy's; the bound values are the last number compared before and, bounded, the run's last.
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 AS s WHERE s.jydh > ? %5AND TRIM(s.jydh) <> '' "
                          "AND NOT EXISTS (SELECT 1 FROM %1 AS c WHERE c.jydh = s.jydh)")
        .arg(target, columns.join(QStringLiteral(", ")), taken.join(QStringLiteral(", ")), source,
             bounded ? QStringLiteral("AND s.jydh <= ? ") : QString());
}

QString replace_stale_statement(const QString& target, const QString& source, bool bounded) {
    // Each noted number is looked up by the copy's and the source's number indexes. A copy whose
    // number no sheet holds any more is left alone: nothing would take its place.
    return QStringLiteral("DELETE FROM %1 WHERE jydh IN (SELECT p.jydh FROM %3 AS p WHERE p.tbl = ?%4) "
                          "AND EXISTS (SELECT 1 FROM %2 AS s WHERE s.jydh = %1.jydh) "
                          "AND NOT EXISTS (SELECT 1 FROM %2 AS s WHERE s.jydh = %1.jydh AND s.bgrq IS %1.bgrq)")
        .arg(target, source, kPending, bounded ? QStringLiteral(" AND p.jydh <= ?") : QString());
}

int refresh_consolidated_records(db::Connection& conn, Consolidated which) {
    // Never inside another write: the caller compares before or after it.
    if (db::write_lock_held()) return 0;
    try {
        const QString target = consolidated_table(which);
        const QStringList& wanted = consolidated_columns(which);
        int added = Sweep(conn, which).run_all();
        const Notes notes = read_notes(conn);
        const bool noted_target = notes.notes(target);
        QList<CopySource> noted;
        QList<CopySource> whole;
        for (const TestType* source : copy_sources(which)) {
            const QString table = source->header_table.text();
            (noted_target && notes.notes(table) ? noted : whole) << CopySource{table, columns_to_copy(conn, *source, wanted)};
        }
        // With nothing noted, the noted sources have nothing to give, and the lock is not taken for them.
        if (noted_target &&
            conn.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE tbl = ?)").arg(kPending), {target}).toBool())
            added += NotedRuns(conn, target, noted).run_all();
        if (!whole.isEmpty()) {
            db::Transaction tx(conn);
            for (const CopySource& source : std::as_const(whole))
                added += conn.exec(copy_statement(target, source.columns, source.table));
            tx.commit();
        }
        return added;
    } catch (const db::DbError& e) {
        throw told_by_cause(conn, e);
    }
}

void test_seam::set_after_sweep_run(std::function<void()> hook) { after_sweep_run() = std::move(hook); }

void test_seam::set_run_numbers(int numbers) { fixed_run_numbers() = numbers; }

}  // namespace vellidor::analysis

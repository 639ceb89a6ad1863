/*
 * Builds a made-up hospital laboratory database in a new file. After the options are checked, the
 * schema, reference data and a pool of patients are made; then each day is planned as visits,
 * sorted by time and written sheet by sheet. The raw file is closed before a normal program
 * connection brings the consolidated tables up to date. One Random, seeded from the options, runs
 * through all the generating steps, so adding, removing or reordering a draw shifts everything
 * drawn after it.
 */
#include "sample_database.h"

#include "analysis/consolidation.h"
#include "common/database_creation.h"
#include "common/examination_types.h"
#include "platform/db/connection.h"
#include "platform/dbfiles/db_error.h"
#include "sample_items.h"
#include "sample_people.h"
#include "sample_random.h"
#include "sample_sheets.h"
#include "sample_sqlite.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace vellidor::sample {

namespace {

const QString kWriting = QStringLiteral("生成样本数据库");

// How busy a day is against an ordinary weekday: weekends and the public holidays see fewer.
double day_factor(const QDate& day) {
    const int m = day.month();
    const int d = day.day();
    const bool holiday = (m == 1 && d == 1) || (m == 5 && d <= 3) || (m == 10 && d <= 7);
    // Tested before the weekday, so 1 October falling on a Sunday gives 0.55, not 0.5.
    if (holiday) return 0.55;
    if (day.dayOfWeek() == Qt::Sunday) return 0.5;
    if (day.dayOfWeek() == Qt::Saturday) return 0.8;
    return 1.0;
}

// A minute of the day a sheet is added: mostly the morning round and the afternoon, the
// emergency department at any hour.
int minute_of_visit(Random& random, bool emergency) {
    // The other 60% of emergency visits fall through to the ordinary hours, so about 0.6 × 0.64 =
    // 38% of them land in the morning round.
    if (emergency && random.chance(0.4)) return random.below(24 * 60);
    if (random.chance(0.64)) return 7 * 60 + 30 + random.below(270);  // 07:30 .. 11:59
    return 13 * 60 + 30 + random.below(240);                          // 13:30 .. 17:29
}

// One sheet planned for a day: its type and its visit.
struct PlannedSheet {
    // An index from 0 up to the writer's type_count(), not a database key.
    int type = 0;
    SheetVisit visit;
};

// Keeps references to its inputs, and planned visits point at entries of the patient and ward
// lists, so these must outlive the plans and not be resized meanwhile.
class DayPlanner {
public:
    DayPlanner(Random& random, const Hospital& hospital, const std::vector<Patient>& patients, SheetWriter& writer)
        : random_(random), hospital_(hospital), patients_(patients), writer_(writer) {
        // Position t in the weights is type t, so an index drawn by weight is the type itself;
        // wards work the same way.
        for (int t = 0; t < writer_.type_count(); ++t) type_weights_.push_back(writer_.weight(t));
        for (const Ward& w : hospital_.wards) ward_weights_.push_back(w.weight);
    }

    // The sheets of a day; on the last day at least one of every type, so every window opens
    // on a list.
    std::vector<PlannedSheet> plan(const QDate& day, int count, bool last_day) {
        std::vector<PlannedSheet> out;
        // Goes by the sheets really added, since add_visit may deliver fewer than asked. The last
        // visit is cut to fit: with 8 of 10 planned, it gets at most 2.
        while (int(out.size()) < count) {
            static const std::vector<double> sizes{50, 28, 14, 8};  // sheets of one visit: 1 .. 4
            const int k = std::min(random_.weighted(sizes) + 1, count - int(out.size()));
            add_visit(day, k, -1, last_day, out);
        }
        // Missing types come on top of count, so the last day can hold more sheets than asked for.
        if (last_day) {
            std::vector<bool> seen(size_t(writer_.type_count()), false);
            for (const PlannedSheet& s : out) seen[size_t(s.type)] = true;
            for (int t = 0; t < writer_.type_count(); ++t)
                if (!seen[size_t(t)]) add_visit(day, 1, t, last_day, out);
        }
        // Visits are drawn in no order of time, while write_into asks for sheet numbers in the
        // order returned here. Sheets of the same minute keep their planned order.
        std::stable_sort(out.begin(), out.end(),
                         [](const PlannedSheet& a, const PlannedSheet& b) { return a.visit.added < b.visit.added; });
        return out;
    }

private:
    const Patient& patient_for(const QDate& day) {
        // The regulars (the first sixth of the pool) come back often; everyone may come.
        const int regulars = std::max(1, int(patients_.size()) / 6);
        // In a pool of 600 there are 100 regulars, each drawn with chance 0.4/100 + 0.6/600 =
        // 0.005 against 0.001 for the others. Patients not yet born that day are drawn again, so
        // the pool needs someone born by then.
        for (;;) {
            const int i = random_.chance(0.4) ? random_.below(regulars) : random_.below(int(patients_.size()));
            if (patients_[size_t(i)].born <= day) return patients_[size_t(i)];
        }
    }

    const Ward& ward_for(const Patient& p, const Age& age) {
        // An age in any unit but 岁 (years) is a baby's, so its number is not compared with 14.
        const bool child = age.unit != QStringLiteral("岁") || age.value.toInt() < 14;
        if (child && random_.chance(0.7)) {
            for (const Ward& w : hospital_.wards)
                if (w.children) return w;
        }
        // Also reached by children when no ward is marked for them. Adults are kept out of
        // children's wards and only female patients enter women's wards, so at least one ward must
        // be open to every patient or the draw would not end.
        for (;;) {
            const Ward& w = hospital_.wards[size_t(random_.weighted(ward_weights_))];
            if (w.children && !child) continue;
            if (w.women && p.sex != QStringLiteral("女")) continue;
            return w;
        }
    }

    // A visit of one patient sending k sheets; fixed_type >= 0 gives its one sheet that type.
    void add_visit(const QDate& day, int k, int fixed_type, bool last_day, std::vector<PlannedSheet>& out) {
        // A fixed type is kept and the patient redrawn until one suits it; with a free type the
        // patient stays and the types are chosen to suit.
        const Patient* patient = &patient_for(day);
        while (fixed_type >= 0 && !writer_.suits(fixed_type, *patient)) patient = &patient_for(day);
        SheetVisit v;
        v.patient = patient;
        v.age = age_on(patient->born, day);
        v.ward = &ward_for(*patient, v.age);
        v.doctor = random_.pick(v.ward->doctors);
        v.bed = v.ward->has_beds ? QString::number(random_.between(1, 48)) : QString();
        v.diagnosis = random_.chance(0.75) ? random_.pick(v.ward->diagnoses) : random_.pick(hospital_.diagnoses);
        v.tester = random_.pick(hospital_.testers);
        v.checker = random_.pick(hospital_.checkers);
        // Drawn once for the visit, so that its sheets lie close together.
        const int minute = minute_of_visit(random_, v.ward->name == QStringLiteral("急诊科"));
        std::vector<int> types;
        for (int j = 0; j < k; ++j) {
            int type = fixed_type;
            // Six draws to find a type that suits the patient and is not yet in this visit;
            // failing that, the sheet is dropped and plan() makes up the number with further
            // visits. A fixed type skips the loop.
            for (int attempt = 0; type < 0 && attempt < 6; ++attempt) {
                const int t = random_.weighted(type_weights_);
                if (writer_.suits(t, *patient) && std::find(types.begin(), types.end(), t) == types.end()) type = t;
            }
            if (type < 0) continue;
            types.push_back(type);
            PlannedSheet s;
            s.type = type;
            s.visit = v;
            // For a visit at minute 600 the third sheet falls on 604 to 606. The cap at 23:59
            // keeps late visits on the day, as QTime has no hour 24.
            const int at = std::min(minute + 2 * j + random_.below(3), 24 * 60 - 1);
            s.visit.added = QDateTime(day, QTime(at / 60, at % 60));
            s.visit.submitted = s.visit.added.addSecs(-60 * qint64(5 + random_.below(115)));
            // Submission lies 5 to 119 minutes before the sheet is added; a sheet added at 00:30
            // and submitted 60 minutes earlier would fall on the day before, so it moves to 00:00.
            if (s.visit.submitted.date() != day) s.visit.submitted = QDateTime(day, QTime(0, 0));
            s.visit.printed = last_day ? random_.chance(0.5) : random_.chance(0.995);
            out.push_back(s);
        }
    }

    Random& random_;
    const Hospital& hospital_;
    const std::vector<Patient>& patients_;
    SheetWriter& writer_;
    std::vector<double> type_weights_;
    std::vector<double> ward_weights_;
};

void check(const SampleOptions& options) {
    // Zero days passes on purpose: write_into then takes the span from years.
    if (options.days < 0 || options.days > 20000)
        throw db::DbError(kWriting, {}, QStringLiteral("天数应在 1 到 20000 之间：%1").arg(options.days));
    if (options.years < 1 || options.years > 50)
        throw db::DbError(kWriting, {}, QStringLiteral("年数应在 1 到 50 之间：%1").arg(options.years));
    if (options.sheets_per_day < 1 || options.sheets_per_day > 5000)
        throw db::DbError(kWriting, {}, QStringLiteral("每天检验单数应在 1 到 5000 之间：%1").arg(options.sheets_per_day));
    if (!options.last_day.isValid()) throw db::DbError(kWriting, {}, QStringLiteral("最后一天不是有效日期。"));
}

SampleSummary write_into(const QString& path, const SampleOptions& options,
                         const std::function<void(int day, int days)>& progress) {
    create_database(path, options.admin_name, options.admin_password);

    const QDate last = options.last_day;
    // Both ends count. One day gives first == last; one year up to 2024-12-31 starts on 2024-01-01
    // and makes 366 days.
    const QDate first = options.days > 0 ? last.addDays(1 - options.days) : last.addYears(-options.years).addDays(1);
    const int days = int(first.daysTo(last)) + 1;
    Random random(options.seed);
    SampleSummary summary;
    summary.days = days;
    {
        SqliteFile file(path);
        // Nothing to protect while the file is being made: no journal, no waiting for the disk.
        file.exec(QStringLiteral("PRAGMA journal_mode=OFF"));
        // Both settings have to come before BEGIN, as SQLite does not change them inside a
        // transaction. Without a journal nothing can be rolled back, so a failure is met by
        // deleting the file in write_sample_database.
        file.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        file.exec(QStringLiteral("BEGIN"));
        const Hospital hospital = write_reference_data(file, random);
        const ItemSettings settings = write_item_settings(file);
        file.exec(QStringLiteral("COMMIT"));

        const double expected = double(options.sheets_per_day) * days;
        // About eleven sheets a patient: 100 a day over 365 days is 36500 sheets and 3318
        // patients.
        const int pool = int(std::clamp(expected / 11.0, 200.0, 70000.0));
        const std::vector<Patient> patients = make_patients(pool, first, last, random);

        SheetWriter writer(file, settings, hospital, random);
        DayPlanner planner(random, hospital, patients, writer);
        // Dividing by the sum of the factors keeps the planned total at sheets_per_day × days. An
        // ordinary week at 100 a day sums to 6.3, so a weekday gets 700 / 6.3 = 111, Saturday 89
        // and Sunday 56.
        double factors = 0;
        for (QDate d = first; d <= last; d = d.addDays(1)) factors += day_factor(d);

        int index = 0;
        // The first day need not be the first of a month, so it opens a transaction whatever its
        // date.
        bool open = false;
        for (QDate d = first; d <= last; d = d.addDays(1), ++index) {
            // One transaction a month.
            if (!open || d.day() == 1) {
                if (open) file.exec(QStringLiteral("COMMIT"));
                file.exec(QStringLiteral("BEGIN"));
                open = true;
            }
            const double mean = expected * day_factor(d) / factors;
            const int count = std::max(1, int(std::lround(mean * (1.0 + 0.12 * random.bell()))));
            const std::vector<PlannedSheet> sheets = planner.plan(d, count, d == last);
            for (const PlannedSheet& s : sheets) {
                const QString number = writer.next_number(s.type, s.visit.added);
                summary.result_rows += writer.write(s.type, number, s.visit);
                ++summary.sheets;
            }
            if (progress) progress(index + 1, days);
        }
        if (open) file.exec(QStringLiteral("COMMIT"));
        // Set after the last COMMIT, since SQLite cannot switch to WAL inside a transaction. The
        // mode is stored in the file, so later connections find it there.
        file.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    }

    // The consolidated statistics tables, as the statistics window brings them up to date when
    // it is opened after the last sheet.
    db::Connection conn(path);
    // This setting belongs to a connection, not to the file, so it is given again here.
    conn.query(QStringLiteral("PRAGMA synchronous=OFF"));
    analysis::refresh_consolidated_records(conn, Consolidated::General);
    analysis::refresh_consolidated_records(conn, Consolidated::Microbiology);
    // Moves what the refresh left in the WAL into the main file and empties the WAL.
    conn.query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    conn.close();
    return summary;
}

}  // namespace

SampleSummary write_sample_database(const QString& path, const SampleOptions& options,
                                    const std::function<void(int day, int days)>& progress) {
    check(options);
    // Stands outside the try, so that the clean-up below cannot delete a file that was there
    // before.
    if (QFileInfo::exists(path)) throw db::DbError(kWriting, {}, QStringLiteral("文件已存在，不能覆盖：%1").arg(path));
    try {
        // If this throws, its connections are destroyed before the handler runs, so the files are
        // removed after that.
        return write_into(path, options, progress);
    } catch (...) {
        // A half-written file is of no use and would be refused as existing next time.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(suffix));
        throw;
    }
}

}  // namespace vellidor::sample

#pragma once

#include "analysis/periods.h"
#include "common/examination_types.h"
#include "platform/db/query.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace vellidor::db {
class Connection;
}

namespace vellidor::analysis {

// Which sheets a periodic statistic counts by their referring doctor.
enum class Presence {
    Any,            // every sheet
    WithDoctor,     // sjys a non-empty text
    WithoutDoctor,  // sjys empty or no value
};
// 有送检 and 无送检 ticked: one of them alone narrows, both or neither count every sheet.
Presence presence_of(bool with_doctor, bool without_doctor);

// The conditions of one statistic over the consolidated table, each value bound: a period on the
// stored report time, equal texts, the age, the doctor presence.
class Where {
public:
    Where& period(const Period& p);
    // column from the caller's constants; the value compared exactly as given.
    Where& equals(const char* column, const QString& value);
    // The sheets whose stored age holds this number, read as typed_number reads it (full-width
    // digits as ASCII, "35岁" holds 35); a sheet stored without an age, or with one that holds no
    // number, matches no age.
    Where& age(double years);
    Where& presence(Presence p);

    QString sql() const;  // " WHERE ..." or empty
    const QVariantList& params() const { return params_; }

private:
    QStringList clauses_;
    QVariantList params_;
};

// The orders the lists are read in. Names sort in Chinese order.
enum class RowOrder {
    PatientTestNumber,   // hzxm, jyxm_ms, jydh, bgrq
    TestPatientNumber,   // jyxm_ms, hzxm, jydh, bgrq
    TestPatientTime,     // jyxm_ms, hzxm, bgrq, jydh
    WardDoctorTest,      // bmmc, sjys, jyxm_ms, bgrq, jydh
    ReportTime,          // bgrq, jydh
};

// The statements of the statistics windows over one consolidated table. Widget-free: the window
// runs the lists through its data controls and hands the report sources to the designers; the
// pick lists and the sums are read here.
class StatisticsStore {
public:
    StatisticsStore(db::Connection& conn, Consolidated which);

    const QString& table() const { return table_; }

    // Pick lists: wards, the doctors of a ward (its text trimmed), and the patients of a ward and
    // doctor over every copied sheet (both trimmed). Throw db::DbError.
    QStringList wards();
    QStringList doctors_of_ward(const QString& ward);
    QStringList patients_of(const QString& ward, const QString& doctor);

    // The copied sheets that meet the conditions, every column, in the given order.
    db::Query rows(const Where& where, RowOrder order) const;
    // One row per display name: jyxm_ms, its count zjcs and fee sum zje, by display name.
    db::Query by_test(const Where& where) const;
    // One row per ward, doctor and display name (bmmc, sjys, jyxm_ms, zjcs, zje), sorted by ward
    // and doctor so that a group never comes back; an empty ward or doctor is the empty text.
    db::Query by_ward_doctor_test(const Where& where) const;
    // One row per ward and doctor (bmmc, sjys, zje), sorted the same way.
    db::Query by_ward_doctor(const Where& where) const;
    // The fee sum of the sheets that meet the conditions; nothing when none carries a fee.
    // Throws db::DbError.
    std::optional<double> fee_total(const Where& where);

private:

    db::Connection& conn_;
    Consolidated which_;
    QString table_;
};

// The period's total line of the microbiology brief table: "本期检验费总计：", the sum as the
// number's own decimal text (12.5 + 30 gives 42.5, 0.5 stays 0.5, 30 stays 30: no blank, no
// thousands separator, no fixed decimals, at most 15 significant digits, no exponent) and "元";
// the empty text when the period holds no fee.
QString fee_total_line(std::optional<double> total);

}  // namespace vellidor::analysis

#pragma once

#include <QDate>
#include <QString>
#include <vector>

namespace vellidor::sample {

class Random;
class SqliteFile;

// A ward or department that sends patients, with its doctors.
struct Ward {
    QString name;
    bool has_beds = true;     // outpatients have no bed number
    double weight = 1;        // share of the visits it sends
    bool children = false;    // the paediatric ward
    bool women = false;       // obstetrics and gynaecology
    std::vector<QString> doctors;
    std::vector<QString> diagnoses;  // what its doctors write most
};

// A patient of the hospital: the same person comes back over the years.
struct Patient {
    QString name;
    QString sex;         // 男 / 女
    QDate born;
    QString case_number;  // blh
};

// The hospital as its reference tables hold it.
struct Hospital {
    std::vector<Ward> wards;
    std::vector<QString> testers;   // staff whose duty holds 检
    std::vector<QString> checkers;  // staff whose duty holds 校
    std::vector<QString> diagnoses;  // the common clinical diagnoses of every ward
};

// Writes the hospital header, the departments and wards, the laboratory staff, the doctors of
// every ward and the specimen materials. Throws db::DbError.
Hospital write_reference_data(SqliteFile& file, Random& random);

// The patients: count distinct names (surname and given name), each with sex, birthday and case
// number; a few are born between first_day and last_day. Deterministic for the random stream it
// is given.
std::vector<Patient> make_patients(int count, const QDate& first_day, const QDate& last_day, Random& random);

// The age a sheet records for a patient on a day: nl and its unit sy (天 under a month,
// 月 under a year, else 岁).
struct Age {
    QString value;
    QString unit;
};
Age age_on(const QDate& born, const QDate& day);

}  // namespace vellidor::sample

#pragma once

#include "sample_items.h"
#include "sample_people.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

namespace vellidor {
struct TestType;
}

namespace vellidor::sample {

class Random;
class SqliteFile;

// Who and what one sheet is for: the visit that sent it and the moment it was added.
struct SheetVisit {
    const Patient* patient = nullptr;
    Age age;
    const Ward* ward = nullptr;
    QString doctor;
    QString bed;        // null for outpatients
    QString diagnosis;
    QString tester;
    QString checker;
    QDateTime added;     // bgrq, to the minute
    QDateTime submitted;  // sjrq, a little earlier
    bool printed = false;
};

// Writes the sheets of every test type as their windows store them: the header with its result
// rows, in the columns each table has, with the program's own rules for ranges, flags, derived
// items, numbers and fees.
class SheetWriter {
public:
    SheetWriter(SqliteFile& file, const ItemSettings& settings, const Hospital& hospital, Random& random);
    ~SheetWriter();

    // The test types, in the order of test_types(), with their share of a day's sheets.
    int type_count() const;
    const TestType& type(int index) const;
    double weight(int index) const;
    // Whether the type's sheets may be for this patient (a test only one sex has, ...).
    bool suits(int index, const Patient& patient) const;

    // The number of a sheet of the type added at the moment: serial of the day per prefix (of
    // the month for pathology), following the numbers given so far. A new day or month starts
    // again from 0001.
    QString next_number(int index, const QDateTime& added);

    // Writes one sheet of the type under the number; returns how many result rows it has.
    int write(int index, const QString& number, const SheetVisit& visit);

private:
    struct Member;
    void write_header(Member& m, const QString& number, const SheetVisit& visit, const std::optional<double>& fee,
                      const QString& display_name, const QString& specimen);

    SqliteFile& file_;
    const ItemSettings& settings_;
    const Hospital& hospital_;
    Random& random_;
    std::vector<std::unique_ptr<Member>> members_;
};

}  // namespace vellidor::sample

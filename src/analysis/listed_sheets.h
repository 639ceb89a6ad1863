#pragma once

#include <QString>
#include <QVariant>
#include <map>
#include <memory>
#include <vector>

namespace vellidor {
struct TestType;
namespace db {
class Connection;
class Recordset;
}  // namespace db
}  // namespace vellidor

namespace vellidor::analysis {

struct RecordSearch;

// The sheets the record query's list names, read just before the list, one record set of header
// rows per section it lists. An entry of the list is the copy of one sheet: the header row that
// held the entry's number when the list was read. Whether that sheet still stands, or was deleted
// since (even where another sheet took its number, its report time and its rowid), is its record
// set's to say (db::Recordset::current_standing).
class ListedSheets {
public:
    explicit ListedSheets(db::Connection& conn);
    ~ListedSheets();
    ListedSheets(const ListedSheets&) = delete;
    ListedSheets& operator=(const ListedSheets&) = delete;

    // Reads the header rows of the sheets the copies of search name, before the list of those
    // copies is read. Throws db::DbError.
    void read(const RecordSearch& search);
    // The header row read with the list for the sheet an entry copied, current in its record set:
    // the type's sheet of the entry's number, among several of that number the one of its report
    // time and patient; nullptr where no such sheet was stored when the list was read.
    db::Recordset* sheet(const TestType& type, const QString& jydh, const QVariant& bgrq, const QVariant& hzxm);

private:
    db::Connection& conn_;
    // By section, the header rows read, a record set for each run of numbers.
    std::map<const TestType*, std::vector<std::unique_ptr<db::Recordset>>> headers_;
};

}  // namespace vellidor::analysis

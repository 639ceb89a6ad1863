#pragma once

#include <string>
#include <vector>

struct sqlite3;

namespace vellidor::bench {

// The statements the program ran while a recorder lived, as SQLite ran them (values put in),
// in order. One recorder at a time.
class StatementRecorder {
public:
    StatementRecorder();
    ~StatementRecorder();
    StatementRecorder(const StatementRecorder&) = delete;
    StatementRecorder& operator=(const StatementRecorder&) = delete;

    std::vector<std::string> take();

private:
    std::vector<std::string> statements_;
};

// A connection of the engine alone on the database file, with the program's collations: the
// floor the program is measured against.
class RawDatabase {
public:
    explicit RawDatabase(const std::string& path);
    ~RawDatabase();
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    sqlite3* handle() const { return db_; }
    // Runs each statement to its end, reading every column of every row as a program would.
    // Returns the number of rows read. Throws std::runtime_error on an engine error.
    long long replay(const std::vector<std::string>& statements);

private:
    sqlite3* db_ = nullptr;
};

}  // namespace vellidor::bench

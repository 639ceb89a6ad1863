#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vellidor::bench {

// The statements the program ran while a recorder lived, as SQLite ran them (values put in),
// in order. One recorder or clock at a time.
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

// How long the program was inside its statements while a clock lived, each statement from its
// first step until it was done: the engine's work and the program's work on the rows it read. A
// statement run while another is open (an insert for each row read) is counted once. With
// keep_each, each statement's text (without values) and time too, in the order they finished.
// It also keeps the longest time the program held the file's write lock, during which every
// other station's write waits: from a BEGIN until its COMMIT or ROLLBACK was done, or a writing
// statement's own time outside a transaction.
class StatementClock {
public:
    explicit StatementClock(bool keep_each = false);
    ~StatementClock();
    StatementClock(const StatementClock&) = delete;
    StatementClock& operator=(const StatementClock&) = delete;

    long long nanoseconds() const;
    long long longest_write_lock() const { return longest_lock_; }
    const std::vector<std::pair<std::string, long long>>& each() const { return each_; }

private:
    void note_lock(const char* sql, long long end, long long ns);

    std::vector<std::pair<long long, long long>> spans_;  // start and end, steady-clock nanoseconds
    std::vector<std::pair<std::string, long long>> each_;
    long long lock_since_ = -1;  // when the open transaction's BEGIN was done, if one is open
    long long longest_lock_ = 0;
};

// Statements prepared on a raw connection, to be run again and again; finalized with it.
class PreparedStatements {
public:
    PreparedStatements(sqlite3* db, const std::vector<std::string>& statements);  // throws std::runtime_error
    ~PreparedStatements();
    PreparedStatements(const PreparedStatements&) = delete;
    PreparedStatements& operator=(const PreparedStatements&) = delete;

    // Steps each statement to its end, reading every column of every row as a program would,
    // and resets it. Returns the rows read. With each, every statement's text and time too.
    // Throws std::runtime_error on an engine error.
    long long run(std::vector<std::pair<std::string, long long>>* each = nullptr);

private:
    sqlite3* db_;
    std::vector<sqlite3_stmt*> statements_;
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

private:
    sqlite3* db_ = nullptr;
};

}  // namespace vellidor::bench

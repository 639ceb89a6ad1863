/*
 * Measures the same SQL from two sides. While the program runs, a recorder or a clock sits in the
 * connection layer's statement tracer and collects statement texts, or times and write-lock holds;
 * both clear that tracer when destroyed, so their lifetimes must not overlap. Recorded texts can
 * then be prepared on a raw SQLite connection and stepped to the end, which gives the engine's own
 * cost. The raw connection has to outlive the statements prepared on it.
 */
#include "bench_sql.h"

#include "platform/db/connection.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <limits>
#include <cstdint>
#include <sqlite3.h>
#include <stdexcept>

namespace vellidor::bench {

namespace {
// What was read goes somewhere, so the reads cannot be left out.
volatile long long g_sink = 0;

// The statement's first word, in capitals.
std::string first_word(const char* sql) {
    // Leading whitespace is skipped and the next whitespace ends the word, so " begin immediate"
    // gives BEGIN; blank text gives an empty word.
    std::string word;
    for (const char* c = sql; *c; ++c) {
        if (std::isspace(static_cast<unsigned char>(*c))) {
            if (word.empty()) continue;
            break;
        }
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    }
    return word;
}

// The statement is COMMIT, END or ROLLBACK of the whole transaction (not ROLLBACK TO a savepoint).
bool ends_transaction(const char* sql) {
    // Whole texts are compared without whitespace and semicolons: "rollback transaction;" becomes
    // ROLLBACKTRANSACTION and matches, while "ROLLBACK TO s1" becomes ROLLBACKTOS1 and does not,
    // so the transaction still counts as open.
    std::string text;
    for (const char* c = sql; *c; ++c)
        if (!std::isspace(static_cast<unsigned char>(*c)) && *c != ';') text += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    return text == "COMMIT" || text == "END" || text == "ROLLBACK" || text == "COMMITTRANSACTION" ||
           text == "ENDTRANSACTION" || text == "ROLLBACKTRANSACTION";
}
}  // namespace

StatementRecorder::StatementRecorder() {
    // The callback captures this, so the tracer must be cleared before the object goes; the
    // destructor does that.
    db::set_statement_tracer({.started = [this](const char* sql) { statements_.emplace_back(sql); }, .finished = {}});
}

StatementRecorder::~StatementRecorder() { db::set_statement_tracer({}); }

std::vector<std::string> StatementRecorder::take() { return std::exchange(statements_, {}); }

StatementClock::StatementClock(bool keep_each) {
    db::set_statement_tracer({.started = {}, .finished = [this, keep_each](const char* sql, qint64 ns) {
                                  // Only a duration is handed in, so the start is worked back from
                                  // the present time.
                                  const long long end = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                            std::chrono::steady_clock::now().time_since_epoch())
                                                            .count();
                                  spans_.emplace_back(end - ns, end);
                                  if (keep_each) each_.emplace_back(sql ? sql : "", ns);
                                  if (sql) note_lock(sql, end, ns);
                              }});
}

// With BEGIN done at 1000 and COMMIT done at 5000, the hold is 4000; writes in between add nothing
// of their own, being inside it. A write with no BEGIN open counts for its own duration.
void StatementClock::note_lock(const char* sql, long long end, long long ns) {
    const std::string word = first_word(sql);
    if (word == "BEGIN") {
        lock_since_ = end;
    } else if (ends_transaction(sql)) {
        if (lock_since_ >= 0) longest_lock_ = std::max(longest_lock_, end - lock_since_);
        lock_since_ = -1;
    } else if (lock_since_ < 0 && (word == "INSERT" || word == "UPDATE" || word == "DELETE" || word == "REPLACE" ||
                                   word == "CREATE" || word == "DROP" || word == "ALTER")) {
        longest_lock_ = std::max(longest_lock_, ns);
    }
}

long long StatementClock::nanoseconds() const {
    // Adds up the union of the spans. For (0,100), (20,50) and (80,130) it counts 100, skips the
    // second as covered, then adds 130 - 100 = 30, giving 130. Sorting by start is needed because
    // an inner statement finishes, and is stored, before the one around it.
    std::vector<std::pair<long long, long long>> spans = spans_;
    std::sort(spans.begin(), spans.end());
    long long total = 0, covered_until = std::numeric_limits<long long>::min();
    for (const auto& [start, end] : spans) {
        if (end <= covered_until) continue;
        total += end - std::max(start, covered_until);
        covered_until = end;
    }
    return total;
}

StatementClock::~StatementClock() { db::set_statement_tracer({}); }

PreparedStatements::PreparedStatements(sqlite3* db, const std::vector<std::string>& statements) : db_(db) {
    for (const std::string& sql : statements) {
        sqlite3_stmt* stmt = nullptr;
        // All statements are compiled before the first one runs, so each must be valid against the
        // schema as it stands now.
        if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            const std::string text = sqlite3_errmsg(db_);
            this->~PreparedStatements();
            throw std::runtime_error(text + " in: " + sql);
        }
        statements_.push_back(stmt);
    }
}

PreparedStatements::~PreparedStatements() {
    for (sqlite3_stmt* stmt : statements_) sqlite3_finalize(stmt);
    statements_.clear();
}

long long PreparedStatements::run(std::vector<std::pair<std::string, long long>>* each) {
    long long rows = 0;
    long long sink = 0;
    for (sqlite3_stmt* stmt : statements_) {
        const auto start = std::chrono::steady_clock::now();
        int rc;
        const int columns = sqlite3_column_count(stmt);
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER: sink += sqlite3_column_int64(stmt, c); break;
                case SQLITE_FLOAT: sink += static_cast<long long>(sqlite3_column_double(stmt, c)); break;
                case SQLITE_NULL: break;
                default:
                    // The text is fetched before its length, since fetching may convert the value
                    // and change its byte count.
                    sink += reinterpret_cast<std::uintptr_t>(sqlite3_column_text(stmt, c)) & 1;
                    sink += sqlite3_column_bytes(stmt, c);
                }
            }
        }
        // Reset makes the statement runnable again and lets go of its read position, also after a
        // failed step; rc still holds the step's result for the check below.
        sqlite3_reset(stmt);
        if (each)
            each->emplace_back(sqlite3_sql(stmt),
                               std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                                   .count());
        if (rc != SQLITE_DONE) throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + sqlite3_sql(stmt));
    }
    g_sink = sink;
    return rows;
}

RawDatabase::RawDatabase(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails; it carries the message and
        // must still be closed. Closing a null handle does nothing.
        const std::string text = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open " + path + ": " + text);
    }
    sqlite3_busy_timeout(db_, 10000);
    // Statements naming these collations fail to prepare without this.
    db::register_collations(db_);
}

// sqlite3_close refuses while statements are unfinalized, so any PreparedStatements on this handle
// must be gone first.
RawDatabase::~RawDatabase() { sqlite3_close(db_); }

}  // namespace vellidor::bench

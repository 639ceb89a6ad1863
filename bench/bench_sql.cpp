#include "bench_sql.h"

#include "platform/db/connection.h"

#include <sqlite3.h>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace vellidor::bench {

namespace {
// What was read goes somewhere, so the reads cannot be left out.
volatile long long g_sink = 0;
}  // namespace

StatementRecorder::StatementRecorder() {
    db::set_statement_tracer([this](const char* sql) { statements_.emplace_back(sql); });
}

StatementRecorder::~StatementRecorder() { db::set_statement_tracer({}); }

std::vector<std::string> StatementRecorder::take() { return std::exchange(statements_, {}); }

RawDatabase::RawDatabase(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::string text = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open " + path + ": " + text);
    }
    sqlite3_busy_timeout(db_, 10000);
    db::register_collations(db_);
}

RawDatabase::~RawDatabase() { sqlite3_close(db_); }

long long RawDatabase::replay(const std::vector<std::string>& statements) {
    long long rows = 0;
    long long sink = 0;
    for (const std::string& sql : statements) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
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
                    sink += reinterpret_cast<std::uintptr_t>(sqlite3_column_text(stmt, c)) & 1;
                    sink += sqlite3_column_bytes(stmt, c);
                }
            }
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
    }
    g_sink = sink;
    return rows;
}

}  // namespace vellidor::bench

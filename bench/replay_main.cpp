// The engine alone as a process, the floor for the program's start-up as a process: opens the
// database file, runs the statements of a file (each ended by a NUL byte) to their end, reading
// every column, and exits. Usage: vellidor-replay DATABASE STATEMENTS

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vellidor-replay DATABASE STATEMENTS\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    sqlite3_busy_timeout(db, 10000);
    long long sink = 0;
    for (std::size_t at = 0, end; at < all.size(); at = end + 1) {
        end = all.find('\0', at);
        if (end == std::string::npos) end = all.size();
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, all.data() + at, static_cast<int>(end - at), &stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
            sqlite3_close(db);
            return 1;
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) sink += sqlite3_column_bytes(stmt, c);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
            sqlite3_close(db);
            return 1;
        }
    }
    sqlite3_close(db);
    return sink < 0 ? 1 : 0;
}

/*
 * Copies one SQLite database over another through the backup API: init, steps until no pages
 * remain, then finish. try_copy_pages hands a failure back as a code with text, which copy_pages
 * throws as a DbError, its kind taken from the code.
 */
#include "platform/db/copy_pages.h"

#include "platform/db/lock_wait.h"
#include "platform/dbfiles/db_error.h"

#include <algorithm>
#include <sqlite3.h>

namespace vellidor::db {

namespace {

// The pieces a copy is made in where a moment within it is to be heard.
constexpr qint64 kMegabyte = qint64(1) << 20;

// How many of the database's pages make a megabyte (at least one).
int pages_in_a_megabyte(sqlite3* h) {
    sqlite3_stmt* statement = nullptr;
    int page_size = 0;
    if (sqlite3_prepare_v2(h, "PRAGMA page_size", -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        page_size = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    // A page size that could not be read stays 0 and counts as 512, giving 2048 pages; 4096-byte
    // pages give 256.
    return int(std::max<qint64>(1, kMegabyte / std::max(page_size, 512)));
}

}  // namespace

int try_copy_pages(sqlite3* source, sqlite3* destination, QString& error, const std::function<void()>& passed) {
    const StatementRun run(destination);
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
    if (!backup) {
        error = QString::fromUtf8(sqlite3_errmsg(destination));
        return sqlite3_errcode(destination);
    }
    int step = SQLITE_OK;
    if (!passed) {
        step = sqlite3_backup_step(backup, -1);
    } else {
        const int piece = pages_in_a_megabyte(source);
        // SQLITE_OK means pages remain, so a copy that fits in one piece never calls passed; a
        // busy or failed step also ends the loop, without a retry.
        for (bool told = false; (step = sqlite3_backup_step(backup, piece)) == SQLITE_OK; told = true)
            if (!told) passed();
    }
    const int finish = sqlite3_backup_finish(backup);
    if (step == SQLITE_DONE && finish == SQLITE_OK) return SQLITE_OK;
    // The step's code goes first, since finish returns SQLITE_OK after a step stopped by
    // SQLITE_BUSY or SQLITE_LOCKED.
    const int code = step != SQLITE_DONE ? step : finish;
    error = QString::fromUtf8(sqlite3_errstr(code)) + QStringLiteral("：") +
            QString::fromUtf8(sqlite3_errmsg(destination));
    return code;
}

void copy_pages(sqlite3* source, sqlite3* destination, const QString& doing, const std::function<void()>& passed) {
    QString error;
    if (const int code = try_copy_pages(source, destination, error, passed); code != SQLITE_OK)
        throw DbError(doing, {}, error, failure_kind(code));
}

}  // namespace vellidor::db

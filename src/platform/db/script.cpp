/*
 * Passes the script to sqlite3_exec in one call, turning a closed database or the first failing
 * statement into a DbError.
 */
#include "platform/db/script.h"

#include "platform/db/connection.h"

#include <sqlite3.h>

namespace vellidor::db {

void run_script(Connection& conn, const QString& script) {
    sqlite3* h = handle_of(conn.database());
    if (!h) throw DbError(QStringLiteral("执行脚本"), {}, QStringLiteral("数据库没有打开"));
    char* error = nullptr;
    const StatementRun run(h);
    // Execution stops at the first error; earlier statements keep their effect unless an enclosing
    // transaction rolls back.
    if (sqlite3_exec(h, script.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error ? error : "unknown error");
        // The message is SQLite's allocation, so it is freed only after being copied into text.
        sqlite3_free(error);
        throw DbError(QStringLiteral("执行脚本"), {}, text, failure_kind(sqlite3_extended_errcode(h)));
    }
}

}  // namespace vellidor::db

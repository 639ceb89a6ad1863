/*
 * Writes rows through the SQLite C API over one connection that SqliteFile owns and Insert
 * borrows. An Insert compiles its statement once, then each run binds a full row, steps and resets
 * it for the next. SQLite errors from these steps become exceptions carrying the SQL. Destroy
 * every Insert before closing the file, because sqlite3_close refuses a connection with
 * unfinalized statements.
 */
#include "sample_sqlite.h"

#include "platform/dbfiles/db_error.h"

#include <sqlite3.h>

namespace vellidor::sample {

namespace {

const QString kWriting = QStringLiteral("生成样本数据库");

[[noreturn]] void fail(sqlite3* db, const QString& sql) {
    throw db::DbError(kWriting, sql, QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"));
}

}  // namespace

SqliteFile::SqliteFile(const QString& path) {
    const QByteArray name = path.toUtf8();
    if (sqlite3_open_v2(name.constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // Copy the message before closing, as its text belongs to the connection. The handle is
        // closed here because a throwing constructor never reaches the destructor.
        const QString message = QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : "out of memory");
        sqlite3_close(db_);
        db_ = nullptr;
        throw db::DbError(kWriting, {}, QStringLiteral("无法打开 %1：%2").arg(path, message));
    }
}

SqliteFile::~SqliteFile() { close(); }

void SqliteFile::close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void SqliteFile::exec(const QString& sql) {
    const QByteArray text = sql.toUtf8();
    if (sqlite3_exec(db_, text.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(db_, sql);
}

Insert::Insert(SqliteFile& file, const QString& table, const QStringList& columns)
    : db_(file.handle()), columns_(columns) {
    QStringList marks;
    // One placeholder per column: table t with a and b gives "INSERT INTO t (a, b) VALUES (?, ?)".
    for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    sql_ = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
               .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    const QByteArray text = sql_.toUtf8();
    if (sqlite3_prepare_v3(db_, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) !=
        SQLITE_OK)
        fail(db_, sql_);
}

Insert::~Insert() { sqlite3_finalize(stmt_); }

void Insert::run(const QList<Cell>& values) {
    Q_ASSERT(values.size() == columns_.size());
    for (int i = 0; i < values.size(); ++i) {
        const Cell& c = values.at(i);
        int rc = SQLITE_OK;
        switch (c.kind) {
        case Cell::Kind::Null: rc = sqlite3_bind_null(stmt_, i + 1); break;
        case Cell::Kind::Integer: rc = sqlite3_bind_int64(stmt_, i + 1, c.integer); break;
        case Cell::Kind::Real: rc = sqlite3_bind_double(stmt_, i + 1, c.real); break;
        case Cell::Kind::Text: {
            const QByteArray utf8 = c.text.toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 dies before the step.
            // Parameters count from 1, hence i + 1.
            rc = sqlite3_bind_text(stmt_, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK) fail(db_, sql_);
    }
    if (sqlite3_step(stmt_) != SQLITE_DONE) {
        // Reset first, because fail throws and would skip the reset below.
        sqlite3_reset(stmt_);
        fail(db_, sql_);
    }
    sqlite3_reset(stmt_);
}

}  // namespace vellidor::sample

#include "platform/db/raw_database.h"

#include "platform/db/lock_wait.h"
#include "platform/db/name_watch.h"
#include "platform/dbfiles/database_file.h"
#include "platform/dbfiles/file_rights.h"
#include "platform/dbfiles/system_calls.h"

#include <QElapsedTimer>
#include <QFile>
#include <QUrl>
#include <chrono>
#include <optional>
#include <sqlite3.h>
#include <thread>

namespace vellidor::db {

QString quoted_name(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString sql_literal(const QString& text) {
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

QString folded_name(QString name) {
    for (QChar& c : name)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
    return name;
}

bool same_sql_name(const QString& a, const QString& b) { return folded_name(a) == folded_name(b); }

QString RawStatements::error() const { return QString::fromUtf8(sqlite3_errmsg(h_)); }

void RawStatements::fail(const QString& sql) const {
    if (auto moved = refused_where_moved(h_, doing_)) throw *moved;
    const int code = sqlite3_extended_errcode(h_);
    throw DbError(doing_, sql, error(), failure_kind(code)).with_codes(code, statement_system_error(h_));
}

namespace {

// How many times a statement is read again where another connection changed the schema under
// it: each change is another station's commit, and stations starting an older file at once
// make a few hundred between them.
constexpr int kSchemaRereads = 1000;

}  // namespace

void RawStatements::each_row(const QString& sql, const QVariantList& params,
                             const std::function<void(sqlite3_stmt*)>& row) const {
    const StatementRun run(h_);
    const QByteArray text = sql.toUtf8();
    // SQLite reads a statement again once where the schema changed as it was prepared, and up to
    // a limit where it changes as the statement starts; another station bringing the file forward
    // in short writes can change it again each time. A statement that gave no row yet did nothing:
    // it is read again against the schema as it now stands and run.
    for (int reread = 0;; ++reread) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(h_, text.constData(), -1, &stmt, nullptr);
        if (rc == SQLITE_SCHEMA && reread < kSchemaRereads) continue;
        if (rc != SQLITE_OK) fail(sql);
        for (int i = 0; i < params.size(); ++i) {
            const QVariant& v = params.at(i);
            if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
                sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
            } else {
                const QByteArray value = v.toString().toUtf8();
                sqlite3_bind_text(stmt, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
            }
        }
        bool gave_rows = false;
        try {
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                gave_rows = true;
                row(stmt);
            }
        } catch (...) {
            sqlite3_finalize(stmt);
            throw;
        }
        sqlite3_finalize(stmt);
        if (rc == SQLITE_DONE) return;
        if ((rc & 0xff) == SQLITE_SCHEMA && !gave_rows && reread < kSchemaRereads) continue;
        fail(sql);
    }
}

QList<QVariantList> RawStatements::rows(const QString& sql, const QVariantList& params) const {
    QList<QVariantList> result;
    each_row(sql, params, [&](sqlite3_stmt* stmt) {
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_NULL: row << QVariant(); break;
            case SQLITE_INTEGER: row << QVariant(qint64(sqlite3_column_int64(stmt, c))); break;
            case SQLITE_FLOAT: row << QVariant(sqlite3_column_double(stmt, c)); break;
            default: row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
            }
        }
        result << row;
    });
    return result;
}

QStringList RawStatements::column(const QString& sql, const QVariantList& params) const {
    QStringList values;
    each_row(sql, params, [&](sqlite3_stmt* stmt) {
        values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    });
    return values;
}

QVariant RawStatements::value_or_nothing(const QString& sql, const QVariantList& params) const {
    try {
        return rows(sql, params).value(0).value(0);
    } catch (const DbError&) {
        return {};
    }
}

namespace {

const char kBeginWrite[] = "BEGIN IMMEDIATE";

}  // namespace

void RawStatements::begin_write() const {
    refuse_write_where_moved(h_, doing_);
    exec(QString::fromLatin1(kBeginWrite));
}

int RawStatements::try_write() const {
    // Not waiting: a lock another connection holds is the answer, not something to wait out.
    sqlite3_busy_handler(h_, nullptr, nullptr);
    const int code = sqlite3_exec(h_, kBeginWrite, nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) sqlite3_exec(h_, "ROLLBACK", nullptr, nullptr, nullptr);
    wait_when_busy(h_);
    return code;
}

void RawStatements::in_write_transaction(const std::function<void()>& steps) const {
    begin_write();
    try {
        steps();
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(h_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

namespace {

std::function<void()>& between_short_writes() {
    static std::function<void()> hook;
    return hook;
}

}  // namespace

void give_way(qint64 held_ns) {
    if (held_ns > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(held_ns));
}

CommitsUnwaited::CommitsUnwaited(sqlite3* handle) : handle_(handle) {
    // The level cannot be changed inside a transaction.
    if (!handle_ || !sqlite3_get_autocommit(handle_)) return;
    sqlite3_stmt* level = nullptr;
    if (sqlite3_prepare_v2(handle_, "PRAGMA synchronous", -1, &level, nullptr) == SQLITE_OK && sqlite3_step(level) == SQLITE_ROW &&
        sqlite3_column_int(level, 0) > 1)
        was_ = sqlite3_column_int(level, 0);
    sqlite3_finalize(level);
    if (was_ > 1 && sqlite3_exec(handle_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) was_ = -1;
}

CommitsUnwaited::~CommitsUnwaited() {
    if (was_ <= 1 || !sqlite3_get_autocommit(handle_)) return;
    sqlite3_exec(handle_, QStringLiteral("PRAGMA synchronous=%1").arg(was_).toUtf8().constData(), nullptr, nullptr, nullptr);
}

void RawStatements::in_write_transactions(const std::vector<std::function<void()>>& steps, Sharing sharing) const {
    std::optional<CommitsUnwaited> unwaited;
    if (sharing == Sharing::Stations) unwaited.emplace(h_);
    std::size_t next = 0;
    while (next < steps.size()) {
        // From the moment the lock is taken, however long the wait for another station's was.
        QElapsedTimer held;
        in_write_transaction([&] {
            held.start();
            do steps[next++]();
            while (next < steps.size() && (sharing == Sharing::Alone || held.nsecsElapsed() < kShortWriteNs));
        });
        if (next == steps.size()) break;
        give_way(held.nsecsElapsed());
        if (between_short_writes()) between_short_writes()();
    }
}

sqlite3* RawDatabase::open(const QString& path, int flags, const QString& doing) {
    replace_sqlite_system_calls();
    sqlite3* h = nullptr;
    if (const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &h, flags, nullptr); rc != SQLITE_OK) {
        const QString text = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("out of memory");
        const int system_error = h ? sqlite3_system_errno(h) : 0;
        sqlite3_close(h);
        const QString file = flags & SQLITE_OPEN_URI ? QUrl(path).toLocalFile() : path;
        // A file that is there to be opened (a file the user chose, the database) is told as every
        // opening of a database file is told, by what the system says of its name now; a new one
        // being made by what the engine said.
        if ((rc & 0xff) == SQLITE_CANTOPEN && !(flags & SQLITE_OPEN_CREATE))
            throw not_opened(look_at_database_file(file), doing, text,
                             flags & SQLITE_OPEN_READONLY ? OpenedFor::Reading : OpenedFor::Writing);
        if (const auto refused = refused_right(file, FailedAt::Opening, rc, system_error, doing, text)) throw *refused;
        throw DbError(doing, path, text, failure_kind(rc));
    }
    wait_when_busy(h);
    return h;
}

RawDatabase::RawDatabase(const QString& path, int flags, const QString& doing)
    : RawStatements(open(path, flags, doing), doing) {}

RawDatabase::~RawDatabase() { sqlite3_close(handle()); }

void test_seam::set_between_short_writes(std::function<void()> hook) { between_short_writes() = std::move(hook); }

}  // namespace vellidor::db

#include "platform/db/connection.h"

#include "platform/db/deletion_log.h"
#include "platform/db/name_watch.h"
#include "platform/db/raw_database.h"
#include "platform/dbfiles/database_file.h"
#include "platform/dbfiles/file_rights.h"
#include "platform/dbfiles/held_locks.h"
#include "platform/dbfiles/layer_file.h"
#include "platform/dbfiles/log_files.h"
#include "platform/dbfiles/name_guard.h"
#include "platform/dbfiles/system_calls.h"

#include <QAtomicInteger>
#include <QCollator>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <sqlite3.h>

namespace vellidor::db {

namespace {

QAtomicInteger<int> g_next_connection{0};

// The outermost Transaction guards between their BEGIN and their COMMIT or ROLLBACK.
int g_open_transactions = 0;

int pinyin_compare(void*, int len_a, const void* a, int len_b, const void* b) {
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Chinese, QLocale::China));
        c.setNumericMode(true);
        return c;
    }();
    const QString sa = QString::fromUtf8(static_cast<const char*>(a), len_a);
    const QString sb = QString::fromUtf8(static_cast<const char*>(b), len_b);
    return collator.compare(sa, sb);
}

StatementTracer& tracer() {
    static StatementTracer t;
    return t;
}

// When each running statement began, by the clock the tracer's times are taken with; SQLite's
// own profile times are in whole milliseconds only. Kept to the last (never destroyed): the
// statements the process's end finishes as it closes the connections left open are told too.
std::unordered_map<void*, std::chrono::steady_clock::time_point>& statement_starts() {
    static auto* starts = new std::unordered_map<void*, std::chrono::steady_clock::time_point>;
    return *starts;
}

std::function<void(int)>& log_files_turn() {
    static std::function<void(int)> hook;
    return hook;
}

// How long an opening looks again at a log or index refused a moment ago, before it refuses.
constexpr qint64 kLogFilesSettleMs = 2000;

// Waits a little (longer each turn), then looks again at the log and its index beside file, which
// refused this user: true where they may now be written or are still being made, and the wait has
// not run out since, so the opening is tried again.
bool log_files_settle(const QString& file, int turn, const QElapsedTimer& since) {
    if (since.elapsed() >= kLogFilesSettleMs) return false;
    if (log_files_turn()) log_files_turn()(turn);
    sqlite3_sleep(std::min(turn + 1, 10) * 5);
    return log_files_settling(file);
}

int trace_statement(unsigned event, void*, void* stmt, void* detail) {
    const StatementTracer& t = tracer();
    if (event == SQLITE_TRACE_PROFILE) {
        if (!t.finished) return 0;
        const auto start = statement_starts().find(stmt);
        if (start == statement_starts().end()) return 0;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start->second);
        statement_starts().erase(start);
        t.finished(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)), ns.count());
        return 0;
    }
    // Statements run by triggers come as comments; only the statements themselves are wanted.
    if (!t.started && !t.finished) return 0;
    if (std::strncmp(static_cast<const char*>(detail), "--", 2) == 0) return 0;
    if (t.finished) statement_starts()[stmt] = std::chrono::steady_clock::now();
    if (t.started) {
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
        if (sql) t.started(sql);
        sqlite3_free(sql);
    }
    return 0;
}

void bind_all(QSqlQuery& q, const QVariantList& params) {
    for (int i = 0; i < params.size(); ++i) q.bindValue(i, params.at(i));
}

// The connections open in the process. A process can end by exit() from anywhere, Qt's X layer's
// among them when the display goes away: then no window and no stack object is destroyed, and the
// static objects holding a connection (the session's shared state) are destroyed after Qt's own
// statics, QtSql's list of connections among them, are gone, so a connection closed by its owner
// then would call into freed memory. The process's end closes every connection still open before
// those statics go, as a normal quit does: SQLite's last close checkpoints the log and removes it
// and its index, and an open transaction rolls back. Kept whole to the last (never destroyed).
struct OpenConnections {
    std::mutex mutex;
    std::vector<Connection*> open;
    bool end_handler_set = false;
    // The end has closed them: Qt's SQL module is not called again, and the statements of a
    // connection still left open are kept here rather than finalized.
    bool ended = false;
    std::vector<QHash<QString, QSqlQuery>> left;
};

OpenConnections& open_connections() {
    static auto* connections = new OpenConnections;
    return *connections;
}

}  // namespace

void register_collations(sqlite3* handle) {
    sqlite3_create_collation(handle, kPinyinCollation, SQLITE_UTF8, nullptr, &pinyin_compare);
}

DbError statement_failure(const QString& doing, const QString& sql, const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return DbError(doing, sql, error.text(), ok ? failure_kind(code) : DbError::Kind::Failed);
}

sqlite3* handle_of(const QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    return handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
}

void set_statement_tracer(StatementTracer t) {
    tracer() = std::move(t);
    statement_starts().clear();
}

Connection::Connection(const QString& path) { open(path); }

Connection::Connection(const QString& path, ContentsCheck check) { open(path, check); }

Connection::~Connection() { close(); }

Connection::Connection(Connection&& other) noexcept
    : name_(std::exchange(other.name_, {})),
      path_(std::exchange(other.path_, {})),
      transaction_depth_(std::exchange(other.transaction_depth_, 0)),
      rollback_undos_(std::exchange(other.rollback_undos_, {})),
      kept_(std::exchange(other.kept_, {})) {
    if (!name_.isEmpty()) known_open(&other);
}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        name_ = std::exchange(other.name_, {});
        path_ = std::exchange(other.path_, {});
        transaction_depth_ = std::exchange(other.transaction_depth_, 0);
        rollback_undos_ = std::exchange(other.rollback_undos_, {});
        kept_ = std::exchange(other.kept_, {});
        if (!name_.isEmpty()) known_open(&other);
    }
    return *this;
}

void Connection::known_open(Connection* before) {
    OpenConnections& connections = open_connections();
    const std::lock_guard lock(connections.mutex);
    const auto at = std::find(connections.open.begin(), connections.open.end(), before);
    if (before && at != connections.open.end()) *at = this;
    else connections.open.push_back(this);
    // Set once this first opening has made QtSql's statics: handlers given to atexit after a
    // static object was made run before it is destroyed.
    if (!std::exchange(connections.end_handler_set, true)) std::atexit(&Connection::close_those_left_open);
}

void Connection::known_closed() {
    OpenConnections& connections = open_connections();
    const std::lock_guard lock(connections.mutex);
    std::erase(connections.open, this);
}

void Connection::close_those_left_open() {
    OpenConnections& connections = open_connections();
    for (;;) {
        Connection* left = nullptr;
        {
            const std::lock_guard lock(connections.mutex);
            if (connections.open.empty()) {
                connections.ended = true;
                return;
            }
            left = connections.open.back();
        }
        left->close();
    }
}

void Connection::open(const QString& path, const ContentsCheck& check) {
    close();
    const QString doing = QStringLiteral("打开数据库");
    const DatabaseFile look = look_at_database_file(path);
    // Told before SQLite opens the file, which would write into it or beside it, or wait on it.
    if (const auto refused = refusal_of(look, check ? Holding::ProgramData : Holding::AnyDatabase, doing))
        throw refused->as_opening_refusal();
    // The file a connection here holds, renamed or moved since: opened again under the old name it
    // is another file, or none, beside the same log; under the new one, a second log of one file.
    if (const auto moved = moved_here(look.file, doing)) throw *moved;
    // The same where another station holds it under the name it had, for the program's data as
    // a file with two names is, and where the log beside this name is another file's, held by a
    // station under the name that file has now: refused before anything is made beside this one.
    if (check)
        if (const auto beside = refusal_beside_name(look, doing, busy_timeout())) throw *beside;
    // QSQLITE would silently create an empty file; a missing database is an error here. Only a
    // name under which nothing lies is missing: a file behind a folder this user may not enter
    // cannot be seen either, and one this process had no descriptor left to look at is there.
    if (look.kind == FileKind::Missing) throw not_opened(look, doing);
    const QString file = look.file;
    const LogFiles before = log_files_of(file);
    QElapsedTimer since;
    since.start();
    lock_holder_refused();  // what an earlier opening or statement of this thread met
    for (int turn = 0;; ++turn) {
        bool file_opened = false;
        try {
            // Marked from before SQLite opens the file until its log and index are made and in use,
            // so that no look at the name takes this moment for a file held under another name.
            std::optional<OpeningMark> opening(std::in_place, file, busy_timeout());
            open_file(path, doing);
            file_opened = true;
            check_log_files(path, doing, check, opening);
            known_open(nullptr);
            return;
        } catch (const DbError& e) {
            close();
            // A refused opening leaves nothing behind: the log and index it made go (while no other
            // connection uses them).
            remove_log_files_made(file, before);
            // A lock refused for want of a descriptor to hold it on fails the first read as the
            // engine sees it (an input/output error, or a busy file): the cause is told instead.
            if (!e.from_opening_check() && no_descriptor_left(lock_holder_refused()))
                throw too_many_open_files(path, doing, e.driver_text());
            // Another member's station makes the log and its index with its own umask and gives
            // them the database file's permissions just after: what they refused in that moment
            // is looked at again.
            if (file_opened && e.not_permitted() && log_files_settle(file, turn, since)) continue;
            if (!e.refused().isEmpty() && (e.not_permitted() || e.write_failed())) throw e.as_opening_refusal();
            throw;
        }
    }
}

void Connection::open_file(const QString& path, const QString& doing) {
    replace_sqlite_system_calls();
    int held = -1;  // the descriptor SQLite's file layer holds the file by
    const QString name = QStringLiteral("vellidor_%1").arg(g_next_connection.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        take_descriptor_asked_on_this_thread();
        const bool opened = db.open();
        held = take_descriptor_asked_on_this_thread();
        if (!opened) {
            const QString words = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            // Told by what the system says of the name now, as any opening that fails is told.
            throw not_opened(look_at_database_file(path), doing, words);
        }
    }
    // From here close() lets the connection go.
    name_ = name;
    path_ = path;
    sqlite3* h = handle_of(database());
    if (!h) return;
    // Before anything is written: every write from here on asks that the name still leads here.
    watch_name(h, held);
    // SQLite opens a file it may not write for reading alone, without a word; the program writes
    // wherever it works, so such a file is refused here.
    if (sqlite3_db_readonly(h, "main") == 1)
        throw refused_writing(path, OpenedReadOnly::DatabaseFile, doing, QString::fromUtf8(sqlite3_errstr(SQLITE_READONLY)));
}

void Connection::check_log_files(const QString& path, const QString& doing, const ContentsCheck& check,
                                 std::optional<OpeningMark>& opening) {
    sqlite3* h = handle_of(database());
    if (!h) return;
    register_collations(h);
    // Codes say which write failed (a sync, a full disk), so a refused write is told apart.
    sqlite3_extended_result_codes(h, 1);
    wait_when_busy(h);
    sqlite3_trace_v2(h, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &trace_statement, nullptr);
    // What the first read of the file found wrong with the files it opened or made: a right
    // refused, the disk's refusal; any other failure as it is.
    const auto refused_at_first_read = [&](const DbError& e) {
        const int code = e.engine_code() != 0 ? e.engine_code() : sqlite3_extended_errcode(h);
        const int system_error = e.engine_code() != 0 ? e.system_error() : sqlite3_system_errno(h);
        if (auto refused = refused_right(path, FailedAt::FirstRead, code, system_error, doing, e.driver_text())) return *refused;
        if (failure_kind(code) == DbError::Kind::WriteFailed)
            return refused_by_disk(path, code, system_error, doing, e.driver_text());
        return e;
    };
    try {
        // A file that is not a database fails on its first read, here rather than later; so does
        // one whose log or the log's index this user may not read or make. Another program's
        // database is told before the switch to the log writes into it.
        read_catalogue(path, doing);
        if (check) check.check(RawStatements(h, doing));
        use_write_ahead_log();
    } catch (const DbError& e) {
        if (e.from_opening_check()) throw;
        throw refused_at_first_read(e);
    }
    // The log or its index may be another OS user's, made as that user's station opened the file,
    // which this user may only read: SQLite opens them for reading alone, without a word, and
    // every write would fail from then on. A write tried tells. Where another station holds a
    // lock the engine may answer busy before it has looked at the index at all, so the trial
    // waits for the lock as any write does, and a start still refused it once the busy timeout
    // has run out is told the file is busy: never let in unless the write was seen to be allowed.
    const RawStatements trial(h, doing);
    try {
        trial.begin_write();
        trial.exec(QStringLiteral("ROLLBACK"));
    } catch (const DbError& e) {
        if (e.not_permitted()) throw refused_writing(path, OpenedReadOnly::LogFiles, doing, e.driver_text());
        if (e.write_failed()) throw refused_at_first_read(e);
        throw;
    }
    // The log and its index are in use from here; bringing an older file forward may take a while.
    opening.reset();
    if (check.bring_forward) {
        try {
            check.bring_forward(trial);
        } catch (const DbError& e) {
            if (e.from_opening_check()) throw;
            throw refused_at_first_read(e);
        }
    }
    exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    // Making the deletion log is part of bringing an older file forward: a disk that refuses it
    // refuses the opening, as the rest of the bringing forward does.
    try {
        keep_deletion_log(h, path_);
    } catch (const DbError& e) {
        if (e.write_failed()) throw refused_at_first_read(e);
        throw;
    }
}

void Connection::read_catalogue(const QString& path, const QString& doing) {
    // A read alone: it waits for another station's lock as any statement does.
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM sqlite_master");
    const StatementRun run(handle_of(database()));
    QSqlQuery q(database());
    q.setForwardOnly(true);
    // A damaged list of tables fails as the statement is prepared, before it runs.
    if (q.prepare(sql) && q.exec() && q.next()) return;
    const DbError failed = statement_failure(QStringLiteral("执行查询"), sql, q.lastError());
    const int code = q.lastError().nativeErrorCode().toInt() & 0xff;
    if (code != SQLITE_CORRUPT && code != SQLITE_NOTADB) throw failed;
    throw tables_unreadable(path, doing, failed.driver_text()).as_opening_refusal();
}

void Connection::use_write_ahead_log() {
    // Switching a file kept with a rollback journal (an older file) takes its write lock after
    // reading it, and SQLite refuses that at once, without waiting, while another station holds
    // the lock (a second station switching the same file, say). The switch is tried again as any
    // statement waits for a lock: in short sleeps, up to the busy timeout, the wait told once.
    const QString sql = QStringLiteral("PRAGMA journal_mode=WAL");
    sqlite3* h = handle_of(database());
    const StatementRun run(h);
    QSqlQuery q(database());
    for (int turn = 0;; ++turn) {
        if (q.exec(sql)) return;
        const DbError failed = statement_failure(QStringLiteral("执行查询"), sql, q.lastError());
        if (!failed.busy() || !wait_for_lock(h, turn)) throw failed;
    }
}

void Connection::close() {
    if (name_.isEmpty()) return;
    known_closed();
    {
        OpenConnections& connections = open_connections();
        const std::lock_guard lock(connections.mutex);
        if (connections.ended) {
            // Opened after the process's end closed the others: Qt's SQL module may be gone, so
            // nothing of it is called; the system closes the file as the process ends.
            connections.left.push_back(std::exchange(kept_, {}));
            transaction_depth_ = 0;
            rollback_undos_.clear();
            name_.clear();
            return;
        }
    }
    kept_.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen()) {
            // Marked while SQLite's last close may checkpoint the log and remove it and its index,
            // as while it opens the file. By the name: where it leads elsewhere now, the file held
            // is another's to judge.
            const OpeningMark closing(path_, busy_timeout());
            sqlite3* h = handle_of(db);
            leave_log_where_moved(h);
            forget_name(h);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name_);
    transaction_depth_ = 0;
    rollback_undos_.clear();
    name_.clear();
}

bool Connection::is_open() const { return !name_.isEmpty() && QSqlDatabase::database(name_, false).isOpen(); }

QSqlDatabase Connection::database() const { return QSqlDatabase::database(name_, false); }

QSqlQuery Connection::query(const QString& sql, const QVariantList& params) {
    if (!is_open()) throw DbError(QStringLiteral("执行查询"), sql, QStringLiteral("数据库没有打开"));
    QSqlQuery q(database());
    q.setForwardOnly(true);
    const StatementRun run(handle_of(database()));
    if (!q.prepare(sql)) throw statement_failure(QStringLiteral("执行查询"), sql, q.lastError());
    bind_all(q, params);
    if (!q.exec()) {
        // The codes say which write failed (a full disk), so the failure can be told by its cause.
        sqlite3* h = handle_of(database());
        if (auto moved = refused_where_moved(h, QStringLiteral("执行查询"))) throw *moved;
        throw statement_failure(QStringLiteral("执行查询"), sql, q.lastError())
            .with_codes(h ? sqlite3_extended_errcode(h) : 0, statement_system_error(h));
    }
    return q;
}

void Connection::keep(const QString& sql) {
    if (!is_open()) throw DbError(QStringLiteral("执行查询"), sql, QStringLiteral("数据库没有打开"));
    if (kept_.contains(sql)) return;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw statement_failure(QStringLiteral("执行查询"), sql, q.lastError());
    kept_.insert(sql, std::move(q));
}

QSqlQuery& Connection::kept_query(const QString& sql, const QVariantList& params) {
    keep(sql);
    sqlite3* h = handle_of(database());
    const StatementRun run(h);
    QSqlQuery& q = kept_[sql];
    bind_all(q, params);
    if (!q.exec()) {
        if (auto moved = refused_where_moved(h, QStringLiteral("执行查询"))) throw *moved;
        throw statement_failure(QStringLiteral("执行查询"), sql, q.lastError())
            .with_codes(h ? sqlite3_extended_errcode(h) : 0, statement_system_error(h));
    }
    return q;
}

int Connection::exec(const QString& sql, const QVariantList& params) {
    QSqlQuery q = query(sql, params);
    return q.numRowsAffected();
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params) {
    QSqlQuery q = query(sql, params);
    return q.next() ? q.value(0) : QVariant();
}

qint64 Connection::last_insert_rowid() {
    return scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
}

void Connection::refuse_where_moved(const QString& doing) {
    if (sqlite3* h = is_open() ? handle_of(database()) : nullptr) refuse_write_where_moved(h, doing);
}

bool Connection::table_exists(const QString& table) {
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
                  {table}).toInt() > 0;
}

QStringList Connection::table_columns(const QString& table) {
    QStringList cols;
    QSqlQuery q = query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (q.next()) cols << q.value(0).toString();
    return cols;
}

void Connection::on_rollback(std::function<void()> undo) {
    if (in_transaction()) rollback_undos_.push_back(std::move(undo));
}

Transaction::Transaction(Connection& conn) : conn_(conn) {
    outer_ = conn_.transaction_depth_ == 0;
    if (outer_) {
        sqlite3* h = conn_.is_open() ? handle_of(conn_.database()) : nullptr;
        if (!h) throw DbError(QStringLiteral("执行查询"), {}, QStringLiteral("数据库没有打开"));
        RawStatements(h, QStringLiteral("执行查询")).begin_write();
        ++g_open_transactions;
    }
    ++conn_.transaction_depth_;
}

Transaction::~Transaction() {
    if (conn_.transaction_depth_ > 0) --conn_.transaction_depth_;
    if (!outer_ || done_) return;
    try {
        conn_.exec(QStringLiteral("ROLLBACK"));
    } catch (const DbError&) {
        // Nothing more can be done in a destructor; the engine rolls back on close. Either
        // way nothing was committed, so the undos below are still right.
    }
    --g_open_transactions;
    // Taken out first: an undo's listeners may open a transaction of their own.
    auto undos = std::exchange(conn_.rollback_undos_, {});
    for (auto it = undos.rbegin(); it != undos.rend(); ++it) (*it)();
}

void Transaction::commit() {
    // Marked done only once COMMIT went through; a failed COMMIT is rolled back by the destructor.
    if (outer_) {
        conn_.exec(QStringLiteral("COMMIT"));
        conn_.rollback_undos_.clear();
        --g_open_transactions;
    }
    done_ = true;
}

void run_in_transaction(Connection& conn, const std::function<void()>& steps) {
    Transaction transaction(conn);
    steps();
    transaction.commit();
}

bool write_lock_held() { return g_open_transactions > 0; }

namespace test_seam {

void set_log_files_turn(std::function<void(int turn)> hook) { log_files_turn() = std::move(hook); }

}  // namespace test_seam

}  // namespace vellidor::db

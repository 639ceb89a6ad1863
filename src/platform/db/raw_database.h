#pragma once

#include "platform/dbfiles/db_error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vellidor::db {

// Names in statement text (identifiers cannot be bound). They come from the program's catalogues
// or a file's own catalogue, never from input; quoting keeps every name a name, one spelt like a
// keyword ("Database") included.
QString quoted_name(const QString& name);
// A text as an SQL literal, for the few statements that cannot take a bound value (a trigger's
// body, a catalogue text compared as written).
QString sql_literal(const QString& text);
// A name as SQLite matches names: A to Z folded to a to z and nothing else ('ſ' is not 's' to it,
// nor 'K' (Kelvin) 'k').
QString folded_name(QString name);
bool same_sql_name(const QString& a, const QString& b);

// About how long one short write transaction works (RawStatements::in_write_transactions, and the
// consolidated copy's runs): a station waiting for the write lock waits no longer for one of them
// than for another station's 确认.
inline constexpr qint64 kShortWriteNs = 500'000;

// Who may wait for the write lock of a file while work is done on it: the other stations, where
// it is the program's database; nobody, where it is a file of this station's own (a database
// being made, a restore's working copy).
enum class Sharing { Stations, Alone };

// After a short write transaction that more are to follow: sleeps about as long as the lock was
// held (held_ns), so that a station whose wait for it looks again meanwhile finds it free, as it
// would not where the next began at once.
void give_way(qint64 held_ns);

// While it lives, commits on handle do not wait for the disk (synchronous NORMAL, where it was
// more and no transaction is open), for upkeep that the program makes again where it is lost (the
// objects a file lacks, the consolidated copy's runs): a short write transaction then holds the
// write lock for its work alone. The log is written in order, so the next commit that waits (any
// station's saving) makes these lasting too; one that a power cut takes goes whole, and the next
// start or copy makes it again.
class CommitsUnwaited {
public:
    explicit CommitsUnwaited(sqlite3* handle);
    ~CommitsUnwaited();
    CommitsUnwaited(const CommitsUnwaited&) = delete;
    CommitsUnwaited& operator=(const CommitsUnwaited&) = delete;

private:
    sqlite3* handle_;
    int was_ = -1;  // the level to set again; -1 where it was left as it was
};

// Statements on a raw SQLite handle, below Qt's driver: for the work done on a file no window
// reads through a Connection (a backup, a restore's copies) and for the catalogue work a
// connection does on its own handle. Each statement waits for another connection's lock as the
// handle was told to (wait_when_busy), and a failure throws DbError with doing, the statement and
// the engine's words, of the kind its result code gives.
class RawStatements {
public:
    RawStatements(sqlite3* handle, QString doing) : h_(handle), doing_(std::move(doing)) {}

    sqlite3* handle() const { return h_; }
    const QString& doing() const { return doing_; }
    // The engine's words for the last failure on the handle.
    QString error() const;

    // Runs the statement, its values bound in order (whole numbers as integers, the rest as text),
    // and hands each row to row as the engine's statement, to read its columns from. The one loop
    // every statement here runs through.
    void each_row(const QString& sql, const QVariantList& params, const std::function<void(sqlite3_stmt*)>& row) const;
    // Every row the statement gives: NULL as an invalid value, an integer as qint64, a real as
    // double, a text or blob as its text.
    QList<QVariantList> rows(const QString& sql, const QVariantList& params = {}) const;
    void exec(const QString& sql, const QVariantList& params = {}) const { rows(sql, params); }
    // The first column of every row, as the engine gives it as text.
    QStringList column(const QString& sql, const QVariantList& params = {}) const;
    // The first value of the first row, or nothing where the statement gives no row or cannot be
    // run at all (a table that is not there, say).
    QVariant value_or_nothing(const QString& sql, const QVariantList& params = {}) const;
    // Begins a write transaction: takes the file's write lock at once (BEGIN IMMEDIATE), waiting
    // for another connection's as the handle was told. The one way the program begins a write,
    // on a raw handle or a Connection's. Throws DbError.
    void begin_write() const;
    // steps in one write transaction (begin_write): committed when they return, rolled back when
    // they throw, the error going on.
    void in_write_transaction(const std::function<void()>& steps) const;
    // steps in order in write transactions: where other stations may wait (Sharing::Stations), in
    // short ones, as many steps to one as about kShortWriteNs of work takes (one at least), giving
    // way between two (give_way), their commits not waited for on the disk (CommitsUnwaited), so
    // that work that would hold the lock long holds no other station's write up; where nobody
    // waits, in one. Each step is to find under the lock whether
    // its work is still to be done (another station may have done it meanwhile). Where one
    // throws, its transaction rolls back (those committed before stand) and the error goes on.
    void in_write_transactions(const std::vector<std::function<void()>>& steps, Sharing sharing) const;
    // Tries a write and gives it up: takes the file's write lock without waiting for another
    // connection's and lets it go at once, writing nothing. Returns the engine's result code:
    // SQLITE_OK when the lock was free; busy (SQLITE_BUSY, SQLITE_LOCKED) when another connection
    // holds it; SQLITE_READONLY, told before the lock is asked for, when this connection may not
    // write the file, its log or the log's index; any other code when the file could not be read
    // to begin. error() gives the engine's words of a failure. The handle waits for locks as
    // before once it returns.
    int try_write() const;

private:
    [[noreturn]] void fail(const QString& sql) const;

    sqlite3* h_;
    QString doing_;
};

// A handle of its own on a file, opened with SQLite's flags (SQLITE_OPEN_READONLY, ...) and
// waiting for locks as every Connection does; closed when it goes. Throws DbError when the file
// cannot be opened: a file there to be opened (no SQLITE_OPEN_CREATE) as db::not_opened tells it,
// naming the place the system could not reach and the cause; a new one this user may not make as
// not permitted, naming it.
class RawDatabase : public RawStatements {
public:
    RawDatabase(const QString& path, int flags, const QString& doing);
    ~RawDatabase();
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

private:
    static sqlite3* open(const QString& path, int flags, const QString& doing);
};

namespace test_seam {
// Called between two short write transactions of RawStatements::in_write_transactions, after the
// first has committed: a test may have another station work then, or stop the program. An empty
// function (the default, and the program's) is not called.
void set_between_short_writes(std::function<void()> hook);
}  // namespace test_seam

}  // namespace vellidor::db

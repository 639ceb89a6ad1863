#pragma once

#include "platform/db/lock_wait.h"
#include "platform/dbfiles/db_error.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

struct sqlite3;
class QSqlError;

namespace vellidor::db {

class OpeningMark;
class RawStatements;

// Name of the collation that orders Chinese names by pinyin; every connection has it.
inline constexpr const char* kPinyinCollation = "PINYIN";

// Registers the program's collations (kPinyinCollation) on a raw SQLite handle; every
// Connection has them, and a tool reading the file directly needs them for the same statements.
void register_collations(sqlite3* handle);

// The error of a failed statement, with the driver's text; one refused because another
// connection held the file's write lock until the busy timeout ran out is a busy one, and one
// whose write the disk refused (full, an input/output error, a file not made) a failed write
// (failure_kind).
DbError statement_failure(const QString& doing, const QString& sql, const QSqlError& error);

// The raw handle under a connection, for a StatementRun; null when it is not open.
sqlite3* handle_of(const QSqlDatabase& db);

// Hears the statements run on any connection, for measuring the program against the engine:
// started gets each statement as SQLite starts it, with its values put in; finished gets the
// statement's text (without values) and how long it ran, from its first step until it was done
// or reset, which includes the program's work on each row it read. Empty functions (the
// default) hear nothing.
struct StatementTracer {
    std::function<void(const char* sql)> started;
    std::function<void(const char* sql, qint64 nanoseconds)> finished;
};
void set_statement_tracer(StatementTracer tracer);

// What a file opened for the program's data is to hold. check reads what it holds before anything
// is written into it, through file alone, and throws DbError (from_opening_check) refusing a file
// that is not the program's database. bring_forward, where given, runs once the file may be
// written (after the log is set up, before the deletion log is looked at): it makes what the
// program added since the file was made, and throws DbError where it cannot.
struct ContentsCheck {
    std::function<void(const RawStatements& file)> check;
    std::function<void(const RawStatements& file)> bring_forward;
    explicit operator bool() const { return bool(check); }
};

// One open connection to the database file. A window's data controls share one (so one
// transaction covers all they write), and the program keeps one shared connection; SQLite
// does the locking between connections. A connection still open as the process ends, however it
// ends (a return from main, exit() called by the program or by Qt), is closed by that end while
// Qt's SQL module is whole, as a normal quit closes it; its owner then finds it closed.
class Connection {
public:
    Connection() = default;
    explicit Connection(const QString& path);  // opens; throws DbError
    // Opens a file that must hold the program's data, as check finds it: see open.
    Connection(const QString& path, ContentsCheck check);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;

    // Opens the database file at path for reading and writing, or refuses it: the one opening
    // check every caller gets (the start-up, a window, a restore's re-open). First what lies at
    // the name is looked at, once, before SQLite opens anything (db::look_at_database_file): what
    // cannot be a database's file is refused as what it is before anything is written into it or
    // beside it (anything but a regular file, reached directly or through a link, at the name or
    // where its log files go; a file that is no database; a file on a read-only mount, its
    // folder's or its own). A file this user may not reach (a folder on
    // the way it may not enter), read or write; one whose log or the log's index it may not read
    // or write (another OS user's, made as that user's station opened the file) or cannot make in
    // the folder; one whose disk refuses what opening writes (full): each is refused as not
    // permitted or as a refused write (DbError::from_opening_check), naming the file, folder or
    // disk, what was refused and what to do. A log or index refused while another station is
    // still making it (the moment before SQLite gives it the database file's permissions) is
    // looked at again for a moment before it is refused. A missing file is refused as missing
    // (DbError::missing); a file the system would not let it reach or open (a disk that fails, a
    // part of the way that is no folder, a name too long) is refused naming the place it could not
    // reach and what to do (db::not_opened). A lock another station holds is waited for, up to the busy timeout,
    // and then refused as busy. A refused opening writes nothing and leaves nothing behind: a log
    // or index it made goes again, unless another connection uses it. An empty file opens as a
    // new database, unless check is given: the file is then to hold the program's data, so an
    // empty one is refused, and one with more than one name (stations opening it by two names
    // would keep two logs of it); and check is run on what the file holds before anything is
    // written into it. A file whose list of tables cannot be read (damaged) is refused as that.
    // A file that a connection of this process holds under a name that no longer leads to it
    // (renamed or moved while the station works), opened by that name or by the one it has now, is
    // refused as every save on it is (name_watch.h); and, with check, one that another station
    // holds under another name, or whose log and index beside this name are in use by a station
    // holding another file (db::refusal_beside_name), nothing made beside it.
    // Throws DbError.
    void open(const QString& path, const ContentsCheck& check = {});
    void close();
    bool is_open() const;
    const QString& path() const { return path_; }
    QSqlDatabase database() const;

    // A statement without a result; returns the number of rows it touched.
    int exec(const QString& sql, const QVariantList& params = {});
    // Runs a query and returns it positioned before its first row.
    QSqlQuery query(const QString& sql, const QVariantList& params = {});
    // The first column of the first row, or an invalid value when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // The same as query, but the statement is prepared once and kept until the connection
    // closes, and run again with each call's values: for work that runs the same few statements
    // many times over, where preparing them would be most of the work (the consolidated copy's
    // runs). The caller finishes the query once it has read what it needs.
    QSqlQuery& kept_query(const QString& sql, const QVariantList& params = {});
    // Prepares such a statement and keeps it, without running it: done before a write
    // transaction, so that its preparing does not hold the write lock.
    void keep(const QString& sql);
    qint64 last_insert_rowid();

    // Throws the refusal of doing (DbError::moved) where the name this connection opened its file
    // by no longer leads to that file, as every write transaction on it does before it begins.
    void refuse_where_moved(const QString& doing);

    bool table_exists(const QString& table);
    QStringList table_columns(const QString& table);

    // True while a Transaction guard is open on this connection.
    bool in_transaction() const { return transaction_depth_ > 0; }
    // Work that puts in-memory state back in line with the database should the outermost
    // transaction roll back (a recordset makes the rows it wrote pending again). Undos run
    // newest first, after the ROLLBACK, and must not throw; a COMMIT drops them. Outside a
    // transaction nothing can roll back, so nothing is kept.
    void on_rollback(std::function<void()> undo);

private:
    friend class Transaction;

    // open's steps once the file is there: the connection opened on the file, refused where
    // SQLite could not open it for reading and writing; then the log and its index, which the
    // first read opens or makes, checked by a write tried.
    void open_file(const QString& path, const QString& doing);
    // opening is let go of once the log and its index are in use, before the file is brought
    // forward.
    void check_log_files(const QString& path, const QString& doing, const ContentsCheck& check,
                         std::optional<OpeningMark>& opening);
    // Reads the file's list of tables, the first read of a file opened: refuses one whose list
    // cannot be read (damaged) as that.
    void read_catalogue(const QString& path, const QString& doing);
    // Puts the file in write-ahead-log mode (a no-op where it is), waiting for another station's
    // lock as every statement does. Throws DbError.
    void use_write_ahead_log();
    // The process knows every open connection, so that its end closes those still open while Qt's
    // SQL module is whole, however it ends (see connection.cpp).
    void known_open(Connection* before);
    void known_closed();
    static void close_those_left_open();

    QString name_;
    QString path_;
    int transaction_depth_ = 0;
    std::vector<std::function<void()>> rollback_undos_;
    QHash<QString, QSqlQuery> kept_;
};

// One transaction over a connection: it rolls back unless committed. A guard opened while
// another is active on the same connection joins it, so helpers can nest; only the outermost
// guard commits or rolls back, and the undos registered with on_rollback run when it rolls back.
class Transaction {
public:
    explicit Transaction(Connection& conn);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& conn_;
    bool outer_ = false;
    bool done_ = false;
};

// Runs the steps as one unit on the connection: committed when they return, rolled back when
// they throw (the exception goes on), joining the caller's transaction when one is open.
void run_in_transaction(Connection& conn, const std::function<void()>& steps);

// True while a Transaction guard of the program holds the file's write lock on any of its
// connections: from its BEGIN until its COMMIT or ROLLBACK. Every other station's write waits
// meanwhile, so nothing may wait for a person then (the dialogs layer asks this).
bool write_lock_held();

// Test seam: an opening's wait for another user's station to finish making the log files cannot be
// seen from outside, since it sleeps on the program's one thread.
namespace test_seam {
// Called at each turn (0 first) an opening waits before it looks again at a log or index that
// refused this user, before the sleep: a test may finish making them then, as another user's
// station does. An empty function (the default, and the program's) is not called.
void set_log_files_turn(std::function<void(int turn)> hook);
}  // namespace test_seam

}  // namespace vellidor::db

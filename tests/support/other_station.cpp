/*
 * Plays other stations that act on the file while the program under test uses it. OtherStation
 * works through a db::Connection of its own; StationWithoutTheLog uses a bare QSQLITE connection
 * that each call looks up by name. The remaining helpers time a callback by the statements the
 * program starts: they install a statement tracer, run the callback at the chosen statement and
 * end by setting an empty tracer. None of them puts back a tracer set earlier, so their lifetimes
 * must not overlap.
 */
#include "other_station.h"

#include "platform/report/preview.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstring>

namespace vellidor::test {

OtherStation::OtherStation(const QString& path) : conn_(path) {}

OtherStation::~OtherStation() {
    // SQLite refuses a ROLLBACK outside a transaction, so it is sent only while the lock is held.
    if (holding_) release();
}

void OtherStation::hold_write_lock() {
    conn_.exec(QStringLiteral("BEGIN IMMEDIATE"));
    holding_ = true;
}

void OtherStation::release() {
    // Changes made through exec() since hold_write_lock() are undone too, as they ran in the same
    // transaction.
    conn_.exec(QStringLiteral("ROLLBACK"));
    holding_ = false;
}

void OtherStation::exec(const QString& sql, const QVariantList& params) { conn_.exec(sql, params); }

QStringList OtherStation::rows(const QString& sql, const QVariantList& params) {
    QStringList out;
    QSqlQuery q = conn_.query(sql, params);
    while (q.next()) {
        QStringList columns;
        // The mark keeps NULL apart from empty text: 1, NULL and '' read as "1|~|".
        for (int c = 0; c < q.record().count(); ++c)
            columns << (q.value(c).isNull() ? QStringLiteral("~") : q.value(c).toString());
        out << columns.join(QLatin1Char('|'));
    }
    return out;
}

QStringList OtherStation::whole_file() {
    QStringList out;
    const QStringList tables =
        rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    for (const QString& table : tables) {
        // Table names come from the file's own catalogue, never from input.
        const QString quoted = QLatin1Char('"') + QString(table).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        // Sorting by rowid gives two readings of an unchanged file the same order, so the lists
        // can be compared directly.
        for (const QString& row : rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quoted))) out << table + QLatin1Char(':') + row;
    }
    return out;
}

void give_up_at_once_when_locked() {
    for (const QString& name : QSqlDatabase::connectionNames()) {
        // With false, a closed connection is not opened merely by being looked up.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isOpen()) continue;
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    }
}

namespace {
// One fixed name means one such station at a time: adding a second connection under it would
// replace the first.
const QString kWithoutTheLog = QStringLiteral("station without the log");
}  // namespace

StationWithoutTheLog::StationWithoutTheLog(const QString& path) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kWithoutTheLog);
    db.setDatabaseName(path);
    db.open();
}

StationWithoutTheLog::~StationWithoutTheLog() {
    // The handle is a temporary that ends with this statement, because removeDatabase expects no
    // handle to be in use.
    QSqlDatabase::database(kWithoutTheLog, false).close();
    QSqlDatabase::removeDatabase(kWithoutTheLog);
}

bool StationWithoutTheLog::exec(const QString& sql) { return QSqlQuery(QSqlDatabase::database(kWithoutTheLog, false)).exec(sql); }

QStringList StationWithoutTheLog::column(const QString& sql) {
    QStringList values;
    QSqlQuery q(QSqlDatabase::database(kWithoutTheLog, false));
    q.exec(sql);
    while (q.next()) values << q.value(0).toString();
    return values;
}

QStringList StationWithoutTheLog::rows(const QString& table) {
    // For columns a and b the query becomes SELECT quote(rowid) || '|' || quote("a") || '|' ||
    // quote("b"). quote() turns NULL into the word NULL; a bare NULL would make the whole joined
    // row NULL.
    QStringList values{QStringLiteral("quote(rowid)")};
    for (const QString& name : column(QString("SELECT name FROM pragma_table_info('%1')").arg(table)))
        values << QString("quote(\"%1\")").arg(name);
    return column(QString("SELECT %1 FROM %2 ORDER BY rowid").arg(values.join(" || '|' || "), table));
}

OpenedWithoutTheLog::OpenedWithoutTheLog(std::function<void()> take)
    : take_(std::move(take)), busy_timeout_(db::busy_timeout()) {
    // The previous timeout is already saved in busy_timeout_, which the destructor restores.
    db::set_busy_timeout(50);
    // The statement an opening runs right after its trial write.
    db::set_statement_tracer({.started =
                                  [this](const char* sql) {
                                      // The text must match exactly, or take_ never runs. taken_
                                      // is set before the call so that a statement started inside
                                      // take_ cannot start it again.
                                      if (taken_ || std::strcmp(sql, "PRAGMA foreign_keys=OFF") != 0) return;
                                      taken_ = true;
                                      take_();
                                  },
                              .finished = {}});
}

OpenedWithoutTheLog::~OpenedWithoutTheLog() {
    db::set_statement_tracer({});
    db::set_busy_timeout(busy_timeout_);
}

WhileThePreviewShows::WhileThePreviewShows(std::function<void()> change)
    : change_(std::move(change)), shown_before_(report::seam::shown().size()) {
    db::set_statement_tracer({.started =
                                  [this](const char*) {
                                      // If two previews had been shown at construction, statements
                                      // pass by until the count differs from two. running_ keeps
                                      // the statements of change_ from re-entering it, and done_
                                      // is set only once change_ has returned.
                                      if (done_ || running_ || report::seam::shown().size() == shown_before_) return;
                                      running_ = true;
                                      change_();
                                      running_ = false;
                                      done_ = true;
                                  },
                              .finished = {}});
}

WhileThePreviewShows::~WhileThePreviewShows() { db::set_statement_tracer({}); }

bool with_change_elsewhere(bool while_the_preview_shows, const std::function<void()>& change,
                           const std::function<void()>& press) {
    if (!while_the_preview_shows) {
        change();
        press();
        return true;
    }
    // Built before press, since its constructor counts the previews shown so far.
    WhileThePreviewShows meanwhile(change);
    press();
    return meanwhile.done();
}

bool with_change_as_a_transaction_begins(const std::function<void()>& change, const std::function<void()>& press) {
    bool done = false;
    db::set_statement_tracer({.started =
                                  [&](const char* sql) {
                                      if (done || !QByteArray(sql).startsWith("BEGIN IMMEDIATE")) return;
                                      done = true;  // before change, whose own statements are heard too
                                      change();
                                  },
                              .finished = {}});
    press();
    // The tracer holds references to done and change, so it is removed before they go out of
    // scope.
    db::set_statement_tracer({});
    return done;
}

}  // namespace vellidor::test

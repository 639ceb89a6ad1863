/*
 * Makes databases in temporary folders with the program's own creation command and looks at what
 * is left of them afterwards. A TestDatabase owns the folder and can put its file under the
 * session; a DatabaseFixture pairs one with a private connection instead, usable between start and
 * finish.
 */
#include "test_db.h"

#include "common/session.h"
#include "common/database_creation.h"
#include "platform/db/connection.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace vellidor::test {

TestDatabase::TestDatabase() : dir_(std::make_unique<QTemporaryDir>()) {
    path_ = dir_->filePath(QStringLiteral("data_link.db"));
    create_database(path_, QStringLiteral("admin"), QStringLiteral("secret"));
}

void TestDatabase::make_shared() {
    // The state of an earlier database goes first.
    session::reset_shared_state();
    session::open_database(path_);
}

DatabaseFixture::DatabaseFixture() = default;
DatabaseFixture::~DatabaseFixture() { finish(); }

void DatabaseFixture::start() {
    db_ = std::make_unique<TestDatabase>();
    conn_ = std::make_unique<db::Connection>(db_->path());
}

void DatabaseFixture::finish() {
    // The connection closes before the folder holding its file is removed.
    conn_.reset();
    db_.reset();
}

db::Connection& DatabaseFixture::conn() {
    if (!conn_) qFatal("the database fixture has not started");
    return *conn_;
}

const QString& DatabaseFixture::path() const {
    if (!db_) qFatal("the database fixture has not started");
    return db_->path();
}

QStringList left_beside(const QString& database) {
    QStringList left;
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (QFileInfo::exists(database + QLatin1String(suffix))) left << QFileInfo(database).fileName() + QLatin1String(suffix);
    return left;
}

QString integrity_of(const QString& database) {
    db::Connection conn(database);
    return conn.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
}

void remove_deletion_log(db::Connection& conn) {
    QStringList triggers;
    // The ! makes each underscore literal instead of a wildcard: t__row_deleted is found,
    // t_row_deleted is not.
    QSqlQuery q = conn.query("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE '%!_!_row!_deleted' "
                             "ESCAPE '!'");
    while (q.next()) triggers << q.value(0).toString();
    // Dropped only after the names are gathered, so the schema does not change under the running
    // query.
    for (const QString& trigger : triggers) conn.exec(QString("DROP TRIGGER \"%1\"").arg(trigger));
    conn.exec("DROP TABLE sys_row_deletions");
}

}  // namespace vellidor::test

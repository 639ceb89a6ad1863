#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace vellidor::db {
class Connection;
}

namespace vellidor::test {

// A fresh database file made by the program's own creation command, in a temporary folder
// that disappears with the fixture. The administrator is "admin" with the password "secret".
class TestDatabase {
public:
    TestDatabase();
    const QString& path() const { return path_; }
    // Also opens the shared connection on it and points conn_str at it.
    void make_shared();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
};

// A fresh database and a connection of the test's own on it, for tests of the stores that need
// no session or window: start() in init, finish() in cleanup.
class DatabaseFixture {
public:
    DatabaseFixture();
    DatabaseFixture(const DatabaseFixture&) = delete;
    DatabaseFixture& operator=(const DatabaseFixture&) = delete;
    ~DatabaseFixture();

    void start();
    void finish();
    db::Connection& conn();
    const QString& path() const;

private:
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<db::Connection> conn_;
};

// What a process that had the database open left beside it: its log, the log's index or a rollback
// journal, by their names; none where the last connection's close removed them.
QStringList left_beside(const QString& database);
// The answer of the database's integrity check, read on a connection opened afresh ("ok" when whole).
QString integrity_of(const QString& database);

// Takes the deletion log and its triggers out of the file behind conn, as a file written before the
// program kept one has it.
void remove_deletion_log(db::Connection& conn);

}  // namespace vellidor::test

#pragma once

// What a test of windows sets up and tears down: a fresh database as the shared one, a login
// with its rights, the dialogs seam answering instead of a person, and modal windows that do
// not block. finish() closes every window and deletes what waited to be deleted, so the next
// test starts from nothing. A test's init and cleanup slots call start and finish.

#include "test_db.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace vellidor::db {
class Connection;
}

namespace vellidor::test {

// The user the session is logged in as; by default the administrator, who holds every right.
struct Login {
    QString name = QStringLiteral("admin");
    bool can_edit = true;
    bool can_delete = true;
    bool can_edit_printed = true;
};

class SessionFixture {
public:
    SessionFixture() = default;
    SessionFixture(const SessionFixture&) = delete;
    SessionFixture& operator=(const SessionFixture&) = delete;
    ~SessionFixture();

    void start(const Login& login = {});
    void finish();
    const QString& database_path() const;

    // Statements on the shared connection to the file.
    db::Connection& conn();
    void exec(const QString& sql, const QVariantList& params = {});
    QString scalar(const QString& sql, const QVariantList& params = {});
    QStringList column(const QString& sql, const QVariantList& params = {});
    int count_rows(const QString& table);

private:
    std::unique_ptr<TestDatabase> db_;
};

// Grants the session every right, t1 .. t44, as the administrator's login does.
void grant_every_right();

// Closes every window by the program and deletes the widgets waiting for deletion.
void close_all_windows();

}  // namespace vellidor::test

/*
 * Gives a test a fresh shared database, a logged-in session and dialogs and windows set up for
 * testing, then takes it all down again. start() must come before database_path(), and finish()
 * may be called early, since the destructor calls it only while db_ is still set. The query
 * helpers go through the session's shared connection.
 */
#include "session_fixture.h"

#include "common/session.h"
#include "platform/dialogs/dialogs.h"
#include "platform/system/clock.h"
#include "platform/windows/focus_marks.h"
#include "platform/windows/locked_look.h"
#include "platform/windows/wait_cursor.h"
#include "platform/windows/windows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSqlQuery>

namespace vellidor::test {

void close_all_windows() {
    windows::close_all_by_program();
    // Objects given to deleteLater() would otherwise wait for an event loop; this deletes them
    // before the function returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

SessionFixture::~SessionFixture() {
    if (db_) finish();
}

void SessionFixture::start(const Login& login) {
    close_all_windows();
    dialogs::seam::activate();
    dialogs::seam::clear();
    windows::set_modal_blocking(false);
    windows::install_focus_marks();
    windows::install_locked_look();
    windows::install_wait_cursor();
    db_ = std::make_unique<TestDatabase>();
    db_->make_shared();
    auto& s = session::shared();
    s.login_name = login.name;
    s.can_edit = login.can_edit;
    s.can_delete = login.can_delete;
    s.can_edit_printed = login.can_edit_printed;
}

void SessionFixture::finish() {
    // Windows go first and the database last, so the file is still there while windows close and
    // the session is reset.
    close_all_windows();
    dialogs::seam::deactivate();
    system::seam::set_clock({});
    session::reset_shared_state();
    db_.reset();
}

const QString& SessionFixture::database_path() const {
    if (!db_) qFatal("the session fixture has not started");
    return db_->path();
}

db::Connection& SessionFixture::conn() { return session::conn(); }

void SessionFixture::exec(const QString& sql, const QVariantList& params) { conn().exec(sql, params); }

QString SessionFixture::scalar(const QString& sql, const QVariantList& params) {
    return conn().scalar(sql, params).toString();
}

QStringList SessionFixture::column(const QString& sql, const QVariantList& params) {
    QStringList out;
    QSqlQuery q = conn().query(sql, params);
    while (q.next()) out << q.value(0).toString();
    return out;
}

int SessionFixture::count_rows(const QString& table) {
    // A table name cannot be a bound parameter, so it is put into the text.
    return conn().scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
}

void grant_every_right() {
    // Inserts the names t1 to t44.
    for (int i = 1; i <= 44; ++i) session::shared().granted_rights.insert(QStringLiteral("t%1").arg(i));
}

}  // namespace vellidor::test

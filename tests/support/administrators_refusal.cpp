/*
 * Copies the shared database to a file, adds extra indexes to the copy, then has either the
 * program's start or the backup window's restore meet such a file, leaving any message on show for
 * the caller to check.
 */
#include "administrators_refusal.h"

#include "app/main_frm.h"
#include "app/startup.h"
#include "common/session.h"
#include "platform/db/connection.h"
#include "platform/db/raw_database.h"
#include "platform/dialogs/dialogs.h"
#include "ui_driver.h"
#include "upkeep/backup.h"
#include "upkeep/backup_restore_window.h"
#include "waits.h"

#include <QPushButton>
#include <QTest>
#include <sqlite3.h>

namespace vellidor::test {

QStringList write_file_with_administrators_indexes(const QString& file, int count) {
    upkeep::backup_database(session::conn(), file);
    // Opened without the create flag, so the backup above must already have written the file.
    const db::RawDatabase administrator(file, SQLITE_OPEN_READWRITE, "test");
    QStringList statements;
    for (int i = 1; i <= count; ++i) {
        // The number keeps names distinct: a count of 2 makes ..._1 and ..._2, with their DROP
        // statements in that order; 0 leaves a plain backup and an empty list.
        administrator.exec(QStringLiteral("CREATE INDEX dba_department_name_%1 ON sys_bmsz (bmmc, bmbh)").arg(i));
        statements << QStringLiteral("DROP INDEX dba_department_name_%1;").arg(i);
    }
    return statements;
}

void meet_refusal(const QString& refusal, const QString& file) {
    if (refusal == QLatin1String("start")) {
        const QString shared = session::shared().conn_str;
        const bool edit_printed = session::shared().can_edit_printed;
        const app::Startup started = app::start_up(file, {0});
        // Put back before QVERIFY, which returns from this function on failure and would otherwise
        // leave the start's session values to later tests.
        session::shared().conn_str = shared;
        session::shared().can_edit_printed = edit_printed;
        QVERIFY(!started.main);
        dialogs::show_error_description(started.error, nullptr, started.details);
        return;
    }
    // Any refusal other than "start" comes here.
    upkeep::BackupRestoreWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, kWait));
    // Set before the click, which runs the button's handler before it returns.
    dialogs::seam::answer_file(file);
    find<QPushButton>(&window, QStringLiteral("cmdrestore"))->click();
}

}  // namespace vellidor::test

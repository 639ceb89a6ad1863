/*
 * Keeps test numbers reserved through rows of a shared table, each stamped with its holder and the
 * time of its last renewal. A hold is taken when a number is chosen, refreshed by a timer while
 * the session is adding, and deleted on release. Liveness is worked out from the stamp whenever it
 * is asked for, so a lapsed row counts as free even before it is cleared.
 */
#include "common/number_holds.h"

#include "common/editing.h"
#include "platform/db/connection.h"

#include <QTimer>
#include <QUuid>

namespace vellidor {

namespace {

const QString kNow = QStringLiteral("CAST(strftime('%s', 'now') AS INTEGER)");

}  // namespace

QString live_hold_condition() {
    // The macro's text cannot take in the constant, so a changed limit stops the build until both
    // agree.
    static_assert(kHoldAbandonedAfterSeconds == 300, "VELLIDOR_LIVE_HOLD spells the same limit");
    return QStringLiteral(VELLIDOR_LIVE_HOLD);
}

QString new_number_holder() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

bool number_held_by_another(db::Connection& conn, const QString& table, const QString& number, const QString& holder) {
    return conn
        .scalar(QStringLiteral("SELECT CASE WHEN EXISTS (SELECT jydh FROM sys_jydh_hold WHERE tbl = ? AND jydh = ? "
                               "AND holder <> ? AND %1) THEN 1 ELSE 0 END")
                    .arg(live_hold_condition()),
                {table, number, holder})
        .toInt() == 1;
}

// A conflicting row is replaced whoever holds it, so number_held_by_another must be asked first,
// in the same write transaction.
void hold_number(db::Connection& conn, const QString& table, const QString& number, const QString& holder) {
    db::Transaction tx(conn);
    conn.exec(QStringLiteral("DELETE FROM sys_jydh_hold WHERE tbl = ? AND NOT (%1)").arg(live_hold_condition()), {table});
    conn.exec(QStringLiteral("INSERT OR REPLACE INTO sys_jydh_hold (tbl, jydh, holder, beat) VALUES (?, ?, ?, %1)")
                  .arg(kNow),
              {table, number, holder});
    tx.commit();
}

void release_number(db::Connection& conn, const QString& table, const QString& number, const QString& holder) {
    // Matching the holder spares a hold that someone else took over after this one lapsed.
    conn.exec(QStringLiteral("DELETE FROM sys_jydh_hold WHERE tbl = ? AND jydh = ? AND holder = ?"),
              {table, number, holder});
}

void release_number_holds(db::Connection& conn, const QString& holder) {
    conn.exec(QStringLiteral("DELETE FROM sys_jydh_hold WHERE holder = ?"), {holder});
}

void renew_number_holds(db::Connection& conn, const QString& holder) {
    // Only existing rows are refreshed: a hold already cleared as abandoned is not brought back.
    conn.exec(QStringLiteral("UPDATE sys_jydh_hold SET beat = %1 WHERE holder = ?").arg(kNow), {holder});
}

void renew_holds_while_adding(EditSession* session, std::function<void()> renew) {
    auto* timer = new QTimer(session);
    timer->setInterval(kHoldRenewalMs);
    QObject::connect(timer, &QTimer::timeout, session, [renew = std::move(renew)] {
        // An exception must not escape into Qt's event loop. With turns at 60, 120, 180 and 240
        // seconds all failing, the hold is still live at 300.
        try {
            renew();
        } catch (const db::DbError& e) {
            // Not the user's to act on: the next turn comes well before the hold lapses, and
            // 确认 takes another number should it have lapsed all the same.
            qWarning("%s", qUtf8Printable(e.description()));
        }
    });
    // Only a mode change starts the timer, so connect before adding begins; the first renewal
    // comes one full interval later.
    QObject::connect(session, &EditSession::mode_changed, timer, [timer](EditMode mode) {
        if (mode == EditMode::Adding) timer->start();
        else timer->stop();
    });
}

}  // namespace vellidor

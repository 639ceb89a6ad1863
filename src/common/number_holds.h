#pragma once

#include <QString>
#include <functional>

namespace vellidor {

namespace db {
class Connection;
}
class EditSession;

// Holds on test numbers (table sys_jydh_hold): a window adding a sheet or a register record
// holds its number from 新增 until 确认, 取消 or its closing, so that other windows and other
// stations on the same file pass the number over and the tidy-up spares the rows stored under
// it. The holder renews its holds every kHoldRenewalMs; a hold not renewed for
// kHoldAbandonedAfterSeconds was left by a program that ended without releasing it (a crash)
// and counts as free. Times are the database's clock, so every station on the file agrees.
// Table names come from the callers' constants; every value is bound. Throws db::DbError.

inline constexpr int kHoldAbandonedAfterSeconds = 300;
inline constexpr int kHoldRenewalMs = 60 * 1000;

// The condition, on sys_jydh_hold's own columns, of a hold that is still live; the literal
// form is for statements kept as constant text.
#define VELLIDOR_LIVE_HOLD "beat >= CAST(strftime('%s', 'now') AS INTEGER) - 300"
QString live_hold_condition();

// A holder id never given before, in this program or another.
QString new_number_holder();

// Whether a live hold of a holder other than `holder` holds the number of the table.
bool number_held_by_another(db::Connection& conn, const QString& table, const QString& number, const QString& holder);

// The number of the table held for holder, taking over an abandoned hold. Run it inside the
// write transaction that chose the number; it also clears the table's abandoned holds.
void hold_number(db::Connection& conn, const QString& table, const QString& number, const QString& holder);

// Gives the holder's hold on the number up (nothing when it holds none).
void release_number(db::Connection& conn, const QString& table, const QString& number, const QString& holder);

// Gives every hold of the holder up.
void release_number_holds(db::Connection& conn, const QString& holder);

// Renews every hold of the holder.
void renew_number_holds(db::Connection& conn, const QString& holder);

// Calls renew every kHoldRenewalMs while the session adds a record, from the moment it begins
// to. A renewal that fails (the file busy for long) is tried again at the next turn.
void renew_holds_while_adding(EditSession* session, std::function<void()> renew);

}  // namespace vellidor

#pragma once

// How a restore ends where it does not end restored: the chosen file refused, or the restore
// failed once it had begun writing the database.

#include "platform/dbfiles/db_error.h"

#include <QString>
#include <stdexcept>

namespace vellidor::upkeep {

// A chosen file not restored: not a database of this program, torn, changed while it was read, or
// another restore under way.
// reason() says why, for the user.
class RestoreRefused : public std::runtime_error {
public:
    enum class Why {
        Unusable,    // not a database of this program, damaged, missing
        InUse,       // it, or a file beside it, is a file of a database in use: reason() is all the refusal
        Unfinished,  // copied with the journal of a write it never finished: its pages are torn
        Restoring,   // another restore of the database, here or at another station, is under way
        Changing,    // another program changed it while it was read (or kept writing it): nothing of it was taken
    };
    explicit RestoreRefused(const QString& reason, Why why = Why::Unusable, QString details = {})
        : std::runtime_error(reason.toStdString()), reason_(reason), why_(why), details_(std::move(details)) {}
    const QString& reason() const { return reason_; }
    Why why() const { return why_; }
    // The engine's own words, where the reason is put plainly; else nothing.
    const QString& details() const { return details_; }

private:
    QString reason_;
    Why why_;
    QString details_;
};

// What the database holds after a restore that could not finish, as a connection opening it
// now reads it (SQLite replays a commit that reached the log even when the disk refused to
// confirm it, so what the failing statement said is not the answer).
enum class AfterFailedRestore {
    Unchanged,  // its contents from before the restore; the kept file is removed
    Restored,   // the chosen file's contents; the kept file stays
    Unknown,    // it could not be told for certain; the kept file stays
};

// A restore that failed after it had begun writing the database, with what the database holds
// and the file its contents from before were kept in (empty once removed).
class RestoreFailed : public db::DbError {
public:
    RestoreFailed(const db::DbError& cause, AfterFailedRestore state, QString kept)
        : db::DbError(cause), state_(state), kept_(std::move(kept)) {}
    AfterFailedRestore state() const { return state_; }
    const QString& kept() const { return kept_; }

private:
    AfterFailedRestore state_;
    QString kept_;
};

}  // namespace vellidor::upkeep

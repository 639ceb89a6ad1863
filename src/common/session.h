#pragma once

#include "platform/db/connection.h"

#include <QSet>
#include <QString>
#include <QTime>
#include <QVariant>
#include <functional>
#include <memory>

namespace vellidor::session {

// The program's shared state: set at start-up and login, read by every window.
struct SharedState {
    QString conn_str;                      // path of the database file
    std::unique_ptr<db::Connection> conn;  // the shared connection for statements run in code
    QString hospital_name;
    QString lab_name;
    QVariant hospital_phone;  // as stored: no value when the column is empty
    QVariant hospital_fax;
    QString login_name;
    QTime login_time;
    bool can_edit = false;
    bool can_delete = false;
    bool can_edit_printed = false;
    // The rights columns (t1 .. t44) granted at login; the tool dispatch refuses the others.
    QSet<QString> granted_rights;
};

SharedState& shared();
// The shared connection; throws db::DbError when it is not open.
db::Connection& conn();

// data_link.db in the program's folder.
QString default_database_path();
// Sets conn_str and opens the shared connection on it, refusing, as every opening does, a database
// this user may not read or write or that is no database's file, and a file that does not hold the
// program's data: one of no bytes, which SQLite would fill as a new database, another program's
// database, or the program's own missing tables (program_contents); a file the program made at an
// earlier version gets what the program added since. Throws db::DbError.
void open_database(const QString& path);
// Copies yymc, jybm, phone and fax of the first row of sys_gsmc (empty when it has none).
void read_hospital_header();
// Opens the file at path as open_database opens the database, and reads what
// read_hospital_header reads of it, on a connection of its own that is closed again; the shared
// state is left as it is. Throws db::DbError where the program could not start work on the file.
void try_opening(const QString& path);
// The header values a confirmed save of the hospital header shares with the rest of the run;
// the header listener is told.
void share_hospital_header(const QString& name, const QString& lab, const QVariant& phone, const QVariant& fax);
// Told whenever the header is shared anew during the run (the main window shows the hospital's
// name); an empty function (the default) hears nothing.
void set_header_listener(std::function<void()> listener);
// Forgets the login and header values and closes the shared connection.
void reset_shared_state();

}  // namespace vellidor::session

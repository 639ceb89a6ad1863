#pragma once

#include "reference/reference_editor_config.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace vellidor {
namespace db {
class Connection;
}

namespace reference {

// The rules the reference editors keep when they write and delete rows, as plain functions over
// a connection (no window). Each throws db::DbError when the database cannot be read.

// The code a new department or material row gets from what its table holds now: a department
// "B" and the serial after the greatest number, a material "CL" and the serial after the code of
// the last row in the table's order (the window lists them so), moved on past any code a row
// already has. Empty for the editors that propose none. Choose it inside the write transaction
// that inserts the row, so that no other instance can take the same code in between.
QString new_row_code(db::Connection& conn, NewCode kind);

// The code a new row is stored with at 确认: what the user typed over the proposal; the proposal
// itself while no row holds it; else, when another instance has taken it since 新增, a code
// chosen anew by new_row_code.
QString code_at_save(db::Connection& conn, NewCode kind, const QString& proposed, const QString& shown);

// Why the department row (by its rowid) may not be deleted: a message naming what it still
// holds (sub-departments, staff, referring doctors), which would be hidden from every tree
// with it; nothing when it may go. The trees hang these under a department by its name, so a
// second department of the same name keeps them in view and the row may go.
std::optional<QString> department_deletion_refusal(db::Connection& conn, const QVariant& rowid);

// The wq_pass column of the right to assign rights: the right of the users editor's tool (Tool55).
inline constexpr const char* kAssignRightsColumn = "t28";

// Why the user row (by its rowid) may not be deleted: it is the logged-in user (its name equals
// login_name, when there is one), or it holds the right to assign rights as the login grants it
// and no other user holds it as exactly 'True' (nobody could administer the program after).
// Nothing when it may go.
std::optional<QString> user_deletion_refusal(db::Connection& conn, const QVariant& rowid, const QString& login_name);

}  // namespace reference
}  // namespace vellidor

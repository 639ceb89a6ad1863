#pragma once

#include <QString>

namespace vellidor::db {

class Connection;

// The file's own record of deleted rows, which lets a rowid be an identity: SQLite hands the rowid
// of a deleted row to the next new row when it was the table's last, so a rowid alone cannot tell
// the row a window read from another patient's record entered under it a second later. Every
// table of the file logs each row it loses (by a trigger, so deletes by any program writing the
// file count), under a sequence that only grows; a row read at sequence S is still the row read
// while no deletion of its rowid after S is logged. Record sets ask this (db::Recordset).
//
// The log's table, and the trigger of every table that lacks one, are made when a connection
// opens a file written without them (an older file, one restored from an older backup, a table
// made since); a file that cannot be written to now keeps none until a later open, and its rows
// are meanwhile known by what they hold alone. Throws DbError only where the file's catalogue
// cannot be read.
void keep_deletion_log(Connection& conn);

// Whether the file has the log (so record sets can read its sequence). Throws DbError.
bool has_deletion_log(Connection& conn);

// The log's table, for statements that read it.
inline constexpr const char* kDeletionLog = "sys_row_deletions";

// Whether an index or trigger of a file is one the log makes (keep_deletion_log makes them again
// wherever they are missing), by its type and name.
bool is_deletion_log_object(const QString& type, const QString& name);

}  // namespace vellidor::db

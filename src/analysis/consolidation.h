#pragma once

#include "common/test_types.h"

#include <QString>
#include <QStringList>

namespace vellidor::db {
class Connection;
}

namespace vellidor::analysis {

// Brings a consolidated statistics table up to date: appends every header row of its copy
// sources (test_types(), in copy order) whose test number the table does not hold yet, and
// returns how many rows it added. Rows already copied are never changed, so a copy keeps what
// the sheet held when it was copied.
//
// - Columns are copied by name: each statement names the consolidated table's columns that the
//   source has, on both sides; a column the source lacks stays empty.
// - A row is new when no copied row carries its number (the source's numbers less the copied
//   ones, merged from the two jydh indexes); a row without a number is never copied, and an
//   empty number in the table stops nothing.
// - Every source is copied in one transaction: all of it lands or none of it does.
// Throws db::DbError (a source table that is missing, a statement that fails); the table is then
// as it was.
int refresh_consolidated_records(db::Connection& conn, Consolidated which);

// The statement that copies the new rows of one source table into the consolidated table,
// naming the given columns on both sides. Table and column names come from the catalogue.
QString copy_statement(const QString& target, const QStringList& columns, const QString& source);

}  // namespace vellidor::analysis

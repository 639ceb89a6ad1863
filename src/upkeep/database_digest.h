#pragma once

#include <QByteArray>

namespace vellidor::db {
class RawStatements;
}

namespace vellidor::upkeep {

// What a database holds, as one value: its catalogue and every row of every table, each value
// with its type, so that two files compare equal only when a reader finds the same in both.
QByteArray contents_digest(const db::RawStatements& db);

// The rows of every table of the schema, each with its rowid, as one value: two files compare
// equal only when a station finds every record of the program's under the rowid it had.
QByteArray rows_by_rowid_digest(const db::RawStatements& db);

}  // namespace vellidor::upkeep

#pragma once

#include "platform/db/table_name.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace vellidor::db {

// A statement with its bound values, and the one table a record set over it may write to. The
// store that writes the statement names that table, since it knows it; a query naming none is
// read-only. The statement must then be a SELECT in which the table (or its alias, when the
// FROM clause gives it one) can be named, so its rowid can be selected beside the columns.
struct Query {
    QString sql;
    QVariantList params{};
    TableName table{};
    TableName alias{};  // how the statement calls the table, when not by its name
    // Columns another station may set on a row without the row ceasing to be the one read (a
    // printed mark): whether a row is still the one read leaves them aside.
    QStringList marks{};
    // The statement's conditions are a search (a patient, a ward, a period), not what makes a row
    // one of the set: a row that a correction elsewhere takes out of the search is still the row
    // read, read again from its table alone, not taken for gone.
    bool search = false;

    bool updatable() const { return !table.isEmpty(); }
};

}  // namespace vellidor::db

#pragma once

#include "platform/db/table_name.h"

#include <QString>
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

    bool updatable() const { return !table.isEmpty(); }
};

// A condition that finds one stored row only while it holds what was read: its rowid, and its
// columns as read ("rowid = ? AND "c" IS ? ..."), with the values to bind. A statement of a
// window's own on a row it shows uses it, so that it touches neither a row someone changed
// meanwhile nor a new row that took over a deleted one's rowid.
struct RowMatch {
    QString where;
    QVariantList params{};
};

}  // namespace vellidor::db

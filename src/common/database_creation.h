#pragma once

#include "platform/dbfiles/db_error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vellidor {

// The number of rights columns of wq_pass (t1 .. t44).
inline constexpr int kRightsCount = 44;

// Why no database can be made at path, before anything is asked or made: something lies under the
// name already (never overwritten), or the name is a symbolic link that leads to no file (named
// with where it leads, as the opening names it: a refusal from the opening check), or a log or
// index lies beside the name, another file's (db::refusal_to_make_beside, an opening refusal too).
std::optional<db::DbError> refusal_to_create(const QString& path);

// Creates a new database file from the bundled schema and seed rows, with one administrator
// holding every right. Refuses what refusal_to_create refuses, an empty administrator name and
// an empty password. Throws db::DbError.
void create_database(const QString& path, const QString& admin_name, const QString& admin_password);

// A table of the bundled schema with its column names, as the schema writes them.
struct SchemaTable {
    QString name;
    QStringList columns;
};

// Every table of the bundled schema, in the schema's order; read once, from a scratch
// database built from the schema. Throws db::DbError.
const QList<SchemaTable>& schema_tables();

// An object of the bundled schema as SQLite keeps it: its type ("table", "index", "view" or
// "trigger"), its name, the table it belongs to and the statement that creates it.
struct SchemaObject {
    QString type;
    QString name;
    QString table;
    QString sql;
};

// Every object of the bundled schema that a statement creates (not SQLite's own tables and the
// indexes of key and unique constraints), in the schema's order; read with schema_tables().
// Throws db::DbError.
const QList<SchemaObject>& schema_objects();

}  // namespace vellidor

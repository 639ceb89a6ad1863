#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace vellidor::db {
class RawDatabase;
class RawStatements;
}  // namespace vellidor::db

namespace vellidor {

// The one check of a database file's tables against the program's bundled schema, which every file
// the program takes passes: the database it opens (check_program_tables), and a backup chosen
// for a restore, which is held to the schema in full (check_against_schema).

// The tables of the program's schema as a file holds them, read alone: those it lacks (none of
// that name, or a view or the like under it), in the schema's order and as the schema spells
// them; those it holds without columns the program reads, with the columns; and how many it holds
// whole. Names are matched as SQLite matches them. Throws db::DbError where the file's list of
// tables cannot be read.
struct TableLackingColumns {
    QString table;
    QStringList columns;
};
struct TablesHeld {
    QStringList missing;
    QList<TableLackingColumns> lacking;
    int whole = 0;
};
TablesHeld tables_held(const db::RawStatements& file);

// The opening's check of what the database file at path holds (a db::ContentsCheck), before
// anything is written into it: every table the program uses, with the columns it reads. A file
// that holds none of them whole, or one of them without those columns, is another program's, and
// refused as not this program's database, naming what it lacks; the program's own file that lacks
// tables is refused as damaged, naming them. Throws db::DbError (from_opening_check).
void check_program_tables(const db::RawStatements& file, const QString& path);

// A file whose tables are not the program's, and why ("缺少表 sys_bmsz").
class SchemaMismatch : public std::runtime_error {
public:
    explicit SchemaMismatch(const QString& why) : std::runtime_error(why.toStdString()), why_(why) {}
    const QString& why() const { return why_; }

private:
    QString why_;
};

// The chosen database must define every table of the bundled schema as the schema does (its
// columns with their types, keys and constraints), or saves fail on it or go astray; and it
// may hold no index, view or trigger the schema does not have, since these act on every
// statement the program runs. Tables of its own are left alone: nothing reads them. An index,
// view or trigger of the schema that it lacks (the schema gained it since the backup) is
// made in the copy, as is a working table (holding nothing of the laboratory's). Compared and
// made as the schema is read now, not as it was written once. Every statement of the file is
// checked, each as SQLite reads it, so that no two objects whose names differ to SQLite pass for
// one. Throws SchemaMismatch.
void check_against_schema(db::RawDatabase& copy);

}  // namespace vellidor

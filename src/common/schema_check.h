#pragma once

#include "platform/db/connection.h"
#include "platform/db/raw_database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace vellidor::db {
class RawDatabase;
class RawStatements;
}  // namespace vellidor::db

namespace vellidor {

// The one check of a database file's tables and the rest of its schema against the program's
// bundled schema, which every file the program takes passes: the database it opens
// (program_contents) and a backup chosen for a restore (check_against_schema), in the same words.
// A file the program made at an earlier version lacks what the program added to its schema since
// (the working tables, indexes, triggers); these are made in it, once, and nothing else is.

// Why a file's tables are not the program's. Where the file is the program's own that lacks
// tables it has always held (damaged, or cut down by hand), missing names them, in the schema's
// order and as the schema spells them; why says it either way ("缺少表 sh_ggjy_h",
// "表 sh_ggjy_B 的定义（列的类型、键或约束）与本系统不同").
class SchemaMismatch : public std::runtime_error {
public:
    explicit SchemaMismatch(const QString& why, QStringList missing = {}, QStringList removal = {}, QStringList remade = {})
        : std::runtime_error(why.toStdString()), why_(why), missing_(std::move(missing)), removal_(std::move(removal)),
          remade_(std::move(remade)) {}
    const QString& why() const { return why_; }
    const QStringList& missing() const { return missing_; }
    // Where the file is the program's but for what a database administrator added or changed that
    // can be taken away without touching the laboratory's records (indexes, views and triggers of
    // its own, the program's defined otherwise, columns added to the program's tables), each
    // named in why: the statements that take them away, in the order to run them; and which of
    // them are the program's own, made again once they are gone. The program runs none of them.
    const QStringList& removal() const { return removal_; }
    const QStringList& remade() const { return remade_; }

private:
    QString why_;
    QStringList missing_;
    QStringList removal_;
    QStringList remade_;
};

// What a person is told to do about a file refused for what can be taken away (SchemaMismatch::
// removal), without a closing full stop: to have the database administrator run the statements in
// where (the file, as the message names it), the program taking nothing away itself. Empty where
// there is nothing to take away.
QString removal_advice(const SchemaMismatch& e, const QString& where);

// Reads alone what file holds and judges it against the bundled schema: every table of the schema
// defined as the schema defines it (its columns with their types, keys and constraints), or saves
// fail on it or go astray; no index, view or trigger the schema does not have, since these act on
// every statement the program runs (the deletion log's own, which the program makes, aside); and
// every statement of the file checked as SQLite reads it, so that no two objects whose names
// differ to SQLite pass for one. Tables of the file's own are left alone: nothing reads them.
// Returns what the schema has that the file lacks and the program may make in it: indexes, views
// and triggers, and the working tables (holding nothing of the laboratory's). A file that lacks a
// table the program has always held is refused: made empty, it would hold nothing where the file
// had records. Compared as the schema is read now, not as it was written once. Throws
// SchemaMismatch, or db::DbError where the file's list of tables cannot be read. What a database
// administrator added or changed that can be taken away is named whole, each thing with the
// statement that takes it away (SchemaMismatch::removal), once nothing else is wrong.
struct SchemaObject;
QList<const SchemaObject*> judge_schema(const db::RawStatements& file);

// Makes in file what judge_schema finds it lacks: in the program's database (Sharing::Stations) a
// few objects to a short write transaction (db::RawStatements::in_write_transactions), so that no
// station waits for it longer than for another's 确认; in a file of this station's own, in one.
// Each object is looked for again under the lock, so that two stations
// bringing one file forward at once make each thing once. The working tables are made together,
// first; where the notes of numbers still to copy are made, every source is set down with them to
// be compared whole by the next copy (a file written before the notes existed may hold sheets
// never copied), which does it in short runs of its own. A start stopped midway leaves the
// objects made so far, and the next one makes the rest. Throws SchemaMismatch, or db::DbError
// where the file cannot be written now.
void bring_forward(const db::RawStatements& file, db::Sharing sharing);

// The opening's check of the program's database at path (a db::ContentsCheck): judged before
// anything is written into it; a file that is not the program's is refused as not this program's
// database, saying why, and the program's own file that lacks tables as damaged, naming them
// (db::DbError from_opening_check). Once it may be written, what the program added since the file
// was made is made in it.
db::ContentsCheck program_contents(const QString& path);

// The chosen database's objects of the deletion log go (the program makes them afresh when it
// opens the file: they are not trusted as a backup has them), and then the copy is brought
// forward (bring_forward, in one transaction: the copy is this station's own). Throws
// SchemaMismatch.
void check_against_schema(db::RawDatabase& copy);

}  // namespace vellidor

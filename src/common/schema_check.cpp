#include "common/schema_check.h"

#include "common/database_creation.h"
#include "common/examination_types.h"
#include "platform/db/database_file.h"
#include "platform/db/deletion_log.h"
#include "platform/db/raw_database.h"

#include <QHash>
#include <algorithm>
#include <optional>

namespace vellidor {

using db::RawDatabase;

namespace {

// The only characters SQLite's tokenizer takes for space; a no-break space is part of a name.
bool is_sql_space(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\f') ||
           c == QLatin1Char('\r');
}

// Every character beyond ASCII is part of a name to SQLite, as is every byte of its UTF-8.
bool is_word_char(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$' ||
           u >= 0x80;
}

// A CREATE statement as the tokens SQLite reads from it: comments and layout dropped, names
// unquoted and in lower case (A to Z only, as SQLite folds them), literals as written. Two
// statements with the same tokens define the same thing, however they are laid out.
QStringList sql_tokens(const QString& sql) {
    QStringList tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (is_sql_space(c)) {
            ++i;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            // A literal or a quoted name; a doubled closing quote stands for itself.
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            QString inner;
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                if (sql.at(j) != close) {
                    inner += sql.at(j);
                } else if (close != QLatin1Char(']') && j + 1 < n && sql.at(j + 1) == close) {
                    inner += close;
                    ++j;
                } else {
                    break;
                }
            }
            tokens << (c == QLatin1Char('\'') ? QLatin1Char('\'') + inner + QLatin1Char('\'') : db::folded_name(inner));
            i = j + 1;
        } else if (is_word_char(c)) {
            qsizetype j = i;
            while (j < n && is_word_char(sql.at(j))) ++j;
            tokens << db::folded_name(sql.mid(i, j - i));
            i = j;
        } else {
            tokens << QString(c);
            ++i;
        }
    }
    return tokens;
}

QString kind_name(const QString& type) {
    if (type == QLatin1String("table")) return QStringLiteral("表");
    if (type == QLatin1String("index")) return QStringLiteral("索引");
    if (type == QLatin1String("view")) return QStringLiteral("视图");
    if (type == QLatin1String("trigger")) return QStringLiteral("触发器");
    return type;
}

const QString kCopyNotes = QStringLiteral("consolidation_pending");

bool is_working_table(const QString& name) {
    return db::same_sql_name(name, kCopyNotes) || db::same_sql_name(name, QStringLiteral("sys_jydh_hold"));
}

// A backup written before the consolidated copy noted new numbers may hold sheets it never
// copied, which no note names. Every number of every source is noted once, so the next copy
// looks them all up (it copies only those not yet copied) and then goes on from the notes.
void note_every_number(const RawDatabase& copy) {
    for (const Consolidated which : {Consolidated::General, Consolidated::Microbiology}) {
        const QString target = consolidated_table(which);
        for (const TestType* source : copy_sources(which))
            copy.column(QStringLiteral("INSERT OR IGNORE INTO %1 (tbl, jydh) SELECT ?, jydh FROM %2 "
                                       "WHERE jydh > '' AND TRIM(jydh) <> ''")
                            .arg(kCopyNotes, source->header_table.text()),
                        {target});
    }
}

// What a CREATE statement makes, as SQLite takes it from the statement's text: SQLite builds
// its schema from the statements alone, whatever the type and name columns beside them say.
struct Created {
    QString type;
    QString name;  // in lower case, as the tokens hold it
};

std::optional<Created> created_by(const QStringList& tokens) {
    qsizetype i = 0;
    const auto take = [&](const char* word) {
        if (i >= tokens.size() || tokens.at(i) != QLatin1String(word)) return false;
        ++i;
        return true;
    };
    if (!take("create")) return std::nullopt;
    if (!take("temp")) take("temporary");
    take("unique");
    take("virtual");
    if (i >= tokens.size()) return std::nullopt;
    const QString type = tokens.at(i++);
    if (type != QLatin1String("table") && type != QLatin1String("index") && type != QLatin1String("view") &&
        type != QLatin1String("trigger"))
        return std::nullopt;
    if (take("if") && !(take("not") && take("exists"))) return std::nullopt;
    if (i + 2 < tokens.size() && tokens.at(i + 1) == QLatin1String(".")) i += 2;  // main.name
    if (i >= tokens.size()) return std::nullopt;
    QString name = tokens.at(i);
    // A name written as a string literal is still a name to SQLite.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('\'')))
        name = db::folded_name(name.mid(1, name.size() - 2).replace(QLatin1String("''"), QLatin1String("'")));
    return Created{type, name};
}


}  // namespace

TablesHeld tables_held(const db::RawStatements& file) {
    // The file's tables by the name SQLite matches them by, each as the file spells it.
    QHash<QString, QString> tables;
    for (const QString& name : file.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        tables.insert(db::folded_name(name), name);
    TablesHeld held;
    for (const SchemaTable& wanted : schema_tables()) {
        const auto it = tables.constFind(db::folded_name(wanted.name));
        if (it == tables.constEnd()) {
            held.missing << wanted.name;
            continue;
        }
        QStringList have;
        try {
            have = file.column(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {*it});
        } catch (const db::DbError& e) {
            // A table SQLite cannot describe (a virtual one of a module it lacks) has none of the
            // columns; only a lock is no answer.
            if (e.busy()) throw;
        }
        for (QString& c : have) c = db::folded_name(c);
        QStringList lacking;
        for (const QString& c : wanted.columns)
            if (!have.contains(db::folded_name(c))) lacking << c;
        if (lacking.isEmpty()) ++held.whole;
        else held.lacking.append({wanted.name, lacking});
    }
    return held;
}

void check_program_tables(const db::RawStatements& file, const QString& path) {
    const TablesHeld held = tables_held(file);
    if (held.missing.isEmpty() && held.lacking.isEmpty()) return;
    // Tables are lost whole, never a column of one: a table of the program's name with other
    // columns, or no table of the program's at all, is another program's file.
    if (!held.lacking.isEmpty() || held.whole == 0) {
        if (held.lacking.isEmpty())
            throw db::not_the_programs(path, file.doing(), {}, QStringLiteral("no table of the program's")).as_opening_refusal();
        const TableLackingColumns& first = held.lacking.first();
        QString what = QStringLiteral("其中的表 %1 没有本程序使用的列 %2").arg(first.table, first.columns.join(QStringLiteral("、")));
        if (held.lacking.size() > 1) what += QStringLiteral("，另有 %1 个表也与本程序的不同").arg(held.lacking.size() - 1);
        throw db::not_the_programs(path, file.doing(), what,
                                   QStringLiteral("no such column: %1.%2").arg(first.table, first.columns.first()))
            .as_opening_refusal();
    }
    throw db::tables_missing(path, file.doing(), held.missing).as_opening_refusal();
}

void check_against_schema(RawDatabase& copy) {
    struct Object {
        QString type;
        QString name;  // as the file spells it, for the message
        QString key;   // as SQLite matches it
        QStringList tokens;
    };
    QList<Object> found;
    // Objects without a statement are SQLite's own indexes of key and unique constraints, which
    // the tables' statements define.
    // A table the program uses that the file lacks is not made: it would be empty where the file
    // had records. Working tables hold none of the laboratory's records, only what a running
    // program keeps meanwhile: a backup written before one existed gets it empty.
    for (const QString& table : tables_held(copy).missing)
        if (!is_working_table(table)) throw SchemaMismatch(QStringLiteral("缺少表 %1").arg(table));
    for (const QVariantList& row : copy.rows(QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                                                            "WHERE sql IS NOT NULL ORDER BY rowid"))) {
        Object o{row.value(0).toString(), row.value(1).toString(), db::folded_name(row.value(1).toString()),
                 sql_tokens(row.value(2).toString())};
        // The deletion log's triggers and index are not trusted as the file has them: they go, and
        // the program makes them afresh when it opens the file (db::keep_deletion_log).
        if (db::is_deletion_log_object(o.type, o.name)) {
            copy.column(QStringLiteral("DROP %1 %2").arg(o.type == QLatin1String("trigger") ? QStringLiteral("TRIGGER")
                                                                                            : QStringLiteral("INDEX"),
                                                         db::quoted_name(o.name)));
            continue;
        }
        const std::optional<Created> created = created_by(o.tokens);
        // SQLite writes the type and name of what each statement makes beside it; a file whose
        // columns say otherwise was not written by SQLite's own statements.
        if (!created || created->type != o.type || created->name != o.key)
            throw SchemaMismatch(QStringLiteral("%1 %2 的定义与其名称不符").arg(kind_name(o.type), o.name));
        found.append(o);
    }
    const auto is_trigger = [](const QString& type) { return type == QLatin1String("trigger"); };
    // Triggers have names of their own; tables, indexes and views share theirs.
    const auto same_space = [&](const Object& o, const SchemaObject& w) {
        return is_trigger(o.type) == is_trigger(w.type) && o.key == db::folded_name(w.name);
    };

    QList<const SchemaObject*> missing;
    for (const SchemaObject& wanted : schema_objects()) {
        const QStringList wanted_tokens = sql_tokens(wanted.sql);
        bool have_it = false;
        for (const Object& have : found) {
            if (!same_space(have, wanted)) continue;
            have_it = true;
            if (have.type == wanted.type && have.tokens == wanted_tokens) continue;
            if (wanted.type != QLatin1String("table"))
                throw SchemaMismatch(QStringLiteral("%1 %2 的定义与本系统不同").arg(kind_name(wanted.type), wanted.name));
            QStringList columns = copy.column(QStringLiteral("SELECT name FROM pragma_table_xinfo(?)"), {have.name});
            QStringList wanted_columns;
            for (const SchemaTable& t : schema_tables())
                if (t.name == wanted.name) wanted_columns = t.columns;
            for (QString& c : columns) c = db::folded_name(c);
            for (QString& c : wanted_columns) c = db::folded_name(c);
            throw SchemaMismatch(have.type == wanted.type && columns != wanted_columns
                               ? QStringLiteral("表 %1 的列与本系统不同").arg(wanted.name)
                               : QStringLiteral("表 %1 的定义（列的类型、键或约束）与本系统不同").arg(wanted.name));
        }
        if (!have_it) missing.append(&wanted);
    }
    for (const Object& o : found) {
        if (o.type == QLatin1String("table")) continue;
        const bool ours = std::any_of(schema_objects().begin(), schema_objects().end(),
                                      [&](const SchemaObject& w) { return same_space(o, w); });
        if (!ours) throw SchemaMismatch(QStringLiteral("含有本系统没有的%1 %2").arg(kind_name(o.type), o.name));
    }
    for (const SchemaObject* wanted : missing) {
        try {
            copy.column(wanted->sql);
        } catch (const db::DbError& e) {
            throw SchemaMismatch(
                QStringLiteral("不能建立%1 %2：%3").arg(kind_name(wanted->type), wanted->name, e.driver_text()));
        }
    }
    const bool notes_made = std::any_of(missing.begin(), missing.end(), [](const SchemaObject* o) {
        return o->type == QLatin1String("table") && db::same_sql_name(o->name, kCopyNotes);
    });
    if (notes_made) note_every_number(copy);
}

}  // namespace vellidor

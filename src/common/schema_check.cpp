#include "common/schema_check.h"

#include "common/database_creation.h"
#include "common/examination_types.h"
#include "platform/db/deletion_log.h"
#include "platform/db/raw_database.h"
#include "platform/db/table_name.h"
#include "platform/dbfiles/database_file.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMutex>
#include <algorithm>
#include <array>
#include <functional>
#include <vector>
#include <sqlite3.h>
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
const QString kCopySweep = QStringLiteral("consolidation_sweep");

bool is_working_table(const QString& name) {
    return db::same_sql_name(name, kCopyNotes) || db::same_sql_name(name, kCopySweep) ||
           db::same_sql_name(name, QStringLiteral("sys_jydh_hold"));
}

// A file written before the consolidated copy noted new numbers may hold sheets it never copied,
// which no note names. Each source is set down once to be compared whole, from its first number
// on: the copy does it a short run at a time (analysis/consolidation.h), so that this, under the
// write lock, writes a row a source and not a note a sheet.
void sweep_every_source(const db::RawStatements& file) {
    for (const Consolidated which : {Consolidated::General, Consolidated::Microbiology})
        for (const TestType* source : copy_sources(which))
            file.exec(QStringLiteral("INSERT OR REPLACE INTO %1 (tbl, source, done_to) VALUES (?, ?, '')").arg(kCopySweep),
                      {consolidated_table(which), source->header_table.text()});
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


// An object of a file's schema as SQLite takes it from its statement.
struct FileObject {
    QString type;
    QString name;  // as the file spells it, for the message
    QString key;   // as SQLite matches it
    QStringList tokens;
};

bool is_trigger(const QString& type) { return type == QLatin1String("trigger"); }

// Triggers have names of their own; tables, indexes and views share theirs.
bool same_space(const FileObject& o, const SchemaObject& w) {
    return is_trigger(o.type) == is_trigger(w.type) && o.key == db::folded_name(w.name);
}

// Schemas judged sound in this process, by a digest of their statements: what each lacks.
QHash<QByteArray, QList<const SchemaObject*>>& judged() {
    static QHash<QByteArray, QList<const SchemaObject*>> all;
    return all;
}
QMutex& judged_mutex() {
    static QMutex mutex;
    return mutex;
}

// The bundled schema's statements as tokens, read once.
const QHash<const SchemaObject*, QStringList>& schema_tokens() {
    static const QHash<const SchemaObject*, QStringList> tokens = [] {
        QHash<const SchemaObject*, QStringList> all;
        for (const SchemaObject& o : schema_objects()) all.insert(&o, sql_tokens(o.sql));
        return all;
    }();
    return tokens;
}

// The columns of the file's table have, as SQLite reads them (none for a table SQLite cannot
// describe: a virtual one of a module it lacks), and those of the schema's wanted.
struct TableColumns {
    QStringList have;
    QStringList wanted;
};
TableColumns columns_of(const db::RawStatements& file, const FileObject& have, const SchemaObject& wanted) {
    TableColumns c;
    try {
        c.have = file.column(QStringLiteral("SELECT name FROM pragma_table_xinfo(?)"), {have.name});
    } catch (const db::DbError& e) {
        // Only a lock is no answer.
        if (e.busy()) throw;
    }
    for (const SchemaTable& t : schema_tables())
        if (t.name == wanted.name) c.wanted = t.columns;
    return c;
}

bool same_columns(QStringList a, QStringList b) {
    for (QString& c : a) c = db::folded_name(c);
    for (QString& c : b) c = db::folded_name(c);
    return a == b;
}

// Why the file's table defined as have differs from the schema's wanted.
QString table_differs(const db::RawStatements& file, const FileObject& have, const SchemaObject& wanted) {
    const TableColumns columns = columns_of(file, have, wanted);
    return have.type == wanted.type && !same_columns(columns.have, columns.wanted)
               ? QStringLiteral("表 %1 的列与本系统不同").arg(wanted.name)
               : QStringLiteral("表 %1 的定义（列的类型、键或约束）与本系统不同").arg(wanted.name);
}

// The columns the file's table have holds beyond the schema's wanted, where that is all that
// differs, as ALTER TABLE ... ADD COLUMN leaves a table: the schema's statement with column
// definitions put in at one place, and the schema's columns followed by the added ones. Their
// names as the file spells them; nothing where the table differs otherwise.
std::optional<QStringList> added_columns(const db::RawStatements& file, const FileObject& have, const SchemaObject& wanted,
                                         const QStringList& wanted_tokens) {
    const QStringList& f = have.tokens;
    const QStringList& w = wanted_tokens;
    if (have.type != wanted.type || f.size() <= w.size()) return std::nullopt;
    qsizetype same_start = 0;
    while (same_start < w.size() && f.at(same_start) == w.at(same_start)) ++same_start;
    qsizetype same_end = 0;
    while (same_end < w.size() - same_start && f.at(f.size() - 1 - same_end) == w.at(w.size() - 1 - same_end)) ++same_end;
    if (same_start + same_end != w.size()) return std::nullopt;
    const TableColumns columns = columns_of(file, have, wanted);
    if (columns.have.size() <= columns.wanted.size() ||
        !same_columns(columns.have.mid(0, columns.wanted.size()), columns.wanted))
        return std::nullopt;
    return columns.have.mid(columns.wanted.size());
}

// A name as a statement a person types takes it: as it stands where it is a plain word and no
// keyword, in double quotes otherwise.
QString name_in_statement(const QString& name) {
    const QByteArray word = name.toUtf8();
    if (db::TableName::is_plain(name) && !sqlite3_keyword_check(word.constData(), int(word.size()))) return name;
    return db::quoted_name(name);
}

// What a database administrator added to the file, or changed of the program's indexes, views and
// triggers, that can be taken away without touching the laboratory's records: what it is, for the
// message, and the statement that takes it away. Triggers and views are taken away first, then
// indexes, then the columns these may name.
struct Removal {
    int order = 0;
    QString statement;
};

Removal dropping(const QString& type, const QString& name) {
    const int order = is_trigger(type) ? 0 : type == QLatin1String("view") ? 1 : 2;
    return {order, QStringLiteral("DROP %1 %2;").arg(type.toUpper(), name_in_statement(name))};
}

}  // namespace

QString removal_advice(const SchemaMismatch& e, const QString& where) {
    if (e.removal().isEmpty()) return {};
    QString remade;
    if (!e.remade().isEmpty())
        remade = QStringLiteral("；删除后，本程序在打开数据库时按本系统的定义重新建立%1").arg(e.remade().join(QStringLiteral("、")));
    return QStringLiteral("请让数据库管理员在%1中执行 %2 删除上述内容（本程序不会自行删除%3）")
        .arg(where, e.removal().join(QLatin1Char(' ')), remade);
}

QList<const SchemaObject*> judge_schema(const db::RawStatements& file) {
    // Objects without a statement are SQLite's own indexes of key and unique constraints, which
    // the tables' statements define.
    // The judgement is a function of these rows alone: a schema judged sound before (every window
    // opens the file anew) is not split into tokens again.
    QCryptographicHash digest(QCryptographicHash::Sha256);
    QList<std::array<QByteArray, 3>> rows;
    file.each_row(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid"), {},
                  [&](sqlite3_stmt* statement) {
                      std::array<QByteArray, 3>& row = rows.emplace_back();
                      for (int column = 0; column < 3; ++column) {
                          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
                          row[std::size_t(column)] = QByteArray(text, sqlite3_column_bytes(statement, column));
                          digest.addData(row[std::size_t(column)]);
                          digest.addData(QByteArrayView("\0", 1));
                      }
                  });
    const QByteArray key = digest.result();
    {
        const QMutexLocker lock(&judged_mutex());
        if (const auto it = judged().constFind(key); it != judged().constEnd()) return *it;
    }
    QList<FileObject> found;
    for (const std::array<QByteArray, 3>& row : rows) {
        const QString name = QString::fromUtf8(row[1]);
        FileObject o{QString::fromUtf8(row[0]), name, db::folded_name(name), sql_tokens(QString::fromUtf8(row[2]))};
        // The deletion log's triggers and index are the program's own, made as it opens a file.
        if (db::is_deletion_log_object(o.type, o.name)) continue;
        const std::optional<Created> created = created_by(o.tokens);
        // SQLite writes the type and name of what each statement makes beside it; a file whose
        // columns say otherwise was not written by SQLite's own statements.
        if (!created || created->type != o.type || created->name != o.key)
            throw SchemaMismatch(QStringLiteral("%1 %2 的定义与其名称不符").arg(kind_name(o.type), o.name));
        found.append(o);
    }

    QList<const SchemaObject*> missing;
    QStringList tables_missing;
    int tables_held = 0;
    std::optional<QString> first_difference;
    // What can be taken away again, said and how: columns added to the program's tables, the
    // program's indexes, views and triggers defined otherwise (made again once they are gone).
    QList<Removal> removals;
    QStringList added_said;
    QStringList redefined_said;
    QStringList remade;
    for (const SchemaObject& wanted : schema_objects()) {
        const QStringList& wanted_tokens = schema_tokens()[&wanted];
        const bool table = wanted.type == QLatin1String("table");
        const auto have = std::find_if(found.cbegin(), found.cend(), [&](const FileObject& o) { return same_space(o, wanted); });
        if (have == found.cend()) {
            missing.append(&wanted);
            if (table && !is_working_table(wanted.name)) tables_missing << wanted.name;
            continue;
        }
        if (have->type == wanted.type && have->tokens == wanted_tokens) {
            if (table) ++tables_held;
            continue;
        }
        if (table) {
            if (const std::optional<QStringList> added = added_columns(file, *have, wanted, wanted_tokens)) {
                ++tables_held;
                added_said << QStringLiteral("表 %1 有本系统没有的列 %2").arg(wanted.name, added->join(QStringLiteral("、")));
                for (const QString& column : *added)
                    removals.append({3, QStringLiteral("ALTER TABLE %1 DROP COLUMN %2;")
                                            .arg(name_in_statement(have->name), name_in_statement(column))});
                continue;
            }
            if (!first_difference) first_difference = table_differs(file, *have, wanted);
            continue;
        }
        redefined_said << QStringLiteral("%1 %2 的定义与本系统不同").arg(kind_name(wanted.type), wanted.name);
        removals.append(dropping(have->type, have->name));
        remade << QStringLiteral("%1 %2").arg(kind_name(wanted.type), wanted.name);
    }
    // A table the program reads defined otherwise: another program's, or one changed by hand.
    if (first_difference) throw SchemaMismatch(*first_difference);
    if (!tables_missing.isEmpty()) {
        if (tables_held == 0) throw SchemaMismatch(QStringLiteral("其中没有本程序的数据表"));
        throw SchemaMismatch(QStringLiteral("缺少表 %1").arg(tables_missing.join(QStringLiteral("、"))), tables_missing);
    }
    // Indexes, views and triggers of the administrator's own act on the program's statements.
    QStringList foreign;
    for (const FileObject& o : found) {
        if (o.type == QLatin1String("table")) continue;
        const bool ours = std::any_of(schema_objects().begin(), schema_objects().end(),
                                      [&](const SchemaObject& w) { return same_space(o, w); });
        if (ours) continue;
        foreign << QStringLiteral("%1 %2").arg(kind_name(o.type), o.name);
        removals.append(dropping(o.type, o.name));
    }
    if (!removals.isEmpty()) {
        QStringList said;
        if (!foreign.isEmpty()) said << QStringLiteral("含有本系统没有的%1").arg(foreign.join(QStringLiteral("、")));
        said << added_said << redefined_said;
        std::stable_sort(removals.begin(), removals.end(), [](const Removal& a, const Removal& b) { return a.order < b.order; });
        QStringList statements;
        for (const Removal& r : removals) statements << r.statement;
        throw SchemaMismatch(said.join(QStringLiteral("，")), {}, statements, remade);
    }
    const QMutexLocker lock(&judged_mutex());
    judged().insert(key, missing);
    return missing;
}

namespace {

// Makes wanted in file, in the caller's write transaction, unless it is there (another station
// made it meanwhile): true where it made it.
bool make_if_missing(const db::RawStatements& file, const SchemaObject& wanted) {
    const bool there = file.value_or_nothing(QStringLiteral("SELECT 1 FROM sqlite_master WHERE (type = 'trigger') = ? "
                                                            "AND name = ? COLLATE NOCASE"),
                                             {int(is_trigger(wanted.type)), wanted.name})
                           .isValid();
    if (there) return false;
    try {
        file.exec(wanted.sql);
    } catch (const db::DbError& e) {
        if (e.busy() || e.write_failed() || e.not_permitted()) throw;
        throw SchemaMismatch(QStringLiteral("不能建立%1 %2：%3").arg(kind_name(wanted.type), wanted.name, e.driver_text()));
    }
    return true;
}

}  // namespace

void bring_forward(const db::RawStatements& file, db::Sharing sharing) {
    const QList<const SchemaObject*> missing = judge_schema(file);
    if (missing.isEmpty()) return;
    // The rows an index is built from are read before the lock, so that under it the sort and
    // the writing are left.
    for (const SchemaObject* wanted : missing)
        if (wanted->type == QLatin1String("index"))
            file.each_row(QStringLiteral("SELECT * FROM %1").arg(db::quoted_name(wanted->table)), {}, [](sqlite3_stmt*) {});
    // Made a few at a time in the program's database, each under the write lock, so that no
    // station waits long for it. The
    // working tables come first, in one transaction, and the sources are set down to be compared
    // whole with the notes of numbers made: a copy never reads the notes of a file without
    // knowing which sheets were never noted.
    std::vector<std::function<void()>> steps;
    steps.push_back([&file, &missing] {
        bool notes_made = false;
        for (const SchemaObject* wanted : missing)
            if (wanted->type == QLatin1String("table") && make_if_missing(file, *wanted))
                notes_made = notes_made || db::same_sql_name(wanted->name, kCopyNotes);
        if (notes_made) sweep_every_source(file);
    });
    for (const SchemaObject* wanted : missing)
        if (wanted->type != QLatin1String("table")) steps.push_back([&file, wanted] { make_if_missing(file, *wanted); });
    file.in_write_transactions(steps, sharing);
}

namespace {

// The opening's words for a file whose schema is not the program's.
db::DbError refused_schema(const SchemaMismatch& e, const QString& path, const QString& doing) {
    if (!e.missing().isEmpty()) return db::tables_missing(path, doing, e.missing()).as_opening_refusal();
    return db::not_the_programs(path, doing, e.why(), QStringLiteral("schema differs: %1").arg(e.why()),
                                removal_advice(e, QStringLiteral("该数据库")))
        .as_opening_refusal();
}

}  // namespace

db::ContentsCheck program_contents(const QString& path) {
    const auto refusing = [path](const db::RawStatements& file, void (*step)(const db::RawStatements&)) {
        try {
            step(file);
        } catch (const SchemaMismatch& e) {
            throw refused_schema(e, path, file.doing());
        }
    };
    return {[refusing](const db::RawStatements& file) { refusing(file, [](const db::RawStatements& f) { judge_schema(f); }); },
            [refusing](const db::RawStatements& file) {
                refusing(file, [](const db::RawStatements& f) { bring_forward(f, db::Sharing::Stations); });
            }};
}

void check_against_schema(RawDatabase& copy) {
    // The deletion log's triggers and index are not trusted as the file has them: they go, and
    // the program makes them afresh when it opens the file (db::keep_deletion_log).
    for (const QVariantList& row :
         copy.rows(QStringLiteral("SELECT type, name FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid"))) {
        const QString type = row.value(0).toString();
        const QString name = row.value(1).toString();
        if (db::is_deletion_log_object(type, name))
            copy.exec(QStringLiteral("DROP %1 %2").arg(is_trigger(type) ? QStringLiteral("TRIGGER") : QStringLiteral("INDEX"),
                                                       db::quoted_name(name)));
    }
    bring_forward(copy, db::Sharing::Alone);
}

}  // namespace vellidor

#include "platform/db/deletion_log.h"

#include "platform/db/raw_database.h"
#include "platform/db/table_name.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <vector>
#include <sqlite3.h>

namespace vellidor::db {

namespace {

const QString kDoing = QStringLiteral("建立删除记录");

// Working notes of the program's own statements (the numbers held by sheets being entered, the
// numbers and the sources the consolidated copy has still to take): no record set reads them, and
// every saved sheet writes and deletes them, so logging them would only grow the file.
const QStringList kUnloggedTables{QStringLiteral("sys_jydh_hold"), QStringLiteral("consolidation_pending"),
                                  QStringLiteral("consolidation_sweep")};

// A sequence this close to SQLite's last cannot go on growing: such a log is made afresh.
constexpr qint64 kLastUsableSequence = qint64(1) << 62;

// The entry that stands for every row of every table: no table is logged under an empty name.
const QString kReplacedTable = QString();

QString log_name() { return QString::fromLatin1(kDeletionLog); }
QString trigger_of(const QString& table) { return table + QStringLiteral("__row_deleted"); }

// The statements as SQLite keeps them in the catalogue (it drops IF NOT EXISTS), so a log or
// trigger of the program's is told by its text alone.
QString log_sql() {
    return QStringLiteral("CREATE TABLE %1 (seq INTEGER PRIMARY KEY AUTOINCREMENT, tbl TEXT NOT NULL, "
                          "row_id INTEGER NOT NULL)")
        .arg(quoted_name(log_name()));
}
// Whether a catalogue's statement of the table under the log's name is the program's log: the one
// test of it, wherever the program asks.
bool is_program_log(const QVariant& catalogue_sql) { return catalogue_sql.toString() == log_sql(); }
QString log_catalogue_query() {
    return QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = %1").arg(sql_literal(log_name()));
}
QString index_name() { return log_name() + QStringLiteral("_row"); }
QString index_sql() {
    return QStringLiteral("CREATE INDEX %1 ON %2 (tbl, row_id, seq)").arg(quoted_name(index_name()), quoted_name(log_name()));
}
QString trigger_sql(const QString& table) {
    return QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN INSERT INTO %3 (tbl, row_id) VALUES (%4, "
                          "OLD.rowid); END")
        .arg(quoted_name(trigger_of(table)), quoted_name(table), quoted_name(log_name()), sql_literal(logged_table_name(table)));
}

struct CatalogueEntry {
    QString type;
    QString name;
    QString table;
    QString sql;
};

QList<CatalogueEntry> catalogue(const RawStatements& s) {
    QList<CatalogueEntry> entries;
    for (const QVariantList& row : s.rows(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master")))
        entries.append({row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                        row.value(3).toString()});
    return entries;
}

// Only tables a record set can name are logged: a plain name (db::TableName), a table of rows
// (not a virtual one, nor one without rowids), not SQLite's own, not the log, not a working note.
bool is_logged(const CatalogueEntry& t) {
    if (t.type != QLatin1String("table") || !TableName::is_plain(t.name)) return false;
    const QString key = folded_name(t.name);
    if (key.startsWith(QLatin1String("sqlite_")) || key == log_name()) return false;
    for (const QString& unlogged : kUnloggedTables)
        if (key == unlogged) return false;
    // A virtual table takes no trigger, and a table without rowids has none to log.
    static const QRegularExpression without_rowid(QStringLiteral(R"(\bWITHOUT\s+ROWID\b)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    return !t.sql.trimmed().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive) &&
           !without_rowid.match(t.sql).hasMatch();
}

// A sequence the log can go on from: a whole number below the end. SQLite reads a value of
// another kind in sqlite_sequence as a number all the same (a real or a text as large as its
// largest, and the next deletion then fails as a full disk).
bool usable_sequence(const QVariant& v) {
    return v.typeId() == QMetaType::LongLong && v.toLongLong() < kLastUsableSequence;
}

// The file's clock where a log of whatever definition gives one the log can go on from; else 0.
qint64 clock_or_nothing(const RawStatements& s) {
    const QVariant clock = s.value_or_nothing(QStringLiteral("SELECT ") + deletion_log_clock_sql());
    return usable_sequence(clock) ? clock.toLongLong() : 0;
}

// Whether the program's log can go on logging: SQLite goes on from the larger of its highest entry
// and its row in sqlite_sequence (by the log's exact name), so each must be usable where it is set.
bool sequence_goes_on(const RawStatements& s) {
    QList<QVariantList> values;
    try {
        values = s.rows(QStringLiteral("SELECT MAX(seq) FROM %1").arg(quoted_name(log_name())));
        if (!s.rows(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_sequence'")).isEmpty())
            values += s.rows(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {log_name()});
    } catch (const DbError& e) {
        if (e.busy()) throw;
        return false;  // a log that cannot be read is made afresh
    }
    return std::all_of(values.begin(), values.end(), [](const QVariantList& row) {
        const QVariant& v = row.value(0);
        return !v.isValid() || usable_sequence(v);
    });
}

// What the file lacks of the program's log, read from its catalogue in one statement.
struct Lacking {
    bool log = false;           // no log of the program's (none, or one of another definition)
    bool foreign_log = false;   // a table or view under the log's name that is not the program's
    QString foreign_type;
    QString foreign_name;
    bool index = false;
    QStringList triggers;       // logged tables whose trigger is missing or not the program's
    QStringList foreign_triggers;  // of these, those whose trigger is there and not the program's
    QStringList stray;          // triggers of the log's kind on tables that are not logged
    bool unlogged_entries = false;
    bool nothing() const { return !log && !index && triggers.isEmpty() && stray.isEmpty(); }
};

Lacking what_lacks(const RawStatements& s) {
    const QList<CatalogueEntry> entries = catalogue(s);
    Lacking lacking;
    QHash<QString, const CatalogueEntry*> triggers;  // by name as SQLite matches it
    bool have_log = false;
    bool have_index = false;
    for (const CatalogueEntry& e : entries) {
        const QString key = folded_name(e.name);
        if (e.type == QLatin1String("trigger")) {
            triggers.insert(key, &e);
        } else if (key == log_name() && (e.type == QLatin1String("table") || e.type == QLatin1String("view"))) {
            if (e.type == QLatin1String("table") && is_program_log(e.sql)) {
                have_log = true;
            } else {
                lacking.foreign_log = true;
                lacking.foreign_type = e.type;
                lacking.foreign_name = e.name;
            }
        } else if (e.type == QLatin1String("index") && key == index_name()) {
            have_index = e.sql == index_sql();
        }
    }
    if (have_log && !sequence_goes_on(s)) {
        have_log = false;
        lacking.foreign_log = true;
        lacking.foreign_type = QStringLiteral("table");
        lacking.foreign_name = log_name();
    }
    lacking.log = !have_log;
    lacking.index = !have_log || !have_index;
    for (const CatalogueEntry& e : entries) {
        if (e.type != QLatin1String("table")) continue;
        const CatalogueEntry* trigger = triggers.value(folded_name(trigger_of(e.name)));
        if (is_logged(e)) {
            if (!have_log || !trigger || trigger->sql != trigger_sql(e.name)) lacking.triggers << e.name;
            if (trigger && trigger->sql != trigger_sql(e.name)) lacking.foreign_triggers << e.name;
        } else if (trigger && folded_name(trigger->table) == folded_name(e.name)) {
            lacking.stray << trigger->name;
            if (kUnloggedTables.contains(folded_name(e.name))) lacking.unlogged_entries = true;
        }
    }
    return lacking;
}

// Brings the file's log, its index and what stands in their way to the program's own inside the
// caller's transaction, and takes away every trigger of the log's name that is not the program's
// (on any table, a table's own included, remade by make_trigger), so that none acts meanwhile.
void make_log_within(const RawStatements& s, const Lacking& lacking) {
    const QString log = quoted_name(log_name());
    if (lacking.log) {
        // Rows read under a log whose history goes no further are held to exactly what they were
        // read as by the entry saying the file was replaced, above every clock read under it.
        // (Rows read with no log of the program's count as read before every entry.)
        qint64 went_on_to = 0;
        if (lacking.foreign_log) {
            went_on_to = clock_or_nothing(s);
            s.exec(QStringLiteral("DROP %1 %2")
                       .arg(lacking.foreign_type == QLatin1String("view") ? QStringLiteral("VIEW") : QStringLiteral("TABLE"),
                            quoted_name(lacking.foreign_name)));
            if (s.value_or_nothing(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'")).isValid())
                s.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = %1 COLLATE NOCASE").arg(sql_literal(log_name())));
        }
        s.exec(log_sql());
        if (lacking.foreign_log)
            s.exec(QStringLiteral("INSERT INTO %1 (seq, tbl, row_id) VALUES (?, ?, 0)").arg(log),
                   {qint64(went_on_to + 1), kReplacedTable});
    }
    if (lacking.index) {
        s.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoted_name(index_name())));
        s.exec(index_sql());
    }
    for (const QString& trigger : lacking.stray) s.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quoted_name(trigger)));
    for (const QString& table : lacking.foreign_triggers)
        s.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quoted_name(trigger_of(table))));
    if (lacking.unlogged_entries)
        for (const QString& table : kUnloggedTables)
            s.exec(QStringLiteral("DELETE FROM %1 WHERE tbl = ?").arg(log), {table});
}

// Makes the program's trigger of table inside the caller's transaction, unless it is there (made
// meanwhile by another station): true where the trigger made logs the table under another
// spelling than the table's own.
bool make_trigger(const RawStatements& s, const QString& table) {
    const QVariant there = s.value_or_nothing(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ? COLLATE NOCASE"), {trigger_of(table)});
    if (there.isValid() && there.toString() == trigger_sql(table)) return false;
    // One savepoint a table: a table that cannot take a trigger (a virtual table's shadow, say)
    // keeps none, and every other table still logs.
    bool made = false;
    s.exec(QStringLiteral("SAVEPOINT one_trigger"));
    try {
        s.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quoted_name(trigger_of(table))));
        s.exec(trigger_sql(table));
        made = true;
    } catch (const DbError& e) {
        if (e.busy() || e.write_failed()) throw;
        s.exec(QStringLiteral("ROLLBACK TO one_trigger"));
    }
    s.exec(QStringLiteral("RELEASE one_trigger"));
    return made && table != logged_table_name(table);
}

// Brings the file's log to the program's own, in short write transactions where other stations
// may wait, so that none waits for it longer than for another's 确认: the log with its index
// first, what stands in their way and every trigger of another definition taken away with them,
// then the triggers a few at a time. Each step reads under the write lock what it is to make:
// another station may have made the log since the look before it, and logged deletions in it,
// which a repair decided before would drop.
void make(sqlite3* handle, Sharing sharing) {
    const RawStatements s(handle, kDoing);
    const Lacking planned = what_lacks(s);
    bool log_made = false;
    bool renamed = false;
    std::vector<std::function<void()>> steps;
    steps.push_back([&] {
        const Lacking lacking = what_lacks(s);
        log_made = lacking.log;
        make_log_within(s, lacking);
    });
    for (const QString& table : planned.triggers) steps.push_back([&s, &renamed, table] { renamed = make_trigger(s, table) || renamed; });
    // Entries a remade trigger logged under a name in capitals belong to the table it logs now.
    steps.push_back([&] {
        if (renamed && !log_made)
            s.exec(QStringLiteral("UPDATE %1 SET tbl = lower(tbl) WHERE tbl <> lower(tbl)").arg(quoted_name(log_name())));
    });
    s.in_write_transactions(steps, sharing);
}

// The schema version at which each file was last found with its log whole, by path: a file whose
// schema has not changed since needs no look at its catalogue. SQLite raises a file's schema
// version at every change of its schema, and a page copy into it (a restore) raises it too.
QMutex& checked_mutex() {
    static QMutex m;
    return m;
}
QHash<QString, qint64>& checked_versions() {
    static QHash<QString, qint64> versions;
    return versions;
}

}  // namespace

QString logged_table_name(const QString& table) { return folded_name(table); }

bool is_deletion_log_object(const QString& type, const QString& name) {
    if (type == QLatin1String("trigger")) return name.endsWith(QStringLiteral("__row_deleted"), Qt::CaseInsensitive);
    return type == QLatin1String("index") && name.compare(index_name(), Qt::CaseInsensitive) == 0;
}

bool has_deletion_log(sqlite3* handle) {
    return handle && is_program_log(RawStatements(handle, QStringLiteral("读取删除记录")).rows(log_catalogue_query()).value(0).value(0));
}

bool logs_deletions_of(sqlite3* handle, const QString& table) {
    if (!handle || !TableName::is_plain(table)) return false;
    // The log and the table's trigger read in one statement, from one state of the catalogue; the
    // trigger as the file spells its table.
    const QVariantList found = RawStatements(handle, QStringLiteral("读取删除记录"))
                                   .rows(QStringLiteral("SELECT (%1), tbl_name, sql FROM sqlite_master WHERE type = 'trigger' "
                                                        "AND name = ? COLLATE NOCASE")
                                             .arg(log_catalogue_query()),
                                         {trigger_of(table)})
                                   .value(0);
    return is_program_log(found.value(0)) && same_sql_name(found.value(1).toString(), table) &&
           found.value(2).toString() == trigger_sql(found.value(1).toString());
}

void make_deletion_log(sqlite3* handle, Sharing sharing) {
    // Looked at first without the lock: a file whose log is whole is not held up.
    if (!what_lacks(RawStatements(handle, kDoing)).nothing()) make(handle, sharing);
}

void keep_deletion_log(sqlite3* handle, const QString& file) {
    if (!handle) return;
    const RawStatements s(handle, kDoing);
    // A file put in place of another under the same name keeps no log by chance: one without the
    // log's table is looked at whatever its version.
    const QVariantList head = s.rows(QStringLiteral("SELECT (SELECT schema_version FROM pragma_schema_version), "
                                                    "EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = %1)")
                                         .arg(sql_literal(log_name())))
                                  .value(0);
    {
        const QMutexLocker lock(&checked_mutex());
        if (head.value(1).toBool() && checked_versions().value(file, -1) == head.value(0).toLongLong()) return;
    }
    qint64 now = head.value(0).toLongLong();
    if (!what_lacks(s).nothing()) {
        try {
            make(handle, Sharing::Stations);
        } catch (const DbError& e) {
            // A disk that refuses the write is told: no save could land on it either.
            if (e.write_failed()) throw;
            // A file that cannot be written now is read without the whole log: the next open makes
            // what is still lacking.
            return;
        }
        now = s.rows(QStringLiteral("PRAGMA schema_version")).value(0).value(0).toLongLong();
    }
    const QMutexLocker lock(&checked_mutex());
    checked_versions().insert(file, now);
}

qint64 deletion_log_clock(sqlite3* handle) {
    const RawStatements s(handle, QStringLiteral("读取删除记录"));
    if (!is_program_log(s.rows(log_catalogue_query()).value(0).value(0))) return 0;
    return s.rows(QStringLiteral("SELECT ") + deletion_log_clock_sql()).value(0).value(0).toLongLong();
}

void mark_file_replaced(sqlite3* handle, qint64 above) {
    make_deletion_log(handle);
    const RawStatements s(handle, kDoing);
    const QString log = quoted_name(log_name());
    s.in_write_transaction([&] {
        // A clock at the end of the sequence cannot be gone above; the file's clock then stands
        // behind it, which holds the rows read to exactly what they were read as all the same.
        const qint64 from = std::max(above < kLastUsableSequence ? above : 0, clock_or_nothing(s));
        s.exec(QStringLiteral("DELETE FROM %1").arg(log));
        s.exec(QStringLiteral("INSERT INTO %1 (seq, tbl, row_id) VALUES (?, ?, 0)").arg(log),
               {qint64(from + 1), kReplacedTable});
    });
}

QString deletion_log_clock_sql() {
    return QStringLiteral("(SELECT COALESCE(MAX(seq), 0) FROM %1)").arg(quoted_name(log_name()));
}

QString file_replaced_sql() {
    return QStringLiteral("(SELECT COALESCE(MAX(seq), 0) FROM %1 WHERE tbl = %2 AND row_id = 0)")
        .arg(quoted_name(log_name()), sql_literal(kReplacedTable));
}

QString last_deletion_sql(const QString& rowid) {
    return QStringLiteral("(SELECT COALESCE(MAX(seq), 0) FROM %1 WHERE tbl = ? AND row_id = %2)")
        .arg(quoted_name(log_name()), rowid);
}

LoggedSince logged_since(sqlite3* handle, const QString& table, qint64 after) {
    LoggedSince logged;
    // By the sequence (the log's row key), not the table's index: the entries since a recent read
    // are few, those of a table over the years many.
    RawStatements(handle, QStringLiteral("读取删除记录"))
        .each_row(QStringLiteral("SELECT tbl = %2, row_id, MAX(seq) FROM %1 WHERE seq > ? AND +tbl IN (?, %2) GROUP BY 1, 2")
                      .arg(quoted_name(log_name()), sql_literal(kReplacedTable)),
                  {after, logged_table_name(table)}, [&logged](sqlite3_stmt* row) {
                      const qint64 seq = sqlite3_column_int64(row, 2);
                      if (sqlite3_column_int(row, 0) != 0) logged.replaced = std::max(logged.replaced, seq);
                      else logged.deleted.insert(sqlite3_column_int64(row, 1), seq);
                  });
    return logged;
}

}  // namespace vellidor::db

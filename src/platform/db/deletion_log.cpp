#include "platform/db/deletion_log.h"

#include "platform/db/connection.h"
#include "platform/db/raw_database.h"
#include "platform/db/table_name.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <QVariant>
#include <sqlite3.h>

namespace vellidor::db {

namespace {

const QString kDoing = QStringLiteral("建立删除记录");

// Working notes of the program's own statements (the numbers held by sheets being entered, the
// numbers the consolidated copy has still to take): no record set reads them, and every saved
// sheet writes and deletes them, so logging them would only grow the file.
const QStringList kUnloggedTables{QStringLiteral("sys_jydh_hold"), QStringLiteral("consolidation_pending")};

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

// The highest sequence a log of whatever definition holds, where it can be read and goes on.
qint64 readable_sequence(const RawStatements& s) {
    qint64 highest = 0;
    for (const QString& sql :
         {QStringLiteral("SELECT MAX(seq) FROM %1").arg(quoted_name(log_name())),
          QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = %1 COLLATE NOCASE").arg(sql_literal(log_name()))}) {
        const QVariant v = s.value_or_nothing(sql);
        if (v.typeId() == QMetaType::LongLong && v.toLongLong() < kLastUsableSequence)
            highest = std::max(highest, v.toLongLong());
    }
    return highest;
}

// What the file lacks of the program's log, read from its catalogue in one statement.
struct Lacking {
    bool log = false;           // no log of the program's (none, or one of another definition)
    bool foreign_log = false;   // a table or view under the log's name that is not the program's
    QString foreign_type;
    QString foreign_name;
    bool index = false;
    QStringList triggers;       // logged tables whose trigger is missing or not the program's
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
            if (e.type == QLatin1String("table") && e.sql == log_sql()) {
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
    if (have_log) {
        const QVariant sequence = s.value_or_nothing(
            QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = %1").arg(sql_literal(log_name())));
        if (sequence.isValid() && sequence.toLongLong() >= kLastUsableSequence) {
            have_log = false;
            lacking.foreign_log = true;
            lacking.foreign_type = QStringLiteral("table");
            lacking.foreign_name = log_name();
        }
    }
    lacking.log = !have_log;
    lacking.index = !have_log || !have_index;
    for (const CatalogueEntry& e : entries) {
        if (e.type != QLatin1String("table")) continue;
        const CatalogueEntry* trigger = triggers.value(folded_name(trigger_of(e.name)));
        if (is_logged(e)) {
            if (!have_log || !trigger || trigger->sql != trigger_sql(e.name)) lacking.triggers << e.name;
        } else if (trigger && folded_name(trigger->table) == folded_name(e.name)) {
            lacking.stray << trigger->name;
            if (kUnloggedTables.contains(folded_name(e.name))) lacking.unlogged_entries = true;
        }
    }
    return lacking;
}

// Brings the file's log to the program's own inside the caller's transaction.
void make_within(const RawStatements& s, const Lacking& lacking) {
    const QString log = quoted_name(log_name());
    if (lacking.log) {
        qint64 went_on_to = 0;
        if (lacking.foreign_log) {
            // Its history cannot be read as the program's: what was read under it is held to what
            // it was read as (the entry that says so, above every sequence it gave).
            went_on_to = readable_sequence(s);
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
    if (lacking.unlogged_entries)
        for (const QString& table : kUnloggedTables)
            s.exec(QStringLiteral("DELETE FROM %1 WHERE tbl = ?").arg(log), {table});
    bool renamed = false;
    for (const QString& table : lacking.triggers) {
        // One savepoint a table: a table that cannot take a trigger (a virtual table's shadow,
        // say) keeps none, and every other table still logs.
        s.exec(QStringLiteral("SAVEPOINT one_trigger"));
        try {
            s.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quoted_name(trigger_of(table))));
            s.exec(trigger_sql(table));
            renamed = renamed || table != logged_table_name(table);
        } catch (const DbError& e) {
            if (e.busy() || e.write_failed()) throw;
            s.exec(QStringLiteral("ROLLBACK TO one_trigger"));
        }
        s.exec(QStringLiteral("RELEASE one_trigger"));
    }
    // Entries a remade trigger logged under a name in capitals belong to the table it logs now.
    if (renamed && !lacking.log)
        s.exec(QStringLiteral("UPDATE %1 SET tbl = lower(tbl) WHERE tbl <> lower(tbl)").arg(log));
}

void make(sqlite3* handle, const Lacking& lacking) {
    const RawStatements s(handle, kDoing);
    s.exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        make_within(s, lacking);
        s.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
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

bool has_deletion_log(Connection& conn) { return conn.table_exists(log_name()); }

void make_deletion_log(sqlite3* handle) {
    const RawStatements s(handle, kDoing);
    const Lacking lacking = what_lacks(s);
    if (!lacking.nothing()) make(handle, lacking);
}

void keep_deletion_log(Connection& conn) {
    sqlite3* handle = handle_of(conn.database());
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
        if (head.value(1).toBool() && checked_versions().value(conn.path(), -1) == head.value(0).toLongLong()) return;
    }
    const Lacking lacking = what_lacks(s);
    qint64 now = head.value(0).toLongLong();
    if (!lacking.nothing()) {
        try {
            make(handle, lacking);
        } catch (const DbError&) {
            // A file that cannot be written now is read as it is, its rows known by what they
            // hold: the next open makes what is missing. Nothing of it was made.
            return;
        }
        now = s.rows(QStringLiteral("PRAGMA schema_version")).value(0).value(0).toLongLong();
    }
    const QMutexLocker lock(&checked_mutex());
    checked_versions().insert(conn.path(), now);
}

qint64 deletion_log_clock(sqlite3* handle) {
    const RawStatements s(handle, kDoing);
    const QVariant own = s.value_or_nothing(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = %1")
                                                .arg(sql_literal(log_name())));
    if (own.toString() != log_sql()) return 0;
    return readable_sequence(s);
}

void mark_file_replaced(sqlite3* handle, qint64 above) {
    make_deletion_log(handle);
    const RawStatements s(handle, kDoing);
    const QString log = quoted_name(log_name());
    s.exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        const qint64 own = readable_sequence(s);
        s.exec(QStringLiteral("DELETE FROM %1").arg(log));
        s.exec(QStringLiteral("INSERT INTO %1 (seq, tbl, row_id) VALUES (?, ?, 0)").arg(log),
               {qint64(std::max(above, own) + 1), kReplacedTable});
        s.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

}  // namespace vellidor::db

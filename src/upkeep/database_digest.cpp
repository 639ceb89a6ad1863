/*
 * Reduces a database to one SHA-256 value by streaming names and rows into a single hash. Both
 * digests pass their rows through add_rows, one taking its tables from the file's own catalogue,
 * the other from schema_tables(). Since the hash depends on order, each query sorts its rows.
 */
#include "upkeep/database_digest.h"

#include "common/database_creation.h"
#include "platform/db/raw_database.h"

#include <QCryptographicHash>
#include <sqlite3.h>

namespace vellidor::upkeep {

using db::RawStatements;

namespace {

// Adds every row the statement gives to hash, each value with its type.
void add_rows(QCryptographicHash& hash, const RawStatements& db, const QString& sql) {
    db.each_row(sql, {}, [&](sqlite3_stmt* stmt) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            // Read before sqlite3_column_blob, which may convert the value and leave its type
            // undefined.
            const char type = char(sqlite3_column_type(stmt, c));
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, c));
            const int size = sqlite3_column_bytes(stmt, c);
            hash.addData(QByteArrayView(&type, 1));
            // The length keeps neighbouring values apart: "ab", "c" adds 2:ab and 1:c, while "a",
            // "bc" adds 1:a and 2:bc.
            hash.addData(QByteArray::number(size) + ':');
            if (bytes) hash.addData(QByteArrayView(bytes, size));
        }
        hash.addData(QByteArrayView("\n", 1));
    });
}

}  // namespace

QByteArray contents_digest(const RawStatements& db) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    add_rows(hash, db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"));
    for (const QString& table :
         db.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"))) {
        // Names come from the file's own catalogue.
        hash.addData(table.toUtf8());
        // The rowid sets the order but is not itself hashed, unless a column holds it.
        add_rows(hash, db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(db::quoted_name(table)));
    }
    return hash.result();
}

QByteArray rows_by_rowid_digest(const RawStatements& db) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const SchemaTable& table : schema_tables()) {
        hash.addData(table.name.toUtf8());
        add_rows(hash, db, QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(db::quoted_name(table.name)));
    }
    return hash.result();
}

}  // namespace vellidor::upkeep

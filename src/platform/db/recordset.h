#pragma once

#include "platform/db/connection.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace vellidor::db {

// A client-side static snapshot of one query, with the cursor behaviour the windows rely on:
// a known row count, before-first / after-last states, moves, bookmarks, forward find, field
// access by name in any letter case, and rows changed or added in memory that are written to
// their table as soon as the position leaves them (or on update / update_batch).
//
// A query over a single table (no join, grouping or DISTINCT) is updatable: its rows carry
// their rowid, so writes find their row even when the query selects no key. Other queries are
// read-only.
//
// Deleting removes the row from the table at once; like the original cursor, the position then
// rests on the gap it left until the next move, so "delete, move next" lands on the row after it.
class Recordset : public QObject {
    Q_OBJECT
public:
    explicit Recordset(Connection& conn, QObject* parent = nullptr);

    void open(const QString& sql, const QVariantList& params = {});  // throws DbError
    void requery();  // re-reads the rows; keeps the current row when it still exists
    void close();
    bool is_open() const { return open_; }
    const QString& sql() const { return sql_; }
    const QVariantList& params() const { return params_; }

    int record_count() const { return rows_.size(); }
    int field_count() const { return fields_.size(); }
    const QStringList& field_names() const { return fields_; }
    int field_index(const QString& name) const;  // -1 when absent

    bool bof() const;
    bool eof() const;
    // Index of the current row; -1 before the first, record_count() after the last.
    int position() const { return pos_; }
    bool has_current() const { return !on_gap_ && pos_ >= 0 && pos_ < rows_.size(); }

    // Moves write the row being left when it has a pending change (they may throw DbError).
    void move_first();
    void move_last();
    void move_next();
    void move_previous();
    void move_to(int row);

    // Fields of the current row; reading with no current row gives an invalid value,
    // writing throws.
    QVariant value(const QString& field) const;
    QString text(const QString& field) const { return value(field).toString(); }
    void set_value(const QString& field, const QVariant& value);
    // Fields of any row, for views over the snapshot.
    QVariant value_at(int row, int column) const;
    void set_value_at(int row, int column, const QVariant& value);

    void add_new();            // appends an empty row and makes it current (written later)
    void delete_current();     // deletes the current row from its table at once
    void cancel_update();      // drops the current row's pending change; an added row goes
    void update();             // writes the current row when it is pending
    void update_batch();       // writes every pending row
    bool is_pending(int row) const;
    bool is_added(int row) const;
    bool has_pending() const;

    QVariant bookmark() const;                 // identity of the current row
    bool set_bookmark(const QVariant& mark);   // false (and no move) when the row is gone
    // Looks for the first row from the current one on whose field equals value (as text);
    // leaves the after-last state when none does.
    bool find(const QString& field, const QVariant& value);

    bool updatable() const { return !table_.isEmpty(); }
    const QString& base_table() const { return table_; }
    Connection& connection() const { return conn_; }

signals:
    // Sent before the current row is written, so bound editors can hand in what they hold.
    void about_to_write();
    void reset();                 // rows re-read or closed
    void current_changed(int row);
    void row_changed(int row);
    void row_inserted(int row);
    void row_removed(int row);

private:
    enum class State { Clean, Modified, Added };
    struct Row {
        QVector<QVariant> values;
        QVector<QVariant> original;
        QVariant rowid;
        State state = State::Clean;
        qint64 serial = 0;  // bookmark of rows without a rowid (read-only sets, added rows)
    };

    void load();
    void leave_current();
    void set_position(int pos, bool gap = false);
    void write_row(int row);
    QStringList writable_columns();
    void require_updatable(const char* what) const;

    Connection& conn_;
    QString sql_;
    QString run_sql_;
    QVariantList params_;
    QString table_;
    QStringList table_columns_;
    bool open_ = false;
    QStringList fields_;
    QHash<QString, int> index_;  // lower-cased name -> column
    QVector<Row> rows_;
    int pos_ = -1;
    bool on_gap_ = false;
    int before_add_ = -1;  // position to return to when an added row is cancelled
    qint64 next_serial_ = 1;
};

}  // namespace vellidor::db

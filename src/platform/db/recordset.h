#pragma once

#include "platform/db/bookmark.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

namespace vellidor::db {

// A client-side static snapshot of one query, with the cursor behaviour the windows rely on:
// a known row count, before-first / after-last states, moves, bookmarks, forward find, field
// access by name in any letter case, and rows changed or added in memory (pending) that are
// written to their table as soon as the position leaves them (or on update / update_batch).
//
// A query naming its table (db::Query::table) is updatable: its rows carry that table's rowid,
// so writes find their row even when the query selects no key, and only the fields that are
// the table's own columns are written, so a query joining other tables writes to the named one
// alone. A query naming no table is read-only: every change to its rows throws DbError.
//
// Batch mode (off by default) is for windows that save several rows as one unit, such as a
// sheet's header and its result rows: leaving a row does not write it, and deleting only takes
// the row out of the snapshot; every change stays pending until update_batch() writes them all
// in one transaction, or cancel_batch() drops them (deleted rows come back).
//
// Writes are optimistic, since another workstation may have changed the table since it was
// read. Whether a row is still the one read is decided by one rule, the rule of identity, which
// every write, delete, check and print asks; it is applied in one place (record_now and standing),
// with one comparison of a row with what was read (holds_as_read):
// - The row is gone where its table holds no row of its rowid (through the query; for a query
//   that is a search, Query::search, from the table alone, so a correction elsewhere that takes it
//   out of the search leaves it the row read), or where the file's deletion log (db/deletion_log.h)
//   logged a deletion of that rowid after the row was read: SQLite hands a deleted row's rowid to
//   the next new row, and only the log tells the row read from another record under it.
// - Where the log cannot tell (the file keeps none, the row was read before the log was made, or
//   the file was replaced since, a restore turning its clock back), the row is the one read only
//   while its table holds what was read, the query's marks aside, and is gone otherwise.
// - The row read stands as read while every column of the table that the query selects holds
//   what was read, the query's marks aside (Query::marks: a printed mark another station may set
//   meanwhile); otherwise it was changed elsewhere.
// A change or a delete is written only while the row stands as read; otherwise nothing is
// written, the write throws DbError ("记录已被其他用户修改或删除，已重新读取。"), and that row is
// read again: it leaves the snapshot when it is gone (a row whose delete was refused comes back);
// otherwise it shows what the table now holds, keeping what was typed into the columns the other
// station left alone, pending for the next write (a column both changed shows the other's). Every
// refusal and every check of a unit (take_changes_made_elsewhere) reads a row again this one way.
// A row of another record that took over its rowid is never shown in its place. The window's own
// statements on the table count as "someone else": requery after running them.
//
// Every write runs in a db::Transaction on the connection, joining the caller's when one is
// open. A write inside a transaction registers an undo with it: if the outermost transaction
// rolls back, what was written in it becomes pending again (an added row loses its rowid and
// is added again, a changed row is changed again against its original values, a row deleted at
// once comes back, a batch delete is pending again), so the snapshot never shows as saved what
// the database dropped, and saving again retries. A window saves as one unit by opening a
// Transaction on its shared connection, calling update_batch() on each recordset, committing.
//
// Deleting outside batch mode removes the row from the table at once. Either way the position
// then rests on the gap the row left until the next move: it reads as no row, and "delete,
// move next" lands on the row after it.
class Recordset : public QObject {
    Q_OBJECT
public:
    explicit Recordset(Connection& conn, QObject* parent = nullptr);

    // open() and requery() both first write everything pending (as update_batch does), so
    // nothing typed is lost; when that fails they throw and the snapshot stays as it was, its
    // changes still pending. To drop pending changes instead, call cancel_batch() first.
    void open(const Query& query);  // throws DbError
    // Re-reads the rows. The record shown stays current by its identity (the rule of identity,
    // never its position), wherever the query now puts it: the current row, or the row whose gap
    // the position rests on. Where that record is gone, no row is current (the after-last
    // state), never another in its place. With nothing current before, and on a query naming no
    // table, whose rows carry no identity, the first row is current.
    void requery();
    void close();    // drops the rows, pending changes included
    bool is_open() const { return open_; }
    const QString& sql() const { return sql_; }
    const QVariantList& params() const { return params_; }

    // Batch mode, see above. Switching it off writes nothing by itself: pending rows are
    // written as the position leaves them, batch deletes on the next update_batch().
    void set_batch_mode(bool on) { batch_ = on; }

    int record_count() const { return rows_.size(); }
    int field_count() const { return fields_.size(); }
    const QStringList& field_names() const { return fields_; }
    int field_index(const QString& name) const;  // -1 when absent
    // For a field that some sources lack: reading one that is absent is an error.
    bool has_field(const QString& name) const { return field_index(name) >= 0; }

    bool bof() const;
    bool eof() const;
    // Index of the current row; -1 before the first, record_count() after the last.
    int position() const { return pos_; }
    bool has_current() const { return !on_gap_ && pos_ >= 0 && pos_ < rows_.size(); }

    // Moves write the row being left when it has a pending change, except in batch mode (they
    // may throw DbError).
    void move_first();
    void move_last();
    void move_next();
    void move_previous();
    void move_to(int row);

    // Fields of the current row; reading with no current row (or nothing open) gives an invalid
    // value, writing throws. A field the query does not select throws DbError naming it and the
    // query, read or written, so a misspelt name never reads as an empty field.
    QVariant value(const QString& field) const;
    QString text(const QString& field) const { return value(field).toString(); }
    void set_value(const QString& field, const QVariant& value);
    // Fields of any row, for views over the snapshot.
    QVariant value_at(int row, int column) const;
    void set_value_at(int row, int column, const QVariant& value);

    void add_new();            // appends an empty row and makes it current (written later)
    // Deletes the current row from its table at once (in batch mode: on update_batch()).
    void delete_current();
    // Deletes the current row from its table at once, in batch mode too (a record deleted whole
    // from a list whose rows are otherwise saved together), in the caller's transaction when one
    // is open. Nothing else pending is written.
    void delete_current_now();
    void cancel_update();      // drops the current row's pending change; an added row goes
    void update();             // writes the current row when it is pending, in batch mode too
    // Writes everything pending (batch deletes first, then changed and added rows in their
    // order) in one transaction, the caller's when one is open: either all of it lands or, on
    // failure, none of it does and it is all pending again, except a row found changed by
    // someone else, which is read again.
    void update_batch();
    // Drops everything pending: changed rows get their original values back, added rows go,
    // batch-deleted rows come back where they were. The current row stays current; an added
    // current row gives way to the row that was current before it was added (else the last
    // row, else none), and the gap a batch delete left to the row that comes back. Sends
    // row_changed / row_removed / row_inserted for each row, then current_changed, so bound
    // boxes show the row as it stands.
    void cancel_batch();
    // Whether the query, run again now, gives the rows of the table that this snapshot read
    // (rows deleted in batch mode and not yet written count as read): none of them gone (by the
    // rule of identity, so a new row under a gone row's rowid is not one of them), none come in.
    // Added rows are not the table's yet and do not count. Throws.
    bool table_holds_rows_as_read();
    // The rows this snapshot read, as against what the table holds now: where another
    // connection changed a row (in any selected column), deleted it or added one to the query's
    // rows since, the table wins. A row changed elsewhere is read again as a refused write reads
    // it (what was typed into the columns the other left alone stays pending), a row deleted
    // elsewhere leaves the snapshot; a batch delete of such a row
    // is dropped, the row coming back as it now is when it is still there; a row come in is
    // inserted after the row read before it in the query's order. Every other row keeps what is
    // pending in it, added rows included. With current_only, the current row alone is compared
    // (a header among a day's list). A change elsewhere in one of the query's marks alone is taken
    // into the row without reading it again: the row keeps what is pending in its other fields.
    // Gives the rows read again, gone or come in, by bookmark: none when the table holds the
    // rows as read. For a unit saved as a whole, inside the transaction that writes it and
    // before anything is written; it writes nothing. Throws.
    QList<Bookmark> take_changes_made_elsewhere(bool current_only = false);
    // Every row becomes an added row holding what it now shows, to be inserted by the next
    // write, and deletes not yet written are dropped: for rows whose stored form is gone, or is
    // to be replaced whole. Nothing is sent: the rows show what they showed. Inside a
    // transaction that rolls back, each row is again the table's row it was read as, pending
    // against what it held when read, and deletes not yet written are pending again.
    void make_rows_new();
    // The rows as they were read (or last written), pending changes left out: changed rows with
    // their values as read, rows deleted in batch mode back where they were, added rows not at
    // all; the rows cancel_batch() would bring back, by field index.
    QVector<QVector<QVariant>> rows_as_read() const;
    bool is_pending(int row) const;
    bool is_added(int row) const;
    bool has_pending() const;  // any row changed or added, or a batch delete not yet written

    // Reads the current row again when it has nothing pending, so that what another connection
    // stored since shows; a row with a pending change is left as it is. A row gone (by the rule of
    // identity) leaves the snapshot, the position resting on its gap, so has_current() is then
    // false. True when the row changed or went: it then sends row_changed (or row_removed and
    // current_changed); a row read as it was sends nothing. Throws DbError.
    bool read_current_again();

    // How the table holds a row this snapshot read, by the rule of identity.
    enum class Standing {
        AsRead,   // the row read, holding what was read (its marks aside)
        Changed,  // the row read, changed elsewhere since
        Gone,     // deleted elsewhere, even where another row took over its rowid; or never stored
    };
    // The current row's standing, read from the table now; with stored, what the table holds in
    // it (empty when gone). Reads nothing else and changes nothing. Throws DbError.
    Standing current_standing(QVector<QVariant>* stored = nullptr);
    // The current row's field as the table holds it now, while the row is still the one read
    // (its printed mark, say); an invalid value when it is gone. Throws DbError.
    QVariant stored_value(const QString& field);
    // Whether a row is current and is still the record read, changed elsewhere or not (its
    // standing is not Gone): not gone, nor a row never stored. False with nothing open or no
    // current row. Throws DbError.
    bool current_is_the_record_read();
    // Writes value into field, one of the query's marks (a printed mark), of the row of mark alone,
    // in one statement, while the table holds that row as expected (by field index, as
    // current_standing gave it: what was printed), its marks aside. What is pending in the row, or
    // anywhere else, stays pending and unwritten; bound editors hand in what they hold first
    // (about_to_write), and the row then shows the mark. Otherwise nothing is written nor read
    // again, and DbError says the record was changed or deleted elsewhere. Throws DbError.
    void write_mark(const Bookmark& mark, const QString& field, const QVariant& value,
                    const QVector<QVariant>& expected);

    Bookmark bookmark() const;                // identity of the current row; none without one
    Bookmark bookmark_at(int row) const;      // identity of any row; none outside the rows
    bool set_bookmark(const Bookmark& mark);  // false (and no move) when the row is gone
    // The table's rowid of the current row, for statements about the row as stored; invalid for
    // a row not stored yet, with no current row, or on a query naming no table.
    QVariant rowid() const;
    // The row as it was read (or last written), by field index; nothing for a row not stored yet.
    std::optional<QVector<QVariant>> row_as_read(int row) const;
    // Looks for the first row from the current one on whose field equals value (as text);
    // leaves the after-last state when none does.
    bool find(const QString& field, const QVariant& value);

    bool updatable() const { return !table_.isEmpty(); }
    const TableName& table() const { return table_; }
    Connection& connection() const { return conn_; }

signals:
    // Sent before the current row is left or written, so bound editors can hand in what they hold.
    void about_to_write();
    void reset();                 // rows re-read or closed
    // The position moved, or the current row's values were replaced by the recordset itself
    // (read again after a conflict, a cancel_batch, an undo after a rollback).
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
        // The file's clock when the row was read or written: -1 where the file kept no log then,
        // which is before every entry of a log made later.
        qint64 read_at = 0;
        State state = State::Clean;
        // The row's bookmark.
        qint64 serial = 0;
    };
    struct Deleted {  // a batch delete not yet written
        Row row;
        int at = 0;  // where it was in the snapshot
    };

    // Stored rows known by their bookmarks, by rowid: the rows of this snapshot, or rows of the
    // table read through another query (their rowid, bookmark and clock alone).
    using Serials = QHash<qint64, Row>;
    // What the file holds now of the rows read, and what its log tells of them: all that the rule
    // of identity looks at.
    struct FileNow {
        QVector<qint64> order;                    // the rowids the query gives now, in its order
        QHash<qint64, QVector<QVariant>> values;  // what the table holds under each rowid read
        QHash<qint64, qint64> deleted;            // the last deletion logged of each rowid
        bool log = false;                         // the file keeps the log
        qint64 clock = 0;                         // the log's clock now
        qint64 replaced = 0;                      // the latest replacement of the file logged
        // Whether the log tells a row read at read_at from another record put under its rowid: it
        // was read with the log, and the file was not replaced since.
        bool vouches_for(qint64 read_at) const { return log && replaced <= read_at && read_at <= clock; }
    };

    void load(const Serials& keep);
    // The bookmark of row, read now into now: the one it had while it is the row known (in keep,
    // else among the table's rows read before), by the rule of identity; a bookmark is given once
    // in a snapshot.
    qint64 serial_for(const Row& row, const Serials& keep, const FileNow& now, QSet<qint64>& given);
    void note_known(const QVariant& rowid, qint64 read_at, qint64 serial);  // in known_serials_
    void drop_rows();
    Serials serials_by_rowid() const;
    int row_of_serial(qint64 serial) const;
    int row_of_rowid(qint64 rowid) const;
    void leave_current();
    void set_position(int pos, bool gap = false);
    void write_row(int row);
    // The rule of identity (see the class's comment): what stands for r in the file now, nothing
    // where it is gone; and how the table holds r, given that.
    std::optional<QVector<QVariant>> record_now(const Row& r, const FileNow& now);
    Standing standing(const Row& r, const std::optional<QVector<QVariant>>& record);
    bool is_mark(int field) const;
    // Whether stored holds what read holds (by field index) in every column of the table that the
    // query selects, the query's marks aside: the one comparison of a row with what was read, for
    // its identity where the log cannot tell, its standing, and the row a mark is written to.
    bool holds_as_read(const QVector<QVariant>& read, const QVector<QVariant>& stored);
    // Deletes r from the table while it stands as read; false, with nothing deleted, otherwise,
    // fresh holding what stands for it now. sql gets the statement.
    bool delete_as_read(const Row& r, std::optional<QVector<QVariant>>& fresh, QString& sql);
    void write_delete();
    // The file now through source (a query selecting the rowid and the log's clock first): its
    // rows, or those of the rowids in only, each with the last deletion of its rowid logged, in
    // one statement.
    FileNow read_file(const QString& source, const QVariantList& params, const QVector<qint64>& only = {});
    // For a search: the rows read that the query no longer gives, read from their table alone into now.
    void read_search_rows(const QVector<const Row*>& rows, FileNow& now);
    // What stands for r now, by the rule. Every write, delete and check of one row reads it so.
    std::optional<QVector<QVariant>> read_record(const Row& r);
    // The query's rows now, for the checks of the whole snapshot.
    FileNow read_now();
    // Whether the file keeps the log now. A record set opened while it kept none starts to read the
    // log's clock with its rows as soon as the file has it.
    bool take_to_log();
    QVector<QVariant> as_read(const Row& row) const;
    void take_quietly(int row, const QVector<QVariant>& fresh);
    [[noreturn]] void conflict(int row, const std::optional<QVector<QVariant>>& fresh, const QString& doing,
                               const QString& sql);
    // Row row, found not as read, as the table now holds it (fresh; empty where it is gone, and it
    // then leaves the snapshot), what was typed into the columns the other left alone kept pending.
    void take_stored(int row, const std::optional<QVector<QVariant>>& fresh);
    void remove_row(int row);
    void insert_row(int at, const Row& row);
    void undo_write(quint64 generation, qint64 serial, State was, const QVector<QVariant>& before,
                    const QVector<QVariant>& after, const QVector<QVariant>& original);
    void undo_delete(quint64 generation, const Row& row, int at, bool batch);
    bool is_writable(int field);
    void require_updatable(const char* what) const;

    Connection& conn_;
    QString sql_;
    QString run_sql_;
    QVariantList params_;
    QStringList marks_;
    TableName alias_;
    bool search_ = false;        // Query::search
    bool deletion_log_ = false;  // the query reads the log's clock (see take_to_log)
    TableName table_;
    QStringList table_columns_;
    QStringList origins_;      // the table each field comes from, where the engine tells it
    QVector<bool> writable_;   // by field, worked out at the first write
    bool open_ = false;
    bool batch_ = false;
    QStringList fields_;
    QHash<QString, int> index_;  // lower-cased name -> column
    QVector<Row> rows_;
    QVector<Deleted> deleted_;
    int pos_ = -1;
    bool on_gap_ = false;
    qint64 gap_serial_ = 0;  // while on_gap_: the bookmark of the row that left the gap
    qint64 before_add_ = 0;  // serial of the row to return to when an added row is cancelled
    qint64 next_serial_ = 1;
    // The serials rows of table_ were given, by rowid, so that the same stored row keeps its
    // bookmark when the table is opened again through another query; for table_ alone.
    Serials known_serials_;
    quint64 generation_ = 0;  // changes when the rows come from another query; undos check it
};

}  // namespace vellidor::db

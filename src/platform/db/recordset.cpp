#include "platform/db/recordset.h"

#include "platform/db/deletion_log.h"
#include "platform/db/raw_database.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <optional>

namespace vellidor::db {

namespace {

const QString kRowidField = QStringLiteral("__rowid__");
const QString kClockField = QStringLiteral("__clock__");
// The rowid and the file's clock come before the query's own fields.
constexpr int kFirstField = 2;
// The clock of a row read while the file kept no log: before every entry of a log made later.
constexpr qint64 kReadWithoutLog = -1;

// The query with the rowid of its table selected first, so a write finds its row even when the
// query selects no key, and the file's clock as the rows are read (the statement reads one state
// of the file, so the two agree). Only the leading SELECT is looked for: the table itself is the
// query's word, never read out of the text.
QString with_rowid(const Query& query, bool deletion_log) {
    static const QRegularExpression select_start(QStringLiteral(R"(^\s*select\b)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const auto m = select_start.match(query.sql);
    if (!m.hasMatch())
        throw DbError(QStringLiteral("打开记录集"), query.sql, QStringLiteral("可修改的查询须以 SELECT 开头"));
    const TableName& qualifier = query.alias.isEmpty() ? query.table : query.alias;
    const QString clock = deletion_log ? deletion_log_clock_sql() : QString::number(kReadWithoutLog);
    return m.captured(0) + quoted_name(qualifier.text()) + QStringLiteral(".rowid AS ") + kRowidField + QStringLiteral(", ") +
           clock + QStringLiteral(" AS ") + kClockField + QStringLiteral(", ") + query.sql.mid(m.capturedEnd());
}

bool same_text(const QVariant& a, const QVariant& b) {
    if (a.isNull() != b.isNull()) return false;
    return a.toString() == b.toString();
}

// Whether a stored value is still the value read or written: the same text, or, where the column
// stored a number, the same number (a text written into a numeric column is stored as its
// number: "2.50" as 2.5, "08" as 8).
bool same_stored(const QVariant& read, const QVariant& stored) {
    if (same_text(read, stored)) return true;
    if (read.isNull() || stored.isNull()) return false;
    const int type = stored.typeId();
    if (type != QMetaType::Double && type != QMetaType::LongLong && type != QMetaType::Int) return false;
    bool ok = false;
    const double number = read.toString().trimmed().toDouble(&ok);
    return ok && number == stored.toDouble();
}

}  // namespace

Recordset::Recordset(Connection& conn, QObject* parent) : QObject(parent), conn_(conn) {}

int Recordset::field_index(const QString& name) const { return index_.value(name.toLower(), -1); }

bool Recordset::bof() const { return rows_.isEmpty() || (!on_gap_ && pos_ < 0); }

bool Recordset::eof() const { return rows_.isEmpty() ? true : (!on_gap_ && pos_ >= rows_.size()); }

void Recordset::open(const Query& query) {
    // Checked before anything changes, so a query that cannot be run leaves the snapshot alone.
    const bool deletion_log = query.updatable() && logs_deletions_of(handle_of(conn_.database()), query.table.text());
    const QString run_sql = query.updatable() ? with_rowid(query, deletion_log) : query.sql;
    if (open_) update_batch();  // nothing typed is lost; a failure leaves the snapshot as it was
    // Opening the same source again keeps each row's identity, so an undo after a rollback
    // still finds the rows it is about.
    const bool same_source = open_ && query.sql == sql_ && query.params == params_ && query.table == table_;
    const Serials keep = same_source ? serials_by_rowid() : Serials();
    if (!same_source) ++generation_;
    if (!(query.table == table_)) known_serials_.clear();
    drop_rows();
    sql_ = query.sql;
    params_ = query.params;
    table_ = query.table;
    marks_ = query.marks;
    alias_ = query.alias;
    search_ = query.search;
    deletion_log_ = deletion_log;
    run_sql_ = run_sql;
    table_columns_.clear();
    load(keep);
    open_ = true;
    set_position(rows_.isEmpty() ? -1 : 0);
    emit reset();
}

void Recordset::load(const Serials& keep) {
    take_to_log();
    QSqlQuery q = conn_.query(run_sql_, params_);
    const QSqlRecord rec = q.record();
    fields_.clear();
    index_.clear();
    // An updatable query selects the rowid and the file's clock first (see open).
    const int first = table_.isEmpty() ? 0 : kFirstField;
    origins_.clear();
    for (int i = first; i < rec.count(); ++i) {
        const QString name = rec.fieldName(i);
        if (!index_.contains(name.toLower())) index_.insert(name.toLower(), fields_.size());
        fields_ << name;
        origins_ << rec.field(i).tableName();
    }
    writable_.clear();
    rows_.clear();
    QVector<Row> read;
    FileNow now;
    now.log = deletion_log_;
    while (q.next()) {
        Row r;
        r.values.resize(fields_.size());
        if (first) {
            r.rowid = q.value(0);
            r.read_at = q.value(1).toLongLong();
            now.clock = r.read_at;
        }
        for (int c = 0; c < fields_.size(); ++c) r.values[c] = q.value(c + first);
        read.push_back(std::move(r));
    }
    // Rows known before keep their bookmarks while they are the rows known: the rule looks at the
    // rows read now and at what the log holds since the oldest of them was read.
    std::optional<qint64> oldest;
    for (const Serials* known : std::initializer_list<const Serials*>{&keep, &known_serials_})
        for (const Row& k : *known) oldest = std::min(oldest.value_or(k.read_at), k.read_at);
    if (oldest) {
        for (const Row& r : read)
            if (r.rowid.isValid()) now.values.insert(r.rowid.toLongLong(), r.values);
        if (now.log) {
            LoggedSince logged = logged_since(handle_of(conn_.database()), table_.text(), *oldest);
            now.deleted = std::move(logged.deleted);
            now.replaced = logged.replaced;
        }
    }
    QSet<qint64> given;
    for (Row& r : read) r.serial = serial_for(r, keep, now, given);
    rows_ = std::move(read);
}

qint64 Recordset::serial_for(const Row& row, const Serials& keep, const FileNow& now, QSet<qint64>& given) {
    qint64 serial = 0;
    if (row.rowid.isValid()) {
        const qint64 id = row.rowid.toLongLong();
        const auto kept = keep.constFind(id);
        const Row known = kept != keep.constEnd() ? *kept : known_serials_.value(id);
        if (known.serial != 0 && record_now(known, now)) serial = known.serial;
        if (serial == 0 || given.contains(serial)) serial = next_serial_++;
        note_known(row.rowid, row.read_at, serial);
    } else {
        serial = next_serial_++;
    }
    given.insert(serial);
    return serial;
}

void Recordset::note_known(const QVariant& rowid, qint64 read_at, qint64 serial) {
    if (!rowid.isValid()) return;
    Row known;
    known.rowid = rowid;
    known.read_at = read_at;
    known.serial = serial;
    known_serials_.insert(rowid.toLongLong(), known);
}

Recordset::Serials Recordset::serials_by_rowid() const {
    Serials serials;
    for (const Row& r : rows_)
        if (r.rowid.isValid()) serials.insert(r.rowid.toLongLong(), r);
    return serials;
}

bool Recordset::take_to_log() {
    if (deletion_log_) return true;
    if (!open_ || table_.isEmpty() || !logs_deletions_of(handle_of(conn_.database()), table_.text())) return false;
    run_sql_ = with_rowid(Query{sql_, params_, table_, alias_, marks_}, true);
    deletion_log_ = true;
    return true;
}

bool Recordset::holds_as_read(const QVector<QVariant>& read, const QVector<QVariant>& stored) {
    // A printed mark set elsewhere makes no other record of it, nor changes it.
    for (int c = 0; c < fields_.size(); ++c)
        if (is_writable(c) && !is_mark(c) && !same_stored(read.value(c), stored.value(c))) return false;
    return true;
}

int Recordset::row_of_rowid(qint64 rowid) const {
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].state != State::Added && rows_[i].rowid.isValid() && rows_[i].rowid.toLongLong() == rowid) return i;
    return -1;
}

int Recordset::row_of_serial(qint64 serial) const {
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].serial == serial) return i;
    return -1;
}

void Recordset::requery() {
    if (!open_) return;
    update_batch();
    // The record shown: the current row, or the row whose gap the position rests on, which left
    // the snapshot (gone elsewhere, or deleted here).
    const qint64 shown = has_current() ? rows_[pos_].serial : on_gap_ ? gap_serial_ : 0;
    load(serials_by_rowid());
    open_ = true;
    int pos = rows_.isEmpty() ? -1 : 0;
    // Rows of a query naming no table carry no identity: such a list starts again at its first.
    if (shown != 0 && !table_.isEmpty()) {
        const int row = row_of_serial(shown);
        pos = row >= 0 ? row : rows_.isEmpty() ? -1 : int(rows_.size());
    }
    // The views take the rows first and then the current row among them: told the other way
    // round, a view would lose the current row to the reset and later move the record set to
    // whatever row it then takes for current.
    pos_ = -1;
    on_gap_ = false;
    emit reset();
    pos_ = -2;  // force the signal
    set_position(pos);
}

void Recordset::close() {
    if (!open_) return;
    ++generation_;
    drop_rows();
}

void Recordset::drop_rows() {
    if (!open_) return;
    open_ = false;
    rows_.clear();
    deleted_.clear();
    fields_.clear();
    index_.clear();
    pos_ = -1;
    on_gap_ = false;
    before_add_ = 0;
    emit reset();
}

void Recordset::set_position(int pos, bool gap) {
    const bool changed = pos != pos_ || gap != on_gap_;
    pos_ = pos;
    on_gap_ = gap;
    if (changed) emit current_changed(pos_);
}

void Recordset::leave_current() {
    if (has_current()) emit about_to_write();
    if (!batch_ && has_current() && rows_[pos_].state != State::Clean) write_row(pos_);
}

void Recordset::move_first() {
    leave_current();
    set_position(rows_.isEmpty() ? -1 : 0);
}

void Recordset::move_last() {
    leave_current();
    set_position(rows_.isEmpty() ? -1 : rows_.size() - 1);
}

void Recordset::move_next() {
    if (eof()) return;
    leave_current();
    set_position(on_gap_ ? pos_ : pos_ + 1);
}

void Recordset::move_previous() {
    if (bof()) return;
    leave_current();
    set_position(pos_ - 1);
}

void Recordset::move_to(int row) {
    if (row == pos_ && !on_gap_) return;
    leave_current();
    set_position(std::clamp(row, -1, int(rows_.size())));
}

QVariant Recordset::value(const QString& field) const {
    if (!open_) return {};
    const int c = field_index(field);
    // A misspelt name must not read as an empty field.
    if (c < 0) throw DbError(QStringLiteral("读取字段"), sql_, QStringLiteral("没有字段 %1").arg(field));
    if (!has_current()) return {};
    return rows_[pos_].values[c];
}

void Recordset::set_value(const QString& field, const QVariant& v) {
    const int c = field_index(field);
    if (c < 0) throw DbError(QStringLiteral("写入字段"), sql_, QStringLiteral("没有字段 %1").arg(field));
    if (!has_current()) throw DbError(QStringLiteral("写入字段"), sql_, QStringLiteral("没有当前记录"));
    set_value_at(pos_, c, v);
}

QVariant Recordset::value_at(int row, int column) const {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= fields_.size()) return {};
    return rows_[row].values[column];
}

void Recordset::set_value_at(int row, int column, const QVariant& v) {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= fields_.size()) return;
    Row& r = rows_[row];
    if (same_text(r.values[column], v) && r.values[column].isNull() == v.isNull()) return;
    if (r.state == State::Clean) {
        require_updatable("修改记录");
        r.original = r.values;
        r.state = State::Modified;
    }
    r.values[column] = v;
    emit row_changed(row);
}

void Recordset::require_updatable(const char* what) const {
    if (table_.isEmpty())
        throw DbError(QString::fromUtf8(what), sql_, QStringLiteral("此查询的记录不能修改"));
}

void Recordset::add_new() {
    require_updatable("新增记录");
    leave_current();
    before_add_ = has_current() ? rows_[pos_].serial : 0;
    Row r;
    r.values.resize(fields_.size());
    r.state = State::Added;
    r.serial = next_serial_++;
    rows_.push_back(std::move(r));
    emit row_inserted(rows_.size() - 1);
    set_position(rows_.size() - 1);
}

void Recordset::delete_current() {
    if (!batch_) {
        delete_current_now();
        return;
    }
    if (!has_current()) throw DbError(QStringLiteral("删除记录"), sql_, QStringLiteral("没有当前记录"));
    require_updatable("删除记录");
    const int row = pos_;
    const bool written = rows_[row].state != State::Added;  // an added row never was: it just goes
    Row gone = rows_.takeAt(row);
    emit row_removed(row);
    pos_ = row;
    on_gap_ = true;
    gap_serial_ = gone.serial;
    emit current_changed(pos_);
    if (written) deleted_.push_back({std::move(gone), row});
}

void Recordset::delete_current_now() {
    if (!has_current()) throw DbError(QStringLiteral("删除记录"), sql_, QStringLiteral("没有当前记录"));
    require_updatable("删除记录");
    const int row = pos_;
    const bool written = rows_[row].state != State::Added;  // an added row never was: it just goes
    std::optional<Transaction> transaction;
    if (written) {
        transaction.emplace(conn_);
        std::optional<QVector<QVariant>> fresh;
        QString sql;
        if (!delete_as_read(rows_[row], fresh, sql)) conflict(row, fresh, QStringLiteral("删除记录"), sql);
    }
    Row gone = rows_.takeAt(row);
    emit row_removed(row);
    pos_ = row;
    on_gap_ = true;
    gap_serial_ = gone.serial;
    emit current_changed(pos_);
    if (transaction) {
        conn_.on_rollback([self = QPointer<Recordset>(this), generation = generation_, gone, row] {
            if (self) self->undo_delete(generation, gone, row, false);
        });
        transaction->commit();
    }
}

bool Recordset::is_mark(int field) const { return marks_.contains(fields_[field], Qt::CaseInsensitive); }

// The rule of identity, stated with the class: every write, delete, check and print asks it here.
std::optional<QVector<QVariant>> Recordset::record_now(const Row& r, const FileNow& now) {
    if (r.state == State::Added || !r.rowid.isValid()) return std::nullopt;
    const qint64 id = r.rowid.toLongLong();
    const auto stored = now.values.constFind(id);
    if (stored == now.values.constEnd()) return std::nullopt;
    if (const auto deleted = now.deleted.constFind(id); deleted != now.deleted.constEnd() && *deleted > r.read_at)
        return std::nullopt;
    if (!now.vouches_for(r.read_at)) {
        // Where the log cannot tell, a row that differs from what was read is gone; a row known by
        // its rowid alone (read through another query) cannot be told at all.
        const QVector<QVariant> read = as_read(r);
        if (read.size() != fields_.size() || !holds_as_read(read, *stored)) return std::nullopt;
    }
    return *stored;
}

Recordset::Standing Recordset::standing(const Row& r, const std::optional<QVector<QVariant>>& record) {
    if (!record) return Standing::Gone;
    return holds_as_read(as_read(r), *record) ? Standing::AsRead : Standing::Changed;
}

Recordset::Standing Recordset::current_standing(QVector<QVariant>* stored) {
    require_updatable("读取记录");
    if (!has_current()) throw DbError(QStringLiteral("读取记录"), sql_, QStringLiteral("没有当前记录"));
    const Row& r = rows_[pos_];
    const std::optional<QVector<QVariant>> fresh = r.state == State::Added ? std::nullopt : read_record(r);
    if (stored) *stored = fresh.value_or(QVector<QVariant>());
    return standing(r, fresh);
}

QVariant Recordset::stored_value(const QString& field) {
    const int c = field_index(field);
    if (c < 0) throw DbError(QStringLiteral("读取字段"), sql_, QStringLiteral("没有字段 %1").arg(field));
    QVector<QVariant> stored;
    if (current_standing(&stored) == Standing::Gone) return {};
    return stored.value(c);
}

bool Recordset::current_is_the_record_read() {
    return open_ && has_current() && current_standing() != Standing::Gone;
}

void Recordset::write_mark(const Bookmark& mark, const QString& field, const QVariant& value,
                           const QVector<QVariant>& expected) {
    require_updatable("保存记录");
    const int c = field_index(field);
    if (c < 0 || !is_mark(c)) throw DbError(QStringLiteral("保存记录"), sql_, QStringLiteral("%1 不是标记字段").arg(field));
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(quoted_name(table_.text()), quoted_name(fields_[c]));
    int row = mark.is_valid() ? row_of_serial(mark.serial) : -1;
    if (row < 0 || rows_[row].state == State::Added) throw changed_elsewhere(QStringLiteral("保存记录"), sql);
    if (row == pos_ && !on_gap_) emit about_to_write();
    Transaction transaction(conn_);
    row = row_of_serial(mark.serial);  // the editors handed in: the row stays, its position may not
    const std::optional<QVector<QVariant>> fresh = row >= 0 ? read_record(rows_[row]) : std::nullopt;
    if (!fresh || !holds_as_read(expected, *fresh)) throw changed_elsewhere(QStringLiteral("保存记录"), sql);
    conn_.exec(sql, {value, rows_[row].rowid});
    Row& r = rows_[row];
    const QVariant before = r.values[c];
    const QVariant before_read = as_read(r)[c];
    r.values[c] = value;
    if (r.state == State::Modified) r.original[c] = value;
    conn_.on_rollback([self = QPointer<Recordset>(this), generation = generation_, serial = r.serial, c, before, before_read] {
        if (!self || generation != self->generation_) return;
        const int at = self->row_of_serial(serial);
        if (at < 0) return;
        Row& back = self->rows_[at];
        back.values[c] = before;
        if (back.state == State::Modified) back.original[c] = before_read;
        emit self->row_changed(at);
    });
    transaction.commit();
    emit row_changed(row);
    if (row == pos_ && !on_gap_) emit current_changed(pos_);
}

bool Recordset::delete_as_read(const Row& r, std::optional<QVector<QVariant>>& fresh, QString& sql) {
    // Only the row as it was read goes: not one that took over its rowid, nor one that someone
    // else changed meanwhile. The caller's transaction holds the file, so nothing comes between.
    sql = QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted_name(table_.text()));
    fresh = read_record(r);
    if (standing(r, fresh) != Standing::AsRead) return false;
    conn_.exec(sql, {r.rowid});
    return true;
}

void Recordset::write_delete() {
    Transaction transaction(conn_);
    std::optional<QVector<QVariant>> fresh;
    QString sql;
    if (!delete_as_read(deleted_.first().row, fresh, sql)) {
        // The delete is dropped and the row shown as it now is, for the user to decide again.
        Deleted refused = deleted_.takeFirst();
        if (fresh) {
            refused.row.values = *fresh;
            refused.row.original.clear();
            refused.row.state = State::Clean;
            insert_row(std::min(refused.at, int(rows_.size())), refused.row);
        }
        throw changed_elsewhere(QStringLiteral("删除记录"), sql);
    }
    Deleted done = deleted_.takeFirst();
    conn_.on_rollback([self = QPointer<Recordset>(this), generation = generation_, done] {
        if (self) self->undo_delete(generation, done.row, done.at, true);
    });
    transaction.commit();
}

void Recordset::cancel_update() {
    if (!has_current()) return;
    Row& r = rows_[pos_];
    if (r.state == State::Modified) {
        r.values = r.original;
        r.original.clear();
        r.state = State::Clean;
        emit row_changed(pos_);
    } else if (r.state == State::Added) {
        const int row = pos_;
        rows_.removeAt(row);
        emit row_removed(row);
        const int before = row_of_serial(before_add_);
        const int back = before >= 0 ? before : rows_.isEmpty() ? -1 : rows_.size() - 1;
        pos_ = -2;
        set_position(back);
    }
}

void Recordset::cancel_batch() {
    if (!open_) return;
    bool current_went = false;
    for (int i = rows_.size() - 1; i >= 0; --i) {
        Row& r = rows_[i];
        if (r.state == State::Modified) {
            r.values = r.original;
            r.original.clear();
            r.state = State::Clean;
            emit row_changed(i);
        } else if (r.state == State::Added) {
            rows_.removeAt(i);
            if (pos_ > i) {
                --pos_;
            } else if (pos_ == i && !on_gap_) {
                current_went = true;
                pos_ = -1;  // settled below, out of the way of the rows coming back
            }
            emit row_removed(i);
        }
    }
    // Last deleted first, so each comes back where it was.
    while (!deleted_.isEmpty()) {
        Deleted d = deleted_.takeLast();
        if (d.row.state == State::Modified) d.row.values = d.row.original;
        d.row.original.clear();
        d.row.state = State::Clean;
        insert_row(std::min(d.at, int(rows_.size())), d.row);
    }
    if (current_went) {
        const int before = row_of_serial(before_add_);
        pos_ = before >= 0 ? before : rows_.isEmpty() ? -1 : rows_.size() - 1;
        on_gap_ = false;
    }
    before_add_ = 0;
    emit current_changed(pos_);
}

void Recordset::update() {
    if (has_current()) emit about_to_write();
    if (has_current() && rows_[pos_].state != State::Clean) write_row(pos_);
}

void Recordset::update_batch() {
    if (has_current()) emit about_to_write();
    if (!has_pending()) return;
    Transaction batch(conn_);
    while (!deleted_.isEmpty()) write_delete();
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].state != State::Clean) write_row(i);
    batch.commit();
}

bool Recordset::table_holds_rows_as_read() {
    if (!open_ || table_.isEmpty()) return true;
    const FileNow now = read_now();
    QSet<qint64> read;
    for (const Row& r : rows_) {
        if (r.state == State::Added || !r.rowid.isValid()) continue;
        if (!record_now(r, now)) return false;
        read.insert(r.rowid.toLongLong());
    }
    for (const Deleted& d : deleted_) {
        if (!record_now(d.row, now)) return false;
        read.insert(d.row.rowid.toLongLong());
    }
    return std::all_of(now.order.begin(), now.order.end(), [&](qint64 id) { return read.contains(id); });
}

Recordset::FileNow Recordset::read_file(const QString& source, const QVariantList& source_params,
                                        const QVector<qint64>& only) {
    FileNow now;
    now.log = deletion_log_;
    QVariantList params;
    QString logged = QStringLiteral("0, 0");
    if (now.log) {
        logged = last_deletion_sql(QStringLiteral("src.") + kRowidField) + QStringLiteral(", ") + file_replaced_sql();
        params << logged_table_name(table_.text());
    }
    QString sql = QStringLiteral("SELECT *, %1 FROM (%2) AS src").arg(logged, source);
    params += source_params;
    if (!only.isEmpty()) {
        sql += QStringLiteral(" WHERE %1 IN (%2)").arg(kRowidField, QStringList(only.size(), QStringLiteral("?")).join(','));
        for (const qint64 id : only) params << id;
    }
    QSqlQuery q = conn_.query(sql, params);
    const int n = int(fields_.size());
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        QVector<QVariant> values(n);
        for (int c = 0; c < n; ++c) values[c] = q.value(c + kFirstField);
        now.order << id;
        now.values.insert(id, values);
        now.clock = q.value(1).toLongLong();
        if (const qint64 deleted = q.value(kFirstField + n).toLongLong()) now.deleted.insert(id, deleted);
        now.replaced = q.value(kFirstField + n + 1).toLongLong();
    }
    return now;
}

void Recordset::read_search_rows(const QVector<const Row*>& rows, FileNow& now) {
    // The fields that are the table's columns; the others are kept as read.
    QStringList columns;
    for (int c = 0; c < fields_.size(); ++c) columns << (is_writable(c) ? quoted_name(fields_[c]) : QStringLiteral("NULL"));
    const Query alone{QStringLiteral("SELECT %1 FROM %2").arg(columns.join(','), quoted_name(table_.text())), {}, table_};
    const QString source = with_rowid(alone, now.log);
    constexpr int kAtOnce = 500;  // rowids bound in one statement
    for (int from = 0; from < rows.size(); from += kAtOnce) {
        const QVector<const Row*> part = rows.mid(from, kAtOnce);
        QVector<qint64> ids;
        for (const Row* r : part) ids << r->rowid.toLongLong();
        FileNow found = read_file(source, {}, ids);
        for (const Row* r : part) {
            const qint64 id = r->rowid.toLongLong();
            const auto stored = found.values.find(id);
            if (stored == found.values.end()) continue;
            const QVector<QVariant> read = as_read(*r);
            for (int c = 0; c < fields_.size(); ++c)
                if (!is_writable(c)) (*stored)[c] = read.value(c);
            now.values.insert(id, *stored);
            if (found.deleted.contains(id)) now.deleted.insert(id, found.deleted.value(id));
        }
        if (found.values.isEmpty()) continue;
        now.clock = std::max(now.clock, found.clock);
        now.replaced = std::max(now.replaced, found.replaced);
    }
}

std::optional<QVector<QVariant>> Recordset::read_record(const Row& r) {
    if (r.state == State::Added || !r.rowid.isValid()) return std::nullopt;
    take_to_log();
    FileNow now = read_file(run_sql_, params_, {r.rowid.toLongLong()});
    if (search_ && now.values.isEmpty()) read_search_rows({&r}, now);
    return record_now(r, now);
}

Recordset::FileNow Recordset::read_now() {
    take_to_log();
    FileNow now = read_file(run_sql_, params_);
    if (!search_) return now;
    QVector<const Row*> missing;
    const auto note = [&](const Row& r) {
        if (r.state != State::Added && r.rowid.isValid() && !now.values.contains(r.rowid.toLongLong())) missing << &r;
    };
    for (const Row& r : rows_) note(r);
    for (const Deleted& d : deleted_) note(d.row);
    if (!missing.isEmpty()) read_search_rows(missing, now);
    return now;
}

QVector<QVariant> Recordset::as_read(const Row& row) const {
    return row.state == State::Modified ? row.original : row.values;
}

// A change elsewhere in the marks alone is taken into the row as read.
void Recordset::take_quietly(int row, const QVector<QVariant>& fresh) {
    Row& r = rows_[row];
    bool changed = false;
    for (int c = 0; c < fields_.size(); ++c) {
        if (!is_mark(c)) continue;
        QVariant& read = r.state == State::Modified ? r.original[c] : r.values[c];
        if (same_text(read, fresh[c])) continue;
        // What this station typed into the field stays; otherwise it shows what is stored.
        if (r.state == State::Modified && same_text(r.values[c], read)) r.values[c] = fresh[c];
        read = fresh[c];
        changed = true;
    }
    if (!changed) return;
    emit row_changed(row);
    if (row == pos_ && !on_gap_) emit current_changed(pos_);
}

QList<Bookmark> Recordset::take_changes_made_elsewhere(bool current_only) {
    QList<Bookmark> taken;
    if (!open_ || table_.isEmpty()) return taken;
    if (current_only) {
        if (!has_current() || rows_[pos_].state == State::Added) return taken;
        const Bookmark mark{rows_[pos_].serial};
        const std::optional<QVector<QVariant>> fresh = read_record(rows_[pos_]);
        if (standing(rows_[pos_], fresh) == Standing::AsRead) {
            take_quietly(pos_, *fresh);
            return taken;
        }
        take_stored(pos_, fresh);
        return taken << mark;
    }

    const FileNow now = read_now();
    QSet<qint64> known;
    for (int i = rows_.size() - 1; i >= 0; --i) {
        Row& r = rows_[i];
        if (r.state == State::Added || !r.rowid.isValid()) continue;
        const std::optional<QVector<QVariant>> fresh = record_now(r, now);
        if (fresh) known.insert(r.rowid.toLongLong());
        if (standing(r, fresh) == Standing::AsRead) {
            take_quietly(i, *fresh);
            continue;
        }
        taken << Bookmark{r.serial};
        take_stored(i, fresh);
    }
    for (int d = deleted_.size() - 1; d >= 0; --d) {
        const std::optional<QVector<QVariant>> fresh = record_now(deleted_[d].row, now);
        if (fresh) known.insert(deleted_[d].row.rowid.toLongLong());
        if (standing(deleted_[d].row, fresh) == Standing::AsRead) continue;
        Deleted refused = deleted_.takeAt(d);
        taken << Bookmark{refused.row.serial};
        if (!fresh) continue;
        refused.row.values = *fresh;
        refused.row.original.clear();
        refused.row.state = State::Clean;
        insert_row(std::min(refused.at, int(rows_.size())), refused.row);
    }
    // Rows come in (a row under a gone row's rowid among them): each after the row the query
    // gives before it, else first.
    QSet<qint64> given;
    for (const Row& r : rows_) given.insert(r.serial);
    for (int k = 0; k < now.order.size(); ++k) {
        const qint64 id = now.order[k];
        if (known.contains(id)) continue;
        int at = 0;
        for (int before = k - 1; before >= 0; --before) {
            const int row = row_of_rowid(now.order[before]);
            if (row >= 0) {
                at = row + 1;
                break;
            }
        }
        Row r;
        r.values = now.values.value(id);
        r.rowid = id;
        r.read_at = now.clock;
        r.serial = serial_for(r, {}, now, given);
        taken << Bookmark{r.serial};
        insert_row(at, r);
        known.insert(id);
    }
    return taken;
}

void Recordset::make_rows_new() {
    // Should the transaction roll back, the rows are the table's again as they were read: each
    // pending against what it held then, so that the next write looks at the table afresh.
    QVector<Row> before = rows_;
    for (Row& r : before)
        if (r.state == State::Clean) r.original = r.values;
    conn_.on_rollback([self = QPointer<Recordset>(this), generation = generation_, before, deleted = deleted_] {
        if (!self || generation != self->generation_) return;
        for (const Row& was : before) {
            const int row = self->row_of_serial(was.serial);
            if (row < 0 || was.state == State::Added) continue;
            Row& r = self->rows_[row];
            r.rowid = was.rowid;
            r.read_at = was.read_at;
            r.original = was.original;
            r.state = State::Modified;
        }
        self->deleted_ = deleted;
    });
    deleted_.clear();
    for (Row& r : rows_) {
        r.state = State::Added;
        r.rowid = QVariant();
        r.original.clear();
    }
}

QVector<QVector<QVariant>> Recordset::rows_as_read() const {
    QVector<QVector<QVariant>> read;
    for (const Row& r : rows_) {
        if (r.state == State::Added) continue;
        read << (r.state == State::Modified ? r.original : r.values);
    }
    // As cancel_batch() puts them back: the last deleted first, each where it was.
    for (auto d = deleted_.crbegin(); d != deleted_.crend(); ++d)
        read.insert(std::min(d->at, int(read.size())), d->row.state == State::Modified ? d->row.original : d->row.values);
    return read;
}

bool Recordset::is_pending(int row) const {
    return row >= 0 && row < rows_.size() && rows_[row].state != State::Clean;
}

bool Recordset::is_added(int row) const {
    return row >= 0 && row < rows_.size() && rows_[row].state == State::Added;
}

bool Recordset::has_pending() const {
    return !deleted_.isEmpty() ||
           std::any_of(rows_.begin(), rows_.end(), [](const Row& r) { return r.state != State::Clean; });
}

bool Recordset::is_writable(int field) {
    if (writable_.isEmpty()) {
        if (table_columns_.isEmpty()) table_columns_ = conn_.table_columns(table_.text());
        // A field is the table's own when it is named like one of its columns and, where the
        // engine tells where it comes from, comes from that table: in a join, another table's
        // column of the same name is not written to this one.
        writable_.resize(fields_.size());
        for (int c = 0; c < fields_.size(); ++c)
            writable_[c] = table_columns_.contains(fields_[c], Qt::CaseInsensitive) &&
                           (origins_[c].isEmpty() || origins_[c].compare(table_.text(), Qt::CaseInsensitive) == 0);
    }
    return writable_[field];
}

void Recordset::write_row(int row) {
    // An added row and the read-back of what the table filled in land together.
    Transaction transaction(conn_);
    Row& r = rows_[row];
    QStringList names;
    QVariantList values;
    QVector<QVariant> after = r.values;
    QVariant rowid = r.rowid;
    qint64 read_at = r.read_at;
    if (r.state == State::Added) {
        for (int c = 0; c < fields_.size(); ++c) {
            if (!is_writable(c) || r.values[c].isNull()) continue;
            names << quoted_name(fields_[c]);
            values << r.values[c];
        }
        const QString sql = names.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted_name(table_.text()))
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(quoted_name(table_.text()), names.join(','), QStringList(names.size(), "?").join(','));
        conn_.exec(sql, values);
        // Read back in one statement: the rowid given, the file's clock, and what the table filled
        // in itself (auto-numbers, defaults).
        QString read_back = QStringLiteral("SELECT rowid, ") +
                            (take_to_log() ? deletion_log_clock_sql() : QString::number(kReadWithoutLog));
        QVector<int> at;
        for (int c = 0; c < fields_.size(); ++c) {
            if (!is_writable(c)) continue;
            read_back += QStringLiteral(", ") + quoted_name(fields_[c]);
            at << c;
        }
        read_back += QStringLiteral(" FROM %1 WHERE rowid = last_insert_rowid()").arg(quoted_name(table_.text()));
        QSqlQuery q = conn_.query(read_back);
        if (!q.next()) throw DbError(QStringLiteral("保存记录"), read_back, QStringLiteral("读不到新增的记录"));
        rowid = q.value(0);
        read_at = q.value(1).toLongLong();
        for (int i = 0; i < at.size(); ++i) after[at[i]] = q.value(i + 2);
    } else if (r.state == State::Modified) {
        // Only the row read, as it was read (its marks aside), takes the change; the transaction
        // holds the file, so nothing comes between the look and the write.
        for (int c = 0; c < fields_.size(); ++c) {
            if (!is_writable(c) || same_text(r.values[c], r.original[c])) continue;
            names << quoted_name(fields_[c]) + " = ?";
            values << r.values[c];
        }
        if (!names.isEmpty()) {
            const QString sql =
                QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoted_name(table_.text()), names.join(','));
            const std::optional<QVector<QVariant>> fresh = read_record(r);
            if (standing(r, fresh) != Standing::AsRead) conflict(row, fresh, QStringLiteral("保存记录"), sql);
            conn_.exec(sql, values << r.rowid);
        }
    }
    // Written: the row is clean, and goes back to pending should the transaction roll back.
    conn_.on_rollback([self = QPointer<Recordset>(this), generation = generation_, serial = r.serial, was = r.state,
                       before = r.values, after, original = r.original] {
        if (self) self->undo_write(generation, serial, was, before, after, original);
    });
    r.values = after;
    r.rowid = rowid;
    r.read_at = read_at;
    note_known(rowid, read_at, r.serial);
    r.state = State::Clean;
    r.original.clear();
    emit row_changed(row);
    transaction.commit();
}

void Recordset::conflict(int row, const std::optional<QVector<QVariant>>& fresh, const QString& doing,
                         const QString& sql) {
    take_stored(row, fresh);
    throw changed_elsewhere(doing, sql);
}

// The one way a row found changed or deleted elsewhere is read again, whatever found it (a write,
// a delete, a unit's check): what this station typed into a column the other station left alone
// stays, pending against the row as it now stands, so the next write stores it and nothing typed
// is lost; a column both changed shows the other's.
void Recordset::take_stored(int row, const std::optional<QVector<QVariant>>& fresh) {
    if (!fresh) {
        remove_row(row);
        return;
    }
    Row& r = rows_[row];
    QVector<QVariant> shown = *fresh;
    bool typed = false;
    if (r.state == State::Modified) {
        for (int c = 0; c < fields_.size(); ++c) {
            if (same_text(r.values[c], r.original[c]) || !same_stored(r.original[c], fresh->value(c))) continue;
            shown[c] = r.values[c];
            typed = true;
        }
    }
    r.values = shown;
    r.original = typed ? *fresh : QVector<QVariant>();
    r.state = typed ? State::Modified : State::Clean;
    emit row_changed(row);
    if (row == pos_ && !on_gap_) emit current_changed(pos_);
}

void Recordset::remove_row(int row) {
    const qint64 serial = rows_[row].serial;
    rows_.removeAt(row);
    emit row_removed(row);
    if (pos_ == row && !on_gap_) {
        on_gap_ = true;  // as after a delete: the next move lands on the row after it
        gap_serial_ = serial;
        emit current_changed(pos_);
    } else if (pos_ > row) {
        --pos_;
        emit current_changed(pos_);
    }
}

void Recordset::insert_row(int at, const Row& row) {
    // Told as a blank row and then filled, like a row added on a grid's new-row line, so a
    // grid showing that line after the last row takes the row in the line's place correctly.
    Row blank = row;
    blank.values.fill(QVariant());
    rows_.insert(at, std::move(blank));
    emit row_inserted(at);
    rows_[at].values = row.values;
    emit row_changed(at);
    if (on_gap_ && pos_ == at) {
        on_gap_ = false;  // the row whose gap this was is back, and current again
        emit current_changed(pos_);
    } else if (pos_ >= at) {
        ++pos_;
        emit current_changed(pos_);
    }
}

void Recordset::undo_write(quint64 generation, qint64 serial, State was, const QVector<QVariant>& before,
                           const QVector<QVariant>& after, const QVector<QVariant>& original) {
    if (generation != generation_) return;
    const int row = row_of_serial(serial);
    if (row < 0) return;
    Row& r = rows_[row];
    if (was == State::Added) {
        // What the table filled in goes with the insert; what the user typed since stays.
        for (int c = 0; c < r.values.size(); ++c)
            if (same_text(r.values[c], after[c])) r.values[c] = before[c];
        r.rowid = QVariant();
        r.state = State::Added;
        r.original.clear();
    } else {
        // Compared on the next write with what the table holds again.
        r.original = original;
        r.state = State::Modified;
    }
    emit row_changed(row);
    if (row == pos_ && !on_gap_) emit current_changed(pos_);
}

void Recordset::undo_delete(quint64 generation, const Row& row, int at, bool batch) {
    if (generation != generation_ || row_of_serial(row.serial) >= 0) return;
    if (batch) deleted_.push_back({row, at});
    else insert_row(std::min(at, int(rows_.size())), row);
}

bool Recordset::read_current_again() {
    if (!has_current() || rows_[pos_].state != State::Clean || !rows_[pos_].rowid.isValid()) return false;
    const std::optional<QVector<QVariant>> fresh = read_record(rows_[pos_]);
    if (!fresh) {
        remove_row(pos_);
        return true;
    }
    if (*fresh == rows_[pos_].values) return false;
    rows_[pos_].values = *fresh;
    emit row_changed(pos_);
    return true;
}

Bookmark Recordset::bookmark() const { return has_current() ? Bookmark{rows_[pos_].serial} : Bookmark{}; }

Bookmark Recordset::bookmark_at(int row) const {
    return row >= 0 && row < rows_.size() ? Bookmark{rows_[row].serial} : Bookmark{};
}

bool Recordset::set_bookmark(const Bookmark& mark) {
    if (!mark.is_valid()) return false;
    const int row = row_of_serial(mark.serial);
    if (row < 0) return false;
    move_to(row);
    return true;
}

QVariant Recordset::rowid() const { return has_current() ? rows_[pos_].rowid : QVariant(); }

std::optional<QVector<QVariant>> Recordset::row_as_read(int row) const {
    if (row < 0 || row >= rows_.size() || rows_[row].state == State::Added) return std::nullopt;
    return as_read(rows_[row]);
}

bool Recordset::find(const QString& field, const QVariant& v) {
    const int c = field_index(field);
    int start = on_gap_ ? pos_ : std::max(pos_, 0);
    leave_current();
    if (c >= 0) {
        for (int i = start; i < rows_.size(); ++i) {
            if (same_text(rows_[i].values[c], v)) {
                set_position(i);
                return true;
            }
        }
    }
    set_position(rows_.size());
    return false;
}

}  // namespace vellidor::db

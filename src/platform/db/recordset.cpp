#include "platform/db/recordset.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

namespace vellidor::db {

namespace {

const QString kRowidField = QStringLiteral("__rowid__");

// The table and alias of "SELECT ... FROM table [alias] [WHERE|ORDER BY ...]", or nothing when
// the query joins, groups, unions or is DISTINCT: only single-table rows can be written back.
struct SingleTable {
    QString table;
    QString qualifier;
    QString select_list;
    QString rest;  // from "FROM" on
};

std::optional<SingleTable> single_table(const QString& sql) {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*select\b\s*(.*?)\s+(from\s+\[?([A-Za-z_]\w*)\]?(?:\s+(?:as\s+)?(?!where\b|order\b|limit\b)([A-Za-z_]\w*))?\s*(?:(?:where|order\s+by|limit)\b.*)?)\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression forbidden(
        QStringLiteral(R"(\b(join|group\s+by|union|distinct|having)\b)"), QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql);
    if (!m.hasMatch()) return std::nullopt;
    const QString from_part = m.captured(2);
    if (forbidden.match(sql).hasMatch()) return std::nullopt;
    // A second table after a comma in the FROM list makes it a join.
    static const QRegularExpression clause_start(QStringLiteral(R"(\b(where|order|limit)\b)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    if (from_part.section(clause_start, 0, 0).contains(',')) return std::nullopt;
    SingleTable t;
    t.table = m.captured(3);
    t.qualifier = m.captured(4).isEmpty() ? t.table : m.captured(4);
    t.select_list = m.captured(1);
    t.rest = from_part;
    return t;
}

// Names come from the query and the schema, never from input; quoting keeps a column named
// like a keyword ("Database") a plain name.
QString quoted(const QString& name) { return QLatin1Char('"') + QString(name).replace('"', "\"\"") + QLatin1Char('"'); }

bool same_text(const QVariant& a, const QVariant& b) {
    if (a.isNull() != b.isNull()) return false;
    return a.toString() == b.toString();
}

}  // namespace

Recordset::Recordset(Connection& conn, QObject* parent) : QObject(parent), conn_(conn) {}

int Recordset::field_index(const QString& name) const { return index_.value(name.toLower(), -1); }

bool Recordset::bof() const { return rows_.isEmpty() || (!on_gap_ && pos_ < 0); }

bool Recordset::eof() const { return rows_.isEmpty() ? true : (!on_gap_ && pos_ >= rows_.size()); }

void Recordset::open(const QString& sql, const QVariantList& params) {
    close();
    sql_ = sql;
    params_ = params;
    table_.clear();
    run_sql_ = sql;
    if (const auto t = single_table(sql)) {
        table_ = t->table;
        run_sql_ = QStringLiteral("SELECT %1.rowid AS %2, %3 %4").arg(t->qualifier, kRowidField, t->select_list, t->rest);
    }
    table_columns_.clear();
    load();
    open_ = true;
    set_position(rows_.isEmpty() ? -1 : 0);
    emit reset();
}

void Recordset::load() {
    QSqlQuery q = conn_.query(run_sql_, params_);
    const QSqlRecord rec = q.record();
    fields_.clear();
    index_.clear();
    int rowid_col = -1;
    QVector<int> map;  // record column -> field index
    for (int i = 0; i < rec.count(); ++i) {
        const QString name = rec.fieldName(i);
        if (!table_.isEmpty() && i == 0 && name == kRowidField) {
            rowid_col = i;
            map << -1;
            continue;
        }
        map << fields_.size();
        if (!index_.contains(name.toLower())) index_.insert(name.toLower(), fields_.size());
        fields_ << name;
    }
    rows_.clear();
    while (q.next()) {
        Row r;
        r.values.resize(fields_.size());
        for (int i = 0; i < rec.count(); ++i) {
            if (i == rowid_col) r.rowid = q.value(i);
            else r.values[map[i]] = q.value(i);
        }
        r.serial = next_serial_++;
        rows_.push_back(std::move(r));
    }
}

void Recordset::requery() {
    if (!open_) return;
    update_batch();
    const QVariant mark = has_current() ? bookmark() : QVariant();
    load();
    open_ = true;
    int pos = rows_.isEmpty() ? -1 : 0;
    if (mark.isValid() && !table_.isEmpty()) {
        for (int i = 0; i < rows_.size(); ++i)
            if (rows_[i].rowid == mark) { pos = i; break; }
    }
    pos_ = -2;  // force the signal
    set_position(pos);
    emit reset();
}

void Recordset::close() {
    if (!open_) return;
    open_ = false;
    rows_.clear();
    fields_.clear();
    index_.clear();
    pos_ = -1;
    on_gap_ = false;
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
    if (has_current() && rows_[pos_].state != State::Clean) write_row(pos_);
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
    const int c = field_index(field);
    if (c < 0 || !has_current()) return {};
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
    before_add_ = has_current() ? pos_ : -1;
    Row r;
    r.values.resize(fields_.size());
    r.state = State::Added;
    r.serial = next_serial_++;
    rows_.push_back(std::move(r));
    emit row_inserted(rows_.size() - 1);
    set_position(rows_.size() - 1);
}

void Recordset::delete_current() {
    if (!has_current()) throw DbError(QStringLiteral("删除记录"), sql_, QStringLiteral("没有当前记录"));
    require_updatable("删除记录");
    const int row = pos_;
    if (rows_[row].state != State::Added) {
        conn_.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(table_)), {rows_[row].rowid});
    }
    rows_.removeAt(row);
    emit row_removed(row);
    pos_ = row;
    on_gap_ = true;
    emit current_changed(pos_);
}

void Recordset::cancel_update() {
    if (!has_current()) return;
    Row& r = rows_[pos_];
    if (r.state == State::Modified) {
        r.values = r.original;
        r.state = State::Clean;
        emit row_changed(pos_);
    } else if (r.state == State::Added) {
        const int row = pos_;
        rows_.removeAt(row);
        emit row_removed(row);
        const int back = (before_add_ >= 0 && before_add_ < rows_.size()) ? before_add_
                         : rows_.isEmpty()                                 ? -1
                                                                           : rows_.size() - 1;
        pos_ = -2;
        set_position(back);
    }
}

void Recordset::update() {
    if (has_current()) emit about_to_write();
    if (has_current() && rows_[pos_].state != State::Clean) write_row(pos_);
}

void Recordset::update_batch() {
    if (has_current()) emit about_to_write();
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].state != State::Clean) write_row(i);
}

bool Recordset::is_pending(int row) const {
    return row >= 0 && row < rows_.size() && rows_[row].state != State::Clean;
}

bool Recordset::is_added(int row) const {
    return row >= 0 && row < rows_.size() && rows_[row].state == State::Added;
}

bool Recordset::has_pending() const {
    return std::any_of(rows_.begin(), rows_.end(), [](const Row& r) { return r.state != State::Clean; });
}

QStringList Recordset::writable_columns() {
    if (table_columns_.isEmpty()) table_columns_ = conn_.table_columns(table_);
    return table_columns_;
}

void Recordset::write_row(int row) {
    Row& r = rows_[row];
    const QStringList columns = writable_columns();
    auto is_column = [&](const QString& f) { return columns.contains(f, Qt::CaseInsensitive); };
    QStringList names;
    QVariantList values;
    if (r.state == State::Added) {
        for (int c = 0; c < fields_.size(); ++c) {
            if (!is_column(fields_[c]) || r.values[c].isNull()) continue;
            names << quoted(fields_[c]);
            values << r.values[c];
        }
        const QString sql = names.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table_))
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(quoted(table_), names.join(','), QStringList(names.size(), "?").join(','));
        conn_.exec(sql, values);
        r.rowid = conn_.last_insert_rowid();
        // Read back what the table filled in itself (auto-numbers, defaults).
        QStringList readable;
        QVector<int> at;
        for (int c = 0; c < fields_.size(); ++c)
            if (is_column(fields_[c])) { readable << quoted(fields_[c]); at << c; }
        if (!readable.isEmpty()) {
            QSqlQuery q = conn_.query(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(readable.join(','), quoted(table_)),
                                      {r.rowid});
            if (q.next())
                for (int i = 0; i < at.size(); ++i) r.values[at[i]] = q.value(i);
        }
    } else if (r.state == State::Modified) {
        for (int c = 0; c < fields_.size(); ++c) {
            if (!is_column(fields_[c])) continue;
            if (same_text(r.values[c], r.original[c]) && r.values[c].isNull() == r.original[c].isNull()) continue;
            names << quoted(fields_[c]) + " = ?";
            values << r.values[c];
        }
        if (!names.isEmpty()) {
            values << r.rowid;
            conn_.exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoted(table_), names.join(',')), values);
        }
    }
    r.state = State::Clean;
    r.original.clear();
    emit row_changed(row);
}

QVariant Recordset::bookmark() const {
    if (!has_current()) return {};
    const Row& r = rows_[pos_];
    return r.rowid.isValid() ? r.rowid : QVariant(-r.serial);
}

bool Recordset::set_bookmark(const QVariant& mark) {
    if (!mark.isValid()) return false;
    for (int i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_[i];
        const QVariant own = r.rowid.isValid() ? r.rowid : QVariant(-r.serial);
        if (own == mark) {
            move_to(i);
            return true;
        }
    }
    return false;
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

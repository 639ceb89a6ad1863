/*
 * Copies rows out of recordsets and queries into memory and answers lookups by column name or
 * position. Each way of filling one sets the column names and then calls index_columns(), on which
 * column() depends. Values are read from the copy, so the source may move on afterwards.
 */
#include "platform/report/rowset.h"

#include "platform/db/recordset.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace vellidor::report {

RowSet::RowSet(QStringList columns, QVector<QVariantList> rows) : columns_(std::move(columns)), rows_(std::move(rows)) {
    index_columns();
}

RowSet RowSet::from_recordset(const db::Recordset& rs) {
    RowSet out;
    out.columns_ = rs.field_names();
    out.index_columns();
    out.rows_.reserve(rs.record_count());
    for (int r = 0; r < rs.record_count(); ++r) {
        QVariantList row;
        row.reserve(rs.field_count());
        for (int c = 0; c < rs.field_count(); ++c) row.append(rs.value_at(r, c));
        out.rows_.append(row);
    }
    return out;
}

RowSet RowSet::from_record(const db::Recordset& header, const db::Recordset& rows) {
    RowSet out;
    out.columns_ = header.field_names() + rows.field_names();
    out.index_columns();
    // The columns are already set and indexed, so names can still be looked up when there are no
    // rows.
    if (!header.has_current()) return out;
    QVariantList head;
    head.reserve(header.field_count());
    for (int c = 0; c < header.field_count(); ++c) head.append(header.value_at(header.position(), c));
    out.rows_.reserve(rows.record_count());
    for (int r = 0; r < rows.record_count(); ++r) {
        // Each row starts as a copy of the header's values: with 3 header columns, column 1 of
        // rows lands at index 4.
        QVariantList row = head;
        for (int c = 0; c < rows.field_count(); ++c) row.append(rows.value_at(r, c));
        out.rows_.append(row);
    }
    return out;
}

RowSet RowSet::from_query(QSqlQuery& query) {
    RowSet out;
    const QSqlRecord rec = query.record();
    for (int c = 0; c < rec.count(); ++c) out.columns_.append(rec.fieldName(c));
    out.index_columns();
    // Runs the query forward to its end, so no rows are left in it for the caller.
    while (query.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int c = 0; c < rec.count(); ++c) row.append(query.value(c));
        out.rows_.append(row);
    }
    return out;
}

int RowSet::column(const QString& name) const { return index_.value(name.trimmed().toLower(), -1); }

QVariant RowSet::value(int row, int column) const {
    if (row < 0 || row >= rows_.size() || column < 0) return {};
    // A row shorter than the column list gives an invalid value here too, since the list's value()
    // checks the range.
    return rows_.at(row).value(column);
}

void RowSet::index_columns() {
    index_.clear();
    // The first of two equally named columns wins, as a join's header column comes first.
    for (int c = 0; c < columns_.size(); ++c) {
        const QString key = columns_.at(c).toLower();
        if (!index_.contains(key)) index_.insert(key, c);
    }
}

}  // namespace vellidor::report

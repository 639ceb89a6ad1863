#pragma once

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QSqlQuery;

namespace vellidor::db {
class Recordset;
}

namespace vellidor::report {

// The rows a report runs over, in the order given, with columns found by name in any letter
// case (as the layouts bind them).
class RowSet {
public:
    RowSet() = default;
    RowSet(QStringList columns, QVector<QVariantList> rows);
    // A snapshot of every row of a recordset, without moving its cursor.
    static RowSet from_recordset(const db::Recordset& rs);
    // A record's print rows as a window holds them: the current row of header beside each row of
    // rows, in rows' order, header's columns first (as a join of the two, where the header's
    // column is read of a name both have); none without a current header row.
    static RowSet from_record(const db::Recordset& header, const db::Recordset& rows);
    // Every row a query still has to deliver.
    static RowSet from_query(QSqlQuery& query);

    int size() const { return rows_.size(); }
    bool empty() const { return rows_.isEmpty(); }
    const QStringList& columns() const { return columns_; }
    int column(const QString& name) const;  // -1 when absent
    // No value (invalid) for an absent column or a row out of range.
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& column) const { return value(row, this->column(column)); }

private:
    void index_columns();

    QStringList columns_;
    QHash<QString, int> index_;
    QVector<QVariantList> rows_;
};

}  // namespace vellidor::report

#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace vellidor::sample {

// A thin hold on a database file through the SQLite C API, for writing many rows fast: the
// statements are prepared once and bound for every row. Failures throw db::DbError.
class SqliteFile {
public:
    explicit SqliteFile(const QString& path);  // the file must exist
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    void exec(const QString& sql);
    sqlite3* handle() const { return db_; }
    void close();

private:
    sqlite3* db_ = nullptr;
};

// One value of a row: no value, a number or a text.
struct Cell {
    enum class Kind { Null, Integer, Real, Text };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    QString text;

    Cell() = default;
    Cell(int v) : kind(Kind::Integer), integer(v) {}
    Cell(qint64 v) : kind(Kind::Integer), integer(v) {}
    Cell(double v) : kind(Kind::Real), real(v) {}
    // A null QString is no value; an empty one is the empty text.
    Cell(const QString& v) : kind(v.isNull() ? Kind::Null : Kind::Text), text(v) {}
    Cell(const char* v) : Cell(QString::fromUtf8(v)) {}
    Cell(const std::optional<double>& v) : kind(v ? Kind::Real : Kind::Null), real(v.value_or(0)) {}
};

// An INSERT of the named columns into a table, prepared once. The table and column names come
// from the program's catalogues; every value is bound.
class Insert {
public:
    Insert(SqliteFile& file, const QString& table, const QStringList& columns);
    ~Insert();
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    const QStringList& columns() const { return columns_; }
    // One row: a value per column, in the order of columns().
    void run(const QList<Cell>& values);

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    QString sql_;
    QStringList columns_;
};

}  // namespace vellidor::sample

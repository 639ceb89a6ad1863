#pragma once

#include <QString>

namespace vellidor::db {

// A table name that goes into SQL text as it is (identifiers cannot be bound): checked once, when
// it is made, to be a plain identifier, so no statement can meet a name that would change its
// meaning. The catalogues hold their tables as these, so a misspelt name stops the catalogue
// when it is first built, not a statement later. Empty stands for "no table".
//
// Its text is asked for (text()), never taken by conversion or joined with +, so a name cannot
// pass unnoticed where any text would do.
class TableName {
public:
    TableName() = default;
    // Throw DbError for a name that is not a plain identifier. Catalogue rows write names as
    // literals; a QString is taken explicitly or by assignment, so that a name and a text never
    // convert both ways.
    TableName(const char* name);  // NOLINT(google-explicit-constructor)
    explicit TableName(const QString& name);
    TableName& operator=(const QString& name) { return *this = TableName(name); }
    TableName& operator=(const char* name) { return *this = TableName(name); }

    // Whether name is such a plain identifier (a TableName can be made of it).
    static bool is_plain(const QString& name);

    const QString& text() const { return name_; }
    bool isEmpty() const { return name_.isEmpty(); }
    int compare(const QString& other, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
        return name_.compare(other, cs);
    }

    friend bool operator==(const TableName& a, const TableName& b) { return a.name_ == b.name_; }
    friend bool operator==(const TableName& a, const QString& b) { return a.name_ == b; }
    friend bool operator==(const TableName& a, const char* b) { return a.name_ == QLatin1String(b); }

private:
    QString name_;
};

}  // namespace vellidor::db

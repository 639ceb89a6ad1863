#pragma once

#include <QString>

namespace vellidor::db {

// A table name that goes into SQL text as it is (identifiers cannot be bound): checked once, when
// it is made, to be a plain identifier, so no statement can meet a name that would change its
// meaning. The catalogues hold their tables as these, so a misspelt name stops the catalogue
// when it is first built, not a statement later. Empty stands for "no table".
//
// Its text is asked for (text()), never taken by conversion, so a name cannot pass unnoticed
// where any text would do.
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

    const QString& text() const { return name_; }
    bool isEmpty() const { return name_.isEmpty(); }
    qsizetype size() const { return name_.size(); }
    QString toLower() const { return name_.toLower(); }
    int compare(const QString& other, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
        return name_.compare(other, cs);
    }
    std::string toStdString() const { return name_.toStdString(); }

    friend bool operator==(const TableName& a, const TableName& b) { return a.name_ == b.name_; }
    friend bool operator==(const TableName& a, const QString& b) { return a.name_ == b; }
    friend bool operator==(const TableName& a, const char* b) { return a.name_ == QLatin1String(b); }
    friend QString operator+(const TableName& a, const QString& b) { return a.name_ + b; }
    friend QString operator+(const QString& a, const TableName& b) { return a + b.name_; }
    friend QString operator+(const TableName& a, const char* b) { return a.name_ + QLatin1String(b); }
    friend QString operator+(const char* a, const TableName& b) { return QLatin1String(a) + b.name_; }
    friend QString operator+(const TableName& a, QChar b) { return a.name_ + b; }
    friend QString operator+(const TableName& a, QLatin1Char b) { return a.name_ + QChar(b); }

private:
    QString name_;
};

}  // namespace vellidor::db

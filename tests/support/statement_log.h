#pragma once

// The statements the program runs while a log lives, as SQLite ran them (values put in), for
// tests that count the reads a path makes. One log at a time.

#include "platform/db/connection.h"

#include <QRegularExpression>
#include <QStringList>

namespace vellidor::test {

class StatementLog {
public:
    StatementLog() {
        db::set_statement_tracer({.started = [this](const char* sql) { statements_ << QString::fromUtf8(sql); }, .finished = {}});
    }
    ~StatementLog() { db::set_statement_tracer({}); }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    const QStringList& statements() const { return statements_; }
    // The statements that read the rows of one sheet from the table: "FROM table WHERE jydh = 'number'".
    int reads_of_sheet(const QString& table, const QString& number) const {
        const QRegularExpression read(QStringLiteral("\\bFROM\\s+%1\\s+WHERE\\s+jydh\\s*=\\s*'%2'")
                                          .arg(QRegularExpression::escape(table), QRegularExpression::escape(number)),
                                      QRegularExpression::CaseInsensitiveOption);
        int n = 0;
        for (const QString& sql : statements_)
            if (read.match(sql).hasMatch()) ++n;
        return n;
    }
    void clear() { statements_.clear(); }

private:
    QStringList statements_;
};

}  // namespace vellidor::test

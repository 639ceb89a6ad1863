#include "platform/db/connection.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellidor::db;

// The tracer the benchmark measures the program with: it hears what SQLite ran, values put in,
// and how long each statement ran, and nothing once it is switched off.
class TestStatementTracer : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<Connection> conn_;

private slots:
    void init() {
        const QString path = dir_.filePath("t.db");
        QFile::remove(path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        conn_ = std::make_unique<Connection>(path);
        conn_->exec("CREATE TABLE people (name TEXT, age INTEGER)");
        conn_->exec("CREATE TRIGGER keep AFTER INSERT ON people BEGIN SELECT 1; END");
    }
    void cleanup() {
        set_statement_tracer({});
        conn_.reset();
    }

    void hears_statements_with_their_values_and_times() {
        QStringList started;
        QList<QPair<QString, qint64>> finished;
        set_statement_tracer({.started = [&](const char* sql) { started << QString::fromUtf8(sql); },
                              .finished = [&](const char* sql, qint64 ns) { finished.append({QString::fromUtf8(sql), ns}); }});
        conn_->exec("INSERT INTO people (name, age) VALUES (?, ?)", {QString("O'Neil"), 40});
        QCOMPARE(conn_->scalar("SELECT COUNT(*) FROM people WHERE age > ?", {30}).toInt(), 1);
        // The trigger's own statement is not a statement of the program.
        QCOMPARE(started, QStringList({"INSERT INTO people (name, age) VALUES ('O''Neil', 40)",
                                       "SELECT COUNT(*) FROM people WHERE age > 30"}));
        QCOMPARE(finished.size(), 2);
        QCOMPARE(finished[1].first, QString("SELECT COUNT(*) FROM people WHERE age > :0"));  // as the driver prepared it
        for (const auto& [sql, ns] : finished) QVERIFY2(ns > 0, qPrintable(sql));

        set_statement_tracer({});
        conn_->exec("DELETE FROM people");
        QCOMPARE(started.size(), 2);
        QCOMPARE(finished.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestStatementTracer)
#include "tst_statement_tracer.moc"

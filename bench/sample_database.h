#pragma once

#include <QDate>
#include <QString>
#include <functional>

namespace vellidor::sample {

// What a sample database holds: days of sheets ending on last_day, as a laboratory would have
// written them. The same options give the same file, row for row.
struct SampleOptions {
    int years = 5;
    int days = 0;  // when above 0: this many days ending on last_day, in place of whole years
    int sheets_per_day = 300;  // on average; weekends and holidays see fewer
    quint64 seed = 1;
    QDate last_day = QDate::currentDate();
    QString admin_name = QStringLiteral("admin");
    QString admin_password;    // never built in: the caller takes it from the person or a setting
};

struct SampleSummary {
    qint64 sheets = 0;
    qint64 result_rows = 0;
    int days = 0;
};

// Writes a new database file at path: the program's schema and seed with the administrator,
// reference data and item settings, then the sheets of every day. Refuses an existing file.
// progress, when given, hears each finished day. Throws db::DbError.
SampleSummary write_sample_database(const QString& path, const SampleOptions& options,
                                    const std::function<void(int day, int days)>& progress = {});

}  // namespace vellidor::sample

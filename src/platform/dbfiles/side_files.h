#pragma once

#include <QString>
#include <QStringList>

namespace vellidor::db {

// The files SQLite keeps beside a database file named path, by the names it gives them: its
// write-ahead log, the log's index and its rollback journal.
QString log_of(const QString& path);
QString index_of(const QString& path);
QString journal_of(const QString& path);
// All three, the log first.
QStringList side_files_of(const QString& path);

// Removes the file at path with the files SQLite keeps beside it, each where one lies there.
void remove_with_side_files(const QString& path);

}  // namespace vellidor::db

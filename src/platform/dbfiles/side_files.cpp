#include "platform/dbfiles/side_files.h"

#include <QFile>

namespace vellidor::db {

QString log_of(const QString& path) { return path + QStringLiteral("-wal"); }

QString index_of(const QString& path) { return path + QStringLiteral("-shm"); }

QString journal_of(const QString& path) { return path + QStringLiteral("-journal"); }

QStringList side_files_of(const QString& path) { return {log_of(path), index_of(path), journal_of(path)}; }

void remove_with_side_files(const QString& path) {
    // The side files first: a log left without its database would be taken for another's.
    for (const QString& side : side_files_of(path)) QFile::remove(side);
    QFile::remove(path);
}

}  // namespace vellidor::db

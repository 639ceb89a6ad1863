/*
 * Tells whether a path leads to a database or its side files, comparing resolved names first, then
 * file identity.
 */
#include "upkeep/database_names.h"

#include "platform/dbfiles/file_names.h"
#include "platform/dbfiles/side_files.h"

#include <QStringList>

namespace vellidor::upkeep {

bool is_database_file(const QString& database, const QString& path) {
    const QString target = db::file_opened_as(path);
    const QString base = db::file_opened_as(database);
    const QStringList named = QStringList{base} + db::side_files_of(base);
    const QStringList given = QStringList{database} + db::side_files_of(database);
    // Both lists are built alike, so i stands for the same file in each.
    for (qsizetype i = 0; i < named.size(); ++i)
        if (target == named.at(i) || db::same_file(path, given.at(i))) return true;
    return false;
}

}  // namespace vellidor::upkeep

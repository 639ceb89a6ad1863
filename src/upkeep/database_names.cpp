#include "upkeep/database_names.h"

#include "platform/dbfiles/file_names.h"
#include "platform/dbfiles/side_files.h"

#include <QDir>
#include <QFileInfo>

namespace vellidor::upkeep {

namespace {

QString canonical(const QString& path) {
    const QFileInfo info(path);
    if (info.exists()) return info.canonicalFilePath();
    const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
    return dir.isEmpty() ? info.absoluteFilePath() : QDir(dir).filePath(info.fileName());
}

}  // namespace

bool is_database_file(const QString& database, const QString& path) {
    const QString target = canonical(path);
    const QString base = canonical(database);
    const QStringList named = QStringList{base} + db::side_files_of(base);
    const QStringList given = QStringList{database} + db::side_files_of(database);
    for (qsizetype i = 0; i < named.size(); ++i)
        if (target == named.at(i) || db::same_file(path, given.at(i))) return true;
    return false;
}

}  // namespace vellidor::upkeep

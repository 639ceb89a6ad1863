#include "upkeep/sweep.h"

#include "upkeep/database_files.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace vellidor::upkeep {

void sweep_working_files(const QString& path, const QStringList& tags, const std::function<bool(const QString&)>& unused) {
    const QFileInfo info(path);
    const QDir dir = info.dir();
    QStringList escaped;
    for (const QString& tag : tags) escaped << QRegularExpression::escape(tag);
    const QRegularExpression ours(QStringLiteral("^(%1(?:%2)[0-9a-f]{1,8})(?:-journal|-wal|-shm)?$")
                                      .arg(QRegularExpression::escape(info.fileName()), escaped.join(QLatin1Char('|'))));
    QSet<QString> found;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = ours.match(name);
        if (match.hasMatch()) found.insert(dir.filePath(match.captured(1)));
    }
    for (const QString& file : found)
        if (unused(file)) remove_with_companions(file);
}

}  // namespace vellidor::upkeep

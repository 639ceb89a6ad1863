#include "file_locks.h"

#include <QFile>
#include <QHash>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace vellidor::test {

QStringList locks_held(pid_t pid, const QList<std::pair<QString, QString>>& files) {
    // The list names a file by its device (major:minor, in hexadecimal) and its inode.
    QHash<QString, QString> labels;
    for (const auto& [label, path] : files) {
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) != 0) continue;
        labels.insert(QStringLiteral("%1:%2:%3")
                          .arg(major(info.st_dev), 2, 16, QLatin1Char('0'))
                          .arg(minor(info.st_dev), 2, 16, QLatin1Char('0'))
                          .arg(quint64(info.st_ino)),
                      label);
    }
    QFile list(QStringLiteral("/proc/locks"));
    if (!list.open(QIODevice::ReadOnly)) qFatal("/proc/locks cannot be read");
    QStringList held;
    for (const QByteArray& line : list.readAll().split('\n')) {
        // "1: POSIX  ADVISORY  READ 2918 fe:00:10952716 128 128"; a lock waited for has "->".
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 8 || fields.contains("->") || fields.at(1) != "POSIX" || fields.at(4).toLongLong() != pid)
            continue;
        const QString label = labels.value(QString::fromLatin1(fields.at(5)));
        if (label.isEmpty()) continue;
        held << QStringLiteral("%1 %2 %3-%4").arg(label, QString::fromLatin1(fields.at(3)), QString::fromLatin1(fields.at(6)),
                                                 QString::fromLatin1(fields.at(7)));
    }
    held.sort();
    return held;
}

}  // namespace vellidor::test

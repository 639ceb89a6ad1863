#include "file_locks.h"

#include <QDir>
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
    QStringList held;
    // "1: POSIX  ADVISORY  READ 2918 fe:00:10952716 128 128"; a lock waited for has "->". Locks of an
    // open file description show no process ("OFDLCK ADVISORY READ -1 ..."): those of pid are the
    // ones its descriptors hold, which the list of each descriptor names in the same words.
    const auto take = [&](const QByteArray& line, bool described) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 8 || fields.contains("->")) return;
        if (described ? fields.at(1) != "OFDLCK" : fields.at(1) != "POSIX" || fields.at(4).toLongLong() != pid) return;
        const QString label = labels.value(QString::fromLatin1(fields.at(5)));
        if (label.isEmpty()) return;
        const QString lock = QStringLiteral("%1 %2 %3-%4").arg(label, QString::fromLatin1(fields.at(3)),
                                                             QString::fromLatin1(fields.at(6)), QString::fromLatin1(fields.at(7)));
        if (!held.contains(lock)) held << lock;
    };
    QFile list(QStringLiteral("/proc/locks"));
    if (!list.open(QIODevice::ReadOnly)) qFatal("/proc/locks cannot be read");
    const QByteArray all = list.readAll();
    for (const QByteArray& line : all.split('\n')) take(line, false);
    const QDir descriptors(QStringLiteral("/proc/%1/fdinfo").arg(pid));
    for (const QString& descriptor : descriptors.entryList(QDir::Files)) {
        QFile info(descriptors.filePath(descriptor));
        if (!info.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : info.readAll().split('\n'))
            if (line.startsWith("lock:")) take(line.mid(5), true);
    }
    held.sort();
    return held;
}

}  // namespace vellidor::test

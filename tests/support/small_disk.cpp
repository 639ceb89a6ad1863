/*
 * Mounts a tmpfs with the system's mount command and unmounts it on destruction; in between, one
 * filler file takes up the room and its removal gives it back.
 */
#include "small_disk.h"
#include "waits.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <sys/statvfs.h>

namespace vellidor::test {

namespace {

QString filler_in(const QString& at) { return at + QStringLiteral("/filler"); }

}  // namespace

SmallDisk::SmallDisk(const QString& at, const QString& size) : at_(at) {
    QDir().mkpath(at);
    QProcess p;
    p.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                      QStringLiteral("size=") + size, QStringLiteral("tmpfs"), at});
    // A refused mount, a missing command and a timeout all leave mounted_ false, and the
    // destructor then unmounts nothing.
    mounted_ = p.waitForFinished(kWait) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

SmallDisk::~SmallDisk() {
    if (mounted_) QProcess::execute(QStringLiteral("umount"), {at_});
}

bool SmallDisk::fill_leaving(qint64 free_bytes) {
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(at_).constData(), &disk) != 0) return false;
    QFile fill(filler_in(at_));
    if (!fill.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    const QByteArray block(1 << 20, '\0');
    // Appends in steps of 1 MiB, the last cut to what is left: 2.5 MiB to take goes in as 1, 1 and
    // 0.5.
    for (qint64 left = qint64(disk.f_bavail) * qint64(disk.f_frsize) - free_bytes; left > 0; left -= block.size())
        if (fill.write(block.constData(), std::min<qint64>(left, block.size())) <= 0) return false;
    return fill.flush();
}

bool SmallDisk::free_room() { return QFile::remove(filler_in(at_)); }

}  // namespace vellidor::test

/*
 * Builds a file system by running the system's tools in turn and takes it down when the object
 * goes. mounted_ holds whether the whole chain succeeded: the destructor unmounts only then, but
 * removes the image either way.
 */
#include "disk_image.h"
#include "waits.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <fcntl.h>
#include <linux/types.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vellidor::test {

namespace {

bool run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    // Also false when the program cannot be started or runs longer than kWait.
    return p.waitForFinished(kWait) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// ext4's own request to stop the file system as a failed disk stops it (linux/ext4.h, which the
// system's headers do not ship): "going down" without writing its log.
constexpr unsigned long kShutdown = _IOR('X', 125, __u32);
constexpr __u32 kWithoutLogFlush = 2;

}  // namespace

DiskImage::DiskImage(const QString& at, const QStringList& mkfs_options, const QString& size)
    : at_(at), image_(at + QStringLiteral(".img")) {
    QDir().mkpath(at);
    // truncate keeps what a file already holds, so an earlier image is removed first.
    QFile::remove(image_);
    mounted_ = run(QStringLiteral("truncate"), {QStringLiteral("-s"), size, image_}) &&
               run(QStringLiteral("mkfs.ext4"), QStringList{QStringLiteral("-q"), QStringLiteral("-F")} + mkfs_options +
                                                    QStringList{image_}) &&
               run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image_, at});
}

DiskImage::~DiskImage() {
    if (mounted_) QProcess::execute(QStringLiteral("umount"), {at_});
    QFile::remove(image_);
}

// Call it only while mounted() is true: the request goes to whatever file system the folder lies
// on.
bool DiskImage::fail() {
    const int folder = ::open(QFile::encodeName(at_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    __u32 how = kWithoutLogFlush;
    const bool shut = ::ioctl(folder, kShutdown, &how) == 0;
    ::close(folder);
    return shut;
}

}  // namespace vellidor::test

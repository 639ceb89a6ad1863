#pragma once

// A disk of the test's own: an ext4 file system made in an image file and mounted through a loop
// device in a folder, made as the test asks (mkfs.ext4's options, such as "-I 128" for the 128-byte
// inodes of older disks, whose times keep whole seconds). It can be made to fail as a pulled or
// failing stick does: every read and write of it then meets EIO. Mounting needs the right to;
// where it is refused, mounted() says so and the test skips.

#include <QString>
#include <QStringList>

namespace vellidor::test {

class DiskImage {
public:
    // Makes the image beside the folder at (at + ".img"), of size bytes as truncate takes it
    // ("32M"), with mkfs.ext4 and the options given, and mounts it at at, made where missing.
    DiskImage(const QString& at, const QStringList& mkfs_options = {}, const QString& size = QStringLiteral("32M"));
    ~DiskImage();
    DiskImage(const DiskImage&) = delete;
    DiskImage& operator=(const DiskImage&) = delete;

    bool mounted() const { return mounted_; }
    const QString& folder() const { return at_; }
    // The file system shut down at once, its log not written: from then on every read, write and
    // look-up of a file on it fails with EIO. False where the system refused.
    bool fail();

private:
    QString at_;
    QString image_;
    bool mounted_ = false;
};

}  // namespace vellidor::test

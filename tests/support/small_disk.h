#pragma once

// A small disk of the test's own (tmpfs mounted in a folder), which the test can fill up to the
// last few bytes: for what the program says and keeps when a write meets a full disk. Mounting
// needs the right to; where it is refused, mounted() says so and the test skips.

#include <QString>

namespace vellidor::test {

class SmallDisk {
public:
    // Mounts a disk of size (as mount takes it, "32m") in the folder at, made where missing.
    SmallDisk(const QString& at, const QString& size);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const QString& folder() const { return at_; }
    // Takes the rest of the disk, but for free_bytes, by a file of its own; false where it could not.
    bool fill_leaving(qint64 free_bytes);
    // The room taken by fill_leaving given back.
    bool free_room();

private:
    QString at_;
    bool mounted_ = false;
};

}  // namespace vellidor::test

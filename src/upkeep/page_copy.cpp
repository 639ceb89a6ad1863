#include "upkeep/page_copy.h"

#include "platform/db/connection.h"
#include "platform/dbfiles/layer_file.h"

#include <algorithm>
#include <sqlite3.h>

namespace vellidor::upkeep {

namespace {

// The pieces a copy is made in where a moment within it is to be heard.
constexpr qint64 kMegabyte = qint64(1) << 20;

}  // namespace

void copy_file(const QString& from, const QString& to, const QString& doing) {
    copy_file(db::LayerFile(from, db::LayerFile::Mode::Read, doing), to, doing);
}

void copy_file(const db::LayerFile& from, const QString& to, const QString& doing, const std::function<void()>& passed) {
    // In pieces of the largest page size, as the layer is written a database page at a time.
    constexpr int kChunk = 1 << 16;
    db::LayerFile copy(to, db::LayerFile::Mode::Write, doing);
    const qint64 size = from.size();
    for (qint64 at = 0; at < size; at += kChunk) {
        copy.write(at, from.read(at, int(std::min<qint64>(kChunk, size - at))));
        if (passed && at < kMegabyte && at + kChunk >= kMegabyte && at + kChunk < size) passed();
    }
    copy.sync();
}

}  // namespace vellidor::upkeep

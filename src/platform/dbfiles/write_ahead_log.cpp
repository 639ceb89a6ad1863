/*
 * Reads SQLite's write-ahead log directly from its bytes, without opening a database connection,
 * and can apply its committed pages to another file. read_committed_log walks the frames and notes
 * where the newest committed copy of each page starts; write_logged_pages later fetches the pages
 * from those places. The result holds offsets, not page contents, so the log must still hold the
 * same frames when it is used.
 */
#include "platform/dbfiles/write_ahead_log.h"

#include "platform/dbfiles/file_names.h"
#include "platform/dbfiles/layer_file.h"
#include "platform/dbfiles/side_files.h"

#include <QFileInfo>
#include <QtEndian>
#include <utility>

namespace vellidor::db {

namespace {

constexpr int kHeaderSize = 32;
constexpr int kFrameHeaderSize = 24;
constexpr quint32 kMagic = 0x377f0682;  // the low bit set: checksums of big-endian words
constexpr quint32 kVersion = 3007000;
quint32 big_endian(const QByteArray& bytes, int at) {
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData()) + at);
}

// SQLite's running checksum: two sums over the words of what it covers, read in the order the
// log's header says.
struct Checksum {
    quint32 s0 = 0;
    quint32 s1 = 0;
    bool big = false;

    // Both sums wrap at 32 bits, and s1 takes in the s0 just updated, so the order of the words
    // counts. Bytes beyond the last full 8 are left out; callers pass multiples of 8.
    void add(const char* data, qsizetype size) {
        const auto* p = reinterpret_cast<const uchar*>(data);
        for (qsizetype i = 0; i + 8 <= size; i += 8) {
            const quint32 x0 = big ? qFromBigEndian<quint32>(p + i) : qFromLittleEndian<quint32>(p + i);
            const quint32 x1 = big ? qFromBigEndian<quint32>(p + i + 4) : qFromLittleEndian<quint32>(p + i + 4);
            s0 += x0 + s1;
            s1 += x1 + s0;
        }
    }
    // Stored sums are big-endian whichever word order the summing uses.
    bool is(const QByteArray& bytes, int at) const { return s0 == big_endian(bytes, at) && s1 == big_endian(bytes, at + 4); }
};

}  // namespace

bool header_says_wal(const QByteArray& header) { return header.size() >= 20 && header.at(18) == 2 && header.at(19) == 2; }

std::optional<CommittedLog> read_committed_log(const QString& database, const QString& doing,
                                              const std::optional<LogPoint>& after) {
    const QString path = log_of(file_opened_as(database));
    if (!QFileInfo::exists(path)) return std::nullopt;
    const LayerFile file(path, LayerFile::Mode::Read, doing);
    // Measured once: frames appended after this are left for a later read.
    const qint64 size = file.size();
    const QByteArray header = file.read(0, kHeaderSize);
    if (header.size() < kHeaderSize) return std::nullopt;
    const quint32 magic = big_endian(header, 0);
    const int page_size = int(big_endian(header, 8));
    Checksum sum;
    sum.big = magic & 1;
    sum.add(header.constData(), 24);
    // Masking the low bit accepts both word orders. A page size too large for int turns negative
    // and fails the lower bound.
    if ((magic & ~1u) != kMagic || big_endian(header, 4) != kVersion || page_size < 512 || page_size > 65536 ||
        (page_size & (page_size - 1)) != 0 || !sum.is(header, 24))
        return std::nullopt;

    CommittedLog log;
    log.page_size = page_size;
    const qint64 frame_size = kFrameHeaderSize + page_size;
    qint64 start = kHeaderSize;
    // In the same log as the point, the frames up to it were read whole already: the running
    // checksum goes on from the one the point's last frame carries.
    if (after && after->frames > 0 && after->salt1 == big_endian(header, 16) && after->salt2 == big_endian(header, 20)) {
        // With 4096-byte pages a frame takes 4120 bytes: for a point at 3 frames, its last starts
        // at 32 + 2 * 4120 = 8272 and reading resumes at 12392.
        const qint64 last = kHeaderSize + qint64(after->frames - 1) * frame_size;
        const QByteArray frame = file.read(last, kFrameHeaderSize);
        if (frame.size() < kFrameHeaderSize) return std::nullopt;
        sum.s0 = big_endian(frame, 16);
        sum.s1 = big_endian(frame, 20);
        start = last + frame_size;
        log.frames = after->frames;
    }
    // Pages since the last commit, a later copy replacing an earlier one. Whatever no commit
    // follows is dropped.
    QHash<quint32, qint64> uncommitted;
    for (qint64 at = start; at + frame_size <= size; at += frame_size) {
        const QByteArray frame = file.read(at, int(frame_size));
        if (frame.size() < frame_size) break;
        const quint32 page = big_endian(frame, 0);
        // Other salts mark frames left from before the log was restarted.
        if (page == 0 || big_endian(frame, 8) != big_endian(header, 16) || big_endian(frame, 12) != big_endian(header, 20))
            break;
        // The sum covers the first 8 header bytes and the page, and runs on from frame to frame,
        // so one bad frame ends the reading.
        sum.add(frame.constData(), 8);
        sum.add(frame.constData() + kFrameHeaderSize, page_size);
        if (!sum.is(frame, 16)) break;
        uncommitted.insert(page, at);
        if (const quint32 pages_after = big_endian(frame, 4); pages_after != 0) {
            for (auto it = uncommitted.cbegin(); it != uncommitted.cend(); ++it) log.latest.insert(it.key(), it.value());
            uncommitted.clear();
            log.database_pages = pages_after;
            log.frames = quint32((at - kHeaderSize) / frame_size + 1);
        }
    }
    // After a resumed read this count is already above zero, so a log without new commits still
    // returns, with no pages in latest.
    if (log.frames == 0) return std::nullopt;
    return log;
}

std::optional<std::pair<quint32, quint32>> log_salts(const QString& database, const QString& doing) {
    const QString path = log_of(file_opened_as(database));
    if (!QFileInfo::exists(path)) return std::nullopt;
    const LayerFile file(path, LayerFile::Mode::Read, doing);
    const QByteArray header = file.read(0, kHeaderSize);
    if (header.size() < kHeaderSize) return std::nullopt;
    return std::pair{big_endian(header, 16), big_endian(header, 20)};
}

void write_logged_pages(const QString& database, const CommittedLog& log, const QString& target, const QString& doing) {
    // Without a commit, the truncation below would empty the target.
    if (log.database_pages == 0) return;
    const LayerFile from(log_of(file_opened_as(database)), LayerFile::Mode::Read, doing);
    LayerFile to(target, LayerFile::Mode::Write, doing);
    for (auto it = log.latest.cbegin(); it != log.latest.cend(); ++it) {
        // A page past the database's end was given up by a later commit.
        if (it.key() > log.database_pages) continue;
        // Page numbers start at 1: page 3 of 4096 bytes goes to offset 8192.
        to.write(qint64(it.key() - 1) * log.page_size, from.read(it.value() + kFrameHeaderSize, log.page_size));
    }
    to.truncate(qint64(log.database_pages) * log.page_size);
    to.sync();
}

}  // namespace vellidor::db

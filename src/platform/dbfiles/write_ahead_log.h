#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
#include <utility>

namespace vellidor::db {

// True where a database file's first bytes (its header, 20 bytes at least) say it is kept with a
// write-ahead log: file format versions 2, for writing and for reading.
bool header_says_wal(const QByteArray& header);

// What a database's write-ahead log holds committed, read from the log file itself as SQLite
// reads it when it recovers a log (the file format is SQLite's published one): the frames from
// the start that carry the header's salts and whose running checksums hold, up to the last one
// that ends a commit. It tells what the database holds only while the reader holds the
// database's write lock: no station can then add to the log nor start it afresh.
struct CommittedLog {
    int page_size = 0;
    // The database's size in pages after the last commit read; 0 where none was.
    quint32 database_pages = 0;
    // How many frames, from the log's start, up to the one that ends the last commit.
    quint32 frames = 0;
    // Each page the log holds, by number: where its latest committed content starts in the log.
    QHash<quint32, qint64> latest;
};

// A moment of the log: the salts its header carries (new each time it starts afresh) and how many
// frames SQLite counted committed then. Equal points tell the same log at the same commit.
struct LogPoint {
    quint32 salt1 = 0;
    quint32 salt2 = 0;
    quint32 frames = 0;
    bool operator==(const LogPoint&) const = default;
};

// The log beside the database, read through SQLite's file layer; nothing where there is no log,
// or it holds no commit. With after, a point of the same log, only the frames committed after it
// are read and held (the log's count of frames stays the whole log's; a log of no commit since
// holds no page and no database size); in another log (started afresh since) every frame is.
// Throws DbError where it cannot be read.
std::optional<CommittedLog> read_committed_log(const QString& database, const QString& doing,
                                              const std::optional<LogPoint>& after = std::nullopt);

// The salts the header of the log beside the database carries (new each time the log starts
// afresh); nothing where there is no log or it holds no header. Throws DbError.
std::optional<std::pair<quint32, quint32>> log_salts(const QString& database, const QString& doing);

// Writes each page of log, as the log holds it, into the database file at target at its place,
// cuts the file at the database's size and waits until it is on the disk; nothing where the log
// read no commit. target is a file of the caller's that no connection has open. Throws DbError.
void write_logged_pages(const QString& database, const CommittedLog& log, const QString& target, const QString& doing);

}  // namespace vellidor::db

#include "upkeep/database_files.h"

#include "platform/db/connection.h"
#include "platform/db/empty_file.h"
#include "platform/db/file_rights.h"
#include "platform/db/layer_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <sqlite3.h>

namespace vellidor::upkeep {

using db::RawDatabase;

namespace {

// True when the file's header says write-ahead logging (file format versions 2). Read through
// SQLite's file layer, as every read of a file a connection of this process may hold.
bool header_says_wal(const QString& path, const QString& doing) {
    try {
        const QByteArray head = db::LayerFile(path, db::LayerFile::Mode::Read, doing).read(0, 20);
        return head.size() == 20 && head.at(18) == 2 && head.at(19) == 2;
    } catch (const db::DbError&) {
        // Not read here: the opening that follows tells why.
        return false;
    }
}

std::filesystem::path native(const QString& path) { return QFile::encodeName(path).toStdString(); }

// True when both names lead to one file (same device and inode), as a hard link to it does.
bool same_file(const QString& a, const QString& b) {
    std::error_code error;
    const bool same = std::filesystem::equivalent(native(a), native(b), error);
    return same && !error;
}

QString canonical(const QString& path) {
    const QFileInfo info(path);
    if (info.exists()) return info.canonicalFilePath();
    const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
    return dir.isEmpty() ? info.absoluteFilePath() : QDir(dir).filePath(info.fileName());
}

}  // namespace

bool is_database_file(const QString& database, const QString& path) {
    const QString target = canonical(path);
    const QString base = canonical(database);
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        if (target == base + QLatin1String(suffix) || same_file(path, database + QLatin1String(suffix))) return true;
    return false;
}

void create_like(const QString& path, const QString& database, const QString& doing) {
    if (db::make_empty_file(path, QFile::permissions(database) | QFileDevice::ReadOwner | QFileDevice::WriteOwner, doing) ==
        db::MadeFile::AlreadyThere)
        throw db::DbError(doing, path, QStringLiteral("file exists：") + QDir::toNativeSeparators(path),
                          db::DbError::Kind::WriteFailed);
}

void remove_with_companions(const QString& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
}

int try_copy_pages(sqlite3* source, sqlite3* destination, QString& error) {
    const db::StatementRun run(destination);
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
    if (!backup) {
        error = QString::fromUtf8(sqlite3_errmsg(destination));
        return sqlite3_errcode(destination);
    }
    const int step = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    if (step == SQLITE_DONE && finish == SQLITE_OK) return SQLITE_OK;
    const int code = step != SQLITE_DONE ? step : finish;
    error = QString::fromUtf8(sqlite3_errstr(code)) + QStringLiteral("：") +
            QString::fromUtf8(sqlite3_errmsg(destination));
    return code;
}

void copy_pages(sqlite3* source, sqlite3* destination, const QString& doing) {
    QString error;
    if (const int code = try_copy_pages(source, destination, error); code != SQLITE_OK)
        throw db::DbError(doing, {}, error, db::failure_kind(code));
}

void copy_file(const QString& from, const QString& to, const QString& doing) {
    // In pieces of the largest page size, as the layer is written a database page at a time.
    constexpr int kChunk = 1 << 16;
    const db::LayerFile source(from, db::LayerFile::Mode::Read, doing);
    db::LayerFile copy(to, db::LayerFile::Mode::Write, doing);
    const qint64 size = source.size();
    for (qint64 at = 0; at < size; at += kChunk) copy.write(at, source.read(at, int(std::min<qint64>(kChunk, size - at))));
    copy.sync();
}

std::unique_ptr<RawDatabase> open_read_only(const QString& name, const QString& doing) {
    const QString path = db::file_opened_as(name);
    const bool without_log = header_says_wal(path, doing) && !QFileInfo::exists(path + QStringLiteral("-wal"));
    std::unique_ptr<RawDatabase> opened;
    if (without_log) {
        const QString uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                            QStringLiteral("?immutable=1");
        opened = std::make_unique<RawDatabase>(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, doing);
    } else {
        opened = std::make_unique<RawDatabase>(path, SQLITE_OPEN_READONLY, doing);
    }
    sqlite3_db_config(opened->handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    int persist = 1;
    sqlite3_file_control(opened->handle(), "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    // The log and its index are opened at the first read. Any other failure of this read is
    // the reader's to tell, as it reads.
    sqlite3* h = opened->handle();
    if (sqlite3_exec(h, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (const auto refused = db::refused_right(path, db::FailedAt::FirstRead, sqlite3_extended_errcode(h), sqlite3_system_errno(h),
                                                   doing, opened->error()))
            throw *refused;
    }
    return opened;
}

}  // namespace vellidor::upkeep

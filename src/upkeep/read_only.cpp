#include "upkeep/read_only.h"

#include "platform/dbfiles/file_names.h"
#include "platform/dbfiles/file_rights.h"
#include "platform/dbfiles/layer_file.h"
#include "platform/dbfiles/side_files.h"
#include "platform/dbfiles/write_ahead_log.h"

#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>

namespace vellidor::upkeep {

using db::RawDatabase;

namespace {

// True when the file's header says write-ahead logging. Read through SQLite's file layer, as
// every read of a file a connection of this process may hold.
bool header_says_wal(const QString& path, const QString& doing) {
    try {
        return db::header_says_wal(db::LayerFile(path, db::LayerFile::Mode::Read, doing).read(0, 20));
    } catch (const db::DbError&) {
        // Not read here: the opening that follows tells why.
        return false;
    }
}

}  // namespace

std::unique_ptr<RawDatabase> open_read_only(const QString& name, const QString& doing) {
    const QString path = db::file_opened_as(name);
    const bool without_log = header_says_wal(path, doing) && !QFileInfo::exists(db::log_of(path));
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

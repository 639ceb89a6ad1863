#include "upkeep/page_copy.h"

#include "platform/db/connection.h"
#include "platform/db/layer_file.h"

#include <algorithm>
#include <sqlite3.h>

namespace vellidor::upkeep {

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

}  // namespace vellidor::upkeep

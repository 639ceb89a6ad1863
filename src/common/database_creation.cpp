#include "common/database_creation.h"

#include "common/password.h"
#include "platform/db/connection.h"
#include "platform/dbfiles/database_file.h"
#include "platform/dbfiles/empty_file.h"
#include "platform/db/deletion_log.h"
#include "platform/dbfiles/file_names.h"
#include "platform/dbfiles/name_guard.h"
#include "platform/db/raw_database.h"
#include "platform/db/script.h"
#include "platform/dbfiles/side_files.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

// The schema lives in the static library's resources, which must be pulled in explicitly.
static void init_schema_resources() { Q_INIT_RESOURCE(db); }

namespace vellidor {

using db::Connection;
using db::DbError;

namespace {

QString read_resource(const QString& name) {
    init_schema_resources();
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("读取数据库结构"), {}, QStringLiteral("缺少 %1").arg(name));
    return QString::fromUtf8(f.readAll());
}

// A new empty file beside path under a name no other file had: made so that it cannot be one
// that was there already (another run's, or a file of the user's that happens to be so named).
QString made_beside(const QString& path) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = QStringLiteral("%1.building-%2")
                                 .arg(path)
                                 .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        const int error = db::make_new_file(name);
        if (error == 0) return name;
        if (error != EEXIST) {
            // A disk that has no room even for an empty file, or fails, is told as any refused write.
            const bool disk = error == ENOSPC || error == EDQUOT || error == EIO;
            throw DbError(QStringLiteral("创建数据库"), {},
                          QStringLiteral("不能在 %1 中建立文件（%2）")
                              .arg(QFileInfo(path).absolutePath(), QString::fromLocal8Bit(std::strerror(error))),
                          disk ? DbError::Kind::WriteFailed : DbError::Kind::Failed);
        }
    }
    throw DbError(QStringLiteral("创建数据库"), {}, QStringLiteral("不能在 %1 中建立文件").arg(QFileInfo(path).absolutePath()));
}


}  // namespace

std::optional<DbError> refusal_to_create(const QString& path) {
    const QString doing = QStringLiteral("创建数据库");
    // A link that leads to no file (a share not mounted) is no place for a new database: the
    // database may well be there once the share is.
    const db::DatabaseFile look = db::look_at_database_file(path);
    if (look.kind == db::FileKind::Missing && !look.leads_through.isEmpty())
        if (const auto refused = db::refusal_of(look, db::Holding::AnyDatabase, doing)) return refused->as_opening_refusal();
    if (db::something_lies_at(path))
        return DbError(doing, {}, QStringLiteral("文件已经存在，不会覆盖：%1").arg(path));
    // A log or index beside the name would be read into the new file as its own.
    return db::refusal_to_make_beside(look, doing);
}

void create_database(const QString& path, const QString& admin_name, const QString& admin_password) {
    if (const auto refused = refusal_to_create(path)) throw *refused;
    if (admin_name.trimmed().isEmpty())
        throw DbError(QStringLiteral("创建数据库"), {}, QStringLiteral("管理员用户名不能为空"));
    // The administrator holds every right, including over the other users: the one account
    // whose password may not be left empty.
    if (admin_password.isEmpty())
        throw DbError(QStringLiteral("创建数据库"), {}, QStringLiteral("管理员密码不能为空"));
    // Built beside the target under a name of its own and put in place whole, so a failure never
    // leaves half a database, and no file that happens to lie beside it is taken or removed.
    const QString building = made_beside(path);
    const auto remove_building = [&building] { db::remove_with_side_files(building); };
    try {
        Connection conn(building);
        run_script(conn, QStringLiteral("BEGIN;\n") + read_resource(QStringLiteral(":/db/schema.sql")) +
                             read_resource(QStringLiteral(":/db/seed.sql")) + QStringLiteral("\nCOMMIT;"));
        QStringList cols{QStringLiteral("name"), QStringLiteral("pass")};
        QVariantList values{admin_name, hash_password(admin_password)};
        for (int i = 1; i <= kRightsCount; ++i) {
            cols << QStringLiteral("t%1").arg(i);
            values << QStringLiteral("True");
        }
        conn.exec(QStringLiteral("INSERT INTO wq_pass (%1) VALUES (%2)")
                      .arg(cols.join(','), QStringList(cols.size(), QStringLiteral("?")).join(',')),
                  values);
        db::make_deletion_log(db::handle_of(conn.database()));
        conn.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        conn.close();
    } catch (...) {
        remove_building();
        throw;
    }
    QFile::remove(db::log_of(building));
    QFile::remove(db::index_of(building));
    // Given its final name where nothing lies under it: a file made there meanwhile, or a link,
    // is never replaced.
    const int error = db::rename_without_replacing(building, path);
    if (error != 0) {
        remove_building();
        if (error == EEXIST)
            throw DbError(QStringLiteral("创建数据库"), {}, QStringLiteral("文件已经存在，不会覆盖：%1").arg(path));
        throw DbError(QStringLiteral("创建数据库"), {},
                      QStringLiteral("不能写入 %1（%2）").arg(path, QString::fromLocal8Bit(std::strerror(error))));
    }
}

namespace {

struct BundledSchema {
    QList<SchemaTable> tables;
    QList<SchemaObject> objects;
};

// Read from the schema itself, so that whatever the schema holds is what counts: made in memory,
// in one go, since every opening of the program's database checks its tables against it.
const BundledSchema& bundled_schema() {
    static const BundledSchema schema = [] {
        const QString doing = QStringLiteral("读取数据库结构");
        const db::RawDatabase scratch(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, doing);
        char* error = nullptr;
        if (sqlite3_exec(scratch.handle(), (QStringLiteral("BEGIN;\n") + read_resource(QStringLiteral(":/db/schema.sql")) + QStringLiteral("\nCOMMIT;")).toUtf8().constData(), nullptr,
                         nullptr, &error) != SQLITE_OK) {
            const QString text = QString::fromUtf8(error ? error : "unknown error");
            sqlite3_free(error);
            throw DbError(doing, {}, text);
        }
        BundledSchema read;
        for (const QVariantList& row : scratch.rows(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                                                   "WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                                                   "ORDER BY rowid"))) {
            read.objects.append({row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                                 row.value(3).toString()});
            if (read.objects.last().type == QLatin1String("table")) read.tables.append({row.value(1).toString(), {}});
        }
        for (SchemaTable& t : read.tables)
            t.columns = scratch.column(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {t.name});
        return read;
    }();
    return schema;
}

}  // namespace

const QList<SchemaTable>& schema_tables() { return bundled_schema().tables; }

const QList<SchemaObject>& schema_objects() { return bundled_schema().objects; }

}  // namespace vellidor

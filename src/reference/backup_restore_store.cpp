#include "reference/backup_restore_store.h"

#include "common/database_creation.h"
#include "common/examination_types.h"
#include "platform/db/connection.h"
#include "platform/db/deletion_log.h"
#include "platform/db/file_rights.h"
#include "platform/db/raw_database.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace vellidor::reference {

namespace {

// Working files of a restore beside the database: the checked copy of the chosen file and the
// kept contents while they are being written. A restore stopped midway leaves them; the next
// one removes them.
const char* const kCheckedTag = ".restore-";
const char* const kKeepingTag = ".keep-";
// A backup is written beside its target under this tag and renamed over it once complete.
const char* const kPartTag = ".part-";

using db::RawDatabase;
using db::RawStatements;

// Copies every page of the source's main database into the destination's, in one write
// transaction on the destination (it rolls back on failure). Returns SQLITE_OK, or the failing
// code with its text in error.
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

// A copy of every page of the source's main database into the destination's, in two steps:
// lock() takes the destination's write lock (waiting as long as the destination's busy timeout
// allows) and copies nothing; finish() copies and commits. From lock() until finish() returns,
// or the copy is dropped, no other connection can write the destination: their writes wait
// for the lock, and are refused once their busy timeout runs out. Dropped without finish(), it
// rolls back and the destination stays as it was.
class LockedPageCopy {
public:
    LockedPageCopy(sqlite3* source, sqlite3* destination, QString doing)
        : destination_(destination), doing_(std::move(doing)) {
        backup_ = sqlite3_backup_init(destination, "main", source, "main");
        if (!backup_) throw db::DbError(doing_, {}, QString::fromUtf8(sqlite3_errmsg(destination)));
    }
    ~LockedPageCopy() {
        if (backup_) sqlite3_backup_finish(backup_);
    }
    LockedPageCopy(const LockedPageCopy&) = delete;
    LockedPageCopy& operator=(const LockedPageCopy&) = delete;

    void lock() {
        const int code = [this] {
            const db::StatementRun run(destination_);
            return sqlite3_backup_step(backup_, 0);
        }();
        if (code == SQLITE_OK) return;
        if (db::failure_kind(code) == db::DbError::Kind::Busy)
            throw db::DbError(doing_, {}, QString::fromUtf8(sqlite3_errstr(code)), db::DbError::Kind::Busy);
        fail(code);
    }

    void finish() {
        const db::StatementRun run(destination_);
        const int step = sqlite3_backup_step(backup_, -1);
        const int finish = sqlite3_backup_finish(backup_);
        backup_ = nullptr;
        if (step != SQLITE_DONE) fail(step);
        if (finish != SQLITE_OK) fail(finish);
    }

private:
    [[noreturn]] void fail(int code) const {
        throw db::DbError(doing_, {},
                          QString::fromUtf8(sqlite3_errstr(code)) + QStringLiteral("：") +
                              QString::fromUtf8(sqlite3_errmsg(destination_)),
                          db::failure_kind(code));
    }

    sqlite3* destination_;
    sqlite3_backup* backup_ = nullptr;
    QString doing_;
};

// How long the checkpoint after a replacement waits for a station that is reading at that moment.
constexpr int kCheckpointWaitMs = 500;

// The pages of a working file of the restore's own (the checked copy, or on the way back a copy
// of the kept contents) put in place of the database's, in one transaction on the database.
// lock() takes the database's write lock (as LockedPageCopy does) and reads the file's clock under
// it, so that no deletion falls between the clock read and the file replaced; a clock that cannot
// be read throws there, before anything is written. finish() marks the working file as put in
// place of a file whose clock stood there, copies it in, commits (which lets the other stations
// write again) and then leaves the database checkpointed; a mark that fails throws before the
// database is written. Dropped without finish(), the database stays as it was.
class Replacement {
public:
    Replacement(const QString& database, const QString& working, const QString& doing)
        : database_(database),
          doing_(doing),
          live_(database, SQLITE_OPEN_READWRITE, doing),
          working_(working, SQLITE_OPEN_READWRITE, doing),
          copy_(working_.handle(), live_.handle(), doing) {}

    void lock() {
        copy_.lock();
        const RawDatabase present(database_, SQLITE_OPEN_READONLY, doing_);
        clock_ = db::deletion_log_clock(present.handle());
    }

    void finish() {
        db::mark_file_replaced(working_.handle(), clock_);
        copy_.finish();
        test_seam::unlocked(test_seam::Unlocked::Replaced);
        checkpoint();
    }

private:
    // The replaced pages stand in the database's write-ahead log until a checkpoint copies them
    // into the file; left there, the next write at any station would pay for copying the whole
    // file. They are copied now, while the user of the restore waits anyway, by a checkpoint that
    // lets the other stations write meanwhile: one that kept them waiting would hold them up for
    // as long again as the copy that replaced the pages. A last checkpoint then copies what they
    // wrote meanwhile and empties the log, waiting a moment for a station that writes or reads; a
    // station reading an older state keeps what it reads, the pages it reads are copied by later
    // checkpoints as after any write, and the replacement, committed already, stands either way;
    // so neither checkpoint's answer is asked.
    void checkpoint() {
        sqlite3_wal_checkpoint_v2(live_.handle(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        sqlite3_busy_timeout(live_.handle(), kCheckpointWaitMs);
        sqlite3_wal_checkpoint_v2(live_.handle(), "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }

    QString database_;
    QString doing_;
    RawDatabase live_;
    RawDatabase working_;
    LockedPageCopy copy_;
    qint64 clock_ = 0;
};

// True when the file's header says write-ahead logging (file format versions 2).
bool header_says_wal(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(20);
    return head.size() == 20 && head.at(18) == 2 && head.at(19) == 2;
}

// Opens a database file only to read it, leaving the file and what lies beside it as they were.
// A write-ahead log beside it is read too, so its last commits count; the connection does not
// checkpoint it into the file nor remove it when it closes. A file in WAL form without a log is
// complete in itself and is read as an unchanging file, so SQLite creates no log beside it. The
// log is looked for where SQLite looks for it, beside the file a link leads to. A file, log or
// index this user may not read, or a folder in which the log's index cannot be made, is refused
// as not permitted, naming it.
std::unique_ptr<RawDatabase> open_read_only(const QString& name, const QString& doing) {
    const QString path = db::file_opened_as(name);
    const bool without_log = header_says_wal(path) && !QFileInfo::exists(path + QStringLiteral("-wal"));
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
        if (const auto refused = db::refused_right(path, true, sqlite3_extended_errcode(h), sqlite3_system_errno(h),
                                                   doing, opened->error()))
            throw *refused;
    }
    return opened;
}

void remove_with_companions(const QString& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
}

// Adds every row the statement gives to hash, each value with its type.
void add_rows(QCryptographicHash& hash, const RawStatements& db, const QString& sql) {
    db.each_row(sql, {}, [&](sqlite3_stmt* stmt) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            const char type = char(sqlite3_column_type(stmt, c));
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, c));
            const int size = sqlite3_column_bytes(stmt, c);
            hash.addData(QByteArrayView(&type, 1));
            hash.addData(QByteArray::number(size) + ':');
            if (bytes) hash.addData(QByteArrayView(bytes, size));
        }
        hash.addData(QByteArrayView("\n", 1));
    });
}

// What a database holds, as one value: its catalogue and every row of every table, each value
// with its type, so that two files compare equal only when a reader finds the same in both.
QByteArray contents_digest(const RawStatements& db) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    add_rows(hash, db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"));
    for (const QString& table :
         db.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"))) {
        // Names come from the file's own catalogue.
        hash.addData(table.toUtf8());
        add_rows(hash, db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(db::quoted_name(table)));
    }
    return hash.result();
}

// The rows of every table of the schema, each with its rowid, as one value: two files compare
// equal only when a station finds every record of the program's under the rowid it had.
QByteArray rows_by_rowid_digest(const RawStatements& db) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const SchemaTable& table : schema_tables()) {
        hash.addData(table.name.toUtf8());
        add_rows(hash, db, QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(db::quoted_name(table.name)));
    }
    return hash.result();
}

// Reads the database afresh after a restore's transaction failed, on a connection of its own
// opened once the restore's are closed. A commit whose frames reached the log before the disk
// refused to confirm them is replayed by whichever connection opens the file first, so the
// failing statement's answer says nothing for certain; and where another connection kept the
// log's index open, those frames are hidden from this one yet lie in the log for the next
// opening after a crash. So the log is first emptied into the file: with it empty, what this
// connection reads is what every later one will.
AfterFailedRestore read_after_failure(const QString& database, const QString& kept, const QString& restored) {
    const QString doing = QStringLiteral("检查恢复后的数据库");
    try {
        RawDatabase fresh(database, SQLITE_OPEN_READWRITE, doing);
        bool log_empty = false;
        try {
            const QList<QVariantList> done = fresh.rows(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            log_empty = !done.isEmpty() && done.first().value(0) == QVariant(qint64(0)) &&
                        done.first().value(1) == QVariant(qint64(0));
        } catch (const db::DbError&) {
            // The disk refused the write: the log stays as it is.
        }
        const QByteArray now = contents_digest(fresh);
        if (log_empty && now == contents_digest(*open_read_only(kept, doing))) return AfterFailedRestore::Unchanged;
        if (now == contents_digest(*open_read_only(restored, doing))) return AfterFailedRestore::Restored;
    } catch (const db::DbError&) {
        // The file or a copy cannot be read now: what it holds cannot be told.
    }
    return AfterFailedRestore::Unknown;
}

// A name beside path that no file has yet.
QString unused_name(const QString& path, const QString& tag) {
    for (;;) {
        const QString candidate = path + tag + QString::number(QRandomGenerator::global()->generate(), 16);
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}

// Makes path, empty, with the database file's own permissions, before anything is copied into
// it: a copy of the laboratory's records is readable by no more accounts than the database
// itself, and SQLite gives the copy's journal the same. The owner keeps reading and writing it,
// which the copy needs. A file the disk refuses to make (full, failing) is a refused write, and
// one the folder does not let this user make is not permitted: nothing was written either way,
// and the system's words and the path are the details.
void create_like(const QString& path, const QString& database, const QString& doing) {
    db::make_empty_file(path, QFile::permissions(database) | QFileDevice::ReadOwner | QFileDevice::WriteOwner, doing);
}

enum class Writing { No, Yes, Unknown };

// Whether another connection, here or at another station, is writing the database file now.
// Unknown, with the reason in why, when the probe cannot tell: the file cannot be opened, or
// its lock cannot be tried for another reason than someone holding it.
Writing being_written(const QString& path, std::optional<db::DbError>& why) {
    if (!QFileInfo::exists(path)) return Writing::No;
    const QString doing = QStringLiteral("检查未完成的备份文件 %1").arg(QDir::toNativeSeparators(path));
    try {
        RawDatabase probe(path, SQLITE_OPEN_READWRITE, doing);
        sqlite3_busy_timeout(probe.handle(), 0);
        const int code = sqlite3_exec(probe.handle(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (code != SQLITE_OK && db::failure_kind(code) == db::DbError::Kind::Busy) return Writing::Yes;
        switch (code & 0xff) {
        case SQLITE_OK:
            sqlite3_exec(probe.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            return Writing::No;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            // Not a database SQLite could be writing: what a stopped copy left unfinished.
            return Writing::No;
        default:
            why = db::DbError(doing, {}, probe.error());
            return Writing::Unknown;
        }
    } catch (const db::DbError& e) {
        why = e;
        return Writing::Unknown;
    }
}

// Removes what backups to target that were stopped midway (killed, power cut) left beside it:
// only files named as backup_database names its partial copies of that target, with SQLite's
// companions. A partial copy that another station is writing now holds SQLite's write lock and
// stays; so does one whose lock cannot be tried, and why is returned for it.
QList<db::DbError> remove_stale_parts(const QString& target) {
    const QFileInfo info(target);
    const QDir dir = info.dir();
    const QRegularExpression ours(QStringLiteral("^%1%2([0-9a-f]{1,8})(-journal|-wal|-shm)?$")
                                      .arg(QRegularExpression::escape(info.fileName()),
                                           QRegularExpression::escape(QLatin1String(kPartTag))));
    QSet<QString> parts;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = ours.match(name);
        if (match.hasMatch()) parts.insert(dir.filePath(info.fileName() + QLatin1String(kPartTag) + match.captured(1)));
    }
    QList<db::DbError> left;
    for (const QString& part : parts) {
        std::optional<db::DbError> why;
        const Writing writing = being_written(part, why);
        if (writing == Writing::No) remove_with_companions(part);
        else if (writing == Writing::Unknown) left.append(*why);
    }
    return left;
}

// Removes the working files a stopped restore left beside the database, sparing the file
// chosen now should it be one of them.
void remove_stale_working_files(const QString& database, const QString& chosen) {
    const QFileInfo info(database);
    const QDir dir = info.dir();
    const QStringList patterns{info.fileName() + QLatin1String(kCheckedTag) + QLatin1Char('*'),
                               info.fileName() + QLatin1String(kKeepingTag) + QLatin1Char('*')};
    for (const QString& name : dir.entryList(patterns, QDir::Files | QDir::Hidden | QDir::System))
        if (!is_database_file(chosen, dir.filePath(name))) QFile::remove(dir.filePath(name));
}

// The only characters SQLite's tokenizer takes for space; a no-break space is part of a name.
bool is_sql_space(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\f') ||
           c == QLatin1Char('\r');
}

// Every character beyond ASCII is part of a name to SQLite, as is every byte of its UTF-8.
bool is_word_char(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$' ||
           u >= 0x80;
}

// A CREATE statement as the tokens SQLite reads from it: comments and layout dropped, names
// unquoted and in lower case (A to Z only, as SQLite folds them), literals as written. Two
// statements with the same tokens define the same thing, however they are laid out.
QStringList sql_tokens(const QString& sql) {
    QStringList tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (is_sql_space(c)) {
            ++i;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            // A literal or a quoted name; a doubled closing quote stands for itself.
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            QString inner;
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                if (sql.at(j) != close) {
                    inner += sql.at(j);
                } else if (close != QLatin1Char(']') && j + 1 < n && sql.at(j + 1) == close) {
                    inner += close;
                    ++j;
                } else {
                    break;
                }
            }
            tokens << (c == QLatin1Char('\'') ? QLatin1Char('\'') + inner + QLatin1Char('\'') : db::folded_name(inner));
            i = j + 1;
        } else if (is_word_char(c)) {
            qsizetype j = i;
            while (j < n && is_word_char(sql.at(j))) ++j;
            tokens << db::folded_name(sql.mid(i, j - i));
            i = j;
        } else {
            tokens << QString(c);
            ++i;
        }
    }
    return tokens;
}

QString kind_name(const QString& type) {
    if (type == QLatin1String("table")) return QStringLiteral("表");
    if (type == QLatin1String("index")) return QStringLiteral("索引");
    if (type == QLatin1String("view")) return QStringLiteral("视图");
    if (type == QLatin1String("trigger")) return QStringLiteral("触发器");
    return type;
}

const QString kCopyNotes = QStringLiteral("consolidation_pending");

bool is_working_table(const QString& name) {
    return db::same_sql_name(name, kCopyNotes) || db::same_sql_name(name, QStringLiteral("sys_jydh_hold"));
}

// A backup written before the consolidated copy noted new numbers may hold sheets it never
// copied, which no note names. Every number of every source is noted once, so the next copy
// looks them all up (it copies only those not yet copied) and then goes on from the notes.
void note_every_number(const RawDatabase& copy) {
    for (const Consolidated which : {Consolidated::General, Consolidated::Microbiology}) {
        const QString target = consolidated_table(which);
        for (const TestType* source : copy_sources(which))
            copy.column(QStringLiteral("INSERT OR IGNORE INTO %1 (tbl, jydh) SELECT ?, jydh FROM %2 "
                                       "WHERE jydh > '' AND TRIM(jydh) <> ''")
                            .arg(kCopyNotes, source->header_table.text()),
                        {target});
    }
}

RestoreRefused not_ours(const QString& why) {
    return RestoreRefused(QStringLiteral("所选数据库不是本系统的数据库（%1）。").arg(why));
}

// What a CREATE statement makes, as SQLite takes it from the statement's text: SQLite builds
// its schema from the statements alone, whatever the type and name columns beside them say.
struct Created {
    QString type;
    QString name;  // in lower case, as the tokens hold it
};

std::optional<Created> created_by(const QStringList& tokens) {
    qsizetype i = 0;
    const auto take = [&](const char* word) {
        if (i >= tokens.size() || tokens.at(i) != QLatin1String(word)) return false;
        ++i;
        return true;
    };
    if (!take("create")) return std::nullopt;
    if (!take("temp")) take("temporary");
    take("unique");
    take("virtual");
    if (i >= tokens.size()) return std::nullopt;
    const QString type = tokens.at(i++);
    if (type != QLatin1String("table") && type != QLatin1String("index") && type != QLatin1String("view") &&
        type != QLatin1String("trigger"))
        return std::nullopt;
    if (take("if") && !(take("not") && take("exists"))) return std::nullopt;
    if (i + 2 < tokens.size() && tokens.at(i + 1) == QLatin1String(".")) i += 2;  // main.name
    if (i >= tokens.size()) return std::nullopt;
    QString name = tokens.at(i);
    // A name written as a string literal is still a name to SQLite.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('\'')))
        name = db::folded_name(name.mid(1, name.size() - 2).replace(QLatin1String("''"), QLatin1String("'")));
    return Created{type, name};
}

// The chosen database must define every table of the bundled schema as the schema does (its
// columns with their types, keys and constraints), or saves fail on it or go astray; and it
// may hold no index, view or trigger the schema does not have, since these act on every
// statement the program runs. Tables of its own are left alone: nothing reads them. An index,
// view or trigger of the schema that it lacks (the schema gained it since the backup) is
// made in the copy. Compared and made as the schema is read now, not as it was written once.
// Every statement of the file is checked, each as SQLite reads it, so that no two objects
// whose names differ to SQLite pass for one.
void check_against_schema(RawDatabase& copy) {
    struct Object {
        QString type;
        QString name;  // as the file spells it, for the message
        QString key;   // as SQLite matches it
        QStringList tokens;
    };
    QList<Object> found;
    // Objects without a statement are SQLite's own indexes of key and unique constraints, which
    // the tables' statements define.
    for (const QVariantList& row : copy.rows(QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                                                            "WHERE sql IS NOT NULL ORDER BY rowid"))) {
        Object o{row.value(0).toString(), row.value(1).toString(), db::folded_name(row.value(1).toString()),
                 sql_tokens(row.value(2).toString())};
        // The deletion log's triggers and index are not trusted as the file has them: they go, and
        // the program makes them afresh when it opens the file (db::keep_deletion_log).
        if (db::is_deletion_log_object(o.type, o.name)) {
            copy.column(QStringLiteral("DROP %1 %2").arg(o.type == QLatin1String("trigger") ? QStringLiteral("TRIGGER")
                                                                                            : QStringLiteral("INDEX"),
                                                         db::quoted_name(o.name)));
            continue;
        }
        const std::optional<Created> created = created_by(o.tokens);
        // SQLite writes the type and name of what each statement makes beside it; a file whose
        // columns say otherwise was not written by SQLite's own statements.
        if (!created || created->type != o.type || created->name != o.key)
            throw not_ours(QStringLiteral("%1 %2 的定义与其名称不符").arg(kind_name(o.type), o.name));
        found.append(o);
    }
    const auto is_trigger = [](const QString& type) { return type == QLatin1String("trigger"); };
    // Triggers have names of their own; tables, indexes and views share theirs.
    const auto same_space = [&](const Object& o, const SchemaObject& w) {
        return is_trigger(o.type) == is_trigger(w.type) && o.key == db::folded_name(w.name);
    };

    QList<const SchemaObject*> missing;
    for (const SchemaObject& wanted : schema_objects()) {
        const QStringList wanted_tokens = sql_tokens(wanted.sql);
        bool have_it = false;
        for (const Object& have : found) {
            if (!same_space(have, wanted)) continue;
            have_it = true;
            if (have.type == wanted.type && have.tokens == wanted_tokens) continue;
            if (wanted.type != QLatin1String("table"))
                throw not_ours(QStringLiteral("%1 %2 的定义与本系统不同").arg(kind_name(wanted.type), wanted.name));
            QStringList columns = copy.column(QStringLiteral("SELECT name FROM pragma_table_xinfo(?)"), {have.name});
            QStringList wanted_columns;
            for (const SchemaTable& t : schema_tables())
                if (t.name == wanted.name) wanted_columns = t.columns;
            for (QString& c : columns) c = db::folded_name(c);
            for (QString& c : wanted_columns) c = db::folded_name(c);
            throw not_ours(have.type == wanted.type && columns != wanted_columns
                               ? QStringLiteral("表 %1 的列与本系统不同").arg(wanted.name)
                               : QStringLiteral("表 %1 的定义（列的类型、键或约束）与本系统不同").arg(wanted.name));
        }
        if (have_it) continue;
        // Working tables hold no records of the laboratory's, only what a running program keeps
        // meanwhile: a backup written before one existed gets it empty.
        if (wanted.type == QLatin1String("table") && !is_working_table(wanted.name))
            throw not_ours(QStringLiteral("缺少表 %1").arg(wanted.name));
        missing.append(&wanted);
    }
    for (const Object& o : found) {
        if (o.type == QLatin1String("table")) continue;
        const bool ours = std::any_of(schema_objects().begin(), schema_objects().end(),
                                      [&](const SchemaObject& w) { return same_space(o, w); });
        if (!ours) throw not_ours(QStringLiteral("含有本系统没有的%1 %2").arg(kind_name(o.type), o.name));
    }
    for (const SchemaObject* wanted : missing) {
        try {
            copy.column(wanted->sql);
        } catch (const db::DbError& e) {
            throw not_ours(
                QStringLiteral("不能建立%1 %2：%3").arg(kind_name(wanted->type), wanted->name, e.driver_text()));
        }
    }
    const bool notes_made = std::any_of(missing.begin(), missing.end(), [](const SchemaObject* o) {
        return o->type == QLatin1String("table") && db::same_sql_name(o->name, kCopyNotes);
    });
    if (notes_made) note_every_number(copy);
}

// A copy of the checked copy at the database's page size, beside the database: pages are copied
// one for one into the database, which in WAL mode cannot change its page size. A station that
// read a record under its rowid must find it under the same one, and a plain VACUUM renumbers
// the rows of tables without an INTEGER PRIMARY KEY; VACUUM INTO writes them under the rowids
// they had, and the copy is compared with the checked one, row by row with each rowid, before
// it is used: a conversion that moved any row is refused.
QString at_page_size(const RawDatabase& copy, const QString& database, int page_size, const QString& doing) {
    const QString converted = unused_name(database, QLatin1String(kCheckedTag));
    create_like(converted, database, doing);
    try {
        copy.exec(QStringLiteral("PRAGMA page_size=%1").arg(page_size));
        copy.exec(QStringLiteral("VACUUM INTO ?"), {converted});
        const RawDatabase out(converted, SQLITE_OPEN_READWRITE, doing);
        if (out.column(QStringLiteral("PRAGMA page_size")).value(0).toInt() != page_size ||
            rows_by_rowid_digest(out) != rows_by_rowid_digest(copy))
            throw RestoreRefused(QStringLiteral("所选数据库的页面大小与本系统的数据库不同，转换时不能保持每条记录的编号。"));
    } catch (...) {
        remove_with_companions(converted);
        throw;
    }
    return converted;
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

const QStringList& system_tables() {
    static const QStringList tables{QStringLiteral("wq_pass"),  QStringLiteral("sys_gsmc"), QStringLiteral("sys_bmsz"),
                                    QStringLiteral("sys_gzry"), QStringLiteral("sys_sjys"), QStringLiteral("SYS_CLSZ"),
                                    QStringLiteral("data_link")};
    return tables;
}

bool is_database_file(const QString& database, const QString& path) {
    const QString target = canonical(path);
    const QString base = canonical(database);
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        if (target == base + QLatin1String(suffix) || same_file(path, database + QLatin1String(suffix))) return true;
    return false;
}

QList<db::DbError> backup_database(db::Connection& conn, const QString& target) {
    const QString doing = QStringLiteral("备份数据库");
    if (is_database_file(conn.path(), target))
        throw db::DbError(doing, {}, QStringLiteral("不能备份到正在使用的数据库文件上"));
    sqlite3* source = db::handle_of(conn.database());
    if (!source) throw db::DbError(doing, {}, QStringLiteral("数据库没有打开"));
    // Written beside the target and renamed over it, so an existing file is only replaced by a
    // complete copy.
    const QList<db::DbError> parts_left = remove_stale_parts(target);
    const QString part = unused_name(target, QLatin1String(kPartTag));
    create_like(part, conn.path(), doing);
    try {
        {
            RawDatabase copy(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, doing);
            copy_pages(source, copy.handle(), doing);
        }
        // A log or journal left beside the old file would be replayed onto the new copy the
        // next time it is opened, and the copy would read as the old file.
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            const QString companion = target + QLatin1String(suffix);
            if (QFileInfo::exists(companion) && !QFile::remove(companion))
                throw db::DbError(doing, {}, QStringLiteral("不能删除旧的日志文件：%1").arg(companion));
        }
        std::error_code error;
        std::filesystem::rename(native(part), native(target), error);
        // A file of another user's in a folder that keeps each user's files to their owner.
        if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
            throw db::DbError(doing, {}, QString::fromLocal8Bit(error.message().c_str()) + "：" + target,
                              db::DbError::Kind::NotPermitted,
                              QStringLiteral("没有替换文件 %1 的权限").arg(QDir::toNativeSeparators(target)));
        if (error) throw db::DbError(doing, {}, QString::fromLocal8Bit(error.message().c_str()) + "：" + target);
    } catch (...) {
        remove_with_companions(part);
        throw;
    }
    return parts_left;
}

QString prepare_restore(const QString& database, const QString& file) {
    const QString doing = QStringLiteral("检查恢复文件");
    if (is_database_file(database, file)) throw RestoreRefused(QStringLiteral("所选文件就是正在使用的数据库。"));
    if (!QFileInfo(file).isFile()) throw RestoreRefused(QStringLiteral("文件不存在：%1").arg(file));
    // SQLite removes the log beside an empty file when it opens it; an empty file holds no
    // database anyway.
    if (QFileInfo(file).size() == 0)
        throw RestoreRefused(QStringLiteral("所选文件不是完好的数据库文件（文件是空的）。"));
    remove_stale_working_files(database, file);
    // The checks run on a copy read through SQLite, so the chosen file's log counts, the file
    // itself is never changed, and it cannot change between the check and the restore.
    QString copy_path = unused_name(database, QLatin1String(kCheckedTag));
    create_like(copy_path, database, doing);
    try {
        auto copy = std::make_unique<RawDatabase>(copy_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, doing);
        {
            const std::unique_ptr<RawDatabase> chosen = open_read_only(file, doing);
            QString error;
            const int code = try_copy_pages(chosen->handle(), copy->handle(), error);
            if ((code & 0xff) == SQLITE_NOTADB)
                throw RestoreRefused(QStringLiteral("所选文件不是完好的数据库文件（%1）。").arg(error));
            if ((code & 0xff) == SQLITE_CORRUPT)
                throw RestoreRefused(QStringLiteral("所选数据库已损坏（%1）。").arg(error));
            // A journal beside the file says a write to it never finished: its pages may be
            // half old, half new, and only rolling the journal back (a write, which the
            // chosen file never gets) would make it whole.
            if (code == SQLITE_READONLY_ROLLBACK)
                throw RestoreRefused(QStringLiteral("所选文件没有写完。"), RestoreRefused::Why::Unfinished,
                                     db::DbError(doing, file, error).what_failed() + QStringLiteral("\n") +
                                         QDir::toNativeSeparators(db::file_opened_as(file) + QStringLiteral("-journal")));
            if (code != SQLITE_OK) throw db::DbError(doing, file, error, db::failure_kind(code));
        }
        QStringList tables;
        try {
            tables = copy->column(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
        } catch (const db::DbError& e) {
            throw RestoreRefused(QStringLiteral("所选文件不是完好的数据库文件（%1）。").arg(e.driver_text()));
        }
        QStringList check;
        try {
            check = copy->column(QStringLiteral("PRAGMA integrity_check"));
        } catch (const db::DbError& e) {
            throw RestoreRefused(QStringLiteral("所选数据库已损坏（%1）。").arg(e.driver_text()));
        }
        if (check != QStringList{QStringLiteral("ok")})
            throw RestoreRefused(QStringLiteral("所选数据库已损坏（%1）。").arg(check.value(0)));
        for (const QString& t : system_tables())
            if (std::none_of(tables.begin(), tables.end(), [&t](const QString& have) { return db::same_sql_name(have, t); }))
                throw not_ours(QStringLiteral("缺少表 %1").arg(t));
        int page_size = 0;
        {
            RawDatabase live(database, SQLITE_OPEN_READONLY, doing);
            // A file's text encoding is fixed when it is made, and the page copy keeps it: a
            // station that opened the database in one encoding cannot go on in another (SQLite
            // refuses its every statement then), and nothing short of writing every row afresh
            // through two connections converts it.
            const QString encoding = copy->column(QStringLiteral("PRAGMA encoding")).value(0);
            const QString ours = live.column(QStringLiteral("PRAGMA encoding")).value(0);
            if (encoding != ours)
                throw RestoreRefused(
                    QStringLiteral("所选数据库的文字编码（%1）与本系统的数据库（%2）不同。").arg(encoding, ours));
            page_size = live.column(QStringLiteral("PRAGMA page_size")).value(0).toInt();
        }
        check_against_schema(*copy);

        if (copy->column(QStringLiteral("PRAGMA page_size")).value(0).toInt() != page_size) {
            const QString converted = at_page_size(*copy, database, page_size, doing);
            copy.reset();
            remove_with_companions(copy_path);
            copy_path = converted;
            copy = std::make_unique<RawDatabase>(copy_path, SQLITE_OPEN_READWRITE, doing);
        }
        // The file goes in place with the program's own deletion log, so no station's first
        // open has to make it while the others wait, and a log of another definition is the
        // program's before any record set reads it.
        try {
            db::make_deletion_log(copy->handle());
        } catch (const db::DbError& e) {
            if (e.busy() || e.write_failed()) throw;
            throw not_ours(QStringLiteral("不能建立删除记录：%1").arg(e.driver_text()));
        }
        return copy_path;
    } catch (...) {
        remove_with_companions(copy_path);
        throw;
    }
}

QString replace_database(const QString& database, const QString& checked_copy) {
    const QString doing = QStringLiteral("恢复数据库");
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString kept = database + QStringLiteral(".bak-") + stamp;
    for (int n = 2; QFileInfo::exists(kept); ++n) kept = database + QStringLiteral(".bak-%1-%2").arg(stamp).arg(n);
    // Written under a working name and renamed once complete, so a .bak file is always whole.
    const QString keeping = unused_name(database, QLatin1String(kKeepingTag));

    std::optional<db::DbError> failed;
    {
        // The contents kept are the contents replaced: the database's write lock is taken once
        // they are kept and held until the chosen contents are in place, so another station's
        // write lands before it (and is kept) or after it (in the restored database), or waits;
        // none falls between the two copies and is lost.
        Replacement restoring(database, checked_copy, doing);
        create_like(keeping, database, doing);
        try {
            {
                // Read on a connection of its own: SQLite copies from no connection while it writes.
                // Kept from one state of the database before the lock is taken, while the other
                // stations go on writing, so that they wait only for the copy that replaces it;
                // should one have committed since that state, the database is kept again under
                // the lock.
                RawDatabase present(database, SQLITE_OPEN_READONLY, doing);
                RawDatabase keep(keeping, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, doing);
                const QString version = QStringLiteral("PRAGMA data_version");
                present.exec(QStringLiteral("BEGIN"));
                const QVariant kept_version = present.rows(version).value(0).value(0);
                copy_pages(present.handle(), keep.handle(), doing);
                present.exec(QStringLiteral("COMMIT"));
                test_seam::unlocked(test_seam::Unlocked::Kept);
                restoring.lock();
                if (present.rows(version).value(0).value(0) != kept_version)
                    copy_pages(present.handle(), keep.handle(), doing);
            }
            if (!QFile::rename(keeping, kept))
                throw db::DbError(doing, {}, QStringLiteral("不能保存原来的数据库：%1").arg(kept));
            remove_with_companions(keeping);
        } catch (...) {
            remove_with_companions(keeping);
            throw;
        }
        try {
            test_seam::between_copies(kept);
            restoring.finish();
        } catch (const db::DbError& e) {
            failed = e;
        } catch (const std::exception& e) {
            failed = db::DbError(doing, {}, QString::fromLocal8Bit(e.what()));
        }
    }
    if (failed) {
        // Every connection of the restore is closed now, so the one that reads the file next
        // sees what SQLite makes of it, a commit its log holds among it.
        const AfterFailedRestore state = read_after_failure(database, kept, checked_copy);
        discard_copy(checked_copy);
        if (state == AfterFailedRestore::Unchanged) {
            remove_with_companions(kept);
            kept.clear();
        }
        throw RestoreFailed(*failed, state, kept);
    }
    discard_copy(checked_copy);
    return kept;
}

void put_back(const QString& database, const QString& kept) {
    const QString doing = QStringLiteral("放回原来的数据库");
    // The way back is a restore of the kept contents: a copy of them takes the mark, so the kept
    // file stays as it was whatever happens.
    const QString copy_path = unused_name(database, QLatin1String(kCheckedTag));
    create_like(copy_path, database, doing);
    try {
        {
            RawDatabase copy(copy_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, doing);
            copy_pages(open_read_only(kept, doing)->handle(), copy.handle(), doing);
        }
        Replacement back(database, copy_path, doing);
        back.lock();
        test_seam::between_copies(kept);
        back.finish();
    } catch (...) {
        remove_with_companions(copy_path);
        throw;
    }
    remove_with_companions(copy_path);
}

void discard_copy(const QString& path) { remove_with_companions(path); }

namespace test_seam {

namespace {

std::function<void(const QString&)>& hook_between_copies() {
    static std::function<void(const QString&)> hook;
    return hook;
}

std::function<void(Unlocked)>& hook_unlocked() {
    static std::function<void(Unlocked)> hook;
    return hook;
}

}  // namespace

void set_between_copies(std::function<void(const QString& kept)> hook) { hook_between_copies() = std::move(hook); }

void between_copies(const QString& kept) {
    if (hook_between_copies()) hook_between_copies()(kept);
}

void set_unlocked(std::function<void(Unlocked moment)> hook) { hook_unlocked() = std::move(hook); }

void unlocked(Unlocked moment) {
    if (hook_unlocked()) hook_unlocked()(moment);
}

}  // namespace test_seam

}  // namespace vellidor::reference

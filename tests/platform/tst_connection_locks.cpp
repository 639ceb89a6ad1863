// Several connections of one station on one file while other stations, each a process of its own
// and perhaps another OS user, open it, commit and leave: what this station's openings look at
// must never let go of the locks SQLite holds for its other connections, or the station that
// leaves last finds the file free, empties the log into it and removes the log under the
// connections still working in it.

#include "platform/db/connection.h"
#include "platform/db/raw_database.h"
#include "platform/dbfiles/database_file.h"
#include "platform/dbfiles/empty_file.h"
#include "platform/dbfiles/held_locks.h"
#include "platform/dbfiles/layer_file.h"
#include "file_locks.h"
#include "station_program.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

using namespace vellidor;
using test::StationProgram;

Q_DECLARE_METATYPE(std::optional<vellidor::test::OsUser>)

namespace {

int rows_of(db::Connection& conn) { return conn.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(); }

// How many frames of the database's log have been copied into the file once a checkpoint of
// another process, which waits for no one, has copied all it may.
qint64 frames_copied(const QString& path) {
    const db::RawDatabase other(path, SQLITE_OPEN_READWRITE, QStringLiteral("test"));
    return other.rows(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")).value(0).value(2).toLongLong();
}

// Another station's program adds rows, one commit each, and leaves.
void another_station_commits(const QString& path, int rows, const std::optional<test::OsUser>& user) {
    StationProgram other({QStringLiteral("commit"), path, QString::number(rows)}, user);
    QCOMPARE(other.next_line(), QStringLiteral("done"));
    QCOMPARE(other.finish(), 0);
}

// Opens and closes the file as code in the process may, none of it knowing which files SQLite
// holds: Qt's own file, Qt's type of a file by its contents, the C library's stream (whose
// closing goes to the system by the library's own road) and its plain descriptor.
void open_and_close(const QString& how, const QString& file) {
    const QByteArray name = QFile::encodeName(file);
    if (how == QLatin1String("QFile")) {
        QFile opened(file);
        QVERIFY(opened.open(QIODevice::ReadOnly));
        opened.read(16);
    } else if (how == QLatin1String("its type by its contents")) {
        QVERIFY(!QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchContent).name().isEmpty());
    } else if (how == QLatin1String("a stream")) {
        std::FILE* stream = std::fopen(name.constData(), "rb");
        QVERIFY(stream);
        std::fgetc(stream);
        std::fclose(stream);
    } else {
        const int handle = ::open(name.constData(), O_RDWR);
        QVERIFY(handle >= 0);
        ::close(handle);
    }
}

}  // namespace

class TestConnectionLocks : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        path_ = dir_->filePath(QStringLiteral("data_link.db"));
        QVERIFY(db::make_empty_file(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                               QFileDevice::WriteGroup | QFileDevice::ReadOther,
                                    QStringLiteral("test")));
        db::Connection made(path_);
        made.exec(QStringLiteral("CREATE TABLE t (x INTEGER)"));
    }
    void cleanup() { dir_.reset(); }

    void a_station_leaving_keeps_the_log_of_the_connections_still_working_data() {
        QTest::addColumn<std::optional<test::OsUser>>("user");
        QTest::newRow("the same OS user") << std::optional<test::OsUser>();
        QTest::newRow("another OS user") << std::optional<test::OsUser>(test::kNobody);
    }
    void a_station_leaving_keeps_the_log_of_the_connections_still_working() {
        QFETCH(std::optional<test::OsUser>, user);
        if (user && ::geteuid() != 0) QSKIP("the other station's user needs the tests to run as root");
        // The shared connection, then a window's: the second opening in the process.
        db::Connection shared(path_);
        QCOMPARE(rows_of(shared), 0);
        db::Connection window(path_);
        QCOMPARE(rows_of(window), 0);
        if (user) test::share_with_group(dir_->path(), user->gid);

        another_station_commits(path_, 1, user);
        // The stations still working read on in the log that station left.
        QVERIFY(QFileInfo::exists(path_ + QStringLiteral("-wal")));
        QCOMPARE(rows_of(window), 1);
        db::Connection third(path_);
        QCOMPARE(rows_of(third), 1);
        shared.exec(QStringLiteral("INSERT INTO t (x) VALUES (-1)"));

        another_station_commits(path_, 200, user);
        QCOMPARE(rows_of(shared), 202);
        shared.close();
        window.close();
        third.close();
        db::Connection after(path_);
        QCOMPARE(rows_of(after), 202);
        QCOMPARE(after.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // Every look the opening takes, at the file, a link to it, or beside it, leaves the locks
    // of the connections open in the process: the next station to leave finds them held.
    void looking_at_an_open_database_keeps_its_locks_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("the file") << QStringLiteral("data_link.db");
        QTest::newRow("a link to it") << QStringLiteral("link.db");
    }
    void looking_at_an_open_database_keeps_its_locks() {
        QFETCH(QString, name);
        QVERIFY(QFile::link(path_, dir_->filePath(QStringLiteral("link.db"))));
        db::Connection shared(path_);
        QCOMPARE(rows_of(shared), 0);
        const db::DatabaseFile look = db::look_at_database_file(dir_->filePath(name));
        QCOMPARE(look.kind, db::FileKind::Regular);
        QVERIFY(look.read);
        QCOMPARE(look.start.left(15), QByteArray("SQLite format 3"));

        another_station_commits(path_, 3, std::nullopt);
        QVERIFY(QFileInfo::exists(path_ + QStringLiteral("-wal")));
        QCOMPARE(rows_of(shared), 3);
    }

    // Whatever else in the process opens and closes the database, its log, its index or its
    // journal, by its name or another, the station keeps every lock SQLite holds for its
    // connections, as another station finds them: that station's commit waits for this one's
    // write, and the station that leaves last still finds the file in use.
    void a_close_anywhere_in_the_process_keeps_every_lock_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("how");
        for (const char* file : {"data_link.db", "data_link.db-wal", "data_link.db-shm", "journal.db", "journal.db-journal"})
            for (const char* name : {"its name", "a second name", "a link"})
                for (const char* how : {"QFile", "its type by its contents", "a stream", "a descriptor"})
                    QTest::addRow("%s, %s, %s", file, name, how) << file << name << how;
    }
    void a_close_anywhere_in_the_process_keeps_every_lock() {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(QString, how);
        const bool journal = file.startsWith(QStringLiteral("journal.db"));
        const QString database = journal ? dir_->filePath(QStringLiteral("journal.db")) : path_;
        // Two connections of the station, one in the middle of a read; on a file kept with a
        // rollback journal (SQLite's own connections, as an older file is met), one in the middle
        // of a write.
        std::optional<db::Connection> shared, window;
        std::optional<QSqlQuery> reading;
        sqlite3* writer = nullptr;
        const auto run = [](sqlite3* h, const char* sql) { QCOMPARE(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK); };
        if (journal) {
            QCOMPARE(sqlite3_open(QFile::encodeName(database).constData(), &writer), SQLITE_OK);
            run(writer, "PRAGMA journal_mode=DELETE; CREATE TABLE t (x INTEGER); BEGIN IMMEDIATE; INSERT INTO t (x) VALUES (7)");
        } else {
            shared.emplace(database);
            window.emplace(database);
            shared->exec(QStringLiteral("INSERT INTO t (x) VALUES (7)"));
            reading.emplace(window->query(QStringLiteral("SELECT x FROM t UNION ALL SELECT 0")));
            QVERIFY(reading->next());
        }
        const QString target = dir_->filePath(file);
        QVERIFY2(QFileInfo::exists(target), qPrintable(target));
        QString opened = target;
        if (name == QStringLiteral("a second name")) {
            opened = dir_->filePath(QStringLiteral("second-name"));
            QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(opened).constData()), 0);
        } else if (name == QStringLiteral("a link")) {
            opened = dir_->filePath(QStringLiteral("link"));
            QVERIFY(QFile::link(target, opened));
        }
        const QList<std::pair<QString, QString>> files{{QStringLiteral("db"), database}, {QStringLiteral("shm"), database + QStringLiteral("-shm")}};
        const QStringList before = test::locks_held(::getpid(), files);
        QVERIFY2(!before.isEmpty(), "the station holds no lock to keep");

        open_and_close(how, opened);
        if (QTest::currentTestFailed()) return;

        // As another process reads the system's list.
        const QStringList after = test::locks_seen_from_another_process(database);
        QCOMPARE(after, before);
        if (journal) {
            // Another station may not write under this one's write; once it is committed, it may.
            StationProgram other({QStringLiteral("--busy-ms"), QStringLiteral("200"), QStringLiteral("commit"), database,
                                  QStringLiteral("1")});
            other.next_line();
            QVERIFY(other.finish() != 0);
            run(writer, "COMMIT");
            sqlite3_close(writer);
            another_station_commits(database, 1, std::nullopt);
            db::Connection after(database);
            QCOMPARE(rows_of(after), 2);
        } else {
            reading->finish();
            another_station_commits(database, 3, std::nullopt);
            // The log another station left is still there: it found this station at work.
            QVERIFY(QFileInfo::exists(database + QStringLiteral("-wal")));
            QCOMPARE(rows_of(*window), 4);
        }
    }

    // A station that has few descriptors left as it opens the database (or as a handle of its
    // own runs its first statement) either is refused, told why, or holds every lock as any
    // station does: opening and closing the database and its index elsewhere in the process lets
    // none go, and another station's checkpoint copies nothing into the file under its open read.
    void a_station_short_of_descriptors_is_told_why_or_keeps_every_lock_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("free");
        for (const char* first : {"opening", "statement"})
            for (int free = 0; free <= 8; ++free) QTest::addRow("%s, %d free", first, free) << first << free;
    }
    void a_station_short_of_descriptors_is_told_why_or_keeps_every_lock() {
        QFETCH(QString, first);
        QFETCH(int, free);
        StationProgram station({QStringLiteral("short-of-descriptors"), path_, QString::number(free), first});
        const QString said = station.next_line();
        if (said.startsWith(QStringLiteral("failed "))) {
            QVERIFY2(said.contains(QStringLiteral("打开的文件太多")) && said.contains(QStringLiteral("提高允许打开的文件数")),
                     qPrintable(said));
            // An opening names the file it could not open.
            if (first == QStringLiteral("opening")) QVERIFY2(said.contains(QStringLiteral("data_link.db")), qPrintable(said));
            QCOMPARE(station.finish(), 4);
            // Nothing was lost or left behind.
            db::Connection after(path_);
            QCOMPARE(rows_of(after), 0);
            QCOMPARE(after.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            return;
        }
        QVERIFY2(said.startsWith(QStringLiteral("reading ")), qPrintable(said));
        const pid_t pid = pid_t(said.section(QLatin1Char(' '), 1).toLongLong());
        QCOMPARE(station.next_line(), QStringLiteral("paused reading"));
        const QList<std::pair<QString, QString>> files{{QStringLiteral("db"), path_},
                                                       {QStringLiteral("shm"), path_ + QStringLiteral("-shm")}};
        const QStringList before = test::locks_held(pid, files);
        QVERIFY2(before.contains(QStringLiteral("shm READ 128-128")), qPrintable(before.join(QStringLiteral("; "))));
        const qint64 copied = frames_copied(path_);

        station.say();
        QCOMPARE(station.next_line(), QStringLiteral("paused looked"));
        QCOMPARE(test::locks_held(pid, files), before);
        another_station_commits(path_, 3, std::nullopt);
        QCOMPARE(frames_copied(path_), copied);
        station.say();
        QCOMPARE(station.next_line(), QStringLiteral("done"));
        QCOMPARE(station.finish(), 0);
    }

    // Each file SQLite has locked costs one descriptor while it is open, and none once it is
    // closed, however often the files are looked at.
    void the_files_locks_cost_no_descriptor_once_closed() {
        const int kept = db::lock_holders_kept();
        {
            db::Connection shared(path_);
            QCOMPARE(rows_of(shared), 0);
            for (int i = 0; i < 50; ++i) {
                db::Connection window(path_);
                QCOMPARE(rows_of(window), 0);
                QFile looked(path_);
                QVERIFY(looked.open(QIODevice::ReadOnly));
            }
            QCOMPARE(db::lock_holders_kept(), kept + 2);  // the database and the log's index
        }
        QCOMPARE(db::lock_holders_kept(), kept);
    }

    // The layer never opens the log's index of a database this process has open, by its name or
    // another: SQLite locks it through a descriptor of its own, and closing another would let go
    // of those locks (the next station to open the file would take the index for a stale one).
    void the_index_of_an_open_database_is_never_opened_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("the index by its name") << QStringLiteral("data_link.db-shm");
        QTest::newRow("a second name of it") << QStringLiteral("hard-link");
        QTest::newRow("a link to it") << QStringLiteral("link");
    }
    void the_index_of_an_open_database_is_never_opened() {
        QFETCH(QString, name);
        db::Connection shared(path_);
        QCOMPARE(rows_of(shared), 0);
        const QString index = path_ + QStringLiteral("-shm");
        const QString other = dir_->filePath(name);
        if (name == QStringLiteral("hard-link"))
            QCOMPARE(::link(QFile::encodeName(index).constData(), QFile::encodeName(other).constData()), 0);
        if (name == QStringLiteral("link")) QVERIFY(QFile::link(index, other));
        const QList<std::pair<QString, QString>> files{{QStringLiteral("db"), path_}, {QStringLiteral("shm"), index}};
        const QStringList before = test::locks_held(::getpid(), files);
        QVERIFY2(before.contains(QStringLiteral("shm READ 128-128")), qPrintable(before.join(QStringLiteral("; "))));

        bool opened = true;
        int code = SQLITE_OK;
        {
            const db::LayerFile tried(other, db::LayerFile::Mode::Read, db::LayerFile::Trying{});
            opened = tried.opened();
            code = tried.code();
        }
        QString refused;
        try {
            const db::LayerFile read(other, db::LayerFile::Mode::Read, QStringLiteral("test"));
        } catch (const db::DbError& e) {
            refused = e.refused();
        }
        QCOMPARE(test::locks_held(::getpid(), files), before);
        QVERIFY(!opened);
        QCOMPARE(code, SQLITE_CANTOPEN);
        QVERIFY2(refused.contains(QDir::toNativeSeparators(other)), qPrintable(refused));
        another_station_commits(path_, 3, std::nullopt);
        QCOMPARE(rows_of(shared), 3);
    }
};

QTEST_MAIN(TestConnectionLocks)
#include "tst_connection_locks.moc"

// The making of a new empty file, as a restore makes its lock and its working files beside the
// database and a backup its copy: a file that lies under that name already (another station's,
// made a moment before) is never opened as this one's, changed or removed.

#include "platform/db/connection.h"
#include "platform/dbfiles/db_error.h"
#include "platform/dbfiles/empty_file.h"
#include "station_program.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <memory>
#include <unistd.h>

using namespace vellidor;

namespace {

// What lies at path, without following a link, and what a link leads to: the kind, owner,
// permission bits, identity and bytes, so that any change to either shows.
QString what_lies_at(const QString& path) {
    const auto one = [](const QString& p, bool follow) {
        struct stat st {};
        const QByteArray name = QFile::encodeName(p);
        if ((follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0) return QStringLiteral("nothing");
        QFile f(p);
        const QByteArray bytes = S_ISREG(st.st_mode) && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(st.st_mode, 0, 8)
            .arg(st.st_uid)
            .arg(st.st_ino)
            .arg(st.st_size)
            .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    };
    return one(path, false) + QStringLiteral(" -> ") + one(path, true);
}

}  // namespace

class TestEmptyFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void a_new_file_is_made_with_the_permissions_asked() {
        const QString path = dir_.filePath("new.db");
        int held = -1;
        const auto made = db::make_empty_file(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup,
                                              QStringLiteral("test"), [&held](int handle) {
                                                  held = handle;
                                                  return true;
                                              });
        QVERIFY(made);
        QCOMPARE(made->get(), held);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), 0640);
        QCOMPARE(st.st_size, off_t(0));
        // The descriptor handed over is the file under the name.
        struct stat through {};
        QCOMPARE(::fstat(made->get(), &through), 0);
        QCOMPARE(through.st_ino, st.st_ino);
    }

    // A file given up before it is named leaves nothing under the name.
    void a_file_given_up_leaves_nothing() {
        const QString path = dir_.filePath("given-up.db");
        QVERIFY(!db::make_empty_file(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner, QStringLiteral("test"),
                                     [](int) { return false; }));
        QVERIFY(!QFileInfo::exists(path));
    }

    // Another OS user's station made the name a moment earlier: whatever lies there (that user's
    // file, which this one may not even read; a link to a file or to nothing; a folder; a database
    // a connection of this process has open) is left exactly as it was, and the call says a file
    // was there. The file this user may not read is tried by another OS user's program, since
    // the tests' own user may read every file.
    void a_file_that_is_there_is_left_as_it_was_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("another user's file") << "file";
        QTest::newRow("another user's file this user may not read") << "unreadable";
        QTest::newRow("a link to another user's file") << "link";
        QTest::newRow("a link to nothing") << "dangling";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a database this process has open") << "open";
    }
    void a_file_that_is_there_is_left_as_it_was() {
        QFETCH(QString, kind);
        const QString path = dir_.filePath("there-" + kind);
        const QString target = dir_.filePath("target-" + kind);
        const auto others_file = [](const QString& file, mode_t mode) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("another station's lock");
            f.close();
            QVERIFY(::chown(QFile::encodeName(file).constData(), 65534, 65534) == 0);
            QVERIFY(::chmod(QFile::encodeName(file).constData(), mode) == 0);
        };
        if (kind == "file") others_file(path, 0640);
        if (kind == "unreadable") {
            if (::geteuid() != 0) QSKIP("another user's program needs the tests to run as root");
            others_file(path, 0600);
        }
        if (kind == "link") {
            others_file(target, 0640);
            QVERIFY(QFile::link(target, path));
        }
        if (kind == "dangling") QVERIFY(QFile::link(dir_.filePath("nowhere"), path));
        if (kind == "folder") QVERIFY(QDir().mkpath(path));
        std::unique_ptr<db::Connection> open;
        if (kind == "open") {
            {
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
            open = std::make_unique<db::Connection>(path);
            open->exec("CREATE TABLE t (x)");
        }
        const QString before = what_lies_at(path);

        if (kind == "unreadable") {
            // The folder lets the other member of the group make files, not read this one.
            QVERIFY(::chown(QFile::encodeName(dir_.path()).constData(), uid_t(-1), 65534) == 0);
            QVERIFY(::chmod(QFile::encodeName(dir_.path()).constData(), 0775) == 0);
            test::StationProgram other({"make-empty", path}, test::kSecondMember);
            QCOMPARE(other.next_line(), QString("there"));
            QCOMPARE(other.finish(), 0);
        } else {
            try {
                QVERIFY(!db::make_empty_file(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner, QStringLiteral("test")));
            } catch (const db::DbError& e) {
                QFAIL(qPrintable(e.description()));
            }
        }
        QCOMPARE(what_lies_at(path), before);
        if (open) QCOMPARE(open->scalar("SELECT count(*) FROM t").toInt(), 0);
    }

    // A folder that is not there (a stick pulled out, a path mistyped) is named as that: through
    // a link to a folder and "..", the folder beside the one the link leads to, which is where
    // the system looks, even where a folder of that name stands beside the link.
    void a_folder_that_is_not_there_is_named_data() {
        QTest::addColumn<bool>("through_link");
        QTest::newRow("named directly") << false;
        QTest::newRow("through a link and ..") << true;
    }
    void a_folder_that_is_not_there_is_named() {
        QFETCH(bool, through_link);
        QString folder = dir_.filePath("pulled-out");
        if (through_link) {
            const QString other = dir_.filePath("other");
            QVERIFY(QDir().mkpath(other + "/pulled-out"));
            QVERIFY(QDir().mkpath(dir_.filePath("disk/sub")));
            QVERIFY(QFile::link(dir_.filePath("disk/sub"), other + "/lnsub"));
            folder = other + "/lnsub/../pulled-out";
        }
        try {
            db::make_empty_file(folder + "/backup.db", QFileDevice::ReadOwner | QFileDevice::WriteOwner, QStringLiteral("test"));
            QFAIL("made in a folder that is not there");
        } catch (const db::DbError& e) {
            QCOMPARE(e.refused(), "文件夹 " + QDir::toNativeSeparators(folder) + " 不存在");
        }
        // Nothing was made in the folder of that name beside the link either.
        if (through_link) QVERIFY(QDir(dir_.filePath("other/pulled-out")).isEmpty());
    }
};

QTEST_MAIN(TestEmptyFile)
#include "tst_empty_file.moc"

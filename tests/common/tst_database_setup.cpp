/*
 * Checks how a new database and its one administrator come into being, both by calling
 * create_database() directly and by running the program with --init-db, along with password
 * hashing and the reading of the hospital header. The in-process tests work on a
 * test::TestDatabase or on a path in a QTemporaryDir. The command tests copy the program into such
 * a directory, run it there, then look at its exit code, its stderr or the files left beside it. A
 * test with a twin named with _data runs once per row of that twin. The header test goes through
 * shared session state and resets it at the end.
 */
#include "common/session.h"
#include "common/password.h"
#include "platform/db/connection.h"
#include "common/database_creation.h"
#include "test_db.h"
#include "waits.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellidor;

class TestDatabaseSetup : public QObject {
    Q_OBJECT

    static QStringList schema_tables() {
        // The schema comes from a Qt resource. If it can't be opened the list is empty, so the
        // caller has to check its size: a loop over no names would pass without testing a single
        // table.
        QFile f(":/db/schema.sql");
        if (!f.open(QIODevice::ReadOnly)) return {};
        const QString text = QString::fromUtf8(f.readAll());
        QStringList names;
        // Captures the word after CREATE TABLE, stepping over IF NOT EXISTS and an opening
        // bracket: "CREATE TABLE IF NOT EXISTS [wq_pass] (" gives wq_pass. \w+ stops at the first
        // character that is not a letter, digit or underscore, so a table name with a blank in it
        // would be cut short.
        static const QRegularExpression re(R"(CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?\[?(\w+))",
                                           QRegularExpression::CaseInsensitiveOption);
        for (auto it = re.globalMatch(text); it.hasNext();) names << it.next().captured(1);
        return names;
    }

private slots:
    void new_database_has_every_table_and_a_hashed_administrator() {
        test::TestDatabase tdb;
        db::Connection c(tdb.path());
        const QStringList tables = schema_tables();
        QVERIFY(tables.size() > 1);
        for (const QString& t : tables) QVERIFY2(c.table_exists(t), qPrintable(t));
        // Exactly one account exists, which is what lets the loop over the rights select without a
        // WHERE clause.
        QCOMPARE(c.scalar("SELECT count(*) FROM wq_pass").toInt(), 1);
        const QString stored = c.scalar("SELECT pass FROM wq_pass WHERE name='admin'").toString();
        QVERIFY(stored != "secret");
        // Stricter than the line before: the clear text may not stand inside a longer stored value
        // either.
        QVERIFY(!stored.contains("secret"));
        QVERIFY(verify_password(stored, "secret"));
        QVERIFY(!verify_password(stored, "Secret"));
        // The rights are the columns t1 up to t followed by kRightsCount, counted from 1. They
        // must read back as the exact text "True"; a stored 1 or a lower-case "true" would fail.
        for (int i = 1; i <= kRightsCount; ++i)
            QCOMPARE(c.scalar(QString("SELECT t%1 FROM wq_pass").arg(i)).toString(), QString("True"));
    }

    void refuses_to_overwrite_an_existing_file() {
        QTemporaryDir dir;
        const QString path = dir.filePath("data_link.db");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
        // Closing flushes QFile's buffer, so the content is on disk before create_database() meets
        // the file.
        f.close();
        QVERIFY_THROWS_EXCEPTION(db::DbError, create_database(path, "admin", "pw"));
        QFile again(path);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), QByteArray("keep me"));
    }

    // What lies beside the new file, or at its name as a link, is never taken, replaced or removed.
    void files_beside_and_a_link_at_the_name_are_left_as_they_were() {
        QTemporaryDir dir;
        const QString path = dir.filePath("data_link.db");
        QFile mine(path + ".building");
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("a file of the user's");
        mine.close();
        create_database(path, "admin", "pw");
        // Comparing the whole sorted listing, hidden and system entries included, also catches a
        // working file left behind under some other name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
                 QStringList({"data_link.db", "data_link.db.building"}));
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), QByteArray("a file of the user's"));

        // A link to a share not mounted at the moment: a new file in its place would split the data.
        const QString linked = dir.filePath("linked.db");
        // The target does not exist, so the link dangles. QFile::exists() follows links and
        // reports false here, which means a plain existence test would take the name for free.
        QVERIFY(QFile::link(dir.filePath("share/data_link.db"), linked));
        QVERIFY_THROWS_EXCEPTION(db::DbError, create_database(linked, "admin", "pw"));
        QCOMPARE(QFileInfo(linked).symLinkTarget(), dir.filePath("share/data_link.db"));
        // QDir::System is needed for a dangling link to be listed at all, and QDir::Dirs would
        // reveal a "share" directory created along the way.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot,
                                            QDir::Name),
                 QStringList({"data_link.db", "data_link.db.building", "linked.db"}));
    }

    void passwords_hash_with_salt() {
        // Equal passwords must give different stored texts, so two hashes can't be compared with
        // each other; a password is checked through verify_password() against the stored text.
        const QString a = hash_password("pw");
        const QString b = hash_password("pw");
        QVERIFY(a != b);
        QVERIFY(verify_password(a, "pw") && verify_password(b, "pw"));
        // An empty password can be hashed and verified like any other, and a blank is not taken
        // for it.
        QVERIFY(verify_password(hash_password(""), ""));
        QVERIFY(!verify_password(hash_password(""), " "));
        QVERIFY(!verify_password("pw", "pw"));  // a clear text left in the column never matches
        // A null stored text, as a NULL in the column would give, matches nothing, not even the
        // empty password.
        QVERIFY(!verify_password(QString(), ""));
    }

    void hospital_header_first_row_counts() {
        test::TestDatabase tdb;
        // Has to come before the session calls below, which take no connection as an argument and
        // rely on shared state.
        tdb.make_shared();
        session::read_hospital_header();
        // With no row in sys_gsmc the name is empty and the phone is an invalid QVariant, so "no
        // value" stays distinct from an empty phone text.
        QCOMPARE(session::shared().hospital_name, QString());
        QVERIFY(!session::shared().hospital_phone.isValid());
        session::conn().exec("INSERT INTO sys_gsmc (yymc, jybm, phone, fax) VALUES ('一院', '检验科', '123', NULL)");
        // Differs from the first row in all four columns. In particular its fax is 'z' where the
        // first has NULL, so filling a gap from a later row would show up in the last check.
        session::conn().exec("INSERT INTO sys_gsmc (yymc, jybm, phone, fax) VALUES ('二院', 'x', 'y', 'z')");
        session::read_hospital_header();
        QCOMPARE(session::shared().hospital_name, QString::fromUtf8("一院"));
        QCOMPARE(session::shared().lab_name, QString::fromUtf8("检验科"));
        QCOMPARE(session::shared().hospital_phone.toString(), QString("123"));
        QVERIFY(!session::shared().hospital_fax.isValid());
        session::reset_shared_state();
    }

    void init_db_command_takes_the_administrator_from_the_environment() {
        const QString program = QCoreApplication::applicationDirPath() + "/vellidor";
        if (!QFile::exists(program)) QSKIP("program not built beside the tests");
        QTemporaryDir dir;
        // The database is expected beside the executable, so running a copy keeps data_link.db
        // inside the temporary directory and away from the build.
        QFile::copy(program, dir.filePath("vellidor"));
        QFile::setPermissions(dir.filePath("vellidor"), QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program start on a machine without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VELLIDOR_ADMIN_NAME", QString::fromUtf8("主任"));
        // The apostrophe would end a quoted SQL literal early if the password were pasted into a
        // statement unescaped.
        env.insert("VELLIDOR_ADMIN_PASSWORD", "pa'ss");
        p.setProcessEnvironment(env);
        p.start(dir.filePath("vellidor"), {"--init-db"});
        QVERIFY(p.waitForFinished(test::kWait));
        QCOMPARE(p.exitCode(), 0);
        db::Connection c(dir.filePath("data_link.db"));
        QVERIFY(verify_password(c.scalar("SELECT pass FROM wq_pass WHERE name=?", {QString::fromUtf8("主任")}).toString(),
                                "pa'ss"));
        // A second run refuses and leaves the file as it was.
        p.start(dir.filePath("vellidor"), {"--init-db"});
        // The same QProcess is started again and keeps its environment, so the existing file is
        // what differs from the first run.
        QVERIFY(p.waitForFinished(test::kWait));
        QVERIFY(p.exitCode() != 0);
        QCOMPARE(c.scalar("SELECT count(*) FROM wq_pass").toInt(), 1);
    }
    // Answers piped in together are each read from their own line, and each prompt ends its line.
    void init_db_command_reads_each_answer_from_its_own_line_data() {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::newRow("name and password twice") << QByteArray("admin\npw\npw\n") << "admin" << "pw";
        // The carriage return belongs to the line end and must be dropped, while the blank inside
        // "p w" is part of the password and must stay.
        QTest::newRow("Windows line ends, Chinese name") << QByteArray("主任\r\np w\r\np w\r\n") << QString::fromUtf8("主任")
                                                        << "p w";
        // Here the end of input, not a newline, finishes the last answer.
        QTest::newRow("no line end after the last") << QByteArray("admin\npw\npw") << "admin" << "pw";
    }
    void init_db_command_reads_each_answer_from_its_own_line() {
        QFETCH(QByteArray, typed);
        QFETCH(QString, name);
        QFETCH(QString, password);
        const QString program = QCoreApplication::applicationDirPath() + "/vellidor";
        if (!QFile::exists(program)) QSKIP("program not built beside the tests");
        QTemporaryDir dir;
        QVERIFY(QFile::copy(program, dir.filePath("vellidor")));
        QFile::setPermissions(dir.filePath("vellidor"), QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // The variables may be set in the environment the tests inherit; without removing them the
        // program could take its answers from there and not prompt.
        env.remove("VELLIDOR_ADMIN_NAME");
        env.remove("VELLIDOR_ADMIN_PASSWORD");
        p.setProcessEnvironment(env);
        p.start(dir.filePath("vellidor"), {"--init-db"});
        QVERIFY(p.waitForStarted(test::kWait));
        p.write(typed);
        // Pending data is still written before the channel closes. The closing gives the program
        // its end of input, which the row without a last newline depends on.
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(test::kWait));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(p.exitCode() == 0, qPrintable(err));
        const QStringList lines = err.split('\n');
        // The prompts go to stderr and keep their trailing blank. Since each ends its own line,
        // splitting at newlines puts the three of them first, in the order asked.
        QCOMPARE(lines.mid(0, 3), (QStringList{"管理员用户名: ", "管理员密码: ", "再次输入密码: "}));
        QVERIFY2(!err.contains(password + "\n"), qPrintable(err));  // never echoed
        db::Connection c(dir.filePath("data_link.db"));
        QVERIFY(verify_password(c.scalar("SELECT pass FROM wq_pass WHERE name=?", {name}).toString(), password));
    }
    // The users editor may leave a password empty; the one administrator of a new database
    // holds every right and must have one.
    void an_empty_administrator_password_is_refused() {
        QTemporaryDir dir;
        const QString path = dir.filePath("data_link.db");
        QVERIFY_THROWS_EXCEPTION(db::DbError, create_database(path, "admin", ""));
        // The refusal must leave the directory empty, without even a hidden or half-built file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void init_db_command_refuses_an_empty_password_data() {
        QTest::addColumn<bool>("from_env");
        QTest::addColumn<QByteArray>("typed");
        QTest::newRow("from the environment") << true << QByteArray();
        QTest::newRow("typed twice empty") << false << QByteArray("\n\n");
        // The first answer is empty and the repeat never comes; the message must still be the one
        // about an empty password.
        QTest::newRow("typed empty, then the input ends") << false << QByteArray("\n");
    }
    void init_db_command_refuses_an_empty_password() {
        QFETCH(bool, from_env);
        QFETCH(QByteArray, typed);
        const QString program = QCoreApplication::applicationDirPath() + "/vellidor";
        if (!QFile::exists(program)) QSKIP("program not built beside the tests");
        QTemporaryDir dir;
        QVERIFY(QFile::copy(program, dir.filePath("vellidor")));
        QFile::setPermissions(dir.filePath("vellidor"), QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // With the name given, the typed input holds nothing but the password and its repeat.
        env.insert("VELLIDOR_ADMIN_NAME", "admin");
        env.remove("VELLIDOR_ADMIN_PASSWORD");
        // The inherited value was removed first, so the variable is unset in the typed rows and
        // set but empty in this one.
        if (from_env) env.insert("VELLIDOR_ADMIN_PASSWORD", "");
        p.setProcessEnvironment(env);
        p.start(dir.filePath("vellidor"), {"--init-db"});
        QVERIFY(p.waitForStarted(test::kWait));
        p.write(typed);
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(test::kWait));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(p.exitCode() != 0, qPrintable(err));
        QVERIFY2(err.contains("密码不能为空"), qPrintable(err));
        // The copied program is the one file left, so no database was created.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"vellidor"});
    }
};

// The Q_OBJECT class is defined in this .cpp, so the moc output has to be included after it for
// the slots to be found and run.
QTEST_MAIN(TestDatabaseSetup)
#include "tst_database_setup.moc"

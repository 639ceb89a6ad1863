// The program on a display of its own (an X server under openbox, as the desktop tests start one)
// that goes away under it, as when the user logs out, a remote desktop session is ended or the X
// server stops: the program ends by itself with an exit status, never a signal, and leaves its
// database as a normal quit does. This test itself runs offscreen, so that it outlives the display.

#include "common/database_creation.h"
#include "placed_program.h"
#include "test_db.h"
#include "x_desktop.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vellidor;

namespace {

using test::kWait;
// How long the program may take to end once its display has gone: only one that hangs comes near.
constexpr int kEndWait = 120000;

// The title of the window the window manager has made active.
QString active_title() {
    return test::run_x_tool("xdotool", {"getactivewindow", "getwindowname"}).value_or(QString()).trimmed();
}

bool becomes_active(const QString& title) {
    return QTest::qWaitFor([&] { return active_title() == title; }, kWait);
}

// The program's environment: the test's X display; under the sanitizers an error they find ends
// the program with a signal, as a crash does, and leaks left by a program that did not quit are no
// finding.
QProcessEnvironment on_the_display() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("QT_QPA_PLATFORMTHEME");
    for (const char* options : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const QString given = env.value(options);
        env.insert(options, (given.isEmpty() ? QString() : given + ":") + "abort_on_error=1:detect_leaks=0");
    }
    return env;
}

}  // namespace

class TestDisplayGone : public QObject {
    Q_OBJECT

private slots:
    void the_program_ends_when_its_display_goes_data() {
        QTest::addColumn<bool>("log_in");
        QTest::newRow("at the login window") << false;
        QTest::newRow("logged in, a sheet window open") << true;
    }
    void the_program_ends_when_its_display_goes() {
        QFETCH(bool, log_in);
        QTemporaryDir folder(QCoreApplication::applicationDirPath() + "/display-gone-XXXXXX");
        QVERIFY(folder.isValid());
        const QString database = folder.filePath("data_link.db");
        create_database(database, "admin", "secret");
        const QString program_path = test::place_program(folder.path());

        test::XDesktop desktop;
        QVERIFY2(!desktop.start(QSize(1366, 768)).empty(), desktop.error().c_str());
        QProcess program;
        program.setProcessEnvironment(on_the_display());
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(program_path, {});
        program.closeWriteChannel();
        QVERIFY2(becomes_active("用户登录"), qPrintable(active_title()));
        if (log_in) {
            // As the user types: the name over the one offered, the password, Enter for 确认; then
            // Space on the side bar's first tool, where the keys start.
            QVERIFY(test::press_key("ctrl+a"));
            QVERIFY(test::xdotool({"type", "admin"}));
            QVERIFY(test::press_key("Tab"));
            QVERIFY(test::xdotool({"type", "secret"}));
            QVERIFY(test::press_key("Return"));
            QVERIFY2(becomes_active("Vellidor ZTQ_2003 VER+"), qPrintable(active_title()));
            QVERIFY(test::press_key("space"));
            QVERIFY2(becomes_active("乙肝五项检验登记"), qPrintable(active_title()));
        }
        // The program works on the file through its log.
        QVERIFY(QFile::exists(database + "-wal"));

        desktop.stop_server();
        QVERIFY2(program.waitForFinished(kEndWait), "the program did not end when its display went");
        const QByteArray said = program.readAll();
        QVERIFY2(program.exitStatus() == QProcess::NormalExit, said.constData());
        // A display lost is no quit the user chose.
        QVERIFY2(program.exitCode() != 0, said.constData());
        QCOMPARE(test::left_beside(database), QStringList());
        QCOMPARE(test::integrity_of(database), QString("ok"));
    }
};

QTEST_MAIN(TestDisplayGone)
#include "tst_display_gone.moc"

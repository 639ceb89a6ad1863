/*
 * Checks the About box through its real widgets, together with the key-value store that tells it
 * which system information tool to start. A recorder takes the place of the program starter and
 * the dialogs module notes messages, so a click or key press leaves its result in started_ or in
 * dialogs::seam::shown(). The tests write store entries first, then open the box, act on a button
 * and compare those two records. The later tests leave the box aside and drive the store file and
 * the program starter directly.
 */
#include "app/about_box.h"
#include "app/system_windows.h"
#include "platform/dialogs/dialogs.h"
#include "platform/system/key_value_store.h"
#include "platform/system/program_start.h"
#include "platform/windows/button_keys.h"
#include "platform/windows/windows.h"
#include "waits.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellidor;

namespace {

// The cast gives null when no window came back or it is of another type, so a caller can check the
// result with QVERIFY.
app::AboutBox* open_about() { return qobject_cast<app::AboutBox*>(windows::open_window("frmAbout", false)); }

// A missing label yields text such as "<missing Label2>", so the comparison fails with the label's
// name instead of crashing on a null pointer.
QString label_text(QWidget* w, const char* name) {
    auto* label = w->findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
}

}  // namespace

// QtTest runs initTestCase() and cleanupTestCase() once, but init() and cleanup() around every
// test and every data row. State that must not leak between rows therefore belongs in init(); dir_
// and the files in it last for the whole run.
class TestAboutBox : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QStringList started_;

private slots:
    void initTestCase() {
        dialogs::seam::activate();
        app::register_system_windows();
        windows::install_enter_on_buttons();  // as the program does: Enter presses a focused button
        // The recorder starts nothing. It notes the path and reports success unless the path
        // contains "broken", which lets a data row choose a failed start by its name alone.
        system::set_program_starter([this](const QString& program) {
            started_ << program;
            return !program.contains("broken");
        });
    }

    void cleanupTestCase() {
        // The recorder captures this, so it is taken out before the test object goes away.
        system::set_program_starter({});
        dialogs::seam::deactivate();
    }

    void init() {
        dialogs::seam::clear();
        started_.clear();
        // Entries written by the previous test or row would otherwise still be found. On the first
        // run there is no file, and the failed removal is harmless.
        QFile::remove(dir_.filePath("vellidor.ini"));
        system::set_store_path(dir_.filePath("vellidor.ini"));
    }

    // An open box would be handed out again by the next open_about(), carrying its focus and state
    // into another test.
    void cleanup() { windows::close_all_by_program(); }

    void shows_the_title_brand_and_description() {
        auto* w = open_about();
        QVERIFY(w);
        // The comparison is exact: the four dots and the trailing blank belong to the title.
        QCOMPARE(w->windowTitle(), QString("关于.... "));
        QCOMPARE(label_text(w, "Label2"), QString("V e l l i d o r "));
        QCOMPARE(label_text(w, "Label3"), QString("Morvane软件"));
        const QString description = label_text(w, "lblDescription");
        QVERIFY(description.startsWith("    本软件结合中小型医院检验部门多年管理经验，"));
        QVERIFY(description.endsWith("检验报告单统计核算提供全面的科学管理运作模式。"));
        QCOMPARE(w->findChild<QPushButton*>("cmdOK")->text(), QString("确定"));
        QCOMPARE(w->findChild<QPushButton*>("cmdSysInfo")->text(), QString("系统信息"));
        QCOMPARE(open_about(), w);  // one instance
    }

    void the_whole_description_is_shown() {
        auto* w = open_about();
        // Sizes are only meaningful once the window has been laid out and shown, so the
        // measurements wait for that.
        QVERIFY(QTest::qWaitForWindowExposed(w, test::kWait));
        auto* description = w->findChild<QLabel*>("lblDescription");
        auto* frame = description->parentWidget();
        // Every line of the wrapped text lies inside the label, and the label inside its frame.
        QVERIFY2(description->heightForWidth(description->width()) <= description->height(),
                 qPrintable(QString("needs %1 pixels, has %2")
                                .arg(description->heightForWidth(description->width()))
                                .arg(description->height())));
        // geometry() is given in the parent's coordinates, so it is held against the parent's own
        // rect(). The next check works the same way and relies on the frame being a direct child
        // of the box.
        QVERIFY(frame->rect().contains(description->geometry()));
        QVERIFY(w->rect().contains(frame->geometry()));
        // Both bounds are inclusive, 9 to 12 points. A font sized in pixels reports -1 here and
        // fails the lower bound.
        QVERIFY(description->font().pointSizeF() <= 12);
        QVERIFY(description->font().pointSizeF() >= 9);
    }

    void enter_and_esc_close_it_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("focus");
        QTest::newRow("Enter on 确定") << int(Qt::Key_Return) << "cmdOK";
        QTest::newRow("keypad Enter on 确定") << int(Qt::Key_Enter) << "cmdOK";
        QTest::newRow("Esc on 确定") << int(Qt::Key_Escape) << "cmdOK";
        QTest::newRow("Esc on 系统信息") << int(Qt::Key_Escape) << "cmdSysInfo";
    }
    void enter_and_esc_close_it() {
        QFETCH(int, key);
        QFETCH(QString, focus);
        QPointer<app::AboutBox> w = open_about();
        QVERIFY(w->isVisible());
        // The key goes straight to the named button, so this test need not wait for the window to
        // become active.
        QTest::keyClick(w->findChild<QPushButton*>(focus), Qt::Key(key));
        // Closing may either delete the box, which clears the QPointer, or just hide it; both
        // count as closed.
        QVERIFY(!w || w->isHidden());
        // With 系统信息 focused, Esc must close the box without also pressing that button.
        QVERIFY(started_.isEmpty());
        QVERIFY(dialogs::seam::shown().isEmpty());
    }

    // The button drawn as the default is the one Enter presses: Tab from 确定 to 系统信息 takes
    // the outline there, and Enter starts the system information, the box staying open; Tab back
    // to 确定 gives the outline back, and Enter closes the box.
    void enter_presses_the_button_drawn_as_default_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }
    void enter_presses_the_button_drawn_as_default() {
        QFETCH(int, key);
        // Without a configured tool, Enter on 系统信息 would bring up the "not available" message
        // instead of a start that can be recorded.
        system::write_value(app::kSysInfoPathKey, "/usr/bin/sysinfo");
        QPointer<app::AboutBox> w = open_about();
        // QApplication::focusWidget() is null while no window of the program is active, and the
        // key clicks below are sent to it.
        QVERIFY(QTest::qWaitForWindowActive(w, test::kWait));
        auto* ok = w->findChild<QPushButton*>("cmdOK");
        auto* sys_info = w->findChild<QPushButton*>("cmdSysInfo");
        // Returns the names of both buttons if both are drawn as default, and an empty list if
        // neither is, so one comparison proves that exactly one has the outline.
        auto drawn = [&] {
            QStringList names;
            for (QPushButton* b : {ok, sys_info})
                if (b->isDefault()) names << b->objectName();
            return names;
        };
        ok->setFocus(Qt::OtherFocusReason);
        QCOMPARE(drawn(), QStringList{"cmdOK"});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sys_info));
        QCOMPARE(drawn(), QStringList{"cmdSysInfo"});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(started_, QStringList{"/usr/bin/sysinfo"});
        QVERIFY(w && w->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ok));
        QCOMPARE(drawn(), QStringList{"cmdOK"});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QVERIFY(!w || w->isHidden());
        // Still the one start from the first Enter: the second closed the box and did not run the
        // tool again.
        QCOMPARE(started_.size(), 1);
        QVERIFY(dialogs::seam::shown().isEmpty());
    }

    void system_information_starts_the_configured_tool_data() {
        QTest::addColumn<QString>("path_key");
        QTest::addColumn<QString>("folder_key");
        QTest::addColumn<bool>("tool_in_folder");
        QTest::addColumn<QStringList>("expected_started");
        QTest::addColumn<bool>("unavailable");
        const QString folder = dir_.filePath("tools");
        const QString tool = QDir(folder).filePath("MSINFO32.EXE");
        QTest::newRow("neither key") << QString() << QString() << false << QStringList() << true;
        QTest::newRow("program key, started unchecked")
            << "/opt/no/such/sysinfo" << QString() << false << QStringList{"/opt/no/such/sysinfo"} << false;
        // The tool is present in the folder, yet only the broken path is expected: a program key
        // that fails to start leads to the message, not to a second try through the folder key.
        QTest::newRow("program key that cannot start")
            << "/opt/broken/sysinfo" << folder << true << QStringList{"/opt/broken/sysinfo"} << true;
        QTest::newRow("folder key with the tool") << QString() << folder << true << QStringList{tool} << false;
        QTest::newRow("folder key without the tool") << QString() << folder << false << QStringList() << true;
        QTest::newRow("program key first") << "/usr/bin/sysinfo" << folder << true << QStringList{"/usr/bin/sysinfo"}
                                           << false;
    }
    void system_information_starts_the_configured_tool() {
        QFETCH(QString, path_key);
        QFETCH(QString, folder_key);
        QFETCH(bool, tool_in_folder);
        QFETCH(QStringList, expected_started);
        QFETCH(bool, unavailable);
        // An empty column leaves the key unset, which is not the same as storing an empty value.
        if (!path_key.isEmpty()) system::write_value(app::kSysInfoPathKey, path_key);
        if (!folder_key.isEmpty()) system::write_value(app::kSysInfoFolderKey, folder_key);
        QDir(dir_.path()).mkpath("tools");
        QFile tool(QDir(dir_.filePath("tools")).filePath("MSINFO32.EXE"));
        // Opening for writing creates an empty file, and its existence is all the folder lookup
        // needs here.
        if (tool_in_folder) {
            QVERIFY(tool.open(QIODevice::WriteOnly));
            tool.close();
        } else {
            // dir_ outlives the rows, so the file made for "folder key with the tool" would still
            // be there for "folder key without the tool".
            tool.remove();
        }

        auto* w = open_about();
        QTest::mouseClick(w->findChild<QPushButton*>("cmdSysInfo"), Qt::LeftButton);
        QCOMPARE(started_, expected_started);
        if (unavailable) {
            // A failed comparison leaves the function, so first() is never called on an empty
            // list.
            QCOMPARE(dialogs::seam::shown().size(), 1);
            const auto shown = dialogs::seam::shown().first();
            QCOMPARE(shown.text, QString("此时系统信息不可用"));
            QCOMPARE(shown.title, QString(dialogs::kApplicationTitle));
            QCOMPARE(shown.icon, dialogs::Icon::None);
        } else {
            QVERIFY(dialogs::seam::shown().isEmpty());
        }
        QVERIFY(w->isVisible());  // the About box stays open either way
    }

    void the_store_keeps_its_values_in_its_file() {
        QVERIFY(!system::read_value("MSINFO/PATH"));
        system::write_value("MSINFO/PATH", "/usr/bin/hardinfo");
        QCOMPARE(system::read_value("MSINFO/PATH").value_or(QString()), QString("/usr/bin/hardinfo"));
        QFile file(system::store_path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The value must be on disk as soon as write_value() returns. Looking for a part of it
        // keeps this check independent of the file's layout.
        QVERIFY(file.readAll().contains("hardinfo"));
        system::remove_value("MSINFO/PATH");
        QVERIFY(!system::read_value("MSINFO/PATH"));
    }

    void a_hand_written_store_is_read_as_written_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");  // "<none>": not set
        // The rows hold characters that QSettings would interpret in an INI file, such as the
        // comma as a list separator and the backslash as an escape. Here they must come back
        // unchanged.
        QTest::newRow("comma in a folder") << QByteArray("[SharedToolsLocation]\nMSINFO=/opt/Tools, Inc\n")
                                           << "SharedToolsLocation/MSINFO" << "/opt/Tools, Inc";
        QTest::newRow("semicolon in a path") << QByteArray("[MSINFO]\nPATH=/opt/a;b/msinfo\n") << "MSINFO/PATH"
                                             << "/opt/a;b/msinfo";
        // The lines end in CR LF, and the CR must not become part of the value.
        QTest::newRow("backslashes") << QByteArray("[MSINFO]\r\nPATH=C:\\Program Files\\msinfo32.exe\r\n")
                                     << "MSINFO/PATH" << "C:\\Program Files\\msinfo32.exe";
        QTest::newRow("blanks around the sign") << QByteArray("[MSINFO]\nPATH = /usr/bin/hardinfo  \n")
                                                << "MSINFO/PATH" << "/usr/bin/hardinfo";
        QTest::newRow("Chinese folder") << QByteArray("[SharedToolsLocation]\nMSINFO=/opt/系统工具\n")
                                        << "SharedToolsLocation/MSINFO" << "/opt/系统工具";
        QTest::newRow("other letter case") << QByteArray("[msinfo]\npath=/usr/bin/x\n") << "MSINFO/PATH"
                                           << "/usr/bin/x";
        QTest::newRow("same entry in another section") << QByteArray("[Other]\nPATH=/usr/bin/x\n[MSINFO]\n")
                                                       << "MSINFO/PATH" << "<none>";
        // A semicolon at the start of a line disables the entry, while the one inside
        // /opt/a;b/msinfo above is kept as part of the value.
        QTest::newRow("commented out") << QByteArray("[MSINFO]\n;PATH=/usr/bin/x\n") << "MSINFO/PATH" << "<none>";
        QTest::newRow("empty value") << QByteArray("[MSINFO]\nPATH=\n") << "MSINFO/PATH" << "";
    }
    void a_hand_written_store_is_read_as_written() {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QFile f(system::store_path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        // The file is written after init() has set the store path, so the lookup has to see what
        // is on disk now, not what was there when the path was set.
        QCOMPARE(system::read_value(key).value_or("<none>"), expected);
    }

    void writing_keeps_the_other_entries() {
        QFile f(system::store_path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("; tools of this computer\n[MSINFO]\nPATH=/usr/bin/a, b\n\n[Other]\nX=1\n");
        f.close();
        // The three writes cover a section that does not exist yet, a value to be replaced, and a
        // new entry beside an existing one.
        QVERIFY(system::write_value("SharedToolsLocation/MSINFO", "/opt/tools"));
        QVERIFY(system::write_value("MSINFO/PATH", "/usr/bin/c;d"));
        QVERIFY(system::write_value("Other/Y", "2"));
        // An entry takes one line, so a value with a line break is refused, and the read further
        // down confirms that nothing was stored for it.
        QVERIFY(!system::write_value("Other/Z", "two\nlines"));
        QCOMPARE(system::read_value("MSINFO/PATH").value_or("<none>"), QString("/usr/bin/c;d"));
        QCOMPARE(system::read_value("SharedToolsLocation/MSINFO").value_or("<none>"), QString("/opt/tools"));
        QCOMPARE(system::read_value("Other/X").value_or("<none>"), QString("1"));
        QCOMPARE(system::read_value("Other/Y").value_or("<none>"), QString("2"));
        QVERIFY(!system::read_value("Other/Z"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY2(text.startsWith("; tools of this computer\n"), qPrintable(text));
        // Replacing PATH must happen inside the existing section; appending a second [MSINFO]
        // would make the count 2.
        QCOMPARE(text.count("[MSINFO]"), 1);
    }

    void without_a_recorder_an_empty_program_does_not_start() {
        // An empty function removes the recorder, so both calls below go past it and must report
        // failure themselves.
        system::set_program_starter({});
        QVERIFY(!system::start_program(QString()));
        QVERIFY(!system::start_program(dir_.filePath("no-such-program")));
        // Puts the same recorder back, so that a test run after this one records starts again.
        system::set_program_starter([this](const QString& program) {
            started_ << program;
            return !program.contains("broken");
        });
    }
};

QTEST_MAIN(TestAboutBox)
#include "tst_about_box.moc"

/*
 * Drives the server settings window as a user would, then checks the row it leaves in data_link,
 * the messages it shows and the connection string built from server, user, password and database.
 * Each test gets a fresh database in init(), opens the window by name, types into its boxes,
 * clicks a button and reads the table back with stored(). Messages are read from the dialogs seam,
 * so no test waits for a person. One listening socket, opened once for the whole run, plays the
 * server that never answers.
 */
#include "app/server_settings.h"
#include "common/session.h"
#include "app/system_windows.h"
#include "platform/db/server_connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/windows.h"
#include "test_db.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QAbstractButton>
#include <QtTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vellidor;

namespace {

// Gives null when the window did not open or is of another class; the first test checks for that
// before it looks at anything else.
app::ServerSettingsDialog* open_settings() {
    return qobject_cast<app::ServerSettingsDialog*>(windows::open_window("frmODBCLogon", false));
}

// The name must be the object name of a QLineEdit inside w: any other gives null, which the
// callers do not expect.
QLineEdit* box(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(name); }

void type_into(QWidget* w, const char* name, const QString& text) {
    QLineEdit* b = box(w, name);
    // Without the selection, Delete would take one character at most and the new text would join
    // the old: over a stored "sa", typing "lab" must leave "lab" alone. Keys are used rather than
    // setText so that the box gets what a user's typing sends.
    b->selectAll();
    QTest::keyClick(b, Qt::Key_Delete);
    QTest::keyClicks(b, text);
}

struct StoredRow {
    int count = 0;
    // The first row as datasource, UserID, Password, Database, so index 2 is the password. It
    // stays empty when the table has no row, so check count before calling at().
    QVariantList values;
};

StoredRow stored() {
    StoredRow r;
    // Counted apart from the row read below, which is only the first by rowid: a save that added a
    // second row instead of replacing the first would show up here alone.
    r.count = session::conn().scalar("SELECT count(*) FROM data_link").toInt();
    QSqlQuery q = session::conn().query("SELECT datasource, UserID, Password, Database FROM data_link ORDER BY rowid");
    if (q.next()) r.values = {q.value(0), q.value(1), q.value(2), q.value(3)};
    return r;
}

}  // namespace

class TestServerSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> tdb_;
    // Stays -1 until the socket is made, so that cleanupTestCase closes only a descriptor it
    // really has.
    int silent_socket_ = -1;
    // In host byte order. It is set in initTestCase, which Qt Test runs before the data functions,
    // so the row that puts it into a server name sees the real port.
    int silent_port_ = 0;

private slots:
    void initTestCase() {
        dialogs::seam::activate();
        app::register_system_windows();
        // Listens on loopback and never accepts: the system completes the connection, no one
        // answers the login.
        silent_socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(silent_socket_ >= 0);
        // The braces zero the port as well, and binding to port 0 lets the system pick a free one;
        // getsockname below reads back which one it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::bind(silent_socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        QCOMPARE(::listen(silent_socket_, 4), 0);
        socklen_t length = sizeof address;
        QCOMPARE(::getsockname(silent_socket_, reinterpret_cast<sockaddr*>(&address), &length), 0);
        silent_port_ = ntohs(address.sin_port);
    }

    void cleanupTestCase() {
        dialogs::seam::deactivate();
        if (silent_socket_ >= 0) ::close(silent_socket_);
    }

    void init() {
        // The seam stays active for the whole run, so the messages of the test before must go, or
        // the checks on shown() would count them too.
        dialogs::seam::clear();
        tdb_ = std::make_unique<test::TestDatabase>();
        tdb_->make_shared();
    }

    void cleanup() {
        // The order matters: windows go first, while the session they may use still stands, then
        // the shared session, and last the database beneath it.
        windows::close_all_by_program();
        session::reset_shared_state();
        tdb_.reset();
    }

    void opens_on_an_empty_table_with_empty_boxes_and_a_masked_password() {
        auto* w = open_settings();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString("服务器连接设置"));
        for (const char* name : {"txtServer", "txtUID", "txtPWD", "txtDatabase"}) QCOMPARE(box(w, name)->text(), QString());
        QCOMPARE(box(w, "txtPWD")->echoMode(), QLineEdit::Password);
        // Every box is named by its caption.
        QStringList captions;
        // Joining caption and box name into one string ties each label to its own box, so two
        // swapped buddies would fail. Sorting frees the check from the order in which the labels
        // are found.
        for (auto* label : w->findChildren<QLabel*>())
            if (label->buddy()) captions << label->text() + label->buddy()->objectName();
        captions.sort();
        QCOMPARE(captions, (QStringList{"数据库名称：txtDatabase", "服务器名称：txtServer", "用户名称：txtUID",
                                        "用户密码：txtPWD"}));
        QCOMPARE(w->findChild<QAbstractButton*>("Cmdtry")->toolTip(), QString("试连"));
        QCOMPARE(w->findChild<QAbstractButton*>("cmdok")->toolTip(), QString("确认"));
        QCOMPARE(w->findChild<QAbstractButton*>("cmdCancel")->toolTip(), QString("返回"));
    }

    void confirm_stores_one_row_without_the_password() {
        // Confirming may delete the window as well as hide it. The QPointer turns null in that
        // case, so the check after the click never reads a dead object.
        QPointer<app::ServerSettingsDialog> w = open_settings();
        type_into(w, "txtServer", "LAB-SERVER");
        type_into(w, "txtUID", "lab");
        type_into(w, "txtPWD", "s3cret'pw");
        type_into(w, "txtDatabase", "jyk");
        QTest::mouseClick(w->findChild<QAbstractButton*>("cmdok"), Qt::LeftButton);
        QVERIFY(!w || w->isHidden());
        const StoredRow r = stored();
        QCOMPARE(r.count, 1);
        QCOMPARE(r.values.at(0).toString(), QString("LAB-SERVER"));
        QCOMPARE(r.values.at(1).toString(), QString("lab"));
        // The password typed above must leave no trace: the column is null while the other three
        // hold what was typed.
        QVERIFY(r.values.at(2).isNull());
        QCOMPARE(r.values.at(3).toString(), QString("jyk"));
        QVERIFY(dialogs::seam::shown().isEmpty());
    }

    // No box has to be filled: confirming blank boxes still counts as a save and makes the row,
    // whereas leaving by cmdCancel or Esc makes none.
    void confirm_on_an_empty_table_stores_one_empty_row() {
        auto* w = open_settings();
        QTest::mouseClick(w->findChild<QAbstractButton*>("cmdok"), Qt::LeftButton);
        QCOMPARE(stored().count, 1);
    }

    void return_and_esc_store_nothing_data() {
        QTest::addColumn<bool>("by_key");
        QTest::newRow("返回") << false;
        QTest::newRow("Esc") << true;
    }
    void return_and_esc_store_nothing() {
        QFETCH(bool, by_key);
        QPointer<app::ServerSettingsDialog> w = open_settings();
        type_into(w, "txtServer", "LAB-SERVER");
        // The key goes to the text box, where the user would be typing, so Esc has to work from
        // inside a box and not just on the window itself.
        if (by_key) QTest::keyClick(box(w, "txtServer"), Qt::Key_Escape);
        else QTest::mouseClick(w->findChild<QAbstractButton*>("cmdCancel"), Qt::LeftButton);
        QVERIFY(!w || w->isHidden());
        QCOMPARE(stored().count, 0);
    }

    void the_stored_row_is_shown_and_an_old_password_is_removed() {
        // Written straight to the table, since the window itself stores no password. The test can
        // then see that the box hides "plain-old" and that confirming puts null in its place.
        session::conn().exec("INSERT INTO data_link (datasource, UserID, Password, Database) VALUES (?, ?, ?, ?)",
                         {"OLD-SERVER", "sa", "plain-old", "lis"});
        auto* w = open_settings();
        QCOMPARE(box(w, "txtServer")->text(), QString("OLD-SERVER"));
        QCOMPARE(box(w, "txtUID")->text(), QString("sa"));
        QCOMPARE(box(w, "txtPWD")->text(), QString());  // never shown
        QCOMPARE(box(w, "txtDatabase")->text(), QString("lis"));
        type_into(w, "txtUID", "lab");
        QTest::mouseClick(w->findChild<QAbstractButton*>("cmdok"), Qt::LeftButton);
        const StoredRow r = stored();
        QCOMPARE(r.count, 1);
        QCOMPARE(r.values.at(1).toString(), QString("lab"));
        QVERIFY(r.values.at(2).isNull());
        QCOMPARE(r.values.at(0).toString(), QString("OLD-SERVER"));
    }

    void a_test_that_cannot_connect_says_so_and_changes_nothing_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("sql_driver");
        // Port 1 on this machine is closed, so the server refuses at once.
        QTest::newRow("closed port") << "127.0.0.1,1" << "sa" << "pw" << "QODBC";
        QTest::newRow("quote in the server") << "127.0.0.1',1" << "sa" << "pw" << "QODBC";
        QTest::newRow("quote in the password") << "127.0.0.1,1" << "sa" << "pw';UID=x" << "QODBC";
        QTest::newRow("setting smuggled in the server") << "127.0.0.1,1;DATABASE=master" << "sa" << "pw" << "QODBC";
        // A server that takes the connection and never answers: the login timeout ends the wait.
        QTest::newRow("server that never answers") << QString("127.0.0.1,%1").arg(silent_port_) << "sa" << "pw"
                                                   << "QODBC";
        // A closing brace would end the braced value early; server_connect_string builds no string
        // for one, as the "a}b" row further down shows.
        QTest::newRow("closing brace in the user") << "127.0.0.1,1" << "sa}" << "pw" << "QODBC";
        QTest::newRow("driver not installed") << "127.0.0.1,1" << "sa" << "pw" << "QNO_SUCH_DRIVER";
    }
    void a_test_that_cannot_connect_says_so_and_changes_nothing() {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, sql_driver);
        // The saved values differ from all those typed below, so an attempt that also saved them
        // would show when the row is compared before and after.
        session::conn().exec("INSERT INTO data_link (datasource, UserID, Database) VALUES ('SAVED', 'saved-user', 'lis')");
        const StoredRow before = stored();
        auto* w = open_settings();
        w->set_sql_driver(sql_driver);
        type_into(w, "txtServer", server);
        type_into(w, "txtUID", user);
        type_into(w, "txtPWD", password);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(w->findChild<QAbstractButton*>("Cmdtry"), Qt::LeftButton);
        // In milliseconds, so 20 seconds at most. The limit matters for the silent server, where
        // nothing but a timeout ends the attempt.
        QVERIFY2(clock.elapsed() < 20000, "the test waited too long for the server");

        QCOMPARE(dialogs::seam::shown().size(), 1);
        const auto shown = dialogs::seam::shown().first();
        QCOMPARE(shown.text, QString("服务器设置有问题，请重新核对。"));
        QCOMPARE(shown.icon, dialogs::Icon::Information);
        QCOMPARE(shown.title, QString("系统提示"));
        const StoredRow after = stored();
        QCOMPARE(after.count, before.count);
        QCOMPARE(after.values, before.values);
        // The program goes on with its own database.
        QCOMPARE(session::conn().scalar("SELECT name FROM wq_pass").toString(), QString("admin"));
        // The window stays open after a failed attempt, so the values can be corrected and tried
        // again.
        QVERIFY(w->isVisible());
    }

    void connect_string_keeps_every_value_in_its_place_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "LAB,1433" << "sa"
                               << "DRIVER={FreeTDS};SERVER={LAB,1433};UID={sa};PWD={pw};DATABASE={lis};"
                                  "TDS_Version=7.4;ClientCharset=UTF-8;";
        // Between braces, quotes, semicolons and an opening brace are plain text. The server
        // a';PWD=x therefore stays whole inside SERVER={...}, and the only password setting is
        // PWD={pw}.
        QTest::newRow("quotes and separators stay inside the value")
            << "a';PWD=x" << "b\"{c=" << "DRIVER={FreeTDS};SERVER={a';PWD=x};UID={b\"{c=};PWD={pw};DATABASE={lis};"
                                          "TDS_Version=7.4;ClientCharset=UTF-8;";
        QTest::newRow("a closing brace cannot be placed") << "a}b" << "sa" << "";
        QTest::newRow("nor a line break") << "a\nb" << "sa" << "";
    }
    void connect_string_keeps_every_value_in_its_place() {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, expected);
        const auto built = db::server_connect_string({server, user, "pw", "lis"});
        // A refused value gives no string, which value_or turns into an empty one; an empty
        // expected column therefore means that nothing was built.
        QCOMPARE(built.value_or(QString()), expected);
    }
};

QTEST_MAIN(TestServerSettings)
#include "tst_server_settings.moc"

#include "editor_test_util.h"
#include "other_station.h"
#include "reference/users_rights_editor.h"

#include <QLineEdit>
#include <QTest>

using namespace vellidor;
using namespace vellidor::reference;
using namespace vellidor::test;
namespace seam = vellidor::dialogs::seam;

// 删除 in the users editor keeps someone able to administer the program: the logged-in user and
// the last user who may assign rights stay, with a message saying why.
class TstUserDeletion : public EditorFixture<UsersRightsEditor> {
    Q_OBJECT
    QLineEdit* name() { return find<QLineEdit>(w_, "Text1_0"); }
    static void add_user(const QString& user, const QString& assign_rights) {
        session::conn().exec("INSERT INTO wq_pass (name, t28) VALUES (?, ?)", {user, assign_rights});
    }
    static bool stored(const QString& user) {
        return session::conn().scalar("SELECT count(*) FROM wq_pass WHERE name = ?", {user}).toInt() == 1;
    }
    // Shows the user (admin first, bob last by name), clicks 删除 and says yes should it ask first.
    void delete_user(const QString& user) {
        click(w_, user == "admin" ? "cmdqd_0" : "cmdmd");
        QCOMPARE(name()->text(), user);
        seam::answer(dialogs::Answer::Yes);
        click(w_, "Cmddelete");
    }

private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    void deletion_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("bob_assigns");  // bob's t28; admin holds every right
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("message");  // empty: the user goes
        QTest::newRow("the logged-in user") << "admin" << "True" << "admin" << "不能删除当前登录的用户。";
        QTest::newRow("the last who may assign rights")
            << "bob" << "False" << "admin" << "这是最后一个能分配系统权限的用户，不能删除。";
        QTest::newRow("bob's 'true' does not count")
            << "bob" << "true" << "admin" << "这是最后一个能分配系统权限的用户，不能删除。";
        QTest::newRow("another may assign rights") << "bob" << "True" << "admin" << "";
        QTest::newRow("a user without the right") << "admin" << "False" << "bob" << "";
    }
    void deletion() {
        QFETCH(QString, login);
        QFETCH(QString, bob_assigns);
        QFETCH(QString, deleted);
        QFETCH(QString, message);
        add_user("bob", bob_assigns);
        session::shared().login_name = login;
        open();
        delete_user(deleted);
        if (message.isEmpty()) {
            QVERIFY(!stored(deleted));
            QCOMPARE(count_rows("wq_pass"), 1);
            for (const auto& shown : seam::shown()) QVERIFY(!shown.text.contains("不能删除"));
            return;
        }
        QCOMPARE(last_message(), message);
        QCOMPARE(seam::shown().last().icon, dialogs::Icon::Exclamation);
        QVERIFY(stored(deleted));
        QCOMPARE(count_rows("wq_pass"), 2);
        QCOMPARE(name()->text(), deleted);  // the window still shows the user
    }

    // bob, shown, is changed or deleted at another station, perhaps with a new user under his
    // rowid who alone may assign rights: 删除 judges and deletes nothing, says bob changed, and
    // the users are read again, bob as he now is, or none in his place.
    void a_user_changed_or_deleted_elsewhere_is_not_judged_data() {
        QTest::addColumn<QStringList>("elsewhere");
        QTest::addColumn<QString>("shown");  // the name the window shows after
        QTest::newRow("deleted") << QStringList{"DELETE FROM wq_pass WHERE name = 'bob'"} << "";
        QTest::newRow("deleted, a new user under his rowid")
            << QStringList{"DELETE FROM wq_pass WHERE name = 'bob'", "UPDATE wq_pass SET t28 = 'False'",
                           "INSERT INTO wq_pass (name, t28) VALUES ('carl', 'True')"}
            << "";
        QTest::newRow("changed") << QStringList{"UPDATE wq_pass SET t28 = 'True' WHERE name = 'bob'"} << "bob";
    }
    void a_user_changed_or_deleted_elsewhere_is_not_judged() {
        QFETCH(QStringList, elsewhere);
        QFETCH(QString, shown);
        add_user("bob", "False");
        session::shared().login_name = "admin";
        open();
        click(w_, "cmdmd");
        QCOMPARE(name()->text(), QString("bob"));
        OtherStation other(session_.database_path());
        const QStringList rowid = other.rows("SELECT rowid FROM wq_pass WHERE name = 'bob'");
        for (const QString& sql : elsewhere) other.exec(sql);
        if (elsewhere.size() > 1) QCOMPARE(other.rows("SELECT rowid FROM wq_pass WHERE name = 'carl'"), rowid);
        const QStringList file = other.whole_file();
        const int said = seam::shown().size();
        seam::answer(dialogs::Answer::Yes);
        click(w_, "Cmddelete");
        QCOMPARE(seam::shown().size(), said + 1);
        QVERIFY2(last_message().contains("记录已被其他用户修改或删除，已重新读取。"), qPrintable(last_message()));
        QCOMPARE(other.whole_file(), file);
        QCOMPARE(name()->text(), shown);
    }
};

QTEST_MAIN(TstUserDeletion)
#include "tst_user_deletion.moc"

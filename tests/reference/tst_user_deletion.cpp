#include "editor_test_util.h"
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
};

QTEST_MAIN(TstUserDeletion)
#include "tst_user_deletion.moc"

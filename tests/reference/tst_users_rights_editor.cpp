#include "app/login_dialog.h"
#include "app/main_frm.h"
#include "common/password.h"
#include "editor_test_util.h"
#include "other_station.h"
#include "reference/rights.h"
#include "reference/users_rights_editor.h"
#include "platform/windows/windows.h"
#include "waits.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vellidor;
using namespace vellidor::reference;
using namespace vellidor::test;
namespace seam = vellidor::dialogs::seam;

class TstUsersRightsEditor : public EditorFixture<UsersRightsEditor> {
    Q_OBJECT
    QLineEdit* name() { return find<QLineEdit>(w_, "Text1_0"); }
    QLineEdit* password() { return find<QLineEdit>(w_, "Text1_1"); }
    QCheckBox* right(int i) { return find<QCheckBox>(w_, QString("Check1_%1").arg(i)); }
    static QString stored(const QString& user, const QString& column) {
        return session::conn().scalar(QString("SELECT %1 FROM wq_pass WHERE name = ?").arg(column), {user}).toString();
    }
    void add_user(const QString& user, const QString& pass) {
        click(w_, "Cmdadd");
        type(name(), user);
        type(password(), pass);
        click(w_, "CmdOK");
    }

private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    void rights_in_their_frames_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("frame");
        QTest::newRow("t1") << 0 << "乙肝五项录入" << "免疫系列";
        QTest::newRow("t3 with its blank") << 2 << "肝炎组合检验 " << "免疫系列";
        QTest::newRow("t6") << 5 << "肝功检验" << "生化系列";
        QTest::newRow("t17") << 16 << "血、尿淀粉酶" << "生化系列";
        QTest::newRow("t18") << 17 << "生化自定义检验" << "生化系列";
        QTest::newRow("t20") << 19 << "凝血象" << "临检系列";
        QTest::newRow("t21") << 20 << "杆菌药敏" << "微生物培养鉴定+药敏";
        QTest::newRow("t27") << 26 << "分泌物检验" << "微生物培养鉴定+药敏";
        QTest::newRow("t28") << 27 << "系统权限分配" << "综合统计及系统设置";
        QTest::newRow("t30") << 29 << "免疫生化临检-检验结果修改" << "综合统计及系统设置";
        QTest::newRow("t43") << 42 << "已印修改" << "综合统计及系统设置";
    }
    void rights_in_their_frames() {
        QFETCH(int, index);
        QFETCH(QString, caption);
        QFETCH(QString, frame);
        open();
        QCOMPARE(right(index)->text(), caption);
        auto* group = qobject_cast<QGroupBox*>(right(index)->parentWidget());
        QVERIFY(group);
        QCOMPARE(group->title(), frame);
        // The frame's caption is in the highlight colour, its check boxes in the usual text colour.
        QCOMPARE(group->palette().color(QPalette::WindowText), w_->palette().color(QPalette::Highlight));
        QCOMPARE(right(index)->palette().color(QPalette::WindowText), w_->palette().color(QPalette::WindowText));
        QVERIFY(w_->palette().color(QPalette::WindowText) != w_->palette().color(QPalette::Highlight));
    }

    void forty_three_rights_disabled_in_view_mode() {
        open();
        QCOMPARE(w_->windowTitle(), QString("系统权限分配管理"));
        QCOMPARE(w_->findChildren<QCheckBox*>().size(), 43);
        QVERIFY(!w_->findChild<QCheckBox*>("Check1_43"));
        for (int i = 0; i < kEditableRights; ++i) {
            QVERIFY(!right(i)->isEnabled());
            QVERIFY(right(i)->isChecked());  // the administrator holds every right
        }
        QCOMPARE(name()->text(), QString("admin"));
        QVERIFY(name()->isReadOnly());
        QVERIFY(password()->isReadOnly());
        // The stored password is never shown, and what is typed is masked.
        QCOMPARE(password()->text(), QString());
        QCOMPARE(password()->echoMode(), QLineEdit::Password);
    }

    void new_user_round_trip() {
        open();
        click(w_, "Cmdadd");
        QVERIFY(editing());
        for (int i = 0; i < kEditableRights; ++i) {
            QVERIFY(right(i)->isEnabled());
            QVERIFY(!right(i)->isChecked());
        }
        type(name(), "bob");
        type(password(), "s3cret pass");
        tick(right(5), true);
        tick(right(40), true);
        click(w_, "CmdOK");
        QVERIFY(!editing());
        QCOMPARE(seam::shown().size(), 0);
        for (int r = 1; r <= 43; ++r)
            QCOMPARE(stored("bob", QString("t%1").arg(r)), QString(r == 6 || r == 41 ? "True" : "False"));
        QCOMPARE(stored("bob", "t44"), QString("True"));
        const QString hash = stored("bob", "pass");
        QVERIFY(!hash.contains("s3cret"));
        QVERIFY(verify_password(hash, "s3cret pass"));
        QVERIFY(!verify_password(hash, "s3cret"));
        // Nothing readable is left on the screen, here or after moving back to the row.
        QCOMPARE(password()->text(), QString());
        click(w_, "cmdqd_0");
        click(w_, "cmdmd");
        QCOMPARE(name()->text(), QString("bob"));
        QCOMPARE(password()->text(), QString());
        QVERIFY(right(5)->isChecked());
        QVERIFY(!right(6)->isChecked());
        QVERIFY(!right(5)->isEnabled());
    }

    void edit_without_password_keeps_hash() {
        open();
        const QString before = stored("admin", "pass");
        click(w_, "Cmdedit");
        tick(right(0), false);
        click(w_, "CmdOK");
        QCOMPARE(stored("admin", "pass"), before);
        QCOMPARE(stored("admin", "t1"), QString("False"));
        QCOMPARE(stored("admin", "t2"), QString("True"));
    }

    void edit_with_password_replaces_hash() {
        open();
        click(w_, "Cmdedit");
        type(password(), "new one");
        click(w_, "CmdOK");
        const QString hash = stored("admin", "pass");
        QVERIFY(verify_password(hash, "new one"));
        QVERIFY(!verify_password(hash, "secret"));
    }

    // A move in edit mode is the row's 确认: it saves the row being left, with the password typed
    // for it, and the window browses the row moved to.
    void move_in_edit_mode_writes_password_of_that_row() {
        open();
        add_user("bob", "bobs");
        click(w_, "cmdqd_0");  // admin
        click(w_, "Cmdedit");
        type(password(), "admins new");
        click(w_, "cmdnext_1");  // to bob: writes admin
        QVERIFY(!editing());
        QCOMPARE(name()->text(), QString("bob"));
        QCOMPARE(password()->text(), QString());
        QVERIFY(!right(0)->isEnabled());
        QVERIFY(verify_password(stored("admin", "pass"), "admins new"));
        QVERIFY(verify_password(stored("bob", "pass"), "bobs"));
    }

    // 新增 puts the cursor in the name box: a name typed at once is the new user's.
    void new_user_starts_in_the_name_box() {
        open();
        click(w_, "Cmdadd");
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(name()));
        QTest::keyClicks(QApplication::focusWidget(), "carol");
        click(w_, "CmdOK");
        QCOMPARE(stored("carol", "t1"), QString("False"));
    }

    // Enter moves on from the name to the password and on: a name and a password typed with
    // Enter after each are stored apart, and the user logs in with them.
    void enter_moves_from_the_name_to_the_password() {
        open();
        click(w_, "Cmdadd");
        type(name(), "张明");
        press(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(password()));
        QTest::keyClicks(QApplication::focusWidget(), "zm123");
        press(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(QApplication::focusWidget() != password());
        QCOMPARE(name()->text(), QString("张明"));
        click(w_, "CmdOK");
        QVERIFY(!editing());
        QCOMPARE(seam::shown().size(), 0);
        QCOMPARE(session::conn().scalar("SELECT count(*) FROM wq_pass WHERE name LIKE '%zm123%'").toInt(), 0);
        QVERIFY(!stored("张明", "pass").contains("zm123"));

        app::MainFrm main;
        app::FrmLogin login(main.bar(), &main);
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login, test::kWait));
        type(login.name_box()->lineEdit(), "张明");
        type(login.password_box(), "zm123");
        QTest::mouseClick(login.ok_button(), Qt::LeftButton);
        QCOMPARE(seam::shown().size(), 0);
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(session::shared().login_name, QString("张明"));
    }

    void new_user_without_password_gets_the_empty_one() {
        open();
        add_user("carl", "");
        QCOMPARE(count_rows("wq_pass"), 2);
        QVERIFY(verify_password(stored("carl", "pass"), ""));
        QVERIFY(!verify_password(stored("carl", "pass"), " "));
    }

    void cancel_drops_new_user() {
        open();
        click(w_, "Cmdadd");
        type(name(), "dave");
        type(password(), "pw");
        click(w_, "Cmdcancel");
        QVERIFY(!editing());
        QCOMPARE(count_rows("wq_pass"), 1);
        QCOMPARE(name()->text(), QString("admin"));
        QCOMPARE(password()->text(), QString());
        QVERIFY(!right(0)->isEnabled());
    }

    void save_failure_is_reported_and_edit_stays_open() {
        open();
        session::conn().exec("CREATE TRIGGER refuse_users BEFORE INSERT ON wq_pass "
                         "BEGIN SELECT RAISE(ABORT, 'users are frozen'); END");
        click(w_, "Cmdadd");
        type(name(), "erin");
        type(password(), "pw");
        click(w_, "CmdOK");
        QCOMPARE(seam::shown().size(), 1);
        QVERIFY(last_message().contains("users are frozen"));
        QVERIFY(editing());
        QVERIFY(find<QAbstractButton>(w_, "Cmdcancel")->isEnabled());
        QVERIFY(!name()->isReadOnly());
        QCOMPARE(name()->text(), QString("erin"));
        QCOMPARE(count_rows("wq_pass"), 1);
        // Once the database takes it again, confirming saves the same row with its password.
        session::conn().exec("DROP TRIGGER refuse_users");
        click(w_, "CmdOK");
        QVERIFY(!editing());
        QVERIFY(verify_password(stored("erin", "pass"), "pw"));
    }

    void delete_failure_is_reported() {
        // Another user may assign rights, so admin may go: the refusal is the database's.
        session::conn().exec("INSERT INTO wq_pass (name, t28) VALUES ('root', 'True')");
        session::shared().login_name = "root";  // admin is not the one logged in
        open();
        session::conn().exec("CREATE TRIGGER keep_users BEFORE DELETE ON wq_pass "
                         "BEGIN SELECT RAISE(ABORT, 'users are kept'); END");
        click(w_, "Cmddelete");
        QCOMPARE(seam::shown().size(), 1);
        QVERIFY(last_message().contains("users are kept"));
        QCOMPARE(count_rows("wq_pass"), 2);
    }

    // After a delete the window shows the second user by name (the first when only one is left).
    void delete_shows_next_by_name() {
        open();
        add_user("bob", "b");
        add_user("carl", "c");
        add_user("amy", "a");
        session::conn().exec("UPDATE wq_pass SET t28 = 'True' WHERE name = 'amy'");  // left to assign rights
        session::shared().login_name = "amy";  // the users deleted here are not logged in
        click(w_, "cmdqd_0");
        QCOMPARE(name()->text(), QString("admin"));
        click(w_, "Cmddelete");
        QCOMPARE(seam::shown().size(), 0);
        QCOMPARE(name()->text(), QString("bob"));  // amy, bob, carl: the second
        click(w_, "Cmddelete");
        click(w_, "Cmddelete");
        QCOMPARE(name()->text(), QString("amy"));
        QCOMPARE(count_rows("wq_pass"), 1);
    }

    // A short work area (the main window's is laid out for its designed size) must not squeeze
    // the rights: every check box and button keeps the height it needs and lies inside its frame.
    void a_short_work_area_hides_no_right() {
        windows::set_work_area_provider([] { return QRect(20, 60, 900, 330); });
        open();
        windows::set_work_area_provider(nullptr);
        QVERIFY(w_->height() >= w_->minimumSizeHint().height());
        for (int i = 0; i < kEditableRights; ++i) {
            QCheckBox* check = right(i);
            QVERIFY2(check->height() >= check->minimumSizeHint().height(), qPrintable(check->text()));
            QVERIFY2(check->parentWidget()->rect().contains(check->geometry()), qPrintable(check->text()));
        }
        for (const char* name : {"cmdqd_0", "Cmdadd", "CmdOK", "Cmdreturn"}) {
            auto* button = find<QAbstractButton>(w_, name);
            QCOMPARE(button->height(), windows::twips_to_pixels(615));
            QVERIFY2(button->parentWidget()->rect().contains(button->geometry()), name);
        }
        QCOMPARE(w_->geometry().topLeft(), QPoint(20 + windows::twips_to_pixels(30), 60 + windows::twips_to_pixels(300)));
    }

    // With no user left there is no row for an edit to go into: 修改 says so at once and opens
    // nothing, 删除 says so and asks nothing.
    void edit_on_an_empty_table_says_so_at_once() {
        session::conn().exec("DELETE FROM wq_pass");
        open();
        edit_and_delete_say_there_is_no_row(name());
        QVERIFY(!right(0)->isEnabled());
        QCOMPARE(count_rows("wq_pass"), 0);
    }

    // 修改 of bob, a right ticked; another station deletes bob, perhaps adding carl under his
    // rowid: 确认 says so once, the edit ends and the users are read again, none shown in bob's
    // place and nothing written into carl; the next 修改 and 确认 store as usual, without a word.
    void confirm_of_a_user_deleted_elsewhere_ends_the_edit_data() {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("deleted") << false;
        QTest::newRow("deleted, a new user under his rowid") << true;
    }
    void confirm_of_a_user_deleted_elsewhere_ends_the_edit() {
        QFETCH(bool, replaced);
        session::conn().exec("INSERT INTO wq_pass (name, t28) VALUES ('bob', 'False')");
        open();
        click(w_, "cmdmd");
        QCOMPARE(name()->text(), QString("bob"));
        click(w_, "Cmdedit");
        tick(right(5), true);
        OtherStation other(session_.database_path());
        const QStringList rowid = other.rows("SELECT rowid FROM wq_pass WHERE name = 'bob'");
        other.exec("DELETE FROM wq_pass WHERE name = 'bob'");
        if (replaced) {
            other.exec("INSERT INTO wq_pass (name, t6) VALUES ('carl', 'False')");
            QCOMPARE(other.rows("SELECT rowid FROM wq_pass WHERE name = 'carl'"), rowid);
        }
        const QStringList file = other.whole_file();

        click(w_, "CmdOK");
        QCOMPARE(seam::shown().size(), 1);
        QVERIFY2(last_message().contains("记录已被其他用户修改或删除，已重新读取。"), qPrintable(last_message()));
        QVERIFY(!editing());
        QCOMPARE(other.whole_file(), file);
        QCOMPARE(name()->text(), QString());
        QVERIFY(name()->isReadOnly());
        QVERIFY(!right(5)->isEnabled());
        click(w_, "cmdmd");
        QCOMPARE(name()->text(), replaced ? QString("carl") : QString("admin"));

        click(w_, "Cmdedit");
        tick(right(0), !right(0)->isChecked());
        const QString t1 = right(0)->isChecked() ? "True" : "False";
        click(w_, "CmdOK");
        QVERIFY2(!editing(), qPrintable(last_message()));
        QCOMPARE(seam::shown().size(), 1);
        QCOMPARE(stored(name()->text(), "t1"), t1);
    }

    void close_refused_while_editing() {
        open();
        click(w_, "Cmdedit");
        w_->close();
        QVERIFY(w_);
        QVERIFY(w_->isVisible());
        click(w_, "Cmdcancel");
        click(w_, "Cmdreturn");
        QTRY_VERIFY_WITH_TIMEOUT(!w_, test::kWait);
    }
};

QTEST_MAIN(TstUsersRightsEditor)
#include "tst_users_rights_editor.moc"

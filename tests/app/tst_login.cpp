/*
 * Drives the login dialog with simulated keys and clicks, then checks what it leaves in the shared
 * session, in the main window's bar and in the status passed to the program-end handler. Each test
 * gets a fresh database and main window; user rows go into wq_pass before the dialog opens,
 * because its name list is filled from them. Message boxes go to the dialogs seam, which records
 * them for the checks. The user admin is not added here although tests log in with it, so the test
 * database has to supply it.
 */
#include "app/login_dialog.h"
#include "app/main_frm.h"
#include "app/program_end.h"
#include "app/rights.h"
#include "common/session.h"
#include "common/password.h"
#include "platform/bar/bar.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/button_keys.h"
#include "platform/windows/windows.h"
#include "test_db.h"
#include "waits.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <pwd.h>
#include <unistd.h>

using namespace vellidor;
namespace seam = dialogs::seam;

namespace {

const QString kUnknown = QStringLiteral("没有此用户名，请重新选择！");
const QString kWrong = QStringLiteral("密码错误，请重新确认!");

// A user of wq_pass; every right 'True' unless rights says otherwise (an invalid value stores NULL).
void add_user(const QVariant& name, const QVariant& pass_hash, const QHash<QString, QVariant>& rights = {}) {
    QStringList cols{"name", "pass"};
    QVariantList values{name, pass_hash};
    // Each pass adds a column and its value together, so the two lists stay in step: name, pass
    // and t1 to t44 make 46 of each.
    for (int i = 1; i <= 44; ++i) {
        const QString c = QString("t%1").arg(i);
        cols << c;
        // A key that is present with an invalid value is returned as it is, so {"t34", QVariant()}
        // stores NULL, while a key left out falls back to 'True'.
        values << rights.value(c, QStringLiteral("True"));
    }
    // The two-argument arg() fills both places at once, the second with one question mark per
    // column. The values are bound, so a name such as o'neil needs no quoting here.
    session::conn().exec(QString("INSERT INTO wq_pass (%1) VALUES (%2)")
                         .arg(cols.join(','), QStringList(cols.size(), "?").join(',')),
                     values);
}

// Returns a set, so that comparisons do not depend on the order of the tools in the bar. An empty
// result means that every tool is on.
QSet<QString> disabled_tools(const bar::Bar& b) {
    QSet<QString> off;
    for (const QString& t : b.tool_names())
        if (!b.is_enabled(t)) off.insert(t);
    return off;
}

}  // namespace

// Qt Test calls init before and cleanup after each row of a data-driven test, so the users and
// session values of one row are gone before the next one starts.
class TestLogin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        windows::set_modal_blocking(false);
        windows::install_enter_on_buttons();  // as the program does: Enter presses a focused button
    }
    void init() {
        db_ = std::make_unique<test::TestDatabase>();
        // add_user writes through session::conn(), so this test's database has to be the shared
        // one before any row is added.
        db_->make_shared();
        session::shared().hospital_name = QStringLiteral("人民医院");
        seam::activate();
        // No status has come yet. The tests read -1 as "the program was not ended"; cancelling
        // passes 0, so the two cannot be confused.
        ended_ = -1;
        app::set_program_end_handler([this](int status) { ended_ = status; });
        main_ = std::make_unique<app::MainFrm>();
        main_->show();
    }
    void cleanup() {
        // login_ owns the dialog, but the dialog is also a child of the main window. It has to go
        // first: the main window's destructor would delete its children, and login_ would then
        // delete the same object again.
        login_.reset();
        main_.reset();
        windows::close_all_by_program();
        // Objects waiting after deleteLater() are destroyed now instead of at some later return to
        // the event loop, while the session and the database still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        seam::deactivate();
        app::set_program_end_handler(nullptr);
        session::reset_shared_state();
        db_.reset();
    }

    void the_dialog_as_it_opens() {
        add_user("Zhang", hash_password("x"));
        open_login();
        QCOMPARE(login_->windowTitle(), QString("用户登录"));
        QVERIFY(login_->isModal());
        QCOMPARE(login_->parentWidget(), main_.get());
        QComboBox* names = login_->name_box();
        QCOMPARE(names->objectName(), QString("C_NA"));
        QStringList listed;
        for (int i = 0; i < names->count(); ++i) listed << names->itemText(i);
        QCOMPARE(listed, (QStringList{"admin", "Zhang"}));
        // The system's user name is offered, whether or not such a user exists.
        const passwd* pw = getpwuid(geteuid());
        // An effective user id without a passwd entry gives a null pw; the box is then expected to
        // be empty.
        QCOMPARE(names->currentText(), QString::fromLocal8Bit(pw ? pw->pw_name : ""));
        QCOMPARE(login_->password_box()->echoMode(), QLineEdit::Password);
        QTest::keyClicks(login_->password_box(), "ab1");
        // displayText() is what gets painted, while text() would give back "ab1". The mask must be
        // an asterisk, whatever character the style would choose by itself.
        QCOMPARE(login_->password_box()->displayText(), QString("***"));
        // Compared through the palette and not with a fixed colour, so the check holds under any
        // colour scheme.
        QCOMPARE(login_->password_box()->palette().color(QPalette::Base),
                 login_->palette().color(QPalette::ToolTipBase));
        QCOMPARE(login_->ok_button()->text(), QString("确认"));
        QCOMPARE(login_->cancel_button()->text(), QString("取消"));
        QVERIFY(login_->ok_button()->isDefault());
        QCOMPARE(login_->findChild<QLabel*>("Label2_0")->buddy(), static_cast<QWidget*>(names));
        QCOMPARE(login_->findChild<QLabel*>("Label2_1")->buddy(), static_cast<QWidget*>(login_->password_box()));
        QCOMPARE(login_->findChild<QLabel*>("Label2_1")->text(), QString("密  码："));
    }

    // Every caption shows whole at the program's fonts, and none lies over another control.
    void the_captions_show_whole_and_apart() {
        open_login();
        // geometry() is relative to the parent, so rectangles can be compared only between
        // siblings. That is why just the visible direct children of Frame1 are gathered.
        QList<QWidget*> controls;
        for (QWidget* c : login_->findChildren<QWidget*>())
            if (c->isVisible() && c->parentWidget() == login_->findChild<QWidget*>("Frame1")) controls << c;
        for (QLabel* label : login_->findChildren<QLabel*>()) {
            if (label->text().isEmpty()) continue;
            const QFontMetrics m(label->font());
            // The width needed is measured with the label's own font, so a font change that cuts
            // off a caption fails here with the caption as the message.
            QVERIFY2(label->width() >= m.horizontalAdvance(label->text()), qPrintable(label->text()));
            QVERIFY2(label->height() >= m.height(), qPrintable(label->text()));
            for (QWidget* other : controls)
                if (other != label)
                    QVERIFY2(!label->geometry().intersects(other->geometry()),
                             qPrintable(label->text() + " / " + other->objectName()));
        }
    }

    void refused_logins_data() {
        QTest::addColumn<QString>("typed_name");
        QTest::addColumn<QString>("typed_password");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown name") << "nobody" << "secret" << kUnknown;
        // The stored name is Admin2 and pw is its right password. The name is not reported as
        // unknown, yet the login is refused as a wrong password.
        QTest::newRow("name in other letter case") << "admin2" << "pw" << kWrong;
        QTest::newRow("wrong password") << "lower" << "PW2" << kWrong;
        // Blanks typed after a name or a password count: "lower " is not lower, and in the next
        // row "pw2 " is not pw2.
        QTest::newRow("blank after the name") << "lower " << "pw2" << kUnknown;
        QTest::newRow("blank after the password") << "lower" << "pw2 " << kWrong;
        QTest::newRow("empty password, stored one not empty") << "lower" << "" << kWrong;
        // NULL in pass is not the same as an empty password. Typing nothing is refused here, while
        // the row blank in accepted_logins, which stores the hash of "", lets it in.
        QTest::newRow("missing stored password") << "nopass" << "" << kWrong;
        // The stored text equals the typed text, but it is not a hash, so it must not match.
        QTest::newRow("clear-text stored password") << "plain" << "plain" << kWrong;
        // Of two rows with one name the first decides: "two" is refused here and "one" is accepted
        // in accepted_logins.
        QTest::newRow("second row of a name") << "dup" << "two" << kWrong;
    }
    void refused_logins() {
        QFETCH(QString, typed_name);
        QFETCH(QString, typed_password);
        QFETCH(QString, message);
        add_user("Admin2", hash_password("pw"));
        add_user("lower", hash_password("pw2"));
        add_user("nopass", QVariant());
        add_user("plain", "plain");
        add_user("dup", hash_password("one"));
        add_user("dup", hash_password("two"));
        open_login();
        type(typed_name, typed_password);
        QTest::mouseClick(login_->ok_button(), Qt::LeftButton);

        QCOMPARE(seam::shown().size(), 1);
        QCOMPARE(seam::shown().first().text, message);
        QCOMPARE(seam::shown().first().title, QString("系统提示"));
        QCOMPARE(seam::shown().first().icon, dialogs::Icon::Critical);
        QCOMPARE(seam::shown().first().buttons, dialogs::Buttons::Ok);
        QVERIFY(login_->isVisible());
        // Rejected is also the result of a dialog that has not finished. Together with the visible
        // dialog this says that the login was not accepted, not that the dialog was cancelled.
        QCOMPARE(login_->result(), int(QDialog::Rejected));
        QCOMPARE(session::shared().login_name, QString());
        // The field at fault is emptied and gets the focus, and the other keeps its text: an
        // unknown name leaves the password standing, a wrong password leaves the name.
        if (message == kUnknown) {
            QCOMPARE(login_->name_box()->currentText(), QString());
            QCOMPARE(login_->password_box()->text(), typed_password);
            QTRY_VERIFY_WITH_TIMEOUT(login_->name_box()->hasFocus(), test::kWait);
        } else {
            QCOMPARE(login_->name_box()->currentText(), typed_name);
            QCOMPARE(login_->password_box()->text(), QString());
            QTRY_VERIFY_WITH_TIMEOUT(login_->password_box()->hasFocus(), test::kWait);
        }
        // Nothing of the main window changed.
        QVERIFY(disabled_tools(main_->bar()).isEmpty());
        // This pane receives the status text on a successful login, so an empty caption shows that
        // the login did not get that far.
        QCOMPARE(main_->bar().caption("Tool27"), QString());
        QCOMPARE(ended_, -1);
    }

    void accepted_logins_data() {
        QTest::addColumn<QString>("typed_name");
        QTest::addColumn<QString>("typed_password");
        QTest::newRow("administrator") << "admin" << "secret";
        QTest::newRow("empty password stored as empty") << "blank" << "";
        QTest::newRow("quote in the name") << "o'neil" << "q'pw";
        // Text outside ASCII takes the insert() path of type_into and must give the same hash as
        // hash_password of the same string.
        QTest::newRow("Chinese name") << "张三" << "密码";
        QTest::newRow("first row of a name") << "dup" << "one";
    }
    void accepted_logins() {
        QFETCH(QString, typed_name);
        QFETCH(QString, typed_password);
        add_user("blank", hash_password(""));
        add_user("o'neil", hash_password("q'pw"));
        add_user("张三", hash_password("密码"));
        add_user("dup", hash_password("one"));
        add_user("dup", hash_password("two"));
        open_login();
        type(typed_name, typed_password);
        QTest::mouseClick(login_->ok_button(), Qt::LeftButton);
        // A message box at this point means a refusal; its text becomes the failure message, which
        // tells an unknown name from a wrong password.
        QVERIFY2(seam::shown().isEmpty(), qPrintable(seam::last_text()));
        QCOMPARE(login_->result(), int(QDialog::Accepted));
        QVERIFY(!login_->isVisible());
        QCOMPARE(session::shared().login_name, typed_name);
        QVERIFY(session::shared().can_edit);
        QVERIFY(session::shared().can_delete);
        QVERIFY(session::shared().can_edit_printed);
        // The rows added above leave every right at its default 'True', so all 44 must arrive in
        // the session; the same is expected of admin.
        QCOMPARE(session::shared().granted_rights.size(), 44);
        QVERIFY(disabled_tools(main_->bar()).isEmpty());
        QCOMPARE(ended_, -1);
    }

    void enter_presses_the_confirm_button_data() {
        QTest::addColumn<bool>("in_name_box");
        QTest::newRow("in the name box") << true;
        QTest::newRow("in the password box") << false;
    }
    void enter_presses_the_confirm_button() {
        QFETCH(bool, in_name_box);
        open_login();
        type("admin", "secret");
        // The key goes to the line edit inside the combo box, which is where a user's typing
        // lands.
        if (in_name_box) QTest::keyClick(login_->name_box()->lineEdit(), Qt::Key_Return);
        else QTest::keyClick(login_->password_box(), Qt::Key_Return);
        QCOMPARE(login_->result(), int(QDialog::Accepted));
        QCOMPARE(session::shared().login_name, QString("admin"));
    }

    // The button drawn as the default is the one Enter presses. Tab from 确认 to 取消 takes the
    // outline to 取消, and Enter there ends the program, as the outline said; Shift+Tab back to
    // 确认, or Tab on round to the name box, gives it back to 确认, and Enter logs in.
    void enter_presses_the_button_drawn_as_default_data() {
        QTest::addColumn<QStringList>("keys");  // from the password box, before Enter
        QTest::addColumn<QString>("drawn");     // the button drawn as the default when Enter comes
        QTest::newRow("Tab to 确认") << QStringList{"Tab"} << "CmdOK";
        QTest::newRow("Tab on to 取消") << QStringList{"Tab", "Tab"} << "Cmdcancel";
        QTest::newRow("back from 取消 to 确认") << QStringList{"Tab", "Tab", "Backtab"} << "CmdOK";
        QTest::newRow("on from 取消 to the name box") << QStringList{"Tab", "Tab", "Tab"} << "CmdOK";
    }
    // Checks after each key which button is drawn as the default, then presses Enter and compares
    // the outcome. Row "on from 取消 to the name box": the keys lead to CmdOK, Cmdcancel and the
    // name box, the outline returns to CmdOK, and Enter logs in.
    void enter_presses_the_button_drawn_as_default() {
        QFETCH(QStringList, keys);
        QFETCH(QString, drawn);
        open_login();
        type("admin", "secret");
        login_->password_box()->setFocus(Qt::OtherFocusReason);
        QCOMPARE(drawn_defaults(), QStringList{"CmdOK"});
        for (const QString& key : keys) {
            // The key is sent to whichever widget holds the focus at this moment, because keyClick
            // delivers to the widget it is given and does not look for the focus itself.
            QTest::keyClick(QApplication::focusWidget(), key == "Tab" ? Qt::Key_Tab : Qt::Key_Backtab);
            // At every step one button is drawn as the default: the focused one, or 确认.
            auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
            // In the name box the cast gives null, and CmdOK is expected to carry the outline.
            QCOMPARE(drawn_defaults(), QStringList{focused ? focused->objectName() : QString("CmdOK")});
        }
        QCOMPARE(drawn_defaults(), QStringList{drawn});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (drawn == "Cmdcancel") {
            QCOMPARE(ended_, 0);
            QVERIFY(!login_->isVisible());
            QVERIFY(session::shared().login_name.isEmpty());
        } else {
            QCOMPARE(ended_, -1);
            QCOMPARE(login_->result(), int(QDialog::Accepted));
            QCOMPARE(session::shared().login_name, QString("admin"));
        }
        QVERIFY(seam::shown().isEmpty());
    }

    // Some rights 'False', one missing, one spelt in small letters, one with blanks around.
    void exactly_the_tools_of_the_rights_not_granted_go_off() {
        // A right counts only as 'True' in exactly this spelling, with blanks around it ignored: "
        // True " grants t2, but 'true' does not grant t1. 'False' and NULL both refuse.
        QHash<QString, QVariant> rights{
            {"t6", "False"}, {"t31", "False"}, {"t34", QVariant()}, {"t44", QVariant()},
            {"t1", "true"},  {"t2", " True "}, {"t41", "False"},    {"t42", "True"},
            {"t43", QVariant()},
        };
        add_user("limited", hash_password("pw"), rights);
        open_login();
        type("limited", "pw");
        QTest::mouseClick(login_->ok_button(), Qt::LeftButton);
        QCOMPARE(login_->result(), int(QDialog::Accepted));

        const QSet<QString> expected{"Tool11",                                   // t6
                                     "Tool81", "Tool108",                        // t31
                                     "Tool89", "Tool39", "Tool37", "Tool40", "Tool38",
                                     "Tool96", "Tool41", "Tool98", "Tool111",    // t34
                                     "Tool127", "Tool126",                       // t44
                                     "Tool8"};                                   // t1 'true'
        // Compared as a whole set, so a tool switched off by mistake fails as surely as one left
        // on. t41 and t43 are refused too but add no tool to it.
        QCOMPARE(disabled_tools(main_->bar()), expected);
        QVERIFY(!session::shared().can_edit);
        QVERIFY(session::shared().can_delete);
        QVERIFY(!session::shared().can_edit_printed);
        QVERIFY(session::shared().granted_rights.contains("t2"));
        QVERIFY(!session::shared().granted_rights.contains("t34"));

        // The dispatch refuses a tool of a right not granted even when the tool is on again.
        int opened = 0;
        windows::register_window("SH_GGJY_DJb", [&opened] {
            ++opened;
            return new windows::WorkWindow;
        });
        main_->bar().set_enabled("Tool11", true);
        main_->on_tool_clicked("Tool11");
        // The counter shows that the factory was not even called; a window built and then thrown
        // away would leave instance() null as well.
        QCOMPARE(opened, 0);
        QCOMPARE(windows::instance("SH_GGJY_DJb"), nullptr);
    }

    void a_user_without_rights() {
        QHash<QString, QVariant> none;
        for (int i = 1; i <= 44; ++i) none.insert(QString("t%1").arg(i), "False");
        add_user("guest", hash_password("g"), none);
        open_login();
        type("guest", "g");
        QTest::mouseClick(login_->ok_button(), Qt::LeftButton);
        // With all 44 rights refused, 67 tools go off. The eleven named below are under no right
        // and must stay on, or a user without rights could not even reach the exit tool, Tool19.
        QCOMPARE(disabled_tools(main_->bar()).size(), 67);
        for (const char* open : {"Tool56", "Tool57", "Tool58", "Tool78", "Tool59", "Tool60", "Tool61", "Tool5",
                                 "Tool6", "Tool19", "Tool0"})
            QVERIFY2(main_->bar().is_enabled(open), open);
        QVERIFY(!session::shared().can_edit);
        QVERIFY(!session::shared().can_delete);
        QVERIFY(!session::shared().can_edit_printed);
    }

    void the_status_text() {
        // Hour, minute and second are each padded to two digits, so 8:05:09 reads 08:05:09. The
        // runs of blanks are part of the text.
        QCOMPARE(app::login_status_text("人民医院", "admin", QTime(8, 5, 9)),
                 QString("人民医院     操作员 :admin          操作时间:08:05:09"));
        open_login();
        type("admin", "secret");
        QTest::mouseClick(login_->ok_button(), Qt::LeftButton);
        // The login takes the real time, so only its form can be checked here; the exact digits
        // are covered by the fixed time above.
        const QRegularExpression text("^人民医院     操作员 :admin          操作时间:\\d\\d:\\d\\d:\\d\\d$");
        QVERIFY2(text.match(main_->bar().caption("Tool27")).hasMatch(), qPrintable(main_->bar().caption("Tool27")));
    }

    void cancel_ends_the_program_data() {
        QTest::addColumn<bool>("by_escape");
        QTest::newRow("取消") << false;
        QTest::newRow("Esc") << true;
    }
    void cancel_ends_the_program() {
        QFETCH(bool, by_escape);
        open_login();
        if (by_escape) QTest::keyClick(login_->password_box(), Qt::Key_Escape);
        else QTest::mouseClick(login_->cancel_button(), Qt::LeftButton);
        QCOMPARE(ended_, 0);
        QVERIFY(!login_->isVisible());
        QVERIFY(seam::shown().isEmpty());
    }

    void the_close_box_is_refused() {
        open_login();
        // close() returns false when the close event was ignored. The dialog stays, and the
        // program is not ended either, unlike with Esc or 取消.
        QVERIFY(!login_->close());
        QVERIFY(login_->isVisible());
        QCOMPARE(ended_, -1);
    }

    void with_no_users_only_cancel_leads_out() {
        session::conn().exec("DELETE FROM wq_pass");
        // The hash of "" matters: the second attempt below types an empty name and an empty
        // password, and would get in if a NULL name were taken for an empty one.
        add_user(QVariant(), hash_password(""));  // a row without a name is no user either
        open_login();
        QCOMPARE(login_->name_box()->count(), 0);
        for (const QString& name : {QString("admin"), QString(), QString("x")}) {
            type(name, "");
            QTest::mouseClick(login_->ok_button(), Qt::LeftButton);
            QCOMPARE(seam::last_text(), kUnknown);
            QVERIFY(login_->isVisible());
        }
        // The seam keeps every box since init, one for each of the three refused attempts.
        QCOMPARE(seam::shown().size(), 3);
        QTest::mouseClick(login_->cancel_button(), Qt::LeftButton);
        QCOMPARE(ended_, 0);
    }

private:
    void open_login() {
        login_ = std::make_unique<app::FrmLogin>(main_->bar(), main_.get());
        login_->show();
        QVERIFY(QTest::qWaitForWindowExposed(login_.get(), test::kWait));
        // The focus and default-button checks hold only in the active window, so the tests wait
        // for activation and not just for the dialog to appear.
        login_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(login_.get(), test::kWait));
    }
    // The buttons of the dialog drawn as its default (a default button is drawn with the outline).
    QStringList drawn_defaults() const {
        QStringList names;
        for (QPushButton* b : login_->findChildren<QPushButton*>())
            if (b->isDefault()) names << b->objectName();
        return names;
    }
    // Types as a user would; text the test keyboard cannot type (Chinese) goes in as an input
    // method would put it.
    static void type_into(QLineEdit* box, const QString& text) {
        // The dialog opens with the system's user name in the name box, and typing would otherwise
        // add to it. Empty text counts as ASCII, types nothing and leaves the box empty.
        box->clear();
        bool ascii = true;
        for (QChar c : text) ascii = ascii && c.unicode() < 128;
        if (ascii) QTest::keyClicks(box, text);
        else box->insert(text);
    }
    void type(const QString& name, const QString& password) {
        type_into(login_->name_box()->lineEdit(), name);
        type_into(login_->password_box(), password);
    }

    // Members are destroyed in reverse order, so even without cleanup the dialog goes before its
    // parent window, and both go before the database.
    std::unique_ptr<test::TestDatabase> db_;
    std::unique_ptr<app::MainFrm> main_;
    std::unique_ptr<app::FrmLogin> login_;
    int ended_ = -1;
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"

/*
 * Checks how the header editor's rows in sys_gsmc reach session::shared() and the main window's
 * status bar. The table's first row is the header: saving it updates the shared values, while
 * saving another row or deleting leaves them alone. Tests store their rows first and then open the
 * window; where the shared values must be filled beforehand, read_hospital_header is called after
 * the inserts. The remaining tests cover the checks made on confirming and the movement between
 * the six boxes.
 */
#include "app/login_dialog.h"
#include "app/main_frm.h"
#include "editor_test_util.h"
#include "platform/bar/bar.h"
#include "reference/reference_data_editor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vellidor;
using namespace vellidor::reference;
using namespace vellidor::test;
namespace seam = vellidor::dialogs::seam;

class TstHeaderEditor : public ReferenceEditorFixture<ReferenceEditor::Header> {
    Q_OBJECT
    static void add_header(const QString& hospital, const QString& lab, const QString& phone, const QString& fax) {
        session::conn().exec("INSERT INTO sys_gsmc (yymc, jybm, phone, fax) VALUES (?, ?, ?, ?)", {hospital, lab, phone, fax});
    }

private slots:
    // No rows are stored here, so a test that adds none opens the window on an empty table.
    void init() { start(); }
    void cleanup() { finish(); }

    void empty_optional_fields_store_two_blanks_and_header_is_shared() {
        open();
        QCOMPARE(w_->windowTitle(), QString("医院注册_报表表头设置"));
        click(w_, "Cmdadd");
        type(box(w_, 0), "市人民医院");
        type(box(w_, 1), "检验科");
        // Box 3 is the phone, as the query below confirms; the boxes left untouched belong to
        // yydz, fax and http.
        type(box(w_, 3), "0551-1234567");
        click(w_, "CmdOK");
        QCOMPARE(seam::shown().size(), 0);
        QVERIFY(!editing());
        QSqlQuery q = session::conn().query("SELECT yymc, jybm, yydz, phone, fax, http FROM sys_gsmc");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("市人民医院"));
        QCOMPARE(q.value(1).toString(), QString("检验科"));
        QCOMPARE(q.value(2).toString(), QString("  "));
        QCOMPARE(q.value(3).toString(), QString("0551-1234567"));
        QCOMPARE(q.value(4).toString(), QString("  "));
        QCOMPARE(q.value(5).toString(), QString("  "));
        const auto& s = session::shared();
        QCOMPARE(s.hospital_name, QString("市人民医院"));
        QCOMPARE(s.lab_name, QString("检验科"));
        QCOMPARE(s.hospital_phone.toString(), QString("0551-1234567"));
        // The shared value is the stored one, two blanks, so code that reads it cannot take an
        // empty text as the sign of a missing fax.
        QCOMPARE(s.hospital_fax.toString(), QString("  "));
        // The start-up reads the same row.
        session::read_hospital_header();
        QCOMPARE(session::shared().hospital_name, QString("市人民医院"));
    }

    void confirm_checks_data() {
        QTest::addColumn<QString>("hospital");
        QTest::addColumn<QString>("lab");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");  // refused: the box the message is about; saved (-1): 新增
        // The expected text ends in the character U+E024; a message without it fails the
        // comparison.
        QTest::newRow("no hospital") << "" << "检验科" << QStringLiteral("医院名称不能为空") + QChar(0xE024) << 0;
        // With both names missing only the hospital is reported, so it is checked before the lab.
        QTest::newRow("neither") << "" << "" << QStringLiteral("医院名称不能为空") + QChar(0xE024) << 0;
        QTest::newRow("no lab") << "市医院" << "" << "检验部门不能为空" << 1;
        // Blanks count as a name and are kept untrimmed: the three typed here are compared as they
        // are with the stored and the shared name.
        QTest::newRow("blank hospital passes") << "   " << "检验科" << QString() << -1;
    }
    void confirm_checks() {
        QFETCH(QString, hospital);
        QFETCH(QString, lab);
        QFETCH(QString, message);
        QFETCH(int, focus);
        open();
        click(w_, "Cmdadd");
        type(box(w_, 0), hospital);
        type(box(w_, 1), lab);
        click(w_, "CmdOK");
        // The cast gives both branches of the conditional one type, so that button and box can be
        // compared in the same line.
        QCOMPARE(w_->focusWidget(), focus < 0 ? static_cast<QWidget*>(find<QAbstractButton>(w_, "Cmdadd")) : box(w_, focus));
        if (message.isEmpty()) {
            QCOMPARE(seam::shown().size(), 0);
            QCOMPARE(session::conn().scalar("SELECT yymc FROM sys_gsmc").toString(), hospital);
            QCOMPARE(session::shared().hospital_name, hospital);
            return;
        }
        QCOMPARE(seam::shown().size(), 1);
        QCOMPARE(seam::shown().first().text, message);
        QCOMPARE(seam::shown().first().icon, dialogs::Icon::Exclamation);
        QVERIFY(editing());
        QCOMPARE(count_rows("sys_gsmc"), 0);
        // A refused save must leave the shared name as empty as it was at the start.
        QCOMPARE(session::shared().hospital_name, QString());
    }

    // The main window's status bar shows the hospital's name saved here at once, beside the user
    // and the time of the login; an edit of a row that is not the header changes nothing there.
    void the_status_bar_shows_the_new_name_at_once() {
        add_header("一院", "检验科", "111", "222");
        add_header("二院", "化验室", "333", "444");
        // Puts 一院 into the shared values before the login, whose status text begins with the
        // hospital's name.
        session::read_hospital_header();
        app::MainFrm main;
        main.show();
        // The login gets the main window's bar, the same one whose Tool27 caption is compared
        // below.
        app::FrmLogin login(main.bar(), &main);
        login.name_box()->setEditText("admin");
        type(login.password_box(), "secret");
        // The dialog is not run with exec(); the click alone carries out the login, and result()
        // tells whether it was accepted.
        QTest::mouseClick(login.ok_button(), Qt::LeftButton);
        QCOMPARE(login.result(), int(QDialog::Accepted));
        // Kept from the login, so the later captions prove that a save changes the name and leaves
        // the time alone.
        const QString time = session::shared().login_time.toString("HH:mm:ss");
        QCOMPARE(main.bar().caption("Tool27"), app::login_status_text("一院", "admin", session::shared().login_time));
        open();
        click(w_, "Cmdedit");
        type(box(w_, 0), "市人民医院");
        click(w_, "CmdOK");
        QVERIFY(!editing());
        // The caption is spelled out with its runs of blanks instead of being built by
        // login_status_text, so the layout itself is checked too.
        QCOMPARE(main.bar().caption("Tool27"), QString("市人民医院     操作员 :admin          操作时间:%1").arg(time));
        // Moves to 二院, the last row. Its new name 三院 is saved, yet the caption still has to show
        // the first row's name.
        click(w_, "cmdmd");
        click(w_, "Cmdedit");
        type(box(w_, 0), "三院");
        click(w_, "CmdOK");
        QCOMPARE(main.bar().caption("Tool27"), QString("市人民医院     操作员 :admin          操作时间:%1").arg(time));
    }

    // Only the first row is the header: confirming an edit of the second leaves the shared
    // values at the first row's, and the window ends on the first row.
    void second_row_is_not_the_header() {
        add_header("一院", "检验科", "111", "222");
        add_header("二院", "化验室", "333", "444");
        open();
        click(w_, "cmdmd");
        QCOMPARE(box(w_, 0)->text(), QString("二院"));
        click(w_, "Cmdedit");
        type(box(w_, 3), "555");
        click(w_, "CmdOK");
        // Shows that the edit did reach the second row; without this, unchanged shared values
        // could just mean that nothing was saved.
        QCOMPARE(session::conn().scalar("SELECT phone FROM sys_gsmc WHERE yymc = '二院'").toString(), QString("555"));
        QCOMPARE(box(w_, 0)->text(), QString("一院"));
        QCOMPARE(session::shared().hospital_name, QString("一院"));
        QCOMPARE(session::shared().hospital_phone.toString(), QString("111"));
    }

    // 首端 while adding on an empty table is first 确认: a row with empty names is not stored for
    // the start-up to take as the header; once both names are typed the same move saves it as
    // 确认 does, and it is the header at once.
    void first_while_adding_stores_no_empty_header() {
        open();
        click(w_, "Cmdadd");
        // Moving while adding goes through the same checks as CmdOK, so the empty hospital name
        // holds the window in edit mode.
        click(w_, "cmdqd_0");
        QCOMPARE(seam::shown().size(), 1);
        QCOMPARE(last_message(), QStringLiteral("医院名称不能为空") + QChar(0xE024));
        QVERIFY(editing());
        QCOMPARE(count_rows("sys_gsmc"), 0);
        type(box(w_, 0), "市人民医院");
        type(box(w_, 1), "检验科");
        click(w_, "cmdqd_0");
        // The one message is still the earlier refusal; the second move adds none.
        QCOMPARE(seam::shown().size(), 1);
        QVERIFY(!editing());
        QCOMPARE(session::shared().hospital_name, QString("市人民医院"));
        // The move fills empty optional fields with two blanks just as CmdOK does.
        QCOMPARE(session::conn().scalar("SELECT fax FROM sys_gsmc").toString(), QString("  "));
        session::read_hospital_header();
        QCOMPARE(session::shared().lab_name, QString("检验科"));
    }

    void delete_leaves_shared_values() {
        add_header("一院", "检验科", "111", "222");
        session::read_hospital_header();
        open();
        click(w_, "Cmddelete");
        QCOMPARE(seam::shown().size(), 0);
        QCOMPARE(count_rows("sys_gsmc"), 0);
        // The header row is gone from the table, but the running session keeps the name it had
        // read.
        QCOMPARE(session::shared().hospital_name, QString("一院"));
        QCOMPARE(box(w_, 0)->text(), QString());
    }

    void keys_wrap_over_six_boxes() {
        open();
        // Down in the last box goes on to the first and Up in the first goes back to the last; the
        // table being empty does not matter.
        press(box(w_, 5), Qt::Key_Down);
        QCOMPARE(w_->focusWidget(), box(w_, 0));
        press(box(w_, 0), Qt::Key_Up);
        QCOMPARE(w_->focusWidget(), box(w_, 5));
    }
};

QTEST_MAIN(TstHeaderEditor)
#include "tst_header_editor.moc"

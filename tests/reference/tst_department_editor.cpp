#include "editor_test_util.h"
#include "platform/datacontrol/datacontrol.h"
#include "reference/reference_data_editor.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace vellidor;
using namespace vellidor::reference;
using namespace vellidor::test;
namespace seam = vellidor::dialogs::seam;

class TstDepartmentEditor : public ReferenceEditorFixture<ReferenceEditor::Department> {
    Q_OBJECT
    QTreeWidget* tree() { return find<QTreeWidget>(w_, "TreeView1"); }
    QComboBox* parents() { return find<QComboBox>(w_, "Combo1"); }
    static void add_department(const QString& number, const QString& name, const QString& parent) {
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES (?, ?, ?)", {number, name, parent});
    }

private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    void add_proposes_next_number_data() {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("empty table") << QStringList{} << "B0001";
        QTest::newRow("after B0041") << QStringList{"B0041", "B0003"} << "B0042";
        QTest::newRow("after B0999") << QStringList{"B0999"} << "B1000";
        QTest::newRow("greatest BABCD") << QStringList{"B0004", "BABCD"} << "B0001";
        QTest::newRow("C0001 sorts last") << QStringList{"C0001", "B0007"} << "B0002";
    }
    void add_proposes_next_number() {
        QFETCH(QStringList, numbers);
        QFETCH(QString, proposed);
        int i = 0;
        for (const QString& n : numbers) add_department(n, QString("科%1").arg(++i), "无");
        open();
        click(w_, "Cmdadd");
        QVERIFY(editing());
        QCOMPARE(box(w_, 0)->text(), proposed);
        QCOMPARE(w_->focusWidget(), box(w_, 1));
        QVERIFY(!box(w_, 2)->isEnabled());
    }

    void new_department_under_preset_parent() {
        add_department("B0001", "内科", "无");
        open();
        QCOMPARE(parents()->count(), 1);
        QCOMPARE(parents()->itemText(0), QString("内科|B0001"));
        pick(parents(), "内科|B0001");
        click(w_, "Cmdadd");
        QCOMPARE(box(w_, 0)->text(), QString("B0002"));
        QCOMPARE(box(w_, 2)->text(), QString("内科"));
        type(box(w_, 1), "呼吸内科");
        click(w_, "CmdOK");
        QVERIFY(!editing());
        QCOMPARE(session::conn().scalar("SELECT sjbm FROM sys_bmsz WHERE bmbh = 'B0002'").toString(), QString("内科"));
        QTreeWidgetItem* node = find_item(tree(), "呼吸内科|B0002");
        QVERIFY(node);
        QCOMPARE(node->parent()->text(0), QString("内科|B0001"));
        QCOMPARE(node_tag(node), QString("bmmc"));
        QCOMPARE(node_tag(node->parent()), QString("sjbm"));
        // The preset survives the refill of the list.
        QCOMPARE(parents()->currentText(), QString("内科|B0001"));
    }

    // Saving a ward builds the tree again with the branches the user had opened still open and
    // the others still closed; the new ward is the current node.
    void saving_a_ward_keeps_the_open_branches() {
        add_department("B0001", "内科", "无");
        add_department("B0002", "呼吸内科", "内科");
        add_department("B0003", "外科", "无");
        add_department("B0004", "骨科", "外科");
        add_department("B0005", "儿科", "无");
        add_department("B0006", "新生儿科", "儿科");
        open();
        // With the keys: down to 内科 and open it, past its ward down to 外科 and open it.
        press(tree(), Qt::Key_Home);
        for (int key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right}) press(tree(), key);
        QCOMPARE(tree()->currentItem()->text(0), QString("外科|B0003"));
        QCOMPARE(find_item(tree(), "内科|B0001")->isExpanded(), true);
        QCOMPARE(find_item(tree(), "外科|B0003")->isExpanded(), true);
        QCOMPARE(find_item(tree(), "儿科|B0005")->isExpanded(), false);
        pick(parents(), "内科|B0001");
        click(w_, "Cmdadd");
        type(box(w_, 1), "心血管内科第二病区");
        click(w_, "CmdOK");
        QVERIFY(!editing());
        QCOMPARE(session::conn().scalar("SELECT sjbm FROM sys_bmsz WHERE bmmc = '心血管内科第二病区'").toString(),
                 QString("内科"));
        QTreeWidgetItem* ward = find_item(tree(), "心血管内科第二病区|B0007");
        QVERIFY(ward);
        QCOMPARE(ward->parent()->isExpanded(), true);
        QCOMPARE(find_item(tree(), "外科|B0003")->isExpanded(), true);
        QCOMPARE(find_item(tree(), "儿科|B0005")->isExpanded(), false);
        QCOMPARE(tree()->topLevelItem(0)->isExpanded(), true);
        QCOMPARE(tree()->currentItem(), ward);
    }

    // A ward added under a branch the user never opened is shown: its branch opens and the new
    // node is current and in view, so the department does not seem to vanish.
    void a_new_ward_under_a_closed_branch_is_shown() {
        add_department("B0001", "内科", "无");
        add_department("B0002", "外科", "无");
        add_department("B0003", "骨科", "外科");
        open();
        QCOMPARE(find_item(tree(), "内科|B0001")->isExpanded(), false);
        pick(parents(), "内科|B0001");
        click(w_, "Cmdadd");
        type(box(w_, 1), "呼吸内科");
        click(w_, "CmdOK");
        QVERIFY(!editing());
        QTreeWidgetItem* ward = find_item(tree(), "呼吸内科|B0004");
        QVERIFY(ward);
        QCOMPARE(tree()->currentItem(), ward);
        QVERIFY(ward->isSelected());
        QCOMPARE(ward->parent()->isExpanded(), true);
        QVERIFY(tree()->viewport()->rect().contains(tree()->visualItemRect(ward)));
        QCOMPARE(find_item(tree(), "外科|B0002")->isExpanded(), false);
    }

    // Another station saves a department while 新增's proposal waits. A proposal still free is
    // the number stored; one taken meanwhile gives way to the next free number, which the user is
    // told, and which is checked as a typed one: after B9999 the series is full, nothing is
    // stored, the window says why and waits in edit mode for a number the user types.
    void a_number_taken_meanwhile_is_checked_as_typed_data() {
        QTest::addColumn<QString>("greatest");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("other");    // saved by the other station, after 新增 proposed
        QTest::addColumn<QString>("stored");   // the number 外科 is stored with; empty: refused
        QTest::addColumn<QString>("message");  // what the user is told; empty: nothing
        QTest::newRow("another number saved, the proposal free")
            << "B0001" << "B0002" << "B0005" << "B0002" << "";
        QTest::newRow("the proposal taken, the next free")
            << "B0001" << "B0002" << "B0002" << "B0003" << "部门编号 B0002 已被其他部门使用，本部门已存为 B0003。";
        QTest::newRow("the proposal taken, the series full")
            << "B9998" << "B9999" << "B9999" << "" << "部门编号约定5位";
    }
    void a_number_taken_meanwhile_is_checked_as_typed() {
        QFETCH(QString, greatest);
        QFETCH(QString, proposed);
        QFETCH(QString, other);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        add_department(greatest, "内科", "无");
        open();
        click(w_, "Cmdadd");
        QCOMPARE(box(w_, 0)->text(), proposed);
        type(box(w_, 1), "外科");
        {
            db::Connection station(session::shared().conn_str);
            station.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES (?, ?, ?)", {other, QString("儿科"), QString("无")});
        }
        click(w_, "CmdOK");
        const auto stored_as = [] {
            db::Connection station(session::shared().conn_str);
            return station.scalar("SELECT group_concat(bmbh) FROM sys_bmsz WHERE bmmc = ?", {QString("外科")}).toString();
        };
        QCOMPARE(seam::shown().size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) QCOMPARE(last_message(), message);
        if (!stored.isEmpty()) {
            QVERIFY(!editing());
            QCOMPARE(stored_as(), stored);
            QCOMPARE(box(w_, 0)->text(), stored);
            return;
        }
        QVERIFY(editing());
        QCOMPARE(stored_as(), QString());
        QCOMPARE(box(w_, 0)->text(), QString("B10000"));
        QCOMPARE(box(w_, 1)->text(), QString("外科"));
        QCOMPARE(w_->focusWidget(), box(w_, 0));
        type(box(w_, 0), "B0100");
        click(w_, "CmdOK");
        QVERIFY(!editing());
        QCOMPARE(stored_as(), QString("B0100"));
        QCOMPARE(count_rows("sys_bmsz"), 3);
    }

    // A 确认 that fails while another station holds the file (the proposal taken meanwhile, so
    // the number was chosen anew) shows the proposal again; the next 确认 settles it anew and says so once.
    void a_failed_save_shows_the_proposal_again() {
        add_department("B0001", "内科", "无");
        open();
        w_->findChild<DataControl*>()->connection().exec("PRAGMA busy_timeout = 0");
        click(w_, "Cmdadd");
        type(box(w_, 1), "外科");
        db::Connection station(session::shared().conn_str);
        station.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '儿科', '无')");
        station.exec("BEGIN IMMEDIATE");
        click(w_, "CmdOK");
        QCOMPARE(seam::shown().size(), 1);
        QVERIFY(editing());
        QCOMPARE(box(w_, 0)->text(), QString("B0002"));
        QCOMPARE(box(w_, 1)->text(), QString("外科"));
        station.exec("ROLLBACK");
        click(w_, "CmdOK");
        QVERIFY(!editing());
        QCOMPARE(seam::shown().size(), 2);
        QCOMPARE(last_message(), QString("部门编号 B0002 已被其他部门使用，本部门已存为 B0003。"));
        QCOMPARE(station.scalar("SELECT bmbh FROM sys_bmsz WHERE bmmc = '外科'").toString(), QString("B0003"));
    }

    // 新增 puts the cursor in the name with the proposed number left as it is: a name typed at
    // once is the name, and 确认 stores it under the proposal.
    void a_name_typed_at_once_goes_into_the_name() {
        add_department("B0006", "内科", "无");
        open();
        click(w_, "Cmdadd");
        QCOMPARE(box(w_, 0)->text(), QString("B0007"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box(w_, 1)));
        QInputMethodEvent typed;
        typed.setCommitString("妇产科");
        QApplication::sendEvent(QApplication::focusWidget(), &typed);
        click(w_, "CmdOK");
        QCOMPARE(seam::shown().size(), 0);
        QVERIFY(!editing());
        QCOMPARE(session::conn().scalar("SELECT bmbh FROM sys_bmsz WHERE bmmc = '妇产科'").toString(), QString("B0007"));
        // Back into the number with the keyboard, the proposal is selected: typing replaces it.
        click(w_, "Cmdadd");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box(w_, 0)));
        QTest::keyClicks(QApplication::focusWidget(), "B0100");
        QCOMPARE(box(w_, 0)->text(), QString("B0100"));
    }

    void without_parent_stores_top_level() {
        open();
        click(w_, "Cmdadd");
        type(box(w_, 1), "内科");
        click(w_, "CmdOK");
        QCOMPARE(seam::shown().size(), 0);
        QSqlQuery q = session::conn().query("SELECT bmbh, bmmc, sjbm FROM sys_bmsz");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("B0001"));
        QCOMPARE(q.value(1).toString(), QString("内科"));
        QCOMPARE(q.value(2).toString(), QString("无"));
        QCOMPARE(box(w_, 2)->text(), QString("无"));
        QVERIFY(find_item(tree(), "内科|B0001"));
        QCOMPARE(parents()->itemText(0), QString("内科|B0001"));
    }

    void confirm_checks_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");  // refused: the box the message is about; saved: 新增
        QTest::newRow("no number") << "" << "内科" << "部门编号不能为空" << "Text_0";
        QTest::newRow("four characters") << "B001" << "内科" << "部门编号约定5位" << "Text_0";
        QTest::newRow("five with a blank") << "B0001 " << "内科" << "部门编号约定5位" << "Text_0";
        QTest::newRow("number before name") << "B01" << "" << "部门编号约定5位" << "Text_0";
        QTest::newRow("no name") << "B0001" << "" << "部门名称不能为空." << "Text_1";
        QTest::newRow("blank name passes") << "B0001" << " " << QString() << "Cmdadd";
    }
    void confirm_checks() {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        open();
        click(w_, "Cmdadd");
        type(box(w_, 0), number);
        type(box(w_, 1), name);
        click(w_, "CmdOK");
        QCOMPARE(w_->focusWidget()->objectName(), focus);
        if (message.isEmpty()) {
            QCOMPARE(seam::shown().size(), 0);
            QCOMPARE(count_rows("sys_bmsz"), 1);
            return;
        }
        QCOMPARE(seam::shown().size(), 1);
        QCOMPARE(seam::shown().first().text, message);
        QCOMPARE(seam::shown().first().icon, dialogs::Icon::Exclamation);
        QVERIFY(editing());
        QCOMPARE(count_rows("sys_bmsz"), 0);
    }

    void proposal_after_B9999_is_refused() {
        add_department("B9999", "内科", "无");
        open();
        click(w_, "Cmdadd");
        QCOMPARE(box(w_, 0)->text(), QString("B10000"));
        type(box(w_, 1), "外科");
        click(w_, "CmdOK");
        QCOMPARE(last_message(), QString("部门编号约定5位"));
        type(box(w_, 0), "B0100");
        click(w_, "CmdOK");
        QVERIFY(!editing());
        QCOMPARE(session::conn().scalar("SELECT bmmc FROM sys_bmsz WHERE bmbh = 'B0100'").toString(), QString("外科"));
    }

    // A save the database refuses is not shown as saved: the window stays in edit mode with
    // what was typed, and the same 确认 saves it once the database lets it.
    void a_refused_save_stays_in_edit_mode() {
        open();
        click(w_, "Cmdadd");
        type(box(w_, 1), "呼吸内科");
        // The window's connection gives up at once rather than waiting out the lock.
        w_->findChild<DataControl*>()->connection().exec("PRAGMA busy_timeout = 0");
        {
            db::Connection other(session::shared().conn_str);
            other.exec("BEGIN IMMEDIATE");  // another program holds the write lock
            click(w_, "CmdOK");
            // Said in one plain sentence; what failed and the engine's words wait in the details.
            QCOMPARE(seam::shown().size(), 1);
            QCOMPARE(last_message(), QString("数据库正忙（其他工作站正在写入或恢复数据库），请稍后再试。"));
            QVERIFY2(seam::shown().first().details.contains("database is locked"), qPrintable(seam::shown().first().details));
            QVERIFY(editing());
            QVERIFY(find<QAbstractButton>(w_, "Cmdcancel")->isEnabled());
            QVERIFY(!find<QAbstractButton>(w_, "Cmdreturn")->isEnabled());
            QCOMPARE(box(w_, 0)->text(), QString("B0001"));
            QCOMPARE(box(w_, 1)->text(), QString("呼吸内科"));
            QVERIFY(!box(w_, 1)->isReadOnly());
            QVERIFY(!w_->close());
            other.exec("ROLLBACK");
        }
        QCOMPARE(count_rows("sys_bmsz"), 0);
        click(w_, "CmdOK");
        QCOMPARE(seam::shown().size(), 1);
        QVERIFY(!editing());
        QCOMPARE(session::conn().scalar("SELECT bmmc FROM sys_bmsz WHERE bmbh = 'B0001'").toString(), QString("呼吸内科"));
        QVERIFY(find_item(tree(), "呼吸内科|B0001"));
    }

    void edit_keeps_parent_disabled() {
        add_department("B0001", "内科", "无");
        add_department("B0002", "呼吸内科", "内科");
        open();
        click(w_, "cmdmd");
        click(w_, "Cmdedit");
        QVERIFY(!box(w_, 2)->isEnabled());
        type(box(w_, 1), "呼吸科");
        click(w_, "CmdOK");
        QCOMPARE(session::conn().scalar("SELECT bmmc FROM sys_bmsz WHERE bmbh = 'B0002'").toString(), QString("呼吸科"));
        QCOMPARE(session::conn().scalar("SELECT sjbm FROM sys_bmsz WHERE bmbh = 'B0002'").toString(), QString("内科"));
        QVERIFY(!box(w_, 2)->isEnabled());  // until the window closes
    }

    void tree_click_finds_or_reports() {
        add_department("B0001", "内科", "无");
        add_department("B0002", "呼吸内科", "内科");
        open();
        click_item(tree(), "呼吸内科|B0002");
        QCOMPARE(box(w_, 1)->text(), QString("呼吸内科"));
        QCOMPARE(seam::shown().size(), 0);
        click_item(tree(), "部门结构");  // the root on a row: nothing to report
        QCOMPARE(seam::shown().size(), 0);
        // A label retyped in place is only shown: the node still finds its department.
        find_item(tree(), "内科|B0001")->setText(0, " 内科|B0001  ");
        click_item(tree(), " 内科|B0001  ");
        QCOMPARE(box(w_, 1)->text(), QString("内科"));
        QCOMPARE(seam::shown().size(), 0);
        // A node whose department has gone since the tree was built.
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0003', '外科', '无')");
        w_->tree_load();
        session::conn().exec("DELETE FROM sys_bmsz WHERE bmbh = 'B0003'");
        click_item(tree(), "外科|B0003");
        QCOMPARE(seam::shown().size(), 1);
        QCOMPARE(last_message(), QString("没有查询到相应的记录。"));
        QCOMPARE(seam::shown().last().icon, dialogs::Icon::Exclamation);
        QCOMPARE(box(w_, 1)->text(), QString());
    }

    // Enter or Space on the node the arrows reached is a click on it.
    void keys_choose_a_node() {
        add_department("B0001", "内科", "无");
        add_department("B0002", "呼吸内科", "内科");
        open();
        press(tree(), Qt::Key_Home);
        press(tree(), Qt::Key_Down);
        press(tree(), Qt::Key_Right);
        press(tree(), Qt::Key_Down);
        QCOMPARE(tree()->currentItem()->text(0), QString("呼吸内科|B0002"));
        QCOMPARE(box(w_, 1)->text(), QString("内科"));  // arrows alone move nothing
        press(tree(), Qt::Key_Return);
        QCOMPARE(box(w_, 1)->text(), QString("呼吸内科"));
        press(tree(), Qt::Key_Up);
        press(tree(), Qt::Key_Space);
        QCOMPARE(box(w_, 1)->text(), QString("内科"));
        QCOMPARE(seam::shown().size(), 0);
    }

    void deleting_last_department_keeps_tree() {
        add_department("B0001", "内科", "无");
        open();
        click(w_, "Cmddelete");
        QCOMPARE(count_rows("sys_bmsz"), 0);
        QVERIFY(find_item(tree(), "内科|B0001"));
        click_item(tree(), "内科|B0001");
        QCOMPARE(last_message(), QString("没有查询到相应的记录。"));
    }

    void shows_its_note() {
        open();
        QCOMPARE(w_->windowTitle(), QString("部门名称设置"));
        QCOMPARE(find<QLabel>(w_, "Label1_4")->text(), QString("注：部门设置，是公司相应的基本资料，分两层管理。"));
        QCOMPARE(find<QAbstractButton>(w_, "Cmdadd")->text(), QString("新增"));
    }
};

QTEST_MAIN(TstDepartmentEditor)
#include "tst_department_editor.moc"

#include "editor_test_util.h"
#include "reference/reference_data_editor.h"
#include "waits.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace vellidor;
using namespace vellidor::reference;
using namespace vellidor::test;
namespace seam = vellidor::dialogs::seam;

class TstStaffEditor : public ReferenceEditorFixture<ReferenceEditor::Staff> {
    Q_OBJECT
    QTreeWidget* tree() { return find<QTreeWidget>(w_, "TreeView1"); }
    QLineEdit* preset() { return find<QLineEdit>(w_, "Text1"); }
    QComboBox* jobs() { return find<QComboBox>(w_, "Combo1"); }

private slots:
    void init() {
        start();
        add_departments_with_staff();
    }
    void cleanup() { finish(); }

    void opens_in_view_mode_on_first_row() {
        open();
        QCOMPARE(w_->windowTitle(), QString("系统操作员设置"));
        QCOMPARE(box(w_, 0)->text(), QString("内科"));
        QCOMPARE(box(w_, 1)->text(), QString("王医"));
        QCOMPARE(box(w_, 2)->text(), QString("主任"));
        QCOMPARE(box(w_, 3)->text(), QString("G0001"));
        for (int i = 0; i < 4; ++i) QVERIFY(box(w_, i)->isReadOnly());
        QVERIFY(!find<QAbstractButton>(w_, "CmdOK")->isEnabled());
        QVERIFY(!find<QAbstractButton>(w_, "Cmdcancel")->isEnabled());
        QCOMPARE(find<QAbstractButton>(w_, "Cmdadd")->text(), QString("添加"));
        QCOMPARE(find<QAbstractButton>(w_, "Cmdedit")->text(), QString("编辑"));
        QCOMPARE(jobs()->count(), 2);
        QCOMPARE(jobs()->currentText(), QString());
        // Each box has its caption.
        QCOMPARE(find<QLabel>(w_, "Label1_2")->buddy(), box(w_, 3));
    }

    void add_takes_department_and_job_from_presets() {
        open();
        click_item(tree(), "检验科|B0002");
        QCOMPARE(preset()->text(), QString("检验科|B0002"));
        type(jobs(), "检验师");
        click(w_, "Cmdadd");
        QVERIFY(editing());
        QCOMPARE(box(w_, 0)->text(), QString("检验科"));
        QCOMPARE(box(w_, 2)->text(), QString("检验师"));
        QCOMPARE(box(w_, 1)->text(), QString());
        type(box(w_, 1), "赵新");
        type(box(w_, 3), "G0003");
        click(w_, "CmdOK");
        QVERIFY(!editing());
        QCOMPARE(seam::shown().size(), 0);
        QSqlQuery q = session::conn().query("SELECT bmmc, zhwu, bmbh FROM sys_gzry WHERE name = '赵新'");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("检验科"));
        QCOMPARE(q.value(1).toString(), QString("检验师"));
        QCOMPARE(q.value(2).toString(), QString("B0002"));
        // The tree shows the new person under the department, and the boxes the saved row.
        QTreeWidgetItem* person = find_item(tree(), "赵新|G0003");
        QVERIFY(person);
        QCOMPARE(person->parent()->text(0), QString("检验科|B0002"));
        QCOMPARE(box(w_, 1)->text(), QString("赵新"));
        QVERIFY(box(w_, 1)->isReadOnly());
        QCOMPARE(w_->focusWidget(), static_cast<QWidget*>(find<QAbstractButton>(w_, "Cmdadd")));
    }

    // 添加 puts the cursor in the number box, with or without presets: what is typed next is the
    // new person's number.
    void add_puts_the_cursor_in_the_number_box_data() {
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("job");
        QTest::newRow("no presets") << "" << "";
        QTest::newRow("department and job") << "检验科|B0002" << "检验师";
    }
    void add_puts_the_cursor_in_the_number_box() {
        QFETCH(QString, department);
        QFETCH(QString, job);
        open();
        if (!department.isEmpty()) click_item(tree(), department);
        if (!job.isEmpty()) type(jobs(), job);
        click(w_, "Cmdadd");
        QVERIFY(editing());
        QCOMPARE(QApplication::focusWidget(), box(w_, 3));
        QTest::keyClicks(QApplication::focusWidget(), "G0003");
        QCOMPARE(box(w_, 3)->text(), QString("G0003"));
        QCOMPARE(box(w_, 1)->text(), QString());
    }

    void add_without_presets_starts_empty() {
        open();
        click(w_, "Cmdadd");
        QVERIFY(editing());
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(box(w_, i)->text(), QString());
            QVERIFY(!box(w_, i)->isReadOnly());
        }
        QCOMPARE(seam::shown().size(), 0);
    }

    // A job title chosen with no department preset: the preset cannot be split, which is reported,
    // and the new row stays open without the job title.
    void add_with_job_but_no_department() {
        open();
        type(jobs(), "检验师");
        click(w_, "Cmdadd");
        QCOMPARE(seam::shown().size(), 1);
        QVERIFY(editing());
        QCOMPARE(box(w_, 2)->text(), QString());
        QVERIFY(!box(w_, 0)->isReadOnly());
    }

    void confirm_checks_data() {
        QTest::addColumn<QStringList>("values");  // Text(0) .. Text(3)
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");  // refused: the box the message is about; saved: 添加
        QTest::newRow("no department") << QStringList{"", "张", "检验师", "G0009"} << "部门不能为空" << "Text_0";
        QTest::newRow("no name") << QStringList{"内科", "", "检验师", "G0009"} << "姓名不能为空" << "Text_1";
        QTest::newRow("no job") << QStringList{"内科", "张", "", "G0009"} << "职务不能为空" << "Text_2";
        QTest::newRow("empty first") << QStringList{"", "", "", ""} << "部门不能为空" << "Text_0";
        QTest::newRow("four characters") << QStringList{"内科", "张", "检验师", "G009"} << "编号必须是5位,请核对."
                                         << "Text_3";
        QTest::newRow("six characters") << QStringList{"内科", "张", "检验师", "G00099"} << "编号必须是5位,请核对."
                                        << "Text_3";
        // Only blanks are trimmed: an ideographic space counts as a character of the number.
        QTest::newRow("ideographic space counts") << QStringList{"内科", "张", "检验师", "G0009\u3000"}
                                                  << "编号必须是5位,请核对." << "Text_3";
        QTest::newRow("blanks pass, five with blanks around pass")
            << QStringList{" ", " ", " ", " G0009 "} << QString() << "Cmdadd";
    }
    void confirm_checks() {
        QFETCH(QStringList, values);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        open();
        const int before = count_rows("sys_gzry");
        click(w_, "Cmdadd");
        for (int i = 0; i < 4; ++i) type(box(w_, i), values[i]);
        click(w_, "CmdOK");
        QCOMPARE(w_->focusWidget()->objectName(), focus);
        if (message.isEmpty()) {
            QCOMPARE(seam::shown().size(), 0);
            QVERIFY(!editing());
            QCOMPARE(count_rows("sys_gzry"), before + 1);
            return;
        }
        QCOMPARE(seam::shown().size(), 1);
        QCOMPARE(seam::shown().first().text, message);
        QCOMPARE(seam::shown().first().title, QString("系统提示"));
        QCOMPARE(seam::shown().first().icon, dialogs::Icon::Exclamation);
        QVERIFY(editing());
        QCOMPARE(count_rows("sys_gzry"), before);
    }

    void clicking_nodes_finds_rows() {
        open();
        click_item(tree(), "李检|G0002");
        QCOMPARE(box(w_, 1)->text(), QString("李检"));
        click_item(tree(), "内科|B0001");
        QCOMPARE(box(w_, 1)->text(), QString("王医"));
        QCOMPARE(preset()->text(), QString("内科|B0001"));
        // The root changes nothing.
        click_item(tree(), "部门图示");
        QCOMPARE(box(w_, 1)->text(), QString("王医"));
        QCOMPARE(preset()->text(), QString("内科|B0001"));
        // A label retyped in place is only shown: the node still finds the person it stands for,
        // though its last five characters "0002 " are no staff number.
        find_item(tree(), "李检|G0002")->setText(0, "李检|G0002 ");
        click_item(tree(), "李检|G0002 ");
        QCOMPARE(box(w_, 1)->text(), QString("李检"));
    }

    // A person added without a department preset has no department number: the department
    // node does not find them and the boxes then show no row.
    void department_click_without_number_shows_no_row() {
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0003', '外科', '无')");
        session::conn().exec("INSERT INTO sys_gzry (bmmc, name, zhwu, ZGBH) VALUES ('外科', '孙医', '主任', 'G0005')");
        open();
        QVERIFY(find_item(tree(), "孙医|G0005"));
        click_item(tree(), "外科|B0003");
        QCOMPARE(box(w_, 1)->text(), QString());
    }

    // A click that finds no one leaves no row shown: 编辑 says so at once and opens no box, so
    // nothing is typed that would have no row to go into; 删除 says so too and deletes nothing.
    void edit_with_no_row_shown_says_so_at_once() {
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0003', '外科', '无')");
        open();
        click_item(tree(), "外科|B0003");
        QCOMPARE(box(w_, 1)->text(), QString());
        edit_and_delete_say_there_is_no_row(box(w_, 1));
        QCOMPARE(count_rows("sys_gzry"), 2);
    }

    void edit_then_cancel_writes_nothing() {
        open();
        click(w_, "Cmdedit");
        QVERIFY(editing());
        QVERIFY(!box(w_, 1)->isReadOnly());
        type(box(w_, 1), "改名");
        click(w_, "Cmdcancel");
        QVERIFY(!editing());
        QCOMPARE(box(w_, 1)->text(), QString("王医"));
        click(w_, "cmdnext_1");
        click(w_, "cmdqd_0");
        QCOMPARE(session::conn().scalar("SELECT count(*) FROM sys_gzry WHERE name = '改名'").toInt(), 0);
        QCOMPARE(box(w_, 1)->text(), QString("王医"));
    }

    void edit_and_confirm_saves_in_place() {
        open();
        click(w_, "cmdnext_1");
        click(w_, "Cmdedit");
        type(box(w_, 2), "检验校对");
        click(w_, "CmdOK");
        QCOMPARE(session::conn().scalar("SELECT zhwu FROM sys_gzry WHERE name = '李检'").toString(), QString("检验校对"));
        QCOMPARE(box(w_, 1)->text(), QString("李检"));
        QVERIFY(jobs()->findText("检验校对") >= 0);
    }

    void delete_removes_row_and_reloads() {
        open();
        type(jobs(), "主任");
        click_item(tree(), "王医|G0001");
        click(w_, "Cmddelete");
        QCOMPARE(seam::shown().size(), 0);  // no question
        QCOMPARE(count_rows("sys_gzry"), 1);
        QVERIFY(!find_item(tree(), "王医|G0001"));
        QCOMPARE(box(w_, 1)->text(), QString("李检"));
        QCOMPARE(jobs()->currentText(), QString());  // the job preset is cleared
        QCOMPARE(jobs()->count(), 1);
        // The last row: the table empties, the tree stays as it was.
        click(w_, "Cmddelete");
        QCOMPARE(count_rows("sys_gzry"), 0);
        QVERIFY(find_item(tree(), "李检|G0002"));
        for (int i = 0; i < 4; ++i) QCOMPARE(box(w_, i)->text(), QString());
    }

    void keys_move_through_the_array() {
        open();
        press(box(w_, 3), Qt::Key_Down);
        QCOMPARE(w_->focusWidget(), box(w_, 0));
        press(box(w_, 0), Qt::Key_Up);
        QCOMPARE(w_->focusWidget(), box(w_, 3));
        press(box(w_, 3), Qt::Key_Up);
        QCOMPARE(w_->focusWidget(), box(w_, 2));
    }

    void close_refused_while_editing() {
        open();
        click(w_, "Cmdadd");
        w_->close();
        QVERIFY(w_);
        QVERIFY(w_->isVisible());
        click(w_, "Cmdcancel");
        w_->close();
        QTRY_VERIFY_WITH_TIMEOUT(!w_, test::kWait);
    }
};

QTEST_MAIN(TstStaffEditor)
#include "tst_staff_editor.moc"

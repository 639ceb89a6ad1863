/*
 * Clicks and types through the doctor editor's window and checks the boxes, the tree, the messages
 * and the rows of sys_sjys. The fixture's start opens the session, init then stores two
 * departments and two doctors, and each test calls open afterwards, so the window comes up on
 * those rows with the first doctor shown. A department clicked in the tree or typed into the
 * preset box supplies the department of the next doctor added.
 */
#include "editor_test_util.h"
#include "reference/reference_data_editor.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace vellidor;
using namespace vellidor::reference;
using namespace vellidor::test;
namespace seam = vellidor::dialogs::seam;

class TstDoctorEditor : public ReferenceEditorFixture<ReferenceEditor::Doctor> {
    Q_OBJECT
    QTreeWidget* tree() { return find<QTreeWidget>(w_, "TreeView1"); }
    // Holds department name and number as one text; Cmdadd splits it into the name for box 0 and
    // the number stored in bmbh.
    QLineEdit* preset() { return find<QLineEdit>(w_, "Text1"); }

private slots:
    void init() {
        start();
        auto& c = session::conn();
        c.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0001', '内科', '无'), ('B0002', '心内科', '内科')");
        // The second doctor was added without a preset: no department number.
        c.exec("INSERT INTO sys_sjys (bmmc, ysbh, ysmc, beizhu, bmbh) VALUES "
               "('内科', 'D0001', '周医生', '主任医师', 'B0001'), ('心内科', 'D0002', '吴医生', NULL, NULL)");
    }
    void cleanup() { finish(); }

    void tree_shows_doctors_without_bar() {
        open();
        QCOMPARE(w_->windowTitle(), QString("送检医生登记"));
        QTreeWidgetItem* doctor = find_item(tree(), "吴医生D0002");
        QVERIFY(doctor);
        QCOMPARE(node_tag(doctor), QString("ysmc"));
        QCOMPARE(doctor->parent()->text(0), QString("心内科B0002"));
        // This doctor hangs directly under a first-level department, which gives the tag c_ysmcf
        // instead of ysmc.
        QCOMPARE(node_tag(find_item(tree(), "周医生D0001")), QString("c_ysmcf"));
    }

    // A department node finds doctors by the department's name, so those added without a
    // preset are found too; a doctor node by the doctor's number.
    void clicks_find_doctors() {
        open();
        // 吴医生 has no bmbh, so a search by department number would miss this row; it is found
        // through bmmc = 心内科.
        click_item(tree(), "心内科B0002");
        QCOMPARE(preset()->text(), QString("心内科B0002"));
        QCOMPARE(box(w_, 2)->text(), QString("吴医生"));
        click_item(tree(), "周医生D0001");
        QCOMPARE(box(w_, 2)->text(), QString("周医生"));
        QCOMPARE(box(w_, 3)->text(), QString("主任医师"));
    }

    void add_under_clicked_department() {
        open();
        click_item(tree(), "内科B0001");
        click(w_, "Cmdadd");
        QCOMPARE(box(w_, 0)->text(), QString("内科"));
        QCOMPARE(box(w_, 1)->text(), QString());  // the number is typed, not proposed
        type(box(w_, 1), "D0003");
        type(box(w_, 2), "郑医生");
        click(w_, "CmdOK");
        QVERIFY(!editing());
        QSqlQuery q = session::conn().query("SELECT bmmc, bmbh FROM sys_sjys WHERE ysbh = 'D0003'");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("内科"));
        // No box was typed for this value: B0001 comes from the preset 内科B0001 that the click on
        // the tree left.
        QCOMPARE(q.value(1).toString(), QString("B0001"));
        QTreeWidgetItem* node = find_item(tree(), "郑医生D0003");
        QVERIFY(node);
        QCOMPARE(node->parent()->text(0), QString("内科B0001"));
    }

    void typed_preset_is_split_like_a_node() {
        open();
        // The last five characters, XB001, become the number and the rest, 急诊, the name. Neither
        // is in sys_bmsz, and the doctor is saved all the same.
        type(preset(), "急诊XB001");
        click(w_, "Cmdadd");
        QCOMPARE(box(w_, 0)->text(), QString("急诊"));
        type(box(w_, 1), "D0009");
        type(box(w_, 2), "王医生");
        click(w_, "CmdOK");
        QCOMPARE(session::conn().scalar("SELECT bmbh FROM sys_sjys WHERE ysbh = 'D0009'").toString(), QString("XB001"));
    }

    void short_preset_is_reported() {
        open();
        // Two characters are fewer than a number's five, so nothing can be split off. The message
        // does not stop the adding: edit mode is on, with the department box left empty.
        type(preset(), "内科");
        click(w_, "Cmdadd");
        QCOMPARE(seam::shown().size(), 1);
        QVERIFY(editing());
        QCOMPARE(box(w_, 0)->text(), QString());
    }

    void confirm_checks_data() {
        QTest::addColumn<QStringList>("values");  // Text(0) .. Text(2)
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("focus");  // refused: the box the message is about; saved: 添加
        const int info = int(dialogs::Icon::Information);
        const int excl = int(dialogs::Icon::Exclamation);
        // Three things are wrong in this row and the number is the one reported, so its length is
        // checked before department and name.
        QTest::newRow("four characters, all else empty") << QStringList{"", "D001", ""} << "送检医生编号是5位" << info
                                                         << "Text_1";
        QTest::newRow("six characters") << QStringList{"内科", "D00011", "甲"} << "送检医生编号是5位" << info
                                        << "Text_1";
        QTest::newRow("no department") << QStringList{"", "D0005", "甲"} << "部门不能为空" << excl << "Text_0";
        // Only the length of the number counts, so five blanks get through and the empty name is
        // what is refused.
        QTest::newRow("five blanks pass the number check")
            << QStringList{"内科", "     ", ""} << "医生姓名不能为空" << excl << "Text_2";
        // The icon value 0 is not compared, since confirm_checks returns before that check when no
        // message is expected.
        QTest::newRow("all there") << QStringList{"内科", "D0005", "甲"} << QString() << 0 << "Cmdadd";
    }
    void confirm_checks() {
        QFETCH(QStringList, values);
        QFETCH(QString, message);
        QFETCH(int, icon);
        QFETCH(QString, focus);
        open();
        // The preset is empty here, and adding without one must show no message, or the counts
        // below would be one too high.
        click(w_, "Cmdadd");
        for (int i = 0; i < 3; ++i) type(box(w_, i), values[i]);
        click(w_, "CmdOK");
        // Comparing object names lets one data column stand for a text box as well as for the
        // button.
        QCOMPARE(w_->focusWidget()->objectName(), focus);
        if (message.isEmpty()) {
            QCOMPARE(seam::shown().size(), 0);
            // The two doctors from init and the new one; a refused row leaves the count at 2.
            QCOMPARE(count_rows("sys_sjys"), 3);
            return;
        }
        QCOMPARE(seam::shown().size(), 1);
        QCOMPARE(seam::shown().first().text, message);
        QCOMPARE(int(seam::shown().first().icon), icon);
        QVERIFY(editing());
        QCOMPARE(count_rows("sys_sjys"), 2);
    }

    void delete_without_question() {
        open();
        // Removes the row shown on opening, D0001, at once; the window then moves on to the
        // remaining doctor.
        click(w_, "Cmddelete");
        QCOMPARE(seam::shown().size(), 0);
        QCOMPARE(count_rows("sys_sjys"), 1);
        QVERIFY(!find_item(tree(), "周医生D0001"));
        QCOMPARE(box(w_, 2)->text(), QString("吴医生"));
    }
};

QTEST_MAIN(TstDoctorEditor)
#include "tst_doctor_editor.moc"

// Choosing a department in the staff and doctor editors' tree, by the mouse after its label was
// retyped in place, or by the keys: what 添加 then presets, and what 确认 stores, is the department
// the node stands for.

#include "editor_test_util.h"
#include "reference/reference_data_editor.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>

using namespace vellidor;
using namespace vellidor::reference;
using namespace vellidor::test;
namespace seam = vellidor::dialogs::seam;

namespace {

enum class Choice {
    ClickAfterSuffix,    // the label retyped with X after it, then clicked
    ClickAfterPrefix,    // 新 typed before it
    ClickAfterTypedOver, // the whole label typed over with X
    ArrowsEnter,         // arrows to the node, Enter
    ArrowsSpace,         // arrows to the node, Space
    SuffixThenEnter,     // retyped, then chosen by Enter
};

// Text as a keyboard and an input method give it, to the widget holding the focus.
void type_here(const QString& text) {
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(focus, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(c);
            QApplication::sendEvent(focus, &commit);
        }
    }
}

}  // namespace

Q_DECLARE_METATYPE(Choice)
Q_DECLARE_METATYPE(vellidor::reference::ReferenceEditor)

class TstTreeChoice : public EditorFixture<ReferenceDataEditor> {
    Q_OBJECT
    QTreeWidget* tree() { return find<QTreeWidget>(w_, "TreeView1"); }
    QLineEdit* preset() { return find<QLineEdit>(w_, "Text1"); }
    // The table's columns of the department name and number, and the person's number.
    static QString table(ReferenceEditor member) { return member == ReferenceEditor::Staff ? "sys_gzry" : "sys_sjys"; }
    static QString label(ReferenceEditor member, const QString& name, const QString& number) {
        return name + (member == ReferenceEditor::Staff ? "|" : "") + number;
    }

    void open_member(ReferenceEditor member) { EditorFixture::open(reference_editor_config(member)); }

    // F2 on the current node, the keys given, Enter: the label now reads what was typed.
    void retype_current(const QList<int>& moves, const QString& text) {
        press(tree(), Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != tree());
        for (int k : moves) QTest::keyClick(editor, Qt::Key(k));
        type_here(text);
        key(Qt::Key_Return);
        QCoreApplication::processEvents();  // the label is taken in once the key is done
    }

    // Home, then down and into the branches to the sub-department 消化内科: the tree opens with
    // the root alone open.
    void arrow_to_digestive() {
        press(tree(), Qt::Key_Home);
        press(tree(), Qt::Key_Down);   // 内科
        press(tree(), Qt::Key_Right);  // opens it
        press(tree(), Qt::Key_Down);   // its first sub-department
    }

    // 添加 with what the tree preset, a person typed in, 确认.
    void add_person(ReferenceEditor member) {
        click(w_, "Cmdadd");
        QVERIFY(editing());
        if (member == ReferenceEditor::Staff) {
            type(box(w_, 1), "张华");
            type(box(w_, 2), "检验师");
            type(box(w_, 3), "G0009");
        } else {
            type(box(w_, 1), "D0009");
            type(box(w_, 2), "张华");
        }
        click(w_, "CmdOK");
    }

private slots:
    void init() {
        start();
        auto& c = session::conn();
        c.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0001', '内科', '无'), ('B0003', '消化内科', '内科')");
    }
    void cleanup() { finish(); }

    void chosen_department_is_stored_data() {
        QTest::addColumn<ReferenceEditor>("member");
        QTest::addColumn<Choice>("choice");
        QTest::addColumn<QString>("label_shown");  // what the node reads when it is chosen
        const struct {
            ReferenceEditor member;
            const char* name;
        } members[] = {{ReferenceEditor::Staff, "staff"}, {ReferenceEditor::Doctor, "doctor"}};
        for (const auto& [member, name] : members) {
            const QString stored = label(member, "消化内科", "B0003");
            auto row = [&](const char* how) -> QTestData& { return QTest::addRow("%s, %s", name, how) << member; };
            row("click after a suffix typed") << Choice::ClickAfterSuffix << stored + "X";
            row("click after a prefix typed") << Choice::ClickAfterPrefix << "新" + stored;
            row("click after the label typed over") << Choice::ClickAfterTypedOver << QString("X");
            row("arrows and Enter") << Choice::ArrowsEnter << stored;
            row("arrows and Space") << Choice::ArrowsSpace << stored;
            row("suffix typed, then Enter") << Choice::SuffixThenEnter << stored + "X";
        }
    }

    void chosen_department_is_stored() {
        QFETCH(ReferenceEditor, member);
        QFETCH(Choice, choice);
        QFETCH(QString, label_shown);
        open_member(member);
        const QString stored = label(member, "消化内科", "B0003");
        switch (choice) {
        case Choice::ClickAfterSuffix:
        case Choice::ClickAfterPrefix:
        case Choice::ClickAfterTypedOver:
            click_item(tree(), stored);
            if (choice == Choice::ClickAfterSuffix) retype_current({Qt::Key_End}, "X");
            else if (choice == Choice::ClickAfterPrefix) retype_current({Qt::Key_Home}, "新");
            else retype_current({}, "X");
            QCOMPARE(tree()->currentItem()->text(0), label_shown);
            click_item(tree(), label_shown);
            break;
        case Choice::ArrowsEnter:
        case Choice::ArrowsSpace:
            arrow_to_digestive();
            QCOMPARE(tree()->currentItem()->text(0), label_shown);
            QCOMPARE(preset()->text(), QString());  // arrows alone choose nothing
            press(tree(), choice == Choice::ArrowsEnter ? Qt::Key_Return : Qt::Key_Space);
            break;
        case Choice::SuffixThenEnter:
            arrow_to_digestive();
            retype_current({Qt::Key_End}, "X");
            // The Enter that ends the retyping is the label's, not a choice.
            QCOMPARE(preset()->text(), QString());
            QCOMPARE(tree()->currentItem()->text(0), label_shown);
            press(tree(), Qt::Key_Return);
            break;
        }
        // The preset names the department as stored, whatever the label reads.
        QCOMPARE(preset()->text(), stored);
        QCOMPARE(tree()->currentItem()->text(0), label_shown);
        add_person(member);
        QCOMPARE(seam::shown().size(), 0);
        QVERIFY(!editing());
        QSqlQuery q = session::conn().query(
            QStringLiteral("SELECT bmmc, bmbh FROM %1 WHERE %2 = '张华'")
                .arg(table(member), member == ReferenceEditor::Staff ? "name" : "ysmc"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("消化内科"));
        QCOMPARE(q.value(1).toString(), QString("B0003"));
        QVERIFY(!q.next());
        // The new person shows under the department, in the tree built again.
        QTreeWidgetItem* person =
            find_item(tree(), label(member, "张华", member == ReferenceEditor::Staff ? "G0009" : "D0009"));
        QVERIFY(person);
        QCOMPARE(person->parent()->text(0), stored);
    }

    // A person's node retyped in place still finds that person.
    void retyped_person_is_found_data() {
        QTest::addColumn<ReferenceEditor>("member");
        QTest::addColumn<QString>("name_box");  // Text(i) showing the person's name
        QTest::newRow("staff") << ReferenceEditor::Staff << "1";
        QTest::newRow("doctor") << ReferenceEditor::Doctor << "2";
    }

    void retyped_person_is_found() {
        QFETCH(ReferenceEditor, member);
        QFETCH(QString, name_box);
        auto& c = session::conn();
        c.exec("INSERT INTO sys_gzry (bmmc, name, zhwu, ZGBH, bmbh) VALUES "
               "('内科', '王医', '主任', 'G0001', 'B0001'), ('内科', '李检', '检验师', 'G0002', 'B0001')");
        c.exec("INSERT INTO sys_sjys (bmmc, ysbh, ysmc, bmbh) VALUES "
               "('内科', 'G0001', '王医', 'B0001'), ('内科', 'G0002', '李检', 'B0001')");
        open_member(member);
        QCOMPARE(box(w_, name_box.toInt())->text(), QString("王医"));
        // 李检's label typed over with a text whose last five characters are 王医's number: the
        // node still stands for 李检, by the mouse and by the keys.
        click_item(tree(), label(member, "李检", "G0002"));
        retype_current({}, label(member, "李检", "G0001"));
        click_item(tree(), label(member, "内科", "B0001"));
        QCOMPARE(box(w_, name_box.toInt())->text(), QString("王医"));
        click_item(tree(), label(member, "李检", "G0001"));
        QCOMPARE(box(w_, name_box.toInt())->text(), QString("李检"));
        click_item(tree(), label(member, "内科", "B0001"));
        press(tree(), Qt::Key_End);  // the last node: 李检's, retyped
        QCOMPARE(tree()->currentItem()->text(0), label(member, "李检", "G0001"));
        press(tree(), Qt::Key_Space);
        QCOMPARE(box(w_, name_box.toInt())->text(), QString("李检"));
    }

    // Choosing by keys is a move, as a click is: while a row is edited it is first that row's
    // 确认, and a refused one keeps the row being edited.
    void keys_while_editing_save_first() {
        open_member(ReferenceEditor::Doctor);
        click_item(tree(), "内科B0001");
        click(w_, "Cmdadd");
        type(box(w_, 1), "D0007");  // no name: 确认 refuses
        arrow_to_digestive();
        press(tree(), Qt::Key_Return);
        QCOMPARE(last_message(), QString("医生姓名不能为空"));
        QVERIFY(editing());
        QCOMPARE(preset()->text(), QString("内科B0001"));
        QCOMPARE(box(w_, 1)->text(), QString("D0007"));
        type(box(w_, 2), "孙医生");
        arrow_to_digestive();
        press(tree(), Qt::Key_Space);
        QVERIFY(!editing());
        QCOMPARE(preset()->text(), QString("消化内科B0003"));
        QCOMPARE(session::conn().scalar("SELECT bmbh FROM sys_sjys WHERE ysbh = 'D0007'").toString(), QString("B0001"));
    }
};

QTEST_MAIN(TstTreeChoice)
#include "tst_tree_choice.moc"

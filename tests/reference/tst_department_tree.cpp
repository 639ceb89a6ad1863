/*
 * Compares department trees, written out as text lines, with what tree_load builds from sys_bmsz
 * and the staff and doctor tables. The same six departments are stored before each test; a test
 * then adds people, calls tree_load with a spec of root text, separator, first-level tag and kind
 * of people, and compares the lines describe returns. The later tests look at single nodes or node
 * texts and check the name and number taken from them. The session has to be started first, since
 * inserts and loads go through session::conn().
 */
#include "common/session.h"
#include "platform/dbfiles/db_error.h"
#include "reference/department_tree.h"
#include "session_fixture.h"

#include <QTest>
#include <QTreeWidget>

using namespace vellidor;
using namespace vellidor::reference;

namespace {

// One node and its subtree as "text [tag/picture]" lines, indented by depth.
void describe(const QTreeWidgetItem* node, int depth, QStringList& out) {
    // Two spaces per depth, so a first-level department reads "  内科|B0001 [bmmc/3]": depth 1, the
    // text, then tag and picture number. The expected lists must match to the blank.
    out << QString(depth * 2, ' ') + node->text(0) + " [" + node_tag(node) + "/" + QString::number(node_picture(node)) + "]";
    // Writes a node before its children and keeps the children's order, so a comparison also fails
    // when siblings are swapped.
    for (int i = 0; i < node->childCount(); ++i) describe(node->child(i), depth + 1, out);
}

QStringList describe(const QTreeWidget& tree) {
    QStringList out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) describe(tree.topLevelItem(i), 0, out);
    return out;
}

// Binds the values instead of pasting them into the SQL, which lets names_with_quotes pass O'Neil科
// as it is. A parent of 无 makes a first-level department; otherwise the parent is given by its
// name, not its number.
void add_department(const QString& number, const QString& name, const QString& parent) {
    session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES (?, ?, ?)", {number, name, parent});
}

}  // namespace

class TstDepartmentTree : public QObject {
    Q_OBJECT
    test::SessionFixture session_;

private slots:
    // Qt Test runs this before each test function and each data row, so what one test adds must
    // not be counted on by another.
    void init() {
        session_.start();
        add_department("B0001", "内科", "无");
        add_department("B0002", "呼吸内科", "内科");
        add_department("B0003", "消化内科", "内科");
        add_department("B0004", "外科", "无");
        add_department("B0005", "骨科", "外科");
        add_department("B0009", "孤儿科", "不存在");  // its parent is no first-level department
    }
    void cleanup() { session_.finish(); }

    void staff_under_both_levels() {
        auto& c = session::conn();
        c.exec("INSERT INTO sys_gzry (bmmc, name, zhwu, ZGBH) VALUES ('内科', '王医', '主任', 'G0001')");
        c.exec("INSERT INTO sys_gzry (bmmc, name, zhwu, ZGBH) VALUES ('呼吸内科', '李检', '检验师', 'G0002')");
        c.exec("INSERT INTO sys_gzry (bmmc, name, zhwu, ZGBH) VALUES ('呼吸内科', '赵校', '校对', 'G0003')");
        c.exec("INSERT INTO sys_gzry (bmmc, name, zhwu, ZGBH) VALUES ('骨科', '钱检', '检验师', 'G0004')");
        // This department is not in sys_bmsz, so 孙某 is expected in no line of the tree.
        c.exec("INSERT INTO sys_gzry (bmmc, name, zhwu, ZGBH) VALUES ('无此科', '孙某', '检验师', 'G0005')");
        QTreeWidget tree;
        tree_load(&tree, c, {"部门图示", "|", "bmmc", TreePeople::Staff});
        // Under 内科 the sub-departments come before its own staff, though 王医 was stored first.
        // Staff of a first-level department carry the tag c_namef, staff of a sub-department the
        // tag name.
        const QStringList expected{
            "部门图示 [ROOT/1]",
            "  内科|B0001 [bmmc/3]",
            "    呼吸内科|B0002 [bmmc/2]",
            "      李检|G0002 [name/4]",
            "      赵校|G0003 [name/4]",
            "    消化内科|B0003 [bmmc/2]",
            "    王医|G0001 [c_namef/4]",
            "  外科|B0004 [bmmc/3]",
            "    骨科|B0005 [bmmc/2]",
            "      钱检|G0004 [name/4]",
        };
        QCOMPARE(describe(tree), expected);
        // Reloading replaces what was there.
        tree_load(&tree, c, {"部门图示", "|", "bmmc", TreePeople::Staff});
        QCOMPARE(describe(tree), expected);
    }

    void doctors_without_separator() {
        auto& c = session::conn();
        c.exec("INSERT INTO sys_sjys (bmmc, ysbh, ysmc) VALUES ('外科', 'D0001', '周医生')");
        c.exec("INSERT INTO sys_sjys (bmmc, ysbh, ysmc) VALUES ('骨科', 'D0002', '吴医生')");
        QTreeWidget tree;
        // With an empty separator, name and number stand side by side, as in 内科B0001.
        tree_load(&tree, c, {"部门图示", "", "bmmc", TreePeople::Doctors});
        const QStringList expected{
            "部门图示 [ROOT/1]",
            "  内科B0001 [bmmc/3]",
            "    呼吸内科B0002 [bmmc/2]",
            "    消化内科B0003 [bmmc/2]",
            "  外科B0004 [bmmc/3]",
            "    骨科B0005 [bmmc/2]",
            "      吴医生D0002 [ysmc/4]",
            "    周医生D0001 [c_ysmcf/4]",
        };
        QCOMPARE(describe(tree), expected);
    }

    void departments_only() {
        QTreeWidget tree;
        // The spec's third value becomes the tag of first-level nodes alone: sjbm here, while the
        // sub-departments keep bmmc.
        tree_load(&tree, session::conn(), {"部门结构", "|", "sjbm", TreePeople::None});
        const QStringList expected{
            "部门结构 [ROOT/1]",          "  内科|B0001 [sjbm/3]", "    呼吸内科|B0002 [bmmc/2]",
            "    消化内科|B0003 [bmmc/2]", "  外科|B0004 [sjbm/3]", "    骨科|B0005 [bmmc/2]",
        };
        QCOMPARE(describe(tree), expected);
    }

    // A level that cannot be read leaves only itself out: the departments still stand, and the
    // failure comes out once the tree is built, for the window to report.
    void a_failing_level_is_thrown_after_the_tree_stands() {
        auto& c = session::conn();
        // Staff of both levels come from this table, so the expected tree is left with its
        // department lines.
        c.exec("DROP TABLE sys_gzry");
        QTreeWidget tree;
        QVERIFY_THROWS_EXCEPTION(db::DbError, tree_load(&tree, c, {"部门图示", "|", "bmmc", TreePeople::Staff}));
        const QStringList expected{
            "部门图示 [ROOT/1]",
            "  内科|B0001 [bmmc/3]",
            "    呼吸内科|B0002 [bmmc/2]",
            "    消化内科|B0003 [bmmc/2]",
            "  外科|B0004 [bmmc/3]",
            "    骨科|B0005 [bmmc/2]",
        };
        QCOMPARE(describe(tree), expected);
    }

    // A name holding a quote is a value like any other: its sub-departments and staff show.
    void names_with_quotes() {
        auto& c = session::conn();
        add_department("B0010", "O'Neil科", "无");
        add_department("B0011", "D'Arcy组", "O'Neil科");
        // The doubled quote is SQL's escape inside a literal; the stored value is D'Arcy组, equal
        // to the name bound above.
        c.exec("INSERT INTO sys_gzry (bmmc, name, zhwu, ZGBH) VALUES ('D''Arcy组', '郑检', '检验师', 'G0010')");
        QTreeWidget tree;
        tree_load(&tree, c, {"部门图示", "|", "bmmc", TreePeople::Staff});
        const QStringList all = describe(tree);
        const int at = all.indexOf("  O'Neil科|B0010 [bmmc/3]");
        // indexOf gives -1 for a missing line, and index 0 is the root, so a department has to lie
        // above 0.
        QVERIFY(at > 0);
        QCOMPARE(all.mid(at + 1, 2), (QStringList{"    D'Arcy组|B0011 [bmmc/2]", "      郑检|G0010 [name/4]"}));
    }

    // A node keeps the name and number it was built from, whatever its label is retyped to; the
    // current node is the same department again once the tree is built anew.
    void nodes_keep_what_they_stand_for() {
        auto& c = session::conn();
        // The last five characters of the label 短号科|B01 are 科|B01, so cutting a fixed length off
        // the label would give a wrong number here.
        add_department("B01", "短号科", "内科");  // a number of other than five characters
        c.exec("INSERT INTO sys_gzry (bmmc, name, zhwu, ZGBH) VALUES ('短号科', '周检', '检验师', 'G0007')");
        QTreeWidget tree;
        const DepartmentTreeSpec spec{"部门图示", "|", "bmmc", TreePeople::Staff};
        tree_load(&tree, c, spec);
        QTreeWidgetItem* department = tree.findItems("短号科|B01", Qt::MatchExactly | Qt::MatchRecursive).value(0);
        QVERIFY(department);
        // Gives the node the label of another department, so the checks below fail if name or
        // number is read from the visible text.
        department->setText(0, "外科|B0004");
        QCOMPARE(stored_name(department), QString("短号科"));
        QCOMPARE(stored_number(department), QString("B01"));
        QCOMPARE(find_numbered_node(&tree, false, "B0004")->text(0), QString("外科|B0004"));
        // Two nodes now read 外科|B0004, so the text compared above cannot tell them apart. The
        // parent can: the real one hangs under the root, the relabelled one under 内科.
        QCOMPARE(find_numbered_node(&tree, false, "B0004")->parent(), tree.topLevelItem(0));
        QCOMPARE(find_numbered_node(&tree, false, "B01"), department);
        QTreeWidgetItem* person = department->child(0);
        QCOMPARE(stored_name(person), QString("周检"));
        QCOMPARE(stored_number(person), QString("G0007"));
        QCOMPARE(stored_name(tree.topLevelItem(0)), QString());  // the root stands for no one
        tree.setCurrentItem(department);
        tree_load(&tree, c, spec);
        // The label is the stored one again, not the retyped one. The node is asked of the tree,
        // because department points into the tree as it was before the reload.
        QCOMPARE(tree.currentItem()->text(0), QString("短号科|B01"));
    }

    void node_text_parts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::newRow("bar") << "内科|B0001" << "|" << "内科" << "B0001";
        QTest::newRow("no bar") << "内科B0001" << "" << "内科" << "B0001";
        QTest::newRow("number alone") << "|B0001" << "|" << "" << "B0001";
    }
    void node_text_parts() {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QString, name);
        QFETCH(QString, number);
        // The optional matters for "|B0001": its name is present but empty, which is a different
        // result from the missing name in too_short_to_split.
        QCOMPARE(node_name(text, separator), std::optional<QString>(name));
        QCOMPARE(node_number(text), number);
    }

    void too_short_to_split() {
        // Five characters leave no room for the separator before the number; "|B0001", one longer,
        // does split. "abc" is shorter than a number even with no separator.
        QCOMPARE(node_name("B0001", "|"), std::optional<QString>());
        QCOMPARE(node_name("abc", ""), std::optional<QString>());
    }
};

QTEST_MAIN(TstDepartmentTree)
#include "tst_department_tree.moc"

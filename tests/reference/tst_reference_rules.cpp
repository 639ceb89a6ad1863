/*
 * Tests how the reference editors choose codes for new rows and when they refuse a deletion, at
 * two levels. The data-driven tests fill the tables and call the rule functions directly on the
 * session's connection, comparing the code or refusal text that comes back. The later tests drive
 * an open editor through its buttons, then read the boxes, the tables and the messages shown.
 * Messages add up during a test, so their count is a running total. Rows are inserted before the
 * editor opens, except where a test changes the database behind an open editor on purpose.
 */
#include "app/rights.h"
#include "app/tool_dispatch.h"
#include "editor_test_util.h"
#include "reference/reference_data_editor.h"
#include "reference/reference_rules.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>

using namespace vellidor;
using namespace vellidor::reference;
using namespace vellidor::test;
namespace seam = vellidor::dialogs::seam;

// The rules the reference editors keep when they write and delete rows: a new code is chosen
// where the row is inserted, and a department that still holds anything stays.
class TstReferenceRules : public EditorFixture<ReferenceDataEditor> {
    Q_OBJECT
    ReferenceDataEditor* open_member(ReferenceEditor member) { return open(reference_editor_config(member)); }
    static void add_department(const QString& number, const QString& name, const QString& parent) {
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES (?, ?, ?)", {number, name, parent});
    }
    // Collects the first column of the result as text, in the order the query gives. A NULL comes
    // out as an empty string, so it can't be told from empty text here.
    static QStringList column(const QString& sql, const QVariantList& params = {}) {
        QStringList out;
        QSqlQuery q = session::conn().query(sql, params);
        while (q.next()) out << q.value(0).toString();
        return out;
    }

    // The deletion rules take the row by its rowid, not by its code, so the tests look it up
    // first. Only the value is bound; table and column names go into the SQL as they stand and
    // must be names this file writes itself.
    static QVariant rowid_of(const QString& table, const QString& column, const QString& value) {
        return session::conn().scalar(QString("SELECT rowid FROM %1 WHERE %2 = ?").arg(table, column), {value});
    }
    // Fills the tables from "table:values" lines, values split by '|' ("~" for no value).
    static void fill(const QStringList& rows) {
        // "sys_bmsz:B0007|内科|无" gives the table sys_bmsz and three values for bmbh, bmmc and sjbm.
        // Rows are inserted in list order, which matters to the material codes because they follow
        // the last row.
        for (const QString& row : rows) {
            const QString table = row.section(':', 0, 0);
            QVariantList values;
            for (const QString& v : row.section(':', 1).split('|')) values << (v == "~" ? QVariant() : QVariant(v));
            // The last branch takes whatever table isn't named above it, which in these tests is
            // wq_pass. A further table needs its own branch, or its values go to the columns name
            // and t28.
            const QString columns = table == "sys_bmsz"   ? "bmbh, bmmc, sjbm"
                                    : table == "sys_gzry" ? "bmmc, name, ZGBH"
                                    : table == "sys_sjys" ? "bmmc, ysmc, ysbh"
                                    : table == "SYS_CLSZ" ? "clbh, clmc"
                                                          : "name, t28";
            // There is one placeholder for each value in the line, so a line must have as many
            // values as its table has columns listed above; otherwise the INSERT fails.
            session::conn().exec(QString("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(table, columns, QStringList(values.size(), "?").join(',')),
                                 values);
        }
    }

private slots:
    // Qt Test calls init and cleanup around every data row, not just once for a test function. The
    // expected codes depend on that: "no department" gives B0001 only if no departments remain
    // from an earlier row.
    void init() { start(); }
    void cleanup() { finish(); }

    // The enum travels as an int, so it needs no metatype declaration to be a data column; the
    // test casts it back to NewCode.
    void new_row_code_is_free_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("code");
        const int dep = int(NewCode::DepartmentNumber);
        const int mat = int(NewCode::MaterialCode);
        QTest::newRow("no department") << dep << QStringList{} << "B0001";
        // Departments count from the greatest number, not the latest row: B0002 was inserted last,
        // yet B0007 decides and B0008 follows.
        QTest::newRow("after the greatest") << dep << QStringList{"sys_bmsz:B0007|内科|无", "sys_bmsz:B0002|外科|无"} << "B0008";
        // BABCD is the greatest as text but has no serial to count on from. Counting starts at
        // B0001; that and B0002 are taken, so B0003 is the first free one.
        QTest::newRow("greatest BABCD, B0001 taken")
            << dep << QStringList{"sys_bmsz:B0001|内科|无", "sys_bmsz:B0002|外科|无", "sys_bmsz:BABCD|儿科|无"} << "B0003";
        // Four digits are the least width, not a limit: 9999 + 1 gives a five-digit serial.
        QTest::newRow("after B9999") << dep << QStringList{"sys_bmsz:B9999|内科|无"} << "B10000";
        // As text B9999 is greater than B10000, so the number after the greatest text is one
        // already in use, and the choice has to move on to B10001.
        QTest::newRow("B10000 taken") << dep << QStringList{"sys_bmsz:B9999|内科|无", "sys_bmsz:B10000|外科|无"}
                                      << "B10001";
        QTest::newRow("no material") << mat << QStringList{} << "CL0001";
        // Materials count from the row inserted last, not from the greatest code: CL0003 leads to
        // CL0004 although CL0007 exists.
        QTest::newRow("after the last row") << mat << QStringList{"SYS_CLSZ:CL0007|血", "SYS_CLSZ:CL0003|尿"} << "CL0004";
        // CL0003 is last, so CL0004 and CL0005 come up first; both are taken, which leaves CL0006.
        QTest::newRow("after the last row, taken")
            << mat << QStringList{"SYS_CLSZ:CL0004|痰", "SYS_CLSZ:CL0005|血", "SYS_CLSZ:CL0003|尿"} << "CL0006";
        // The last row's code is NULL and offers no serial. CL0001 is in use, so CL0002 is
        // expected.
        QTest::newRow("last row without a code")
            << mat << QStringList{"SYS_CLSZ:CL0001|血", "SYS_CLSZ:~|尿"} << "CL0002";
        // The last serial is 01.5, and one more would be 02.5, but CL02.5 is taken as well. A
        // whole serial must come out, and with CL0001 in use the first free one is CL0002.
        QTest::newRow("odd serial taken") << mat << QStringList{"SYS_CLSZ:CL01.5|血", "SYS_CLSZ:CL02.5|尿",
                                                                "SYS_CLSZ:CL0001|痰", "SYS_CLSZ:CL01.5|便"}
                                          << "CL0002";
        QTest::newRow("no code proposed") << int(NewCode::None) << QStringList{"sys_bmsz:B0001|内科|无"} << "";
    }
    void new_row_code_is_free() {
        QFETCH(int, kind);
        QFETCH(QStringList, rows);
        QFETCH(QString, code);
        fill(rows);
        QCOMPARE(new_row_code(session::conn(), NewCode(kind)), code);
    }

    // A proposal still free stays; one taken since gives way to the next free code; a code the
    // user typed stays as typed.
    void code_at_save_rechooses_only_a_taken_proposal_data() {
        // "proposed" is the code offered when the row was begun, "shown" is what the box holds at
        // saving, and "stored" is the code to be written. Equal values in the first two mean that
        // the user left the proposal alone.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        const int department = int(NewCode::DepartmentNumber);
        const int material = int(NewCode::MaterialCode);
        // The new choice counts on from the greatest number, B0005, and doesn't fill the gap at
        // B0003.
        QTest::newRow("department proposal taken") << department << "B0002" << "B0002" << "B0006";
        // Choosing afresh would give B0006, so this row shows that a free proposal is kept and not
        // recomputed.
        QTest::newRow("department proposal free") << department << "B0003" << "B0003" << "B0003";
        QTest::newRow("department typed") << department << "B0002" << "B0009" << "B0009";
        // B0001 is already in the table, yet it comes back unchanged: a typed code isn't replaced
        // even when it is a duplicate.
        QTest::newRow("department typed over nothing proposed") << department << "" << "B0001" << "B0001";
        QTest::newRow("material proposal taken") << material << "CL0001" << "CL0001" << "CL0003";
        // Choosing afresh would give CL0003, the one after the last row, so CL0004 can only be the
        // kept proposal.
        QTest::newRow("material proposal free") << material << "CL0004" << "CL0004" << "CL0004";
    }
    void code_at_save_rechooses_only_a_taken_proposal() {
        QFETCH(int, kind);
        QFETCH(QString, proposed);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        fill({"sys_bmsz:B0001|内科|无", "sys_bmsz:B0002|外科|无", "sys_bmsz:B0005|儿科|无", "SYS_CLSZ:CL0001|血清",
              "SYS_CLSZ:CL0002|尿液"});
        QCOMPARE(code_at_save(session::conn(), NewCode(kind), proposed, shown), stored);
    }

    // Sub-departments, staff and doctors point to a department by its name, not its number, so the
    // rows below repeat 内科 where they belong to B0001.
    void department_deletion_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("message");  // empty: it may go
        const QString top = "sys_bmsz:B0001|内科|无";
        QTest::newRow("holds nothing") << QStringList{top, "sys_bmsz:B0002|外科|无"} << "";
        QTest::newRow("sub-department") << QStringList{top, "sys_bmsz:B0002|呼吸内科|内科"} << "该部门下还有下级部门，不能删除。";
        QTest::newRow("staff") << QStringList{top, "sys_gzry:内科|王医|G0001"} << "该部门下还有工作人员，不能删除。";
        QTest::newRow("doctor") << QStringList{top, "sys_sjys:内科|李医|Y0001"} << "该部门下还有送检医生，不能删除。";
        // The doctor is inserted first and the sub-department last, but the message keeps its own
        // order: sub-departments, staff, doctors.
        QTest::newRow("all three") << QStringList{top, "sys_sjys:内科|李医|Y0001", "sys_gzry:内科|王医|G0001",
                                                  "sys_bmsz:B0002|呼吸内科|内科"}
                                   << "该部门下还有下级部门、工作人员、送检医生，不能删除。";
        // 内科科 begins with 内科 but is another department, so only a whole-name match may count.
        QTest::newRow("people of another department") << QStringList{top, "sys_gzry:外科|王医|G0001",
                                                                      "sys_sjys:内科科|李医|Y0001"}
                                                       << "";
        // Staff are tied to the name, so with B0009 also called 内科 they still have a department
        // after B0001 is gone.
        QTest::newRow("a namesake keeps them in view")
            << QStringList{top, "sys_bmsz:B0009|内科|无", "sys_gzry:内科|王医|G0001"} << "";
    }
    void department_deletion() {
        QFETCH(QStringList, rows);
        QFETCH(QString, message);
        fill(rows);
        const auto refusal = department_deletion_refusal(session::conn(), rowid_of("sys_bmsz", "bmbh", "B0001"));
        QCOMPARE(refusal.value_or(QString()), message);
        // A null rowid stands for no row, and nothing is refused for it.
        QCOMPARE(department_deletion_refusal(session::conn(), QVariant()), std::optional<QString>());
    }

    void user_deletion_data() {
        QTest::addColumn<QStringList>("rows");  // the database starts with admin, holding every right
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("message");  // for deleting admin; empty: it may go
        const QString last = "这是最后一个能分配系统权限的用户，不能删除。";
        const QString logged_in = "不能删除当前登录的用户。";
        QTest::newRow("the last who may assign rights") << QStringList{"wq_pass:bob|False"} << "bob" << last;
        QTest::newRow("another may") << QStringList{"wq_pass:bob|True"} << "bob" << "";
        // bob could still assign rights, so only the login makes this a refusal.
        QTest::newRow("the logged-in user") << QStringList{"wq_pass:bob|True"} << "admin" << logged_in;
        // The login is compared with case: "Admin" isn't the row "admin", so the deletion is
        // allowed.
        QTest::newRow("logged in under another case") << QStringList{"wq_pass:bob|True"} << "Admin" << "";
        QTest::newRow("no login") << QStringList{"wq_pass:bob|True"} << "" << "";
        QTest::newRow("lower-case true does not count") << QStringList{"wq_pass:bob|true"} << "bob" << last;
        // For the users who would remain, only the exact text True counts. The right of the user
        // being deleted is read less strictly, with blanks trimmed, as
        // user_deletion_reads_the_users_own_right shows.
        QTest::newRow("a blank after True does not count") << QStringList{"wq_pass:bob|True "} << "bob" << last;
        QTest::newRow("no value does not count") << QStringList{"wq_pass:bob|~"} << "bob" << last;
    }
    void user_deletion() {
        QFETCH(QStringList, rows);
        QFETCH(QString, login);
        QFETCH(QString, message);
        fill(rows);
        const auto refusal = user_deletion_refusal(session::conn(), rowid_of("wq_pass", "name", "admin"), login);
        QCOMPARE(refusal.value_or(QString()), message);
    }

    // A user without the right may go even when nobody else holds it; one who holds it with
    // blanks around 'True' holds it, as the login grants it.
    void user_deletion_reads_the_users_own_right() {
        fill({"wq_pass:bob|False", "wq_pass:carl| True "});
        session::conn().exec("UPDATE wq_pass SET t28 = 'False' WHERE name = 'admin'");
        auto& c = session::conn();
        QCOMPARE(user_deletion_refusal(c, rowid_of("wq_pass", "name", "bob"), "admin"), std::optional<QString>());
        QCOMPARE(user_deletion_refusal(c, rowid_of("wq_pass", "name", "carl"), "admin").value_or(QString()),
                 QString("这是最后一个能分配系统权限的用户，不能删除。"));
    }

    // Ties the column the deletion rule reads to the right that guards the sys_QXSZ window. If the
    // two drifted apart, the rule would protect the last holder of some other right.
    void the_right_is_that_of_the_users_editor_tool() {
        const app::ToolDispatch* entry = app::dispatch_for_window("sys_QXSZ");
        QVERIFY(entry);
        QCOMPARE(app::right_of_tool(entry->tool), QString::fromLatin1(kAssignRightsColumn));
    }

    // 删除 on a department that still holds staff says so and keeps it; once they are gone it goes.
    void department_editor_refuses_then_deletes() {
        fill({"sys_bmsz:B0001|内科|无", "sys_bmsz:B0002|呼吸内科|内科", "sys_gzry:内科|王医|G0001"});
        open_member(ReferenceEditor::Department);
        QTreeWidget* tree = find<QTreeWidget>(w_, "TreeView1");
        click_item(tree, "内科|B0001");
        QCOMPARE(box(w_, 1)->text(), QString("内科"));
        click(w_, "Cmddelete");
        QCOMPARE(seam::shown().size(), 1);
        QCOMPARE(last_message(), QString("该部门下还有下级部门、工作人员，不能删除。"));
        QCOMPARE(seam::shown().last().icon, dialogs::Icon::Exclamation);
        QCOMPARE(column("SELECT bmbh FROM sys_bmsz ORDER BY rowid"), (QStringList{"B0001", "B0002"}));
        QCOMPARE(box(w_, 1)->text(), QString("内科"));
        QVERIFY(find_item(tree, "呼吸内科|B0002"));
        // The sub-department holds nothing itself and may go; then only the staff keep 内科.
        click_item(tree, "呼吸内科|B0002");
        click(w_, "Cmddelete");
        // Still the one message from the first refusal, so this deletion went through without a
        // word.
        QCOMPARE(seam::shown().size(), 1);
        QCOMPARE(column("SELECT bmbh FROM sys_bmsz ORDER BY rowid"), QStringList{"B0001"});
        click(w_, "cmdqd_0");
        click(w_, "Cmddelete");
        QCOMPARE(seam::shown().size(), 2);
        QCOMPARE(last_message(), QString("该部门下还有工作人员，不能删除。"));
        QCOMPARE(count_rows("sys_bmsz"), 1);
        // The staff go while the editor stays open on 内科. The next click must therefore ask the
        // database again and not rely on what was loaded earlier.
        session::conn().exec("DELETE FROM sys_gzry");
        click(w_, "Cmddelete");
        QCOMPARE(seam::shown().size(), 2);
        QCOMPARE(count_rows("sys_bmsz"), 0);
    }

    // The other members delete without a check: a staff row goes at once.
    void other_members_delete_unchecked() {
        fill({"sys_bmsz:B0001|内科|无", "sys_gzry:内科|王医|G0001"});
        open_member(ReferenceEditor::Staff);
        click(w_, "Cmddelete");
        QCOMPARE(seam::shown().size(), 0);
        QCOMPARE(count_rows("sys_gzry"), 0);
    }

    // Another instance stores the proposed number between 新增 and 确认: the row written gets
    // the next free number, the box shows what was stored, and the user is told.
    void department_number_taken_meanwhile() {
        add_department("B0001", "内科", "无");
        open_member(ReferenceEditor::Department);
        click(w_, "Cmdadd");
        QCOMPARE(box(w_, 0)->text(), QString("B0002"));
        {
            // A second connection to the same database plays the other instance. Its block ends
            // before 确认 is clicked, so it is closed by the time the editor saves.
            db::Connection other(session::shared().conn_str);
            other.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '外科', '无')");
        }
        type(box(w_, 1), "儿科");
        click(w_, "CmdOK");
        QVERIFY(!editing());
        QCOMPARE(seam::shown().size(), 1);
        QCOMPARE(last_message(), QString("部门编号 B0002 已被其他部门使用，本部门已存为 B0003。"));
        QCOMPARE(column("SELECT bmbh FROM sys_bmsz ORDER BY rowid"), (QStringList{"B0001", "B0002", "B0003"}));
        QCOMPARE(column("SELECT bmmc FROM sys_bmsz WHERE bmbh = 'B0003'"), QStringList{"儿科"});
        QCOMPARE(box(w_, 0)->text(), QString("B0003"));
        QCOMPARE(box(w_, 1)->text(), QString("儿科"));
    }

    // The same course for materials, where the other instance's CL0002 is now the last row and
    // CL0003 follows it.
    void material_code_taken_meanwhile() {
        session::conn().exec("INSERT INTO SYS_CLSZ (clbh, clmc) VALUES ('CL0001', '血清')");
        open_member(ReferenceEditor::Material);
        click(w_, "Cmdadd");
        QCOMPARE(box(w_, 0)->text(), QString("CL0002"));
        {
            db::Connection other(session::shared().conn_str);
            other.exec("INSERT INTO SYS_CLSZ (clbh, clmc) VALUES ('CL0002', '尿液')");
        }
        type(box(w_, 1), "痰");
        click(w_, "CmdOK");
        QVERIFY(!editing());
        QCOMPARE(seam::shown().size(), 1);
        QCOMPARE(last_message(), QString("材料编号 CL0002 已被其他材料使用，本材料已存为 CL0003。"));
        QCOMPARE(column("SELECT clbh || clmc FROM SYS_CLSZ ORDER BY rowid"),
                 (QStringList{"CL0001血清", "CL0002尿液", "CL0003痰"}));
        QCOMPARE(box(w_, 0)->text(), QString("CL0003"));
        // The list must show the code that was stored, not the one proposed at 新增.
        QCOMPARE(find<QListWidget>(w_, "List1")->item(1)->text(), QString("痰CL0003"));
    }

    // A code the user typed over the proposal is theirs: it is stored as typed.
    void typed_code_is_kept() {
        add_department("B0001", "内科", "无");
        open_member(ReferenceEditor::Department);
        click(w_, "Cmdadd");
        type(box(w_, 0), "B0050");
        type(box(w_, 1), "儿科");
        {
            // Taking B0002, the number first proposed, must change nothing, because the box no
            // longer shows it.
            db::Connection other(session::shared().conn_str);
            other.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '外科', '无')");
        }
        click(w_, "CmdOK");
        QCOMPARE(column("SELECT bmbh FROM sys_bmsz WHERE bmmc = '儿科'"), QStringList{"B0050"});
        QCOMPARE(box(w_, 0)->text(), QString("B0050"));
    }
};

QTEST_MAIN(TstReferenceRules)
#include "tst_reference_rules.moc"

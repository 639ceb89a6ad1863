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

// The rules the reference editors keep when they write rows: a new code is chosen where the row
// is inserted.
class TstReferenceRules : public EditorFixture<ReferenceDataEditor> {
    Q_OBJECT
    ReferenceDataEditor* open_member(ReferenceEditor member) { return open(reference_editor_config(member)); }
    static void add_department(const QString& number, const QString& name, const QString& parent) {
        session::conn().exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES (?, ?, ?)", {number, name, parent});
    }
    static QStringList column(const QString& sql, const QVariantList& params = {}) {
        QStringList out;
        QSqlQuery q = session::conn().query(sql, params);
        while (q.next()) out << q.value(0).toString();
        return out;
    }

    // Fills the tables from "table:values" lines, values split by '|' ("~" for no value).
    static void fill(const QStringList& rows) {
        for (const QString& row : rows) {
            const QString table = row.section(':', 0, 0);
            QVariantList values;
            for (const QString& v : row.section(':', 1).split('|')) values << (v == "~" ? QVariant() : QVariant(v));
            const QString columns = table == "sys_bmsz"   ? "bmbh, bmmc, sjbm"
                                    : table == "sys_gzry" ? "bmmc, name, ZGBH"
                                    : table == "sys_sjys" ? "bmmc, ysmc, ysbh"
                                    : "clbh, clmc";
            session::conn().exec(QString("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(table, columns, QStringList(values.size(), "?").join(',')),
                                 values);
        }
    }

private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    void new_row_code_is_free_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("code");
        const int dep = int(NewCode::DepartmentNumber);
        const int mat = int(NewCode::MaterialCode);
        QTest::newRow("no department") << dep << QStringList{} << "B0001";
        QTest::newRow("after the greatest") << dep << QStringList{"sys_bmsz:B0007|内科|无", "sys_bmsz:B0002|外科|无"} << "B0008";
        QTest::newRow("greatest BABCD, B0001 taken")
            << dep << QStringList{"sys_bmsz:B0001|内科|无", "sys_bmsz:B0002|外科|无", "sys_bmsz:BABCD|儿科|无"} << "B0003";
        QTest::newRow("after B9999") << dep << QStringList{"sys_bmsz:B9999|内科|无"} << "B10000";
        QTest::newRow("B10000 taken") << dep << QStringList{"sys_bmsz:B9999|内科|无", "sys_bmsz:B10000|外科|无"}
                                      << "B10001";
        QTest::newRow("no material") << mat << QStringList{} << "CL0001";
        QTest::newRow("after the last row") << mat << QStringList{"SYS_CLSZ:CL0007|血", "SYS_CLSZ:CL0003|尿"} << "CL0004";
        QTest::newRow("after the last row, taken")
            << mat << QStringList{"SYS_CLSZ:CL0004|痰", "SYS_CLSZ:CL0005|血", "SYS_CLSZ:CL0003|尿"} << "CL0006";
        QTest::newRow("last row without a code")
            << mat << QStringList{"SYS_CLSZ:CL0001|血", "SYS_CLSZ:~|尿"} << "CL0002";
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

    void code_at_save_rechooses_only_the_proposal() {
        fill({"sys_bmsz:B0001|内科|无", "sys_bmsz:B0002|外科|无"});
        auto& c = session::conn();
        QCOMPARE(code_at_save(c, NewCode::DepartmentNumber, "B0002", "B0002"), QString("B0003"));
        QCOMPARE(code_at_save(c, NewCode::DepartmentNumber, "B0002", "B0009"), QString("B0009"));
        QCOMPARE(code_at_save(c, NewCode::DepartmentNumber, "", "B0001"), QString("B0001"));
    }

    // Another instance stores the proposed number between 新增 and 确认: the row written gets
    // the next free number, and the box shows what was stored.
    void department_number_taken_meanwhile() {
        add_department("B0001", "内科", "无");
        open_member(ReferenceEditor::Department);
        click(w_, "Cmdadd");
        QCOMPARE(box(w_, 0)->text(), QString("B0002"));
        {
            db::Connection other(session::shared().conn_str);
            other.exec("INSERT INTO sys_bmsz (bmbh, bmmc, sjbm) VALUES ('B0002', '外科', '无')");
        }
        type_into(box(w_, 1), "儿科");
        click(w_, "CmdOK");
        QVERIFY(!editing());
        QCOMPARE(seam::shown().size(), 0);
        QCOMPARE(column("SELECT bmbh FROM sys_bmsz ORDER BY rowid"), (QStringList{"B0001", "B0002", "B0003"}));
        QCOMPARE(column("SELECT bmmc FROM sys_bmsz WHERE bmbh = 'B0003'"), QStringList{"儿科"});
        QCOMPARE(box(w_, 0)->text(), QString("B0003"));
        QCOMPARE(box(w_, 1)->text(), QString("儿科"));
    }

    void material_code_taken_meanwhile() {
        session::conn().exec("INSERT INTO SYS_CLSZ (clbh, clmc) VALUES ('CL0001', '血清')");
        open_member(ReferenceEditor::Material);
        click(w_, "Cmdadd");
        QCOMPARE(box(w_, 0)->text(), QString("CL0002"));
        {
            db::Connection other(session::shared().conn_str);
            other.exec("INSERT INTO SYS_CLSZ (clbh, clmc) VALUES ('CL0002', '尿液')");
        }
        type_into(box(w_, 1), "痰");
        click(w_, "CmdOK");
        QVERIFY(!editing());
        QCOMPARE(seam::shown().size(), 0);
        QCOMPARE(column("SELECT clbh || clmc FROM SYS_CLSZ ORDER BY rowid"),
                 (QStringList{"CL0001血清", "CL0002尿液", "CL0003痰"}));
        QCOMPARE(box(w_, 0)->text(), QString("CL0003"));
        QCOMPARE(child<QListWidget>(w_, "List1")->item(1)->text(), QString("痰CL0003"));
    }

    // A code the user typed over the proposal is theirs: it is stored as typed.
    void typed_code_is_kept() {
        add_department("B0001", "内科", "无");
        open_member(ReferenceEditor::Department);
        click(w_, "Cmdadd");
        type_into(box(w_, 0), "B0050");
        type_into(box(w_, 1), "儿科");
        {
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

#include "platform/datacontrol/datacontrol.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "platform/windows/windows.h"
#include "session_fixture.h"
#include "sheets/result_sheet_window.h"
#include "sheets/sheet_catalogue.h"
#include "ui_driver.h"

#include <QLineEdit>
#include <QtTest>
#include <list>

using namespace vellidor;
using sheets::ResultSheetWindow;
using sheets::SheetKind;
using sheets::SheetSpec;
using test::click;

Q_DECLARE_METATYPE(vellidor::sheets::SheetKind)

// A new member of an existing kind is one catalogue row: a row no catalogue holds, opened in the
// real window, behaves as its kind does, in its own names.
class TestNewMember : public QObject {
    Q_OBJECT

    test::SessionFixture f;
    // As the catalogue's rows do, these outlive the factories registered for them and their
    // windows, which keep references to them: the registry is made after them and goes first.
    static inline std::list<SheetSpec> rows_;

    static QLineEdit* text1(QWidget* w, int i) { return test::find<QLineEdit>(w, QString("Text1_%1").arg(i)); }
    static grid::Grid* rows_grid(QWidget* w) { return test::find<grid::Grid>(w, "TDBGrid1"); }
    static QString today_number(const QString& prefix) { return prefix + QDate::currentDate().toString("yyMMdd") + "0001"; }

    // A member of the kind on the tables of the catalogue's member base: only its names, its
    // prefix and its kind are its own. It is registered as the start-up registration registers
    // every catalogue row.
    static const SheetSpec& new_member(const QString& base, SheetKind kind) {
        SheetSpec row = *sheets::find_sheet(base);
        row.window = QString("XX_NewMember_%1").arg(int(kind));
        row.caption = "新成员检验报告单";
        row.grid_caption = "新成员检验结果";
        row.prefix = "XX";
        row.display_name = "新成员检验";
        row.panel_name = "新成员检验";
        row.kind = kind;
        const SheetSpec& kept = rows_.emplace_back(row);
        windows::register_window(kept.window, windows::loaded([&kept] { return new ResultSheetWindow(kept); }));
        return kept;
    }

    static ResultSheetWindow* open(const SheetSpec& row) { return test::open<ResultSheetWindow>(row.window); }

private slots:
    void init() { f.start(); }
    void cleanup() { f.finish(); }

    void a_panel_member_ranges_flags_and_derives_as_its_kind_data() {
        QTest::addColumn<SheetKind>("kind");
        QTest::addColumn<QString>("globulin");  // 球蛋白 once 总蛋白 and 白蛋白 are typed
        QTest::newRow("derived") << SheetKind::Derived << QString(" 30");
        QTest::newRow("flag only") << SheetKind::FlagOnly << QString();
    }
    void a_panel_member_ranges_flags_and_derives_as_its_kind() {
        QFETCH(SheetKind, kind);
        QFETCH(QString, globulin);
        f.exec("INSERT INTO sh_ggjy_xmsz (xc, jyxm, jydj, ts_yj, zc_st, zc_en) VALUES "
               "(1, '总蛋白', 5, '正常', '60', '80'), (2, '白蛋白', 5, '正常', '35', '55'), "
               "(3, '球蛋白', 5, '正常', '20', '30')");
        const SheetSpec& row = new_member("SH_GGJY_DJb", kind);
        auto* w = open(row);
        QCOMPARE(w->windowTitle(), row.caption);
        click(w, "Cmdadd");
        QCOMPARE(text1(w, 0)->text(), today_number("XX"));
        test::type(text1(w, 1), "甲");
        grid::Grid* g = rows_grid(w);
        test::type_cell(g, 0, 3, "90");
        QCOMPARE(test::cell_text(g, 0, 5), QString("↑"));  // above 60 .. 80
        test::type_cell(g, 1, 3, "60");
        test::click_cell(g, 2, 3);
        QCOMPARE(test::cell_text(g, 2, 3), globulin);
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(f.scalar("SELECT jydh || '|' || jyxm_ms || '|' || sfzj FROM sh_ggjy_h"),
                 today_number("XX") + "|新成员检验|15.0");
        QCOMPARE(f.scalar("SELECT cdz || bqts FROM sh_ggjy_B WHERE jyxm = '总蛋白'"), QString("90↑"));
        w->close_by_program();
    }

    void a_qualitative_member_starts_negative_and_deletes_rows_by_key() {
        f.exec("INSERT INTO gy_sf_ck_szb (xc, jyxm, bsfh, jydj) VALUES (1, 'HBsAg', 'HBsAg', 6), "
               "(2, '抗-HBs', 'HBsAb', 8), (3, 'HBeAg', 'HBeAg', 4), (4, '抗-HBe', 'HBeAb', 4), "
               "(5, '抗-HBc', 'HBcAb', 4)");
        auto* w = open(new_member("GY_ygwx_JYdj", SheetKind::Qualitative));
        click(w, "Cmdadd");
        test::type(text1(w, 1), "乙");
        grid::Grid* g = rows_grid(w);
        QCOMPARE(test::row_count(g), 5);
        QCOMPARE(test::cell_text(g, 0, 3), QString("阴性（－）"));
        test::click_cell(g, 0, 1);
        test::press(g->view(), Qt::Key_Delete);
        QCOMPARE(test::row_count(g), 4);
        click(w, "CmdOK");
        QCOMPARE(f.scalar("SELECT COUNT(*) || '|' || SUM(dj) FROM gy_ygwx_b WHERE jydh = ?", {today_number("XX")}),
                 QString("4|20.0"));
        w->close_by_program();
    }
};

QTEST_MAIN(TestNewMember)
#include "tst_new_member.moc"

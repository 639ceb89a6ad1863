/*
 * Drives the antibiotic settings windows as a user would and compares what their boxes and grid
 * show with what SQL finds in the tables. A test stores its rows first, opens a window by name,
 * clicks buttons by object name, types into cells or boxes, and reads the tables back through the
 * fixture f. The fixture is started before a test and finished after it, so the tests count on
 * empty tables. Messages raised by a window are collected in dialogs::seam, where an empty list
 * shows that nothing was said. Slots ending in _data supply the rows for the slot of the same
 * name.
 */
#include "common/record_editing.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "session_fixture.h"
#include "settings/antibiotic_settings_form.h"
#include "settings/header_list_window.h"
#include "settings/window_registration.h"
#include "ui_driver.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace vellidor;
using settings::AntibioticSettingsForm;
using test::click;
using test::click_cell;
using test::type_cell;

namespace {

// These are window names, not table names; list_table and kGroups lead from a window to the tables
// behind it.
const QString kMaster = QStringLiteral("Vs_YPZHSZ_RpT");
const QString kBacilli = QStringLiteral("Vs_gjym_XmSz");
const QString kOrganisms = QStringLiteral("Vs_QtYm_XmSz");  // the other organisms' lists, one per organism

// One organism group: its window name, the header and list tables behind it, and the code and name
// that an empty header starts with. The name is Chinese text in a char pointer, so it has to be
// read as UTF-8; the other strings are plain ASCII.
struct Group {
    const char* window;
    const char* header;
    const char* list;
    const char* code;
    const char* name;
};

// The window names differ in letter case from row to row and must be copied exactly, because
// list_table compares them case by case. The table names go into SQLite statements, where letter
// case makes no difference.
const Group kGroups[] = {
    {"Vs_gjym_XmSz", "Vs_gjym_xmSZ_H", "Vs_gjym_xmSZ", "VSGJ", "杆菌鉴定及药敏"},
    {"VS_FFX_XmSz", "VS_FFXym_xmsz_H", "VS_FFXym_xmsz", "VSFFX", "非发酵菌鉴定及药敏"},
    {"Vs_Ptym_Xmsz", "VS_PTym_xmsz_H", "VS_PTym_xmsz", "VSPT", "葡萄球菌鉴定及药敏"},
    {"Vs_CqYm_Xmsz", "vs_cqym_xmsz_H", "vs_cqym_xmsz", "VScQ", "肠球菌鉴定及药敏"},
};

// A name that is not in kGroups gives the master table. That includes kOrganisms, so a test on
// that window has to name its list table itself.
QString list_table(const QString& window) {
    for (const Group& g : kGroups)
        if (window == QLatin1String(g.window)) return QString::fromLatin1(g.list);
    return QStringLiteral("VS_KSS_XMSZ");
}

}  // namespace

// The organism-group antibiotic lists and the antibiotic master list: the default group header,
// 新增 numbering, 确认 as one unit, 取消, 删除, the class filled from the master list and the
// master list's class drop-down.
class TestAntibioticSettingsForm : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    // The table name cannot be a bound parameter and is put into the text; the values are bound.
    // xc is a QVariant so that a test can store no number at all, or a text such as "x", where a
    // number is expected.
    void add_row(const QString& window, const QVariant& xc, const QString& name, const QString& kind = {}) {
        f.exec(QString("INSERT INTO %1 (xc, kss, ksszl) VALUES (?, ?, ?)").arg(list_table(window)), {xc, name, kind});
    }
    // Reads by rowid, the order of storing, not by xc. An added row therefore comes last here
    // whatever number it was given.
    QStringList names(const QString& window) {
        return f.column(QString("SELECT kss FROM %1 ORDER BY rowid").arg(list_table(window)));
    }
    // Looks a column up by its field, so the tests hold for the group windows and the master list
    // although their columns are ordered differently.
    static int col(AntibioticSettingsForm* w, const QString& field) { return w->grid()->column_of_field(field); }
    // The boxes follow the header's fields: 0 is xmbh, 1 btmc, 2 xmmc and 3 sfbz.
    static QLineEdit* box(AntibioticSettingsForm* w, int index) {
        return test::find<QLineEdit>(w, QString("Text1_%1").arg(index));
    }
    // Reads the recordset that feeds the drop-down rather than the opened list, so order,
    // duplicates and left-out entries can be compared without any popup.
    static QStringList drop_down(AntibioticSettingsForm* w, const char* field) {
        db::Recordset& rs = w->findChild<DataControl*>("Ado_XMcX")->recordset();
        QStringList out;
        for (int r = 0; r < rs.record_count(); ++r) out << rs.value_at(r, rs.field_index(field)).toString();
        return out;
    }

private slots:
    // Runs once, before the first init; the windows are opened by name, so the names have to be
    // registered by then.
    void initTestCase() { settings::register_settings_windows(); }
    void init() { f.start(); }
    void cleanup() { f.finish(); }

    // The column names and types here must match the QFETCH lines of every_window, which looks the
    // values up by name.
    void every_window_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("grid_caption");
        QTest::addColumn<QStringList>("columns");
        // The headings are split at blanks, so no heading may contain one. The first letter Ｒ is
        // full-width and the S is not, and the comparison tells them apart.
        const QStringList group = QString("项次 抗生素名称 抗生素种类 判定点Ｒ 判定点S 项目种类").split(' ');
        QTest::newRow("bacilli") << kBacilli << "杆菌_药敏抗生素设置" << "微生物＿杆菌鉴定及药敏项目设置" << group;
        QTest::newRow("non-fermenters") << "VS_FFX_XmSz" << "微生物非发酵抗生素药敏设置" << "微生物非发酵抗生素药敏设置"
                                        << group;
        QTest::newRow("staphylococci") << "Vs_Ptym_Xmsz" << "微生物葡萄_抗生素药敏设置" << "微生物葡萄_抗生素药敏设置"
                                       << group;
        QTest::newRow("enterococci") << "Vs_CqYm_Xmsz" << "微生物肠球_抗生素药敏设置" << "微生物肠球_抗生素药敏设置"
                                     << group;
        QTest::newRow("master list") << kMaster << "微生物_抗生素综合设置" << "微生物_抗生素综合设置"
                                     << QString("项次 抗生素种类 抗生素名称 项目种类").split(' ');
    }
    // Takes one window through a whole session: headings, labels, navigation, an edit and an added
    // row. The steps build on each other, since the row typed into and the number expected at the
    // end depend on the three rows stored first.
    void every_window() {
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QString, grid_caption);
        QFETCH(QStringList, columns);
        for (int i = 1; i <= 3; ++i) add_row(window, i, QString("drug%1").arg(i), "class");
        auto* w = test::open<AntibioticSettingsForm>(window);
        QCOMPARE(w->objectName(), window);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->grid()->caption(), grid_caption);
        auto* model = w->grid()->view()->model();
        QStringList shown;
        for (int c = 0; c < model->columnCount(); ++c) shown << model->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(shown, columns);
        QCOMPARE(test::row_count(w->grid()), 3);  // no new-row line in view mode
        // The master list offers classes to choose from, the group lists offer antibiotics, so the
        // drop-down sits on a different column.
        QVERIFY(w->grid()->drop_down(col(w, window == kMaster ? "ksszl" : "kss")));
        // The master list has no header boxes, so labels and boxes are looked up for the group
        // windows alone.
        if (window != kMaster) {
            QStringList labels;
            for (int i = 0; i <= 3; ++i) labels << test::find<QLabel>(w, QString("Label1_%1").arg(i))->text();
            QCOMPARE(labels, QStringList({"报表标题:", "检验项目:", "收费标准:", "元"}));
            QCOMPARE(test::find<QLabel>(w, "Label1_1")->buddy(), box(w, 2));
            QVERIFY(!box(w, 0)->accessibleName().isEmpty());
        }
        // Navigation over the list.
        click(w, "cmdmd");
        // With three rows, cmdmd goes to the last (index 2), cmdxq one back (1) and cmdqd_0 to the
        // first (0).
        QCOMPARE(w->grid()->current_row(), 2);
        click(w, "cmdxq");
        QCOMPARE(w->grid()->current_row(), 1);
        click(w, "cmdqd_0");
        QCOMPARE(w->grid()->current_row(), 0);
        // Typed, added, confirmed.
        click(w, "Cmdedit");
        type_cell(w->grid(), 1, col(w, "kss"), "renamed");
        // Had this click added a row, the list compared below would hold one more entry. The
        // refusal is silent too: the message list is still empty at the end.
        click(w, "Cmdadd");  // refused while editing
        click(w, "CmdOK");
        click(w, "Cmdadd");
        // Index 3 is the line Cmdadd appended after the three stored rows.
        type_cell(w->grid(), 3, col(w, "kss"), "added");
        click(w, "CmdOK");
        QCOMPARE(names(window), QStringList({"drug1", "renamed", "drug3", "added"}));
        // The last number was 3, so the added row is stored with 4, though no test step typed it.
        QCOMPARE(f.scalar(QString("SELECT xc FROM %1 WHERE kss = 'added'").arg(list_table(window))), QString("4"));
        QVERIFY(dialogs::seam::shown().isEmpty());
    }

    void an_empty_group_header_shows_its_defaults_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        for (const Group& g : kGroups) QTest::newRow(g.window) << g.window << g.header << g.code << QString(g.name);
    }
    // Follows the default header through view, cancel and confirm. For the bacilli window the
    // boxes show VSGJ, the title, the group's name and 0; after cancel they are blank and the
    // table has no row; a new edit brings the defaults back, and confirm stores them.
    void an_empty_group_header_shows_its_defaults() {
        QFETCH(QString, window);
        QFETCH(QString, header);
        QFETCH(QString, code);
        QFETCH(QString, name);
        auto* w = test::open<AntibioticSettingsForm>(window);
        const QStringList defaults{code, "细菌鉴定及药敏报告单", name, "0"};
        // A lambda rather than a list, because the boxes are read again after each step.
        auto boxes = [&] {
            QStringList out;
            for (int i = 0; i <= 3; ++i) out << box(w, i)->text();
            return out;
        };
        QCOMPARE(boxes(), defaults);
        // 取消 drops it; the boxes stay empty until an edit begins again.
        click(w, "Cmdedit");
        click(w, "Cmdcancel");
        QCOMPARE(f.count_rows(header), 0);
        QCOMPARE(boxes(), QStringList({"", "", "", ""}));
        click(w, "Cmdedit");
        QCOMPARE(boxes(), defaults);
        click(w, "CmdOK");
        // The box shows the fee as 0, but SQLite writes a real number joined to text as 0.0, so
        // this also tells that the fee was stored as a real and not as the box's text.
        QCOMPARE(f.column(QString("SELECT xmbh || '|' || btmc || '|' || xmmc || '|' || sfbz FROM %1").arg(header)),
                 QStringList{code + "|细菌鉴定及药敏报告单|" + name + "|0.0"});
        QVERIFY(dialogs::seam::shown().isEmpty());
    }

    // Opening a window whose header is empty must leave the table untouched: the defaults stand in
    // the boxes alone until 确认, so leaving and opening again starts from the same defaults.
    void a_default_header_is_not_stored_without_confirm() {
        auto* w = test::open<AntibioticSettingsForm>(kBacilli);
        QCOMPARE(box(w, 0)->text(), QString("VSGJ"));
        click(w, "Cmdreturn");
        // Deferred deletions wait for the event loop; delivering them here lets the closed window
        // go before the same name is opened a second time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(f.count_rows("Vs_gjym_xmSZ_H"), 0);
        auto* again = test::open<AntibioticSettingsForm>(kBacilli);
        QCOMPARE(box(again, 0)->text(), QString("VSGJ"));
    }

    void the_header_is_edited_with_the_list_and_the_fee_stored_as_a_number() {
        // A stored header keeps the defaults out of play, so the boxes start from these values.
        f.exec("INSERT INTO VS_PTym_xmsz_H (xmbh, btmc, xmmc, sfbz) VALUES ('VSPT', '标题', '葡萄', 30)");
        auto* w = test::open<AntibioticSettingsForm>("Vs_Ptym_Xmsz");
        QCOMPARE(box(w, 3)->text(), QString("30"));
        QVERIFY(box(w, 3)->isReadOnly());
        // Adding a row to the list opens the header for editing as well; before it the fee box was
        // read-only.
        click(w, "Cmdadd");
        QVERIFY(!box(w, 3)->isReadOnly());
        test::type(box(w, 3), "42.5");
        test::type(box(w, 1), "新标题");
        type_cell(w->grid(), 0, col(w, "kss"), "万古霉素");
        type_cell(w->grid(), 0, col(w, "pd_st"), "14");
        type_cell(w->grid(), 0, col(w, "pd_en"), "17");
        click(w, "CmdOK");
        QVERIFY(box(w, 3)->isReadOnly());
        // typeof tells a number from a text that looks like one: 42.5 has to arrive as real, not
        // as the characters typed.
        QCOMPARE(f.column("SELECT btmc || '|' || sfbz || '|' || typeof(sfbz) FROM VS_PTym_xmsz_H"),
                 QStringList{"新标题|42.5|real"});
        QCOMPARE(f.column("SELECT xc || ' ' || kss || ' ' || pd_st || ' ' || pd_en FROM VS_PTym_xmsz"),
                 QStringList{"1 万古霉素 14 17"});
        // A fee that is no number is refused before anything is stored.
        click(w, "Cmdedit");
        // The refusal must leave the edit open with the old fee still stored, so that 取消 can bring
        // 42.5 back into the box and the table.
        test::type(box(w, 3), "abc");
        click(w, "CmdOK");
        QCOMPARE(test::last_message(), QString("收费标准只能填数字，请重新输入！"));
        QVERIFY(w->in_edit_mode());
        click(w, "Cmdcancel");
        QCOMPARE(box(w, 3)->text(), QString("42.5"));
        QCOMPARE(f.scalar("SELECT sfbz FROM VS_PTym_xmsz_H"), QString("42.5"));
    }

    // The new number is the last listed row's number plus one: 1, 4, 7 gives 8, and the gaps are
    // not filled.
    void add_numbers_the_new_row_after_the_last_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QVariantList>("numbers");
        QTest::addColumn<QString>("given");
        for (const QString& window : {kMaster, kBacilli}) {
            QTest::addRow("%s: empty list", qPrintable(window)) << window << QVariantList{} << "1";
            QTest::addRow("%s: after 7, gaps kept", qPrintable(window)) << window << QVariantList{1, 4, 7} << "8";
        }
        // Of 1 and a missing number, the missing one sorts to the front, which leaves 1 as the
        // last row and makes the new number 2.
        QTest::newRow("a row without number is listed first") << kMaster << QVariantList{1, QVariant()} << "2";
        // The text x sorts behind the number 1 and so is the last; nothing can be counted on from
        // it, and the new row starts without a number.
        QTest::newRow("the last row's number is no number") << kMaster << QVariantList{1, "x"} << "";
        // 9 was stored before 2. Counting on from the row stored last would give 3; the list puts
        // 9 at the end, and the answer is 10.
        QTest::newRow("the list's order decides the last") << kBacilli << QVariantList{9, 2} << "10";
    }
    void add_numbers_the_new_row_after_the_last() {
        QFETCH(QString, window);
        QFETCH(QVariantList, numbers);
        QFETCH(QString, given);
        for (int i = 0; i < numbers.size(); ++i) add_row(window, numbers[i], QString("d%1").arg(i));
        auto* w = test::open<AntibioticSettingsForm>(window);
        click(w, "Cmdadd");
        QVERIFY(w->findChild<RecordEditor*>()->adding());
        // Row indexes start at 0, so the number of stored rows is the index of the line appended
        // after them.
        QCOMPARE(w->grid()->current_row(), numbers.size());
        QCOMPARE(w->grid()->text(col(w, "xc")), given);
        type_cell(w->grid(), numbers.size(), col(w, "kss"), "NEW");
        click(w, "CmdOK");
        QCOMPARE(f.scalar(QString("SELECT xc FROM %1 WHERE kss = 'NEW'").arg(list_table(window))), given);
    }

    // Puts four kinds of change into one edit, a new row, a header box, a changed cell and a
    // deleted row, and expects a single 取消 to undo them in the window and leave the tables as they
    // were.
    void cancel_drops_everything_since_add() {
        f.exec("INSERT INTO Vs_gjym_xmSZ_H (xmbh, btmc, xmmc, sfbz) VALUES ('VSGJ', 'T', 'N', 10)");
        add_row(kBacilli, 1, "one");
        add_row(kBacilli, 2, "two");
        auto* w = test::open<AntibioticSettingsForm>(kBacilli);
        click(w, "Cmdadd");
        type_cell(w->grid(), 2, col(w, "kss"), "NEW");
        test::type(box(w, 2), "changed");
        type_cell(w->grid(), 0, col(w, "kss"), "changed too");
        test::select_row(w->grid(), 1);
        test::press(w->grid()->view(), Qt::Key_Delete);
        click(w, "Cmdcancel");
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(names(kBacilli), QStringList({"one", "two"}));
        // Two rows mean that the added row and the new-row line are both gone and the deleted row
        // is back.
        QCOMPARE(test::row_count(w->grid()), 2);
        QCOMPARE(test::cell_text(w->grid(), 0, col(w, "kss")), QString("one"));
        QCOMPARE(box(w, 2)->text(), QString("N"));
        QCOMPARE(f.scalar("SELECT xmmc FROM Vs_gjym_xmSZ_H"), QString("N"));
        QVERIFY(dialogs::seam::shown().isEmpty());
    }

    // In view mode the button deletes at once and without a question; in edit mode it is disabled
    // and the Delete key takes over, whose effect reaches the table with 确认.
    void delete_removes_the_current_row_in_view_mode() {
        f.exec("INSERT INTO Vs_gjym_xmSZ_H (xmbh, btmc, xmmc, sfbz) VALUES ('VSGJ', 'T', 'N', 10)");
        for (int i = 1; i <= 3; ++i) add_row(kBacilli, i, QString("d%1").arg(i));
        auto* w = test::open<AntibioticSettingsForm>(kBacilli);
        click_cell(w->grid(), 1, col(w, "kss"));
        click(w, "Cmddelete");
        QCOMPARE(names(kBacilli), QStringList({"d1", "d3"}));
        // The row after the deleted one moves up and becomes the current one, so d3 is now at
        // hand.
        QCOMPARE(test::cell_text(w->grid(), w->grid()->current_row(), col(w, "kss")), QString("d3"));
        QVERIFY(dialogs::seam::shown().isEmpty());  // no question
        QCOMPARE(f.count_rows("Vs_gjym_xmSZ_H"), 1);
        // Not while editing: there the grid's own deletion waits for 确认.
        click(w, "Cmdedit");
        QVERIFY(!test::find<QPushButton>(w, "Cmddelete")->isEnabled());
        // Calls the button directly instead of sending a mouse click; a disabled QPushButton
        // ignores that as well, so no row may go.
        test::find<QPushButton>(w, "Cmddelete")->click();
        test::select_row(w->grid(), 0);
        test::press(w->grid()->view(), Qt::Key_Delete);
        // The key took d1 out of the grid, yet the table still has it until the edit is confirmed.
        QCOMPARE(names(kBacilli), QStringList({"d1", "d3"}));
        click(w, "CmdOK");
        QCOMPARE(names(kBacilli), QStringList{"d3"});
    }

    void delete_on_an_empty_list_does_nothing() {
        auto* w = test::open<AntibioticSettingsForm>(kMaster);
        click(w, "Cmddelete");
        QVERIFY(dialogs::seam::shown().isEmpty());
        QCOMPARE(f.count_rows("VS_KSS_XMSZ"), 0);
    }

    void the_drop_down_offers_the_master_list_by_class() {
        // Four antibiotics in three classes and one without a class. The last must not be offered,
        // so three names are expected. The name with a quote is bound instead of written into the
        // statement.
        f.exec("INSERT INTO VS_KSS_XMSZ (xc, ksszl, kss) VALUES (1, '氨基糖苷类', '阿米卡星'), (2, '头孢菌素类', '头孢他啶'), "
               "(3, '其他类', ?), (4, '', '无类药')",
               {QString("D'Amico素")});
        auto* w = test::open<AntibioticSettingsForm>(kBacilli);
        // By class in Chinese order (氨, 其, 头), as the susceptibility prints head them.
        QCOMPARE(drop_down(w, "kss"), QStringList({"阿米卡星", "D'Amico素", "头孢他啶"}));
    }

    // On an organism group's list and on the other organisms' list alike, an antibiotic picked
    // or typed takes its class from the master list.
    void picking_an_antibiotic_fills_its_class_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("pick");  // from the drop-down, or typed
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        struct Case {
            const char* name;
            bool pick;
            const char* antibiotic;
            const char* kind;
        };
        // The stored row starts with the class 原有, so a case expecting 原有 shows that the class was
        // left alone. 双类药 is filed under Z类 with number 6 and under A类 with number 7; A类 wins, so
        // class order decides and not the number.
        const Case cases[] = {
            {"picked", true, "阿米卡星", "氨基糖苷类"},
            {"typed", false, "头孢他啶", "头孢菌素类"},
            {"typed with blanks", false, " 青霉素 ", "β-内酰胺类"},
            {"a name with a quote is an ordinary name", false, "D'Amico素", "其他类"},
            {"the first class of a name filed twice", false, "双类药", "A类"},
            {"a name missing from the master list keeps the class", false, "自编药", "原有"},
            {"a name with an empty class there keeps the class", false, "无类药", "原有"},
        };
        for (const QString& window : {kBacilli, kOrganisms})
            for (const Case& c : cases)
                QTest::addRow("%s, %s", qPrintable(window), c.name)
                    << window << c.pick << QString::fromUtf8(c.antibiotic) << QString::fromUtf8(c.kind);
    }
    // Fills the master list, gives the window one old row, replaces its antibiotic, and expects
    // the class to change in the grid at once and in the table after 确认.
    void picking_an_antibiotic_fills_its_class() {
        QFETCH(QString, window);
        QFETCH(bool, pick);
        QFETCH(QString, name);
        QFETCH(QString, kind);
        f.exec("INSERT INTO VS_KSS_XMSZ (xc, ksszl, kss) VALUES (1, '氨基糖苷类', '阿米卡星'), (2, '头孢菌素类', '头孢他啶'), "
               "(3, '其他类', ?), (4, '', '无类药'), (5, 'β-内酰胺类', '青霉素'), (6, 'Z类', '双类药'), "
               "(7, 'A类', '双类药')",
               {QString("D'Amico素")});
        // list_table would answer with the master table for the organisms window, hence the table
        // named here.
        const QString list = window == kOrganisms ? QStringLiteral("Vs_QTym_xmSZ") : list_table(window);
        if (window == kOrganisms) {
            // The rows of this window belong to a kind, so the row needs a header with the same
            // code to be shown at all.
            f.exec("INSERT INTO Vs_QTym_xmSZ_H (xmbh, xmmc) VALUES ('XM0001', '其它菌')");
            f.exec("INSERT INTO Vs_QTym_xmSZ (xmbh, xc, kss, ksszl) VALUES ('XM0001', 1, '旧药', '原有')");
        } else {
            add_row(window, 1, "旧药", "原有");
        }
        // The two windows are different forms, so they are held through the HeaderListWindow type
        // they share.
        auto* w = test::open<settings::HeaderListWindow>(window);
        const int kss = w->grid()->column_of_field("kss");
        const int ksszl = w->grid()->column_of_field("ksszl");
        click(w, "Cmdedit");
        if (pick) test::pick_cell(w->grid(), 0, kss, name);
        else type_cell(w->grid(), 0, kss, name);
        QCOMPARE(w->grid()->text(ksszl), kind);
        click(w, "CmdOK");
        // The name is trimmed on both sides of the comparison, so the case typed with blanks holds
        // whether or not the blanks were stored.
        QCOMPARE(f.column(QString("SELECT TRIM(kss) || ' ' || ksszl FROM %1").arg(list)),
                 QStringList{name.trimmed() + " " + kind});
        QVERIFY(dialogs::seam::shown().isEmpty());
    }

    // A class typed into the master list must not be offered while the edit is still open; the
    // drop-down picks it up on 确认, and the group windows then sort by it.
    void a_class_typed_into_the_master_list_is_offered_after_confirm() {
        add_row(kMaster, 1, "青霉素", "β-内酰胺类");
        add_row(kMaster, 2, "氨苄西林", "β-内酰胺类");
        add_row(kMaster, 3, "无类药", "");
        auto* w = test::open<AntibioticSettingsForm>(kMaster);
        QCOMPARE(drop_down(w, "ksszl"), QStringList{"β-内酰胺类"});  // once, and no empty class
        click(w, "Cmdadd");
        type_cell(w->grid(), 3, col(w, "kss"), "万古霉素");
        type_cell(w->grid(), 3, col(w, "ksszl"), "糖肽类");
        QCOMPARE(drop_down(w, "ksszl"), QStringList{"β-内酰胺类"});
        click(w, "CmdOK");
        // In Chinese order, which puts the Han names before a Greek letter.
        QCOMPARE(drop_down(w, "ksszl"), QStringList({"糖肽类", "β-内酰胺类"}));
        click(w, "Cmdedit");
        // Index 2 is the row without a class; picking the new class for it shows that the
        // refreshed entry can be used.
        test::pick_cell(w->grid(), 2, col(w, "ksszl"), "糖肽类");
        click(w, "CmdOK");
        QCOMPARE(f.column("SELECT ksszl FROM VS_KSS_XMSZ WHERE kss = '无类药'"), QStringList{"糖肽类"});
        // The group lists offer the new antibiotic under its class.
        auto* g = test::open<AntibioticSettingsForm>(kBacilli);
        // 糖肽类 comes first, with 无类药 (number 3) before 万古霉素 (number 4), then the two of the other
        // class. Within a class the names keep their list order and are not sorted themselves.
        QCOMPARE(drop_down(g, "kss"), QStringList({"无类药", "万古霉素", "青霉素", "氨苄西林"}));
    }

    // 确认 is one unit: the header and the list land together or not at all, and the window
    // stays in edit mode with what was typed.
    void a_failed_confirm_stores_nothing_and_stays_in_edit_mode() {
        add_row(kBacilli, 1, "one");
        // The trigger makes SQLite refuse just this one name, which fails the save partway while
        // other rows would be accepted.
        f.exec("CREATE TRIGGER no_bad BEFORE INSERT ON Vs_gjym_xmSZ WHEN NEW.kss = 'bad' "
               "BEGIN SELECT RAISE(ABORT, 'row refused'); END");
        auto* w = test::open<AntibioticSettingsForm>(kBacilli);
        click(w, "Cmdadd");
        type_cell(w->grid(), 1, col(w, "kss"), "bad");
        click(w, "CmdOK");
        QCOMPARE(dialogs::seam::shown().size(), 1);
        QVERIFY(test::last_message().contains("row refused"));
        QVERIFY(w->in_edit_mode());
        QCOMPARE(f.count_rows("Vs_gjym_xmSZ_H"), 0);  // the default header waits with the rows
        QCOMPARE(names(kBacilli), QStringList{"one"});
        // The refused line is still in the grid at index 1 and takes a better name; a second
        // confirm then goes through without adding again.
        type_cell(w->grid(), 1, col(w, "kss"), "good");
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(names(kBacilli), QStringList({"one", "good"}));
        QCOMPARE(f.scalar("SELECT xmbh FROM Vs_gjym_xmSZ_H"), QString("VSGJ"));
    }

    void confirm_on_an_empty_list_is_no_error_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("master list") << kMaster;
        QTest::newRow("bacilli") << kBacilli;
    }
    void confirm_on_an_empty_list_is_no_error() {
        QFETCH(QString, window);
        auto* w = test::open<AntibioticSettingsForm>(window);
        click(w, "Cmdedit");
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        QVERIFY(dialogs::seam::shown().isEmpty());
    }

    // Both ways out are barred during an edit: the button is disabled, and close() returns false
    // because the window declines it. After 取消 the same call succeeds.
    void close_is_refused_while_editing() {
        auto* w = test::open<AntibioticSettingsForm>(kMaster);
        click(w, "Cmdadd");
        QVERIFY(!test::find<QPushButton>(w, "Cmdreturn")->isEnabled());
        QVERIFY(test::find<QPushButton>(w, "cmdnext_1")->isEnabled());  // the list can still be walked
        QVERIFY(!w->close());
        click(w, "Cmdcancel");
        QVERIFY(w->close());
        QCOMPARE(f.count_rows("VS_KSS_XMSZ"), 0);
    }
};

// Supplies main with a QApplication, which the widgets need. The class with Q_OBJECT lives in this
// source file, so its moc output has to be included below it.
QTEST_MAIN(TestAntibioticSettingsForm)
#include "tst_antibiotic_settings_form.moc"

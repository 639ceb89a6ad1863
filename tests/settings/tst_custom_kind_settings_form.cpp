/*
 * Drives the three windows of user-defined kinds, where a header record is one kind and the grid
 * shows the rows carrying its code in xmbh. A test stores kinds and rows, opens a window by name,
 * clicks and types, and then compares the window with both tables. Most of the rules concern 确认,
 * which settles the code, numbers the rows and stores header and list together. The fixture f
 * gives a test its own start, and dialogs::seam keeps the messages shown and the answers prepared
 * for them. Slots ending in _data feed the slot of the same name.
 */
#include "common/record_editing.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "session_fixture.h"
#include "settings/custom_kind_settings_form.h"
#include "settings/window_registration.h"
#include "ui_driver.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace vellidor;
using settings::CustomKindSettingsForm;
using test::click;
using test::click_cell;
using test::type_cell;

namespace {

// Window names; the header and list tables behind them have names of their own, given by the two
// functions that follow.
const QString kBiochemistry = QStringLiteral("SH_ZdY_jY_XMSZ");
const QString kImmunology = QStringLiteral("MY_ZDy_jY_XMSZ");
const QString kOrganisms = QStringLiteral("Vs_QtYm_XmSz");

// A name that is neither of the first two falls through to the organisms' table, so a misspelt
// window name would quietly use that one.
QString header_table(const QString& window) {
    if (window == kBiochemistry) return QStringLiteral("SH_ZdY_XMSZ_H");
    if (window == kImmunology) return QStringLiteral("MY_Zdy_XmSZ_H");
    return QStringLiteral("Vs_QTym_xmSZ_H");
}

// Has to stay in step with header_table: the two together name the pair of tables joined by xmbh.
QString list_table(const QString& window) {
    if (window == kBiochemistry) return QStringLiteral("SH_ZdY_XMSZ_B");
    if (window == kImmunology) return QStringLiteral("MY_Zdy_XmSZ_B");
    return QStringLiteral("Vs_QTym_xmSZ");
}

// The name column of each window's list: items, or antibiotics.
QString name_field(const QString& window) { return window == kOrganisms ? QStringLiteral("kss") : QStringLiteral("jyxm"); }

}  // namespace

// The windows of user-defined kinds: codes, the rows of the current kind, 确认 as one unit with
// renumbering, range basis and clean-up, 取消 and 删除, the antibiotic pick of the organism kinds.
class TestCustomKindSettingsForm : public QObject {
    Q_OBJECT

    test::SessionFixture f;

    // Without a name the kind is called by its code, and the title is built from the code, so a
    // test can tell which kind a box is showing.
    void add_kind(const QString& window, const QString& code, const QString& name = {}) {
        f.exec(QString("INSERT INTO %1 (xmbh, xmmc, btmc) VALUES (?, ?, ?)").arg(header_table(window)),
               {code, name.isEmpty() ? code : name, QString("title of %1").arg(code)});
    }
    // The code and the number are QVariants so that a test can store a row with no kind at all.
    // The field for the name differs by window and is filled in from name_field.
    void add_row(const QString& window, const QVariant& code, const QVariant& xc, const QString& name) {
        f.exec(QString("INSERT INTO %1 (xmbh, xc, %2) VALUES (?, ?, ?)").arg(list_table(window), name_field(window)),
               {code, xc, name});
    }
    // "xc:name" of a kind's rows as stored, in 项次 order.
    QStringList rows(const QString& window, const QString& code) {
        // The number and the name come back as one text, so a single comparison covers content,
        // numbering and order. Sorting by name as well keeps rows with equal numbers in a fixed
        // order.
        return f.column(QString("SELECT xc || ':' || %2 FROM %1 WHERE xmbh = ? ORDER BY xc, %2")
                            .arg(list_table(window), name_field(window)),
                        {code});
    }
    // Sorted by xmbh as text, so XM10000 would come before XM9999.
    QStringList kinds(const QString& window) {
        return f.column(QString("SELECT xmbh FROM %1 ORDER BY xmbh").arg(header_table(window)));
    }
    static int col(CustomKindSettingsForm* w, const QString& field) { return w->grid()->column_of_field(field); }
    // Box 0 holds the kind's code, 1 the title and 2 the name; the organisms window adds 3 for the
    // fee and 4 for jm.
    static QLineEdit* box(CustomKindSettingsForm* w, int index) {
        return test::find<QLineEdit>(w, QString("Text1_%1").arg(index));
    }

private slots:
    void initTestCase() { settings::register_settings_windows(); }
    // Runs before each data row as well, so the windows in a data table do not see one another's
    // kinds.
    void init() { f.start(); }
    void cleanup() { f.finish(); }

    // The last heading in each list belongs to the column with the kind's code. It is hidden in
    // the grid but still counted by the model, so it has to be listed here.
    void every_window_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name_label");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("biochemistry") << kBiochemistry << "生化＿自定义检验项目" << "检验项目种类:"
                                      << QString("项次 项目 符号 单位 价格 初值 终值 女初 女终 老年初 老年终 儿童初 "
                                                 "儿童终 项目种类")
                                             .split(' ');
        QTest::newRow("immunology") << kImmunology << "免疫_自定义检验项目设置" << "检验项目类别:"
                                    << QString("项次 项目 符号 项目编号 收费标准").split(' ');
        QTest::newRow("other organisms") << kOrganisms << "微生物_其它菌类鉴定及药敏设置" << "检验项目:"
                                         << QString("项次 抗生素名称 抗生素种类 判定点Ｒ 判定点S 项目编号").split(' ');
    }
    // Shows that opening and navigation go by sorted order and keep the grid tied to the header:
    // the grid has two rows for the first kind, one for the second, and two again after going
    // back.
    void every_window() {
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QString, name_label);
        QFETCH(QStringList, columns);
        // Kinds and rows are stored back to front on purpose; a window showing them in the order
        // of storing would start with second and with b.
        add_kind(window, "XM0002", "second");
        add_kind(window, "XM0001", "first");
        add_row(window, "XM0001", 2, "b");
        add_row(window, "XM0001", 1, "a");
        add_row(window, "XM0002", 1, "c");
        auto* w = test::open<CustomKindSettingsForm>(window);
        QCOMPARE(w->objectName(), window);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->grid()->objectName(), QString("TDBGrid1"));
        auto* model = w->grid()->view()->model();
        QStringList shown;
        for (int c = 0; c < model->columnCount(); ++c) shown << model->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(shown, columns);
        QVERIFY(w->grid()->view()->isColumnHidden(col(w, "xmbh")));
        // Labels name their boxes.
        QList<QLabel*> labels = w->findChildren<QLabel*>();
        // The label is found by its text, and its buddy must be the name box. If no label has that
        // text the flag stays false, so a missing label fails too.
        bool labelled = false;
        for (QLabel* l : labels)
            if (l->text() == name_label) labelled = l->buddy() == box(w, 2);
        QVERIFY(labelled);

        // The first kind by code, its rows in 项次 order; the navigation reloads them.
        QCOMPARE(box(w, 2)->text(), QString("first"));
        QCOMPARE(box(w, 1)->text(), QString("title of XM0001"));
        QCOMPARE(test::row_count(w->grid()), 2);  // no new-row line in view mode
        QCOMPARE(test::cell_text(w->grid(), 0, col(w, name_field(window))), QString("a"));
        click(w, "cmdnext_1");
        QCOMPARE(box(w, 2)->text(), QString("second"));
        QCOMPARE(test::row_count(w->grid()), 1);
        click(w, "cmdqd_0");
        QCOMPARE(test::row_count(w->grid()), 2);
        QVERIFY(dialogs::seam::shown().isEmpty());
    }

    // The next code is the last one in text order plus one, moved on while it is already in use by
    // a kind or by rows left behind.
    void new_kind_codes_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("stored");    // codes of the kinds stored before
        QTest::addColumn<QStringList>("leftovers"); // codes of rows whose kind is gone
        QTest::addColumn<QString>("code");
        for (const QString& window : {kBiochemistry, kImmunology, kOrganisms}) {
            QTest::addRow("%s: empty table", qPrintable(window)) << window << QStringList{} << QStringList{} << "XM0001";
            QTest::addRow("%s: after XM0009", qPrintable(window))
                << window << QStringList{"XM0001", "XM0009"} << QStringList{} << "XM0010";
        }
        // XM0012 was stored first, but it is the last in text order, so the count goes on from 12
        // and not from 3.
        QTest::newRow("the last code in text order") << kBiochemistry << QStringList{"XM0012", "XM0003"} << QStringList{}
                                                     << "XM0013";
        // In text order XM9999 comes after XM10000, since 9 sorts behind 1. Counting on gives
        // XM10000, which is taken, and so XM10001.
        QTest::newRow("after XM9999, past the codes in use") << kBiochemistry << QStringList{"XM9999", "XM10000"}
                                                             << QStringList{} << "XM10001";
        // The only kind is XM0001, but a row still carries XM0002. Giving that code to a new kind
        // would hand it the stray row, so the next one is taken.
        QTest::newRow("a code still on leftover rows is passed over")
            << kImmunology << QStringList{"XM0001"} << QStringList{"XM0002"} << "XM0003";
    }
    // Expects the code in the box as soon as the kind is begun, and the same code in the table
    // after 确认.
    void new_kind_codes() {
        QFETCH(QString, window);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, leftovers);
        QFETCH(QString, code);
        for (const QString& c : stored) add_kind(window, c);
        for (const QString& c : leftovers) add_row(window, c, 1, "left over");
        auto* w = test::open<CustomKindSettingsForm>(window);
        click(w, "Cmdadd");
        QVERIFY(w->findChild<RecordEditor*>()->adding());
        QCOMPARE(box(w, 0)->text(), code);
        // In the case with leftover rows this also shows that the new kind did not pick one of
        // them up.
        QCOMPARE(test::row_count(w->grid()), 1);  // only the new-row line: no rows of another kind
        test::type(box(w, 2), "new kind");
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(f.scalar(QString("SELECT xmbh FROM %1 WHERE xmmc = 'new kind'").arg(header_table(window))), code);
        QVERIFY(dialogs::seam::shown().isEmpty());
    }

    // Each window counts in its own table: XM0005 among the biochemistry kinds leaves immunology
    // starting at XM0001, while biochemistry goes on to XM0006.
    void the_two_custom_kind_tables_are_numbered_apart() {
        add_kind(kBiochemistry, "XM0005");
        auto* w = test::open<CustomKindSettingsForm>(kImmunology);
        click(w, "Cmdadd");
        QCOMPARE(box(w, 0)->text(), QString("XM0001"));
        click(w, "CmdOK");
        auto* b = test::open<CustomKindSettingsForm>(kBiochemistry);
        click(b, "Cmdadd");
        QCOMPARE(box(b, 0)->text(), QString("XM0006"));
        click(b, "CmdOK");
        QCOMPARE(kinds(kImmunology), QStringList{"XM0001"});
        QCOMPARE(kinds(kBiochemistry), QStringList({"XM0005", "XM0006"}));
    }

    // Another workstation stored a kind under the same code meanwhile: the new kind and its rows
    // take the next free code instead of joining that kind.
    void a_code_taken_since_add_gives_way() {
        // Adding reserves nothing in the database; the code XM0001 stands in the window alone
        // until 确认. That is the gap in which the other kind gets in.
        auto* w = test::open<CustomKindSettingsForm>(kImmunology);
        click(w, "Cmdadd");
        type_cell(w->grid(), 0, col(w, "jyxm"), "HIV");
        // Stored through the fixture after the window has chosen its code, in place of the other
        // workstation.
        add_kind(kImmunology, "XM0001", "theirs");
        click(w, "CmdOK");
        QCOMPARE(kinds(kImmunology), QStringList({"XM0001", "XM0002"}));
        // The row was typed while the window still held XM0001; it has to be stored under the new
        // code with its kind, and the other kind must stay without rows.
        QCOMPARE(rows(kImmunology, "XM0002"), QStringList{"1:HIV"});
        QCOMPARE(rows(kImmunology, "XM0001"), QStringList{});
        QCOMPARE(box(w, 0)->text(), QString("XM0002"));
    }

    // Every row typed while a kind is open belongs to it, whichever cell was typed first; 确认
    // numbers them 1..N in list order and removes rows that belong to no kind.
    void confirm_ties_numbers_and_cleans_up_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("biochemistry") << kBiochemistry;
        QTest::newRow("immunology") << kImmunology;
        QTest::newRow("other organisms") << kOrganisms;
    }
    // Starts from the numbers 3, 7 and 10, adds two rows and expects 1 to 5 without gaps. The 10
    // matters for the order: compared as text it would come before the 3.
    void confirm_ties_numbers_and_cleans_up() {
        QFETCH(QString, window);
        add_kind(window, "XM0001");
        add_row(window, "XM0001", 3, "three");
        add_row(window, "XM0001", 7, "seven");
        add_row(window, "XM0001", 10, "ten");
        // Two forms of belonging to no kind, no value and an empty text; both rows have to go on
        // 确认.
        add_row(window, QVariant(), 1, "no kind");
        add_row(window, "", 2, "empty kind");
        auto* w = test::open<CustomKindSettingsForm>(window);
        click(w, "Cmdedit");
        const int name = col(w, name_field(window));
        // The three stored rows take the indexes 0 to 2, so 3 is the new-row line; once it is
        // typed into, the next new-row line is 4.
        type_cell(w->grid(), 3, name, "late number");  // 项次 typed later, after another row
        type_cell(w->grid(), 4, name, "no number");    // 项次 never typed
        // Typing 99 does not keep the number: the row stands fourth in the list and is stored as
        // 4.
        type_cell(w->grid(), 3, col(w, "xc"), "99");
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(rows(window, "XM0001"),
                 QStringList({"1:three", "2:seven", "3:ten", "4:late number", "5:no number"}));
        QCOMPARE(f.count_rows(list_table(window)), 5);  // the rows of no kind are gone
        QCOMPARE(test::row_count(w->grid()), 5);
        QVERIFY(dialogs::seam::shown().isEmpty());
    }

    // A new kind is stored with its boxes and rows in one confirm, and the rows of the kind
    // already there keep their code and number.
    void new_kind_rows_are_stored_with_it() {
        add_kind(kBiochemistry, "XM0001");
        add_row(kBiochemistry, "XM0001", 1, "kept");
        auto* w = test::open<CustomKindSettingsForm>(kBiochemistry);
        click(w, "Cmdadd");
        test::type(box(w, 1), "肝纤四项报告");
        test::type(box(w, 2), "肝纤四项");
        // Starts with the symbol instead of the name, since a row must be tied to its kind
        // whichever cell is filled first.
        type_cell(w->grid(), 0, col(w, "bsfh"), "HA");
        type_cell(w->grid(), 0, col(w, "jyxm"), "透明质酸");
        type_cell(w->grid(), 0, col(w, "jydj"), "25");
        type_cell(w->grid(), 1, col(w, "jyxm"), "层粘连蛋白");
        click(w, "CmdOK");
        QCOMPARE(f.column("SELECT xmbh || ' ' || xmmc || ' ' || btmc FROM SH_ZdY_XMSZ_H ORDER BY xmbh"),
                 QStringList({"XM0001 XM0001 title of XM0001", "XM0002 肝纤四项 肝纤四项报告"}));
        QCOMPARE(rows(kBiochemistry, "XM0002"), QStringList({"1:透明质酸", "2:层粘连蛋白"}));
        QCOMPARE(f.scalar("SELECT jydj FROM SH_ZdY_XMSZ_B WHERE jyxm = '透明质酸'"), QString("25"));
        QCOMPARE(rows(kBiochemistry, "XM0001"), QStringList{"1:kept"});
        // The window stays on the new kind after storing it, although XM0001 would be the first by
        // code.
        QCOMPARE(box(w, 2)->text(), QString("肝纤四项"));
    }

    void confirm_sets_the_range_basis_data() {
        // The bounds come in pairs, start then end: normal at 0 and 1, woman at 2 and 3, oldman at
        // 4 and 5, child at 6 and 7. A pair counts when both ends are filled, and the last pair
        // that counts decides the basis.
        QTest::addColumn<QStringList>("bounds");  // the eight bounds; "~" no value
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("basis");
        QTest::newRow("normal only") << QStringList{"1", "2"} << "" << "正常";
        // The pairs at 0 and 6 are both filled; the child pair comes later and decides.
        QTest::newRow("normal and child: the last filled") << QStringList{"1", "2", "", "", "", "", "3", "4"} << ""
                                                           << "儿童";
        QTest::newRow("all four") << QStringList{"1", "2", "1", "2", "1", "2", "1", "2"} << "" << "儿童";
        QTest::newRow("female pair") << QStringList{"", "", "1", "2"} << "正常" << "女值";
        // The normal pair has 1 and a blank and drops out, which leaves the oldman pair 5 and 6.
        QTest::newRow("one end blank does not count") << QStringList{"1", " ", "", "", "5", "6"} << "" << "老年";
        // No pair is complete here, so the basis stored before is kept, as it is when nothing is
        // filled in at all.
        QTest::newRow("one end missing does not count") << QStringList{"1", "~"} << "儿童" << "儿童";
        QTest::newRow("nothing filled keeps the basis") << QStringList{} << "女值" << "女值";
    }
    // Stores one row, then begins and confirms an edit without typing anything. The basis is
    // worked out on 确认 for stored rows too, not just for cells changed in the window.
    void confirm_sets_the_range_basis() {
        QFETCH(QStringList, bounds);
        QFETCH(QString, before);
        QFETCH(QString, basis);
        add_kind(kBiochemistry, "XM0001");
        QVariantList values{"XM0001", 1, "item", before};
        // Going past the end of a shorter list, value(i) gives an empty string, so missing bounds
        // are stored as empty text; the tilde becomes an invalid QVariant and is stored as NULL.
        for (int i = 0; i < 8; ++i) values << (bounds.value(i) == "~" ? QVariant() : QVariant(bounds.value(i)));
        // The column order here gives the bounds their meaning and must follow the pairs of the
        // data table: four leading values and eight bounds fill the twelve placeholders.
        f.exec("INSERT INTO SH_ZdY_XMSZ_B (xmbh, xc, jyxm, ts_yj, zc_st, zc_en, woman_st, woman_en, oldman_st, "
               "oldman_en, child_st, child_en) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
               values);
        auto* w = test::open<CustomKindSettingsForm>(kBiochemistry);
        click(w, "Cmdedit");
        click(w, "CmdOK");
        QCOMPARE(f.scalar("SELECT ts_yj FROM SH_ZdY_XMSZ_B"), basis);
    }

    // The same rule for a range typed into a new row: 0 and 40 fill the normal pair. The 0 counts
    // as a filled bound, not as a missing one.
    void a_typed_range_sets_the_basis() {
        add_kind(kBiochemistry, "XM0001");
        auto* w = test::open<CustomKindSettingsForm>(kBiochemistry);
        click(w, "Cmdedit");
        type_cell(w->grid(), 0, col(w, "jyxm"), "ALT");
        type_cell(w->grid(), 0, col(w, "zc_st"), "0");
        type_cell(w->grid(), 0, col(w, "zc_en"), "40");
        click(w, "CmdOK");
        QCOMPARE(f.scalar("SELECT ts_yj FROM SH_ZdY_XMSZ_B WHERE jyxm = 'ALT'"), QString("正常"));
    }

    // 确认 has to go through on the immunology list too, numbering the typed row 1 and storing its
    // price of 30.
    void the_immunology_items_get_no_basis() {
        add_kind(kImmunology, "XM0001");
        auto* w = test::open<CustomKindSettingsForm>(kImmunology);
        click(w, "Cmdedit");
        type_cell(w->grid(), 0, col(w, "jyxm"), "HCV");
        type_cell(w->grid(), 0, col(w, "jydj"), "30");
        click(w, "CmdOK");
        QCOMPARE(rows(kImmunology, "XM0001"), QStringList{"1:HCV"});
        QCOMPARE(f.scalar("SELECT jydj FROM MY_Zdy_XmSZ_B"), QString("30"));
    }

    // The new kind would have been XM0003. After 取消 neither its header nor its two rows may be
    // found, while the row of XM0001 stays.
    void cancel_after_add_removes_the_new_kinds_rows() {
        add_kind(kBiochemistry, "XM0001", "first");
        add_kind(kBiochemistry, "XM0002", "last");
        add_row(kBiochemistry, "XM0001", 1, "kept");
        auto* w = test::open<CustomKindSettingsForm>(kBiochemistry);
        click(w, "Cmdadd");
        test::type(box(w, 2), "dropped");
        type_cell(w->grid(), 0, col(w, "jyxm"), "one");
        type_cell(w->grid(), 1, col(w, "jyxm"), "two");
        // Going back to the first row leaves the second one as well, so both typed rows have been
        // handed in by the time the edit is cancelled.
        click_cell(w->grid(), 0, col(w, "jyxm"));  // rows left behind
        click(w, "Cmdcancel");
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(kinds(kBiochemistry), QStringList({"XM0001", "XM0002"}));
        QCOMPARE(rows(kBiochemistry, "XM0003"), QStringList{});
        QCOMPARE(f.count_rows("SH_ZdY_XMSZ_B"), 1);
        // The list stays on the kind that was last before the new one was begun.
        QCOMPARE(box(w, 2)->text(), QString("last"));
        QCOMPARE(w->shown_code(), QString("XM0002"));
        // XM0002 has no rows; a count of one would mean that the grid was still showing those of
        // another kind.
        QCOMPARE(test::row_count(w->grid()), 0);
        QVERIFY(dialogs::seam::shown().isEmpty());
    }

    // Mixes a renamed kind, a changed row, a deleted row and an added one. 取消 has to bring back
    // the old name and both rows, in the window and in the tables.
    void cancel_after_edit_restores_the_kind_and_its_rows() {
        add_kind(kImmunology, "XM0001", "first");
        add_row(kImmunology, "XM0001", 1, "a");
        add_row(kImmunology, "XM0001", 2, "b");
        auto* w = test::open<CustomKindSettingsForm>(kImmunology);
        click(w, "Cmdedit");
        test::type(box(w, 2), "renamed");
        type_cell(w->grid(), 0, col(w, "jyxm"), "changed");
        click_cell(w->grid(), 1, col(w, "jyxm"));
        test::press(w->grid()->view(), Qt::Key_Delete);
        QCOMPARE(test::row_count(w->grid()), 2);  // one row and the new-row line
        // With row b deleted, index 1 is the new-row line, so this adds a row and does not change
        // an old one.
        type_cell(w->grid(), 1, col(w, "jyxm"), "added");
        click(w, "Cmdcancel");
        QCOMPARE(box(w, 2)->text(), QString("first"));
        QCOMPARE(f.scalar("SELECT xmmc FROM MY_Zdy_XmSZ_H"), QString("first"));
        QCOMPARE(rows(kImmunology, "XM0001"), QStringList({"1:a", "2:b"}));
        QCOMPARE(test::row_count(w->grid()), 2);
        QCOMPARE(test::cell_text(w->grid(), 1, col(w, "jyxm")), QString("b"));
    }

    // The key marks a row for removal during an edit, and the table follows on 确认. The grid count
    // goes from 3 to 4 with the new-row line, and to 3 again when r2 is gone.
    void the_delete_key_takes_a_row_out_on_confirm() {
        add_kind(kBiochemistry, "XM0001");
        for (int i = 1; i <= 3; ++i) add_row(kBiochemistry, "XM0001", i, QString("r%1").arg(i));
        auto* w = test::open<CustomKindSettingsForm>(kBiochemistry);
        // In view mode the key does nothing.
        click_cell(w->grid(), 1, col(w, "jyxm"));
        test::press(w->grid()->view(), Qt::Key_Delete);
        QCOMPARE(test::row_count(w->grid()), 3);
        click(w, "Cmdedit");
        click_cell(w->grid(), 1, col(w, "jyxm"));
        test::press(w->grid()->view(), Qt::Key_Delete);
        QCOMPARE(rows(kBiochemistry, "XM0001"), QStringList({"1:r1", "2:r2", "3:r3"}));  // not before 确认
        // On the new-row line, or in a cell being typed, it deletes no row.
        click_cell(w->grid(), test::row_count(w->grid()) - 1, col(w, "jyxm"));
        test::press(w->grid()->view(), Qt::Key_Delete);
        click_cell(w->grid(), 0, col(w, "bsfh"));
        // With an editor open, the key belongs to the text being typed. It is sent to the editor
        // itself, and the edit is then dropped so that the cell keeps its value.
        QVERIFY(test::edit_cell(w->grid()));
        test::press(w->grid()->view()->open_editor(), Qt::Key_Delete);
        w->grid()->cancel_edit();
        QCOMPARE(test::row_count(w->grid()), 3);
        click(w, "CmdOK");
        // r3 moves up from number 3 to 2, because 确认 numbers the remaining rows again.
        QCOMPARE(rows(kBiochemistry, "XM0001"), QStringList({"1:r1", "2:r3"}));
        QVERIFY(dialogs::seam::shown().isEmpty());
    }

    void delete_removes_the_kind_with_its_rows_data() {
        // Counted from 0, which makes it the number of clicks on the next button after opening: 1
        // leads to XM0002 and 2 to XM0003.
        QTest::addColumn<int>("current");      // the kind shown when 删除 is clicked
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("shown");  // the kind shown afterwards
        QTest::newRow("No") << 1 << false << QStringList({"XM0001", "XM0002", "XM0003"}) << "XM0002";
        QTest::newRow("a middle kind: the next is shown") << 1 << true << QStringList({"XM0001", "XM0003"}) << "XM0003";
        QTest::newRow("the last kind: the first is shown") << 2 << true << QStringList({"XM0001", "XM0002"}) << "XM0001";
    }
    // Every kind has one row named after its code, so the codes left in the list table must equal
    // the kinds left, and the first cell tells whose rows the grid has loaded.
    void delete_removes_the_kind_with_its_rows() {
        QFETCH(int, current);
        QFETCH(bool, yes);
        QFETCH(QStringList, left);
        QFETCH(QString, shown);
        for (int i = 1; i <= 3; ++i) {
            const QString code = QString("XM000%1").arg(i);
            add_kind(kOrganisms, code);
            add_row(kOrganisms, code, 1, "drug of " + code);
        }
        auto* w = test::open<CustomKindSettingsForm>(kOrganisms);
        for (int i = 0; i < current; ++i) click(w, "cmdnext_1");
        // The answer has to be set before the click, since the question is asked and answered
        // while the click is being handled.
        test::answer_next_message(yes ? dialogs::Answer::Yes : dialogs::Answer::No);
        click(w, "Cmddelete");
        QCOMPARE(test::last_message(), QString("是否真的删除当前记录 ？"));
        QCOMPARE(kinds(kOrganisms), left);
        QCOMPARE(f.column("SELECT xmbh FROM Vs_QTym_xmSZ ORDER BY xmbh"), left);
        QCOMPARE(w->shown_code(), shown);
        QCOMPARE(test::cell_text(w->grid(), 0, col(w, "kss")), "drug of " + shown);
    }

    // Deletes the one kind there is and then tries to delete and edit once more. Unlike 确认, 删除
    // takes the kind's own rows and leaves the row without a kind in place.
    void deleting_the_only_kind_leaves_an_empty_list() {
        add_kind(kImmunology, "XM0001");
        add_row(kImmunology, "XM0001", 1, "a");
        add_row(kImmunology, QVariant(), 1, "no kind");
        auto* w = test::open<CustomKindSettingsForm>(kImmunology);
        test::answer_next_message(dialogs::Answer::Yes);
        click(w, "Cmddelete");
        QCOMPARE(kinds(kImmunology), QStringList{});
        QCOMPARE(f.count_rows("MY_Zdy_XmSZ_B"), 1);  // rows of no kind are 确认's to remove
        QCOMPARE(box(w, 2)->text(), QString());
        QCOMPARE(test::row_count(w->grid()), 0);
        // With no kind there is nothing to delete or edit: each says so, and no question is asked.
        click(w, "Cmddelete");
        click(w, "Cmdedit");
        QVERIFY(!w->in_edit_mode());
        // Three messages in all: the question of the first deletion and the two notices. The loop
        // leaves the question out with mid(1).
        QCOMPARE(dialogs::seam::shown().size(), 3);
        for (const auto& said : dialogs::seam::shown().mid(1)) {
            QCOMPARE(said.text, QString("没有当前记录"));
            QCOMPARE(said.buttons, dialogs::Buttons::Ok);
        }
    }

    // The kind code is the window's: it cannot be typed, so no statement can be aimed at the rows
    // of other kinds through it, and a stored code holding a quote is a code like any other.
    void the_kind_code_cannot_be_typed_and_is_only_a_value() {
        // Pasted into a statement, this code would end the string early and make the condition
        // true for other kinds as well. Bound as a value it matches its own row alone.
        const QString odd = "XM' OR '1'='1";
        add_kind(kBiochemistry, odd);
        add_kind(kBiochemistry, "XM0001");
        add_row(kBiochemistry, odd, 1, "odd row");
        add_row(kBiochemistry, "XM0001", 1, "other kind");
        auto* w = test::open<CustomKindSettingsForm>(kBiochemistry);
        QLineEdit* code = box(w, 0);
        QVERIFY(code->isReadOnly());
        QCOMPARE(code->focusPolicy(), Qt::NoFocus);
        QVERIFY(!code->isVisible());
        QVERIFY(!code->accessibleName().isEmpty());
        // The quote sorts before the digits: the odd kind is the first.
        QCOMPARE(w->shown_code(), odd);
        QCOMPARE(test::cell_text(w->grid(), 0, col(w, "jyxm")), QString("odd row"));
        click(w, "Cmdedit");
        // The keys go to a read-only box and change nothing, so the kind keeps its code and the
        // rows their owner.
        test::type(code, "XM0001");
        QCOMPARE(code->text(), odd);
        // Up from the first box goes to the last box, never to the code.
        test::press(box(w, 1), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), box(w, 2));
        test::press(box(w, 2), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), box(w, 2));
        click(w, "CmdOK");
        test::answer_next_message(dialogs::Answer::Yes);
        click(w, "Cmddelete");
        QCOMPARE(kinds(kBiochemistry), QStringList{"XM0001"});
        // The row of XM0001 is still there, which shows that the deletion reached no further than
        // the odd code.
        QCOMPARE(f.column("SELECT jyxm FROM SH_ZdY_XMSZ_B"), QStringList{"other kind"});
    }

    // 确认 is one unit: when part of it fails nothing is stored, the user is told, and the window
    // stays in edit mode with what was typed, to be confirmed again.
    void a_failed_confirm_stores_nothing_and_stays_in_edit_mode() {
        add_kind(kBiochemistry, "XM0001");
        // SQLite refuses the name bad when the row is inserted. The row good comes before it in
        // the list, so whatever was written up to then has to be undone.
        f.exec("CREATE TRIGGER no_bad BEFORE INSERT ON SH_ZdY_XMSZ_B WHEN NEW.jyxm = 'bad' "
               "BEGIN SELECT RAISE(ABORT, 'row refused'); END");
        auto* w = test::open<CustomKindSettingsForm>(kBiochemistry);
        click(w, "Cmdadd");
        test::type(box(w, 2), "new kind");
        type_cell(w->grid(), 0, col(w, "jyxm"), "good");
        type_cell(w->grid(), 1, col(w, "jyxm"), "bad");
        click(w, "CmdOK");
        QCOMPARE(dialogs::seam::shown().size(), 1);
        QVERIFY(test::last_message().contains("row refused"));
        QVERIFY(w->in_edit_mode());
        // Still adding, not merely editing: the next confirm must store a new kind, whose header
        // was undone together with the rows.
        QVERIFY(w->findChild<RecordEditor*>()->adding());
        QCOMPARE(kinds(kBiochemistry), QStringList{"XM0001"});
        QCOMPARE(f.count_rows("SH_ZdY_XMSZ_B"), 0);
        QCOMPARE(box(w, 2)->text(), QString("new kind"));
        // Index 1 still holds the refused row; retyping its name is enough, and the row good need
        // not be entered again.
        type_cell(w->grid(), 1, col(w, "jyxm"), "better");
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(kinds(kBiochemistry), QStringList({"XM0001", "XM0002"}));
        QCOMPARE(rows(kBiochemistry, "XM0002"), QStringList({"1:good", "2:better"}));
        // Still the one message from the failed attempt: the second confirm adds none.
        QCOMPARE(dialogs::seam::shown().size(), 1);
    }

    void confirm_with_no_rows_is_no_error_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("biochemistry") << kBiochemistry;
        QTest::newRow("immunology") << kImmunology;
        QTest::newRow("other organisms") << kOrganisms;
    }
    // Covers both ways of having no rows: a new kind confirmed without any, then the same kind
    // edited and confirmed unchanged.
    void confirm_with_no_rows_is_no_error() {
        QFETCH(QString, window);
        auto* w = test::open<CustomKindSettingsForm>(window);
        click(w, "Cmdedit");  // no kind: nothing to edit, and it says so
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(test::last_message(), QString("没有当前记录"));
        // Removes the notice just compared, so that the empty list at the end speaks for the two
        // confirms alone.
        dialogs::seam::clear();
        click(w, "Cmdadd");
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(kinds(window), QStringList{"XM0001"});
        click(w, "Cmdedit");
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        QVERIFY(dialogs::seam::shown().isEmpty());
    }

    // The next button is disabled here, since moving on would change the kind whose rows are being
    // edited. 取消 drops the new kind, and the window can then be closed.
    void close_is_refused_while_editing() {
        auto* w = test::open<CustomKindSettingsForm>(kImmunology);
        click(w, "Cmdadd");
        QVERIFY(!test::find<QPushButton>(w, "Cmdreturn")->isEnabled());
        QVERIFY(!test::find<QPushButton>(w, "cmdnext_1")->isEnabled());
        QVERIFY(!w->close());
        click(w, "Cmdcancel");
        QVERIFY(w->close());
        QCOMPARE(kinds(kImmunology), QStringList{});
    }

    // ---- Other organisms

    void a_new_organism_kind_shows_its_defaults() {
        // The defaults are filled in when a kind is begun; box 4 starts empty. Boxes typed into
        // are stored with the new text, the others with their defaults.
        auto* w = test::open<CustomKindSettingsForm>(kOrganisms);
        click(w, "Cmdadd");
        QCOMPARE(box(w, 0)->text(), QString("XM0001"));
        QCOMPARE(box(w, 1)->text(), QString("细菌鉴定及药敏报告单"));
        QCOMPARE(box(w, 2)->text(), QString("其它菌类鉴定及药敏"));
        QCOMPARE(box(w, 3)->text(), QString("0"));
        QCOMPARE(box(w, 4)->text(), QString());
        // Up and Down walk the boxes by index.
        test::press(box(w, 1), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), box(w, 2));
        test::press(box(w, 3), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), box(w, 4));
        test::type(box(w, 4), "铜绿假单胞菌");
        // The blanks around the number are accepted and dropped: 45.5 is stored, as a real and not
        // as text.
        test::type(box(w, 3), " 45.5 ");
        click(w, "CmdOK");
        QCOMPARE(f.column("SELECT xmbh || '|' || btmc || '|' || xmmc || '|' || sfbz || '|' || jm FROM Vs_QTym_xmSZ_H"),
                 QStringList{"XM0001|细菌鉴定及药敏报告单|其它菌类鉴定及药敏|45.5|铜绿假单胞菌"});
        QCOMPARE(f.scalar("SELECT typeof(sfbz) FROM Vs_QTym_xmSZ_H"), QString("real"));
    }

    // Text in the fee box stops the confirm before the kind is stored and puts the focus on that
    // box. An empty fee is allowed and is stored as NULL, not as 0.
    void a_fee_that_is_no_number_is_refused() {
        auto* w = test::open<CustomKindSettingsForm>(kOrganisms);
        click(w, "Cmdadd");
        test::type(box(w, 3), "十元");
        click(w, "CmdOK");
        QCOMPARE(test::last_message(), QString("收费标准只能填数字，请重新输入！"));
        QVERIFY(w->in_edit_mode());
        QCOMPARE(QApplication::focusWidget(), box(w, 3));
        QCOMPARE(kinds(kOrganisms), QStringList{});
        test::type(box(w, 3), "");
        click(w, "CmdOK");
        QVERIFY(!w->in_edit_mode());
        QCOMPARE(f.scalar("SELECT sfbz IS NULL FROM Vs_QTym_xmSZ_H"), QString("1"));
    }

    // An empty class and a missing one are both left out. Of the other three, A类 comes first with
    // 甲 (number 2) before 丙 (number 5), then B类 with 乙, although 乙 has the lowest number.
    void the_pick_list_offers_classed_antibiotics_in_class_order() {
        f.exec("INSERT INTO VS_KSS_XMSZ (xc, ksszl, kss) VALUES (1, 'B类', '乙'), (2, 'A类', '甲'), (3, '', '无类'), "
               "(4, NULL, '空类'), (5, 'A类', '丙')");
        auto* w = test::open<CustomKindSettingsForm>(kOrganisms);
        db::Recordset& list = w->findChild<DataControl*>("Ado_XMcX")->recordset();
        QStringList offered;
        for (int r = 0; r < list.record_count(); ++r) offered << list.value_at(r, list.field_index("kss")).toString();
        QCOMPARE(offered, QStringList({"甲", "丙", "乙"}));
    }

    // The class is filled when the name changes and is otherwise the user's: 自定类 stays until
    // another antibiotic is typed, and then 大环内酯类 replaces it.
    void the_class_can_be_overwritten_and_is_filled_again_by_a_new_name() {
        f.exec("INSERT INTO VS_KSS_XMSZ (xc, ksszl, kss) VALUES (1, '氨基糖苷类', '庆大霉素'), (2, '大环内酯类', '红霉素')");
        // Without a kind there would be nothing to edit, and Cmdedit would be refused.
        add_kind(kOrganisms, "XM0001");
        auto* w = test::open<CustomKindSettingsForm>(kOrganisms);
        click(w, "Cmdedit");
        type_cell(w->grid(), 0, col(w, "kss"), "庆大霉素");
        type_cell(w->grid(), 0, col(w, "ksszl"), "自定类");
        QCOMPARE(w->grid()->text(col(w, "ksszl")), QString("自定类"));
        type_cell(w->grid(), 0, col(w, "kss"), "红霉素");
        QCOMPARE(w->grid()->text(col(w, "ksszl")), QString("大环内酯类"));
        click(w, "CmdOK");
        QCOMPARE(f.column("SELECT xmbh || ' ' || xc || ' ' || kss || ' ' || ksszl FROM Vs_QTym_xmSZ"),
                 QStringList{"XM0001 1 红霉素 大环内酯类"});
    }
};

// Supplies main with a QApplication, as the widgets need one. The moc output is included after the
// class because the class is declared in this source file.
QTEST_MAIN(TestCustomKindSettingsForm)
#include "tst_custom_kind_settings_form.moc"

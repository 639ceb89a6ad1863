/*
 * Works the material editor's window and compares its boxes, its list and its messages with the
 * rows of SYS_CLSZ. A list entry is the material's name followed directly by its code, and a click
 * on it looks the row up by the entry's last six characters. Rows a test needs are stored before
 * open, which fills the list and shows the first row. Adding proposes a code from the last row,
 * and after a save or a deletion the window stands on the last row.
 */
#include "editor_test_util.h"
#include "reference/reference_data_editor.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using namespace vellidor;
using namespace vellidor::reference;
using namespace vellidor::test;
namespace seam = vellidor::dialogs::seam;

class TstMaterialEditor : public ReferenceEditorFixture<ReferenceEditor::Material> {
    Q_OBJECT
    QListWidget* list() { return find<QListWidget>(w_, "List1"); }
    // Gives the list's texts from top to bottom, so the comparisons cover the order as well as the
    // entries.
    QStringList entries() {
        QStringList out;
        for (int i = 0; i < list()->count(); ++i) out << list()->item(i)->text();
        return out;
    }
    // Takes QVariant so that a test can store NULL, with an empty QVariant(), as well as an empty
    // text; the list treats the two differently.
    static void add_material(const QVariant& code, const QVariant& name) {
        session::conn().exec("INSERT INTO SYS_CLSZ (clbh, clmc) VALUES (?, ?)", {code, name});
    }

private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    void opens_with_list_and_traditional_captions() {
        add_material("CL0001", "血清");
        add_material("CL0002", QVariant());  // no name: no entry
        add_material("CL0003", "");          // empty name: the code alone
        open();
        QCOMPARE(w_->windowTitle(), QString("送检材料_选项登记"));
        QCOMPARE(entries(), (QStringList{"血清CL0001", "CL0003"}));
        QCOMPARE(box(w_, 0)->text(), QString("CL0001"));
        const QStringList names{"cmdqd_0", "cmdxq", "cmdnext_1", "cmdmd", "Cmdadd",
                                "Cmddelete", "Cmdedit", "CmdOK", "Cmdcancel", "Cmdreturn"};
        // Matched with names by position: the caption at index i belongs to the button at index i,
        // so both lists must change together.
        const QStringList captions{"前端", "向前", "向後", "末端", "添加", "刪除", "修改", "確認", "取消", "返回"};
        for (int i = 0; i < names.size(); ++i) {
            auto* button = find<QAbstractButton>(w_, names[i]);
            QCOMPARE(button->text(), captions[i]);
            QCOMPARE(button->font().families().value(0), QString("MingLiU"));
        }
        // The buttons' font must not spread to the text boxes.
        QCOMPARE(box(w_, 0)->font().families().value(0), QString("宋体"));
    }

    void add_proposes_code_from_last_row_data() {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("empty table") << QStringList{} << "CL0001";
        // 9 + 1 gives 10, padded to four digits: CL0010.
        QTest::newRow("after CL0009") << QStringList{"CL0009"} << "CL0010";
        QTest::newRow("after CL0999") << QStringList{"CL0999"} << "CL1000";
        // 9999 + 1 needs a fifth digit, and the code grows to seven characters instead of starting
        // over at CL0000.
        QTest::newRow("after CL9999") << QStringList{"CL9999"} << "CL10000";
        // The rows are stored in this order, so CL0003 is the last one and 3 + 1 gives CL0004,
        // even though CL0007 exists.
        QTest::newRow("last row, not highest") << QStringList{"CL0007", "CL0003"} << "CL0004";
        // With no number to count on from, the proposal is the same as for an empty table.
        QTest::newRow("no digits") << QStringList{"CLABCD"} << "CL0001";
    }
    void add_proposes_code_from_last_row() {
        QFETCH(QStringList, codes);
        QFETCH(QString, proposed);
        for (const QString& c : codes) add_material(c, "材料" + c);
        open();
        click(w_, "Cmdadd");
        QVERIFY(editing());
        QCOMPARE(box(w_, 0)->text(), proposed);
        QCOMPARE(box(w_, 1)->text(), QString());
    }

    void two_adds_get_consecutive_codes() {
        open();
        for (const QString& name : {QString("血清"), QString("尿液")}) {
            // The second round has CL0001 as its last row and so is proposed CL0002; the test
            // types names only.
            click(w_, "Cmdadd");
            type(box(w_, 1), name);
            click(w_, "CmdOK");
            QVERIFY(!editing());
        }
        QCOMPARE(entries(), (QStringList{"血清CL0001", "尿液CL0002"}));
        QCOMPARE(box(w_, 0)->text(), QString("CL0002"));  // the last row is shown after a save
    }

    void confirm_checks_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");  // refused: the box the message is about; saved (-1): 添加
        QTest::newRow("no code") << "" << "血清" << "编号不能为空" << 0;
        QTest::newRow("no name") << "CL0001" << "" << "材料名称不能为空" << 1;
        QTest::newRow("neither") << "" << "" << "编号不能为空" << 0;
        // Blanks pass as a name and are kept: the list then shows "  CL0001".
        QTest::newRow("blank name passes") << "CL0001" << "  " << QString() << -1;
    }
    void confirm_checks() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(int, focus);
        open();
        click(w_, "Cmdadd");
        // Replaces the proposed code. On the empty table that is CL0001, so typing the empty text
        // is what makes the rows without a code possible.
        type(box(w_, 0), code);
        type(box(w_, 1), name);
        // Starts from the name box, so a refusal over the code has to move the focus to box 0
        // itself.
        box(w_, 1)->setFocus();
        click(w_, "CmdOK");
        QCOMPARE(w_->focusWidget(), focus < 0 ? static_cast<QWidget*>(find<QAbstractButton>(w_, "Cmdadd")) : box(w_, focus));
        if (message.isEmpty()) {
            QCOMPARE(seam::shown().size(), 0);
            QCOMPARE(entries(), QStringList{"  CL0001"});
            return;
        }
        QCOMPARE(seam::shown().size(), 1);
        QCOMPARE(seam::shown().first().text, message);
        QCOMPARE(seam::shown().first().icon, dialogs::Icon::Critical);
        QVERIFY(editing());
        QCOMPARE(count_rows("SYS_CLSZ"), 0);
    }

    void delete_asks_first() {
        add_material("CL0001", "血清");
        add_material("CL0002", "尿液");
        add_material("CL0003", "痰");
        open();
        // The answer has to be set before the click, because the question comes up while the click
        // is being handled.
        answer_next_message(dialogs::Answer::No);
        click(w_, "Cmddelete");
        QCOMPARE(last_message(), QString("是否真的删除当前记录?"));
        QCOMPARE(seam::shown().last().icon, dialogs::Icon::Critical);
        QCOMPARE(seam::shown().last().buttons, dialogs::Buttons::YesNo);
        // No keeps all three rows, so the second click asks about the same row, CL0001, again.
        QCOMPARE(count_rows("SYS_CLSZ"), 3);
        answer_next_message(dialogs::Answer::Yes);
        click(w_, "Cmddelete");
        QCOMPARE(count_rows("SYS_CLSZ"), 2);
        QCOMPARE(entries(), (QStringList{"尿液CL0002", "痰CL0003"}));
        QCOMPARE(box(w_, 1)->text(), QString("痰"));  // the last row
    }

    void list_click_finds_or_reports() {
        add_material("CL0001", "血清");
        add_material("CL0002", "尿液");
        add_material("CL10000", "粪便");
        open();
        click_item(list(), "尿液CL0002");
        QCOMPARE(box(w_, 1)->text(), QString("尿液"));
        QCOMPARE(seam::shown().size(), 0);
        // A seven-character code cannot be found by its entry's last six characters.
        click_item(list(), "粪便CL10000");
        QCOMPARE(last_message(), QString("没有找到相应记录。"));
        QCOMPARE(seam::shown().last().icon, dialogs::Icon::Information);
        QCOMPARE(box(w_, 1)->text(), QString("血清"));
    }
};

QTEST_MAIN(TstMaterialEditor)
#include "tst_material_editor.moc"

#include "editor_test_util.h"
#include "platform/windows/button_keys.h"
#include "reference/reference_data_editor.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>

using namespace vellidor;
using namespace vellidor::reference;
using namespace vellidor::test;
namespace seam = vellidor::dialogs::seam;

Q_DECLARE_METATYPE(vellidor::reference::ReferenceEditor)

// What every member of the reference editor family does with a move while a row is added or
// edited (a click in its tree or list, a navigation button), and where 添加 puts the cursor.
class TstReferenceMoves : public EditorFixture<ReferenceDataEditor> {
    Q_OBJECT

    ReferenceDataEditor* open(ReferenceEditor member) { return EditorFixture::open(reference_editor_config(member)); }

    // "i:text" puts text into Text(i), as the user types it.
    void type_boxes(const QStringList& typed) {
        for (const QString& entry : typed) {
            const int colon = entry.indexOf(':');
            type(box(w_, entry.left(colon).toInt()), entry.mid(colon + 1));
        }
    }
    QStringList boxes() const {
        QStringList texts;
        for (int i = 0; i < w_->config().boxes.size(); ++i) texts << box(w_, i)->text();
        return texts;
    }
    // "tree:node", "list:entry", or the name of a navigation button.
    void go(const QString& how) {
        if (how.startsWith("tree:")) click_item(find<QTreeWidget>(w_, "TreeView1"), how.mid(5));
        else if (how.startsWith("list:")) click_item(find<QListWidget>(w_, "List1"), how.mid(5));
        else click(w_, how);
    }
    // The text of the current node or entry of the window's tree or list; empty when none is.
    QString selection() const {
        if (auto* tree = w_->findChild<QTreeWidget*>("TreeView1"))
            return tree->currentItem() && tree->currentItem()->isSelected() ? tree->currentItem()->text(0) : QString();
        if (auto* list = w_->findChild<QListWidget*>("List1"))
            return list->currentItem() && list->currentItem()->isSelected() ? list->currentItem()->text() : QString();
        return {};
    }

private slots:
    void init() {
        start();
        add_departments_with_staff();
        auto& c = session::conn();
        c.exec("INSERT INTO sys_sjys (bmmc, ysbh, ysmc, bmbh) VALUES "
               "('内科', 'D0001', '周医生', 'B0001'), ('检验科', 'D0002', '吴医生', 'B0002')");
        c.exec("INSERT INTO SYS_CLSZ (clbh, clmc) VALUES ('CL0001', '血清'), ('CL0002', '尿液')");
        c.exec("INSERT INTO sys_gsmc (yymc, jybm) VALUES ('一院', '检验科')");
    }
    void cleanup() { finish(); }

    // A half-typed row and a move: 确认's checks run first, their message shows, and the move
    // does not happen: nothing is stored, the boxes keep what was typed, the window still edits,
    // and the tree or list points again at the row being edited (a new row has no node).
    void a_move_is_refused_by_the_checks_data() {
        QTest::addColumn<ReferenceEditor>("member");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("before");  // a row to go to before 添加 or 编辑, if any
        QTest::addColumn<QString>("start");   // Cmdadd or Cmdedit
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("move");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("selected");  // the current node or entry afterwards ("-": not looked at)
        QTest::addColumn<QString>("stored");    // a column of the row being edited, as still stored ...
        QTest::addColumn<QString>("value");     // ... with its value
        using M = ReferenceEditor;
        QTest::newRow("staff number only, department node")
            << M::Staff << "sys_gzry" << "" << "Cmdadd" << QStringList{"3:7"} << "tree:检验科|B0002" << "部门不能为空"
            << "" << "" << "";
        QTest::newRow("staff number only, 首端")
            << M::Staff << "sys_gzry" << "" << "Cmdadd" << QStringList{"3:7", "1:Zhao"} << "cmdqd_0" << "部门不能为空"
            << "-" << "" << "";
        QTest::newRow("staff number of one digit, department node")
            << M::Staff << "sys_gzry" << "" << "Cmdadd" << QStringList{"0:检验科", "1:Zhao", "2:检验师", "3:7"}
            << "tree:检验科|B0002" << "编号必须是5位,请核对." << "" << "" << "";
        QTest::newRow("staff name cleared in an edit, person node")
            << M::Staff << "sys_gzry" << "tree:李检|G0002" << "Cmdedit" << QStringList{"1:"} << "tree:王医|G0001"
            << "姓名不能为空" << "李检|G0002" << "name" << "李检";
        QTest::newRow("department without a name, tree")
            << M::Department << "sys_bmsz" << "" << "Cmdadd" << QStringList{} << "tree:内科|B0001"
            << "部门名称不能为空." << "" << "" << "";
        QTest::newRow("department without a name, 末端")
            << M::Department << "sys_bmsz" << "" << "Cmdadd" << QStringList{} << "cmdmd" << "部门名称不能为空." << "-"
            << "" << "";
        QTest::newRow("doctor without a name, department node")
            << M::Doctor << "sys_sjys" << "" << "Cmdadd" << QStringList{"0:内科", "1:D0003"} << "tree:检验科B0002"
            << "医生姓名不能为空" << "" << "" << "";
        QTest::newRow("doctor without a name, 首端")
            << M::Doctor << "sys_sjys" << "" << "Cmdadd" << QStringList{"0:内科", "1:D0003"} << "cmdqd_0"
            << "医生姓名不能为空" << "-" << "" << "";
        QTest::newRow("material without a name, list")
            << M::Material << "SYS_CLSZ" << "" << "Cmdadd" << QStringList{} << "list:尿液CL0002" << "材料名称不能为空"
            << "" << "" << "";
        QTest::newRow("material name cleared in an edit, 向前")
            << M::Material << "SYS_CLSZ" << "list:尿液CL0002" << "Cmdedit" << QStringList{"1:"} << "cmdxq"
            << "材料名称不能为空" << "尿液CL0002" << "clmc" << "尿液";
        QTest::newRow("header with empty names, 首端")
            << M::Header << "sys_gsmc" << "" << "Cmdadd" << QStringList{} << "cmdqd_0"
            << QStringLiteral("医院名称不能为空") + QChar(0xE024) << "" << "" << "";
        QTest::newRow("header without a laboratory, 向后")
            << M::Header << "sys_gsmc" << "" << "Cmdadd" << QStringList{"0:二院"} << "cmdnext_1" << "检验部门不能为空"
            << "" << "" << "";
    }
    void a_move_is_refused_by_the_checks() {
        QFETCH(ReferenceEditor, member);
        QFETCH(QString, table);
        QFETCH(QString, before);
        QFETCH(QString, start);
        QFETCH(QStringList, typed);
        QFETCH(QString, move);
        QFETCH(QString, message);
        QFETCH(QString, selected);
        QFETCH(QString, stored);
        QFETCH(QString, value);
        const int rows = count_rows(table);
        open(member);
        if (!before.isEmpty()) go(before);
        click(w_, start);
        QVERIFY(editing());
        type_boxes(typed);
        const QStringList as_typed = boxes();
        seam::clear();
        go(move);
        QCOMPARE(seam::shown().size(), 1);
        QCOMPARE(last_message(), message);
        QVERIFY(editing());
        QCOMPARE(boxes(), as_typed);
        QCOMPARE(count_rows(table), rows);
        if (selected != "-") QCOMPARE(selection(), selected);
        if (!stored.isEmpty())
            QCOMPARE(session::conn().scalar(QString("SELECT count(*) FROM %1 WHERE %2 = ?").arg(table, stored), {value}).toInt(), 1);
        // The row is still there to be finished and saved.
        click(w_, "Cmdcancel");
        QVERIFY(!editing());
        QCOMPARE(count_rows(table), rows);
    }

    // A complete row and a move: the row is saved as 确认 saves it (its defaults and its code
    // included), the window browses again, on the row moved to.
    void a_move_saves_as_confirm_does_data() {
        QTest::addColumn<ReferenceEditor>("member");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("move");
        QTest::addColumn<QString>("query");     // a value of the saved row ...
        QTest::addColumn<QString>("key");       // ... found by this
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("shown_box");     // a box of the row moved to ...
        QTest::addColumn<QString>("shown");     // ... and its text
        QTest::addColumn<QString>("selected");  // the current node or entry afterwards ("-": not looked at)
        using M = ReferenceEditor;
        QTest::newRow("staff, person node")
            << M::Staff << QStringList{"0:检验科", "1:Zhao", "2:检验师", "3:G0003"} << "tree:王医|G0001"
            << "SELECT ZGBH FROM sys_gzry WHERE name = ?" << "Zhao" << "G0003" << 1 << "王医" << "王医|G0001";
        QTest::newRow("department, department node")
            << M::Department << QStringList{"1:外科"} << "tree:检验科|B0002"
            << "SELECT bmbh || sjbm FROM sys_bmsz WHERE bmmc = ?" << "外科" << "B0003无" << 1 << "检验科"
            << "检验科|B0002";
        QTest::newRow("doctor, 首端") << M::Doctor << QStringList{"0:内科", "1:D0003", "2:郑医生"} << "cmdqd_0"
                                      << "SELECT ysbh FROM sys_sjys WHERE ysmc = ?" << "郑医生" << "D0003" << 2
                                      << "周医生" << "-";
        QTest::newRow("material, list") << M::Material << QStringList{"1:痰"} << "list:血清CL0001"
                                        << "SELECT clbh FROM SYS_CLSZ WHERE clmc = ?" << "痰" << "CL0003" << 1 << "血清"
                                        << "血清CL0001";
        QTest::newRow("header, 首端") << M::Header << QStringList{"0:二院", "1:化验室"} << "cmdqd_0"
                                      << "SELECT yydz || '|' || phone || '|' || fax || '|' || http FROM sys_gsmc WHERE yymc = ?"
                                      << "二院" << "  |  |  |  " << 0 << "一院" << "";
    }
    void a_move_saves_as_confirm_does() {
        QFETCH(ReferenceEditor, member);
        QFETCH(QStringList, typed);
        QFETCH(QString, move);
        QFETCH(QString, query);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QFETCH(int, shown_box);
        QFETCH(QString, shown);
        QFETCH(QString, selected);
        open(member);
        click(w_, "Cmdadd");
        type_boxes(typed);
        seam::clear();
        go(move);
        QCOMPARE(seam::shown().size(), 0);
        QVERIFY(!editing());
        QCOMPARE(session::conn().scalar(query, {key}).toString(), expected);
        QCOMPARE(box(w_, shown_box)->text(), shown);
        QVERIFY(box(w_, shown_box)->isReadOnly());
        if (selected != "-") QCOMPARE(selection(), selected);
    }

    // 添加 puts the cursor in the box the user types into first: what is typed at once lands there.
    void add_puts_the_cursor_in_the_first_box_data() {
        QTest::addColumn<ReferenceEditor>("member");
        QTest::addColumn<int>("first");
        QTest::addColumn<QString>("proposed");  // what 添加 put there itself
        QTest::newRow("staff: the number") << ReferenceEditor::Staff << 3 << "";
        QTest::newRow("departments: the name, the number proposed") << ReferenceEditor::Department << 1 << "";
        QTest::newRow("doctors: the number") << ReferenceEditor::Doctor << 1 << "";
        QTest::newRow("materials: the name") << ReferenceEditor::Material << 1 << "";
        QTest::newRow("header: the hospital") << ReferenceEditor::Header << 0 << "";
    }
    void add_puts_the_cursor_in_the_first_box() {
        QFETCH(ReferenceEditor, member);
        QFETCH(int, first);
        QFETCH(QString, proposed);
        open(member);
        // The user last worked the selector, as when a department was chosen for the new row.
        if (auto* tree = w_->findChild<QTreeWidget*>("TreeView1")) tree->setFocus();
        if (auto* list = w_->findChild<QListWidget*>("List1")) list->setFocus();
        click(w_, "Cmdadd");
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box(w_, first)));
        QTest::keyClicks(QApplication::focusWidget(), "abc");
        QCOMPARE(box(w_, first)->text(), proposed + "abc");
        QCOMPARE(seam::shown().size(), 0);
        if (member == ReferenceEditor::Department) QCOMPARE(box(w_, 0)->text(), QString("B0003"));
    }

    // Enter walks the boxes from the first to the last and on to 确认, never to a navigation
    // button (which would save without it); Enter there saves, as its click does.
    // Enter from box to box reaches 确认, and Enter there saves the row and leaves the focus on
    // 新增.
    void enter_through_the_boxes_ends_on_confirm_data() {
        QTest::addColumn<ReferenceEditor>("member");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("query");  // a value of the saved row ...
        QTest::addColumn<QString>("key");    // ... found by this
        QTest::addColumn<QString>("expected");
        using M = ReferenceEditor;
        QTest::newRow("staff, 添加") << M::Staff << "Cmdadd" << QStringList{"0:检验科", "1:Zhao", "2:检验师", "3:G0003"}
                                   << "SELECT ZGBH FROM sys_gzry WHERE name = ?" << "Zhao" << "G0003";
        QTest::newRow("staff, 修改") << M::Staff << "Cmdedit" << QStringList{"1:Wang"}
                                   << "SELECT ZGBH FROM sys_gzry WHERE name = ?" << "Wang" << "G0001";
        QTest::newRow("departments, 添加") << M::Department << "Cmdadd" << QStringList{"1:外科"}
                                        << "SELECT bmbh FROM sys_bmsz WHERE bmmc = ?" << "外科" << "B0003";
        QTest::newRow("departments, 修改") << M::Department << "Cmdedit" << QStringList{"1:儿科"}
                                        << "SELECT bmbh FROM sys_bmsz WHERE bmmc = ?" << "儿科" << "B0001";
        QTest::newRow("doctors, 添加") << M::Doctor << "Cmdadd" << QStringList{"0:内科", "1:D0003", "2:郑医生"}
                                    << "SELECT ysbh FROM sys_sjys WHERE ysmc = ?" << "郑医生" << "D0003";
        QTest::newRow("doctors, 修改") << M::Doctor << "Cmdedit" << QStringList{"2:钱医生"}
                                    << "SELECT ysbh FROM sys_sjys WHERE ysmc = ?" << "钱医生" << "D0001";
        QTest::newRow("materials, 添加") << M::Material << "Cmdadd" << QStringList{"1:痰"}
                                      << "SELECT clbh FROM SYS_CLSZ WHERE clmc = ?" << "痰" << "CL0003";
        QTest::newRow("materials, 修改") << M::Material << "Cmdedit" << QStringList{"1:血浆"}
                                      << "SELECT clbh FROM SYS_CLSZ WHERE clmc = ?" << "血浆" << "CL0001";
        QTest::newRow("header, 修改") << M::Header << "Cmdedit" << QStringList{"0:二院"}
                                   << "SELECT jybm FROM sys_gsmc WHERE yymc = ?" << "二院" << "检验科";
        QTest::newRow("header, 添加") << M::Header << "Cmdadd" << QStringList{"0:三院", "1:化验室"}
                                   << "SELECT jybm FROM sys_gsmc WHERE yymc = ?" << "三院" << "化验室";
    }
    void enter_through_the_boxes_ends_on_confirm() {
        QFETCH(ReferenceEditor, member);
        QFETCH(QString, mode);
        QFETCH(QStringList, typed);
        QFETCH(QString, query);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        windows::install_enter_on_buttons();
        open(member);
        click(w_, mode);
        type_boxes(typed);
        seam::clear();
        // The boxes in the order they stand on the screen, those open to typing.
        QList<QWidget*> walk;
        for (const BoxSpec& spec : w_->config().boxes)
            if (box(w_, spec.index)->isEnabled()) walk << box(w_, spec.index);
        QVERIFY(walk.size() >= 2);
        walk.first()->setFocus();
        for (qsizetype i = 1; i < walk.size(); ++i) {
            test::key(Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), walk.at(i));
        }
        test::key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(find<QAbstractButton>(w_, "CmdOK")));
        QVERIFY(editing());
        QCOMPARE(session::conn().scalar(query, {key}).toString(), QString());  // nothing saved on the way
        test::key(Qt::Key_Return);
        QCOMPARE(seam::shown().size(), 0);
        QVERIFY(!editing());
        QCOMPARE(session::conn().scalar(query, {key}).toString(), expected);
        // The focus waits on 新增, where the next row starts, not in a box locked again: Enter
        // there begins the next row, the cursor in its first box.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(find<QAbstractButton>(w_, "Cmdadd")));
        test::key(Qt::Key_Return);
        QVERIFY(editing());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box(w_, w_->config().first_input)));
    }

    // A refused 确认 says why once and puts the cursor in the box its message is about, the
    // window staying in edit mode with what was typed.
    void a_refused_confirm_puts_the_cursor_in_the_box_it_names_data() {
        QTest::addColumn<ReferenceEditor>("member");
        QTest::addColumn<QStringList>("typed");  // after 添加, "i:text" into Text(i)
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("named");  // the box the message is about
        const auto staff = ReferenceEditor::Staff;
        const auto departments = ReferenceEditor::Department;
        const auto doctors = ReferenceEditor::Doctor;
        QTest::newRow("staff: no department") << staff << QStringList{"1:张", "2:检验师", "3:G0009"} << "部门不能为空" << 0;
        QTest::newRow("staff: no name") << staff << QStringList{"0:内科", "2:检验师", "3:G0009"} << "姓名不能为空" << 1;
        QTest::newRow("staff: no job") << staff << QStringList{"0:内科", "1:张", "3:G0009"} << "职务不能为空" << 2;
        QTest::newRow("staff: a short number") << staff << QStringList{"0:内科", "1:张", "2:检验师", "3:G09"}
                                               << "编号必须是5位,请核对." << 3;
        QTest::newRow("departments: a short number") << departments << QStringList{"0:B01", "1:儿科"} << "部门编号约定5位" << 0;
        QTest::newRow("departments: no name") << departments << QStringList{} << "部门名称不能为空." << 1;
        QTest::newRow("doctors: no number") << doctors << QStringList{"0:内科", "2:甲"} << "送检医生编号是5位" << 1;
        QTest::newRow("doctors: no department") << doctors << QStringList{"1:D0009", "2:甲"} << "部门不能为空" << 0;
        QTest::newRow("doctors: no name") << doctors << QStringList{"0:内科", "1:D0009"} << "医生姓名不能为空" << 2;
        QTest::newRow("materials: no name") << ReferenceEditor::Material << QStringList{} << "材料名称不能为空" << 1;
        QTest::newRow("materials: no code") << ReferenceEditor::Material << QStringList{"0:", "1:血浆"} << "编号不能为空" << 0;
        QTest::newRow("header: no laboratory") << ReferenceEditor::Header << QStringList{"0:二院"} << "检验部门不能为空" << 1;
    }
    void a_refused_confirm_puts_the_cursor_in_the_box_it_names() {
        QFETCH(ReferenceEditor, member);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(int, named);
        open(member);
        const int rows = count_rows(w_->config().table);
        click(w_, "Cmdadd");
        type_boxes(typed);
        const QStringList shown = boxes();
        click(w_, "CmdOK");
        QCOMPARE(seam::shown().size(), 1);
        QCOMPARE(last_message(), message);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box(w_, named)));
        QVERIFY(editing());
        QCOMPARE(boxes(), shown);
        QCOMPARE(count_rows(w_->config().table), rows);
    }

    // In view mode a box takes no typing, and looks so: the locked look's background, unlike a
    // box open to typing, with its text as easy to read as typed text (WCAG's 4.5:1). Opened by
    // 修改, it looks as an open box again.
    void view_mode_boxes_look_locked_data() {
        QTest::addColumn<ReferenceEditor>("member");
        for (ReferenceEditor member : reference_editors())
            QTest::newRow(qPrintable(reference_editor_config(member).window_name)) << member;
    }
    void view_mode_boxes_look_locked() {
        QFETCH(ReferenceEditor, member);
        open(member);
        const QColor open_look = QLineEdit().palette().color(QPalette::Active, QPalette::Base);
        QList<Painted> locked;
        for (int i = 0; i < w_->config().boxes.size(); ++i) {
            locked << painted(box(w_, i));
            QVERIFY2(locked[i].background != open_look, qPrintable(box(w_, i)->objectName()));
            if (!box(w_, i)->text().isEmpty()) QCOMPARE_GE(locked[i].contrast(), 4.5);
            // Typing into it changes nothing.
            QTest::keyClicks(box(w_, i), "x");
            QCOMPARE(painted(box(w_, i)).background, locked[i].background);
        }
        QCOMPARE(seam::shown().size(), 0);
        click(w_, "Cmdedit");
        for (int i = 0; i < w_->config().boxes.size(); ++i) {
            if (!box(w_, i)->isEnabled()) continue;  // a departments' parent, which is never typed
            QCOMPARE(painted(box(w_, i)).background, open_look);
        }
        click(w_, "Cmdcancel");
        for (int i = 0; i < w_->config().boxes.size(); ++i)
            QCOMPARE(painted(box(w_, i)).background, locked[i].background);
    }
};

QTEST_MAIN(TstReferenceMoves)
#include "tst_reference_moves.moc"

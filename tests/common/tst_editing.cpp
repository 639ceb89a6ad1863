/*
 * Drives the shared editing helpers through real widgets and a throwaway SQLite table.
 * EditingWindow supplies the boxes, buttons and edit session; make_table and show prepare the data
 * and an active window, after which a slot sends clicks or keys and checks row position, focus,
 * enabled state, beeps or dialogs. The record of shown dialogs is shared between tests: it is
 * activated once and cleared before each test row, so a check on it sees only what that row
 * caused. The windows live on the stack and are built anew for each row, so no mode or lock
 * carries over.
 */
#include "common/editing.h"

#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/windows.h"
#include "waits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellidor;

namespace {

// A work window with the editing windows' mode, buttons and close guard.
class EditingWindow : public windows::WorkWindow {
public:
    EditingWindow() {
        // The tests create this window on the stack and still query it after closing. Deletion on
        // close would call delete on a stack object.
        setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QHBoxLayout(this);
        // Four boxes give the arrow tests an array with indexes 0 to 3, so index 3 is the last one
        // in their rows.
        for (int i = 0; i < 4; ++i) {
            auto* box = new QLineEdit(this);
            box->setObjectName(QString("Text_%1").arg(i));
            box->setAccessibleName(box->objectName());
            layout->addWidget(box);
            boxes << box;
        }
        combo = new QComboBox(this);
        combo->addItems({"A", "B", "C"});
        combo->setAccessibleName("combo");
        layout->addWidget(combo);
        check = new QCheckBox("check", this);
        layout->addWidget(check);
        // Takes the pointer by reference, so one call creates the button, names it, lays it out
        // and fills the field it was given. The window is the parent and owns the button.
        auto make = [&](const char* name, QPushButton*& b) {
            b = new QPushButton(QString::fromLatin1(name), this);
            b->setObjectName(QString::fromLatin1(name));
            layout->addWidget(b);
        };
        // These four are kept outside EditButtons, so the session is never handed them. The mode
        // test relies on that when it expects navigation to stay enabled during editing.
        make("cmdqd_0", first);
        make("cmdxq", previous);
        make("cmdnext_1", next);
        make("cmdmd", last);
        make("Cmdadd", buttons.add);
        make("Cmddelete", buttons.del);
        make("Cmdedit", buttons.edit);
        make("CmdOK", buttons.ok);
        make("Cmdcancel", buttons.cancel);
        make("Cmdreturn", buttons.ret);
        // Comes after the make calls, because set_buttons needs the six button pointers already
        // filled in.
        session = new EditSession(this);
        session->set_buttons(buttons);
    }
    // The order matters to the tests: boxes[0] is the first input and gets the focus when editing
    // ends, and the check box follows the combo box, which is where Enter must lead.
    QList<QWidget*> inputs() const {
        QList<QWidget*> all(boxes.begin(), boxes.end());
        return all << combo << check;
    }

    QList<QLineEdit*> boxes;
    QComboBox* combo = nullptr;
    QCheckBox* check = nullptr;
    QPushButton *first = nullptr, *previous = nullptr, *next = nullptr, *last = nullptr;
    EditButtons buttons;
    EditSession* session = nullptr;

protected:
    // Asks the session at the moment of closing and keeps no flag of its own. editing() is also
    // true while adding, so a user's close is refused in both modes.
    bool refuses_user_close() const override { return session->editing(); }
};

}  // namespace

// The shared editing behaviour: navigation, the two modes, the keyboard routines and the close
// guard, driven through real buttons and keys.
class TestEditing : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Set by make_table, which must therefore run before a test passes the path to a DataControl.
    QString path_;
    // Rises with each table made, so every data row works on a new file (e1.db, e2.db and so on)
    // and never meets rows left by an earlier one.
    int n_ = 0;

    // Fills staff with the names p0, p1 and so on. The keys rise in insertion order, so with ORDER
    // BY idh the row at position k holds the name "pk"; the navigation test uses this to tell
    // which row a bound box shows.
    void make_table(int rows) {
        path_ = dir_.filePath(QString("e%1.db").arg(++n_));
        {
            // An empty file is a valid empty SQLite database. The block ends the life of the
            // QFile, which closes it before the connection opens the same path.
            QFile f(path_);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        db::Connection c(path_);
        c.exec("CREATE TABLE staff (idh INTEGER PRIMARY KEY, name TEXT)");
        for (int i = 0; i < rows; ++i) c.exec("INSERT INTO staff (name) VALUES (?)", {QString("p%1").arg(i)});
    }

    // Waits for activation because QApplication::focusWidget() is null while none of the
    // application's windows is active, and the focus checks would then fail for the wrong reason.
    static void show(QWidget& w) {
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, test::kWait));
    }

private slots:
    void initTestCase() { dialogs::seam::activate(); }
    void init() { dialogs::seam::clear(); }

    void navigation_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("start");  // -1 before the first row, rows after the last
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("beeps");
        // With no rows there is nowhere to go: all four buttons leave the record set without a
        // current row, and none of them beeps.
        QTest::newRow("empty first") << 0 << -1 << "first" << -1 << 0;
        QTest::newRow("empty previous") << 0 << -1 << "previous" << -1 << 0;
        QTest::newRow("empty next") << 0 << -1 << "next" << -1 << 0;
        QTest::newRow("empty last") << 0 << -1 << "last" << -1 << 0;
        // A single row is both first and last, so previous and next each beep and stay at 0.
        QTest::newRow("one row previous") << 1 << 0 << "previous" << 0 << 1;
        QTest::newRow("one row next") << 1 << 0 << "next" << 0 << 1;
        QTest::newRow("first row previous") << 3 << 0 << "previous" << 0 << 1;
        QTest::newRow("last row next") << 3 << 2 << "next" << 2 << 1;
        QTest::newRow("middle next") << 3 << 1 << "next" << 2 << 0;
        QTest::newRow("middle previous") << 3 << 1 << "previous" << 0 << 0;
        QTest::newRow("first from the last") << 3 << 2 << "first" << 0 << 0;
        QTest::newRow("last from the first") << 3 << 0 << "last" << 2 << 0;
        QTest::newRow("last from after the end") << 3 << 3 << "last" << 2 << 0;
        // Position 3 of 3 rows is already past the end. Next beeps and settles on the last row, 2,
        // so the user is never left without a record.
        QTest::newRow("next from after the end") << 3 << 3 << "next" << 2 << 1;
        // The mirror case ends on row 0 with a beep, whereas next from -1 is an ordinary step to
        // row 0 and stays silent.
        QTest::newRow("previous from before the start") << 3 << -1 << "previous" << 0 << 1;
        QTest::newRow("next from before the start") << 3 << -1 << "next" << 0 << 0;
    }
    void navigation() {
        QFETCH(int, rows);
        QFETCH(int, start);
        QFETCH(QString, button);
        QFETCH(int, end);
        QFETCH(int, beeps);
        make_table(rows);
        EditingWindow w;
        DataControl dc;
        dc.set_connection_string(path_);
        dc.set_record_source({"SELECT * FROM staff ORDER BY idh", {}, "staff"});
        dc.bind(w.boxes[0], "name");
        dc.refresh();
        RecordNavigator nav(&dc, w.first, w.previous, w.next, w.last, &w);
        show(w);
        // Done after refresh, which loads the rows, and just before the click. The start may be -1
        // or the row count, both of which leave no current row.
        dc.recordset().move_to(start);
        // The beep counter is a running total that is not reset here, so the test compares the
        // difference across the click.
        const int before = beep_count();
        QPushButton* b = button == "first" ? w.first : button == "previous" ? w.previous : button == "next" ? w.next : w.last;
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(beep_count() - before, beeps);
        // An expected end of -1 means there is no current row, so there is no name to compare and
        // only has_current() is checked.
        if (end >= 0) {
            QCOMPARE(dc.recordset().position(), end);
            QCOMPARE(w.boxes[0]->text(), QString("p%1").arg(end));  // the bound box follows
        } else {
            QVERIFY(!dc.recordset().has_current());
        }
        // Reaching an edge is signalled by sound alone; no dialog may appear.
        QVERIFY(dialogs::seam::shown().isEmpty());
    }

    void a_move_that_cannot_write_is_shown_and_stays() {
        make_table(3);
        {
            db::Connection c(path_);
            // The trigger aborts every update of staff with a message of its own, so the test can
            // recognise that text in the dialog. The connection is closed at the end of the block,
            // before the data control opens the file.
            c.exec("CREATE TRIGGER stop BEFORE UPDATE ON staff BEGIN SELECT RAISE(ABORT, 'locked row'); END");
        }
        EditingWindow w;
        DataControl dc;
        dc.set_connection_string(path_);
        dc.set_record_source({"SELECT * FROM staff ORDER BY idh", {}, "staff"});
        dc.bind(w.boxes[0], "name");
        dc.refresh();
        RecordNavigator nav(&dc, w.first, w.previous, w.next, w.last, &w);
        show(w);
        // From the middle row 1 each of these buttons has a real target: 2, 2 and 0. Position 1
        // afterwards therefore shows that the move was given up, not that there was nowhere to go.
        for (QPushButton* b : {w.next, w.last, w.first}) {
            dc.recordset().move_to(1);
            // Changing the bound box gives the move something to write, and that write is what the
            // trigger stops.
            w.boxes[0]->setText("changed");
            // The slot's own init runs only once, so without this the second pass would count two
            // dialogs instead of one.
            dialogs::seam::clear();
            QTest::mouseClick(b, Qt::LeftButton);
            QCOMPARE(dialogs::seam::shown().size(), 1);
            QVERIFY(dialogs::seam::last_text().contains("locked row"));
            QCOMPARE(dc.recordset().position(), 1);
            // Drops the refused change and puts back the stored name, so the next button starts
            // from an unedited row.
            dc.recordset().cancel_update();
            w.boxes[0]->setText("p1");
        }
    }

    void modes_switch_buttons_and_locks() {
        EditingWindow w;
        w.session->set_inputs(w.inputs());
        show(w);
        // Holds the whole Browse state in one place. It is checked before any editing and again
        // after end(), which shows that end() restores the starting state and that a new session
        // begins in Browse.
        auto browsing = [&] {
            QCOMPARE(w.session->mode(), EditMode::Browse);
            QVERIFY(w.buttons.add->isEnabled() && w.buttons.edit->isEnabled() && w.buttons.del->isEnabled() &&
                    w.buttons.ret->isEnabled());
            QVERIFY(!w.buttons.ok->isEnabled() && !w.buttons.cancel->isEnabled());
            for (QWidget* input : w.inputs()) QVERIFY(input_locked(input));
        };
        browsing();

        // Locked inputs take the focus but refuse every change.
        QTest::keyClicks(w.boxes[1], "abc");
        QCOMPARE(w.boxes[1]->text(), QString());
        w.combo->setFocus();
        QTest::keyClick(w.combo, Qt::Key_Down);
        QTest::mouseClick(w.combo, Qt::LeftButton);
        QCOMPARE(w.combo->currentIndex(), 0);
        // The check box is tried with both mouse and space bar, since either one alone could
        // toggle it.
        QTest::mouseClick(w.check, Qt::LeftButton);
        QTest::keyClick(w.check, Qt::Key_Space);
        QVERIFY(!w.check->isChecked());

        // Attached before the first switch. It counts one signal for begin_editing and a second
        // for end, so a mode announced twice would be noticed.
        QSignalSpy changed(w.session, &EditSession::mode_changed);
        w.session->begin_editing();
        QCOMPARE(w.session->mode(), EditMode::Editing);
        QVERIFY(w.session->editing() && !w.session->adding());
        QCOMPARE(changed.count(), 1);
        QVERIFY(!w.buttons.add->isEnabled() && !w.buttons.edit->isEnabled() && !w.buttons.del->isEnabled() &&
                !w.buttons.ret->isEnabled());
        QVERIFY(w.buttons.ok->isEnabled() && w.buttons.cancel->isEnabled());
        QVERIFY(w.first->isEnabled() && w.next->isEnabled());  // navigation stays usable
        QTest::keyClicks(w.boxes[1], "abc");
        QCOMPARE(w.boxes[1]->text(), QString("abc"));
        w.combo->setFocus();
        // The same key that was refused in Browse now moves the combo box from item 0 to item 1,
        // so the earlier refusal came from the lock.
        QTest::keyClick(w.combo, Qt::Key_Down);
        QCOMPARE(w.combo->currentIndex(), 1);
        QTest::mouseClick(w.check, Qt::LeftButton);
        QVERIFY(w.check->isChecked());

        // Back in Browse the focus is on the first input.
        w.check->setFocus();
        // The focus was put on the check box just before, so finding it on boxes[0] afterwards
        // proves that end() moved it.
        w.session->end();
        browsing();
        QCOMPARE(QApplication::focusWidget(), w.boxes[0]);
        QCOMPARE(changed.count(), 2);

        w.session->begin_adding();
        QCOMPARE(w.session->mode(), EditMode::Adding);
        // Adding counts as editing too. Code that must tell the two apart has to ask adding() or
        // mode(), not editing().
        QVERIFY(w.session->adding() && w.session->editing());
        QVERIFY(!w.buttons.add->isEnabled() && w.buttons.ok->isEnabled());
        QVERIFY(!input_locked(w.boxes[0]));
    }

    // The item lists offer 删除 only while editing, and have no 新增 or 取消; with the focus
    // left where it is, a window keeps its own focus rules.
    void buttons_used_while_editing_and_missing_buttons() {
        EditingWindow w;
        // Declared after the window and so destroyed before it; the session never outlives the
        // window it was given.
        EditSession session(&w);
        // Reverses the usual rule for this button: enabled while editing, disabled in Browse. The
        // other two keep the usual use, so a per-button setting is seen not to affect its
        // neighbours.
        session.set_button(w.buttons.del, EditSession::Use::Editing);
        session.set_button(w.buttons.edit, EditSession::Use::Browse);
        session.set_button(w.buttons.ok, EditSession::Use::Editing);
        session.set_inputs({w.boxes[2]}, EditSession::BrowseFocus::Stays);
        show(w);
        QVERIFY(!w.buttons.del->isEnabled() && w.buttons.edit->isEnabled() && !w.buttons.ok->isEnabled());
        session.begin_editing();
        QVERIFY(w.buttons.del->isEnabled() && !w.buttons.edit->isEnabled() && w.buttons.ok->isEnabled());
        // boxes[3] is not among this session's inputs. If end() moved the focus to the first
        // input, it would land on boxes[2] and the check below would fail.
        w.boxes[3]->setFocus();
        session.end();
        QVERIFY(!w.buttons.del->isEnabled() && w.buttons.edit->isEnabled() && !w.buttons.ok->isEnabled());
        QCOMPARE(QApplication::focusWidget(), w.boxes[3]);
        QVERIFY(input_locked(w.boxes[2]));
    }

    void enter_moves_to_the_next_control_data() {
        QTest::addColumn<bool>("editable_combo");
        QTest::newRow("text box") << false;
        QTest::newRow("editable combo box") << true;
    }
    void enter_moves_to_the_next_control() {
        QFETCH(bool, editable_combo);
        EditingWindow w;
        w.combo->setEditable(editable_combo);
        enter_to_tab(w.inputs());
        show(w);
        // The cast gives both branches the common type QWidget*; a combo box pointer and a line
        // edit pointer do not convert to each other.
        QWidget* start = editable_combo ? static_cast<QWidget*>(w.combo) : w.boxes[2];
        QWidget* after = editable_combo ? static_cast<QWidget*>(w.check) : w.boxes[3];
        QSignalSpy returned(w.boxes[2], &QLineEdit::returnPressed);
        start->setFocus();
        // The key is sent to whichever widget reports the focus, so the test does not depend on
        // how an editable combo box shares focus with its inner line edit.
        QWidget* receiver = QApplication::focusWidget();
        const QString before = editable_combo ? w.combo->currentText() : w.boxes[2]->text();
        QTest::keyClick(receiver, Qt::Key_Return);
        // Polls up to the time limit, so the focus may also move in a later turn of the event
        // loop.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), after, test::kWait);
        QCOMPARE(returned.count(), 0);  // the box never saw the Enter
        QCOMPARE(editable_combo ? w.combo->currentText() : w.boxes[2]->text(), before);
        // An editable combo box can insert its text as a new item on Enter. Three items means the
        // key did not reach that handling.
        if (editable_combo) QCOMPARE(w.combo->count(), 3);
    }

    void arrows_move_through_the_array_data() {
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        // The variants are stored as int because the column is an int column; the test casts them
        // back.
        const int wrap = int(ArrowVariant::Wrap), stop = int(ArrowVariant::StopAtEnd);
        QTest::newRow("wrap down") << wrap << 1 << int(Qt::Key_Down) << 2;
        // Wrapping joins both ends of the four boxes: down from 3 gives 0, and up from 0 gives 3.
        QTest::newRow("wrap down from the last") << wrap << 3 << int(Qt::Key_Down) << 0;
        QTest::newRow("wrap up from the first") << wrap << 0 << int(Qt::Key_Up) << 3;
        QTest::newRow("wrap up") << wrap << 2 << int(Qt::Key_Up) << 1;
        QTest::newRow("stop down") << stop << 0 << int(Qt::Key_Down) << 1;
        QTest::newRow("stop down at the last stays") << stop << 3 << int(Qt::Key_Down) << 3;
        // StopAtEnd stops only at the bottom. Up from box 0 still goes round to box 3, so the two
        // variants differ in a single case.
        QTest::newRow("stop up from the first wraps") << stop << 0 << int(Qt::Key_Up) << 3;
    }
    void arrows_move_through_the_array() {
        QFETCH(int, variant);
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        EditingWindow w;
        QList<QWidget*> array(w.boxes.begin(), w.boxes.end());
        // Arrow handling and locking are both installed on the same boxes, so the arrow keys must
        // still get through where typing is refused.
        arrow_focus(array, ArrowVariant(variant));
        EditSession session(&w);
        session.set_inputs(array);  // works on locked boxes too
        QVERIFY(input_locked(w.boxes[from]));
        show(w);
        w.boxes[from]->setFocus();
        QTest::keyClick(w.boxes[from], Qt::Key(key));
        QCOMPARE(QApplication::focusWidget(), w.boxes[to]);
    }

    void close_is_refused_while_editing() {
        EditingWindow w;
        show(w);
        w.session->begin_editing();
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QVERIFY(dialogs::seam::shown().isEmpty());  // refused silently

        w.session->end();
        QVERIFY(w.close());
        QVERIFY(!w.isVisible());

        // Showing the same object again works because closing only hid it. The second half repeats
        // the case in Adding mode.
        show(w);
        w.session->begin_adding();
        w.close_by_program();  // the program's own close always passes
        QVERIFY(!w.isVisible());
    }
};

// The include after this line brings in the code moc generates; a Q_OBJECT class defined in a
// source file needs it there.
QTEST_MAIN(TestEditing)
#include "tst_editing.moc"

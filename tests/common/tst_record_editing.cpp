#include "common/record_editing.h"

#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/dbfiles/db_error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/button_keys.h"
#include "platform/windows/windows.h"
#include "ui_driver.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellidor;

namespace {

// A record window of the smallest kind: one table rec, one box bound to its name, the usual row
// of buttons, and a hold written when a record is begun (as a test number is held), given up
// when it is cancelled, saved or abandoned. Switches make its steps fail or refuse.
class RecordWindow : public windows::WorkWindow, private RecordForm {
public:
    explicit RecordWindow(const QString& path, const RecordEditorOptions& options = {}) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QHBoxLayout(this);
        name = new QLineEdit(this);
        name->setObjectName("Text1_1");
        name->setAccessibleName("name");
        layout->addWidget(name);
        QList<ButtonSpec> specs;
        for (const char* n : {"cmdqd", "cmdxq", "cmdnext", "cmdmd", "CmdFind", "CmdPrint", "Cmdadd", "Cmddelete",
                              "Cmdedit", "CmdOK", "Cmdcancel", "Cmdreturn"})
            specs << ButtonSpec{QString::fromLatin1(n), QString::fromLatin1(n)};
        const ButtonRow row = make_button_row(this, layout, specs);
        data = new DataControl(this);
        data->set_batch_mode(true);
        data->set_connection_string(path);
        data->set_record_source({"SELECT idh, name, prt FROM rec ORDER BY idh", {}, "rec"});
        data->bind(name, "name");
        editor = new RecordEditor(this, row, data, *this, options);
        editor->session()->set_inputs({name});
        data->refresh();
        editor->apply_rights();
        editor->update_edit_button();
    }
    db::Connection& conn() { return data->connection(); }

    QLineEdit* name = nullptr;
    DataControl* data = nullptr;
    RecordEditor* editor = nullptr;
    bool fail_begin = false;     // 新增 fails after taking its hold
    bool fail_save = false;      // 确认 fails after its first write
    bool refuse_save = false;    // 确认 finds the record may not be saved
    bool own_removal = false;    // 删除 asks nothing and goes on only where keep_record is false
    bool keep_record = false;
    int refusals_said = 0;

protected:
    bool refuses_user_close() const override { return editor->editing(); }
    void closeEvent(QCloseEvent* event) override {
        WorkWindow::closeEvent(event);
        editor->window_closed(event);
    }

private:
    bool has_current() const override { return data->is_open() && data->recordset().has_current(); }
    // As stored now, as the contract asks: another station may mark it.
    bool printed() const override {
        return has_current() &&
               data->connection().scalar("SELECT prt FROM rec WHERE idh = ?", {data->recordset().value("idh")}).toString() == "Y";
    }
    void begin_adding() override {
        conn().exec("INSERT INTO hold (what) VALUES ('new')");
        if (fail_begin) throw db::DbError("beginning a record", {}, "disk full");
        data->recordset().add_new();
        data->recordset().set_value("name", "new");
    }
    void adding_failed() override { release(); }
    bool save(bool adding) override {
        data->commit_bound();
        if (refuse_save) return false;
        data->recordset().update_batch();
        conn().exec("INSERT INTO log (what) VALUES ('saved')");
        if (fail_save) throw db::DbError("writing the log", {}, "disk full");
        if (adding) release();
        return true;
    }
    void save_refused() override { ++refusals_said; }
    void discard_edit(bool adding) override {
        data->recordset().cancel_batch();
        if (adding) release();
    }
    void after_cancel() override {
        if (data->recordset().record_count() > 0) data->recordset().move_first();
    }
    bool confirm_removal(QWidget* window) override {
        return own_removal ? !keep_record : RecordForm::confirm_removal(window);
    }
    void remove() override {
        conn().exec("DELETE FROM rec WHERE idh = ?", {data->recordset().value("idh")});
        data->recordset().requery();
    }
    void abandon() override { release(); }
    void release() { conn().exec("DELETE FROM hold"); }
};

}  // namespace

// The record-editing controller driven through the buttons of a window: rights checked where
// the action happens, one transaction per save, one report per failure, the close guard.
class TestRecordEditing : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;
    int n_ = 0;
    std::unique_ptr<RecordWindow> w_;
    std::unique_ptr<db::Connection> other_;  // a second station on the same file

    RecordWindow* open(bool can_edit = true, bool can_delete = true, bool can_edit_printed = true,
                       const RecordEditorOptions& options = {}) {
        auto& s = session::shared();
        s.can_edit = can_edit;
        s.can_delete = can_delete;
        s.can_edit_printed = can_edit_printed;
        w_ = std::make_unique<RecordWindow>(path_, options);
        test::show(w_.get());
        return w_.get();
    }
    int count(const QString& table) { return other_->scalar("SELECT COUNT(*) FROM " + table).toInt(); }
    QString stored_name() { return other_->scalar("SELECT name FROM rec ORDER BY idh LIMIT 1").toString(); }
    static void click(QWidget* w, const char* name) { test::click(w, QString::fromLatin1(name)); }
    static QPushButton* button(QWidget* w, const char* name) { return test::find<QPushButton>(w, name); }
    static int messages() { return dialogs::seam::shown().size(); }

private slots:
    void initTestCase() {
        dialogs::seam::activate();
        windows::install_enter_on_buttons();
    }
    void init() {
        dialogs::seam::clear();
        path_ = dir_.filePath(QString("r%1.db").arg(++n_));
        {
            QFile f(path_);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        other_ = std::make_unique<db::Connection>(path_);
        other_->exec("CREATE TABLE rec (idh INTEGER PRIMARY KEY, name TEXT, prt TEXT)");
        other_->exec("CREATE TABLE hold (what TEXT)");
        other_->exec("CREATE TABLE log (what TEXT)");
        other_->exec("INSERT INTO rec (name, prt) VALUES ('stored', ?)", {QVariant()});
    }
    void cleanup() {
        if (w_) w_->close_by_program();
        w_.reset();
        other_.reset();
        auto& s = session::shared();
        s.can_edit = s.can_delete = s.can_edit_printed = false;
    }

    // 修改 refuses without the right even where its button shows (as a button left visible by
    // mistake would); a printed record needs the right to edit printed records.
    void edit_checks_the_rights_in_the_handler_data() {
        QTest::addColumn<bool>("can_edit");
        QTest::addColumn<bool>("can_edit_printed");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<bool>("edits");
        QTest::newRow("may edit") << true << false << false << true;
        QTest::newRow("no right to edit") << false << true << false << false;
        QTest::newRow("printed, right to edit printed") << true << true << true << true;
        QTest::newRow("printed, no right to edit printed") << true << false << true << false;
    }
    void edit_checks_the_rights_in_the_handler() {
        QFETCH(bool, can_edit);
        QFETCH(bool, can_edit_printed);
        QFETCH(bool, printed);
        QFETCH(bool, edits);
        if (printed) other_->exec("UPDATE rec SET prt = 'Y'");
        RecordWindow* w = open(can_edit, true, can_edit_printed);
        QCOMPARE(button(w, "Cmdedit")->isVisibleTo(w), edits);
        button(w, "Cmdedit")->setVisible(true);
        click(w, "Cmdedit");
        QCOMPARE(w->editor->editing(), edits);
        QCOMPARE(button(w, "CmdOK")->isEnabled(), edits);
    }

    // The mark is read when 修改 and 确认 act: another station printed the record after this
    // window showed it, before 修改 or between 修改 and 确认. Nothing is written over it.
    void a_record_printed_elsewhere_is_refused_data() {
        QTest::addColumn<bool>("before_edit");
        QTest::newRow("printed before 修改") << true;
        QTest::newRow("printed before 确认") << false;
    }
    void a_record_printed_elsewhere_is_refused() {
        QFETCH(bool, before_edit);
        RecordWindow* w = open(true, true, false);
        QVERIFY(button(w, "Cmdedit")->isVisibleTo(w));
        if (before_edit) {
            other_->exec("UPDATE rec SET prt = 'Y'");
            click(w, "Cmdedit");
            QVERIFY(!w->editor->editing());
            QCOMPARE(dialogs::seam::shown().last().text, QString("该检验单已印，您没有修改已印检验单的权限。"));
            QVERIFY(!button(w, "Cmdedit")->isVisibleTo(w));  // known printed now
            return;
        }
        click(w, "Cmdedit");
        test::type(w->name, "changed");
        other_->exec("UPDATE rec SET prt = 'Y'");
        click(w, "CmdOK");
        QCOMPARE(messages(), 1);
        QCOMPARE(dialogs::seam::shown().last().text, QString("该检验单已印，您没有修改已印检验单的权限。"));
        QCOMPARE(stored_name(), QString("stored"));
        QCOMPARE(count("log"), 0);
        // The correction can never be saved by this user: it is dropped, as 取消 drops it.
        QVERIFY(!w->editor->editing());
        QCOMPARE(w->name->text(), QString("stored"));
        QVERIFY(!button(w, "Cmdedit")->isVisibleTo(w));
    }

    // A new record is no printed one: 确认 does not read a mark for it.
    void a_new_record_is_saved_without_the_right_to_edit_printed_records() {
        RecordWindow* w = open(true, true, false);
        other_->exec("UPDATE rec SET prt = 'Y'");
        click(w, "Cmdadd");
        test::type(w->name, "Zhang");
        click(w, "CmdOK");
        QVERIFY(!w->editor->editing());
        QCOMPARE(count("rec"), 2);
        QCOMPARE(messages(), 0);
    }

    // 确认 leaves the focus on 新增: the next Enter begins the next record, and does not close
    // the window through 返回.
    void enter_after_confirm_begins_the_next_record() {
        RecordWindow* w = open();
        click(w, "Cmdedit");
        test::type(w->name, "changed");
        test::press(button(w, "CmdOK"), Qt::Key_Return);
        QCOMPARE(stored_name(), QString("changed"));
        QCOMPARE(QApplication::focusWidget(), button(w, "Cmdadd"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(w->isVisible());
        QVERIFY(w->editor->adding());
        QCOMPARE(count("hold"), 1);
    }

    // A window whose session places the focus on the way back to browsing keeps it there.
    void confirm_may_leave_the_focus_to_the_session() {
        RecordWindow* w = open(true, true, true, {.saving_focuses_next_change = false});
        click(w, "Cmdedit");
        test::type(w->name, "changed");
        test::press(button(w, "CmdOK"), Qt::Key_Return);
        QCOMPARE(stored_name(), QString("changed"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->name));
    }

    void delete_checks_the_right_in_the_handler_data() {
        QTest::addColumn<bool>("can_delete");
        QTest::addColumn<int>("left");
        QTest::newRow("may delete") << true << 0;
        QTest::newRow("no right to delete") << false << 1;
    }
    void delete_checks_the_right_in_the_handler() {
        QFETCH(bool, can_delete);
        QFETCH(int, left);
        RecordWindow* w = open(true, can_delete);
        QCOMPARE(button(w, "Cmddelete")->isVisibleTo(w), can_delete);
        button(w, "Cmddelete")->setVisible(true);
        dialogs::seam::answer(dialogs::Answer::Yes);
        click(w, "Cmddelete");
        QCOMPARE(count("rec"), left);
        // Refused without a question: nothing is asked that cannot be done.
        QCOMPARE(messages(), can_delete ? 1 : 0);
    }

    // A window without rights of its own lets whoever opened it edit and delete, printed or not.
    void without_record_rights_anyone_edits_and_deletes() {
        other_->exec("UPDATE rec SET prt = 'Y'");
        RecordWindow* w = open(false, false, false, {.record_rights = false});
        QVERIFY(button(w, "Cmdedit")->isVisibleTo(w));
        QVERIFY(button(w, "Cmddelete")->isVisibleTo(w));
        click(w, "Cmdedit");
        test::type(w->name, "changed");
        click(w, "CmdOK");
        QVERIFY(!w->editor->editing());
        QCOMPARE(stored_name(), QString("changed"));
        dialogs::seam::answer(dialogs::Answer::Yes);
        click(w, "Cmddelete");
        QCOMPARE(count("rec"), 0);
    }

    // A window whose deletion is its own asks nothing, and keeps the record where it says so.
    void a_form_may_ask_its_own_removal_question() {
        RecordWindow* w = open();
        w->own_removal = true;
        w->keep_record = true;
        click(w, "Cmddelete");
        QCOMPARE(count("rec"), 1);
        w->keep_record = false;
        click(w, "Cmddelete");
        QCOMPARE(count("rec"), 0);
        QCOMPARE(messages(), 0);
    }

    // The navigation rests while a record is edited, unless the window keeps it usable: a move
    // is then first the record's 确认. Saved, the window browses the record moved to; refused,
    // the move does not happen and the record stays as typed, still edited.
    void navigation_while_editing_data() {
        QTest::addColumn<bool>("rests");
        QTest::addColumn<bool>("refused");
        QTest::newRow("rests") << true << false;
        QTest::newRow("usable, saved") << false << false;
        QTest::newRow("usable, refused") << false << true;
    }
    void navigation_while_editing() {
        QFETCH(bool, rests);
        QFETCH(bool, refused);
        other_->exec("INSERT INTO rec (name) VALUES ('second')");
        RecordWindow* w = open(true, true, true, {.navigation_rests_while_editing = rests});
        click(w, "Cmdedit");
        for (const char* name : {"cmdqd", "cmdxq", "cmdnext", "cmdmd"}) QCOMPARE(button(w, name)->isEnabled(), !rests);
        QVERIFY(!button(w, "CmdFind")->isEnabled());
        if (rests) return;
        test::type(w->name, "changed");
        w->refuse_save = refused;
        click(w, "cmdnext");
        QCOMPARE(w->editor->editing(), refused);
        QCOMPARE(w->refusals_said, refused ? 1 : 0);
        QCOMPARE(w->name->text(), QString(refused ? "changed" : "second"));
        QCOMPARE(stored_name(), QString(refused ? "stored" : "changed"));
        QCOMPARE(w->data->recordset().position(), refused ? 0 : 1);
        QCOMPARE(count("log"), refused ? 0 : 1);  // saved as 确认 saves, once
    }

    // A save that fails half way writes nothing, says so once and stays in edit mode; the
    // record is still there to be saved, and is saved once.
    void a_failed_save_rolls_back_and_stays_in_edit_mode() {
        RecordWindow* w = open();
        click(w, "Cmdadd");
        QVERIFY(w->editor->adding());
        test::type(w->name, "Zhang");
        w->fail_save = true;
        click(w, "CmdOK");
        QCOMPARE(messages(), 1);
        QCOMPARE(dialogs::seam::shown().first().text, QString("writing the log\ndisk full"));
        QCOMPARE(count("rec"), 1);
        QCOMPARE(count("log"), 0);
        QVERIFY(w->editor->adding());
        QVERIFY(button(w, "CmdOK")->isEnabled());
        QCOMPARE(w->name->text(), QString("Zhang"));

        w->fail_save = false;
        click(w, "CmdOK");
        QVERIFY(!w->editor->editing());
        QCOMPARE(other_->scalar("SELECT group_concat(name, ',') FROM (SELECT name FROM rec ORDER BY idh)").toString(),
                 QString("stored,Zhang"));
        QCOMPARE(count("log"), 1);
        QCOMPARE(count("hold"), 0);
        QCOMPARE(messages(), 1);
    }

    // A save the form refuses writes nothing and waits in edit mode, said once.
    void a_refused_save_writes_nothing() {
        RecordWindow* w = open();
        click(w, "Cmdedit");
        test::type(w->name, "changed");
        w->refuse_save = true;
        click(w, "CmdOK");
        QVERIFY(w->editor->editing());
        QCOMPARE(w->refusals_said, 1);
        QCOMPARE(stored_name(), QString("stored"));
        QCOMPARE(count("log"), 0);
    }

    // A record that cannot be begun gives its hold back, says so once, and the window browses.
    void a_failed_add_gives_back_what_it_took() {
        RecordWindow* w = open();
        w->fail_begin = true;
        click(w, "Cmdadd");
        QVERIFY(!w->editor->editing());
        QCOMPARE(messages(), 1);
        QCOMPARE(count("hold"), 0);
        QCOMPARE(w->name->text(), QString("stored"));
        QVERIFY(button(w, "Cmdadd")->isEnabled());
    }

    // 取消 puts an edited record back as stored, and drops a new one with its hold.
    void cancel_restores() {
        RecordWindow* w = open();
        click(w, "Cmdedit");
        test::type(w->name, "changed");
        click(w, "Cmdcancel");
        QVERIFY(!w->editor->editing());
        QCOMPARE(w->name->text(), QString("stored"));
        QCOMPARE(stored_name(), QString("stored"));

        click(w, "Cmdadd");
        QCOMPARE(count("hold"), 1);
        test::type(w->name, "dropped");
        click(w, "Cmdcancel");
        QVERIFY(!w->editor->editing());
        QCOMPARE(count("hold"), 0);
        QCOMPARE(count("rec"), 1);
        QCOMPARE(w->name->text(), QString("stored"));
        QCOMPARE(w->data->recordset().record_count(), 1);
    }

    // The user cannot close a window that is adding; the program can, and the record's hold goes.
    void closing_while_adding_releases_the_hold() {
        RecordWindow* w = open();
        click(w, "Cmdadd");
        QCOMPARE(count("hold"), 1);
        QVERIFY(!w->close());
        QVERIFY(w->editor->adding());
        QCOMPARE(count("hold"), 1);
        w->close_by_program();
        QCOMPARE(count("hold"), 0);
        QCOMPARE(count("rec"), 1);
    }

    // The sheet rows' own names for first and next are wired to the navigation.
    void navigation_takes_the_sheet_rows_names() {
        other_->exec("INSERT INTO rec (name) VALUES ('second')");
        RecordWindow* w = open();
        click(w, "cmdnext");
        QCOMPARE(w->name->text(), QString("second"));
        click(w, "cmdqd");
        QCOMPARE(w->name->text(), QString("stored"));
    }
};

QTEST_MAIN(TestRecordEditing)
#include "tst_record_editing.moc"

#pragma once

#include "common/editing.h"

#include <QObject>
#include <QPointer>

class QCloseEvent;
class QWidget;

namespace vellidor {

class DataControl;
namespace grid {
class Grid;
}

// The record-editing skeleton of a window with 新增 / 修改 / 确认 / 取消 / 删除 / 查询 / navigation
// / 打印 over one main data control.
//
// How a window uses it:
//  1. Build the row of buttons, then `editor_ = new RecordEditor(this, buttons, main_data, *this)`
//     with the window implementing RecordForm. The editor connects every button of the row it
//     finds by its shared name, wires the navigation, and owns the EditSession (session()): give
//     it the inputs it locks (session()->set_inputs) once they are bound.
//  2. In load(), once the session's rights are known and the data control has its connection,
//     call apply_rights() (hides 修改 and 删除 the user may not use); from then on 修改 follows
//     the current record each time the data control moves or is read again.
//  3. refuses_user_close() returns editor_->editing(); closeEvent calls WorkWindow's and then
//     editor_->window_closed(event), which gives up a record being added.
//  4. A window whose records are rows typed into a grid (the item, fee and antibiotic lists) hands
//     that grid to edit_in_grid(): the editor then opens and closes the grid with the mode,
//     puts the cursor into the cell the user fills first after 新增 and 修改, lets Enter walk the
//     cells, takes the open cell's text before 确认 (a refused one stays to be corrected) and
//     drops it on 取消 or when the window closes.
//  5. The window's own steps are RecordForm's: it writes what differs (its tables, its checks,
//     its messages), the editor the order, the rights, the transaction and the failure reports.
//     Inherit RecordForm privately: its steps are the editor's to call. They are named for the
//     record (show_record, discard_edit), so none hides or collides with a widget's own.
//
// Rights are checked in the handlers themselves (a button shown by mistake, or clicked by a
// test, still refuses); hiding the buttons only spares the user a click that does nothing. The
// printed mark is read from the database when 修改 and 确认 act, since another station may have
// printed the record after this window showed it; and a stored row removed from a grid named by
// guard_row_deletes() needs the right to delete, as the record itself does.

// The steps a window offers its RecordEditor. An abstract class rather than a set of callbacks:
// the steps share the window's state and are its member functions, the compiler checks that the
// required ones are written, and the optional ones have their default here, in one place.
// Steps marked "throws" may throw db::DbError: the editor reports it once over the window.
class RecordForm {
public:
    virtual ~RecordForm() = default;

    // Whether a record is current: 修改 and 删除 need one, and without one say so at once, opening
    // nothing and asking nothing.
    virtual bool has_current() const = 0;
    // Whether 删除 may go on, before its question: by default when a record is current. A
    // window whose deletion asks more (another right, a record of its own kind) says so here;
    // where it refuses with no record current, the editor says so.
    virtual bool may_remove() const { return has_current(); }
    // Whether the current record is marked printed as the database holds it now (read at each
    // call): 修改 and 确认 of a printed record need the right to edit printed records. Throws.
    virtual bool printed() const { return false; }

    // 新增, before the window enters adding: false refuses, the form having said why (and
    // reported its own failures). Nothing is to be undone after a refusal.
    virtual bool may_add() { return true; }
    // 新增, in adding mode: begins the new record in the main data control. Throws; on a
    // failure the editor reports it, calls adding_failed() and returns to browsing.
    virtual void begin_adding() = 0;
    // Undoes what a failed begin_adding() did (drops the new row, releases holds). Throws.
    virtual void adding_failed() {}
    // 修改, just before the window enters editing.
    virtual void begin_editing() {}
    // 新增: the input the user types into first, which takes the cursor once the new record
    // shows; nothing leaves the focus to editing_begun().
    virtual QWidget* first_input() const { return nullptr; }
    // After 新增 or 修改 has entered its mode and the record shows: where the focus goes, what
    // the user is told.
    virtual void editing_begun(EditMode) {}
    // The mode changed between browsing and editing: what of the window follows it beyond
    // the session's buttons and inputs (a day list closed while editing).
    virtual void editing_changed(bool) {}

    // 确认's checks, before anything is written: false stays in edit mode (the form has said why).
    virtual bool check_before_saving() { return true; }
    // 确认's writes, run inside one transaction on the main data control's connection. Throws;
    // a failure rolls everything back, is reported, and the window stays in edit mode. False:
    // nothing is to be written (the transaction rolls back) and save_refused() says why.
    virtual bool save(bool adding) = 0;
    virtual void save_refused() {}
    // After a failed save, once the transaction has rolled back: what the window shows is put
    // right (rows read inside the transaction read again). Throws.
    virtual void save_failed() {}
    // After save_failed(), where the record edited has left the main data control: deleted
    // elsewhere (perhaps another record under its rowid since), the refused write took it out.
    // With RecordEditorOptions::record_gone_ends_edit the edit has then ended, what was typed
    // having no record to go into, and the form reads its records again as the file holds them;
    // the editor shows the current one. Throws.
    virtual void record_gone() {}
    // After a committed save, back in browsing with the record shown.
    virtual void saved(bool /*was_adding*/) {}

    // 取消, or a correction 确认 refused (the record printed meanwhile): drops the pending
    // changes (and, when adding, what the new record holds). Throws.
    virtual void discard_edit(bool adding) = 0;
    // 取消, once back in browsing: which record becomes current. Throws.
    virtual void after_cancel() {}

    // 删除's question, once may_remove() allowed it: by default whether the user really means it.
    // A window that asks otherwise, asks nothing, or first says why its table keeps the record
    // writes its own; false leaves the record where it is. The form reports its own failures.
    virtual bool confirm_removal(QWidget* window);
    // 删除 of the current record, after the user confirmed it. Throws.
    virtual void remove() = 0;
    // 查询: false when nothing moved (the question was cancelled). Throws; the record shows then.
    virtual bool find() { return false; }
    // 打印 of the current record: true when the window is to show its record again (a printed
    // mark written). The form reports its own failures; it refuses with a message where
    // nothing is to print.
    virtual bool print() { return false; }

    // Shows the current record beyond what the main data control shows (rows under it).
    virtual void show_record() {}
    // The main data control moved (or was read again) while browsing: what shows under the
    // record follows it. Throws. While a record is edited the handlers say what shows, and a move
    // signalled then (the record put back after a failed save) reads nothing again, so the
    // changes still pending are kept.
    virtual void current_changed() {}
    // The window was closed (by the program) while a record was being added: what the record
    // holds is given up. Throws.
    virtual void abandon() {}
};

// Where a window's editing differs from the record windows' usual one.
struct RecordEditorOptions {
    // 修改 and 删除 follow the user's rights to edit (printed) records and to delete them. Off for a
    // window that has no rights of its own: whoever may open it may change its records.
    bool record_rights = true;
    // The navigation buttons rest while a record is edited. Off: they stay usable, and a move
    // while a record is edited is first its 确认 (see save_before_move); in a grid list
    // (edit_in_grid) it moves among the rows being edited and writes nothing, once the cell
    // being typed has taken its text (a refused text keeps the position).
    bool navigation_rests_while_editing = true;
    // A committed 确认 leaves the focus on the button that starts the next change: 新增, where
    // the next record starts, or in a window without one (the item lists' 修改/添置) 修改. Off:
    // where the edit session puts it on the way back to browsing.
    bool saving_focuses_next_change = true;
    // A 确认 refused because the record edited was deleted elsewhere ends the edit, and the
    // records are read again (RecordForm::record_gone). Off: save_failed() decides what follows
    // (a sheet keeps the typing, to be stored as a new record).
    bool record_gone_ends_edit = false;
    // 删除 acts while editing, on the grid given to edit_in_grid: it takes the grid's current row
    // out, to be deleted by 确认 (the user needs the right to delete). Off: 删除 deletes the
    // record, in browsing.
    bool deletes_grid_rows = false;
};

// The grid a window's records are typed into, and how (RecordEditor::edit_in_grid).
struct GridEditing {
    grid::Grid* grid = nullptr;
    // The cell the cursor goes to after 新增 and 修改, in the grid's current row (the new-row line
    // when the recordset stands after its last row): the first one the user types. Empty: the
    // form's editing_begun() decides where the focus goes.
    QString first_field;
    // While editing, a row whose record selector was clicked goes with the Delete key (for a
    // user with the right to delete). Off: the window handles the Delete key itself.
    bool delete_key = true;
};

class RecordEditor : public QObject {
    Q_OBJECT
public:
    // Connects the buttons of row found by the shared names of button_name; window is the
    // parent and where failures are shown.
    RecordEditor(QWidget* window, const ButtonRow& row, DataControl* data, RecordForm& form,
                 const RecordEditorOptions& options = {});

    EditSession* session() const { return session_; }
    bool editing() const { return session_->editing(); }
    bool adding() const { return session_->adding(); }

    // Shows 修改 and 删除 only to a user with the right (修改 as the current record allows); 修改
    // then follows the current record. Without record rights nothing is hidden.
    void apply_rights();
    // 修改 is shown where the user may edit the current record (a printed one needs its own right).
    void update_edit_button();
    // Whether the user may edit the current record now (its mark read again; a failure to read it
    // leaves the decision to 修改 itself).
    bool may_edit() const;
    // The current record in the boxes, the form's part of it, and 修改 as its mark allows.
    void show_current();
    // Deleting a row of grid while a stored record is corrected needs the right to delete; rows
    // of a record being added, and rows added since the correction began, stay removable.
    void guard_row_deletes(grid::Grid* grid);
    // Call from closeEvent after the base class has decided.
    void window_closed(QCloseEvent* event);
    // Before a move off the record being edited (navigation kept usable, a window's own tree or
    // list): 确认 runs, its checks and its save, so a move writes only what 确认 would. True when
    // the move may go on: nothing was edited, or the record is saved and the window browses.
    // False: a check or the save failed and said why; the record stays as typed, in edit mode.
    bool save_before_move();
    // The window's records are rows of this grid: see the usage above. The grid takes rows,
    // changes and (as GridEditing says) deletions only while a record is added or edited.
    void edit_in_grid(const GridEditing& grid);

    // The handlers, as the buttons run them.
    void add();
    void edit();
    void ok();
    void cancel();
    void remove();
    void find();
    void print();

private:
    // Whether the current record is marked printed as stored now and the user may not edit such
    // records. Throws.
    bool printed_beyond_rights() const;
    // Refuses, saying why, where printed_beyond_rights(). Throws.
    bool refuses_printed();
    bool may_delete_row(grid::Grid* grid);
    // The grid's permissions as the mode says.
    void open_grid(bool editing);
    // 删除 of the grid's current row while editing (deletes_grid_rows).
    void remove_grid_row();
    // The cursor into the grid's first cell to type, after 新增 and 修改.
    void focus_first_cell();
    // The button that starts the next change once a 确认 is through: 新增, or 修改 where the
    // window has no 新增 (or the user may not use it); null where neither is usable.
    QPushButton* next_change_button() const;
    // 取消's work; a correction dropped by a refusal keeps its record current (no after_cancel).
    void end_edit(bool move_after);

    QPointer<QWidget> window_;
    DataControl* data_;
    RecordForm& form_;
    RecordEditorOptions options_;
    EditSession* session_;
    QPushButton* edit_button_ = nullptr;
    QPushButton* delete_button_ = nullptr;
    QPointer<QPushButton> add_button_;
    GridEditing grid_;
};

}  // namespace vellidor

#include "common/record_editing.h"

#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/dbfiles/db_error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/windows/windows.h"

#include <QCloseEvent>
#include <QPushButton>

namespace vellidor {

namespace {

const QString kPrintedRefusal = QStringLiteral("该检验单已印，您没有修改已印检验单的权限。");
const QString kNoDeleteRight = QStringLiteral("您没有删除检验记录的权限。");
const QString kNoCurrentRecord = QStringLiteral("没有当前记录");

void refuse(const QString& message, QWidget* window) {
    dialogs::system_message(message, dialogs::Icon::Critical, dialogs::Buttons::Ok, window);
}

}  // namespace

bool RecordForm::confirm_removal(QWidget* window) { return confirm_delete(window); }

RecordEditor::RecordEditor(QWidget* window, const ButtonRow& row, DataControl* data, RecordForm& form,
                           const RecordEditorOptions& options)
    : QObject(window), window_(window), data_(data), form_(form), options_(options), session_(new EditSession(this)) {
    using namespace button_name;
    const EditButtons b = row.edit_buttons();
    edit_button_ = b.edit;
    delete_button_ = b.del;
    add_button_ = b.add;
    if (options_.deletes_grid_rows) {
        EditButtons browsing = b;
        browsing.del = nullptr;
        session_->set_button(b.del, EditSession::Use::Editing);
        session_->set_buttons(browsing);
    } else {
        session_->set_buttons(b);
    }
    if (options_.navigation_rests_while_editing)
        for (const char* name : {kFirst, kFirstOfSheet, kPrevious, kNext, kNextOfSheet, kLast})
            session_->set_button(row.button(QString::fromLatin1(name)), EditSession::Use::Browse);
    for (const char* name : {kFind, kPrint})
        session_->set_button(row.button(QString::fromLatin1(name)), EditSession::Use::Browse);

    RecordNavigator* navigator = row.navigate(data_, window);
    if (!options_.navigation_rests_while_editing) navigator->set_move_guard([this] { return save_before_move(); });
    auto on_click = [this](QPushButton* button, void (RecordEditor::*handler)()) {
        if (button) connect(button, &QPushButton::clicked, this, handler);
    };
    on_click(b.add, &RecordEditor::add);
    on_click(b.edit, &RecordEditor::edit);
    on_click(b.del, &RecordEditor::remove);
    on_click(b.ok, &RecordEditor::ok);
    on_click(b.cancel, &RecordEditor::cancel);
    if (auto* work = qobject_cast<windows::WorkWindow*>(window); work && b.ret)
        connect(b.ret, &QPushButton::clicked, work, &windows::WorkWindow::close_by_program);
    on_click(row.button(QString::fromLatin1(kFind)), &RecordEditor::find);
    on_click(row.button(QString::fromLatin1(kPrint)), &RecordEditor::print);

    connect(session_, &EditSession::mode_changed, this, [this](EditMode mode) {
        open_grid(mode != EditMode::Browse);
        form_.editing_changed(mode != EditMode::Browse);
    });
    connect(data_, &DataControl::moved, this, [this] {
        // While a record is edited the handlers say what shows.
        if (editing()) return;
        guarded(window_, [this] { form_.current_changed(); });
        update_edit_button();
    });
}

void RecordEditor::apply_rights() {
    if (!options_.record_rights) return;
    update_edit_button();
    if (delete_button_) delete_button_->setVisible(session::shared().can_delete);
}

bool RecordEditor::may_edit() const {
    if (!options_.record_rights) return true;
    if (!session::shared().can_edit) return false;
    try {
        return !printed_beyond_rights();
    } catch (const db::DbError&) {
        return true;  // 修改 reads the mark again and reports the failure
    }
}

bool RecordEditor::printed_beyond_rights() const {
    return !session::shared().can_edit_printed && form_.printed();
}

bool RecordEditor::refuses_printed() {
    if (!printed_beyond_rights()) return false;
    update_edit_button();
    refuse(kPrintedRefusal, window_);
    return true;
}

void RecordEditor::update_edit_button() {
    if (edit_button_ && options_.record_rights) edit_button_->setVisible(may_edit());
}

void RecordEditor::show_current() {
    data_->show_current();
    form_.show_record();
    update_edit_button();
}

void RecordEditor::guard_row_deletes(grid::Grid* grid) {
    if (grid) grid->set_delete_guard([this, grid] { return may_delete_row(grid); });
}

bool RecordEditor::may_delete_row(grid::Grid* grid) {
    if (!options_.record_rights || adding() || session::shared().can_delete) return true;
    // A row added since the correction began is not stored yet: taking it out deletes nothing.
    const db::Recordset* rs = grid->recordset();
    if (rs && rs->has_current() && rs->is_added(rs->position())) return true;
    refuse(kNoDeleteRight, window_);
    return false;
}

void RecordEditor::edit_in_grid(const GridEditing& grid) {
    grid_ = grid;
    if (!grid_.grid) return;
    grid_.grid->set_enter_walks_cells(true);
    grid_.grid->set_click_opens_list(true);
    open_grid(editing());
}

void RecordEditor::open_grid(bool editing) {
    grid::Grid* grid = grid_.grid;
    if (!grid) return;
    grid->set_allow_add_new(editing);
    grid->set_allow_delete(editing && grid_.delete_key &&
                           (!options_.record_rights || session::shared().can_delete));
    grid->set_allow_update(editing);
}

void RecordEditor::remove_grid_row() {
    if (!editing() || !grid_.grid || (options_.record_rights && !session::shared().can_delete)) return;
    guarded(window_, [this] { grid_.grid->delete_current_row(); });
}

// ---- 新增, 修改, 确认, 取消, 删除

void RecordEditor::add() {
    if (editing() || !form_.may_add()) return;
    session_->begin_adding();
    if (!guarded(window_, [this] { form_.begin_adding(); })) {
        // The record could not be begun: what it took is given back, and the window browses.
        guarded(window_, [this] { form_.adding_failed(); });
        session_->end();
        show_current();
        return;
    }
    show_current();
    if (QWidget* first = form_.first_input()) first->setFocus(Qt::OtherFocusReason);
    form_.editing_begun(EditMode::Adding);
    focus_first_cell();
}

void RecordEditor::focus_first_cell() {
    if (grid_.grid && !grid_.first_field.isEmpty())
        grid_.grid->focus_cell(grid_.grid->column_of_field(grid_.first_field));
}

void RecordEditor::edit() {
    if (editing() || (options_.record_rights && !session::shared().can_edit)) return;
    // Said at once: nothing is opened for typing that would have no record to go into.
    if (!form_.has_current()) return refuse(kNoCurrentRecord, window_);
    if (options_.record_rights) {
        // Read now: another station may have printed the record since this window showed it.
        bool refused = true;
        guarded(window_, [&] { refused = refuses_printed(); });
        if (refused) return;
    }
    form_.begin_editing();
    session_->begin_editing();
    form_.editing_begun(EditMode::Editing);
    focus_first_cell();
}

void RecordEditor::ok() {
    if (!editing()) return;
    // The checks come first: until they pass, the window stays in edit mode and nothing is written.
    // A cell still being typed is taken first; a refused text stays in it to be corrected.
    if (grid_.grid && !grid_.grid->commit_edit(grid::Refusal::SaidEveryTime)) return;
    if (!form_.check_before_saving()) return;
    const bool was_adding = adding();
    bool written = false;
    bool printed_meanwhile = false;
    const bool ran = guarded(window_, [&] {
        db::Transaction transaction(*data_->shared_connection());
        // Read inside the transaction, which holds the file for writing: a record printed
        // elsewhere since 修改 is not written over, and none can be printed before the commit.
        if (!was_adding && options_.record_rights && printed_beyond_rights()) {
            printed_meanwhile = true;
            return;
        }
        written = form_.save(was_adding);
        if (written) transaction.commit();
    });
    // A failure rolled everything back: the record is pending again, to be saved or cancelled.
    if (!ran) {
        guarded(window_, [this] { form_.save_failed(); });
        if (options_.record_gone_ends_edit && editing() && !(data_->is_open() && data_->recordset().has_current())) {
            session_->end();
            guarded(window_, [this] { form_.record_gone(); });
            show_current();
        }
        return;
    }
    if (printed_meanwhile) {
        // This user can never save the correction: it is dropped, as 取消 does (some windows have
        // no 取消 to leave it by), and the record shows as stored, marked, still current.
        refuse(kPrintedRefusal, window_);
        end_edit(false);
        return;
    }
    if (!written) {
        form_.save_refused();
        return;
    }
    session_->end();
    show_current();
    form_.saved(was_adding);
    // Where the next change starts, rather than 返回, where the focus would fall as 确认 is
    // disabled, and where the next Enter would close the window.
    if (options_.saving_focuses_next_change)
        if (QPushButton* next = next_change_button()) next->setFocus(Qt::OtherFocusReason);
}

QPushButton* RecordEditor::next_change_button() const {
    for (QPushButton* button : {add_button_.data(), edit_button_})
        if (button && button->isVisible() && button->isEnabled()) return button;
    return nullptr;
}

bool RecordEditor::save_before_move() {
    // The rows of a grid list are one record edited together: a move among them writes nothing
    // (their data control holds its changes in batch mode), so it needs no 确认. The cell being
    // typed is handed in first; a refused text keeps the position, and the cell open with it.
    if (!editing()) return true;
    if (grid_.grid) return grid_.grid->commit_edit(grid::Refusal::SaidOnce);
    ok();
    return !editing();
}

void RecordEditor::cancel() { end_edit(true); }

void RecordEditor::end_edit(bool move_after) {
    if (!editing()) return;
    const bool was_adding = adding();
    if (grid_.grid) grid_.grid->cancel_edit();
    guarded(window_, [&] { form_.discard_edit(was_adding); });
    session_->end();
    // Moved back where 取消 leads, or read again where it stands, so it shows as stored.
    if (move_after) guarded(window_, [this] { form_.after_cancel(); });
    else guarded(window_, [this] { form_.current_changed(); });
    show_current();
}

void RecordEditor::remove() {
    if (options_.deletes_grid_rows) {
        remove_grid_row();
        return;
    }
    if (editing() || (options_.record_rights && !session::shared().can_delete)) return;
    if (!form_.may_remove()) {
        // Nothing current is said at once, before any question: there is nothing to ask about.
        if (!form_.has_current()) refuse(kNoCurrentRecord, window_);
        return;
    }
    if (!form_.confirm_removal(window_)) return;
    // Nothing was typed for a deletion: a refusal says the record was not deleted.
    try {
        form_.remove();
    } catch (const db::DbError& e) {
        report_failure(e.as_deletion_refusal(), window_);
    }
    show_current();
}

// ---- 查询, 打印

void RecordEditor::find() {
    if (editing()) return;
    bool moved = true;
    guarded(window_, [&] { moved = form_.find(); });
    if (moved) show_current();
}

void RecordEditor::print() {
    if (editing()) return;
    if (form_.print()) show_current();
}

void RecordEditor::window_closed(QCloseEvent* event) {
    if (!event->isAccepted() || !editing()) return;
    // Nothing typed into the grid reaches its rows on the way out.
    if (grid_.grid) grid_.grid->cancel_edit();
    if (!adding()) return;
    // Closed by the program while a record was added: what it holds is not left behind.
    guarded(window_, [this] { form_.abandon(); });
}

}  // namespace vellidor

#include "analysis/correction_editing.h"

#include "analysis/form_widgets.h"
#include "common/editing.h"
#include "common/record_editing.h"
#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"
#include "platform/grid/grid_view.h"
#include "platform/windows/windows.h"
#include "sheets/sheet_widgets.h"

#include <QPushButton>

namespace vellidor::analysis {

namespace {

void correct(QWidget* window, RecordEditor* editor) {
    if (!session::shared().can_edit) {
        show_critical(QStringLiteral("您没有修改检验记录的权限。"), window);
        return;
    }
    // Nothing without a current record; the editor reads the printed mark as stored now.
    editor->edit();
}

// Where a correction is typed: the result of the current row of the rows shown, as Enter then
// walks them (a record's first row, as it is shown, unless the user stood on another); a record
// without rows starts at its first box.
void put_cursor_where_typed(const CorrectionControls& c) {
    for (grid::Grid* r : c.row_grids) {
        db::Recordset* rows = r->recordset();
        if (r->isHidden() || !r->data_control() || !rows || !rows->is_open() || rows->record_count() == 0) continue;
        if (!rows->has_current()) rows->move_first();
        r->focus_cell(r->column_of_field(QStringLiteral("cdz")));
        return;
    }
    for (QWidget* box : c.inputs) {
        if (box->isEnabled() && !box->isHidden()) {
            box->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void remove(QWidget* window, RecordEditor* editor) {
    if (!session::shared().can_delete) {
        show_critical(QStringLiteral("您没有删除检验记录的权限。"), window);
        return;
    }
    editor->remove();  // asks first; nothing without a current record
}

}  // namespace

RecordEditor* make_correction_editor(windows::WorkWindow* window, DataControl* data, RecordForm& form,
                                     const CorrectionControls& c) {
    auto* editor = new RecordEditor(window, ButtonRow{}, data, form);
    for (grid::Grid* r : c.row_grids) {
        editor->guard_row_deletes(r);
        sheets::enter_types_down_results(r);  // as on the sheet the rows were typed into
    }
    EditSession* session = editor->session();
    session->set_button(c.find, EditSession::Use::Browse);
    session->set_button(c.del, EditSession::Use::Browse);
    session->set_button(c.edit, EditSession::Use::Browse);
    session->set_button(c.ret, EditSession::Use::Browse);
    session->set_button(c.ok, EditSession::Use::Editing);
    session->set_inputs(c.inputs);
    enter_to_tab(c.inputs);  // Enter moves on from box to box, and from the last into the results
    // The marks are shown among the boxes but never typed: Enter and Tab pass them by (a click
    // still reaches one, to read or copy it, and Enter there moves on).
    for (QWidget* mark : c.marks) {
        set_input_locked(mark, true);
        mark->setFocusPolicy(Qt::ClickFocus);
    }
    enter_to_tab(c.marks);
    // The results follow the last box, and 确认 the results: Enter from the last row of results
    // (and Ctrl+Tab out of them) reaches 确认, not the search criteria placed after them.
    QWidget* last = c.inputs.isEmpty() ? nullptr : c.inputs.last();
    for (grid::Grid* r : c.row_grids) {
        if (last) QWidget::setTabOrder(last, r->view());
        last = r->view();
    }
    confirm_follows(last, c.ok);
    QObject::connect(session, &EditSession::mode_changed, window, [list = c.list, rows = c.row_grids](EditMode mode) {
        const bool editing = mode != EditMode::Browse;
        list->setEnabled(!editing);
        for (grid::Grid* r : rows) {
            r->set_allow_update(editing);
            r->set_allow_delete(editing);
        }
    });
    QObject::connect(c.del, &QPushButton::clicked, window,
                     [window, editor] { guarded(window, [&] { remove(window, editor); }); });
    QObject::connect(c.edit, &QPushButton::clicked, window, [window, editor, c] {
        guarded(window, [&] {
            correct(window, editor);
            // Else the focus is left to the button row, where 修改 gave it up, and what the user
            // types goes nowhere.
            if (editor->editing()) put_cursor_where_typed(c);
        });
    });
    QObject::connect(c.ok, &QPushButton::clicked, window, [window, editor, next = c.edit] {
        guarded(window, [&] {
            editor->ok();
            // A correction ended: the focus goes on to 修改, where the next one starts, not back
            // into the boxes, which browsing locks.
            if (!editor->editing() && next->isEnabled() && next->isVisible()) next->setFocus(Qt::OtherFocusReason);
        });
    });
    QObject::connect(c.ret, &QPushButton::clicked, window, &windows::WorkWindow::close_by_program);
    return editor;
}

}  // namespace vellidor::analysis

#include "analysis/correction_editing.h"

#include "analysis/form_widgets.h"
#include "common/editing.h"
#include "common/record_editing.h"
#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/grid/grid.h"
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
    QObject::connect(c.edit, &QPushButton::clicked, window,
                     [window, editor] { guarded(window, [&] { correct(window, editor); }); });
    QObject::connect(c.ok, &QPushButton::clicked, window, [window, editor] { guarded(window, [&] { editor->ok(); }); });
    QObject::connect(c.ret, &QPushButton::clicked, window, &windows::WorkWindow::close_by_program);
    return editor;
}

}  // namespace vellidor::analysis

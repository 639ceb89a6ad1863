/*
 * Carries out what the settings lists have in common: it creates the grid, connects the record
 * editor to it and deletes the current record in one transaction. A subclass fills the buttons
 * first, then calls make_editor() once; until then there is no editor, and closing the window
 * allows for that.
 */
#include "settings/settings_list_window.h"

#include "common/session.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/dbfiles/db_error.h"
#include "platform/grid/grid.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace vellidor::settings {

SettingsListWindow::SettingsListWindow(QWidget* parent) : WorkWindow(parent) {
    layout_ = new QVBoxLayout(this);
    grid_ = new grid::Grid(this);
    grid_->setObjectName(QStringLiteral("TDBGrid1"));
    layout_->addWidget(grid_, 1);
}

bool SettingsListWindow::can_edit() { return session::shared().can_edit; }
bool SettingsListWindow::can_delete() { return session::shared().can_delete; }

// Keeps records for remove(). The grid in the caller's editing is replaced by the window's own, so
// a subclass need not set it.
void SettingsListWindow::make_editor(DataControl* records, const RecordEditorOptions& options,
                                     const GridEditing& editing, const QList<QWidget*>& inputs) {
    records_ = records;
    editor_ = new RecordEditor(this, buttons_, records, *this, options);
    if (!inputs.isEmpty()) editor_->session()->set_inputs(inputs, EditSession::BrowseFocus::Stays);
    GridEditing on_grid = editing;
    on_grid.grid = grid_;
    editor_->edit_in_grid(on_grid);
}

void SettingsListWindow::place(int height_cut_twips) {
    windows::place_in_work_area(this, height_cut_twips, windows::Sizing::Fixed);
}

void SettingsListWindow::remove() {
    db::Recordset& rs = records_->recordset();
    try {
        records_->write_together([&] {
            // Runs while the record is still current, so an override can still read its fields.
            remove_along();
            // A row of the grid goes through the grid, whose current row then follows the rule.
            if (grid_->data_control() == records_) grid_->delete_current_row();
            else rs.delete_current();
            rs.update_batch();
        });
    } catch (const db::DbError&) {
        rs.cancel_batch();  // the record is still stored, and shown again
        throw;
    }
    // Reached only after the transaction succeeded; a failure has been thrown on by then.
    removed();
}

void SettingsListWindow::closeEvent(QCloseEvent* event) {
    WorkWindow::closeEvent(event);
    if (editor_) editor_->window_closed(event);
}

}  // namespace vellidor::settings

#pragma once

#include "common/record_editing.h"
#include "platform/windows/windows.h"

class QPushButton;
class QVBoxLayout;

namespace vellidor {
class DataControl;
namespace grid {
class Grid;
}
}  // namespace vellidor

namespace vellidor::settings {

// What every settings list shares, whatever stands above its grid: the grid TDBGrid1 filling the
// window, the row of buttons under it, the record editor that runs them over the window's
// records, placement over the work area at a fixed size, and 删除 of the current record.
//
// The editor owns the flow and its failure path: a 确认 that fails has rolled back before it
// is said, and the window stays in edit mode with every typed row and deletion still pending, to
// be written once by the next 确认; only a row another station changed is read again (the
// recordset's conflict rule). A window therefore reads nothing anew inside 确认's transaction
// that it would need back after a rollback.
class SettingsListWindow : public windows::WorkWindow, protected RecordForm {
    Q_OBJECT
public:
    grid::Grid* grid() const { return grid_; }
    QPushButton* button(const QString& name) const { return buttons_.button(name); }
    bool in_edit_mode() const { return editor_ && editor_->editing(); }

    // Places the window and reads its rows. Throws db::DbError when they cannot be read.
    virtual void load() = 0;

protected:
    explicit SettingsListWindow(QWidget* parent);

    static bool can_edit();
    static bool can_delete();

    // The window's outer layout: the grid stands in it; a window puts its header above it
    // (insert at 0) and its buttons below.
    QVBoxLayout* outer_layout() const { return layout_; }
    void set_buttons(const ButtonRow& buttons) { buttons_ = buttons; }
    const ButtonRow& buttons() const { return buttons_; }

    // The record editor over the buttons, with records as its main data control, running the grid
    // as editing says; inputs are the boxes its session locks in browsing (once bound, which
    // opens them). Made once, in the subclass's constructor.
    void make_editor(DataControl* records, const RecordEditorOptions& options, const GridEditing& editing,
                     const QList<QWidget*>& inputs = {});
    RecordEditor& editor() const { return *editor_; }

    // Places the window over the work area, at a fixed size.
    void place(int height_cut_twips);

    // 删除 of the current record, for every list: it goes from its table at once, with what
    // remove_along() takes, in one transaction; when that fails nothing goes and the record shows
    // again as stored. Throws db::DbError.
    void remove() final;
    // Inside 删除's transaction, before the record goes: what goes with it. Throws.
    virtual void remove_along() {}
    // After 删除 committed: which record becomes current (by default the grid's rule, the row
    // after it or the one before it when it was the last). Throws.
    virtual void removed() {}

    bool refuses_user_close() const override { return in_edit_mode(); }
    void closeEvent(QCloseEvent* event) override;

private:
    QVBoxLayout* layout_ = nullptr;
    grid::Grid* grid_ = nullptr;
    DataControl* records_ = nullptr;
    ButtonRow buttons_;
    RecordEditor* editor_ = nullptr;
};

}  // namespace vellidor::settings

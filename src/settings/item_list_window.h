#pragma once

#include "common/record_editing.h"
#include "platform/windows/windows.h"
#include "settings/item_list_catalogue.h"

class QPushButton;

namespace vellidor {
class DataControl;
namespace grid {
class Grid;
}
}  // namespace vellidor

namespace vellidor::settings {

// What the item-list windows share: a grid TDBGrid1 over the list's main data control filling
// the window above a row of picture buttons, placed over the work area, its rights read from the
// login, the record editor that runs its buttons over the grid's rows, and the saving steps
// their 确认 is built from.
//
// The data control is in batch mode: what the user types stays pending, whatever the grid's
// position does, until 确认 writes it in one transaction; a window closed while editing (by the
// program) leaves nothing of it in the table.
class ItemListWindow : public windows::WorkWindow {
    Q_OBJECT
public:
    const ItemListSpec& spec() const { return spec_; }
    grid::Grid* grid() const { return grid_; }
    DataControl* data() const { return data_; }
    QPushButton* button(const QString& name) const { return buttons_.button(name); }
    bool in_edit_mode() const { return editor_->editing(); }

    // Places the window and reads its rows. Throws db::DbError when a list cannot be read.
    virtual void load() = 0;

protected:
    ItemListWindow(const ItemListSpec& spec, const QList<ButtonSpec>& buttons, QWidget* parent);

    static bool can_edit();
    static bool can_delete();
    static QString conn_str();

    // The record editor over the window's buttons and grid; the subclass, which implements
    // form, makes it in its constructor. Rows are typed into the grid from its item name on.
    void make_editor(RecordForm& form, const RecordEditorOptions& options);
    RecordEditor& editor() const { return *editor_; }
    const ButtonRow& buttons() const { return buttons_; }
    void place();

    // Every pending row is written. Throws db::DbError; run it inside 确认's transaction.
    void write_pending();
    // Each row's range basis (basis) and its number 1..N in list order (renumber), written.
    // Throws db::DbError; run it inside 确认's transaction.
    void set_basis_and_numbers(bool basis, bool renumber);

    bool refuses_user_close() const override { return editor_->editing(); }
    void closeEvent(QCloseEvent* event) override;

private:
    ItemListSpec spec_;
    grid::Grid* grid_ = nullptr;
    DataControl* data_ = nullptr;
    ButtonRow buttons_;
    RecordEditor* editor_ = nullptr;
};

}  // namespace vellidor::settings

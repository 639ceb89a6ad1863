#pragma once

#include "settings/item_list_catalogue.h"
#include "settings/settings_list_window.h"

namespace vellidor::db {
class Recordset;
}

namespace vellidor::settings {

// What the item-list windows add to a settings list: the grid over the list's main data
// control, a row of picture buttons under it, and the saving steps their 确认 is built from.
// Rows are typed into the grid from the item name on.
//
// The data control is in batch mode: what the user types stays pending, whatever the grid's
// position does, until 确认 writes it in one transaction; a window closed while editing (by the
// program) leaves nothing of it in the table.
class ItemListWindow : public SettingsListWindow {
    Q_OBJECT
public:
    const ItemListSpec& spec() const { return spec_; }
    DataControl* data() const { return data_; }

protected:
    ItemListWindow(const ItemListSpec& spec, const QList<ButtonSpec>& buttons, QWidget* parent);

    static QString conn_str();

    // The record editor over the list's rows, with the window's options.
    void make_editor(const RecordEditorOptions& options);
    void place() { SettingsListWindow::place(spec_.height_cut_twips); }

    // Every pending row is written. Throws db::DbError; run it inside 确认's transaction.
    void write_pending();
    // Each row of rows gets its range basis (basis) and its number 1..N in the rows' order
    // (renumber), written. Throws db::DbError; run it inside 确认's transaction.
    static void set_basis_and_numbers(db::Recordset& rows, bool basis, bool renumber);

private:
    ItemListSpec spec_;
    DataControl* data_ = nullptr;
};

}  // namespace vellidor::settings

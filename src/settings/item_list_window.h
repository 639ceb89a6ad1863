#pragma once

#include "common/editing.h"
#include "platform/windows/windows.h"
#include "settings/item_list_catalogue.h"

#include <functional>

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
// login, its editing mode, and the saving steps their 确认 handlers are built from.
class ItemListWindow : public windows::WorkWindow {
    Q_OBJECT
public:
    const ItemListSpec& spec() const { return spec_; }
    grid::Grid* grid() const { return grid_; }
    DataControl* data() const { return data_; }
    QPushButton* button(const QString& name) const { return buttons_.button(name); }
    bool in_edit_mode() const { return session_->editing(); }

    // Places the window and reads its rows. Throws db::DbError when a list cannot be read.
    virtual void load() = 0;

protected:
    ItemListWindow(const ItemListSpec& spec, const QList<ButtonSpec>& buttons, QWidget* parent);

    static bool can_edit();
    static bool can_delete();
    static QString conn_str();

    EditSession& edit_session() const { return *session_; }
    const ButtonRow& buttons() const { return buttons_; }
    void place();
    // AllowAddNew, AllowUpdate and AllowDelete, switched together.
    void set_grid_permissions(bool add_new, bool update, bool del);

    // Runs 确认's steps (write_pending and whatever else they write) as one transaction on the
    // window's connection. A failure rolls all of it back, reads the rows again (the grid then
    // shows what the table holds; a failure of that read is shown) and is thrown on as db::DbError.
    void save(const std::function<void()>& steps);
    // A cell being typed is taken, then every pending row is written. Throws db::DbError.
    void write_pending();
    // Each row's range basis (basis) and its number 1..N in list order (renumber), written.
    // Throws db::DbError; run it inside save.
    void set_basis_and_numbers(bool basis, bool renumber);

    bool refuses_user_close() const override { return session_->editing(); }
    void closeEvent(QCloseEvent* event) override;

private:
    ItemListSpec spec_;
    grid::Grid* grid_ = nullptr;
    DataControl* data_ = nullptr;
    ButtonRow buttons_;
    EditSession* session_ = nullptr;
};

}  // namespace vellidor::settings

#pragma once

#include "platform/windows/windows.h"
#include "settings/item_list_catalogue.h"

#include <QHash>

class QPushButton;

namespace vellidor {
class DataControl;
namespace db {
class DbError;
}
namespace grid {
class Grid;
}
}  // namespace vellidor

namespace vellidor::settings {

// What the item-list windows share: a grid TDBGrid1 over the list's main data control filling
// the window above a row of picture buttons, placed over the work area, its rights read from the
// login, and the saving steps their 确认 handlers are built from.
class ItemListWindow : public windows::WorkWindow {
    Q_OBJECT
public:
    const ItemListSpec& spec() const { return spec_; }
    grid::Grid* grid() const { return grid_; }
    DataControl* data() const { return data_; }
    QPushButton* button(const QString& name) const { return buttons_.value(name); }

    // Places the window and reads its rows. Throws db::DbError when a list cannot be read.
    virtual void load() = 0;

    struct ButtonSpec {
        const char* name;     // control name; "" puts the gap between the left and right groups
        const char* caption;
        int picture;          // QStyle::StandardPixmap
    };

protected:
    ItemListWindow(const ItemListSpec& spec, const QList<ButtonSpec>& buttons, QWidget* parent);

    static bool can_edit();
    static bool can_delete();
    static QString conn_str();

    void place();
    // AllowAddNew, AllowUpdate and AllowDelete, switched together.
    void set_grid_permissions(bool add_new, bool update, bool del);
    void show_error(const db::DbError& error);

    // A cell being typed is taken, then every pending row is written. Throws db::DbError.
    void write_pending();
    // In one transaction: each row's range basis (basis) and its number 1..N in list order
    // (renumber). Throws db::DbError, having rolled the table back; the rows in the grid are
    // then no longer what the table holds, and the caller reads them again.
    void set_basis_and_numbers(bool basis, bool renumber);
    // Reads the rows again after a failed save, dropping what the failed pass left in them;
    // a failure here is shown.
    void reread_after_failure();

    void closeEvent(QCloseEvent* event) override;

private:
    ItemListSpec spec_;
    grid::Grid* grid_ = nullptr;
    DataControl* data_ = nullptr;
    QHash<QString, QPushButton*> buttons_;
};

}  // namespace vellidor::settings

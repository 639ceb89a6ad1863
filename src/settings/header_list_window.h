#pragma once

#include "common/record_editing.h"
#include "platform/windows/windows.h"
#include "settings/section_settings_catalogue.h"

#include <QMap>
#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;

namespace vellidor {
class DataControl;
namespace db {
class Connection;
}
namespace grid {
class Grid;
}
}  // namespace vellidor

namespace vellidor::settings {

// What the section settings windows share: the header boxes Text1 on the header data control
// AdoprimaryRS (when the window has a header), the grid TDBGrid1 on the list data control
// Adodc_Body_General, the navigation and editing buttons, placed over the work area.
//
// Both data controls are in batch mode on the window's one connection: nothing the user types
// reaches the tables before 确认, which writes header and list rows in one transaction; 取消,
// or a close by the program while editing, drops it all. The subclass's record editor runs the
// buttons and the grid. Nothing changes without the right to edit: the grid takes no row, no
// change and no deletion in view mode, and each handler asks the rights itself.
class HeaderListWindow : public windows::WorkWindow {
    Q_OBJECT
public:
    grid::Grid* grid() const { return grid_; }
    DataControl* header() const { return header_; }  // nullptr in a window without header
    DataControl* list() const { return list_; }
    QLineEdit* box(int index) const { return boxes_.value(index); }
    QPushButton* button(const QString& name) const { return buttons_.button(name); }
    bool in_edit_mode() const { return editor_->editing(); }
    bool adding() const { return editor_->adding(); }

    // Places the window and reads its rows. Throws db::DbError when they cannot be read.
    virtual void load() = 0;

protected:
    HeaderListWindow(const HeaderListSpec& spec, QWidget* parent);

    static bool can_edit();
    static bool can_delete();

    // The record editor over the buttons, which the subclass makes in its constructor with the
    // list (or the header rows) as its records: its session locks the header boxes, and it runs
    // the grid (edit_in_grid; first_field and delete_key as GridEditing says).
    void use_editor(RecordEditor* editor, const QString& first_field, bool delete_key);
    RecordEditor& editor() const { return *editor_; }
    const ButtonRow& buttons() const { return buttons_; }
    db::Connection& connection() const { return *conn_; }
    const std::shared_ptr<db::Connection>& shared_connection() const { return conn_; }

    // Places the window over the work area, at a fixed size.
    void place();
    // Shows 新增 and 修改 only to a user who may edit, 删除 only to one who may also delete.
    void show_buttons_by_rights();
    // Opens the window's one connection, which both data controls share. Throws db::DbError.
    void open_connection();

    // Appends a header row holding the boxes' new values and shows it (not yet stored).
    void begin_header_row();
    // True when every number box reads as a number or is empty; otherwise the user is told and
    // the box has the focus.
    bool number_boxes_readable();
    // Copies the boxes into the header row, an amount as its number and an empty one as no value.
    void take_header_boxes();
    // Runs the steps of a save in one transaction on the window's connection: all of it lands,
    // or the transaction rolls back and the error is thrown on, every row pending again.
    void save(const std::function<void()>& steps);

    bool refuses_user_close() const override { return editor_->editing(); }
    void closeEvent(QCloseEvent* event) override;

private:
    void build_header(QWidget* frame);

    HeaderListSpec spec_;
    DataControl* header_ = nullptr;
    DataControl* list_ = nullptr;
    std::shared_ptr<db::Connection> conn_;
    grid::Grid* grid_ = nullptr;
    QMap<int, QLineEdit*> boxes_;
    ButtonRow buttons_;
    RecordEditor* editor_ = nullptr;
};

}  // namespace vellidor::settings

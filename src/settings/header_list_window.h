#pragma once

#include "settings/section_settings_catalogue.h"
#include "settings/settings_list_window.h"

#include <QMap>
#include <memory>

class QLineEdit;

namespace vellidor::db {
class Connection;
}

namespace vellidor::settings {

// What the section settings windows add to a settings list: the header boxes Text1 on the header
// data control AdoprimaryRS (when the window has a header) above the grid, which shows the list
// data control Adodc_Body_General, and the navigation and editing buttons under it.
//
// Both data controls are in batch mode on the window's one connection: nothing the user types
// reaches the tables before 确认, which writes header and list rows in one transaction; 取消,
// or a close by the program while editing, drops it all. The subclass makes the record editor
// (use_editor). Nothing changes without the right to edit: the grid takes no row, no
// change and no deletion in view mode, and each handler asks the rights itself.
class HeaderListWindow : public SettingsListWindow {
    Q_OBJECT
public:
    DataControl* header() const { return header_; }  // nullptr in a window without header
    DataControl* list() const { return list_; }
    QLineEdit* box(int index) const { return boxes_.value(index); }

protected:
    HeaderListWindow(const HeaderListSpec& spec, QWidget* parent);

    // The record editor over the buttons, which the subclass makes in its constructor with the
    // list (or the header rows) as its records: its session locks the header boxes, and it runs
    // the grid as editing says.
    void use_editor(DataControl* records, const RecordEditorOptions& options, const GridEditing& editing);
    db::Connection& connection() const { return *conn_; }
    const std::shared_ptr<db::Connection>& shared_connection() const { return conn_; }

    void place() { SettingsListWindow::place(spec_.height_cut_twips); }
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

private:
    void build_header(QWidget* frame);

    HeaderListSpec spec_;
    DataControl* header_ = nullptr;
    DataControl* list_ = nullptr;
    std::shared_ptr<db::Connection> conn_;
    QMap<int, QLineEdit*> boxes_;
};

}  // namespace vellidor::settings

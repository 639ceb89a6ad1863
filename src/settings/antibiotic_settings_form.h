#pragma once

#include "settings/header_list_window.h"

namespace vellidor::settings {

// The settings window of an antibiotic list (AntibioticSettingsForm): an organism group's header
// (report title, item name, fee of one test) over its antibiotics with their breakpoints, or the
// antibiotic master list alone. The grid's drop-down TD offers the master list's antibiotics (or,
// in the master list, its classes).
//
// 新增 appends a row numbered after the last one, 修改 opens the list, and with it the header, for
// changes; 确认 writes header and list as one unit, 取消 drops everything since 新增 or 修改.
// 删除 removes the current row at once, in view mode. A group whose header table is still empty
// shows its default header, stored by the first 确认.
class AntibioticSettingsForm : public HeaderListWindow {
    Q_OBJECT
public:
    explicit AntibioticSettingsForm(const AntibioticListSpec& spec, QWidget* parent = nullptr);

    void load() override;
    const AntibioticListSpec& spec() const { return spec_; }
    DataControl* drop_down_list() const { return drop_down_; }  // Ado_XMcX

private:
    void add();
    void edit();
    void remove();
    void confirm();
    void cancel();
    void ensure_header_row();
    void read_drop_down();
    void on_cell_updated(int column);

    AntibioticListSpec spec_;
    DataControl* drop_down_ = nullptr;
};

}  // namespace vellidor::settings

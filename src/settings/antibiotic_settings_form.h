#pragma once

#include "settings/header_list_window.h"

namespace vellidor::settings {

// The settings window of an antibiotic list (AntibioticSettingsForm): an organism group's header
// (report title, item name, fee of one test) over its antibiotics with their breakpoints, or the
// antibiotic master list alone. The grid's drop-down TD offers the master list's antibiotics (or,
// in the master list, its classes).
//
// 新增 appends a row numbered after the last one, with the cursor in its drop-down cell; 修改
// opens the list, and with it the header, for changes; 确认 writes header and list as one unit,
// 取消 drops everything since 新增 or 修改. 删除 removes the current row at once, in view mode,
// without a question. A group whose header table is still empty shows its default header,
// stored by the first 确认.
class AntibioticSettingsForm : public HeaderListWindow {
    Q_OBJECT
public:
    explicit AntibioticSettingsForm(const AntibioticListSpec& spec, QWidget* parent = nullptr);

    void load() override;
    const AntibioticListSpec& spec() const { return spec_; }

private:
    // The steps of the record editor, whose records are the list's rows. 修改 opens the list,
    // empty or not.
    bool has_current() const override;
    bool may_remove() const override;
    bool may_add() override { return can_edit(); }
    void begin_adding() override;
    void adding_failed() override { discard_edit(true); }
    void begin_editing() override;
    bool check_before_saving() override { return number_boxes_readable(); }
    bool save(bool adding) override;
    void saved(bool was_adding) override;
    void discard_edit(bool adding) override;
    bool confirm_removal(QWidget*) override { return true; }

    void ensure_header_row();
    void read_drop_down();
    void on_cell_updated(int column);

    AntibioticListSpec spec_;
    DataControl* drop_down_ = nullptr;  // Ado_XMcX
};

}  // namespace vellidor::settings

#pragma once

#include "settings/item_list_window.h"

namespace vellidor::settings {

// The item, fee and range list with record navigation (MasterItemListForm): one grid over the
// whole table in xc order; 首端 向前 向后 末端, usable while editing too; 新增 appends a row
// numbered after the last row, with the cursor in its item name; 修改 makes the grid editable;
// 删除 deletes the current row at once, in view mode, without a question; 确认 writes everything
// and sets every row's range basis where the list has ranges (numbers are never rewritten);
// 取消 drops everything since 新增 or 修改, the row 新增 added with it.
class MasterItemListForm : public ItemListWindow {
    Q_OBJECT
public:
    explicit MasterItemListForm(const ItemListSpec& spec, QWidget* parent = nullptr);

    void load() override;

private:
    // The steps of the record editor, whose records are the list's rows.
    bool has_current() const override;
    bool may_remove() const override;
    bool may_add() override;
    void begin_adding() override;
    void adding_failed() override;
    bool save(bool adding) override;
    void saved(bool was_adding) override;
    void discard_edit(bool adding) override;
    bool confirm_removal(QWidget*) override { return true; }
};

}  // namespace vellidor::settings

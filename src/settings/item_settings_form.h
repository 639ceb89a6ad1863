#pragma once

#include "settings/item_list_window.h"

namespace vellidor::settings {

// The settings window of a test type's item list (ItemSettingsForm): one grid over the list,
// 修改/添置 making it editable with the cursor in the item name of the empty last line, 删除 of
// the current row while editing, and 确认, which writes everything, reads the list again and
// numbers its rows 1..N in list order, setting each row's range basis where the list has one.
// Members with the pick column drop down the item names of the master list sh_sf_ck_szb in the
// item column and fill a row from the item picked or typed. There is no 新增 and no 取消; the
// grid takes nothing in view mode, so that every row typed is written by 确认.
class ItemSettingsForm : public ItemListWindow {
    Q_OBJECT
public:
    explicit ItemSettingsForm(const ItemListSpec& spec, QWidget* parent = nullptr);

    void load() override;

private:
    // The steps of the record editor. The list is the record: 修改/添置 opens it, empty or not.
    bool has_current() const override;
    bool may_add() override { return false; }
    void begin_adding() override {}
    void editing_begun(EditMode mode) override;
    bool save(bool adding) override;
    void saved(bool was_adding) override;
    void discard_edit(bool adding) override;

    // The sheets look an item's range up by its trimmed name: the name is stored trimmed.
    void trim_item_name(int column);
    void fill_from_master_list(int column);

    DataControl* master_ = nullptr;  // Ado_xmCX, without a pick column none
};

}  // namespace vellidor::settings

#pragma once

#include "settings/item_list_window.h"

namespace vellidor::settings {

// The settings window of a test type's item list (ItemSettingsForm): one grid over the list,
// 修改/添置 making it editable, 删除 of the current row while editing, and 确认, which writes
// everything, reads the list again and numbers its rows 1..N in list order, setting each row's
// range basis where the list has one. Members with the pick column drop down the item names of
// the master list sh_sf_ck_szb in the item column and fill a row from the item picked or typed.
// 删除 is offered only while editing; there is no 新增 and no 取消.
class ItemSettingsForm : public ItemListWindow {
    Q_OBJECT
public:
    explicit ItemSettingsForm(const ItemListSpec& spec, QWidget* parent = nullptr);

    void load() override;
    DataControl* master_list() const { return master_; }  // Ado_xmCX, without a pick column none

private:
    void edit();
    void remove();
    void confirm();
    // The sheets look an item's range up by its trimmed name: the name is stored trimmed.
    void trim_item_name(int column);
    void fill_from_master_list(int column);

    DataControl* master_ = nullptr;
};

}  // namespace vellidor::settings

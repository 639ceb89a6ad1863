#pragma once

#include "settings/item_settings_form.h"

namespace vellidor::settings {

// The item list without units and ranges (SimpleItemListForm): the item settings window without
// the master-list pick column and without the range basis; 确认 only numbers the rows 1..N in the
// order in which the list is read again.
class SimpleItemListForm : public ItemSettingsForm {
    Q_OBJECT
public:
    explicit SimpleItemListForm(const ItemListSpec& spec, QWidget* parent = nullptr);
};

}  // namespace vellidor::settings

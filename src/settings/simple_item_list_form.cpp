/*
 * Switches off the pick column and the range basis in a copy of the spec, so the catalogue's entry
 * stays unchanged.
 */
#include "settings/simple_item_list_form.h"

namespace vellidor::settings {

namespace {

ItemListSpec without_ranges(ItemListSpec spec) {
    spec.pick_column = false;
    spec.range_basis = false;
    return spec;
}

}  // namespace

SimpleItemListForm::SimpleItemListForm(const ItemListSpec& spec, QWidget* parent)
    : ItemSettingsForm(without_ranges(spec), parent) {}

}  // namespace vellidor::settings

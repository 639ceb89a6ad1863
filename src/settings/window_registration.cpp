/*
 * Registers the windows of all five settings catalogues by name, each with a function that makes
 * its form. The three item list families share one template because their catalogues have the same
 * spec type; the other two keep the window name inside their layout and are registered in their
 * own loops.
 */
#include "settings/window_registration.h"

#include "platform/windows/windows.h"
#include "settings/antibiotic_settings_form.h"
#include "settings/custom_kind_settings_form.h"
#include "settings/item_list_catalogue.h"
#include "settings/item_settings_form.h"
#include "settings/master_item_list_form.h"
#include "settings/simple_item_list_form.h"

namespace vellidor::settings {

namespace {

template <class Form>
void register_family(const QList<ItemListSpec>& catalogue) {
    // The lambda copies the spec, as it is kept after the loop has moved on.
    for (const ItemListSpec& spec : catalogue)
        windows::register_window(spec.window, windows::loaded([spec] { return new Form(spec); }));
}

}  // namespace

void register_settings_windows() {
    register_family<ItemSettingsForm>(item_settings_catalogue());
    register_family<MasterItemListForm>(master_item_list_catalogue());
    register_family<SimpleItemListForm>(simple_item_list_catalogue());
    for (const CustomKindSpec& spec : custom_kind_catalogue())
        windows::register_window(spec.layout.window,
                                 windows::loaded([spec] { return new CustomKindSettingsForm(spec); }));
    for (const AntibioticListSpec& spec : antibiotic_list_catalogue())
        windows::register_window(spec.layout.window,
                                 windows::loaded([spec] { return new AntibioticSettingsForm(spec); }));
}

}  // namespace vellidor::settings

/*
 * Gives each window of the three item list catalogues a factory that makes its form and loads it
 * when called. A failed load ends in a message and a null window instead of an exception.
 */
#include "settings/register_windows.h"

#include "platform/db/db_error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/windows.h"
#include "settings/item_list_catalogue.h"
#include "settings/item_settings_form.h"
#include "settings/master_item_list_form.h"
#include "settings/simple_item_list_form.h"

namespace vellidor::settings {

namespace {

// A window that cannot read its lists says why and does not open.
template <class Form>
windows::Factory factory(const ItemListSpec& spec) {
    // The spec is captured by value because the factory outlives the reference it was made from.
    return [spec]() -> QWidget* {
        auto* form = new Form(spec);
        try {
            form->load();
        } catch (const db::DbError& e) {
            dialogs::show_error_description(e.description());
            // The form has no parent and was not handed over yet, so it has to be deleted here.
            delete form;
            return nullptr;
        }
        return form;
    };
}

}  // namespace

void register_settings_windows() {
    for (const ItemListSpec& spec : item_settings_catalogue()) windows::register_window(spec.window, factory<ItemSettingsForm>(spec));
    for (const ItemListSpec& spec : master_item_list_catalogue())
        windows::register_window(spec.window, factory<MasterItemListForm>(spec));
    for (const ItemListSpec& spec : simple_item_list_catalogue())
        windows::register_window(spec.window, factory<SimpleItemListForm>(spec));
}

}  // namespace vellidor::settings

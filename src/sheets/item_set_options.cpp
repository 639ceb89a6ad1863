/*
 * Shows a sheet's item sets as radio buttons and starts a new sheet from the chosen one.
 * make_over_result_grid has to run before add_sheet, which reads the choice through options_;
 * add_sheet leaves the set's item count in taken_ for sheet_added to judge.
 */
#include "sheets/item_set_options.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>

namespace vellidor::sheets {

ItemSetOptions::ItemSetOptions(const QList<ItemSetOption>& sets, QWidget* parent)
    : QWidget(parent), sets_(sets), group_(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("item_sets"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    group_->setExclusive(true);
    for (int i = 0; i < sets_.size(); ++i) {
        auto* option = new QRadioButton(sets_.at(i).caption, this);
        option->setObjectName(sets_.at(i).name);
        // The button's id is its index in sets_, which chosen relies on to get from the checked
        // button back to its set.
        group_->addButton(option, i);
        row->addWidget(option);
    }
    row->addStretch(1);
}

// checkedId is -1 while nothing is checked, which gives nullptr. The pointer leads into this
// widget's own list, so it must not be kept beyond the widget.
const ItemSetOption* ItemSetOptions::chosen() const {
    const int id = group_->checkedId();
    return id >= 0 && id < sets_.size() ? &sets_.at(id) : nullptr;
}

}  // namespace vellidor::sheets

namespace vellidor::sheets {

QWidget* ItemSetSheet::make_over_result_grid(QWidget* parent) {
    return options_ = new ItemSetOptions(spec().settings<ItemSetSpec>().options, parent);
}

AddOutcome ItemSetSheet::add_sheet(const QDateTime& now) {
    const ItemSetOption* set = options_->chosen();
    if (!set) return refused(spec().settings<ItemSetSpec>().none_chosen_message, dialogs::Icon::Question);
    taken_ = set->items;
    return store_items(now, set->items);
}

void ItemSetSheet::sheet_added() {
    const QString& empty = spec().settings<ItemSetSpec>().empty_set_message;
    // Only a set of 0 items is announced, and only where the member has a text for it.
    if (taken_ == 0 && !empty.isEmpty())
        dialogs::system_message(empty, dialogs::Icon::Information, dialogs::Buttons::Ok, host());
}

}  // namespace vellidor::sheets

/*
 * Passes the result grid's events and the moments of a save on to the ResultEntry that holds the
 * entry rules. RangedSheet forwards to a RangedEntry only if it was given derived-item rules;
 * otherwise each of its handlers does nothing. Grid events run through with_entry, which guards
 * them, while saving lets its exceptions out.
 */
#include "sheets/ranged_entry.h"

#include "common/editing.h"
#include "platform/db/recordset.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/grid/grid.h"

namespace vellidor::sheets {

RangedEntry::RangedEntry(SheetSurface& surface, DerivedItems derived) : surface_(surface), derived_(derived) {}

RangedEntry::~RangedEntry() = default;

// entry() is called inside the guard on purpose: making the entry needs the connection, and a
// failure there is handled like one in the rule itself.
void RangedEntry::with_entry(const std::function<void(ResultEntry&, db::Recordset&)>& act) {
    db::Recordset* rows = surface_.result_grid()->recordset();
    if (!rows) return;
    guarded(surface_.host(), [&] { act(entry(), *rows); });
}

ResultEntry& RangedEntry::entry() {
    if (!entry_) {
        // The patient is passed as a function, so the entry can ask for the header's present
        // values and not those at the time it was made.
        entry_ = std::make_unique<ResultEntry>(surface_.connection(), surface_.spec(), derived_,
                                               [this] { return surface_.patient(); });
    }
    return *entry_;
}

// QList::value gives a default column for an index out of range, so the field is then empty.
QString RangedEntry::field_of(int column) const { return surface_.result_grid()->columns().value(column).field; }

void RangedEntry::cell_updating(int column) {
    with_entry([&](ResultEntry& e, db::Recordset& rows) {
        e.on_result_editing(rows, field_of(column), surface_.in_edit_mode());
    });
}

void RangedEntry::cell_updated(int column) {
    with_entry([&](ResultEntry& e, db::Recordset& rows) { e.on_result_updated(rows, field_of(column)); });
}

void RangedEntry::current_row() {
    with_entry([&](ResultEntry& e, db::Recordset& rows) { e.compute_derived_items(rows, surface_.in_edit_mode()); });
}

// Not guarded, unlike the grid events: the exception must reach the caller for the save to be
// rolled back.
void RangedEntry::saving(db::Recordset& rows) {
    entry().apply_every_derived_row(rows, surface_.in_edit_mode());
}

void RangedEntry::reset() {
    // Does not make an entry just to clear it.
    if (entry_) entry_->reset();
}

void RangedEntry::item_picked() {
    with_entry([](ResultEntry& e, db::Recordset& rows) { e.item_picked(rows); });
}

void RangedSheet::built() {
    if (ranged_) entry_ = std::make_unique<RangedEntry>(surface(), *ranged_);
}

void RangedSheet::cell_updating(int column, const QString&) {
    if (entry_) entry_->cell_updating(column);
}

void RangedSheet::cell_updated(int column) {
    if (entry_) entry_->cell_updated(column);
}

void RangedSheet::current_row(int) {
    if (entry_) entry_->current_row();
}

void RangedSheet::reset() {
    if (entry_) entry_->reset();
}

void RangedSheet::saving(db::Recordset& rows) {
    if (entry_) entry_->saving(rows);
}

void RangedSheet::save_failed(db::Recordset& rows) {
    // Takes the same unguarded way as saving, so the caller has to expect an exception here too.
    if (entry_) entry_->saving(rows);
}

}  // namespace vellidor::sheets

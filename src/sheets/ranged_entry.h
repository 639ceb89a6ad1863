#pragma once

#include "sheets/result_entry.h"
#include "sheets/sheet_behaviour.h"

#include <functional>
#include <memory>
#include <optional>

namespace vellidor::db {
class Recordset;
}

namespace vellidor::sheets {

// How the results of a member's rows are entered: typed and ranged against the patient's range
// of the item, then flagged; or chosen from the result cell's list, neither ranged nor flagged.
enum class Results { Ranged, Chosen };

// The entry rules of a ranged member (ResultEntry) on the window's result grid: the behaviour
// forwards the grid's events and its moments here. The entry is made on first use, since the
// window's connection exists only once it has loaded. A failure inside a grid event is shown
// and goes no further; the typed value stays either way.
class RangedEntry {
public:
    RangedEntry(SheetSurface& surface, DerivedItems derived);
    ~RangedEntry();

    void cell_updating(int column);
    void cell_updated(int column);
    void current_row();
    // 确认, inside the save: every derived row as the rule of the derived items leaves it, from
    // the sheet's rows as they stand and as they were read (ResultEntry::apply_every_derived_row).
    // Throws db::DbError, which rolls the save back.
    void saving(db::Recordset& rows);
    void reset();
    // The current row was just picked as an item (ResultEntry::item_picked).
    void item_picked();

private:
    void with_entry(const std::function<void(ResultEntry&, db::Recordset&)>& act);
    ResultEntry& entry();
    QString field_of(int column) const;

    SheetSurface& surface_;
    DerivedItems derived_;
    std::unique_ptr<ResultEntry> entry_;
};

// A behaviour whose results are ranged as typed (with a RangedEntry), or chosen (without one):
// the result grid's events, the reset and the save go to the entry where there is one.
class RangedSheet : public SheetBehaviour {
public:
    void built() override;
    void cell_updating(int column, const QString& new_text) override;
    void cell_updated(int column) override;
    void current_row(int row) override;
    void reset() override;
    void saving(db::Recordset& rows) override;
    // The derived rows, as saving leaves them.
    void save_failed(db::Recordset& rows) override;

protected:
    // ranged: the rules of the derived items; none: the results are chosen.
    explicit RangedSheet(std::optional<DerivedItems> ranged) : ranged_(ranged) {}
    RangedEntry* entry() const { return entry_.get(); }

private:
    std::optional<DerivedItems> ranged_;
    std::unique_ptr<RangedEntry> entry_;
};

}  // namespace vellidor::sheets

#pragma once

#include "common/derived_items.h"

#include <QString>
#include <functional>

namespace vellidor::db {
class Connection;
class Recordset;
}  // namespace vellidor::db

namespace vellidor::sheets {

struct SheetSpec;

// The result cdz of the first of the rows whose item jyxm is the item (names trimmed of blanks),
// the empty text when none is: what a derived row reads of an input nobody typed.
QString sheet_result(const db::Recordset& rows, const QString& item);

// The patient as the sheet's header boxes show it when a result is typed (saved or not).
struct PatientHeader {
    QString sex;       // xb
    QString age;       // nl, as typed
    QString age_unit;  // sy
};

// Whether a sheet with reference ranges computes its derived items, and by which rules.
enum class DerivedItems {
    None,         // ranges and flags only
    Panel,        // the panels' rules
    Combination,  // the combination sheet's rules (below)
};

// What happens in the result grid of a sheet with reference ranges while results are typed: the
// range of the row's item is chosen for the patient, the result is flagged against it, and on
// a sheet with derived items the six input results are kept and the four derived rows computed
// from them. The window calls it from the result grid's events; it holds no widget and reads
// the header only through the reader it is given.
//
// Every call works on the current row of the body recordset it is handed (the window's body
// data control may make a new recordset when it reconnects, so none is kept). Fields are found
// by name in any letter case: jyxm item, cdz result, bqts flag, bz_st and bz_en bounds.
//
// The range of an item is read from the member's item table on every call that needs it, by the
// row's item name trimmed of blanks (a bound value: a name with a quote is an ordinary name).
// The first row of that name decides by its ts_yj as stored; a row without an item name, an
// item not in the table, or a ts_yj that names no pair leaves the bounds as they are. The
// bounds are written trimmed of blanks, except on a member that keeps the 老年 and 儿童 bounds
// as stored (SheetSpec::untrimmed_age_bounds).
// Calls that read the item table or write the row throw db::DbError when they fail; the row
// then holds what the call had written so far (nothing, when the item table could not be read).
class ResultEntry {
public:
    using HeaderReader = std::function<PatientHeader()>;

    // The member's behaviour says whether inputs are kept and derived rows computed, and by
    // which rules (DerivedItems); the entry reads the item table, window name and bounds rule of
    // spec. conn must outlive the entry. The item table's name was checked when the row was made
    // (db::TableName).
    ResultEntry(db::Connection& conn, const SheetSpec& spec, DerivedItems derived, HeaderReader header);

    bool computes_derived_items() const { return derived_; }

    // cell_updating of the result grid, before the typed value is taken: in edit mode, when
    // the cell is the result (field cdz), the row takes the range its item has for the patient,
    // whatever is being typed (an emptied result too). Never cancels the change.
    void on_result_editing(db::Recordset& rows, const QString& field, bool editing);

    // cell_updated of the result grid, after the typed value is taken: when the cell is the
    // result, the row's flag against its bounds; then, with derived items, the result of an
    // input row (总蛋白, 白蛋白, 总胆红素, 直接胆红素, 谷草转氨酶, 谷丙转氨酶) is kept, the last
    // typed value winning and an emptied one keeping 0. The grid takes typing only in edit mode,
    // so there is no mode to test here.
    void on_result_updated(db::Recordset& rows, const QString& field);

    // current_row_event of the result grid: in edit mode, with derived items, when the current
    // row is 球蛋白, 白蛋白/球蛋白, 间接胆红素 or 谷草/谷丙, one of its inputs was typed since the
    // last reset and its inputs allow it, the row's result becomes the value computed from its
    // inputs as typed or, not typed, as the sheet's rows hold them (current_inputs: a corrected
    // input reaches its derived rows without its partner typed again); two decimals, " .75",
    // "-5", " 0". The row is then ranged and flagged (apply_range_and_flag). Otherwise the row
    // keeps result, bounds and flag, so moving over the rows of a sheet nobody typed into
    // changes nothing. Inputs typed after a derived row was computed reach it only when it is
    // current again.
    // On the combination sheet 白蛋白/球蛋白 needs only 总蛋白 - 白蛋白 to be non-zero, a derived
    // row keeps the bounds it has and is flagged against them, and 谷草/谷丙 keeps its flag.
    void compute_derived_items(db::Recordset& rows, bool editing);

    // 确认: compute_derived_items on every derived row of the sheet, as if each were current in
    // turn, so a corrected input never leaves a derived row saved with the value of the input
    // it replaced, whether or not the user moved onto that row. The current row stays current.
    void compute_every_derived_item(db::Recordset& rows, bool editing);

    // The current row was just picked as an item, replacing previous_item (empty for a new row):
    // the range of its new item for the patient, into its bounds; a result the row already
    // holds (or a flag it carries) is flagged again against them, and the old item's kept
    // input is dropped, so derived rows read it from the sheet's rows again.
    void item_picked(db::Recordset& rows, const QString& previous_item);

    // The current row is about to be removed: its item's kept input is dropped, so no derived
    // row is computed from a result that is no longer on the sheet.
    void row_removing(db::Recordset& rows);

    // The range and then the flag of the current row, whatever the mode and the cell: for a
    // value the window writes into the result itself.
    void apply_range_and_flag(db::Recordset& rows);

    // The kept inputs back to 0: at the end of 确认 and of 取消, and whenever the rows of
    // another sheet are shown, so no sheet is computed from another sheet's results.
    void reset() { inputs_.clear(); }
    const DerivedInputs& inputs() const { return inputs_; }

private:
    void choose_range(db::Recordset& rows);
    void flag(db::Recordset& rows);

    db::Connection& conn_;
    HeaderReader header_;
    QString range_sql_;  // the item's basis and pairs from the member's item table, by name
    bool derived_ = false;
    bool combination_ = false;
    DerivedInputs inputs_;
    bool untrimmed_age_bounds_ = false;  // SheetSpec::untrimmed_age_bounds
};

}  // namespace vellidor::sheets

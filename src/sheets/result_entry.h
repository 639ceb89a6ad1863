#pragma once

#include "sheets/derived_rows.h"

#include <QString>
#include <functional>

namespace vellidor::db {
class Connection;
class Recordset;
}  // namespace vellidor::db

namespace vellidor::sheets {

struct SheetSpec;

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
// a sheet with derived items the four derived rows are computed from the input rows of the
// sheet. The window calls it from the result grid's events; it holds no widget and reads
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

    // The member's behaviour says whether derived rows are computed, and by which rules
    // (DerivedItems); the entry reads the item table, window name and bounds rule of spec. conn
    // must outlive the entry. The item table's name was checked when the row was made
    // (db::TableName).
    ResultEntry(db::Connection& conn, const SheetSpec& spec, DerivedItems derived, HeaderReader header);

    bool computes_derived_items() const { return derived_; }

    // cell_updating of the result grid, before the typed value is taken: in edit mode, when
    // the cell is the result (field cdz), the row takes the range its item has for the patient,
    // whatever is being typed (an emptied result too). Never cancels the change.
    void on_result_editing(db::Recordset& rows, const QString& field, bool editing);

    // cell_updated of the result grid, after the typed value is taken: when the cell is the
    // result, the row's flag against its bounds; with derived items, a derived row whose result
    // the user typed keeps that result and flag as typed by hand until the edit ends. The grid
    // takes typing only in edit mode, so there is no mode to test here.
    void on_result_updated(db::Recordset& rows, const QString& field);

    // current_row_event of the result grid: in edit mode, with derived items, when the current
    // row is 球蛋白, 白蛋白/球蛋白, 间接胆红素 or 谷草/谷丙, the row takes what the one rule of the
    // derived items gives it (DerivedRows): while none of its inputs changed in this edit, the
    // value typed into it by hand, else the row as read, so moving over the rows of a sheet
    // nobody typed into changes nothing; once an input changed, the value its inputs on the
    // sheet now give (two decimals: " .75", "-5", " 0"), ranged and flagged
    // (apply_range_and_flag), else the value typed by hand, else no result and no flag. Its
    // bounds stay unless a value is computed.
    // On the combination sheet a computed value is flagged against the bounds the row has, and
    // 谷草/谷丙 is written without touching its flag.
    void compute_derived_items(db::Recordset& rows, bool editing);

    // 确认, inside its transaction: every derived row of the sheet as compute_derived_items
    // leaves it, whether or not the user moved onto it, without moving the current row, so no
    // grid event is raised while the transaction is open. Throws db::DbError (the range
    // look-up).
    void apply_every_derived_row(db::Recordset& rows, bool editing);

    // The current row was just picked as an item: the range of its new item for the patient,
    // into its bounds; a result the row already holds (or a flag it carries) is flagged again
    // against them.
    void item_picked(db::Recordset& rows);

    // The range and then the flag of the current row, whatever the mode and the cell: for a
    // value the window writes into the result itself.
    void apply_range_and_flag(db::Recordset& rows);

    // Whatever was remembered of the edit goes: at the end of 确认 and of 取消, and whenever the
    // rows of another sheet are shown.
    void reset() { derived_rows_.reset(); }

private:
    void choose_range(db::Recordset& rows, int row);
    void flag(db::Recordset& rows, int row);
    void write_computed(db::Recordset& rows, int row, double value);

    db::Connection& conn_;
    HeaderReader header_;
    QString range_sql_;  // the item's basis and pairs from the member's item table, by name
    bool derived_ = false;
    bool combination_ = false;
    DerivedRows derived_rows_;
    bool untrimmed_age_bounds_ = false;  // SheetSpec::untrimmed_age_bounds
};

}  // namespace vellidor::sheets

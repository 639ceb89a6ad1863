#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace vellidor {

// Derived liver-function items: four results that are computed, not measured, from the results
// of six input items of the same sheet. Items are matched by name alone, trimmed of blanks and
// then compared exactly (the slash is the ASCII "/"), so a panel without these names never
// computes anything.
//
// What a derived row holds is decided from the sheet's rows as they stand and as they were read
// when the edit began, and from what the user typed into the row by hand in this edit: so a
// row removed, re-picked as another item, emptied or retyped counts the same wherever it
// happened, and a refused action, which changes no row, changes no derived row either.

// One result row of a sheet as the derived items read it: its item name (jyxm) and result (cdz).
struct ItemResult {
    QString item;
    QString result;
};

// The value of a derived item computed from the inputs as rows holds them, unrounded, or nothing
// when the item is not derived or its inputs do not give a value:
//   球蛋白         = 总蛋白 - 白蛋白
//   白蛋白/球蛋白  = 白蛋白 / 球蛋白, when 球蛋白 has a value and it is not 0
//   间接胆红素     = 总胆红素 - 直接胆红素
//   谷草/谷丙      = 谷草转氨酶 / 谷丙转氨酶
// An input is the result of the first row of its name; it gives a value only when it holds an
// exact number that is not 0 (read_result: "７０" is 70). A missing row, an empty result, a
// result without a number ("溶血"), one that only bounds its value (">100") and one beyond the
// range of a double ("1e309") give nothing; so does a value that would itself lie beyond that
// range (inputs near its limits): it has no text.
std::optional<double> derived_value(const QString& item_name, const QList<ItemResult>& rows);

// Whether an input of the derived item changed in the edit: the results of the rows of that input,
// in their order, differ between the rows as they stand and as they were read (a row of it added,
// removed, re-picked as another item, or its result changed). False for an item that is not
// derived. A result retyped with the text it had is no change.
bool derived_inputs_changed(const QString& item_name, const QList<ItemResult>& rows,
                            const QList<ItemResult>& as_read);

// A result and its flag (cdz, bqts), as a row holds them.
struct ResultAndFlag {
    QVariant result;
    QVariant flag;
    friend bool operator==(const ResultAndFlag&, const ResultAndFlag&) = default;
};

// What a derived row is to hold.
struct DerivedOutcome {
    // The value its inputs give, unrounded; the row is written with it and flagged.
    std::optional<double> computed;
    // Otherwise exactly this result and flag: the row as read, the value typed into it by hand,
    // or nothing (both null).
    ResultAndFlag held;
    // held is the row as read: what else the edit wrote into the row (its bounds) goes back too.
    bool as_read = false;
};

// The one rule of a derived row, from the sheet's rows as they stand and as they were read, the
// row's own result and flag as read (nulls for a row not stored yet) and the result and flag the
// user typed into it by hand in this edit, if any:
// - none of its inputs changed: the value typed by hand, else the row as read, so a sheet nobody
//   edits, or whose other rows alone were corrected, keeps what is stored, and an input typed
//   and typed back leaves nothing an earlier moment of the edit computed;
// - an input changed: the value the inputs now give (replacing a value typed by hand too), else
//   the value typed by hand, else nothing.
// For an item that is not derived: the row as read.
DerivedOutcome decide_derived_row(const QString& item_name, const QList<ItemResult>& rows,
                                  const QList<ItemResult>& as_read, const ResultAndFlag& row_as_read,
                                  const std::optional<ResultAndFlag>& typed_by_hand);

// The result text a derived value is stored as: rounded to two decimals, halves to even, then
// written by number_text, so 25 is " 25", 1.8 " 1.8", 0.75 " .75", -5 "-5", 0 " 0".
QString derived_result_text(double value);

// One of the four derived items.
bool is_derived_item(const QString& item_name);

// The two derived differences (球蛋白, 间接胆红素), as against the two ratios.
bool is_derived_difference(const QString& item_name);

// The derived item that is written without a flag on the combination sheet.
bool is_ast_alt_ratio(const QString& item_name);

}  // namespace vellidor

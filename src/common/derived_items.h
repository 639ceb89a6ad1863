#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace vellidor {

// Derived liver-function items: four results that are computed, not measured, from the results
// of six input items of the same sheet. Items are matched by name alone, trimmed of blanks and
// then compared exactly (the slash is the ASCII "/"), so a panel without these names never
// computes anything.
//
// What a derived row holds is decided from the sheet's rows alone, as they stand and as they
// were read when the edit began, never from a memory of what was typed: so a row removed,
// re-picked as another item, emptied or retyped counts the same wherever it happened, and a
// refused action, which changes no row, changes no derived row either.

// One result row of a sheet as the derived items read it: its item name (jyxm) and result (cdz).
struct ItemResult {
    QString item;
    QString result;
};

// The value of a derived item computed from the inputs as rows holds them, unrounded, or nothing
// when the item is not derived or its inputs do not give a value:
//   球蛋白         = 总蛋白 - 白蛋白
//   白蛋白/球蛋白  = 白蛋白 / (总蛋白 - 白蛋白), when 总蛋白 - 白蛋白 is not 0
//   间接胆红素     = 总胆红素 - 直接胆红素
//   谷草/谷丙      = 谷草转氨酶 / 谷丙转氨酶
// An input is the result of the first row of its name; it gives a value only when it holds an
// exact number that is not 0 (read_result: "７０" is 70). A missing row, an empty result, a
// result without a number ("溶血") and one that only bounds its value (">100") give nothing, and
// so does a value beyond the range of a double (inputs near its limits): it has no text.
std::optional<double> derived_value(const QString& item_name, const QList<ItemResult>& rows);

// Whether an input of the derived item changed in the edit: the results of the rows of that input,
// in their order, differ between the rows as they stand and as they were read (a row of it added,
// removed, re-picked as another item, or its result changed). False for an item that is not
// derived. A result retyped with the text it had is no change.
bool derived_inputs_changed(const QString& item_name, const QList<ItemResult>& rows,
                            const QList<ItemResult>& as_read);

// What becomes of a derived row.
enum class DerivedAction {
    Keep,   // it keeps its result and flag
    Write,  // it takes DerivedOutcome::value
    Clear,  // its result and flag go: an input it was computed from no longer gives a value
};
struct DerivedOutcome {
    DerivedAction action = DerivedAction::Keep;
    double value = 0;  // for Write, unrounded
};

// The one rule of a derived row while its sheet is edited and when it is saved, from the sheet's
// rows as they stand and as they were read:
// - none of its inputs changed: Keep, so a sheet nobody edits, or whose other rows alone were
//   corrected, keeps its stored values;
// - else, when the inputs as the rows now hold them give a value: Write it (replacing a value
//   typed into the row by hand too);
// - else Clear, unless the user typed the row's own result in this edit (typed_by_hand): a value
//   typed by hand is the user's, and Keep leaves it.
// Nothing but Keep for an item that is not derived.
DerivedOutcome decide_derived_row(const QString& item_name, const QList<ItemResult>& rows,
                                  const QList<ItemResult>& as_read, bool typed_by_hand);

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

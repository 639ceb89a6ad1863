#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace vellidor {

// Derived liver-function items: four results that are computed, not measured, from the last
// typed results of six input items of the same sheet. Items are matched by name alone, trimmed
// of blanks and then compared exactly (the slash is the ASCII "/"), so a panel without these
// names never computes anything.

// The results of the six input items: as kept while a sheet is edited (0 and not typed until
// typed since the last 确认 or 取消), or as a derived row is computed from.
struct DerivedInputs {
    double total_protein = 0;     // 总蛋白
    double albumin = 0;           // 白蛋白
    double total_bilirubin = 0;   // 总胆红素
    double direct_bilirubin = 0;  // 直接胆红素
    double ast = 0;               // 谷草转氨酶
    double alt = 0;               // 谷丙转氨酶
    unsigned typed = 0;           // which of the six keep() took, one bit each

    // When the item is one of the six inputs, keeps derived_input of its result (an emptied
    // result keeps 0), counts it as typed and says so; any other item changes nothing.
    bool keep(const QString& item_name, const QString& result);
    // When the item is one of the six inputs, its kept value back to 0 and not typed, so the
    // sheet's rows are read for it again: its row was removed or became another item.
    bool forget(const QString& item_name);
    // All six back to 0 and not typed, as 确认 and 取消 leave them.
    void clear() { *this = DerivedInputs{}; }
};

// An input result as a number: its value as read_result reads it, 0 when it holds no number (as
// an empty result always was), NaN when it only bounds its value (">100"): nothing is computed
// from such a result, since every derived value then is NaN, which derived_value refuses.
double derived_input(const QString& result);

// The inputs a derived row is computed from while a sheet is edited. Nothing when the item is not
// derived or none of its own inputs was typed since the last clear: the row keeps what it holds,
// so a sheet nobody edits keeps its stored values. Otherwise each input of the item as last
// typed, or, not typed, as the sheet now holds it: sheet_result gives the result text of the
// sheet's row of that input (trimmed name), the empty text when the sheet has none. So a
// corrected input reaches its derived rows although its partner was not typed again.
std::optional<DerivedInputs> current_inputs(const QString& item_name, const DerivedInputs& kept,
                                            const std::function<QString(const QString& input_name)>& sheet_result);

// Which inputs 白蛋白/球蛋白 waits for. The panel sheets want both 总蛋白 and 白蛋白 typed; the
// combination sheet computes it as soon as 总蛋白 - 白蛋白 is not 0, so a lone 白蛋白 40 gives -1
// there, as that sheet has always done.
enum class RatioGuard { BothInputs, NonZeroGlobulin };

// The value of a derived item, unrounded, or nothing when the item is not derived or its inputs
// do not allow it (the row then keeps what it holds):
//   球蛋白         = 总蛋白 - 白蛋白            when both are non-zero;
//   白蛋白/球蛋白  = 白蛋白 / (总蛋白 - 白蛋白)  when both are non-zero and differ (guard);
//   间接胆红素     = 总胆红素 - 直接胆红素      when both are non-zero;
//   谷草/谷丙      = 谷草转氨酶 / 谷丙转氨酶     when both are non-zero.
// A value beyond the range of a double (inputs near its limits), or one computed from an input
// that only bounds its value (NaN, see derived_input), is nothing too: it has no text.
std::optional<double> derived_value(const QString& item_name, const DerivedInputs& inputs,
                                    RatioGuard guard = RatioGuard::BothInputs);

// The result text a derived value is stored as: rounded to two decimals, halves to even, then
// written by number_text, so 25 is " 25", 1.8 " 1.8", 0.75 " .75", -5 "-5", 0 " 0".
QString derived_result_text(double value);

// derived_value written as derived_result_text, or nothing when there is no value.
std::optional<QString> derived_result(const QString& item_name, const DerivedInputs& inputs,
                                      RatioGuard guard = RatioGuard::BothInputs);

// The two derived differences (球蛋白, 间接胆红素), as against the two ratios.
bool is_derived_difference(const QString& item_name);

// The derived item that is written without a flag on the combination sheet.
bool is_ast_alt_ratio(const QString& item_name);

}  // namespace vellidor

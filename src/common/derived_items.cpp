#include "common/derived_items.h"

#include "common/numbers.h"
#include "common/text.h"

#include <cmath>

namespace vellidor {

namespace {

const QString kTotalProtein = QStringLiteral("总蛋白");
const QString kAlbumin = QStringLiteral("白蛋白");
const QString kTotalBilirubin = QStringLiteral("总胆红素");
const QString kDirectBilirubin = QStringLiteral("直接胆红素");
const QString kAst = QStringLiteral("谷草转氨酶");
const QString kAlt = QStringLiteral("谷丙转氨酶");

const QString kGlobulin = QStringLiteral("球蛋白");
const QString kAlbuminGlobulinRatio = QStringLiteral("白蛋白/球蛋白");
const QString kIndirectBilirubin = QStringLiteral("间接胆红素");
const QString kAstAltRatio = QStringLiteral("谷草/谷丙");

// A derived item, the two inputs it is computed from and its formula over them, in that order;
// the formula gives nothing where it has no value.
struct Derivation {
    const QString& item;
    const QString& first;
    const QString& second;
    std::optional<double> (*formula)(double first, double second);
};

// 总蛋白 - 白蛋白, nothing where the difference lies beyond the range of a double.
std::optional<double> globulin(double tp, double alb) {
    const double g = tp - alb;
    if (!std::isfinite(g)) return std::nullopt;
    return g;
}

const Derivation kDerivations[] = {
    {kGlobulin, kTotalProtein, kAlbumin, globulin},
    // Divided by the globulin itself: where that has no value, neither has the ratio (an
    // infinite divisor would otherwise give 0).
    {kAlbuminGlobulinRatio, kTotalProtein, kAlbumin,
     [](double tp, double alb) -> std::optional<double> {
         const std::optional<double> g = globulin(tp, alb);
         if (!g || *g == 0) return std::nullopt;
         return alb / *g;
     }},
    {kIndirectBilirubin, kTotalBilirubin, kDirectBilirubin,
     [](double total, double direct) -> std::optional<double> { return total - direct; }},
    {kAstAltRatio, kAst, kAlt, [](double ast, double alt) -> std::optional<double> { return ast / alt; }},
};

const Derivation* derivation_of(const QString& item_name) {
    const QString name = trim_blanks(item_name);
    for (const Derivation& d : kDerivations)
        if (d.item == name) return &d;
    return nullptr;
}

// The value an input gives: the exact number of the first row of its name, when it is not 0. A
// number beyond the range of a double ("1e309") is no value, so it gives neither a difference
// nor a ratio.
std::optional<double> input_value(const QString& input, const QList<ItemResult>& rows) {
    for (const ItemResult& r : rows) {
        if (trim_blanks(r.item) != input) continue;
        const ResultValue v = read_result(r.result);
        if (v.kind != ResultValue::Kind::Exact || v.number == 0 || !std::isfinite(v.number)) return std::nullopt;
        return v.number;
    }
    return std::nullopt;
}

// The results of the rows of one input, in their order; an empty result and none read alike.
QStringList results_of(const QString& input, const QList<ItemResult>& rows) {
    QStringList results;
    for (const ItemResult& r : rows)
        if (trim_blanks(r.item) == input) results << (r.result.isNull() ? QStringLiteral("") : r.result);
    return results;
}

}  // namespace

std::optional<double> derived_value(const QString& item_name, const QList<ItemResult>& rows) {
    const Derivation* d = derivation_of(item_name);
    if (!d) return std::nullopt;
    const std::optional<double> a = input_value(d->first, rows);
    const std::optional<double> b = input_value(d->second, rows);
    if (!a || !b) return std::nullopt;
    const std::optional<double> value = d->formula(*a, *b);
    if (value && !std::isfinite(*value)) return std::nullopt;
    return value;
}

bool derived_inputs_changed(const QString& item_name, const QList<ItemResult>& rows,
                            const QList<ItemResult>& as_read) {
    const Derivation* d = derivation_of(item_name);
    if (!d) return false;
    for (const QString* input : {&d->first, &d->second})
        if (results_of(*input, rows) != results_of(*input, as_read)) return true;
    return false;
}

DerivedOutcome decide_derived_row(const QString& item_name, const QList<ItemResult>& rows,
                                  const QList<ItemResult>& as_read, const ResultAndFlag& row_as_read,
                                  const std::optional<ResultAndFlag>& typed_by_hand) {
    if (!derived_inputs_changed(item_name, rows, as_read)) {
        if (typed_by_hand) return {.computed = {}, .held = *typed_by_hand, .as_read = false};
        return {.computed = {}, .held = row_as_read, .as_read = true};
    }
    if (const std::optional<double> value = derived_value(item_name, rows))
        return {.computed = value, .held = {}, .as_read = false};
    return {.computed = {}, .held = typed_by_hand.value_or(ResultAndFlag{}), .as_read = false};
}

QString derived_result_text(double value) { return number_text(round_half_even(value, 2)); }

bool is_derived_item(const QString& item_name) { return derivation_of(item_name) != nullptr; }

bool is_derived_difference(const QString& item_name) {
    const QString name = trim_blanks(item_name);
    return name == kGlobulin || name == kIndirectBilirubin;
}

bool is_ast_alt_ratio(const QString& item_name) { return trim_blanks(item_name) == kAstAltRatio; }

}  // namespace vellidor

#include "common/derived_items.h"

#include "common/numbers.h"
#include "common/text.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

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

// The six inputs: name, kept value and its bit in DerivedInputs::typed.
struct Input {
    const QString& name;
    double DerivedInputs::*value;
    unsigned bit;
};

const Input kInputs[] = {
    {kTotalBilirubin, &DerivedInputs::total_bilirubin, 1u << 0},
    {kAst, &DerivedInputs::ast, 1u << 1},
    {kTotalProtein, &DerivedInputs::total_protein, 1u << 2},
    {kDirectBilirubin, &DerivedInputs::direct_bilirubin, 1u << 3},
    {kAlt, &DerivedInputs::alt, 1u << 4},
    {kAlbumin, &DerivedInputs::albumin, 1u << 5},
};

const Input& input_named(const QString& name) {
    for (const Input& i : kInputs)
        if (i.name == name) return i;
    Q_UNREACHABLE();
}

// The names of the inputs a derived item is computed from; none for any other item.
QStringList inputs_of(const QString& derived_name) {
    if (derived_name == kGlobulin || derived_name == kAlbuminGlobulinRatio) return {kTotalProtein, kAlbumin};
    if (derived_name == kIndirectBilirubin) return {kTotalBilirubin, kDirectBilirubin};
    if (derived_name == kAstAltRatio) return {kAst, kAlt};
    return {};
}

}  // namespace

double derived_input(const QString& result) {
    const ResultValue r = read_result(result);
    switch (r.kind) {
    case ResultValue::Kind::None: return 0;
    case ResultValue::Kind::Exact: return r.number;
    default: return std::numeric_limits<double>::quiet_NaN();
    }
}

bool DerivedInputs::keep(const QString& item_name, const QString& result) {
    const QString name = trim_blanks(item_name);
    for (const Input& i : kInputs) {
        if (i.name != name) continue;
        this->*i.value = derived_input(result);
        typed |= i.bit;
        return true;
    }
    return false;
}

bool DerivedInputs::forget(const QString& item_name) {
    const QString name = trim_blanks(item_name);
    for (const Input& i : kInputs) {
        if (i.name != name) continue;
        this->*i.value = 0;
        typed &= ~i.bit;
        return true;
    }
    return false;
}

std::optional<DerivedInputs> current_inputs(const QString& item_name, const DerivedInputs& kept,
                                            const std::function<QString(const QString& input_name)>& sheet_result) {
    const QStringList names = inputs_of(trim_blanks(item_name));
    const auto was_typed = [&](const QString& name) { return (kept.typed & input_named(name).bit) != 0; };
    if (std::none_of(names.cbegin(), names.cend(), was_typed)) return std::nullopt;
    DerivedInputs current = kept;
    for (const QString& name : names)
        if (!was_typed(name)) current.*input_named(name).value = derived_input(sheet_result(name));
    return current;
}

std::optional<double> derived_value(const QString& item_name, const DerivedInputs& in, RatioGuard guard) {
    const QString name = trim_blanks(item_name);
    std::optional<double> value;
    if (name == kGlobulin) {
        if (in.total_protein != 0 && in.albumin != 0) value = in.total_protein - in.albumin;
    } else if (name == kAlbuminGlobulinRatio) {
        const double globulin = in.total_protein - in.albumin;
        const bool inputs = guard == RatioGuard::NonZeroGlobulin || (in.total_protein != 0 && in.albumin != 0);
        if (inputs && globulin != 0) value = in.albumin / globulin;
    } else if (name == kIndirectBilirubin) {
        if (in.total_bilirubin != 0 && in.direct_bilirubin != 0) value = in.total_bilirubin - in.direct_bilirubin;
    } else if (name == kAstAltRatio) {
        if (in.ast != 0 && in.alt != 0) value = in.ast / in.alt;
    }
    if (value && !std::isfinite(*value)) return std::nullopt;
    return value;
}

QString derived_result_text(double value) { return number_text(round_half_even(value, 2)); }

std::optional<QString> derived_result(const QString& item_name, const DerivedInputs& inputs, RatioGuard guard) {
    const std::optional<double> value = derived_value(item_name, inputs, guard);
    if (!value) return std::nullopt;
    return derived_result_text(*value);
}

bool is_derived_difference(const QString& item_name) {
    const QString name = trim_blanks(item_name);
    return name == kGlobulin || name == kIndirectBilirubin;
}

bool is_ast_alt_ratio(const QString& item_name) { return trim_blanks(item_name) == kAstAltRatio; }

}  // namespace vellidor

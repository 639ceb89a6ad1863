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

}  // namespace

bool DerivedInputs::keep(const QString& item_name, const QString& result) {
    const QString name = trim_blanks(item_name);
    double* kept = name == kTotalBilirubin    ? &total_bilirubin
                   : name == kAst              ? &ast
                   : name == kTotalProtein     ? &total_protein
                   : name == kDirectBilirubin  ? &direct_bilirubin
                   : name == kAlt              ? &alt
                   : name == kAlbumin          ? &albumin
                                               : nullptr;
    if (!kept) return false;
    *kept = leading_number(result);
    return true;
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

bool is_ast_alt_ratio(const QString& item_name) { return trim_blanks(item_name) == kAstAltRatio; }

}  // namespace vellidor

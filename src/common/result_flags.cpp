/*
 * Picks which of an item's reference ranges applies to a patient, reads that range's two bounds,
 * and flags a result against bounds given as text. The functions share no state, so the caller
 * passes the bounds on.
 */
#include "common/result_flags.h"

#include "common/numbers.h"
#include "common/text.h"

namespace vellidor {

namespace {

// The pairs by their range-basis label, as range_pairs() orders them.
const RangePair& pair_labelled(const char* label) {
    for (const RangePair& p : range_pairs())
        if (qstrcmp(p.label, label) == 0) return p;
    // Every label passed in must exist in range_pairs(): a miss is undefined behaviour, not an
    // empty answer.
    Q_UNREACHABLE();
}

}  // namespace

std::optional<RangePair> choose_reference_range(const QString& basis, const QString& sex, const QString& age,
                                                const QString& age_unit) {
    const RangePair& normal = pair_labelled("正常");
    const bool in_years = trim_blanks(age_unit) == QStringLiteral("岁");
    const double years = typed_number(trim_blanks(age)).value_or(0);
    if (basis == QStringLiteral("正常")) return normal;
    if (basis == QStringLiteral("女值"))
        return trim_blanks(sex) == QStringLiteral("女") ? pair_labelled("女值") : normal;
    if (basis == QStringLiteral("老年")) return in_years && years >= 60 ? pair_labelled("老年") : normal;
    // The whole || test is the condition of ?:, so 30 月 and 12 岁 take the child pair and 13 岁 the
    // normal one.
    if (basis == QStringLiteral("儿童")) return !in_years || years <= 12 ? pair_labelled("儿童") : normal;
    return std::nullopt;
}

// The pair holds field names, not limits; value_of turns each into the item's value.
ReferenceBounds pair_bounds(const RangePair& pair, const std::function<QVariant(const QString&)>& value_of) {
    const auto bound = [&](const char* field) {
        const QVariant v = value_of(QString::fromLatin1(field));
        return v.isNull() ? QString() : trim_blanks(v.toString());
    };
    return {bound(pair.lower), bound(pair.upper)};
}

QString flag_result(const QString& result, const QString& lower, const QString& upper) {
    const ResultValue r = read_result(result);
    if (r.kind == ResultValue::Kind::None) return kFlagNone;
    const std::optional<double> lo = typed_number(trim_blanks(lower));
    const std::optional<double> hi = typed_number(trim_blanks(upper));
    // Tests that a bound is present, not that it is nonzero, so a bound of 0 still counts.
    if (lo && r.wholly_below(*lo)) return kFlagLow;
    if (hi && r.wholly_above(*hi)) return kFlagHigh;
    return kFlagNone;
}

}  // namespace vellidor

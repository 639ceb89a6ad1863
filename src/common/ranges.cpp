/*
 * Finds which reference range applies to an item and stores its label in ts_yj. range_basis reads
 * the bounds through a callback, so the rule needs no Recordset; set_range_basis supplies one row
 * of it.
 */
#include "common/ranges.h"

#include "platform/db/recordset.h"

namespace vellidor {

const std::array<RangePair, 4>& range_pairs() {
    // The order is the precedence, lowest first, so moving an entry changes the basis chosen.
    static const std::array<RangePair, 4> pairs{{
        {"zc_st", "zc_en", "正常"},
        {"woman_st", "woman_en", "女值"},
        {"oldman_st", "oldman_en", "老年"},
        {"child_st", "child_en", "儿童"},
    }};
    return pairs;
}

bool pair_filled(const QVariant& lower, const QVariant& upper) {
    auto filled = [](const QVariant& v) { return !v.isNull() && !trim_blanks(v.toString()).isEmpty(); };
    return filled(lower) && filled(upper);
}

std::optional<QString> range_basis(const std::function<QVariant(const QString&)>& value_of) {
    std::optional<QString> basis;
    // No early exit: with 正常 and 儿童 both filled, the result is 儿童.
    for (const RangePair& p : range_pairs()) {
        if (pair_filled(value_of(QString::fromLatin1(p.lower)), value_of(QString::fromLatin1(p.upper))))
            basis = QString::fromUtf8(p.label);  // a later filled pair overrides an earlier one
    }
    return basis;
}

void set_range_basis(db::Recordset& rs, int row) {
    const auto basis = range_basis([&](const QString& field) { return rs.value_at(row, rs.field_index(field)); });
    if (basis) rs.set_value_at(row, rs.field_index(QStringLiteral("ts_yj")), *basis);
}

}  // namespace vellidor

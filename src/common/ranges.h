#pragma once

#include "common/text.h"

#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>

namespace vellidor::db {
class Recordset;
}

namespace vellidor {

// The reference ranges of an item, shared by the item lists and the result sheets.

// One reference range of an item: its lower and upper bound columns and the label that names it
// in ts_yj.
struct RangePair {
    const char* lower;
    const char* upper;
    const char* label;
};

// The four pairs in the order the range basis tests them: 正常, 女值, 老年, 儿童.
const std::array<RangePair, 4>& range_pairs();

// A pair is filled when both bounds, trimmed of blanks, are non-empty (no value is empty).
bool pair_filled(const QVariant& lower, const QVariant& upper);

// The range basis of a row whose fields value_of reads: the label of the last filled pair, or
// nothing when no pair is filled (the row then keeps the ts_yj it has).
std::optional<QString> range_basis(const std::function<QVariant(const QString&)>& value_of);

// set_range_basis: the rule applied to one row of an item list, writing its ts_yj only when a
// pair is filled. Throws db::DbError when the row cannot be changed.
void set_range_basis(db::Recordset& rs, int row);

}  // namespace vellidor

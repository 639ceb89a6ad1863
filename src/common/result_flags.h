#pragma once

#include "common/ranges.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace vellidor {

// The reference range of a result row and the flag of its result.

// The pair of an item's ranges that applies to a patient, chosen by the item's range basis
// ts_yj, compared exactly as the item table holds it (not trimmed):
//   "正常" -> the normal pair;
//   "女值" -> the female pair when the trimmed sex is "女", else the normal pair;
//   "老年" -> the elderly pair when the trimmed age unit is "岁" and the age is 60 or more,
//            else the normal pair (so 月 and 天 never take it);
//   "儿童" -> the child pair when the trimmed age unit is not "岁" (月, 天, blank or anything
//            else), or is "岁" with an age of 12 or less, else the normal pair;
//   anything else, or nothing -> nothing: the row keeps the bounds it has.
// The age is typed_number of the age text ("６５" is 65), and a blank age or one that holds no
// number counts as 0 (a child, not elderly). Texts are compared character by character.
std::optional<RangePair> choose_reference_range(const QString& basis, const QString& sex, const QString& age,
                                                const QString& age_unit);

// The bounds a row takes from the chosen pair of its item's row, whose fields value_of reads:
// each trimmed of blanks, a bound without a value as the empty text. The pair is copied whether
// or not it is filled.
struct ReferenceBounds {
    QString lower;
    QString upper;
};
ReferenceBounds pair_bounds(const RangePair& pair, const std::function<QVariant(const QString&)>& value_of);

// The flags a result can carry.
inline const QString kFlagHigh = QStringLiteral("↑");
inline const QString kFlagLow = QStringLiteral("↓");
inline const QString kFlagNone = QStringLiteral(" ");

// The flag of a result against its row's bounds, the result read by read_result and each
// bound by typed_number (full-width digits as ASCII): "↓" when the result lies wholly below the
// lower bound, else "↑" when it lies wholly above the upper bound, else " " (one blank); a result
// equal to a bound is inside. A bound that holds no number (empty, blanks) is an open end: that
// side never flags, and with neither bound a number the result gets " ". With the lower bound
// above the upper one, a result between them gets "↓".
// A result that holds no number (empty, "阴性", "见附页") gets " ": there is nothing to compare.
// A result that begins with a comparison is flagged only where its bound decides it: ">100"
// against 0-40 is "↑", "<0.5" against 3-10 "↓", "<5", ">5" and ">=10" against 3-10 " ".
QString flag_result(const QString& result, const QString& lower, const QString& upper);

}  // namespace vellidor

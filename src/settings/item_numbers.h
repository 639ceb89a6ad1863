#pragma once

#include <QString>
#include <optional>

namespace vellidor::settings {

// The 项次 (xc) that 新增 gives a new row, read from the last row's as text: one more, when that
// reads (blanks trimmed) as a whole number from 0 up to one below the greatest int, so the next
// fits the numbers the lists count with. Otherwise nothing, and the user types the number:
// an empty or non-numeric text, a fraction, a negative number, NaN, an infinity or a number too
// large have no next 项次.
std::optional<int> next_item_number(const QString& last);

}  // namespace vellidor::settings

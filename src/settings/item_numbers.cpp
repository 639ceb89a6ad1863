#include "settings/item_numbers.h"

#include "common/text.h"

#include <climits>
#include <cmath>

namespace vellidor::settings {

std::optional<int> next_item_number(const QString& last) {
    bool ok = false;
    const double n = trim_blanks(last).toDouble(&ok);
    // The range test is false for NaN, so it also keeps NaN out of the conversion below.
    if (!ok || !(n >= 0 && n < double(INT_MAX)) || std::floor(n) != n) return std::nullopt;
    return int(n) + 1;
}

}  // namespace vellidor::settings

#pragma once

#include <QString>
#include <QStringList>

namespace vellidor {

// The three results a qualitative test may have, written exactly so (full-width brackets and
// signs); a new qualitative row starts with the first.
inline constexpr const char* kQualitativeNegative = "阴性（－）";
inline QStringList qualitative_results() {
    return {QString::fromUtf8(kQualitativeNegative), QStringLiteral("阳性（＋）"), QStringLiteral("弱阳（±）")};
}

}  // namespace vellidor

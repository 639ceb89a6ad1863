#pragma once

#include "platform/db/connection.h"

#include <QString>

namespace vellidor {

// Antibiotic classes (ksszl) come in Chinese (pinyin) order wherever they are ordered: in the
// lists the windows offer and on the susceptibility prints, so a class stands in the same place
// on paper as on screen. The ORDER BY term for the class column, qualified by its table when one
// is given.
inline QString antibiotic_class_order(const QString& table = {}) {
    return (table.isEmpty() ? QString() : table + QLatin1Char('.')) + QStringLiteral("ksszl COLLATE ") +
           QString::fromLatin1(db::kPinyinCollation);
}

}  // namespace vellidor

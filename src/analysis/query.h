#pragma once

#include "platform/db/query.h"

#include <QString>
#include <QVariantList>

namespace vellidor::analysis {

// A statement with its bound values: a data control's record source or a report's rows.
using Query = db::Query;

}  // namespace vellidor::analysis

#pragma once

#include <QString>
#include <QVariantList>

namespace vellidor::analysis {

// A statement with its bound values: a data control's record source or a report's rows.
struct Query {
    QString sql;
    QVariantList params;
};

}  // namespace vellidor::analysis

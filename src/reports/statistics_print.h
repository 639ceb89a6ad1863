#pragma once

#include "platform/report/rowset.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>
#include <optional>

class QWidget;

namespace vellidor::report {
class Designer;
}

namespace vellidor::reports {

// One print of a statistics table, as the window that prints hands it in.
struct StatisticsPrint {
    QString report;      // one of the designers of statistics_reports.h
    QString conn_str;    // the database file
    QString lab_name;    // l_gsmc: the laboratory's name (the hospital's on the pathology table)
    QString login_name;  // L_Zb: the tabulating user
    // The member's other labels for this print (L_BT, L_SJYS, L_zjCS, L_ZJjE); those not given
    // print their designed caption.
    QList<QPair<QString, QString>> labels;
    // The rows: a statement with bound values, read when the report runs...
    QString sql;
    QVariantList params;
    // ...or the rows a window lists at that moment, in its order.
    std::optional<report::RowSet> rows;
};

// The designer with the print's labels and rows set for its next showing. Throws
// std::logic_error for a designer never registered.
report::Designer& prepare_statistics_print(const StatisticsPrint& what);
// Shows the table as the designer's modal print preview; returns when it is closed. Throws
// db::DbError when the rows cannot be read (nothing is shown).
void print_statistics(QWidget* parent, const StatisticsPrint& what);

}  // namespace vellidor::reports

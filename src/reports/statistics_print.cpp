/*
 * Carries one print request onto its registered designer: labels, connection and rows are set
 * first, and the preview then shows that same designer.
 */
#include "reports/statistics_print.h"

#include "platform/report/designer.h"
#include "platform/report/registry.h"

namespace vellidor::reports {

report::Designer& prepare_statistics_print(const StatisticsPrint& what) {
    report::Designer& d = report::designer(what.report);
    d.set_label(QStringLiteral("l_gsmc"), what.lab_name);
    d.set_label(QStringLiteral("L_Zb"), what.login_name);
    for (const auto& [name, caption] : what.labels) d.set_label(name, caption);
    d.set_connection_string(what.conn_str);
    // Listed rows win over the statement, even when the set is empty.
    if (what.rows) d.set_rows(*what.rows);
    else d.set_record_source(what.sql, what.params);
    return d;
}

void print_statistics(QWidget* parent, const StatisticsPrint& what) { prepare_statistics_print(what).show_preview(parent); }

}  // namespace vellidor::reports

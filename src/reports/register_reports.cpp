/*
 * Fills the designer registry with this folder's reports and checks report names against it. The
 * check registers the designers itself when it first meets an unknown name, so catalogues can be
 * built before start-up has done so.
 */
#include "reports/register_reports.h"

#include "platform/report/registry.h"
#include "reports/comparison_reports.h"
#include "reports/pathology_report.h"
#include "reports/result_sheet_report.h"
#include "reports/statistics_reports.h"
#include "reports/susceptibility_report.h"

#include <stdexcept>

namespace vellidor::reports {

void register_report_designers() {
    // Capturing m by reference is sound because the members live in a static vector that is never
    // changed.
    for (const ResultSheetMember& m : result_sheet_members())
        report::register_designer(m.designer, [&m] { return result_sheet_layout(m); });
    register_statistics_designers();
    register_susceptibility_designers();
    register_comparison_designers();
    report::register_designer(kPathologySheetReport, [] { return pathology_sheet_layout(); });
}

void resolve_reports(const QStringList& names, const char* catalogue) {
    // Limits registration from here to one attempt; a name still unknown after it throws.
    static bool registered = false;
    for (const QString& name : names) {
        if (name.isEmpty() || report::is_designer_registered(name)) continue;
        if (!registered) {
            registered = true;
            register_report_designers();
            if (report::is_designer_registered(name)) continue;
        }
        throw std::logic_error(std::string(catalogue) + ": no report designer " + name.toStdString());
    }
}

}  // namespace vellidor::reports

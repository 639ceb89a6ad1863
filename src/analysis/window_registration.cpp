#include "analysis/window_registration.h"

#include "analysis/case_analysis_form.h"
#include "analysis/record_query_form.h"
#include "analysis/register_query_form.h"
#include "analysis/statistics_form.h"
#include "analysis/statistics_catalogue.h"
#include "platform/windows/windows.h"

#include <memory>

namespace vellidor::analysis {

namespace {

// Registers one configured window per member: made and loaded when its tool is clicked, and
// only for a user whom may_open lets open it.
template <typename Form, typename Spec>
void register_members(const QList<Spec>& members, const MayOpen& may_open) {
    for (const Spec& spec : members) {
        windows::register_window(spec.window, [&spec, may_open]() -> QWidget* {
            if (may_open && !may_open(spec.window)) return nullptr;
            auto window = std::make_unique<Form>(spec);
            window->load();
            return window.release();
        });
    }
}

}  // namespace

void register_analysis_windows(MayOpen may_open) {
    // One window class per family; the members live as long as the program.
    register_members<StatisticsForm>(statistics_members(), may_open);
    register_members<CaseAnalysisForm>(case_analysis_members(), may_open);
    register_members<RegisterQueryForm>(register_query_members(), may_open);
    const QString record_query = QStringLiteral("ZH_JYjL_CXxG");
    windows::register_window(record_query, [record_query, may_open]() -> QWidget* {
        if (may_open && !may_open(record_query)) return nullptr;
        auto window = std::make_unique<RecordQueryForm>(may_open);
        window->load();
        return window.release();
    });
}

}  // namespace vellidor::analysis

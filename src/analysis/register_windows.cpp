/*
 * Registers a factory for each analysis window: the statistics members, the record query and the
 * register query members. Each factory asks may_open again whenever it is called, returns null
 * when refused, and otherwise hands its caller a window that is already loaded. An empty may_open
 * refuses nothing.
 */
#include "analysis/register_windows.h"

#include "analysis/record_query_form.h"
#include "analysis/register_query_form.h"
#include "analysis/statistics_form.h"
#include "analysis/statistics_spec.h"
#include "platform/windows/windows.h"

#include <memory>

namespace vellidor::analysis {

void register_analysis_windows(MayOpen may_open) {
    // One window class for both statistics windows; the members live as long as the program.
    for (const StatisticsSpec& spec : statistics_members()) {
        windows::register_window(spec.window, [&spec, may_open]() -> QWidget* {
            if (may_open && !may_open(spec.window)) return nullptr;
            auto window = std::make_unique<StatisticsForm>(spec);
            // The window is still owned here while it loads, so a load that throws deletes it;
            // release() gives it up only afterwards.
            window->load();
            return window.release();
        });
    }
    const QString record_query = QStringLiteral("ZH_JYjL_CXxG");
    // The name is a local variable, so the lambda keeps a copy, where the loops keep a reference
    // to a list element.
    windows::register_window(record_query, [record_query, may_open]() -> QWidget* {
        if (may_open && !may_open(record_query)) return nullptr;
        auto window = std::make_unique<RecordQueryForm>();
        window->load();
        return window.release();
    });
    for (const RegisterQuerySpec& spec : register_query_members()) {
        windows::register_window(spec.window, [&spec, may_open]() -> QWidget* {
            if (may_open && !may_open(spec.window)) return nullptr;
            auto window = std::make_unique<RegisterQueryForm>(spec);
            window->load();
            return window.release();
        });
    }
}

}  // namespace vellidor::analysis

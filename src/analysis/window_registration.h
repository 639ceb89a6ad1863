#pragma once

#include <QString>
#include <functional>

namespace vellidor::analysis {

// Whether the logged-in user may open the named window (the right of the tool that opens it).
using MayOpen = std::function<bool(const QString& window)>;

// Registers the statistics windows. A window the user may not open is not made: its copy into
// the consolidated table and its lists do not run, however it was asked for.
void register_analysis_windows(MayOpen may_open);

}  // namespace vellidor::analysis

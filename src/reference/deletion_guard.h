#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace vellidor::reference {

// For a window's 删除: runs a deletion rule (see reference_rules.h) and, when it refuses, shows
// why (exclamation, OK alone). A rule that cannot read the database is reported like any failure,
// and nothing is deleted then either. True when the deletion must not go on.
bool deletion_refused(QWidget* window, const std::function<std::optional<QString>()>& rule);

}  // namespace vellidor::reference

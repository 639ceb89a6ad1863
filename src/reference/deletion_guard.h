#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace vellidor::db {
class Recordset;
}

namespace vellidor::reference {

// For a window's 删除 of the current row of rs: whether the deletion must not go on. The row is
// first asked whether it is still the one read (db::Recordset::current_standing): where another
// station changed or deleted it since, even where another row took over its rowid, nothing of it
// is judged, the user is told so, and read_again shows what the file holds. Otherwise the deletion
// rule (see reference_rules.h) runs on that row and, when it refuses, the window shows why
// (exclamation, OK alone). A rule that cannot read the database is reported like any failure, and
// nothing is deleted then either. With no row current the rule alone decides.
bool deletion_refused(QWidget* window, db::Recordset& rs, const std::function<void()>& read_again,
                      const std::function<std::optional<QString>()>& rule);

}  // namespace vellidor::reference

#pragma once

#include <QString>
#include <optional>

namespace vellidor {
class DataControl;
namespace grid {
class Grid;
}
}  // namespace vellidor

namespace vellidor::settings {

// The class the master list gives an antibiotic: ksszl of the first of its rows, in the list's
// order, whose name is the given name as it stands; nothing when no row has that name. The
// name is compared as a value, so any character (a quote too) is an ordinary part of it.
std::optional<QString> antibiotic_class(DataControl* master, const QString& name);

// After the name cell of the grid's current row changed: the class cell takes the class of the
// name (trimmed) from the master list; a name the list does not know leaves the class as it is.
void fill_class_from_master(grid::Grid* grid, DataControl* master);

}  // namespace vellidor::settings

/*
 * Looks up an antibiotic's class in the rows the master list holds and copies it into the grid's
 * current row. The settings windows call the fill step from their cell-updated handlers, passing
 * the data control behind the drop-down.
 */
#include "settings/antibiotic_pick.h"

#include "common/text.h"
#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"

namespace vellidor::settings {

std::optional<QString> antibiotic_class(DataControl* master, const QString& name) {
    if (!master || !master->is_open()) return std::nullopt;
    const db::Recordset& rs = master->recordset();
    const int name_field = rs.field_index(QStringLiteral("kss"));
    const int class_field = rs.field_index(QStringLiteral("ksszl"));
    if (name_field < 0 || class_field < 0) return std::nullopt;
    for (int row = 0; row < rs.record_count(); ++row) {
        const QVariant stored = rs.value_at(row, name_field);
        // A null name is ruled out first, because toString would turn it into an empty string and
        // an empty search name would match it. A null class in the matching row comes back as an
        // empty string, which still counts as found.
        if (!stored.isNull() && stored.toString() == name) return rs.value_at(row, class_field).toString();
    }
    return std::nullopt;
}

void fill_class_from_master(grid::Grid* grid, DataControl* master) {
    const QString name = trim_blanks(grid->text(grid->column_of_field(QStringLiteral("kss"))));
    if (name.isEmpty()) return;
    if (const auto found = antibiotic_class(master, name))
        grid->set_value(grid->column_of_field(QStringLiteral("ksszl")), *found);
}

}  // namespace vellidor::settings

#pragma once

#include <QObject>
#include <QString>
#include <Qt>
#include <functional>

namespace vellidor {
class DataControl;
namespace db {
class Recordset;
}
namespace grid {
class Grid;
}
}  // namespace vellidor

namespace vellidor::sheets {

class SheetSurface;

// The item picker of a combination sheet: the master item list (the member's item_table) in the
// grid TDBGrid2 on the data control Ado_XMcX, laid over the header boxes. While the sheet is
// edited, typing into a row's 项次 cell shows the picker and keeps to the items whose number, as
// written, holds the typed text (a bound value: "%" or a quote is an ordinary character).
// Picking an item writes it into the current result row: the item's fields the member copies
// (number, name, symbol, fee; on a sheet with ranges its unit and range basis), the sheet's
// number and the member's fixed values (a qualitative row's first result), then, where the
// member has ranges, the item's range for the patient. The combination sheet hides it again at
// 确认 and 取消, and hands it the result grid's events (text_changed, number_new_row).
class ItemPicker : public QObject {
    Q_OBJECT
public:
    using RangeRule = std::function<void()>;

    // Builds the picker over the surface (hidden). range, when given, chooses the current row's
    // bounds after a pick.
    ItemPicker(SheetSurface& surface, RangeRule range);

    grid::Grid* grid() const { return grid_; }
    // Shows the items whose number holds typed (trimmed of blanks), in item-number order.
    // Throws db::DbError.
    void filter(const QString& typed);
    // Writes the picker's current item into the result grid's current row; false when there is
    // no item or no row, or the sheet is not being edited. Throws db::DbError.
    bool pick();

    // The text of a result-grid cell being typed: in the 项次 cell while the sheet is edited,
    // the picker shows the items that hold it.
    void text_changed(int column, const QString& text);
    // A cell of the result grid is about to take a typed value: a new row is begun by whatever
    // cell is typed first, and belongs to the sheet (its number) from then on.
    void number_new_row();

private:
    SheetSurface& surface_;
    RangeRule range_;
    DataControl* list_ = nullptr;  // Ado_XMcX
    grid::Grid* grid_ = nullptr;   // TDBGrid2
};

}  // namespace vellidor::sheets

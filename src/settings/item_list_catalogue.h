#pragma once

#include "platform/db/query.h"
#include "platform/db/table_name.h"
#include "platform/grid/grid_column.h"

#include <QList>
#include <QString>

namespace vellidor::settings {

// One item-list window: a row of its family's catalogue. The tool that opens it and whether it is
// modal are the main window's dispatch table's to say, the right that governs that tool the
// login's rights table's.
struct ItemListSpec {
    QString window;        // window name: registry key and objectName
    QString caption;       // window caption
    QString grid_caption;  // caption bar over the grid's columns
    db::TableName table;   // the list's table
    db::Query record_source;  // the whole table, in the list's order
    QString data_control;  // objectName of the main data control
    QList<grid::GridColumn> columns;
    int height_cut_twips = 400;  // placement over the work area
    bool pick_column = false;    // the item column drops down the master list and fills the row
    bool range_basis = false;    // 确认 sets ts_yj of every row
    // Every window has a fixed border and no minimize or maximize box; this one a dialog's
    // border and no task-bar button. (Whether a window can be dragged is the desktop's to say.)
    bool dialog_frame = false;
    bool wrap_cell_pointer = false;    // arrow keys run on from a row's end to the next row
    bool default_button_font = false;  // buttons in the window's font instead of 宋体 11.25
};

// The panel item settings (修改/添置, 删除, 确认; renumbered 1..N on 确认).
const QList<ItemListSpec>& item_settings_catalogue();
// The item and fee lists with record navigation, 新增 with the next number, and 取消.
const QList<ItemListSpec>& master_item_list_catalogue();
// The item lists without units and ranges.
const QList<ItemListSpec>& simple_item_list_catalogue();
// The row of a window of any of the three families, or nullptr.
const ItemListSpec* find_item_list(const QString& window);

}  // namespace vellidor::settings

#pragma once

#include "common/editing.h"
#include "platform/db/bookmark.h"

#include <QStringList>

#include "platform/grid/grid_column.h"

class QComboBox;
class QDateEdit;
class QVariant;
class QVBoxLayout;
class QWidget;

namespace vellidor {
class DataControl;
}
namespace vellidor::db {
class Recordset;
}
namespace vellidor::grid {
class Grid;
}

namespace vellidor::sheets {

// What the sheet windows and the register windows share: the look of the button row and the
// header boxes, and the moves of their day list after 取消 and 查询.

// Control names of the buttons beside the editing framework's own.
namespace sheet_button {
inline constexpr char kFirst[] = "cmdqd";
inline constexpr char kPrevious[] = "cmdxq";
inline constexpr char kNext[] = "cmdnext";
inline constexpr char kLast[] = "cmdmd";
inline constexpr char kFind[] = "CmdFind";
inline constexpr char kPrint[] = "CmdPrint";
}  // namespace sheet_button

// The twelve buttons, left to right: 首端 向前 向后 末端 查询 打印 新增 删除 修改 确认 取消 返回,
// laid into frame.
ButtonRow make_sheet_buttons(QWidget* frame);

// The left column of a sheet or register window: the day list TDBGrid3 over data, and the day
// picker DTPicker1 under it, set to today.
struct DayList {
    grid::Grid* grid = nullptr;
    QDateEdit* picker = nullptr;
    QVBoxLayout* layout = nullptr;
};
DayList make_day_list(QWidget* window, const QList<grid::GridColumn>& columns, DataControl* data);

// Results are typed down the result column (cdz) of a result grid, one Enter each, from the
// last row on to the next control: on the sheets and wherever a sheet's rows are corrected.
void enter_types_down_results(grid::Grid* grid);

// A header box: 宋体 on light cyan.
void style_box(QWidget* box, qreal points = 11.25);

// After 取消: the record the window added last (its bookmark), when it still exists; else the first.
void move_to_remembered(db::Recordset& rs, const db::Bookmark& remembered);
// 查询: asks for a test number and makes the first record of the list carrying it current, the list
// read again as the file now holds it, whatever it held; where none carries it, none is current
// and the user is told so. False, and nothing moved, when the question was cancelled. Throws
// db::DbError.
bool find_test_number(db::Recordset& rs, QWidget* parent);

}  // namespace vellidor::sheets

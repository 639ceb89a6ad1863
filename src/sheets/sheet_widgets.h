#pragma once

#include "common/editing.h"

#include <QStringList>

class QComboBox;
class QWidget;

namespace vellidor::sheets {

// What the sheet windows and the register windows share of their look: the button row and the
// header boxes.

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

// A header box: 宋体 on light cyan.
void style_box(QWidget* box, qreal points = 11.25);

}  // namespace vellidor::sheets

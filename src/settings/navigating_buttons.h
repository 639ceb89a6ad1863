#pragma once

#include "common/editing.h"

#include <QList>

namespace vellidor::settings {

// The row of the settings lists that step through their records: 首端 向前 向后 末端, a gap, then
// 新增 删除 修改 确认 取消 返回, each with its picture.
const QList<ButtonSpec>& navigating_buttons();

}  // namespace vellidor::settings

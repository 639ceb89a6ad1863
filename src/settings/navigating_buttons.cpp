/*
 * Builds the shared button row once, on the first call, and returns the same list after that; the
 * empty entry {} makes the gap before 新增.
 */
#include "settings/navigating_buttons.h"

namespace vellidor::settings {

const QList<ButtonSpec>& navigating_buttons() {
    using namespace button_name;
    static const QList<ButtonSpec> buttons{
        shared_button(kFirst, "首端"),
        shared_button(kPrevious, "向前"),
        shared_button(kNext, "向后"),
        shared_button(kLast, "末端"),
        {},
        shared_button(kAdd, "新增"),
        shared_button(kDelete, "删除"),
        shared_button(kEdit, "修改"),
        shared_button(kOk, "确认"),
        shared_button(kCancel, "取消"),
        shared_button(kReturn, "返回"),
    };
    return buttons;
}

}  // namespace vellidor::settings

#include "settings/navigating_buttons.h"

#include <QStyle>

namespace vellidor::settings {

const QList<ButtonSpec>& navigating_buttons() {
    using namespace button_name;
    static const QList<ButtonSpec> buttons{
        {kFirst, "首端", QStyle::SP_MediaSkipBackward},
        {kPrevious, "向前", QStyle::SP_MediaSeekBackward},
        {kNext, "向后", QStyle::SP_MediaSeekForward},
        {kLast, "末端", QStyle::SP_MediaSkipForward},
        {},
        {kAdd, "新增", QStyle::SP_FileDialogNewFolder},
        {kDelete, "删除", QStyle::SP_TrashIcon},
        {kEdit, "修改", QStyle::SP_FileDialogDetailedView},
        {kOk, "确认", QStyle::SP_DialogApplyButton},
        {kCancel, "取消", QStyle::SP_DialogCancelButton},
        {kReturn, "返回", QStyle::SP_DialogCloseButton},
    };
    return buttons;
}

}  // namespace vellidor::settings

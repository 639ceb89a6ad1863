#include "sheets/sheet_widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QStyle>

namespace vellidor::sheets {

ButtonRow make_sheet_buttons(QWidget* frame) {
    using namespace sheet_button;
    using button_name::kAdd, button_name::kCancel, button_name::kDelete, button_name::kEdit, button_name::kOk,
        button_name::kReturn;
    const QList<ButtonSpec> specs{
        {kFirst, QStringLiteral("首端"), QStyle::SP_MediaSkipBackward},
        {kPrevious, QStringLiteral("向前"), QStyle::SP_MediaSeekBackward},
        {kNext, QStringLiteral("向后"), QStyle::SP_MediaSeekForward},
        {kLast, QStringLiteral("末端"), QStyle::SP_MediaSkipForward},
        {kFind, QStringLiteral("查询"), QStyle::SP_FileDialogContentsView},
        {kPrint, QStringLiteral("打印"), QStyle::SP_FileIcon},
        {kAdd, QStringLiteral("新增"), QStyle::SP_FileDialogNewFolder},
        {kDelete, QStringLiteral("删除"), QStyle::SP_TrashIcon},
        {kEdit, QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView},
        {kOk, QStringLiteral("确认"), QStyle::SP_DialogApplyButton},
        {kCancel, QStringLiteral("取消"), QStyle::SP_DialogCancelButton},
        {kReturn, QStringLiteral("返回"), QStyle::SP_DialogCloseButton},
    };
    auto* row = new QHBoxLayout(frame);
    ButtonRow buttons = make_button_row(frame, row, specs, {615, 4, std::nullopt});
    row->addStretch(1);
    return buttons;
}

void style_box(QWidget* box, qreal points) {
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun")});
    font.setPointSizeF(points);
    box->setFont(font);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, QColor(192, 255, 255));
    box->setPalette(p);
}

}  // namespace vellidor::sheets

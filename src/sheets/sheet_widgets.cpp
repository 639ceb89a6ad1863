/*
 * Builds the button row, header boxes and day list column that the sheet and register windows have
 * in common, and moves the current record of a day list. The building functions return plain
 * pointers to widgets that Qt parents own, and the window does the wiring. The two move functions
 * work on a recordset passed in and keep no state.
 */
#include "sheets/sheet_widgets.h"

#include "platform/datacontrol/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/grid.h"
#include "platform/system/clock.h"
#include "platform/windows/locked_look.h"
#include "platform/windows/windows.h"

#include <QDate>
#include <QDateEdit>
#include <QLabel>

#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>

namespace vellidor::sheets {

ButtonRow make_sheet_buttons(QWidget* frame) {
    using namespace sheet_button;
    using button_name::kAdd, button_name::kCancel, button_name::kDelete, button_name::kEdit, button_name::kOk,
        button_name::kReturn;
    // The order of this list is the order on screen.
    const QList<ButtonSpec> specs{
        shared_button(kFirst, QStringLiteral("首端")),
        shared_button(kPrevious, QStringLiteral("向前")),
        shared_button(kNext, QStringLiteral("向后")),
        shared_button(kLast, QStringLiteral("末端")),
        shared_button(kFind, QStringLiteral("查询")),
        shared_button(kPrint, QStringLiteral("打印")),
        shared_button(kAdd, QStringLiteral("新增")),
        shared_button(kDelete, QStringLiteral("删除")),
        shared_button(kEdit, QStringLiteral("修改")),
        shared_button(kOk, QStringLiteral("确认")),
        shared_button(kCancel, QStringLiteral("取消")),
        shared_button(kReturn, QStringLiteral("返回")),
    };
    // Constructed with frame as parent, the layout installs itself there, so frame must not have a
    // layout yet.
    auto* row = new QHBoxLayout(frame);
    ButtonRow buttons = make_button_row(frame, row, specs, {QSize(615, 610), 4, std::nullopt});
    // The stretch takes the spare width and keeps the buttons together at the left.
    row->addStretch(1);
    return buttons;
}

// The column is looked up at the time of the call, so the grid must have been given its columns
// before.
void enter_types_down_results(grid::Grid* grid) { grid->set_enter_column(grid->column_of_field(QStringLiteral("cdz"))); }

void style_box(QWidget* box, qreal points) {
    QFont font;
    // The font is asked for by its Chinese and its English family name, as systems may list it
    // under either.
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun")});
    // The default of 11.25 points needs the fractional setter; at 96 dpi it comes to 15 pixels.
    font.setPointSizeF(points);
    box->setFont(font);
    windows::set_box_background(box, QColor(192, 255, 255));
}

DayList make_day_list(QWidget* window, const QList<grid::GridColumn>& columns, DataControl* data) {
    DayList day;
    // The layout has no parent: the caller must add it to the window's own layout. The widgets
    // belong to window from the start.
    day.layout = new QVBoxLayout;
    day.grid = new grid::Grid(window);
    day.grid->setObjectName(QStringLiteral("TDBGrid3"));
    day.grid->setAccessibleName(QStringLiteral("检验单列表"));
    day.grid->set_columns(columns);
    day.grid->set_data_control(data);
    // There are 1440 twips to an inch, so 2445 come to 163 pixels at 96 dpi.
    day.grid->setMinimumWidth(windows::twips_to_pixels(2445));
    // The stretch factor gives spare height to the grid, and the picker row keeps its natural
    // height.
    day.layout->addWidget(day.grid, 1);
    auto* picker_row = new QHBoxLayout;
    auto* picker_label = new QLabel(QStringLiteral("查报告日期"), window);
    day.picker = new QDateEdit(system::today(), window);
    day.picker->setObjectName(QStringLiteral("DTPicker1"));
    day.picker->setCalendarPopup(true);
    day.picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    picker_label->setBuddy(day.picker);
    picker_row->addWidget(picker_label);
    picker_row->addWidget(day.picker, 1);
    day.layout->addLayout(picker_row);
    return day;
}

void move_to_remembered(db::Recordset& rs, const db::Bookmark& remembered) {
    // With no valid bookmark, an empty list is left as it is, since it has no first record to move
    // to.
    if (remembered.is_valid()) rs.set_bookmark(remembered);
    else if (rs.record_count() > 0) rs.move_first();
}

bool find_test_number(db::Recordset& rs, QWidget* parent) {
    const std::optional<QString> typed =
        dialogs::input_box(QStringLiteral("输入检验单号"), QString::fromUtf8(dialogs::kSystemTitle), {}, parent);
    // Leaves before the requery, so a cancelled question does not disturb the current record.
    if (!typed) return false;
    // Searched in the list as the file holds it once the number is typed: a record another station
    // deleted meanwhile, or numbered anew, no longer carries the number it was listed under.
    rs.requery();
    // Back to the top, so that the search covers the list from its first record.
    if (rs.record_count() > 0) rs.move_first();
    if (!rs.find(QStringLiteral("jydh"), *typed))
        dialogs::system_message(QStringLiteral("没有找到相应记录。"), dialogs::Icon::Information, dialogs::Buttons::Ok,
                                parent);
    // True also when nothing was found: the list was read again, so the caller has to show it anew
    // either way.
    return true;
}

}  // namespace vellidor::sheets

#pragma once

#include <QList>

class QPushButton;
class QWidget;

namespace vellidor {
class DataControl;
class RecordEditor;
class RecordForm;
namespace grid {
class Grid;
}
namespace windows {
class WorkWindow;
}
}  // namespace vellidor

namespace vellidor::analysis {

// What a record query corrects with and shows while correcting.
struct CorrectionControls {
    QPushButton* find = nullptr;    // 查询
    QPushButton* del = nullptr;     // 删除
    QPushButton* edit = nullptr;    // 修改
    QPushButton* ok = nullptr;      // 确认
    QPushButton* ret = nullptr;     // 返回
    QList<QWidget*> inputs;         // locked outside a correction
    QList<QWidget*> marks;          // the program's own (the printed mark): always locked, passed by
    QWidget* list = nullptr;        // the found records: closed while one is corrected
    // The record's rows: changed and deleted only while correcting; Enter goes down their results.
    QList<grid::Grid*> row_grids;
};

// The correction flow the record queries share, over a record editor with no buttons of its own:
// 修改 and 删除 say a refusal of the user's rights before they go to the editor, and the buttons
// are connected in the order the focus has always moved through them. There is no 新增 or 取消: a
// correction ends only through 确认. 修改 leaves the cursor in the result of the current row of the
// rows shown (in the first box when there are none), and Enter moves on from box to box, as on the
// sheets, down the results and from their last row on to 确认. The window connects 查询 itself
// (its search is its own).
RecordEditor* make_correction_editor(windows::WorkWindow* window, DataControl* data, RecordForm& form,
                                     const CorrectionControls& controls);

}  // namespace vellidor::analysis

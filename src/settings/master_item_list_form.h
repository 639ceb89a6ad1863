#pragma once

#include "settings/item_list_window.h"

namespace vellidor::settings {

// The item, fee and range list with record navigation (MasterItemListForm): one grid over the
// whole table in xc order; 首端 向前 向后 末端; 新增 appends a row numbered after the last row;
// 修改 makes the grid editable; 删除 deletes the current row in view mode; 确认 writes everything
// and sets every row's range basis where the list has ranges (numbers are never rewritten);
// 取消 removes the row that 新增 added, wherever the position has gone since.
class MasterItemListForm : public ItemListWindow {
    Q_OBJECT
public:
    explicit MasterItemListForm(const ItemListSpec& spec, QWidget* parent = nullptr);

    void load() override;
    bool adding() const { return edit_session().adding(); }

private:
    void add();
    void edit();
    void remove();
    void confirm();
    void cancel();
    QVariant bookmark_of(int row);
    int row_of(const QVariant& bookmark);

    int added_row_ = -1;  // the row 新增 appended, followed through deletions before it
};

}  // namespace vellidor::settings

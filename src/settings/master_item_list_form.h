#pragma once

#include "common/editing.h"
#include "settings/item_list_window.h"

namespace vellidor::settings {

// The item, fee and range list with record navigation (MasterItemListForm): one grid over the
// whole table in xc order; 首端 向前 向后 末端; 新增 appends a row numbered after the last row;
// 修改 makes the grid editable; 删除 deletes the current row in view mode; 确认 writes everything
// and sets every row's range basis where the list has ranges (numbers are never rewritten);
// 取消 removes the row that 新增 added, wherever the position has gone since. Edit mode is a
// disabled 新增.
class MasterItemListForm : public ItemListWindow {
    Q_OBJECT
public:
    explicit MasterItemListForm(const ItemListSpec& spec, QWidget* parent = nullptr);

    void load() override;
    bool in_edit_mode() const;
    bool adding() const { return adding_; }

protected:
    bool refuses_user_close() const override;

private:
    EditButtons mode_buttons() const;
    void add();
    void edit();
    void remove();
    void confirm();
    void cancel();
    QVariant bookmark_of(int row);
    int row_of(const QVariant& bookmark);

    QPushButton* cmdadd_ = nullptr;
    QPushButton* cmddelete_ = nullptr;
    QPushButton* cmdedit_ = nullptr;
    QPushButton* cmdok_ = nullptr;
    QPushButton* cmdcancel_ = nullptr;
    QPushButton* cmdreturn_ = nullptr;
    bool adding_ = false;
    int added_row_ = -1;  // the row 新增 appended, followed through deletions before it
};

}  // namespace vellidor::settings

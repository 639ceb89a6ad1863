#pragma once

#include "common/record_editing.h"
#include "platform/db/bookmark.h"
#include "settings/header_list_window.h"

#include <QVariant>

namespace vellidor::settings {

// The settings window of user-defined kinds (CustomKindSettingsForm): the kinds in code order,
// navigated one at a time in the header boxes, the list rows of the current kind in the grid.
// 新增 begins a kind under the next free "XM" code, 修改 opens the current one; while editing,
// every row typed into the grid belongs to the kind, and the Delete key takes a row out of it.
// 确认 writes the kind and its rows as one unit, numbering the rows 1..N in list order (setting
// their range basis where the items have ranges) and removing rows that belong to no kind;
// 取消 drops everything since 新增 or 修改. 删除 removes the current kind with all its rows.
//
// The kind code in Text1(0) is the window's: shown to no one, typed by no one, and bound as a
// value into every statement that uses it.
class CustomKindSettingsForm : public HeaderListWindow {
    Q_OBJECT
public:
    explicit CustomKindSettingsForm(const CustomKindSpec& spec, QWidget* parent = nullptr);

    void load() override;
    const CustomKindSpec& spec() const { return spec_; }
    // The code of the kind whose rows the grid shows; empty when no kind is current.
    const QString& shown_code() const { return shown_code_; }

private:
    // The steps of the record editor.
    bool has_current() const override;
    bool may_remove() const override;
    bool may_add() override;
    void begin_adding() override;
    void adding_failed() override;
    void editing_begun(EditMode mode) override;
    bool check_before_saving() override;
    bool save(bool adding) override;
    void discard_edit(bool adding) override;
    void remove_along() override;
    void removed() override;
    void show_record() override;
    void current_changed() override { load_rows(); }

    void load_rows();
    QString current_code() const;
    void tie_row_to_kind(int column, const QString& text, bool* cancel);
    void on_row_updated(int column);
    void on_item_key_down(int key, Qt::KeyboardModifiers modifiers);
    void write_kind();

    CustomKindSpec spec_;
    DataControl* master_ = nullptr;  // Ado_XMcX of the antibiotic kinds, else none
    QString shown_code_;
    db::Bookmark remembered_;  // the kind the last 新增 began, where 取消 of a 修改 returns
    QString new_code_;     // the code 新增 chose for the kind it begins
};

}  // namespace vellidor::settings

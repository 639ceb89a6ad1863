#pragma once

#include "common/record_editing.h"
#include "platform/windows/windows.h"
#include "reference/editor_buttons.h"
#include "reference/reference_editor_config.h"
#include "reference/reference_store.h"

#include <QList>
#include <QVector>
#include <optional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTreeWidget;
class QTreeWidgetItem;

namespace vellidor {
class DataControl;
}

namespace vellidor::reference {

// The bound-record editor of a reference table: a department tree or a list on the left, preset
// fields, the input array Text bound to the table's columns, navigation and the view and edit
// modes. Each member of the family (staff, departments, referring doctors, specimen materials,
// the hospital header) is one configuration.
//
// The record editor runs 新增 / 修改 / 确认 / 取消 / 删除 with the family's differences: the window
// applies no rights (whoever may open it may change its table), the navigation, the tree and the
// list stay usable while a row is edited (a move is first the row's 确认, checks and all, and
// does not happen when they fail), 新增 puts the cursor in the box typed first, 确认 leaves the
// focus where the edit session puts it, and each member's deletion asks or refuses as its own.
class ReferenceDataEditor : public windows::WorkWindow, private RecordForm {
    Q_OBJECT
public:

    explicit ReferenceDataEditor(const ReferenceEditorConfig& config, QWidget* parent = nullptr);
    ~ReferenceDataEditor() override;

    // Places the window and reads its rows, tree and lists. Throws db::DbError when it cannot.
    void load();
    // Refills the department tree (editors with a tree); a failure is shown.
    void tree_load();
    // Refills the preset list: job titles (staff) or first-level departments (departments); a
    // failure is shown.
    void combo_load();

    const ReferenceEditorConfig& config() const { return config_; }

protected:
    bool refuses_user_close() const override;

private:
    void build();
    void fill_tree();   // throws db::DbError
    void fill_combo();  // throws db::DbError
    void list_load();
    QLineEdit* box(int index) const { return boxes_.value(index); }
    // 确认's first check that the boxes fail, if any; say() shows its message and moves the focus.
    std::optional<ConfirmCheck> failing_check() const;
    void say(const ConfirmCheck& check);
    bool checks_pass();
    // The department preset Text1 names: the one last chosen in the tree while Text1 still shows
    // it, else the typed text split into name and number; nothing when it cannot be split.
    std::optional<Department> preset_department(const QString& preset) const;
    void set_preset_department(const Department& department);
    bool apply_presets();
    void reload_selectors();
    // After a refusal because the row shown was changed or deleted elsewhere: the rows as the file
    // holds them (the same row current where it is still there, else the first), the tree, the
    // lists. Throws db::DbError.
    void read_again();
    // The tree node or list entry of the current row becomes the current one and shows; a row
    // that has none (a new row) leaves none current.
    void show_record_in_selector();

    // The record editor's steps. With no row shown (an empty table, a click that found nothing, a
    // row gone elsewhere) 修改 and 删除 say so at once.
    bool has_current() const override;
    bool may_add() override;
    void begin_adding() override;
    QWidget* first_input() const override;
    void editing_begun(EditMode mode) override;
    bool check_before_saving() override;
    bool save(bool adding) override;
    void save_refused() override;
    void save_failed() override;
    void record_gone() override;
    void saved(bool was_adding) override;
    void discard_edit(bool adding) override;
    void after_cancel() override;
    bool confirm_removal(QWidget* window) override;
    void remove() override;

    void on_node_chosen(QTreeWidgetItem* node);
    void on_list_clicked(QListWidgetItem* entry);

    const ReferenceEditorConfig& config_;
    DataControl* data_ = nullptr;
    RecordEditor* editor_ = nullptr;
    EditSession* session_ = nullptr;  // the editor's
    QVector<QLineEdit*> boxes_;  // by array index
    QList<QWidget*> inputs_;     // the same, for the mode switches
    ButtonRow buttons_;
    QTreeWidget* tree_ = nullptr;
    QListWidget* list_ = nullptr;
    QLineEdit* preset_text_ = nullptr;    // Text1
    QComboBox* preset_combo_ = nullptr;   // Combo1
    QString chosen_preset_;               // what choosing a department node put in Text1
    Department chosen_department_;        // and the department that node stands for
    QString proposed_code_;               // what 新增 put in Text(0), if anything
    std::optional<ConfirmCheck> refused_check_;  // what the last save refused, to be said after it
    QString code_given_up_;  // the proposal the save had to store under another code (taken meanwhile)
    QString code_taken_;     // and that code
};

}  // namespace vellidor::reference

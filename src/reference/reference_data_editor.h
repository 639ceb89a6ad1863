#pragma once

#include "platform/windows/windows.h"
#include "reference/editor_buttons.h"
#include "reference/reference_editor_config.h"

#include <QList>
#include <QVector>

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
class ReferenceDataEditor : public windows::WorkWindow {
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
    bool checks_pass();
    bool write_current_row();
    bool apply_presets();
    void reload_selectors();

    void on_add();
    void on_edit();
    void on_delete();
    void on_ok();
    void on_cancel();
    void on_tree_clicked(QTreeWidgetItem* node);
    void on_list_clicked(QListWidgetItem* entry);

    const ReferenceEditorConfig& config_;
    DataControl* data_ = nullptr;
    EditSession* session_ = nullptr;
    QVector<QLineEdit*> boxes_;  // by array index
    QList<QWidget*> inputs_;     // the same, for the mode switches
    ButtonRow buttons_;
    QTreeWidget* tree_ = nullptr;
    QListWidget* list_ = nullptr;
    QLineEdit* preset_text_ = nullptr;    // Text1
    QComboBox* preset_combo_ = nullptr;   // Combo1
    QString proposed_code_;               // what 新增 put in Text(0), if anything
};

}  // namespace vellidor::reference

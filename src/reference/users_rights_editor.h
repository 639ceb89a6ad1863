#pragma once

#include "platform/windows/windows.h"
#include "reference/editor_buttons.h"

#include <QList>

class QCheckBox;
class QLineEdit;

namespace vellidor {
class DataControl;
}

namespace vellidor::reference {

// The users and their rights (wq_pass): a name, a password and the 43 rights t1..t43 as check
// boxes in five frames. Its own class beside the reference editors: its inputs are mostly check
// boxes, the password box is not bound (it takes a new password and stores only its hash), and
// its add, confirm, cancel and delete take steps of their own.
class UsersRightsEditor : public windows::WorkWindow {
    Q_OBJECT
public:
    explicit UsersRightsEditor(QWidget* parent = nullptr);
    ~UsersRightsEditor() override;

protected:
    bool refuses_user_close() const override;

private:
    void build();
    void load();
    void set_rights_enabled(bool enabled);
    void set_boxes_locked(bool locked);
    void hand_in_password();

    void on_add();
    void on_edit();
    void on_delete();
    void on_ok();
    void on_cancel();

    DataControl* data_ = nullptr;
    QLineEdit* name_ = nullptr;      // Text1(0)
    QLineEdit* password_ = nullptr;  // Text1(1)
    QList<QCheckBox*> checks_;       // Check1(0)..Check1(42)
    EditorButtonRow buttons_;
};

}  // namespace vellidor::reference

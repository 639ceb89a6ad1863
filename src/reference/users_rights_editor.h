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

    // Places the window and reads the users. Throws db::DbError when it cannot.
    void load();

protected:
    bool refuses_user_close() const override;

private:
    void build();
    void on_mode_changed(EditMode mode);
    void hand_in_password();
    bool write_current_row();

    void on_add();
    void on_edit();
    void on_delete();
    void on_ok();
    void on_cancel();

    DataControl* data_ = nullptr;
    QLineEdit* name_ = nullptr;      // Text1(0)
    QLineEdit* password_ = nullptr;  // Text1(1)
    QList<QCheckBox*> checks_;       // Check1(0)..Check1(42)
    ButtonRow buttons_;
    EditSession* session_ = nullptr;
};

}  // namespace vellidor::reference

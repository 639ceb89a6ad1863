#pragma once

#include "common/record_editing.h"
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
// its add, confirm, cancel and delete take steps of their own. The record editor runs them as it
// does the reference editors': no rights of the window's own, navigation usable while editing (a
// move is first the user's 确认), the cursor in the name box on 新增, and the focus left where it
// is by 确认.
class UsersRightsEditor : public windows::WorkWindow, private RecordForm {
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
    void hand_in_password();

    // The record editor's steps. With no user shown (none left, one gone elsewhere) 修改 and 删除
    // say so at once.
    bool has_current() const override;
    void begin_adding() override;
    QWidget* first_input() const override;
    void editing_changed(bool editing) override;
    bool save(bool adding) override;
    void record_gone() override;
    void discard_edit(bool adding) override;
    void after_cancel() override;
    bool confirm_removal(QWidget* window) override;
    void remove() override;

    DataControl* data_ = nullptr;
    RecordEditor* editor_ = nullptr;
    QLineEdit* name_ = nullptr;      // Text1(0)
    QLineEdit* password_ = nullptr;  // Text1(1)
    QList<QCheckBox*> checks_;       // Check1(0)..Check1(42)
    ButtonRow buttons_;
    EditSession* session_ = nullptr;  // the editor's
};

}  // namespace vellidor::reference
